// A signed installer, as a publisher ships one: built from the real stub with the
// stub checksum compared, signed with osslsigncode and a certificate that the test's
// own authority (made with openssl) issued, verified, installed and uninstalled. The
// uninstaller it writes is a plain unsigned PE file.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "builder/strip.h"
#include "core/filesystem.h"
#include "tests/e2e/installer_fixture.h"
#include "tests/support/timeouts.h"
#include "tests/support/unix_command_win32.h"

namespace {

const char* const product = "Varnook Signed Test";

InstallScript signed_script() {
    InstallScript script = full_demo_script({{15, "Remove Done"},
                                             {34, "<product> is gone."},
                                             {53, "Remove <product> and all of its parts?"},
                                             {55, "Remove Test"}});
    script.default_product_name = product;
    script.flags.set(flag_check_stub);
    script.flags.set(flag_uninstall_support);
    script.uninstall_subdir = "Uninst";
    script.uninstaller_file_name = "unSigned.exe";
    return script;
}

// Its certificates made, the installer `setup.exe` in `folder` signed into
// `signed.exe` and the signature verified: the commands' output.
UnixResult sign_and_verify(const TempFolder& folder) {
    write_file(folder.file("signer.cnf"),
               "keyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n");
    return run_unix_command(
        "set -e; cd " + shell_quote(unix_path(folder.path().substr(0, folder.path().size() - 1))) +
            "; "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 "
            "-subj /CN=VarnookTestCA -addext basicConstraints=critical,CA:TRUE "
            "-addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null; "
            "openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr "
            "-subj /CN=VarnookTestPublisher 2>/dev/null; "
            "openssl x509 -req -in signer.csr -CA ca.crt -CAkey ca.key -set_serial 7 -days 2 "
            "-extfile signer.cnf -out signer.crt; "
            "osslsigncode sign -certs signer.crt -key signer.key -n " +
            shell_quote(product) +
            " -in setup.exe -out signed.exe; osslsigncode verify -CAfile ca.crt -in signed.exe",
        timeouts::program_ms);
}

// What python3-pefile reads of the PE file at `path`: its section names, its
// certificate entry, its CheckSum and the bytes behind the last section's raw data.
UnixResult pe_facts(const TempFolder& folder, const std::string& path) {
    write_file(
        folder.file("pe_facts.py"),
        "import sys, pefile\n"
        "pe = pefile.PE(sys.argv[1])\n"
        "entry = "
        "pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY['IMAGE_DIRECTORY_ENTRY_SECURITY']]\n"
        "end = max(s.PointerToRawData + s.SizeOfRawData for s in pe.sections)\n"
        "print('sections', ' '.join(s.Name.rstrip(b'\\0').decode() for s in pe.sections))\n"
        "print('certificate', entry.VirtualAddress, entry.Size, 'checksum', pe.OPTIONAL_HEADER.CheckSum,\n"
        "      'behind', len(pe.__data__) - end)\n");
    return run_unix_command("/usr/bin/python3 " + shell_quote(unix_path(folder.file("pe_facts.py"))) + " " +
                                shell_quote(unix_path(path)),
                            timeouts::program_ms);
}

void remove_traces() {
    remove_key(uninstall_entry_key(product));
}

TEST(SignedInstaller, VerifiesInstallsAndWritesAnUnsignedUninstallerThatUninstalls) {
    remove_traces();
    TempFolder folder("varnook_signed");
    const String built = build_installer(signed_script(), {demo_files()[0]}, PayloadOptions());
    ASSERT_TRUE(write_file(folder.file("setup.exe"), built));
    UnixResult signing = sign_and_verify(folder);
    ASSERT_TRUE(signing.finished);
    ASSERT_EQ(signing.exit_code, 0) << signing.output;
    EXPECT_NE(signing.output.find("Signature verification: ok"), std::string::npos) << signing.output;

    // The signed installer installs: the stub checksum passes.
    const std::string installed = folder.file("installed");
    {
        RunningInstaller run(folder.file("signed.exe"), automatic_into(folder));
        std::string box;
        ASSERT_EQ(run.wait_for_exit(timeouts::process_end_ms, &box), 1) << box;
    }
    EXPECT_EQ(std::string(read_file(installed + "\\readme.txt").c_str()), "Demo Tool, read me first.\r\n");

    // Its uninstaller is the payload-free stub, as stripping the unsigned installer
    // gives it: no certificate entry, no table behind its sections.
    const std::string uninstaller = installed + "\\Uninst\\unSigned.exe";
    String stripped;
    std::string error;
    ASSERT_TRUE(strip_installer(built, stripped, error)) << error;
    EXPECT_TRUE(read_file(uninstaller) == stripped);
    UnixResult facts = pe_facts(folder, uninstaller);
    ASSERT_EQ(facts.exit_code, 0) << facts.output;
    EXPECT_EQ(facts.output.find(".vrnk"), std::string::npos) << facts.output;
    EXPECT_NE(facts.output.find("certificate 0 0 checksum 0 behind 0\n"), std::string::npos) << facts.output;
    UnixResult verify = run_unix_command("osslsigncode verify -in " + shell_quote(unix_path(uninstaller)),
                                         timeouts::program_ms);
    EXPECT_NE(verify.exit_code, 0) << verify.output;
    EXPECT_NE(verify.output.find("No signature found"), std::string::npos) << verify.output;

    // And it uninstalls, as the list of installed programs starts it.
    RunningInstaller run(uninstaller, std::string("/u:\"") + product + "\"");
    std::string confirm = run.drive({"--caption", "Remove Test", "show", "press", "Yes", "wait-gone"});
    EXPECT_NE(confirm.find(box_text_line("Remove Varnook Signed Test and all of its parts?")),
              std::string::npos)
        << confirm;
    std::string done = run.drive({"--caption", "Remove Done", "show", "press", "OK"});
    EXPECT_NE(done.find(box_text_line("Varnook Signed Test is gone.")), std::string::npos) << done;
    EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    EXPECT_TRUE(uninstaller_gone_in_time(installed));
    EXPECT_EQ(reg_query(uninstall_entry_key(product)), "<missing>");
    remove_traces();
}

} // namespace
