// Which check the validator is at, on standard error: "check 7 of 37: host-habits.no-resize".
// Redrawn in place when standard error is a terminal; otherwise written as plain lines only with
// --json, whose report comes all at the end (the text report's own lines show the progress).
#pragma once

#include "check_unit.h"

#include <cstddef>

namespace validate {

class CheckProgress {
public:
    CheckProgress(size_t total, bool json);
    ~CheckProgress() { clear(); }
    CheckProgress(const CheckProgress&) = delete;
    CheckProgress& operator=(const CheckProgress&) = delete;

    // The unit about to run, whose first check is number `first` (from 1) of the total.
    void show(size_t first, const CheckUnit& unit);
    // Takes the line away, before a report line or a message.
    void clear();

private:
    size_t total_;
    bool terminal_, json_;
    size_t shown_ = 0;  // the length of the line on the terminal, 0 when none is
};

}  // namespace validate
