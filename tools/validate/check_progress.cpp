/*
 * Writes a progress line to standard error and remembers its length on a terminal, so that the
 * next line or a report can first blank it out.
 */
#include "check_progress.h"

#include "host/child_process.h"

#include <iostream>

namespace validate {

CheckProgress::CheckProgress(size_t total, bool json)
    : total_(total), terminal_(host::stderrIsTerminal()), json_(json) {}

void CheckProgress::show(size_t first, const CheckUnit& unit) {
    // A unit needs at least one result. With first 7 and three results, last is 9 and the line
    // starts "check 7-9 of"; a single result gives just "check 7 of".
    const size_t last = first + unit.results.size() - 1;
    const std::string line = "check " + std::to_string(first) + (last > first ? "-" + std::to_string(last) : "") +
                             " of " + std::to_string(total_) + ": " + unit.results.front() +
                             (last > first ? " ..." : "");
    if (terminal_) {
        clear();
        std::cerr << line << std::flush;
        shown_ = line.size();
    } else if (json_) {
        std::cerr << "glintary validate: " << line << "\n" << std::flush;
    }
}

// Spaces over the line rather than an erase sequence, which not every Windows console knows.
void CheckProgress::clear() {
    if (shown_ == 0) return;
    std::cerr << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
    shown_ = 0;
}

}  // namespace validate
