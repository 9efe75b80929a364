// What an uninstall leaves in place on purpose: shared files that other products still
// count, a shared file the person keeps, the system's files, a font Windows will not
// let go (kept in the entry for the next try), and the Program Files folder when an
// installation into it asks for its whole directory to go.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/filesystem.h"
#include "tests/e2e/installer_fixture.h"
#include "tests/support/timeouts.h"

namespace {

const char* const product = "Varnook Kept Test";

InstallScript kept_script() {
    InstallScript script = full_demo_script({{10, "Left behind:\n%s"},
                                             {15, "Kept Done"},
                                             {20, "Kept Problems"},
                                             {33, "Remove <product>"},
                                             {35, "Shared Question"},
                                             {53, "Remove <product>?"},
                                             {55, "Kept Test"},
                                             {58, "Could not remove"},
                                             {59, "Remove the shared %s?"}});
    script.default_product_name = product;
    script.flags.bits = flag_mask(flag_uninstall_support) | flag_mask(flag_ask_before_removing_shared_files);
    script.uninstall_subdir = "Uninst";
    script.uninstaller_file_name = "unKept.exe";
    return script;
}

std::vector<FileRecord> kept_files() {
    std::vector<FileRecord> files;
    files.push_back(product_file("tool.exe", 0, "the tool"));
    files.push_back(product_file("vrnkcounted.dll", 1, "counted by others"));
    files.push_back(product_file("vrnkalone.dll", 1, "counted by this product alone"));
    files.push_back(product_file("vrnkkeptsys.dll", 6, "the system's"));
    // A font Wine does not know, under a name of its own.
    FileRecord font =
        product_file("VrnkKept.ttf", 4, read_file("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    font.version = "Varnook Kept Font";
    files.push_back(font);
    return files;
}

// The path of the shared file `name` as the entry lists it (system files end in a blank).
std::string shared_path(const std::string& name) {
    const std::string list = entry_value(product, "SharedFiles");
    size_t at = list.find("\\" + name);
    EXPECT_NE(at, std::string::npos) << list;
    if (at == std::string::npos)
        return "";
    size_t open = list.rfind('"', at);
    return list.substr(open + 1, at + 1 + name.size() - open - 1);
}

std::string count_of(const std::string& path) {
    return reg_query(shared_dlls_key(), path);
}

void remove_traces(const std::vector<std::string>& files = {}) {
    remove_key(uninstall_entry_key(product));
    for (const std::string& path : files) {
        run_reg({"delete", shared_dlls_key(), "/v", path, "/f"});
        DeleteFileA(path.c_str());
    }
}

TEST(UninstallKept, SharedFilesAreCountedDownAndAFontThatStaysIsKeptForTheNextTry) {
    remove_traces();
    TempFolder folder("varnook_uninstall_kept");
    const std::string installed = folder.file("installed");
    ASSERT_TRUE(
        write_file(folder.file("setup.exe"), build_installer(kept_script(), kept_files(), PayloadOptions())));
    {
        RunningInstaller run(folder.file("setup.exe"), automatic_into(folder));
        ASSERT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    }
    // The counts are kept under the paths as the stub names them.
    const std::string counted = shared_path("vrnkcounted.dll");
    const std::string alone = shared_path("vrnkalone.dll");
    const std::string system_entry = shared_path("vrnkkeptsys.dll");
    const std::string system = stub_under_test().path_for_tests(system_entry);
    const std::string font = windows_folder("Fonts\\VrnkKept.ttf");
    ASSERT_TRUE(file_exists(counted.c_str()) && file_exists(alone.c_str()) && file_exists(system.c_str()));
    ASSERT_TRUE(file_exists(font.c_str()));
    EXPECT_NE(entry_value(product, "SharedFiles").find(system_entry + " \""), std::string::npos)
        << "a system file is listed with its blank";
    // Two other products count the first file too.
    run_reg({"add", shared_dlls_key(), "/v", counted, "/t", "REG_DWORD", "/d", "3", "/f"});

    const std::string uninstaller = installed + "\\Uninst\\unKept.exe";
    {
        RunningInstaller run(uninstaller, std::string("/u:\"") + product + "\"");
        run.drive({"--caption", "Kept Test", "press", "Yes", "wait-gone"});
        std::string question =
            run.drive({"--caption", "Shared Question", "show", "press", "No", "wait-gone"});
        EXPECT_NE(question.find(box_text_line("Remove the shared " + alone + "?")), std::string::npos)
            << question;
        std::string box = run.drive({"--caption", "Kept Problems", "show", "press", "OK"});
        EXPECT_NE(box.find(box_text_line("Left behind:\r\nCould not remove VrnkKept.ttf\r\n")),
                  std::string::npos)
            << box;
        EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    }
    EXPECT_NE(count_of(counted).find("0x2"), std::string::npos) << count_of(counted);
    EXPECT_TRUE(file_exists(counted.c_str())) << "still counted by others";
    EXPECT_EQ(count_of(alone), "<missing>");
    EXPECT_TRUE(file_exists(alone.c_str())) << "the person kept it";
    EXPECT_EQ(count_of(system_entry), "<missing>");
    EXPECT_TRUE(file_exists(system.c_str())) << "the system's files are never deleted";
    EXPECT_EQ(entry_value(product, "ProductFonts"), "\"Varnook Kept Font\" \"VrnkKept.ttf\" ");
    EXPECT_TRUE(file_exists(font.c_str()));
    EXPECT_NE(reg_query(uninstall_entry_key(product)), "<missing>") << "still listed, for the next try";
    EXPECT_FALSE(file_exists((installed + "\\tool.exe").c_str()));

    // The next try: the file nobody counts any more goes once the person says so.
    {
        RunningInstaller run(uninstaller, std::string("/u:\"") + product + "\"");
        run.drive({"--caption", "Kept Test", "press", "Yes", "wait-gone"});
        std::string question =
            run.drive({"--caption", "Shared Question", "show", "press", "Yes", "wait-gone"});
        EXPECT_NE(question.find(box_text_line("Remove the shared " + alone + "?")), std::string::npos)
            << question;
        run.drive({"--caption", "Kept Problems", "press", "OK"});
        EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    }
    EXPECT_NE(count_of(counted).find("0x1"), std::string::npos) << count_of(counted);
    EXPECT_TRUE(file_exists(counted.c_str()));
    EXPECT_FALSE(file_exists(alone.c_str()));
    EXPECT_TRUE(file_exists(system.c_str()));

    RemoveFontResourceA(font.c_str());
    DeleteFileA(font.c_str());
    remove_traces({counted, alone, system_entry});
    DeleteFileA(system.c_str());
}

TEST(UninstallKept, TheProgramFilesFolderIsNeverDeletedAsAWhole) {
    remove_traces();
    TempFolder folder("varnook_uninstall_program_files");
    const std::string installed = folder.file("installed");
    InstallScript script = kept_script();
    script.flags.set(flag_remove_whole_directory);
    std::vector<FileRecord> files = {product_file("tool.exe", 0, "the tool")};
    ASSERT_TRUE(write_file(folder.file("setup.exe"), build_installer(script, files, PayloadOptions())));
    {
        RunningInstaller run(folder.file("setup.exe"), automatic_into(folder));
        ASSERT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    }
    // The entry as an installation into the Program Files folder itself leaves it.
    const std::string program_files = stub_under_test().program_files();
    const std::string record = program_files + "\\Uninst\\Uninstall.DAT";
    ASSERT_TRUE(CreateDirectoryA((program_files + "\\Uninst").c_str(), nullptr));
    ASSERT_TRUE(CopyFileA((installed + "\\Uninst\\Uninstall.DAT").c_str(), record.c_str(), FALSE));
    ASSERT_TRUE(write_file(program_files + "\\varnook_keep.txt", String("another product's")));
    run_reg({"add", uninstall_entry_key(product), "/v", "InstallLocation", "/d", program_files, "/f"});

    RunningInstaller run(installed + "\\Uninst\\unKept.exe", std::string("/u:\"") + product + "\"");
    run.drive({"--caption", "Kept Test", "press", "Yes", "wait-gone"});
    std::string box = run.drive({"--caption", "Kept Done", "show", "press", "OK"});
    EXPECT_NE(box.find(box_caption_prefix("Kept Done")), std::string::npos) << box;
    EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    EXPECT_TRUE(uninstaller_gone_in_time(installed + "\\Uninst\\unKept.exe"));

    EXPECT_TRUE(file_exists((program_files + "\\varnook_keep.txt").c_str()));
    EXPECT_TRUE(folder_exists((program_files + "\\Common Files").c_str()));
    EXPECT_FALSE(file_exists(record.c_str()));
    EXPECT_FALSE(folder_exists((program_files + "\\Uninst").c_str())) << "the emptied uninstall folder goes";
    EXPECT_EQ(reg_query(uninstall_entry_key(product)), "<missing>");
    DeleteFileA((program_files + "\\varnook_keep.txt").c_str());
    RemoveDirectoryA((program_files + "\\Uninst").c_str());
}

} // namespace
