#include "builder/progress_display.h"

namespace {

// The bar and its texts fit a terminal of 80 columns.
constexpr size_t line_width = 79;
constexpr int bar_cells = 24;
// A change of file alone redraws the bar at most this often.
constexpr std::chrono::milliseconds redraw_interval(100);

// "4.2 / 10.0 MiB": both amounts in the unit that suits the total.
std::string amounts(std::int64_t done, std::int64_t total) {
    const char* unit = "KiB";
    double scale = 1024.0;
    if (total >= std::int64_t{1} << 30) {
        unit = "GiB";
        scale = 1024.0 * 1024.0 * 1024.0;
    } else if (total >= std::int64_t{1} << 20) {
        unit = "MiB";
        scale = 1024.0 * 1024.0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.1f / %.1f %s", static_cast<double>(done) / scale,
                  static_cast<double>(total) / scale, unit);
    return text;
}

// The file's name, shortened at the front to `room` characters.
std::string fitted(const std::string& name, size_t room) {
    if (name.size() <= room)
        return name;
    if (room <= 3)
        return std::string(room, '.');
    return "..." + name.substr(name.size() - (room - 3));
}

} // namespace

void ProgressDisplay::show(std::int64_t done, std::int64_t total, const std::string& file) {
    if (total < quiet_below)
        return;
    int percent = static_cast<int>(done * 100 / total);
    if (!terminal_) {
        if (percent / 10 <= shown_percent_ / 10)
            return;
        std::fprintf(out_, "packing %3d%%  %s  %s\n", percent, amounts(done, total).c_str(), file.c_str());
        std::fflush(out_);
        shown_percent_ = percent;
        return;
    }
    auto now = std::chrono::steady_clock::now();
    bool changed = percent != shown_percent_ || (file != shown_file_ && now - drawn_at_ >= redraw_interval);
    if (bar_length_ > 0 && !changed && done < total)
        return;
    draw_bar(percent, done, total, file);
    drawn_at_ = now;
    if (done == total)
        end();
}

void ProgressDisplay::draw_bar(int percent, std::int64_t done, std::int64_t total, const std::string& file) {
    int cells = percent * bar_cells / 100;
    std::string line = "[" + std::string(static_cast<size_t>(cells), '#') +
                       std::string(static_cast<size_t>(bar_cells - cells), '-') + "] ";
    char share[8];
    std::snprintf(share, sizeof share, "%3d%%", percent);
    line += share;
    line += "  " + amounts(done, total) + "  ";
    line += fitted(file, line.size() < line_width ? line_width - line.size() : 0);
    // Blanks over what a longer bar before left on the line.
    size_t length = line.size();
    if (length < bar_length_)
        line.append(bar_length_ - length, ' ');
    std::fprintf(out_, "\r%s", line.c_str());
    std::fflush(out_);
    shown_percent_ = percent;
    shown_file_ = file;
    bar_length_ = length;
}

void ProgressDisplay::end() {
    if (bar_length_ == 0)
        return;
    std::fputc('\n', out_);
    std::fflush(out_);
    bar_length_ = 0;
}
