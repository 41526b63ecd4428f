// The validator runs its checks in child processes: a check that crashes the plugin ends only its
// child, and the parent reports the crash instead of dying with it. The processes themselves are
// the host library's (host/child_process.h); these are the validator's names for them.
#pragma once

#include <string>
#include <vector>

#include "host/child_process.h"

namespace validate {

using host::ProcessLimits;
using host::ProcessOutcome;

// Runs a check process (argv[0] a path) until it ends or a limit passes (then it is killed).
inline ProcessOutcome runCheckProcess(const std::vector<std::string>& argv, const ProcessLimits& limits) {
    return host::runCollectingOutput(argv, limits);
}

}  // namespace validate
