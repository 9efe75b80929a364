#pragma once
// Shortcuts: the shell links (.LNK files) the installation puts on the desktop, into
// the product's start-menu folder and into the Startup folder.
//
// The naming rule is portable; making links needs the shell's link object (Windows
// only).

#include "core/string.h"
#include "installer/special_folders.h"

struct InstallRun;

// What a link starts and how. The texts are the caller's, which outlive the link's
// making; only the arguments, which are expanded, are the link's own.
struct LinkContents {
    const String& target;            // the file the link starts
    String arguments;                // none when empty
    const String& working_directory; // none when empty
    const String& icon;              // empty: the target's own icon (always icon index 0)
};

// Appends ".LNK" unless the path already holds ".LNK" anywhere (ASCII case ignored).
// True when something was appended.
bool add_link_extension(String& path);

// Saves a link at `link_path`, which comes back with its ".LNK" (see
// add_link_extension); the link's folder is created with its parents. True when the
// link was saved; otherwise the thread's last error tells why where the system said.
bool make_link(String& link_path, const LinkContents& link);

// The user's folder `user_folder` (desktop, programs or startup), or all users' one.
String shortcut_folder(const FolderSource& folders, bool all_users, SpecialFolder user_folder);

// Makes the link `name` in `folder` and notes what it leaves in the run. When it is
// made: with the per-file report flag, the line "<kind>Shortcut(<report_name>) -> <path>"
// ("<kind>Shortcut -> <path>" when `report_name` is null) in the install report, and
// the link in the uninstall record unless `permanent`. When not: the write-failure
// line in the error report.
void make_noted_link(InstallRun& run, const String& folder, const char* name, const LinkContents& link,
                     const char* report_kind, const char* report_name, bool permanent);

// Makes every link of the run's shortcut list, with the installation directory as
// working directory, for all users when the script's shortcut mode is 1. What was
// made goes to the uninstall record (unless the entry is permanent) and, with the
// per-file report flag, to the install report; what could not be made to the error
// report. The run goes on whatever fails.
void create_shortcuts(InstallRun& run);
