#include "format/uninstall_data.h"

#include <cstring>

#include "format/script.h"

namespace {

// The section headers as the writer appends them, each with the blank line before it
// and its line end; the reader looks for the header alone.
const char* const strings_section = "\r\n\r\n[Strings]\r\n";
const char* const associations_section = "\r\n\r\n[Associations]\r\n";
constexpr int32_t blank_line_length = 4; // CR LF CR LF
constexpr int32_t line_end_length = 2;   // CR LF
const char* const association_separator = "~!~";

// Cuts `text` at the first header of `section` (ASCII case ignored): `text` keeps what
// precedes it, `after` gets what follows it. Without the header `after` is empty.
void cut_at_header(String& text, const char* section, String& after) {
    after.clear();
    const char* header = section + blank_line_length;
    int32_t header_length = static_cast<int32_t>(std::strlen(header)) - line_end_length;
    int32_t at = text.find(header, 0, String::match_ignore_case, header_length);
    if (at < 0)
        return;
    after = text.substring(at + header_length);
    text.truncate(at);
}

// Cuts `head` at its first separator: what follows the separator goes to `rest`
// (empty without one), `head` keeps what precedes it.
void split_once(String& head, String& rest) {
    rest = head.cut_from(association_separator);
    rest.remove(0, 3);
}

void read_associations(const String& text, UninstallDataContents& contents) {
    TextLines lines(text);
    UninstallAssociation association;
    for (int32_t n = 0; n < max_uninstall_section_lines && lines.take(association.extension, false); ++n) {
        if (association.extension.is_empty())
            continue;
        split_once(association.extension, association.file_type);
        split_once(association.file_type, association.verb);
        if (is_blank(association.extension) || is_blank(association.file_type) || is_blank(association.verb))
            continue;
        contents.associations.add(association);
    }
    lines.copy_rest(contents.associations_left);
}

void read_strings(const String& text, UninstallDataContents& contents) {
    TextLines lines(text);
    String line;
    for (int32_t n = 0; n < max_uninstall_section_lines && lines.take(line, false); ++n) {
        if (line.first_char() != '~')
            continue;
        int32_t number = line.to_int();
        if (number < 1 || number > max_uninstall_string_number)
            continue;
        while (contents.strings.count() <= number)
            contents.strings.add(String());
        // The text runs up to the next "~" line, inner line ends kept.
        String& value = contents.strings.at(number);
        value.clear();
        while (!lines.next_starts_block() && lines.take(line, true))
            value.append(line);
        value.trim_right();
    }
}

} // namespace

String uninstall_data_text(const String& record_lines, const String (&strings)[uninstall_string_count],
                           const String& association_lines) {
    String text(record_lines);
    text.append(strings_section);
    for (int32_t i = 0; i < uninstall_string_count; ++i) {
        text.append_format("~%d\r\n", static_cast<int>(uninstall_string_numbers[i]));
        text.append(strings[i]);
        text.append("\r\n");
    }
    if (!association_lines.is_empty()) {
        text.append(associations_section);
        text.append(association_lines);
    }
    return text;
}

void read_uninstall_data(const String& text, UninstallDataContents& contents) {
    contents.entries = text;
    contents.associations.clear();
    contents.associations_left.clear();
    contents.strings.clear();
    String strings;
    cut_at_header(contents.entries, strings_section, strings);
    String associations;
    cut_at_header(strings, associations_section, associations);
    read_associations(associations, contents);
    read_strings(strings, contents);
}

bool TextLines::take(String& line, bool keep_end) {
    int32_t length = text_.length();
    if (position_ >= length)
        return false;
    const char* data = text_.c_str();
    int32_t end = position_;
    while (end < length && data[end] != '\r' && data[end] != '\n' && data[end] != '\0')
        ++end;
    int32_t terminator = end < length ? 1 : 0;
    if (end + 1 < length &&
        ((data[end] == '\r' && data[end + 1] == '\n') || (data[end] == '\n' && data[end + 1] == '\r')))
        terminator = 2;
    line.assign(data + position_, (keep_end ? end + terminator : end) - position_);
    position_ = end + terminator;
    return true;
}

void TextLines::copy_rest(String& out) const {
    out.assign(text_.c_str() + position_, text_.length() - position_);
}

bool take_uninstall_entry(TextLines& entries, UninstallEntryKind& kind, String& path) {
    while (entries.take(path, false)) {
        if (path.is_empty())
            continue;
        kind = UninstallEntryKind::file;
        if (path.first_char() == '~')
            kind = UninstallEntryKind::folder;
        else if (path.first_char() == '!')
            kind = UninstallEntryKind::key;
        if (kind != UninstallEntryKind::file)
            path.remove(0, 1);
        return true;
    }
    return false;
}
