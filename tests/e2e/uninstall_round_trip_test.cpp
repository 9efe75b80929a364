// A product that makes every kind of thing an uninstaller undoes, installed and then
// uninstalled silently the way the list of installed programs does it (the entry's
// QuietUninstallString): afterwards the machine's files and registry are as they were
// before the installation, and the association the product took over is back.

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "core/filesystem.h"
#include "tests/e2e/installer_fixture.h"
#include "tests/support/timeouts.h"
#include "tests/support/unix_command_win32.h"

namespace {

const char* const product = "Varnook Round Trip";
const char* const installed = "C:\\Varnook Round Trip";

InstallScript round_trip_script() {
    InstallScript script = full_demo_script({{33, "Remove Round Trip"}, {38, "%s"}});
    script.default_product_name = product;
    script.flags.bits = flag_mask(flag_uninstall_support) | flag_mask(flag_uninstaller_start_menu_shortcut) |
                        flag_mask(flag_uninstaller_desktop_shortcut) | flag_mask(flag_always_write_log) |
                        flag_mask(flag_add_to_path) | flag_mask(flag_keep_background_picture) |
                        flag_mask(flag_quiet_uninstall_batch_1) | flag_mask(flag_quiet_uninstall_batch_2);
    script.publisher = "Varnook Tests";
    script.uninstall_subdir = "Uninst";
    script.uninstaller_file_name = "unRound.exe";
    script.start_menu = "Varnook Round Trips\\Round";
    script.product_registry = "Varnook Round Trips\\Round";
    // The second batch runs after the first.
    script.uninstall_batch1 = "echo first> C:\\vrnkbatch1.txt\n";
    script.uninstall_batch2 = "if exist C:\\vrnkbatch1.txt move C:\\vrnkbatch1.txt C:\\vrnkbatch2.txt\n";
    FileAssociation association;
    association.extension = "vrnkround";
    association.file_type = "VarnookRound.File";
    association.description = "Round trip file";
    association.verb = "open";
    association.verb_caption = "&Open";
    association.command = "\"%InstallDir%\\tool.exe\" \"%1\"";
    script.associations.add(association);
    UninstallData help{String("HelpLink"), 0, String("%InstallDir%\\help.htm")};
    script.uninstall_values.add(help);
    return script;
}

std::vector<FileRecord> round_trip_files() {
    std::vector<FileRecord> files;
    FileRecord tool = product_file("tool.exe", 0, "the tool");
    tool.options = 0x1 | 0x2; // desktop and start-menu shortcuts
    tool.version = "Round Tool";
    files.push_back(tool);
    files.push_back(product_file("docs\\deep\\guide.txt", 0, "the guide"));
    files.push_back(product_file("tray.exe", 5, "starts with Windows"));
    files.push_back(product_file("vrnkround.dll", 1, "shared"));
    return files;
}

// The keys that another program's association to the extension had before.
void make_earlier_association() {
    run_process(command_line({"reg.exe", "add", "HKCR\\.vrnkround", "/ve", "/d", "Earlier.RoundFile", "/f"}),
                timeouts::program_ms);
    run_process(command_line({"reg.exe", "add", "HKCR\\Earlier.RoundFile\\shell\\open\\command", "/ve", "/d",
                              "earlier.exe \"%1\"", "/f"}),
                timeouts::program_ms);
}

std::string shell_folder(int id) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, id, nullptr, 0, path);
    return path;
}

// All the product makes, should an earlier run have left it.
void remove_traces() {
    delete_tree((shell_folder(CSIDL_PROGRAMS) + "\\Varnook Round Trips").c_str());
    for (const char* link : {"\\Round Tool.LNK", "\\Remove Round Trip.LNK"})
        DeleteFileA((shell_folder(CSIDL_DESKTOPDIRECTORY) + link).c_str());
    DeleteFileA((shell_folder(CSIDL_STARTUP) + "\\tray.exe.LNK").c_str());
    const std::string shared = stub_under_test().program_files() + "\\Common Files\\Varnook Tests";
    run_reg(
        {"delete",
         "HKLM\\" + stub_under_test().machine_software_key("Microsoft\\Windows\\CurrentVersion\\SharedDLLs"),
         "/v", shared + "\\vrnkround.dll", "/f"});
    delete_tree(shared.c_str());
    remove_key(uninstall_entry_key(product));
    remove_key("HKLM\\" + stub_under_test().machine_software_key("Varnook Round Trips"));
    remove_key("HKCU\\Software\\Varnook Round Trips");
    remove_key("HKCR\\.vrnkround");
    remove_key("HKCR\\VarnookRound.File");
    remove_key("HKCR\\Earlier.RoundFile");
    delete_tree(installed);
    DeleteFileA("C:\\vrnkbatch1.txt");
    DeleteFileA("C:\\vrnkbatch2.txt");
}

// Every folder and file of drive C: with the size and time of each file, one per line,
// but for the temporary folders, where Wine and the tests keep their own files.
std::set<std::string> drive_listing() {
    const std::string drive = unix_path("C:\\");
    EXPECT_FALSE(drive.empty());
    const std::string prune = "\\( -ipath '*/temp' -o -ipath '*/windows/logs' \\) -prune";
    UnixResult result = run_unix_command("cd " + shell_quote(drive) + " && find . " + prune +
                                             " -o -type d -printf 'd %p\\n' -o -printf 'f %s %T@ %p\\n'",
                                         timeouts::program_ms);
    EXPECT_TRUE(result.finished && result.exit_code == 0) << result.output;
    std::set<std::string> lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// The software keys of the machine and of the user (both views), one line per key and
// value, as reg.exe exports them. Wine's own settings and the hardware it finds at
// each start are no product's business.
std::set<std::string> registry_listing(const TempFolder& folder) {
    std::set<std::string> lines;
    for (const char* root : {"HKLM\\Software", "HKCU\\Software"}) {
        const std::string file = folder.file("export.reg");
        RunResult result =
            run_process(command_line({"reg.exe", "export", root, file, "/y"}), timeouts::program_ms);
        EXPECT_EQ(result.exit_code, 0u) << result.output;
        // reg.exe writes UTF-16: the names here are ASCII.
        std::string text;
        const String bytes = read_file(file);
        for (std::int32_t i = 0; i < bytes.length(); i += 2)
            text += bytes.c_str()[i];
        std::string key;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] == '[')
                key = line;
            if (key.rfind("[HKEY_CURRENT_USER\\Software\\Wine", 0) == 0)
                continue;
            lines.insert(line == key ? key : key + " " + line);
        }
    }
    return lines;
}

std::string difference(const std::set<std::string>& before, const std::set<std::string>& after) {
    std::string text;
    for (const std::string& line : before)
        if (after.count(line) == 0)
            text += "- " + line + "\n";
    for (const std::string& line : after)
        if (before.count(line) == 0)
            text += "+ " + line + "\n";
    return text;
}

TEST(UninstallRoundTrip, TheMachineIsAsItWasBeforeTheInstallation) {
    remove_traces();
    make_earlier_association();
    TempFolder folder("varnook_round_trip");
    ASSERT_TRUE(write_file(folder.file("setup.exe"),
                           build_installer(round_trip_script(), round_trip_files(), PayloadOptions())));
    const std::set<std::string> files_before = drive_listing();
    const std::set<std::string> keys_before = registry_listing(folder);

    RunningInstaller setup(folder.file("setup.exe"), std::string("/a /d:\"") + installed + "\"");
    ASSERT_EQ(setup.wait_for_exit(timeouts::process_end_ms), 1);
    ASSERT_TRUE(file_exists((std::string(installed) + "\\tool.exe").c_str()));
    ASSERT_NE(reg_query("HKCR\\.vrnkround").find("VarnookRound.File"), std::string::npos)
        << "the product takes the extension over";
    EXPECT_TRUE(file_exists((shell_folder(CSIDL_STARTUP) + "\\tray.exe.LNK").c_str()));

    const std::string quiet = entry_value(product, "QuietUninstallString");
    ASSERT_FALSE(quiet.empty());
    Process uninstall;
    ASSERT_TRUE(uninstall.start(quiet)) << quiet;
    ASSERT_TRUE(uninstall.wait(timeouts::process_end_ms)) << quiet;
    EXPECT_EQ(uninstall.exit_code(), 1u);
    EXPECT_TRUE(uninstaller_gone_in_time(installed));

    EXPECT_EQ(reg_query(uninstall_entry_key(product)), "<missing>") << "no longer listed";
    EXPECT_NE(reg_query("HKCR\\.vrnkround").find("Earlier.RoundFile"), std::string::npos)
        << "the earlier association is back";
    EXPECT_FALSE(file_exists("C:\\vrnkbatch1.txt"));
    EXPECT_TRUE(DeleteFileA("C:\\vrnkbatch2.txt")) << "both batches ran, the second after the first";
    EXPECT_EQ(difference(files_before, drive_listing()), "");
    EXPECT_EQ(difference(keys_before, registry_listing(folder)), "");
    remove_traces();
}

} // namespace
