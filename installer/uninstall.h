#pragma once
// The uninstaller: started as `/u:"name"`, it removes an installed product from what
// the installation left behind, its uninstall entry and Uninstall.DAT, and then
// deletes its own copy.

#include "core/string.h"
#include "installer/run_state.h"

// Removes the product registered under the run's uninstall name (Windows only). True
// when it went without problems; then the uninstaller's own copy should go too. The
// problems are in run.error_report, the uninstall report.
bool uninstall_product(UninstallRun& run);

// Deletes the uninstaller's own executable and the emptied folders through
// "c:\delunins.bat" (Windows only): 0 when the batch was written and started, 1 when it
// cannot be written, 2 when the command interpreter does not start.
int remove_uninstaller(UninstallRun& run);

// The self-removal batch: it waits until `program` has ended and can be deleted, then
// removes the uninstall folder (when `uninstall_subdir` is not empty) and the
// installation directory, each only when empty, and deletes itself.
String uninstaller_removal_batch(const String& program, const String& install_directory,
                                 const String& uninstall_subdir);
extern const char* const uninstaller_removal_batch_path;

// The strings an uninstall record brought back (by number) as the only language.
void use_uninstall_strings(LanguageTables& tables, const Vector<String>& strings);

// The next font of a ProductFonts text: its quoted title and quoted file name, each
// after blanks. False when either is missing or empty; the pair leaves `list`.
bool take_font_pair(String& list, String& title, String& file);
// The pair as ProductFonts keeps it: both quoted, each followed by a blank.
String font_pair_text(const String& title, const String& file);
// Appends that pair to `list`.
void append_font_pair(String& list, const String& title, const String& file);

// The report line of a file or font that cannot be removed: language string 58, a
// blank, the name, CR LF; appended to run.error_report.
void report_removal_failure(UninstallRun& run, const char* name);

// The report lines for what a damaged or hostile record asks and is refused: each
// takes the path or key name for its "%s".
extern const char* const refused_path_format;
extern const char* const refused_key_format;
extern const char* const refused_tree_format;
