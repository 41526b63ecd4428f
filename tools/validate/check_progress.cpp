#include "check_progress.h"

#include "check_process.h"

#include <iostream>

namespace validate {

CheckProgress::CheckProgress(size_t total, bool json) : total_(total), terminal_(stderrIsTerminal()), json_(json) {}

void CheckProgress::show(size_t first, const CheckUnit& unit) {
    const size_t last = first + unit.results.size() - 1;
    const std::string line = "check " + std::to_string(first) + (last > first ? "-" + std::to_string(last) : "") +
                             " of " + std::to_string(total_) + ": " + unit.results.front() +
                             (last > first ? " ..." : "");
    if (terminal_)
        std::cerr << "\r\033[K" << line << std::flush;  // back to the line's start, erase it, write
    else if (json_)
        std::cerr << "glintary validate: " << line << "\n" << std::flush;
}

void CheckProgress::clear() {
    if (terminal_) std::cerr << "\r\033[K" << std::flush;
}

}  // namespace validate
