#include "installer/batch.h"

#include <cstring>

#include "core/path.h"

namespace {

// The variables of the SET lines, in their order, each named as the variable is
// without its percent signs; the first two only when the installation directory is
// known.
constexpr DirectoryVariable set_lines[] = {
    DirectoryVariable::install_dir,      DirectoryVariable::install_drive,
    DirectoryVariable::shared_dir,       DirectoryVariable::installer_filepath,
    DirectoryVariable::installer_dir,    DirectoryVariable::installer_filename,
    DirectoryVariable::installer_drive,  DirectoryVariable::system_dir,
    DirectoryVariable::device_dir,       DirectoryVariable::media_dir,
    DirectoryVariable::favorites_dir,    DirectoryVariable::favorites_all_dir,
    DirectoryVariable::font_dir,         DirectoryVariable::desktop_dir,
    DirectoryVariable::desktop_all_dir,  DirectoryVariable::document_dir,
    DirectoryVariable::document_all_dir, DirectoryVariable::programs_dir,
    DirectoryVariable::start_menu_dir,   DirectoryVariable::start_menu_all_dir,
    DirectoryVariable::sm_programs_dir,  DirectoryVariable::sm_programs_all_dir,
    DirectoryVariable::startup_dir,      DirectoryVariable::startup_all_dir,
    DirectoryVariable::boot_drive,       DirectoryVariable::common_dir,
};

// The variable `%InstallerDrive%` is the bare letter; the batch's InstallerDrive
// has the colon, like InstallDrive and BootDrive.
String batch_value(const DirectoryValues& values, DirectoryVariable variable) {
    String value = directory_variable_value(values, variable);
    if (variable == DirectoryVariable::installer_drive && !value.is_empty())
        value.append(':');
    return value;
}

} // namespace

bool is_blank_batch(const String& batch_text) {
    return batch_text.find_not_any(" \r\n\t") < 0;
}

String without_pause_lines(const String& batch_text) {
    String rest(batch_text);
    String line;
    String kept;
    while (rest.take_line(line)) {
        String command(line);
        command.trim();
        command.remove_leading_char('@');
        command.trim_left();
        if (command.compare("PAUSE", false) == 0)
            continue;
        kept.append(line);
        kept.append('\n');
    }
    return kept;
}

String batch_file_text(const DirectoryValues& values, const String& batch_text, bool drop_pauses) {
    String text("@echo off\n");
    // A directory without a drive letter (a network path) gives an empty InstallDrive.
    constexpr int count = sizeof set_lines / sizeof set_lines[0];
    for (int i = values.install_directory.is_empty() ? 2 : 0; i < count; ++i) {
        const char* name = directory_variable_text(set_lines[i]);
        String value = batch_value(values, set_lines[i]);
        text.append_format("SET %.*s=%s%s", static_cast<int>(std::strlen(name)) - 2, name + 1, value.c_str(),
                           i == count - 1 ? "\r\n" : "\n");
    }
    if (drop_pauses)
        text.append(without_pause_lines(batch_text));
    else
        text.append(batch_text);
    text.normalize_line_ends();
    return text;
}

String batch_command_line(const String& interpreter, const String& batch_file) {
    // The interpreter's own environment space, room for the SET lines on systems whose
    // default is a few hundred bytes.
    constexpr int environment_size = 5000;
    const char* quote = batch_file.find_any("&<>()@^|") >= 0 ? "\"\"" : "\"";
    String command;
    command.format("%s /e:%d /c %s%s%s", interpreter.c_str(), environment_size, quote, batch_file.c_str(),
                   quote);
    return command;
}
