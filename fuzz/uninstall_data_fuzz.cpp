// Any bytes taken as an Uninstall.DAT, which anyone may have edited, are split into
// their sections and every record line is walked, without reading or writing outside
// the buffers and without hanging. Each line goes through the checks the uninstaller
// makes before it deletes anything, and what they let through may never climb out of
// its folder, be relative, a drive root, or a key the system owns. Whatever was read is
// written back and read again: the uninstaller rewrites the file from what it read.

#include <cstdint>
#include <cstring>

#include "core/string.h"
#include "format/uninstall_data.h"
#include "installer/uninstall_safety.h"

namespace {

bool has_component(const String& path, const char* name) {
    String wrapped("\\");
    wrapped.append(path);
    wrapped.append("\\");
    String needle("\\");
    needle.append(name);
    needle.append("\\");
    return wrapped.find(needle.c_str()) >= 0;
}

// What a path the checks let through must never be.
void check_accepted_path(const String& path) {
    bool drive = path.length() >= 3 && path.char_at(1) == ':' && path.char_at(2) == '\\';
    bool unc = path.starts_with("\\\\");
    if (!(drive || unc) || (drive && path.length() <= 3) || path.find_char('/') >= 0 ||
        has_component(path.substring(drive ? 3 : 2), "..") ||
        has_component(path.substring(drive ? 3 : 2), "."))
        __builtin_trap();
}

void check_accepted_key(const String& name) {
    if (name.is_empty() || name.first_char() == '\\' || has_component(name, ".."))
        __builtin_trap();
    // Walked here on its own, not through the check's lookup.
    for (const char* key = system_class_keys; *key != '\0'; key += std::strlen(key) + 1)
        if (name.compare(key, false) == 0)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF)
        return 0;
    String text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    UninstallDataContents contents;
    read_uninstall_data(text, contents);

    String record;
    TextLines lines(contents.entries);
    UninstallEntryKind kind;
    String path;
    while (take_uninstall_entry(lines, kind, path)) {
        if (kind == UninstallEntryKind::key ? is_removable_class_key(path) : is_plain_absolute_path(path)) {
            if (kind == UninstallEntryKind::key)
                check_accepted_key(path);
            else
                check_accepted_path(path);
        }
        record.append(kind == UninstallEntryKind::folder ? "~" : kind == UninstallEntryKind::key ? "!" : "");
        record.append(path);
        record.append("\r\n");
    }
    String strings[uninstall_string_count];
    for (int32_t i = 0; i < uninstall_string_count; ++i)
        if (const String* found = contents.strings.element(uninstall_string_numbers[i]))
            strings[i] = *found;
    UninstallDataContents again;
    read_uninstall_data(uninstall_data_text(record, strings, String()), again);
    return 0;
}
