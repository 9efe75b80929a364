#include "tests/support/damaged_installer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "builder/payload_writer.h"
#include "builder/pe_writer.h"
#include "format/language_strings.h"
#include "format/pe_view.h"
#include "installer/failure.h"
#include "installer/install_script.h"
#include "installer/startup.h"
#include "tests/support/fatal_capture.h"
#include "tests/support/string_text.h"
#include "tests/support/test_machine.h"

const char* const damaged_product_name = "Varnook Sweep Test";
const char* const damaged_product_corrupt_text = "<product> is damaged, error %d.";

InstallScript damaged_product_script() {
    InstallScript s;
    s.flags.bits = flag_mask(flag_uninstall_support) | flag_mask(flag_check_stub);
    s.default_product_name = damaged_product_name;
    s.default_directory = "%ProgramFiles%\\Varnook Sweep Test";
    s.volume_base_name = "SWEEP";
    s.uninstaller_file_name = "Uninstall Sweep.exe";
    s.language_names.add(String("English"));
    for (int n = 0; n <= string_shortcut_name; ++n) {
        const char* text = n == string_corrupt_installer    ? damaged_product_corrupt_text
                           : n == string_uninstall_shortcut ? "Uninstall <product>"
                           : n == string_shortcut_name      ? "%s"
                                                            : "";
        s.language_strings.add(Vector<String>()).add(String(text));
    }
    return s;
}

std::vector<FileRecord> damaged_product_files() {
    std::vector<FileRecord> files(3);
    files[0].name = "sweep.txt";
    files[0].data = "Varnook sweep test, file one.\r\n";
    files[0].time = TimeStamp{2005, 6, 7, 8, 9, 10};
    files[1].name = "docs\\notes.txt";
    for (int i = 0; i < 40; ++i)
        files[1].data.append_format("line %02d of the notes\r\n", i);
    files[1].version = "1.0";
    files[2].name = "empty.dat";
    return files;
}

String build_damaged_product(const String& stub, bool packed, std::string& error) {
    PayloadOptions options;
    options.pack_file_data = packed;
    BuiltPayload built;
    String image;
    if (!write_payload(damaged_product_script(), damaged_product_files(), options, built, error) ||
        !append_payload_section(stub, built.section, image, error))
        return String();
    return image;
}

const char* region_name(InstallerRegion region) {
    switch (region) {
    case InstallerRegion::header:
        return "header";
    case InstallerRegion::size_table:
        return "size table";
    case InstallerRegion::script_block:
        return "script block";
    case InstallerRegion::file_data:
        return "file data";
    case InstallerRegion::pe_headers:
        return "PE headers";
    }
    return "?";
}

bool find_installer_layout(const String& image, InstallerLayout& layout) {
    PayloadSection section;
    if (find_payload_section(image, section) != payload_section_found || section.raw_offset <= 0 ||
        section.raw_offset > image.length())
        return false;
    PayloadCursor cursor;
    cursor.view(image.c_str() + section.raw_offset, image.length() - section.raw_offset);
    PayloadHeader header;
    if (check_payload_header(cursor, header) != 0)
        return false;
    layout.header = section.raw_offset;
    layout.size_table = layout.header + payload_fixed_header_size;
    layout.script_block = cursor.offset() + layout.header;
    layout.file_data = layout.header + header.data_offset;
    layout.file_data_end = layout.file_data + header.file_data_size;
    layout.pe_header = section.pe_header;
    layout.section_table_end = section.header_offset + static_cast<std::int32_t>(pe::section_header_size) *
                                                           (section.section_count - section.index);
    return layout.file_data_end <= image.length();
}

std::vector<std::int32_t> region_offsets(const InstallerLayout& layout, InstallerRegion region) {
    std::vector<std::pair<std::int32_t, std::int32_t>> spans;
    bool every_byte = true;
    switch (region) {
    case InstallerRegion::header:
        spans = {{layout.header, layout.size_table}};
        break;
    case InstallerRegion::size_table:
        spans = {{layout.size_table, layout.script_block}};
        break;
    case InstallerRegion::script_block:
        spans = {{layout.script_block, layout.file_data}};
        break;
    case InstallerRegion::file_data:
        spans = {{layout.file_data, layout.file_data_end}};
        every_byte = false;
        break;
    case InstallerRegion::pe_headers:
        spans = {{0, 64}, {layout.pe_header, layout.section_table_end}};
        every_byte = false;
        break;
    }
    std::vector<std::int32_t> all;
    for (const auto& span : spans)
        for (std::int32_t at = span.first; at < span.second; ++at)
            all.push_back(at);
    if (every_byte)
        return all;
    const std::int32_t edge = 64;
    const std::int32_t n = static_cast<std::int32_t>(all.size());
    std::vector<std::int32_t> spread;
    for (std::int32_t i = 0; i < n; ++i)
        if (i % 7 == 0 || i < edge || i >= n - edge)
            spread.push_back(all[static_cast<size_t>(i)]);
    return spread;
}

const char* change_name(ByteChange change) {
    switch (change) {
    case ByteChange::flip_low_bit:
        return "xor 0x01";
    case ByteChange::flip_high_bit:
        return "xor 0x80";
    case ByteChange::zero:
        return "0x00";
    case ByteChange::all_ones:
        return "0xFF";
    }
    return "?";
}

bool change_byte(String& image, std::int32_t offset, ByteChange change) {
    const unsigned char old = static_cast<unsigned char>(image.char_at(offset));
    unsigned char now = old;
    switch (change) {
    case ByteChange::flip_low_bit:
        now = old ^ 0x01;
        break;
    case ByteChange::flip_high_bit:
        now = old ^ 0x80;
        break;
    case ByteChange::zero:
        now = 0x00;
        break;
    case ByteChange::all_ones:
        now = 0xFF;
        break;
    }
    if (now == old)
        return false;
    image.data()[offset] = static_cast<char>(now);
    return true;
}

namespace {

// The installer file as the stub has it: the head read from the file, the payload
// section as the loader maps it (its raw data, zeros behind up to its mapped size).
// The mapped bytes lie in a buffer of exactly their size, so that a read past them is
// caught. There are no volume files.
class InstallerImage : public PayloadImage {
  public:
    explicit InstallerImage(const String& image) : image_(image) {}

    bool read_head(String& head) override {
        std::int32_t n = image_.length() < image_head_limit ? image_.length() : image_head_limit;
        head.assign(image_.c_str(), n);
        return n > 0;
    }
    const char* section_bytes(const PayloadSection& section, std::int32_t& size) override {
        size = 0;
        const std::int32_t mapped = mapped_section_size(section);
        if (mapped < 0)
            return nullptr;
        mapped_.assign(static_cast<size_t>(mapped) + (mapped == 0 ? 1 : 0), 0);
        std::int64_t in_file = static_cast<std::int64_t>(image_.length()) - section.raw_offset;
        if (in_file > section.raw_size)
            in_file = section.raw_size;
        if (in_file > mapped)
            in_file = mapped;
        if (in_file > 0 && section.raw_offset >= 0)
            std::memcpy(mapped_.data(), image_.c_str() + section.raw_offset, static_cast<size_t>(in_file));
        size = mapped;
        return mapped_.data();
    }
    std::int64_t image_size() override { return image_.length(); }
    bool read_image(std::int64_t offset, void* buffer, std::int32_t count) override {
        if (offset < 0 || count < 0 || offset + count > image_.length())
            return false;
        std::memcpy(buffer, image_.c_str() + offset, static_cast<size_t>(count));
        return true;
    }
    std::int64_t open_volume(const String&) override { return -1; }
    bool read_volume(std::int64_t, void*, std::int32_t) override { return false; }
    void close_volume() override {}

  private:
    const String& image_;
    std::vector<char> mapped_;
};

// A user asked for a volume file that does not exist gives up at once.
class NoVolumes : public VolumeRequests {
  public:
    bool retry_volume(std::int32_t, const String&, VolumeProblem) override { return false; }
};

// The first field in which `read` differs from `built`; empty when none does.
std::string record_difference(const FileRecord& read, const FileRecord& built) {
    struct Field {
        const char* name;
        std::string read, built;
    } fields[] = {
        {"name", text_of(read.name), text_of(built.name)},
        {"destination", std::to_string(read.destination), std::to_string(built.destination)},
        {"options", std::to_string(read.options), std::to_string(built.options)},
        {"attributes", std::to_string(read.attributes), std::to_string(built.attributes)},
        {"data", text_of(read.data), text_of(built.data)},
        {"time", std::to_string(compare_time_stamps(read.time, built.time)), "0"},
        {"version", text_of(read.version), text_of(built.version)},
        {"icon file", text_of(read.icon_file), text_of(built.icon_file)},
        {"arguments", text_of(read.arguments), text_of(built.arguments)},
        {"target", text_of(read.target_path), text_of(built.target_path)},
    };
    for (const Field& f : fields)
        if (f.read != f.built)
            return std::string(f.name) + " read as \"" + f.read + "\"";
    return std::string();
}

// The code in a corrupt-installer message (the product's own text or the built-in
// one); -1 when `message` is neither with a code.
int corrupt_code_in(const std::string& message, RunState& run) {
    size_t digits = message.find_last_of("0123456789");
    if (digits == std::string::npos)
        return -1;
    size_t start = message.find_last_not_of("-0123456789", digits);
    start = start == std::string::npos ? 0 : start + 1;
    const int code = std::atoi(message.c_str() + start);
    for (const String& format :
         {language_string(run, string_corrupt_installer), String(builtin_corrupt_installer_text)})
        if (!format.is_empty() && text_of(with_error_code(format, code)) == message)
            return code;
    return -1;
}

} // namespace

RunEnding read_like_the_stub(const String& image, const std::vector<FileRecord>& files) {
    static const TestFolders machine;
    InstallRun run;
    CommandLine options;
    options.automatic = true;
    apply_command_line(options, run);
    run.folders = &machine;
    run.system = &test_system_calls();
    created_folders().clear();
    InstallerImage installer(image);
    NoVolumes no_volumes;
    bool volume_given_up = false;
    bool finished = false; // no fatal ending
    std::vector<FileRecord> records;

    RunEnding ending;
    ending.message = fatal_text([&] {
        Payload& payload = run.payload;
        String script;
        int code = open_payload(installer, payload, script);
        check_payload_code(run, code, payload.header.version);
        read_install_script(run, script);
        check_payload_code(run, make_uninstaller_image(installer, payload.section, payload.header, run.flags,
                                                       run.script.uninstaller_patch_offset,
                                                       run.script.uninstaller_patch, run.uninstaller_image));
        VolumeSet volumes{String(), run.script.volume_base_name, run.script.first_volume_number};
        code = assemble_file_data(payload.cursor, payload.header, volumes, installer, no_volumes);
        if (code == volume_request_refused) {
            volume_given_up = finished = true;
            return;
        }
        check_payload_code(run, code);
        check_payload_code(run, check_file_data(payload.cursor, payload.header));
        if (run.flags.has(flag_packed_file_data) && payload.header.file_data_size != 0)
            check_payload_code(run, unpack_file_data(payload.cursor, payload.header, run.flags));
        for (std::int32_t i = 0; i < payload.header.file_sizes.count(); ++i) {
            FileRecord record;
            code = read_file_record(payload.cursor, *payload.header.file_sizes.element(i), record);
            if (code != 0)
                corrupt_installer(run, code);
            records.push_back(std::move(record));
        }
        finished = true;
    });

    if (finished) {
        ending.message.clear();
        if (volume_given_up) {
            ending.kind = RunEnding::volume_given_up;
            return ending;
        }
        if (records.size() != files.size()) {
            ending.message =
                std::to_string(records.size()) + " files read, " + std::to_string(files.size()) + " built";
            return ending;
        }
        for (size_t i = 0; i < files.size(); ++i) {
            std::string difference = record_difference(records[i], files[i]);
            if (!difference.empty()) {
                ending.message = "file " + std::to_string(i + 1) + ": " + difference;
                return ending;
            }
        }
        ending.kind = RunEnding::normal;
        return ending;
    }
    if (ending.message == no_archive_text) {
        ending.kind = RunEnding::no_archive;
        return ending;
    }
    String version_text;
    version_text.format(payload_version_text, expected_payload_version, run.payload.header.version / 100.0);
    if (ending.message == version_text.c_str()) {
        ending.kind = RunEnding::other_version;
        return ending;
    }
    const int code = corrupt_code_in(ending.message, run);
    if (code >= 0 && corrupt_code_meaning(code) != nullptr) {
        ending.kind = RunEnding::corrupt;
        ending.code = code;
    }
    return ending;
}

std::string ending_text(const RunEnding& ending) {
    switch (ending.kind) {
    case RunEnding::normal:
        return "normal";
    case RunEnding::corrupt:
        return "corrupt " + std::to_string(ending.code);
    case RunEnding::no_archive:
        return "no archive";
    case RunEnding::other_version:
        return "other version";
    case RunEnding::volume_given_up:
        return "volume given up";
    case RunEnding::unexpected:
        break;
    }
    return "unexpected: " + ending.message;
}
