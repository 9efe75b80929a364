#pragma once
// What varnook-build shows while it packs a product's files. On a terminal, one bar
// redrawn in place: the share done, the bytes done of all and the file being packed.
// Elsewhere (a log, a pipe) the same as a plain line each time another tenth is done.
// Files that come to less than quiet_below bytes pack in a moment and show nothing.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class ProgressDisplay {
  public:
    static constexpr std::int64_t quiet_below = std::int64_t{1} << 20;

    ProgressDisplay(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

    // `done` of `total` bytes are packed and `file` is being packed; done == total
    // ends the display.
    void show(std::int64_t done, std::int64_t total, const std::string& file);
    // Ends a bar that a failed build left unfinished, so that what follows starts on
    // a line of its own.
    void end();

  private:
    void draw_bar(int percent, std::int64_t done, std::int64_t total, const std::string& file);

    std::FILE* out_;
    bool terminal_;
    int shown_percent_ = 0; // a line: the last one's; a bar: the one drawn
    std::string shown_file_;
    size_t bar_length_ = 0; // of the bar drawn on the current line; 0: none
    std::chrono::steady_clock::time_point drawn_at_;
};
