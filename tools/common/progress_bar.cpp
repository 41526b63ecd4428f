// POSIX only (terminal detection and width): left out of builds for other systems.
#include "common/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tools {

namespace {

// Asked again for each drawn update, so a resized window is picked up. Standard error is queried
// because the bar is written there, and 80 stands in when the call fails or reports no width.
int terminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// Rounds to whole seconds and takes negative input as 0: 7.75 gives "0:08", 3725 gives "1:02:05".
std::string clockText(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

}  // namespace

std::string formatProgress(long done, long total, double framesPerSecond, int columns) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f fps", framesPerSecond);
    std::string count = std::to_string(done) + (total >= 0 ? "/" + std::to_string(total) : " frames");
    std::string tail = std::string("  ") + rate;
    if (total >= 0 && framesPerSecond > 0)
        tail += "  " + clockText((total - std::min(done, total)) / framesPerSecond) + " left";
    std::string line = count;
    // With 80 columns, "57/250" (6) and "  24.9 fps  0:08 left" (21), room is 80 - 27 - 4 = 49.
    // The bar is capped at 40, and 40 * 57 / 250 fills 9 cells, followed by the '>'.
    const int room = columns - static_cast<int>(count.size() + tail.size()) - 4;  // " [" and "]" and a spare column
    if (total > 0 && room >= 10) {
        const int width = std::min(room, 40);
        const int filled = static_cast<int>(static_cast<double>(width) * std::min(done, total) / total);
        std::string bar(static_cast<std::size_t>(width), ' ');
        std::fill_n(bar.begin(), filled, '=');
        if (filled < width && filled > 0) bar[static_cast<std::size_t>(filled)] = '>';
        line += " [" + bar + "]";
    }
    line += tail;
    // One column stays free: a wrapped line could not be redrawn with a single carriage return.
    if (static_cast<int>(line.size()) >= columns) line.resize(static_cast<std::size_t>(std::max(0, columns - 1)));
    return line;
}

ProgressBar::ProgressBar(long total, bool enabled)
    : enabled_(enabled && isatty(STDERR_FILENO)), total_(total), start_(Clock::now()), lastDraw_(start_) {}

void ProgressBar::update(long done) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    if (elapsed < 1.0) return;  // runs shorter than a second get no bar
    // The call with done equal to the total skips the time limit, so the final count is drawn.
    if (shown_ && now - lastDraw_ < std::chrono::milliseconds(100) && done != total_) return;
    lastDraw_ = now;
    shown_ = true;
    const std::string line = formatProgress(done, total_, done / elapsed, terminalColumns());
    std::fprintf(stderr, "\r%s\033[K", line.c_str());  // \033[K clears what a longer line left behind
    std::fflush(stderr);
}

// Clearing shown_ makes a second call do nothing, so the destructor may follow an explicit
// finish().
void ProgressBar::finish() {
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace tools
