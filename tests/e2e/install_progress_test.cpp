// During and after the progress: cancelling asks first and keeps what was placed, with
// no entry to uninstall it; a file in use is replaced at the next restart, which is
// offered, or reported; the /r program runs only after an installation without
// problems and without a restart; the uninstall afterwards removes what was placed.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "core/filesystem.h"
#include "tests/e2e/installer_fixture.h"
#include "tests/support/process_win32.h"
#include "tests/support/timeouts.h"

namespace {

const char* const product = "Varnook Progress Test";

// The product installs into `folder`'s "installed" folder and keeps its shared file
// there too.
InstallScript progress_script(const TempFolder& folder) {
    InstallScript script = demo_script({{15, "Removed Test"}, {20, "Quit Test"}, {28, "Stop now?"}});
    const char* later[66] = {};
    later[31] = "Could not write";
    later[33] = "Remove <product>";
    later[34] = "<product> is gone.";
    later[37] = "Restart now?";
    later[40] = "Problems. Read %s?";
    later[41] = "Problems Test";
    later[42] = "Installed.";
    later[43] = "Done Test";
    later[53] = "Remove <product>?";
    later[54] = "Progress Test";
    later[55] = "Remove Test";
    later[65] = "Welcome Test";
    for (int n = 31; n <= 65; ++n)
        script.language_strings.add(Vector<String>()).add(String(later[n] != nullptr ? later[n] : ""));
    script.default_product_name = product;
    script.flags.set(flag_uninstall_support);
    script.uninstall_subdir = "Uninst";
    script.uninstaller_file_name = "unProgress.exe";
    script.shared_path = folder.file("installed").c_str();
    return script;
}

// The progress bar's position in the driver's listing of the progress dialog; -1 when
// it shows none.
int bar_position(const std::string& listing) {
    std::string::size_type at = listing.find(" position=");
    return at == std::string::npos ? -1 : std::atoi(listing.c_str() + at + 10);
}

std::string into(const TempFolder& folder) {
    return "/d:\"" + folder.file("installed") + "\"";
}

// No entry and no count of the shared file is left from an earlier run.
void forget_product(const TempFolder& folder) {
    remove_key(uninstall_entry_key(product));
    run_reg({"delete", shared_dlls_key(), "/v", folder.file("installed\\demo.dat"), "/f"});
}

// Uninstalls as the list of installed programs starts the uninstaller: the product
// goes without problems, and everything in `installed` with it.
void uninstall(const std::string& installed) {
    std::string done =
        uninstall_product(installed + "\\Uninst\\unProgress.exe", product, "Remove Test", "Removed Test");
    EXPECT_NE(done.find(box_text_line(std::string(product) + " is gone.")), std::string::npos) << done;
    EXPECT_TRUE(uninstaller_gone_in_time(installed));
    EXPECT_EQ(reg_query(uninstall_entry_key(product)), "<missing>");
}

TEST(InstallProgress, CancelAsksNoGoesOnYesStopsWithThePlacedFilesLeftAndNoEntry) {
    TempFolder folder("varnook_cancel");
    forget_product(folder);
    InstallScript script = progress_script(folder);
    script.minimum_stage_time = 2000;
    ASSERT_TRUE(
        write_file(folder.file("setup.exe"), build_installer(script, demo_files(), PayloadOptions())));
    RunningInstaller run(folder.file("setup.exe"), into(folder));
    run.drive({"--caption", "Welcome Test", "press", "Yes", "wait-gone"});

    run.drive({"--caption", "Progress Test", "press", "1003"});
    std::string question = run.drive({"--caption", "Quit Test", "show", "press", "No", "wait-gone"});
    EXPECT_NE(question.find(box_text_line("Stop now?")), std::string::npos) << question;
    // Once the files are placed (the bar at 87 %, then 90 % and 95 % while the stages
    // wait), cancel for good, before the product is registered (the bar at 100 %). The
    // looks are bounded by time, since a driver that finds no progress window waits out
    // its own timeout.
    int position = -1;
    const DWORD started = GetTickCount();
    while (position < 87 && GetTickCount() - started < timeouts::box_ms)
        position = bar_position(run.drive({"--caption", "Progress Test", "show"}));
    ASSERT_GE(position, 87) << "the progress never got past the files";
    ASSERT_LT(position, 100) << "too late to cancel before the registration";
    run.drive({"--caption", "Progress Test", "press", "1003"});
    run.drive({"--caption", "Quit Test", "press", "Yes"});
    EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);

    // What was placed stays, with nothing to uninstall it: no entry, no uninstaller, no
    // record; the shared file was counted all the same.
    const std::string installed = folder.file("installed");
    EXPECT_STREQ(read_file(installed + "\\readme.txt").c_str(), "Demo Tool, read me first.\r\n");
    EXPECT_TRUE(file_exists((installed + "\\demo.dat").c_str()));
    EXPECT_EQ(folder_listing(installed),
              installed + "\\Uninst\\\n" + installed + "\\demo.dat\n" + installed + "\\readme.txt\n")
        << "the uninstall folder is made before the files, and stays empty";
    EXPECT_EQ(reg_query(uninstall_entry_key(product)), "<missing>");
    EXPECT_NE(reg_query(shared_dlls_key(), installed + "\\demo.dat").find("0x1"), std::string::npos);
    forget_product(folder);
}

TEST(InstallProgress, AFileInUseIsReplacedAtTheRestartAndTheProgramAfterwardsWaits) {
    TempFolder folder("varnook_in_use");
    forget_product(folder);
    const std::string installed = folder.file("installed");
    ASSERT_TRUE(create_folder(installed.c_str()));
    ASSERT_TRUE(write_file(installed + "\\demo.dat", String("the old shared data")));
    Process holder;
    ASSERT_TRUE(holder.start(command_line({program("hold_file.exe"), installed + "\\demo.dat", "30"}), true));
    for (int i = 0; i < 100 && holder.output().find("held") == std::string::npos; ++i)
        holder.wait(100);

    ASSERT_TRUE(write_file(folder.file("setup.exe"),
                           build_installer(progress_script(folder), demo_files(), PayloadOptions())));
    const std::string marker = folder.file("ran.txt");
    RunningInstaller run(folder.file("setup.exe"),
                         into(folder) + " /r:\"cmd.exe /c echo ran>" + marker + "\"");
    run.drive({"--caption", "Welcome Test", "press", "Yes", "wait-gone"});
    run.drive({"--caption", "Done Test", "press", "OK", "wait-gone"});
    std::string restart = run.drive({"--caption", "Quit Test", "show", "press", "No"});
    EXPECT_NE(restart.find(box_text_line("Restart now?")), std::string::npos) << restart;
    EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    holder.kill();
    // The restart declined and nothing wrong: the program runs.
    for (int i = 0; i < 100 && !file_exists(marker.c_str()); ++i)
        Sleep(100);
    EXPECT_TRUE(file_exists(marker.c_str()));
    EXPECT_STREQ(read_file(installed + "\\demo.dat").c_str(), "the old shared data")
        << "replaced only at the restart";
    EXPECT_TRUE(file_exists((installed + "\\Uninst\\Uninstall.DAT").c_str()));
    EXPECT_FALSE(file_exists((installed + "\\Uninst\\Install.LOG").c_str()))
        << "no log without problems unless asked for";
    // The shared file, no longer held and counted by this product alone, goes too.
    uninstall(installed);
}

TEST(InstallProgress, AfterAProblemTheProgramAfterwardsIsNotStarted) {
    TempFolder folder("varnook_problem");
    forget_product(folder);
    const std::string installed = folder.file("installed");
    ASSERT_TRUE(create_folder(installed.c_str()));
    ASSERT_TRUE(write_file(installed + "\\readme.txt", String("held")));
    Process holder;
    ASSERT_TRUE(
        holder.start(command_line({program("hold_file.exe"), installed + "\\readme.txt", "30"}), true));
    for (int i = 0; i < 100 && holder.output().find("held") == std::string::npos; ++i)
        holder.wait(100);

    ASSERT_TRUE(write_file(folder.file("setup.exe"),
                           build_installer(progress_script(folder), demo_files(), PayloadOptions())));
    const std::string marker = folder.file("ran.txt");
    RunningInstaller run(folder.file("setup.exe"),
                         into(folder) + " /r:\"cmd.exe /c echo ran>" + marker + "\"");
    run.drive({"--caption", "Welcome Test", "press", "Yes", "wait-gone"});
    std::string offer = run.drive({"--caption", "Problems Test", "show", "press", "No"});
    EXPECT_NE(offer.find("Problems. Read "), std::string::npos) << offer;
    EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
    holder.kill();
    Sleep(1000);
    EXPECT_FALSE(file_exists(marker.c_str()));
    std::string log = read_file(installed + "\\Uninst\\Install.LOG").c_str();
    EXPECT_NE(log.find("Could not write " + installed + "\\readme.txt\r\n"), std::string::npos) << log;
    EXPECT_STREQ(read_file(installed + "\\readme.txt").c_str(), "held");
    // The file bears the product's name and is in its record: it goes with the product.
    uninstall(installed);
}

} // namespace
