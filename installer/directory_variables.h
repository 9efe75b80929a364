#pragma once
// Directory variables: %InstallDir%, %WinDir% and the rest, which script paths,
// shortcut arguments, association commands and uninstall values use to name the
// installation's and the machine's folders.

#include "core/string.h"
#include "installer/special_folders.h"

// X(name, text, folder): every variable in the order of replacement, which matters: a
// later variable is replaced in the result of the earlier ones; `folder` is the special
// folder it stands for, or none for the installation's and the installer's own.
#define VARNOOK_DIRECTORY_VARIABLES(X)                                                                       \
    X(boot_drive, "%BootDrive%", none)                                                                       \
    X(common_dir, "%CommonDir%", common_files)                                                               \
    X(install_dir, "%InstallDir%", none)                                                                     \
    X(install_drive, "%InstallDrive%", none)                                                                 \
    X(programs_dir, "%ProgramsDir%", program_files)                                                          \
    X(shared_dir, "%SharedDir%", none)                                                                       \
    X(system_dir, "%SystemDir%", system)                                                                     \
    X(installer_dir, "%InstallerDir%", none)                                                                 \
    X(installer_drive, "%InstallerDrive%", none)                                                             \
    X(installer_filename, "%InstallerFilename%", none)                                                       \
    X(installer_filepath, "%InstallerFilepath%", none)                                                       \
    X(device_dir, "%DeviceDir%", device_information)                                                         \
    X(media_dir, "%MediaDir%", media)                                                                        \
    X(favorites_dir, "%FavoritesDir%", favorites)                                                            \
    X(favorites_all_dir, "%FavoritesAllDir%", favorites_all)                                                 \
    X(font_dir, "%FontDir%", fonts)                                                                          \
    X(desktop_dir, "%DesktopDir%", desktop)                                                                  \
    X(desktop_all_dir, "%DesktopAllDir%", desktop_all)                                                       \
    X(document_dir, "%DocumentDir%", documents)                                                              \
    X(document_all_dir, "%DocumentAllDir%", documents_all)                                                   \
    X(start_menu_dir, "%StartMenuDir%", start_menu)                                                          \
    X(start_menu_all_dir, "%StartMenuAllDir%", start_menu_all)                                               \
    X(sm_programs_dir, "%SMProgramsDir%", programs)                                                          \
    X(sm_programs_all_dir, "%SMProgramsAllDir%", programs_all)                                               \
    X(startup_dir, "%StartupDir%", startup)                                                                  \
    X(startup_all_dir, "%StartupAllDir%", startup_all)                                                       \
    X(temp, "%Temp%", temp)                                                                                  \
    X(win_dir, "%WinDir%", windows)

enum class DirectoryVariable : unsigned char {
#define VARNOOK_DIRECTORY_VARIABLE_ENUM(name, text, folder) name,
    VARNOOK_DIRECTORY_VARIABLES(VARNOOK_DIRECTORY_VARIABLE_ENUM)
#undef VARNOOK_DIRECTORY_VARIABLE_ENUM
};

// What the variables stand for. The installation's own folders are given; the
// machine's are looked up in `machine` at every replacement.
struct DirectoryValues {
    const FolderSource& machine;
    const String& install_directory; // empty before it is chosen
    const String& shared_folder;
};

// The variable as texts name it, between percent signs: "%InstallDir%".
const char* directory_variable_text(DirectoryVariable variable);

// The text a variable stands for now.
String directory_variable_value(const DirectoryValues& values, DirectoryVariable variable);

// Replaces every variable in `text`, in order, each without regard to case.
void expand_directory_variables(String& text, const DirectoryValues& values);

// The installer's own folder: its path up to the last backslash, which a drive root
// keeps ("D:\setup.exe" gives "D:\").
String installer_folder_of(const String& installer_path);
