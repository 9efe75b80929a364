// A drive that fills up while the files are placed: the file that does not fit is
// reported and leaves nothing of itself, the rest of the installation (its uninstaller
// and records included) still lands, and the uninstall leaves the drive as it was.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/filesystem.h"
#include "tests/e2e/installer_fixture.h"
#include "tests/e2e/small_drive.h"
#include "tests/support/timeouts.h"

namespace {

const char* const product = "Varnook Full Drive Test";

InstallScript full_drive_script() {
    InstallScript script = full_demo_script({{1, "Install the Full Drive Test?"},
                                             {15, "Full Drive Removed"},
                                             {19, "Need %s on %c:, only %s free."},
                                             {20, "Full Drive Question"},
                                             {23, "Create %s?"},
                                             {24, "Full Drive Folder"},
                                             {31, "Could not write"},
                                             {33, "Remove <product>"},
                                             {34, "<product> is gone."},
                                             {40, "Problems. Read %s?"},
                                             {41, "Full Drive Problems"},
                                             {53, "Remove <product>?"},
                                             {55, "Full Drive Remove"},
                                             {65, "Full Drive Welcome"}});
    script.default_product_name = product;
    script.flags.set(flag_uninstall_support);
    script.flags.set(flag_directory_dialog);
    script.flags.set(flag_confirm_directory);
    script.uninstall_subdir = "Uninst";
    script.uninstaller_file_name = "unFull.exe";
    return script;
}

String kibibytes(int count) {
    String data;
    for (int i = 0; i < count * 16; ++i)
        data.append("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    return data;
}

TEST(InstallFullDrive, TheFileThatDoesNotFitIsReportedAndTheUninstallLeavesTheDriveAsItWas) {
    SmallDrive drive;
    if (drive.letter() == 0)
        GTEST_SKIP() << drive.reason();
    remove_key(uninstall_entry_key(product));
    const std::string drive_name = drive.root().substr(0, 2);
    const std::string target = drive_name + "\\Tool";
    // Together well within the free megabyte, so the space check passes; the large
    // file no longer fits once another program has taken half of the drive.
    std::vector<FileRecord> files = {product_file("first.txt", 0, "placed before"),
                                     product_file("large.bin", 0, kibibytes(640)),
                                     product_file("last.txt", 0, "placed after")};
    TempFolder folder("varnook_full_drive");
    ASSERT_TRUE(
        write_file(folder.file("setup.exe"), build_installer(full_drive_script(), files, PayloadOptions())));
    RunningInstaller run(folder.file("setup.exe"));
    ASSERT_TRUE(run.started());
    run.drive({"--caption", "Full Drive Welcome", "press", "Yes", "wait-gone"});
    run.drive({"--caption", "Full Drive Folder", "set-text", "1015", target, "press", "1001", "wait-gone"});
    // The check passed: the installer asks to create the folder. Meanwhile another
    // program takes half of the drive.
    std::string confirm = run.drive({"--caption", "Full Drive Folder", "show"});
    ASSERT_NE(confirm.find(box_text_line("Create " + target + "?")), std::string::npos) << confirm;
    ASSERT_TRUE(write_file(drive_name + "\\filler.bin", kibibytes(512)));
    const std::string drive_before = folder_listing(drive_name);
    const std::int64_t free_before = free_bytes(drive.root().c_str());
    run.drive({"--caption", "Full Drive Folder", "press", "Yes", "wait-gone"});

    const std::string log = target + "\\Uninst\\Install.LOG";
    std::string problems =
        run.drive({"--caption", "Full Drive Problems", "show", "press", "No", "wait-gone"});
    EXPECT_NE(problems.find(box_text_line("Problems. Read " + log + "?")), std::string::npos) << problems;
    // No restart question: nothing waits for one.
    EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    const std::string report = read_file(log).c_str();
    EXPECT_NE(report.find("Could not write " + target + "\\large.bin\r\n"), std::string::npos) << report;
    EXPECT_FALSE(file_exists((target + "\\large.bin").c_str())) << "no part of it stays";
    EXPECT_STREQ(read_file(target + "\\last.txt").c_str(), "placed after") << "the files after it are placed";
    const std::string uninstaller = target + "\\Uninst\\unFull.exe";
    ASSERT_TRUE(file_exists(uninstaller.c_str()));
    EXPECT_NE(std::string(read_file(target + "\\Uninst\\Uninstall.DAT").c_str()).find("[Strings]"),
              std::string::npos);
    const std::string shared = entry_value(product, "SharedPath");
    EXPECT_FALSE(shared.empty() || folder_exists(shared.c_str()))
        << "the empty shared folder " << shared << " goes";

    std::string done = uninstall_product(uninstaller, product, "Full Drive Remove", "Full Drive Removed");
    EXPECT_NE(done.find(box_text_line(std::string(product) + " is gone.")), std::string::npos) << done;
    EXPECT_TRUE(uninstaller_gone_in_time(target));
    EXPECT_EQ(reg_query(uninstall_entry_key(product)), "<missing>");
    EXPECT_EQ(folder_listing(drive_name), drive_before);
    EXPECT_EQ(free_bytes(drive.root().c_str()), free_before);
    remove_key(uninstall_entry_key(product));
}

} // namespace
