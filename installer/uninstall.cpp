#include "installer/uninstall.h"

#include "core/path.h"
#include "format/language_strings.h"

const char* const uninstaller_removal_batch_path = "c:\\delunins.bat";

String uninstaller_removal_batch(const String& program, const String& install_directory,
                                 const String& uninstall_subdir) {
    String text;
    text.format(":Repeat\r\ndel \"%s\"\r\nif exist \"%s\" goto Repeat\r\n", program.c_str(), program.c_str());
    if (!uninstall_subdir.is_empty())
        text.append_format("rd \"%s\"\r\n",
                           join(install_directory.c_str(), uninstall_subdir.c_str()).c_str());
    text.append_format("rd \"%s\"\r\n", install_directory.c_str());
    text.append_format("del \"%s\"\r\n", uninstaller_removal_batch_path);
    return text;
}

void use_uninstall_strings(LanguageTables& tables, const Vector<String>& strings) {
    tables.strings.clear();
    tables.current = 0;
    for (int32_t n = 0; n < strings.count(); ++n)
        tables.strings.add(Vector<String>()).add(strings.at_const(n));
}

bool take_font_pair(String& list, String& title, String& file) {
    list.trim_left();
    list.take_quoted(title);
    list.trim_left();
    list.take_quoted(file);
    return !title.is_empty() && !file.is_empty();
}

String font_pair_text(const String& title, const String& file) {
    String text;
    append_font_pair(text, title, file);
    return text;
}

void append_font_pair(String& list, const String& title, const String& file) {
    list.append_format("\"%s\" \"%s\" ", title.c_str(), file.c_str());
}

void report_removal_failure(UninstallRun& run, const char* name) {
    run.error_report.append_format("%s %s\r\n", language_string(run, string_remove_failed).c_str(), name);
}

const char* const refused_path_format = "Not removed, not a full path of its own: %s\r\n";
const char* const refused_key_format = "Not removed, a key of the system: HKEY_CLASSES_ROOT\\%s\r\n";
const char* const refused_tree_format = "Not removed as a whole, it holds folders of the system: %s\r\n";
