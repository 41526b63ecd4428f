// A parameterised suite that builds one fragment body into a program once and shares it among
// its cases. `Source` names the body and the program: static body() and static name.
#pragma once

#include <gtest/gtest.h>

#include "tests/programs/gpu_program.h"
#include "tests/programs/host_gl.h"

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

}  // namespace progtest
