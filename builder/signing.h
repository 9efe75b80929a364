#pragma once
// Signing a built installer with Authenticode through osslsigncode, the last step of
// a build when the user gives a certificate. The stub checksum leaves out the fields
// signing rewrites (clear_signing_fields), so the signed installer stays valid.

#include <string>
#include <vector>

struct SigningRequest {
    std::string certificate; // --sign-cert: the certificate (chain), PEM or DER; a
                             // PKCS#12 file holding the key too when `key` is empty
    std::string key;         // --sign-key: its private key, PEM or DER
    std::string password;    // --sign-pass: the key's (or the PKCS#12 file's) password
    std::string timestamp;   // --timestamp: an RFC 3161 time-stamping server's URL
    std::string tool = "osslsigncode";

    bool requested() const { return !certificate.empty(); }
};

// The tool's command line that signs `in` into `out`, its description naming the
// product.
std::vector<std::string> signing_command(const SigningRequest& request, const std::string& description,
                                         const std::string& in, const std::string& out);

// Signs `in` into `out` (which is replaced). False, with `error` saying what to do:
// install the tool when it is missing, or look at its own message above when it
// failed.
bool sign_file(const SigningRequest& request, const std::string& description, const std::string& in,
               const std::string& out, std::string& error);
