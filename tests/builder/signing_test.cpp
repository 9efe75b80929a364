// Signing a built installer with the real osslsigncode and a certificate authority
// that the test makes with openssl: the signature verifies, the installer still
// passes its own checks, inspect and strip see through the signature, and a missing
// tool or a wrong key leaves nothing behind and says why.

#include "builder/signing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "builder/build.h"
#include "builder/host_file.h"
#include "builder/host_program.h"
#include "builder/inspect.h"
#include "builder/installer_reader.h"
#include "builder/strip.h"
#include "tests/support/sample_pe.h"

namespace fs = std::filesystem;

namespace {

int run(const std::vector<std::string>& arguments) {
    std::string reason;
    int code = run_host_program(arguments, reason);
    EXPECT_GE(code, 0) << arguments[0] << ": " << reason;
    return code;
}

class Signing : public ::testing::Test {
  protected:
    // One certificate authority and one code-signing certificate it issued, for all
    // the tests.
    static void SetUpTestSuite() {
        // ctest runs each test in a process of its own, side by side.
        keys = fs::temp_directory_path() / ("varnook-signing-keys-" + std::to_string(getpid()));
        fs::remove_all(keys);
        fs::create_directories(keys);
        std::ofstream(keys / "signer.cnf") << "basicConstraints=CA:FALSE\n"
                                              "keyUsage=critical,digitalSignature\n"
                                              "extendedKeyUsage=codeSigning\n";
        const std::string k = keys.string() + "/";
        made = run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", k + "ca.key",
                    "-out", k + "ca.crt", "-days", "2", "-subj", "/CN=Varnook Test CA", "-addext",
                    "basicConstraints=critical,CA:TRUE", "-addext",
                    "keyUsage=critical,keyCertSign,cRLSign"}) == 0 &&
               run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", k + "signer.key", "-out",
                    k + "signer.csr", "-subj", "/CN=Varnook Test Publisher"}) == 0 &&
               run({"openssl", "x509", "-req", "-in", k + "signer.csr", "-CA", k + "ca.crt", "-CAkey",
                    k + "ca.key", "-set_serial", "7", "-days", "2", "-extfile", k + "signer.cnf", "-out",
                    k + "signer.crt"}) == 0 &&
               run({"openssl", "pkcs12", "-export", "-inkey", k + "signer.key", "-in", k + "signer.crt",
                    "-out", k + "signer.p12", "-passout", "pass:pass word"}) == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(keys); }

    void SetUp() override {
        ASSERT_TRUE(made) << "openssl could not make the test's certificates (scripts/setup.sh installs it)";
        folder =
            fs::temp_directory_path() / (std::string("varnook-signing-") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static SigningRequest request() {
        SigningRequest r;
        r.certificate = (keys / "signer.crt").string();
        r.key = (keys / "signer.key").string();
        return r;
    }

    Product product(const std::string& name) const {
        Product p;
        p.output = (folder / name).string();
        p.stub = VARNOOK_SAMPLE_PE;
        InstallScript& s = p.script;
        s.flags.set(flag_check_stub);
        s.default_product_name = "Signed Tool";
        s.default_directory = "%ProgramFiles%\\Signed Tool";
        s.volume_base_name = "SIGNED";
        s.uninstaller_file_name = "Uninstall Signed Tool.exe";
        s.language_names.add(String("English"));
        s.language_strings.add(Vector<String>()).add(String("Signed Tool"));
        FileRecord file;
        file.name = "tool.txt";
        file.data = "the signed tool";
        p.files.push_back(file);
        return p;
    }

    std::vector<std::string> files_in_folder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    static inline fs::path keys;
    static inline bool made = false;
    fs::path folder;
};

TEST_F(Signing, ABuiltAndSignedInstallerVerifiesAndStaysValid) {
    const String stub = read_sample_pe();
    ASSERT_GT(stub.length(), 0) << VARNOOK_SAMPLE_PE;
    BuildResult plain;
    std::string error;
    ASSERT_TRUE(build_installer(product("plain.exe"), stub, plain, error)) << error;
    String plain_bytes;
    ASSERT_TRUE(read_host_file(plain.written[0], plain_bytes));
    String bare_of_plain;
    ASSERT_TRUE(strip_installer(plain_bytes, bare_of_plain, error)) << error;

    SigningRequest pkcs12;
    pkcs12.certificate = (keys / "signer.p12").string();
    pkcs12.password = "pass word";
    const std::pair<const char*, SigningRequest> cases[] = {{"certificate and key", request()},
                                                            {"PKCS#12 file with a password", pkcs12}};
    for (const auto& [what, signing] : cases) {
        SCOPED_TRACE(what);
        BuildResult signed_build;
        ASSERT_TRUE(build_installer(product("signed.exe"), stub, signed_build, error, {}, signing)) << error;
        EXPECT_EQ(files_in_folder().size(), 2u) << "no temporary file is left";

        const std::string path = signed_build.written[0];
        EXPECT_EQ(run({"osslsigncode", "verify", "-CAfile", (keys / "ca.crt").string(), "-in", path}), 0);
        String bytes;
        ASSERT_TRUE(read_host_file(path, bytes));
        EXPECT_EQ(signed_build.installer_size, bytes.length());

        // The installer's own checks, the stub checksum among them, pass.
        OpenedInstaller installer;
        ASSERT_TRUE(open_installer(bytes, installer, error)) << error;
        String uninstaller;
        EXPECT_EQ(uninstaller_image_of(installer, uninstaller), 0);
        const CertificateTable table = find_certificate_table(bytes, installer.payload.section.pe_header);
        EXPECT_EQ(static_cast<std::int64_t>(table.offset) + table.size, bytes.length());
        const std::string report = inspect_report(installer, {}, {}, "");
        EXPECT_NE(report.find("  signature             signed: certificate table of " +
                              std::to_string(table.size) + " bytes at file offset " +
                              std::to_string(table.offset)),
                  std::string::npos)
            << report;

        // Stripped, it is the stub the unsigned installer strips to: no signature left.
        String bare;
        ASSERT_TRUE(strip_installer(bytes, bare, error)) << error;
        EXPECT_TRUE(bare == bare_of_plain);
        const std::string bare_path = (folder / "bare.exe").string();
        ASSERT_TRUE(write_host_file(bare_path, bare.c_str(), static_cast<size_t>(bare.length())));
        EXPECT_NE(run({"osslsigncode", "verify", "-CAfile", (keys / "ca.crt").string(), "-in", bare_path}), 0)
            << "the stripped stub carries no signature";
        fs::remove(bare_path);
    }
}

TEST_F(Signing, AMissingToolOrAWrongKeyWritesNothingAndSaysWhy) {
    const String stub = read_sample_pe();
    ASSERT_GT(stub.length(), 0) << VARNOOK_SAMPLE_PE;
    struct Case {
        const char* what;
        SigningRequest signing;
        const char* error_part;
    } cases[] = {
        {"no such tool", request(), "signing needs varnook-no-such-signer, which is not installed"},
        {"the key of another certificate", request(), "could not sign the installer (exit code "},
    };
    cases[0].signing.tool = "varnook-no-such-signer";
    cases[1].signing.key = (keys / "ca.key").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildResult result;
        std::string error;
        EXPECT_FALSE(build_installer(product("setup.exe"), stub, result, error, {}, c.signing));
        EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
        EXPECT_TRUE(files_in_folder().empty()) << files_in_folder()[0];
    }
}

} // namespace
