#include "builder/progress_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "builder/payload_writer.h"
#include "tests/builder/several_files.h"

namespace {

// The least install script the payload writer takes: the names it needs and one
// language of one text.
InstallScript least_script() {
    InstallScript s;
    s.volume_base_name = "SETUP";
    s.uninstaller_file_name = "Uninstall.exe";
    s.language_names.add(String("English"));
    s.language_strings.add(Vector<String>()).add(String("Setup"));
    return s;
}

// What the display writes while the payload writer packs `files`, as the builder's
// command line wires them.
std::string shown_while_packing(const std::vector<FileRecord>& files, bool terminal) {
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    if (out == nullptr)
        return "";
    ProgressDisplay display(out, terminal);
    PayloadOptions options;
    options.pack_file_data = true;
    options.pack_level = 1;
    BuiltPayload built;
    std::string error;
    EXPECT_TRUE(write_payload(least_script(), files, options, built, error, [&](const PayloadProgress& p) {
        display.show(p.done, p.total, files[p.file].name.c_str());
    })) << error;
    display.end();
    std::string text(static_cast<size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
    std::fclose(out);
    return text;
}

const std::vector<FileRecord>& product_of_several_files() {
    static const std::vector<FileRecord> files = several_files({{"setup\\tool.exe", 500000},
                                                                {"setup\\tool.dll", 400000},
                                                                {"docs\\guide.txt", 300000},
                                                                {"docs\\empty.txt", 0},
                                                                {"readme.txt", 100000}});
    return files;
}

TEST(ProgressDisplay, ElsewhereALineForEachTenthNamesTheFileBeingPacked) {
    std::string text = shown_while_packing(product_of_several_files(), false);
    const std::regex line(R"(packing +(\d+)%  (\d+\.\d) / 1\.2 MiB  (\S+))");
    const std::vector<std::string> order = {"setup\\tool.exe", "setup\\tool.dll", "docs\\guide.txt",
                                            "docs\\empty.txt", "readme.txt"};
    std::vector<int> percents;
    size_t file = 0;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string one = text.substr(at, end - at);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(one, m, line)) << one;
        percents.push_back(std::stoi(m[1]));
        while (file < order.size() && order[file] != m[3])
            ++file;
        ASSERT_LT(file, order.size()) << "files named out of order: " << one;
    }
    EXPECT_EQ(at, text.size()) << "every line ends: " << text;
    // 1.2 MiB in steps of 64 KiB: every tenth is reached by a report of its own.
    ASSERT_EQ(percents.size(), 10u) << text;
    for (int tenth = 1; tenth <= 10; ++tenth)
        EXPECT_EQ(percents[tenth - 1] / 10, tenth) << text;
    EXPECT_NE(text.find("packing 100%  1.2 / 1.2 MiB  readme.txt\n"), std::string::npos) << text;
}

TEST(ProgressDisplay, OnATerminalOneBarIsRedrawnInPlaceAndEndsWithTheWhole) {
    std::string text = shown_while_packing(product_of_several_files(), true);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, ended once at the end";
    EXPECT_EQ(text[0], '\r');
    std::vector<std::string> bars;
    for (size_t at = 1, end; at < text.size(); at = end + 1) {
        end = text.find_first_of("\r\n", at);
        bars.push_back(text.substr(at, end - at));
    }
    EXPECT_GE(bars.size(), 10u) << "redrawn while packing";
    for (const std::string& bar : bars)
        EXPECT_LE(bar.size(), 79u) << bar;
    EXPECT_EQ(bars.back().rfind("[########################] 100%  1.2 / 1.2 MiB  readme.txt", 0), 0u)
        << bars.back();
}

TEST(ProgressDisplay, ASmallProductShowsNothing) {
    std::vector<FileRecord> files = several_files({{"a.txt", 300000}, {"b.txt", 300000}});
    for (bool terminal : {false, true})
        EXPECT_EQ(shown_while_packing(files, terminal), "") << (terminal ? "terminal" : "elsewhere");
}

} // namespace
