// Process entry of varnook.exe.
//
// The stub is linked without the C runtime's start-up code (-nostartfiles: no
// crt2.o, crtbegin.o, crtend.o). It needs little of what that code prepares: no
// argument vector or environment, no thread-local storage, no pseudo-relocations,
// no unwinding tables; leaving it out drops about 10 KiB. What of it the stub does
// rely on is done here, in the same order and the same way.
#include <cstdlib>

#include "core/win32.h"
#include "installer/startup.h"

extern "C" {

// The constructors of objects with static storage, in the table the linker script
// frames with -1 and 0 (the stub has none today; a new one still runs).
extern void (*__CTOR_LIST__[])();

// The msvcrt functions the start-up code calls.
void __cdecl __set_app_type(int type);
_onexit_t __cdecl _onexit(_onexit_t function);

// Exit handlers go into msvcrt's table of this program, which exit() runs.
int __cdecl atexit(void (*function)()) {
    return _onexit(reinterpret_cast<_onexit_t>(function)) != nullptr ? 0 : -1;
}

} // extern "C"

namespace {

constexpr int gui_app = 2;

// msvcrt answers an invalid argument with an error result instead of ending the
// program.
void __cdecl ignore_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {}

void run_static_constructors() {
    int n = 0;
    while (__CTOR_LIST__[n + 1] != nullptr)
        ++n;
    for (int i = n; i >= 1; --i)
        __CTOR_LIST__[i]();
}

// The command line after the program's name, which may be quoted, and the blanks
// that follow it. Characters are compared as signed chars, as the runtime does:
// bytes from 0x80 up end an unquoted name and count as blanks after it.
const char* arguments_of(const char* line) {
    bool quoted = false;
    while (*line > ' ' || (*line != '\0' && quoted)) {
        if (*line == '"')
            quoted = !quoted;
        ++line;
    }
    while (*line != '\0' && *line <= ' ')
        ++line;
    return line;
}

} // namespace

extern "C" [[noreturn]] __attribute__((force_align_arg_pointer, used, externally_visible)) void
WinMainCRTStartup() {
    __set_app_type(gui_app);
    _set_invalid_parameter_handler(ignore_invalid_parameter);
    // The x87 unit at full (64-bit) precision, as the runtime leaves it (_fpreset).
    __asm__ volatile("fninit");
    run_static_constructors();
    run_startup(GetModuleHandleA(nullptr), arguments_of(GetCommandLineA()));
}
