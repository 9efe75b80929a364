#include "installer/special_folders.h"

#include "core/path.h"

namespace {

// Where a folder's value is read.
enum FolderValue : unsigned char { user_shell_folder, machine_shell_folder, setup_folder };

// One folder of the table below: its value, and what stands in for a missing or empty
// value: `below` joined to the folder `parent` (a parent past the table is empty, so
// that `below` alone is the folder; no `below` is the parent itself).
struct FolderRule {
    const char* value_name;
    const char* below;
    FolderValue value;
    SpecialFolder parent;
};

constexpr SpecialFolder no_folder = static_cast<SpecialFolder>(0x7F);

// Indexed by SpecialFolder, up to the folders that are not read from values.
constexpr FolderRule folder_rules[] = {
    {"Desktop", "Desktop", user_shell_folder, SpecialFolder::windows},
    {"Common Desktop", nullptr, machine_shell_folder, SpecialFolder::desktop},
    {"Personal", "c:\\My Documents", user_shell_folder, no_folder},
    {"Common Documents", nullptr, machine_shell_folder, SpecialFolder::documents},
    {"Favorites", "Favorites", user_shell_folder, SpecialFolder::windows},
    {"Common Favorites", nullptr, machine_shell_folder, SpecialFolder::favorites},
    {"Fonts", "Fonts", user_shell_folder, SpecialFolder::windows},
    {"Start Menu", "Start Menu", user_shell_folder, SpecialFolder::windows},
    {"Common Start Menu", nullptr, machine_shell_folder, SpecialFolder::start_menu},
    {"Programs", "Programs", user_shell_folder, SpecialFolder::start_menu},
    {"Common Programs", nullptr, machine_shell_folder, SpecialFolder::programs},
    {"Startup", "StartUp", user_shell_folder, SpecialFolder::programs},
    {"Common Startup", nullptr, machine_shell_folder, SpecialFolder::startup},
    {"ProgramFilesDir", "c:\\Program Files", setup_folder, no_folder},
    {"CommonFilesDir", "Common Files", setup_folder, SpecialFolder::program_files},
    // DevicePath may name %SystemRoot%, which the registry keeps unexpanded on Windows 9x.
    {"DevicePath", "INF", setup_folder, SpecialFolder::windows},
    {"MediaPath", "Media", setup_folder, SpecialFolder::windows},
};
static_assert(sizeof folder_rules / sizeof folder_rules[0] == static_cast<int>(SpecialFolder::system),
              "one rule for each folder read from a value, in SpecialFolder's order");

} // namespace

void drop_trailing_backslash(String& value) {
    if (value.length() > 3 && value.last_char() == '\\')
        value.truncate(value.length() - 1);
}

String special_folder(const FolderSource& source, SpecialFolder folder) {
    switch (folder) {
    case SpecialFolder::system:
        return source.system_directory();
    case SpecialFolder::windows:
        return source.windows_directory();
    case SpecialFolder::temp:
        return source.temp_directory();
    default:
        break;
    }
    auto index = static_cast<unsigned>(folder);
    if (index >= sizeof folder_rules / sizeof folder_rules[0])
        return String();
    const FolderRule& rule = folder_rules[index];
    String value = rule.value == setup_folder ? source.setup_value("", rule.value_name)
                                              : source.shell_folder_value(rule.value, rule.value_name);
    drop_trailing_backslash(value);
    if (value.is_empty())
        return join(special_folder(source, rule.parent).c_str(), rule.below);
    if (folder == SpecialFolder::device_information) {
        String root = source.environment_value("SystemRoot");
        if (!root.is_empty())
            value.replace("%SystemRoot%", root.c_str(), String::match_ignore_case);
    }
    return value;
}

char boot_drive(const FolderSource& source) {
    String value = source.setup_value("Setup", "BootDir");
    char letter = value.length() >= 2 ? value.char_at(0) : '\0';
    bool is_letter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
    if (is_letter && value.char_at(1) == ':')
        return String::ascii_upper(letter);
    return 'C';
}
