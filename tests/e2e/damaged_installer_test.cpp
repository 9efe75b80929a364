// A handful of the damaged installers that the native sweep reads
// (tests/installer/damaged_installer_test.cpp), one from each region, built on the
// real stub and run with /a, each into a folder of its own. The stub ends as its
// readers said in this process: with the corrupt-installer box, its text and code
// the same, or, where the byte is not checked, with a normal installation. Either
// way it ends with exit code 1 and writes nothing beside the installation folder; a
// damaged one leaves no entry in the list of installed programs and nothing in the
// product's shared folder.

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

#include "tests/e2e/installer_fixture.h"
#include "tests/support/damaged_installer.h"
#include "tests/support/timeouts.h"

namespace {

using Place = std::int32_t (*)(const InstallerLayout& layout);

struct Case {
    const char* what;
    bool packed;
    Place place;
    ByteChange change;
};

// Offsets of the payload header's fields.
constexpr std::int32_t script_size_field = 8;
constexpr std::int32_t payload_length_field = 20;
constexpr std::int32_t file_count_field = 24;
constexpr std::int32_t file_data_checksum_field = 32;

// The PE header's time stamp and the DOS header's byte count of the last page: the
// loader reads neither, the stub checksum covers both.
constexpr std::int32_t time_stamp_field = 8;
constexpr std::int32_t last_page_bytes_field = 2;

const Case cases[] = {
    {"header: the magic", false, [](const InstallerLayout& l) { return l.header; }, ByteChange::flip_low_bit},
    {"header: the packed script size", true,
     [](const InstallerLayout& l) { return l.header + script_size_field + 1; }, ByteChange::flip_high_bit},
    {"header: the payload length, negative", false,
     [](const InstallerLayout& l) { return l.header + payload_length_field + 3; }, ByteChange::flip_high_bit},
    {"header: the payload length, larger (not checked)", true,
     [](const InstallerLayout& l) { return l.header + payload_length_field + 2; }, ByteChange::all_ones},
    {"header: the file count", false, [](const InstallerLayout& l) { return l.header + file_count_field; },
     ByteChange::flip_low_bit},
    {"header: the file-data checksum", true,
     [](const InstallerLayout& l) { return l.header + file_data_checksum_field; }, ByteChange::zero},
    {"size table: the first file's size", false, [](const InstallerLayout& l) { return l.size_table; },
     ByteChange::flip_low_bit},
    {"script block: its first byte", true, [](const InstallerLayout& l) { return l.script_block; },
     ByteChange::flip_high_bit},
    {"script block: a byte in the middle", false,
     [](const InstallerLayout& l) { return (l.script_block + l.file_data) / 2; }, ByteChange::flip_low_bit},
    {"file data: a byte in the middle", false,
     [](const InstallerLayout& l) { return (l.file_data + l.file_data_end) / 2; }, ByteChange::flip_low_bit},
    {"file data: the packed block's last byte", true,
     [](const InstallerLayout& l) { return l.file_data_end - 1; }, ByteChange::flip_high_bit},
    {"PE headers: the DOS header", false, [](const InstallerLayout&) { return last_page_bytes_field; },
     ByteChange::flip_low_bit},
    {"PE headers: the time stamp", true,
     [](const InstallerLayout& l) { return l.pe_header + time_stamp_field; }, ByteChange::flip_high_bit},
};

// The names in a folder (given with its trailing backslash); none when it is missing.
std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.insert(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

// The product's shared folder under the stub's Common Files, made while the script is
// read and removed again at the end of an installation that left it empty.
std::string shared_folder() {
    return stub_under_test().program_files() + "\\Common Files\\" + damaged_product_name;
}

// What an installation leaves outside its folder: a normal one its entry in the list
// of installed programs, one found damaged after its script was read the empty
// shared folder.
void remove_traces() {
    remove_key(uninstall_entry_key(damaged_product_name));
    RemoveDirectoryA(shared_folder().c_str());
}

TEST(DamagedInstaller, EndsWithTheCodeItsReadersGiveAndWritesNothingBesideTheInstallation) {
    const String stub = read_file(stub_under_test().path());
    ASSERT_GT(stub.length(), 0) << stub_under_test().path();
    const std::vector<FileRecord> files = damaged_product_files();
    remove_traces();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        String image = build_damaged_product(stub, c.packed, error);
        ASSERT_FALSE(image.is_empty()) << error;
        InstallerLayout layout;
        ASSERT_TRUE(find_installer_layout(image, layout));
        const std::int32_t at = c.place(layout);
        ASSERT_TRUE(change_byte(image, at, c.change)) << "the byte at " << at << " stays as it was";
        const RunEnding expected = read_like_the_stub(image, files);
        ASSERT_TRUE(expected.kind == RunEnding::normal || expected.kind == RunEnding::corrupt)
            << ending_text(expected);
        SCOPED_TRACE("expected: " + ending_text(expected));

        TempFolder folder("varnook_damaged_installer");
        ASSERT_TRUE(write_file(folder.file("setup.exe"), image));
        RunningInstaller run(folder.file("setup.exe"), automatic_into(folder));
        ASSERT_TRUE(run.started());
        if (expected.kind == RunEnding::corrupt) {
            unsigned long driver_exit = 99;
            std::string box = run.drive({"--caption", "FATAL ERROR", "show", "press", "OK"}, &driver_exit);
            EXPECT_EQ(driver_exit, 0u) << box;
            EXPECT_NE(box.find(box_text_line(expected.message)), std::string::npos)
                << "expected " << expected.message << " in\n"
                << box;
            EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms), 1);
            EXPECT_EQ(reg_query(uninstall_entry_key(damaged_product_name)), "<missing>");
            // The shared folder is made as soon as the script is read; whatever is found
            // damaged later, nothing is put into it.
            EXPECT_TRUE(names_in(shared_folder() + "\\").empty()) << shared_folder();
        } else {
            std::string box;
            EXPECT_EQ(run.wait_for_exit(timeouts::process_end_ms, &box), 1);
            EXPECT_TRUE(box.empty()) << "the installer opened a box:\n" << box;
            for (const FileRecord& file : files) {
                String placed = read_file(folder.file("installed\\" + std::string(file.name.c_str())));
                EXPECT_EQ(text_of(placed), text_of(file.data)) << file.name.c_str();
            }
            EXPECT_NE(reg_query(uninstall_entry_key(damaged_product_name)), "<missing>");
        }
        std::string beside;
        for (const std::string& name : names_in(folder.path()))
            if (name != "setup.exe" && name != "installed")
                beside += " " + name;
        EXPECT_EQ(beside, "") << "written beside the installation folder";
        remove_traces();
    }
}

} // namespace
