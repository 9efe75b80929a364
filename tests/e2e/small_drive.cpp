#include "tests/e2e/small_drive.h"

#include <windows.h>

#include "tests/support/timeouts.h"
#include "tests/support/unix_command_win32.h"

SmallDrive::SmallDrive() {
    for (char letter = 'T'; letter <= 'Y' && letter_ == 0; ++letter) {
        const char root[] = {letter, ':', '\\', '\0'};
        if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR)
            letter_ = letter;
    }
    const std::string drive_c = unix_path("C:\\");
    const std::string::size_type devices = drive_c.find("/dosdevices/");
    if (letter_ == 0 || devices == std::string::npos) {
        reason_ = "no free drive letter, or Wine does not say where its drives are";
        letter_ = 0;
        return;
    }
    link_ = drive_c.substr(0, devices) + "/dosdevices/" + static_cast<char>(letter_ - 'A' + 'a') + ":";
    mount_ = "/tmp/varnook_small_drive." + std::to_string(GetCurrentProcessId());
    UnixResult made = run_unix_command("mkdir -p " + shell_quote(mount_) +
                                           " && mount -t tmpfs -o size=1m tmpfs " + shell_quote(mount_) +
                                           " && ln -sfn " + shell_quote(mount_) + " " + shell_quote(link_),
                                       timeouts::program_ms);
    if (!made.finished || made.exit_code != 0) {
        reason_ = "cannot mount a small tmpfs here: " + made.output;
        letter_ = 0;
    }
}

SmallDrive::~SmallDrive() {
    if (!mount_.empty())
        run_unix_command("rm -f " + shell_quote(link_) + "; umount " + shell_quote(mount_) + "; rmdir " +
                             shell_quote(mount_),
                         timeouts::program_ms);
}
