// POSIX only (terminal detection and width): left out of builds for other systems.
//
// A one-line progress bar on standard error: frames done, the total when known, the rate and the
// time left. It appears only when standard error is a terminal, only once the run has taken more
// than a second (short runs stay silent), and redraws at most ten times a second. finish() clears
// the line, so messages after it start on a clean line.
#pragma once

#include <chrono>
#include <string>

namespace tools {

// The bar's text for a terminal `columns` wide, e.g.
//   "  57/250 [=====>              ]  24.9 fps  0:08 left"
// total < 0 means unknown (no bar, no time left). Never wider than columns.
std::string formatProgress(long done, long total, double framesPerSecond, int columns);

class ProgressBar {
public:
    using Clock = std::chrono::steady_clock;

    // enabled: false for --quiet. The bar also stays off when standard error is not a terminal.
    ProgressBar(long total, bool enabled);
    ~ProgressBar() { finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void setTotal(long total) { total_ = total; }
    void update(long done);
    void finish();

private:
    bool enabled_;
    bool shown_ = false;
    long total_;
    Clock::time_point start_, lastDraw_;
};

}  // namespace tools
