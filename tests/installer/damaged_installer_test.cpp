// Every byte of a small installer's payload header, file-size table and script block,
// and a spread of its file data and PE headers, changed in turn (xor 0x01, xor 0x80,
// 0x00, 0xFF), each copy read as the stub reads itself: the run ends normally (the
// byte is not checked, and the files read are the ones built) or with the
// corrupt-installer message and a code of the list. The sanitizers catch a read or
// write outside a buffer; a case that hangs, or asks for more memory than any damaged
// size may cost, ends the sweep with the case's name.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "format/codes.h"
#include "tests/support/damaged_installer.h"
#include "tests/support/sample_pe.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>

// A damaged size field declares at most a few times 16 MiB (one byte of a small
// number changed); no reader may ask for more than that. A larger request fails:
// the try-operations get null and must end with a code, anything else ends fatally
// and the sweep says where.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}
#endif

namespace {

// The case being read, for the last words of a crash (a sanitizer's report) or a hang.
std::string current_case;

void print_current_case() {
    std::fprintf(stderr, "while reading the damaged installer: %s\n", current_case.c_str());
}

// Ends the process with the case's name when one case runs longer than `limit`: a
// reader that loops is a hang, whatever the machine's load.
class HangGuard {
  public:
    explicit HangGuard(std::chrono::seconds limit) : limit_(limit), watcher_([this] { watch(); }) {
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_set_death_callback(print_current_case);
#endif
    }
    ~HangGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        watcher_.join();
    }
    void next_case(std::string what) {
        std::lock_guard<std::mutex> lock(mutex_);
        current_case = std::move(what);
        ++cases_;
        changed_.notify_all();
    }

  private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            const long seen = cases_;
            if (!changed_.wait_for(lock, limit_, [&] { return done_ || cases_ != seen; })) {
                std::fprintf(stderr, "no end after %lld s: ", static_cast<long long>(limit_.count()));
                print_current_case();
                std::abort();
            }
        }
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    long cases_ = 0;
    bool done_ = false;
    std::thread watcher_;
};

// Field offsets in the payload header.
constexpr std::int32_t version_field = 4;
constexpr std::int32_t script_size_field = 8;
constexpr std::int32_t payload_length_field = 20;
constexpr std::int32_t file_data_size_field = 28;

bool in_field(std::int32_t at, std::int32_t field) {
    return at >= field && at < field + 4;
}

// Whether `ending` may follow a change at `at` (from the region's start). Normal and
// corrupt ones may follow any; the others only where the damaged field means them: a
// version field that names another version; a script size, payload length or
// file-data size that puts the end of the file data behind the section, where a
// spanned installer's continues in volume files (the stub asks for the next disk);
// section headers that no longer name the payload section (the stub cannot tell them
// from a stripped one).
bool ending_allowed(InstallerRegion region, std::int32_t at, const RunEnding& ending) {
    switch (ending.kind) {
    case RunEnding::normal:
    case RunEnding::corrupt:
        return true;
    case RunEnding::other_version:
        return region == InstallerRegion::header && in_field(at, version_field);
    case RunEnding::volume_given_up:
        return region == InstallerRegion::header &&
               (in_field(at, script_size_field) || in_field(at, payload_length_field) ||
                in_field(at, file_data_size_field));
    case RunEnding::no_archive:
        return region == InstallerRegion::pe_headers;
    case RunEnding::unexpected:
        break;
    }
    return false;
}

struct BuiltInstaller {
    String image;
    InstallerLayout layout;
};

class DamagedInstaller : public testing::TestWithParam<bool> {
  protected:
    static void SetUpTestSuite() {
        const String stub = read_sample_pe();
        for (bool packed : {false, true}) {
            std::string error;
            BuiltInstaller& built = installers_[packed];
            built.image = build_damaged_product(stub, packed, error);
            if (built.image.is_empty() || !find_installer_layout(built.image, built.layout))
                built.image.clear();
            if (!error.empty())
                std::fprintf(stderr, "cannot build the installer: %s\n", error.c_str());
        }
    }

    void sweep(InstallerRegion region) {
        BuiltInstaller built = installers_[GetParam()];
        ASSERT_FALSE(built.image.is_empty()) << "no installer on the sample PE file " << VARNOOK_SAMPLE_PE;
        const std::vector<FileRecord> files = damaged_product_files();
        RunEnding intact = read_like_the_stub(built.image, files);
        ASSERT_EQ(intact.kind, RunEnding::normal) << ending_text(intact);

        const std::vector<std::int32_t> offsets = region_offsets(built.layout, region);
        const std::int32_t start = offsets.empty() ? 0 : offsets.front();
        std::map<std::string, int> endings;
        int cases = 0;
        HangGuard guard(std::chrono::seconds(30));
        String& image = built.image;
        for (std::int32_t offset : offsets) {
            for (ByteChange change : byte_changes) {
                const char old = image.char_at(offset);
                if (!change_byte(image, offset, change))
                    continue;
                char where[96];
                std::snprintf(where, sizeof where, "%s byte +%d (file offset 0x%X), %s", region_name(region),
                              static_cast<int>(offset - start), static_cast<unsigned>(offset),
                              change_name(change));
                guard.next_case(where);
                const RunEnding ending = read_like_the_stub(image, files);
                image.data()[offset] = old;
                ++cases;
                ++endings[ending.kind == RunEnding::unexpected ? "unexpected" : ending_text(ending)];
                EXPECT_TRUE(ending_allowed(region, offset - start, ending))
                    << where << ": " << ending_text(ending);
            }
        }
        EXPECT_GT(cases, 0);
        std::string tally;
        for (const auto& [ending, count] : endings)
            tally += (tally.empty() ? "" : ", ") + ending + " x" + std::to_string(count);
        std::printf("%s (%s): %d cases: %s\n", region_name(region), GetParam() ? "packed" : "stored", cases,
                    tally.c_str());
    }

    static std::map<bool, BuiltInstaller> installers_;
};

std::map<bool, BuiltInstaller> DamagedInstaller::installers_;

TEST_P(DamagedInstaller, EveryHeaderByte) {
    sweep(InstallerRegion::header);
}

TEST_P(DamagedInstaller, EverySizeTableByte) {
    sweep(InstallerRegion::size_table);
}

TEST_P(DamagedInstaller, EveryScriptBlockByte) {
    sweep(InstallerRegion::script_block);
}

TEST_P(DamagedInstaller, FileDataBytes) {
    sweep(InstallerRegion::file_data);
}

TEST_P(DamagedInstaller, PeHeaderBytes) {
    sweep(InstallerRegion::pe_headers);
}

INSTANTIATE_TEST_SUITE_P(SmallInstaller, DamagedInstaller, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Packed" : "Stored";
                         });

} // namespace
