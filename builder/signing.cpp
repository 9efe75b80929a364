#include "builder/signing.h"

#include <cstdio>

#include "builder/host_program.h"

std::vector<std::string> signing_command(const SigningRequest& request, const std::string& description,
                                         const std::string& in, const std::string& out) {
    std::vector<std::string> command = {request.tool, "sign"};
    if (request.key.empty()) {
        command.insert(command.end(), {"-pkcs12", request.certificate});
    } else {
        command.insert(command.end(), {"-certs", request.certificate, "-key", request.key});
    }
    if (!request.password.empty())
        command.insert(command.end(), {"-pass", request.password});
    if (!description.empty())
        command.insert(command.end(), {"-n", description});
    if (!request.timestamp.empty())
        command.insert(command.end(), {"-ts", request.timestamp});
    command.insert(command.end(), {"-in", in, "-out", out});
    return command;
}

bool sign_file(const SigningRequest& request, const std::string& description, const std::string& in,
               const std::string& out, std::string& error) {
    // The tool will not write over an existing file.
    std::remove(out.c_str());
    std::string reason;
    int code = run_host_program(signing_command(request, description, in, out), reason);
    if (code == 0)
        return true;
    if (code == host_program_missing)
        error = "signing needs " + request.tool +
                ", which is not installed (not found on PATH); install it (Debian and Ubuntu: apt-get "
                "install osslsigncode) or build without --sign-cert and sign the installer yourself";
    else if (code == host_program_failed)
        error = "cannot run " + request.tool + " to sign the installer: " + reason;
    else
        error = request.tool + " could not sign the installer (exit code " + std::to_string(code) +
                "; its message is above): check --sign-cert, --sign-key and --sign-pass";
    std::remove(out.c_str());
    return false;
}
