#include "installer/autoexec_path.h"

#include "core/file.h"
#include "core/filesystem.h"

namespace {

// Adds or removes the line in `file`, open as `autoexec`. False when the file is not
// edited as it should be.
bool edit(File& file, const String& autoexec, const String& directory, bool add) {
    // A file that cannot be read whole is not edited: an addition could repeat the
    // line, a removal could cut the file short. The user is told as for a failed
    // open, and so for a failed write.
    String text;
    if (!file.read_all(text))
        return false;
    String line = path_line(short_path(directory.c_str()));
    if (add) {
        String addition = path_line_addition(text, line);
        return addition.is_empty() || (file.seek_end(0) && file.write(addition.data(), addition.length()));
    }
    if (!remove_path_line(text, line))
        return true;
    if (holds_only_line_ends(text)) {
        file.close();
        return delete_file(autoexec.c_str(), 0);
    }
    return file.replace_content(text);
}

} // namespace

String add_to_path(const DirectoryValues& values, bool add) {
    String autoexec;
    autoexec.format("%c:\\autoexec.bat", boot_drive(values.machine));
    const String& directory = values.install_directory;
    String failure = path_edit_failure(autoexec, add, directory);

    File file;
    if (file.open(autoexec, add ? File::open_or_create : File::open_existing) == open_success &&
        edit(file, autoexec, directory, add))
        failure.clear();
    return failure;
}
