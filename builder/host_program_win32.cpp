#include "builder/host_program.h"

#include <cstdio>

#include "core/system_error.h"
#include "core/win32.h"

namespace {

// One argument as the C runtime's command-line parser reads it back: quoted when it
// is empty or holds a blank or a quote, its quotes and the backslashes before them
// escaped.
std::string quoted_argument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

} // namespace

int run_host_program(const std::vector<std::string>& arguments, std::string& reason) {
    reason.clear();
    if (arguments.empty())
        return host_program_failed;
    std::string command_line;
    for (const std::string& argument : arguments)
        command_line += (command_line.empty() ? "" : " ") + quoted_argument(argument);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        DWORD error = GetLastError();
        reason = system_message(error).c_str();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? host_program_missing
                                                                              : host_program_failed;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // A crash's status (0xC0000005 and the like) is no exit code a tool chose.
    if (code > 0x7FFFFFFF) {
        char text[32];
        std::snprintf(text, sizeof text, "ended with status 0x%08lX", static_cast<unsigned long>(code));
        reason = text;
        return host_program_failed;
    }
    return static_cast<int>(code);
}
