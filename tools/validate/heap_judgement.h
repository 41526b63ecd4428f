// leaks.heap's judgement of the heap sizes a soak of create/destroy cycles saw: a leak grows the
// heap by about the same amount every cycle, a pool or a cache in a few steps that settle. Apart
// from the check so that its words can be tested on the sizes real modules showed.
#pragma once

#include "report.h"

#include <string>

namespace validate {

struct HeapJudgement {
    Verdict verdict;
    std::string detail;
};

// `base` and `last`: bytes in use after the warm-up cycle `warmUp` and after the last cycle
// `cycles`; `median`: the median growth a cycle; `glObjectsLeft`: the soak left GL objects alive,
// which hold driver memory (one fault, which leaks.gl-objects reports).
HeapJudgement judgeHeap(double base, double last, double median, int warmUp, int cycles, bool glObjectsLeft);

}  // namespace validate
