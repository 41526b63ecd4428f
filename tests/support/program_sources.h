// The effect's programs as the effect assembles them (effect/Glintary.cpp): fragment source =
// version line + shared library + body, vertex stage = the fullscreen stage unchanged. The one
// place the tests assemble them: the GL toolkit tests and the program tests use it.
#pragma once

#include "shaders/FrameworkShaders.h"
#include "shaders/GlintaryShaders.h"

#include <ostream>
#include <string>
#include <vector>

namespace test_support {

struct EffectProgram {
    const char* name;  // program name used in log lines
    const char* body;  // fragment body
};

// Test names show the program name rather than the struct's bytes.
inline void PrintTo(const EffectProgram& program, std::ostream* out) { *out << program.name; }

inline std::vector<EffectProgram> effectPrograms() {
    return {
        {"glintary-cell", glintary::kCellFS},
        {"glintary-blur", glintary::kBlurFS},
        {"glintary-rays", glintary::kRaysFS},
        {"glintary-final", glintary::kFinalFS},
    };
}

inline std::string fragmentSource(const char* body) {
    return std::string(glintary::kVersionLine) + fx::kGlslLibrary + body;
}

}  // namespace test_support
