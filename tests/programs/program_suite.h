// A parameterised suite that builds one fragment body into a program once and shares it among
// its cases. `Source` names the body and the program: static body() and static name.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/programs/gpu_program.h"
#include "tests/programs/host_gl.h"
#include "tests/support/pixel_compare.h"

namespace progtest {

template <typename Case, typename Source>
class ProgramSuite : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        if (!contextOpen()) return;
        program = new GpuProgram;
        built = program->build(Source::body(), Source::name);
    }
    static void TearDownTestSuite() {
        if (program != nullptr) program->release();
        delete program;
        program = nullptr;
    }

    static inline GpuProgram* program = nullptr;
    static inline bool built = false;
};

// A pass's read-back against the model, by what its target stores: float targets within
// `tolerance`, half-float and 8-bit targets as the stored rounding of the model's value give or
// take `tolerance`.
inline pixelcmp::ImageDiff compareAsStored(Format target, const model::Image& gpu, const model::Image& expected,
                                           float tolerance) {
    switch (target) {
    case Format::Rgba16F: return pixelcmp::compareStoredHalf(gpu, expected, tolerance);
    case Format::Rgba8: return pixelcmp::compareStoredUnorm8(gpu, expected, tolerance);
    case Format::Rgba32F: break;
    }
    return pixelcmp::compareImages(gpu, expected, tolerance);
}

// The end of every draw sequence: the caller's clean-up (unbindAfterSequence on `units`), then
// the state handed back to the host must pass the context-contract check.
inline void expectCleanHandBack(std::initializer_list<unsigned> units) {
    unbindAfterSequence(units);
    const std::vector<std::string> violations = handBackAndCheckContract();
    EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations);
}

}  // namespace progtest
