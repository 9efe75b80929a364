#pragma once
// Runs another program on the build machine (Linux or Windows) and waits for it, for
// the tools a build hands work to, such as the signing tool.

#include <string>
#include <vector>

// run_host_program's results besides the program's own exit code (0 to 255 on
// Linux, any value on Windows, where these two are not exit codes programs use).
constexpr int host_program_missing = -1; // no such program on PATH
constexpr int host_program_failed = -2;  // not started, or ended by a signal

// Starts arguments[0], looked up on PATH unless it holds a folder, with the rest as
// its arguments, each passed as it stands (no shell). Its output goes to ours. Waits
// for it and returns its exit code, or one of the two results above; `reason` then
// says what the system said.
int run_host_program(const std::vector<std::string>& arguments, std::string& reason);
