// Installing where the user may not write, with Windows permissions in force (ctest
// runs this group as an ordinary user): a read-only file the product would replace,
// and an installation folder the user may not write into. Each is reported, nothing
// else is touched, and the uninstall removes what the installation left.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/filesystem.h"
#include "tests/e2e/installer_fixture.h"
#include "tests/support/process_win32.h"
#include "tests/support/timeouts.h"
#include "tests/support/unix_command_win32.h"

namespace {

const char* const product = "Varnook Read Only Test";

InstallScript read_only_script() {
    InstallScript script = full_demo_script({{15, "Read Only Removed"},
                                             {20, "Read Only Question"},
                                             {31, "Could not write"},
                                             {33, "Remove <product>"},
                                             {34, "<product> is gone."},
                                             {37, "Restart now?"},
                                             {40, "Problems. Read %s?"},
                                             {41, "Read Only Problems"},
                                             {53, "Remove <product>?"},
                                             {55, "Read Only Remove"},
                                             {65, "Read Only Welcome"}});
    script.default_product_name = product;
    script.flags.set(flag_uninstall_support);
    script.uninstall_subdir = "Uninst";
    script.uninstaller_file_name = "unReadOnly.exe";
    return script;
}

std::vector<FileRecord> read_only_files() {
    std::vector<FileRecord> files(2);
    files[0].name = "readme.txt";
    files[0].data = "read me";
    files[1].name = "settings.ini";
    files[1].data = "the product's settings";
    return files;
}

// The file registered to replace `destination` at the next restart; empty when there
// is none.
std::string replacement_at_restart(const std::string& destination) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "";
    std::string value(64 * 1024, '\0');
    DWORD size = static_cast<DWORD>(value.size());
    if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(&value[0]), &size) != ERROR_SUCCESS)
        size = 0;
    RegCloseKey(key);
    value.resize(size);
    // Pairs of names, each after "\??\"; a destination to be replaced has a "!" first.
    std::vector<std::string> names;
    for (size_t at = 0; at < value.size();) {
        size_t end = value.find('\0', at);
        if (end == std::string::npos)
            end = value.size();
        names.push_back(value.substr(at, end - at));
        at = end + 1;
    }
    for (size_t i = 0; i + 1 < names.size(); i += 2)
        if (lstrcmpiA(names[i + 1].c_str(), ("!\\??\\" + destination).c_str()) == 0)
            return names[i].substr(4);
    return "";
}

// Takes the user's permission to write into `folder` (as a folder's access list would;
// Windows and Wine ignore the read-only attribute of folders), and gives it back.
class WriteLocked {
  public:
    explicit WriteLocked(const std::string& folder) : folder_(shell_quote(unix_path(folder))) {
        locked_ = run_unix_command("chmod a-w " + folder_, timeouts::program_ms).exit_code == 0;
    }
    ~WriteLocked() { run_unix_command("chmod u+w " + folder_, timeouts::program_ms); }
    WriteLocked(const WriteLocked&) = delete;
    WriteLocked& operator=(const WriteLocked&) = delete;

    bool locked() const { return locked_; }

  private:
    std::string folder_;
    bool locked_ = false;
};

TEST(InstallReadOnly, AReadOnlyFileIsReportedAndKeptAndTheUninstallRemovesTheProduct) {
    ASSERT_FALSE(wine_runs_as_root()) << "this group must run as an ordinary user";
    remove_key(uninstall_entry_key(product));
    TempFolder folder("varnook_read_only_file");
    const std::string installed = folder.file("installed");
    const std::string settings = installed + "\\settings.ini";
    ASSERT_TRUE(create_folder(installed.c_str()));
    ASSERT_TRUE(write_file(settings, String("the user's settings")));
    ASSERT_TRUE(SetFileAttributesA(settings.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(write_file(folder.file("setup.exe"),
                           build_installer(read_only_script(), read_only_files(), PayloadOptions())));

    RunningInstaller run(folder.file("setup.exe"), "/d:\"" + installed + "\"");
    run.drive({"--caption", "Read Only Welcome", "press", "Yes", "wait-gone"});
    const std::string log = installed + "\\Uninst\\Install.LOG";
    std::string problems = run.drive({"--caption", "Read Only Problems", "show", "press", "No", "wait-gone"});
    EXPECT_NE(problems.find(box_text_line("Problems. Read " + log + "?")), std::string::npos) << problems;
    EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    const std::string report = read_file(log).c_str();
    EXPECT_NE(report.find("Could not write " + settings + "\r\nAccess denied.\r\n"), std::string::npos)
        << report;
    EXPECT_STREQ(read_file(settings).c_str(), "the user's settings");
    EXPECT_NE(GetFileAttributesA(settings.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_STREQ(read_file(installed + "\\readme.txt").c_str(), "read me");

    // The file bears the product's name and is in its record: it goes with the product.
    std::string done = uninstall_product(installed + "\\Uninst\\unReadOnly.exe", product, "Read Only Remove",
                                         "Read Only Removed");
    EXPECT_NE(done.find(box_text_line(std::string(product) + " is gone.")), std::string::npos) << done;
    EXPECT_TRUE(uninstaller_gone_in_time(installed));
    EXPECT_EQ(reg_query(uninstall_entry_key(product)), "<missing>");
    remove_key(uninstall_entry_key(product));
}

TEST(InstallReadOnly, AFolderTheUserMayNotWriteGetsNothingAndTheUninstallRemovesTheEntry) {
    ASSERT_FALSE(wine_runs_as_root()) << "this group must run as an ordinary user";
    remove_key(uninstall_entry_key(product));
    TempFolder folder("varnook_read_only_folder");
    const std::string installed = folder.file("installed");
    ASSERT_TRUE(create_folder(installed.c_str()));
    ASSERT_TRUE(write_file(installed + "\\notes.txt", String("the user's notes")));
    const std::string before = folder_listing(installed);
    ASSERT_TRUE(write_file(folder.file("setup.exe"),
                           build_installer(read_only_script(), read_only_files(), PayloadOptions())));
    WriteLocked lock(installed);
    ASSERT_TRUE(lock.locked());

    RunningInstaller run(folder.file("setup.exe"), "/d:\"" + installed + "\"");
    run.drive({"--caption", "Read Only Welcome", "press", "Yes", "wait-gone"});
    // Every file failed, the log too; the uninstaller is registered to take its place
    // at the next restart, which is offered.
    const std::string log = installed + "\\Uninst\\Install.LOG";
    std::string problems = run.drive({"--caption", "Read Only Problems", "show", "press", "No", "wait-gone"});
    EXPECT_NE(problems.find(box_text_line("Problems. Read " + log + "?")), std::string::npos) << problems;
    std::string restart = run.drive({"--caption", "Read Only Question", "show", "press", "No", "wait-gone"});
    EXPECT_NE(restart.find(box_text_line("Restart now?")), std::string::npos) << restart;
    EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    EXPECT_EQ(folder_listing(installed), before);
    const std::string uninstaller = installed + "\\Uninst\\unReadOnly.exe";
    EXPECT_NE(entry_value(product, "UninstallString").find(uninstaller), std::string::npos);
    const std::string waiting = replacement_at_restart(uninstaller);
    EXPECT_TRUE(file_exists(waiting.c_str()))
        << "the uninstaller waits for the restart in '" << waiting << "'";
    DeleteFileA(waiting.c_str());

    // Until then the installer itself uninstalls: without the record its boxes have
    // neither text nor caption.
    const std::string remover = folder.file("setup.exe");
    RunningInstaller uninstall(remover, std::string("/u:\"") + product + "\"");
    uninstall.drive({"press", "Yes", "wait-gone"});
    uninstall.drive({"press", "OK"});
    EXPECT_EQ(uninstall.wait_for_exit(timeouts::process_end_ms), 1);
    EXPECT_TRUE(uninstaller_gone_in_time(remover)) << "it removes itself, as the uninstaller does";
    EXPECT_EQ(reg_query(uninstall_entry_key(product)), "<missing>");
    EXPECT_EQ(folder_listing(installed), before);
    remove_key(uninstall_entry_key(product));
}

} // namespace
