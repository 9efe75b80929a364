#pragma once
// A small installer built on a stub, copies of it with one byte changed, and how such
// a copy's run ends when the stub's own readers and failure reports go through it
// without Windows. The native sweep reads every copy that way; the end-to-end test
// starts a few of them in the real stub and expects the same ending.

#include <cstdint>
#include <string>
#include <vector>

#include "core/string.h"
#include "format/payload.h"
#include "format/script.h"

// The product: three small files for the program folder (one of them empty),
// uninstall support, the stub checksum compared, a corrupt-installer text of its own.
extern const char* const damaged_product_name;
extern const char* const damaged_product_corrupt_text; // language string 13
InstallScript damaged_product_script();
std::vector<FileRecord> damaged_product_files();

// The product's installer on `stub`, its file-data area packed or stored. Empty, with
// `error`, when the builder refuses.
String build_damaged_product(const String& stub, bool packed, std::string& error);

// The parts of an installer that a damaged byte may lie in.
enum class InstallerRegion { header, size_table, script_block, file_data, pe_headers };
const char* region_name(InstallerRegion region);

// Where the regions of an intact installer lie, as file offsets.
struct InstallerLayout {
    std::int32_t header = 0;       // the payload section's start, where the header begins
    std::int32_t size_table = 0;   // the file-size table behind the fixed header
    std::int32_t script_block = 0; // behind the table
    std::int32_t file_data = 0;    // the file-data area, up to file_data_end
    std::int32_t file_data_end = 0;
    std::int32_t pe_header = 0;         // the PE signature; the DOS header is the first 64 bytes
    std::int32_t section_table_end = 0; // the PE headers end with the section table
};

// False when `image` holds no intact payload.
bool find_installer_layout(const String& image, InstallerLayout& layout);

// The offsets of `region` that a sweep changes: every byte of the header, the size
// table and the script block; of the file data and the PE headers (DOS header, PE
// signature, file header, optional header, section table) every 7th byte and each of
// the first and the last 64.
std::vector<std::int32_t> region_offsets(const InstallerLayout& layout, InstallerRegion region);

// What is done to one byte.
enum class ByteChange { flip_low_bit, flip_high_bit, zero, all_ones };
constexpr ByteChange byte_changes[] = {ByteChange::flip_low_bit, ByteChange::flip_high_bit, ByteChange::zero,
                                       ByteChange::all_ones};
const char* change_name(ByteChange change);
// Changes the byte at `offset`; false when the change would leave it as it is.
bool change_byte(String& image, std::int32_t offset, ByteChange change);

// How a run of an installer ends.
struct RunEnding {
    enum Kind {
        normal,          // every file record read, each the file that was built
        corrupt,         // the corrupt-installer message with a code of the list
        no_archive,      // the bare stub's message: the headers name no payload section
        other_version,   // the payload-version message
        volume_given_up, // the header asks for a volume file the user does not have
        unexpected,      // anything else (see `message`)
    };
    Kind kind = unexpected;
    int code = 0;        // corrupt: the code
    std::string message; // the fatal message as the stub shows it; for unexpected, what happened
};

// Runs `image` as the stub runs itself with /a, up to each file's placing: the payload
// found and opened, the install script read into the run, the uninstaller image made,
// the file-data area gathered in its three stages and every file record read, each
// code handed to the stub's own failure reports. No volume file exists; a request for
// one is given up on. A run that reads every record is normal only when each is the
// file in `files`.
RunEnding read_like_the_stub(const String& image, const std::vector<FileRecord>& files);

// "normal", "corrupt 55", ..., with the message of an unexpected ending.
std::string ending_text(const RunEnding& ending);
