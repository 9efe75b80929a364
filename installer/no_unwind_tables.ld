/* Added to the linker's own script for the stub: it drops the DWARF unwind tables
   that the runtime libraries' objects carry. Nothing in the stub unwinds (no
   exceptions, and no start-up code that would register the tables). */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .text;
