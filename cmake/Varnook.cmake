# Helpers shared by every directory of the build.

# Warnings for our own targets (not for GoogleTest).
function(varnook_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VARNOOK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# The stub is built small: optimised for size (-Oz), no exceptions or RTTI, no locks
# around local statics (it has one thread, and the lock would drag in the exception
# runtime). A function called once is not inlined into its caller: the long
# functions that result need more registers than there are, and their spills and
# far frame offsets cost about 4 KiB more than the calls they save; inlining before
# the whole program is seen, and of parts of functions, costs another 0.8 KiB.
# Arguments are pushed, not stored into space reserved in each prologue, which saves
# about 4 KiB on i686; GCC allows that only without probes of large stack frames,
# and the probes are not needed: the stub's stack is committed whole when a thread
# starts (see below). No frame pointer (GCC keeps one on i686 even at -Oz), no copies
# of loop headers and no saving of call-clobbered registers around calls by the
# caller: together another 1.5 KiB.
set(VARNOOK_STUB_COMPILE_OPTIONS
    -Oz -fno-inline-functions-called-once -fno-early-inlining -fno-partial-inlining -fno-exceptions -fno-rtti
    -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-unwind-tables -mno-stack-arg-probe
    -mno-accumulate-outgoing-args -fomit-frame-pointer -fno-tree-ch -fno-caller-saves)
# 32-bit Windows only promises a stack aligned to 4 bytes, and the stub keeps no data
# that needs more; aligning it to 16 before each call cost about 6 KiB of stack
# adjustments around the pushed arguments.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(APPEND VARNOOK_STUB_COMPILE_OPTIONS -mpreferred-stack-boundary=2)
endif()
# The stub is linked statically and stripped, with link-time optimisation over all of
# its own code (the stub copies of the libraries carry only the compiler's
# intermediate code), which also drops what is unused. GCC 12 for mingw-w64 crashes
# when it splits the program into several partitions, so it is optimised as one. The
# stub has no relocations: it is always loaded at its preferred base (as other
# installers' stubs are), which also turns off address space randomisation for it.
# The C runtime's start-up code is left out: installer/main_win32.cpp is the entry.
# The stack (2 MiB, the toolchain's default size) is committed whole, so that no
# frame can reach past the guard page that grows a partly committed one. The
# libraries' unwind tables are dropped (installer/no_unwind_tables.ld).
set(VARNOOK_STUB_LINK_OPTIONS ${VARNOOK_STUB_COMPILE_OPTIONS} -static -s -nostartfiles -flto-partition=one
    -Wl,--gc-sections -Wl,--disable-reloc-section "SHELL:-Xlinker --stack=0x200000,0x200000"
    -Wl,-T,${CMAKE_SOURCE_DIR}/installer/no_unwind_tables.ld)
# The stub formats with the system's own printf (msvcrt) instead of mingw's C99 one,
# which would more than double its size. Its conversions are the classic ones: no
# %lld or %zu (use the <cinttypes> macros).
set(VARNOOK_STUB_DEFINITIONS VARNOOK_STUB=1 __USE_MINGW_ANSI_STDIO=0)

# varnook_library(NAME SOURCES ... [WIN32_SOURCES ...] [DEPENDS ...])
#
# Builds NAME from the portable sources (plus the Win32 ones on Windows). On Windows a
# second copy NAME_stub is compiled with the stub's size options for varnook.exe; the
# plain copy serves the tests and the builder.
function(varnook_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;WIN32_SOURCES;DEPENDS;WIN32_LIBS" ${ARGN})
    set(sources ${ARG_SOURCES})
    if(WIN32)
        list(APPEND sources ${ARG_WIN32_SOURCES})
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    varnook_warnings(${name})
    if(WIN32)
        target_link_libraries(${name} PUBLIC ${ARG_WIN32_LIBS})
        set(stub_depends "")
        foreach(dep ${ARG_DEPENDS})
            list(APPEND stub_depends ${dep}_stub)
        endforeach()
        add_library(${name}_stub STATIC ${sources})
        target_include_directories(${name}_stub PUBLIC ${CMAKE_SOURCE_DIR})
        target_compile_options(${name}_stub PRIVATE ${VARNOOK_STUB_COMPILE_OPTIONS})
        set_target_properties(${name}_stub PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
        target_compile_definitions(${name}_stub PUBLIC ${VARNOOK_STUB_DEFINITIONS})
        target_link_libraries(${name}_stub PUBLIC ${stub_depends} ${ARG_WIN32_LIBS})
        varnook_warnings(${name}_stub)
    endif()
endfunction()
