// libFuzzer target: host call sequences decoded from the fuzzer's bytes (fuzz_harness.h) against
// the shipped Glintary module and the framework's test plugin, on a real llvmpipe context, with
// AddressSanitizer and UndefinedBehaviorSanitizer. Besides the sanitizers' own findings, an input
// fails when a call broke the GL context contract or when GL objects outlive the instances.
//
//   scripts/fuzz.sh [seconds]          (the documented long run)
//   build-fuzz/bin/glintary_fuzz CRASH_FILE    (replays one input)
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_harness.h"

namespace {
fuzz::FuzzHarness* gHarness = nullptr;  // lives for the whole process
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gHarness = new fuzz::FuzzHarness;
    std::string error;
    if (!gHarness->open(GLINTARY_MODULE_PATH, FX_TEST_PLUGIN_PATH, &error)) {
        std::fprintf(stderr, "glintary_fuzz: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const host::drivers::SequenceOutcome outcome = gHarness->run(data, size);
    if (!outcome.clean()) {
        std::fprintf(stderr, "glintary_fuzz: the input left the host a broken context or GL objects\n%s%s",
                     outcome.describe().c_str(), fuzz::FuzzHarness::describe(data, size).c_str());
        std::abort();
    }
    return 0;
}
