#include "builder/terminal.h"

#include <io.h>

#include "core/win32.h"

// _isatty says yes to every character device, the null device too; only a console
// has a console mode.
bool is_terminal(std::FILE* stream) {
    intptr_t handle = _get_osfhandle(_fileno(stream));
    DWORD mode = 0;
    return handle != -1 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}
