#include "installer/directory_variables.h"

#include "core/path.h"

namespace {

// Each variable's text, in the order of replacement (and of DirectoryVariable).
constexpr const char* variable_names[] = {
#define VARNOOK_DIRECTORY_VARIABLE_NAME(name, text, folder) text,
    VARNOOK_DIRECTORY_VARIABLES(VARNOOK_DIRECTORY_VARIABLE_NAME)
#undef VARNOOK_DIRECTORY_VARIABLE_NAME
};

// The special folders by name as bytes, and `none` for a variable that is not one.
namespace variable_folder {
constexpr unsigned char none = 0xFF;
#define VARNOOK_VARIABLE_FOLDER(name, what)                                                                  \
    constexpr auto name = static_cast<unsigned char>(SpecialFolder::name);
VARNOOK_SPECIAL_FOLDERS(VARNOOK_VARIABLE_FOLDER)
#undef VARNOOK_VARIABLE_FOLDER
} // namespace variable_folder

// Each variable's special folder, in the order of DirectoryVariable.
constexpr unsigned char variable_folders[] = {
#define VARNOOK_DIRECTORY_VARIABLE_FOLDER(name, text, folder) variable_folder::folder,
    VARNOOK_DIRECTORY_VARIABLES(VARNOOK_DIRECTORY_VARIABLE_FOLDER)
#undef VARNOOK_DIRECTORY_VARIABLE_FOLDER
};

String letter_and_colon(char letter) {
    if (letter == 0)
        return String();
    char text[3] = {letter, ':', '\0'};
    return String(text);
}

} // namespace

String installer_folder_of(const String& installer_path) {
    int32_t last = installer_path.rfind_char('\\');
    if (last < 0)
        return String();
    if (last == 2 && installer_path.char_at(1) == ':')
        return installer_path.substring(0, 3);
    return installer_path.substring(0, last);
}

const char* directory_variable_text(DirectoryVariable variable) {
    return variable_names[static_cast<int>(variable)];
}

String directory_variable_value(const DirectoryValues& values, DirectoryVariable variable) {
    auto index = static_cast<unsigned>(variable);
    if (index < sizeof variable_folders && variable_folders[index] != variable_folder::none)
        return special_folder(values.machine, static_cast<SpecialFolder>(variable_folders[index]));
    switch (variable) {
    case DirectoryVariable::boot_drive:
        return letter_and_colon(boot_drive(values.machine));
    case DirectoryVariable::install_dir:
        return values.install_directory;
    case DirectoryVariable::install_drive:
        return letter_and_colon(drive_letter(values.install_directory.c_str()));
    case DirectoryVariable::shared_dir:
        return values.shared_folder;
    case DirectoryVariable::installer_dir:
        return installer_folder_of(values.machine.installer_path());
    case DirectoryVariable::installer_drive: {
        char letter = drive_letter(values.machine.installer_path().c_str());
        return letter != 0 ? String(&letter, 1) : String();
    }
    case DirectoryVariable::installer_filename:
        return name_of(values.machine.installer_path().c_str());
    case DirectoryVariable::installer_filepath:
        return values.machine.installer_path();
    default:
        return String();
    }
}

void expand_directory_variables(String& text, const DirectoryValues& values) {
    for (int variable = 0; variable < static_cast<int>(sizeof variable_names / sizeof variable_names[0]);
         ++variable) {
        const char* name = variable_names[variable];
        // Only a variable that is there is looked up: each lookup reads the registry.
        if (text.find(name, 0, String::match_ignore_case) < 0)
            continue;
        String value = directory_variable_value(values, static_cast<DirectoryVariable>(variable));
        text.replace(name, value.c_str(), String::match_ignore_case);
    }
}
