// Glintary's controls and its program set.
#include "effect/Glintary.h"

#include <string>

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
    Params& p = params_;
    p.dotSize = addFloatParam("Dot Size", 0.006f, 0.0015f, 0.04f, "Dots");
    p.dotShape = addOptionParam("Dot Shape", {"Square", "Round", "Diamond", "Plus"}, 0, "Dots");
    p.gap = addFloatParam("Gap", 0.3f, 0.0f, 0.85f, "Dots");
    p.brightness = addFloatParam("Brightness", 1.0f, 0.0f, 5.0f, "Dots");
    p.contrast = addFloatParam("Contrast", 1.6f, 0.3f, 4.0f, "Dots");
    p.threshold = addFloatParam("Threshold", 0.08f, 0.0f, 0.9f, "Dots");
    p.darkDots = addFloatParam("Dark Dots", 0.2f, 0.0f, 1.0f, "Dots");

    p.palette = addOptionParam(
        "Palette", {"Night Blue", "Rose", "Galaxy", "Gold", "Silver", "Original", "Ice", "Ember", "Rainbow", "Custom"},
        0, "Color");
    p.colorA = addColorParam("Color A", 0.3f, 0.4f, 1.0f, "Color");
    p.colorB = addColorParam("Color B", 1.0f, 1.0f, 1.0f, "Color");
    p.hueShift = addFloatParam("Hue Shift", 0.0f, 0.0f, 1.0f, "Color");

    p.sparkles = addFloatParam("Sparkles", 0.35f, 0.0f, 1.0f, "Sparkle");
    p.sparkleSize = addFloatParam("Sparkle Size", 1.0f, 0.3f, 4.0f, "Sparkle");
    p.twinkleSpeed = addFloatParam("Twinkle Speed", 1.0f, 0.0f, 5.0f, "Sparkle");
    p.sparkleColor = addOptionParam("Sparkle Color", {"Palette", "White", "Gold", "Random"}, 0, "Sparkle");

    p.bloom = addFloatParam("Bloom", 0.35f, 0.0f, 3.0f, "Glow");
    p.rimLight = addFloatParam("Rim Light", 0.35f, 0.0f, 3.0f, "Glow");
    p.rimColor = addColorParam("Rim Color", 1.0f, 0.85f, 0.8f, "Glow");
    p.lightRays = addFloatParam("Light Rays", 0.0f, 0.0f, 3.0f, "Glow");
    p.raysX = addFloatParam("Rays X", 0.5f, 0.0f, 1.0f, "Glow");
    p.raysY = addFloatParam("Rays Y", 0.0f, 0.0f, 1.0f, "Glow");
    p.haloRing = addFloatParam("Halo Ring", 0.0f, 0.0f, 2.0f, "Glow");
    p.haloSize = addFloatParam("Halo Size", 0.42f, 0.05f, 1.5f, "Glow");
    p.haloY = addFloatParam("Halo Y", 0.42f, 0.0f, 1.0f, "Glow");

    p.mixOriginal = addFloatParam("Mix Original", 0.0f, 0.0f, 1.0f, "Output");
    p.alpha = addOptionParam("Alpha", {"Follow Input", "Dots Only"}, 0, "Output");
}

Glintary::~Glintary() = default;  // GL objects are released by releaseGL while the context lives

bool Glintary::buildPrograms() {
    const std::string prefix = std::string(glintary::kVersionLine) + fx::kGlslLibrary;
    struct Build {
        fx::ShaderProgram& program;
        const char* body;
        const char* name;
    };
    Build builds[] = {{cellProgram, glintary::kCellFS, "glintary-cell"},
                      {blurProgram, glintary::kBlurFS, "glintary-blur"},
                      {raysProgram, glintary::kRaysFS, "glintary-rays"},
                      {finalProgram, glintary::kFinalFS, "glintary-final"}};
    bool allLinked = true;
    for (Build& b : builds) {
        // Every build is attempted, so each failing program logs its own lines.
        const std::string fragment = prefix + b.body;
        allLinked = b.program.build(fx::kFullscreenVS, fragment.c_str(), b.name) && allLinked;
    }
    return allLinked;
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
