// Glintary's controls and its program set.
#include "effect/Glintary.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "effect/GlintaryIdentity.h"
#include "shaders/FrameworkShaders.h"
#include "shaders/GlintaryShaders.h"

namespace {

const fx::PluginDescriptor kGlintaryDescriptor = {
    glintary::kPluginId,
    glintary::kPluginName,
    glintary::kPluginName,  // the display name is the plugin name
    "ovrin-glintary",
    "1.0.0",
    0,
    glintary::kPluginDescription,
};

}  // namespace

Glintary::Glintary() : fx::FxPlugin(kGlintaryDescriptor) {
    for (std::size_t row = 0; row < glintary::kControlCount; ++row) {
        const glintary::Control& c = glintary::kControls[row];
        switch (c.kind) {
        case glintary::ControlKind::Float:
            indices_[row] = addFloatParam(c.name, c.defaults[0], c.minimum, c.maximum, c.group);
            break;
        case glintary::ControlKind::Option:
            indices_[row] =
                addOptionParam(c.name, std::vector<std::string>(c.labels.names, c.labels.names + c.labels.count),
                               static_cast<int>(c.defaults[0]), c.group);
            break;
        case glintary::ControlKind::Color:
            indices_[row] = addColorParam(c.name, c.defaults[0], c.defaults[1], c.defaults[2], c.group);
            break;
        }
    }
}

Glintary::~Glintary() = default;  // GL objects are released by releaseGL while the context lives

bool Glintary::buildPrograms() {
    const std::string prefix = std::string(glintary::kVersionLine) + fx::kGlslLibrary;
    struct Build {
        fx::ShaderProgram& program;
        const char* body;
        const char* name;
    };
    const Build builds[] = {{cellProgram, glintary::kCellFS, "glintary-cell"},
                            {blurProgram, glintary::kBlurFS, "glintary-blur"},
                            {raysProgram, glintary::kRaysFS, "glintary-rays"},
                            {finalProgram, glintary::kFinalFS, "glintary-final"}};
    bool allLinked = true;
    for (const Build& b : builds) {
        // Every build is attempted, so each failing program logs its own lines.
        const std::string fragment = prefix + b.body;
        allLinked = b.program.build(fx::kFullscreenVS, fragment.c_str(), b.name) && allLinked;
    }
    lookUpFrameUniforms();
    return allLinked;
}

void Glintary::lookUpFrameUniforms() {
    // Every uniform a frame sets on each program: the frame's own, then those the controls feed.
    // A missing one is logged but does not fail the build: the pass still draws without it.
    auto require = [](fx::ShaderProgram& program, std::initializer_list<const char*> names) {
        for (const char* name : names) program.requireUniform(name);
    };
    require(cellProgram, {"uIn", "uMaxUV", "uInRes", "uCellPx"});
    require(blurProgram, {"uSrc", "uSrcScale", "uDir", "uThresh"});
    require(raysProgram, {"uSrc", "uLen"});
    require(finalProgram, {"uIn", "uCells", "uBloom", "uRays", "uMaxUV", "uCellPx", "uCells_", "uTime", "uRes"});
    for (const glintary::Control& c : glintary::kControls) {
        if (c.uniform == nullptr) continue;
        require(c.feed == glintary::Feed::RaysUniformPart ? raysProgram : finalProgram, {c.uniform});
    }
    // The shared vertex stage's "uRes" is set on every program but lives only where the fragment
    // stage reads the pixel position; elsewhere the linker drops it, so it is only cached.
    for (fx::ShaderProgram* program : {&cellProgram, &blurProgram, &raysProgram}) program->uniformLocation("uRes");
}

void Glintary::releaseGL() {
    cellProgram.release();
    blurProgram.release();
    raysProgram.release();
    finalProgram.release();
    cellMap.release();
    bloomScratch.release();
    bloomTarget.release();
    raysTarget.release();
}
