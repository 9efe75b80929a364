#include "builder/host_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

int run_host_program(const std::vector<std::string>& arguments, std::string& reason) {
    reason.clear();
    if (arguments.empty())
        return host_program_failed;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // glibc's posix_spawnp reports a program that cannot be executed as its result.
    int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        reason = std::strerror(error);
        return error == ENOENT ? host_program_missing : host_program_failed;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            reason = std::strerror(errno);
            return host_program_failed;
        }
    }
    if (!WIFEXITED(status)) {
        reason = "ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return host_program_failed;
    }
    return WEXITSTATUS(status);
}
