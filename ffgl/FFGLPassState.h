// The GL state a fullscreen pass relies on: every state of the core context (rasterisation,
// per-fragment operations, framebuffer control, texture binding) whose value, left changed by a host
// with every other state at its default, changes what a pass that draws one triangle over its
// viewport from a texture draws (docs/pass-state.md says which states were considered and why the
// others leave no mark). Data, with GL enums as numbers, so that a plugin (which sets each row to
// its default before it draws) and a host (which leaves each row changed to check that) read one
// list; neither needs a GL header for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ffgl {

// How a row is set: which GL call takes its value.
enum class PassStateSetter : uint32_t {
    Capability,      // glEnable / glDisable(state): standard is 1 (on) or 0 (off)
    ColourMask,      // glColorMask: standard holds red, green, blue, alpha as bits 0..3
    PolygonMode,     // glPolygonMode(GL_FRONT_AND_BACK, standard)
    SamplerBinding,  // glBindSampler(unit, 0) on units 0 .. kPassSamplerUnits - 1: no sampler object
};

struct PassState {
    const char* name;   // "scissor-test": the row in reports, logs and test case names
    const char* group;  // the part of the GL state tables it comes from
    PassStateSetter setter;
    uint32_t state;      // the GL enum that names it (the capability, or the glGet name)
    const char* glName;  // that enum's name, for messages
    uint32_t standard;   // its default in a new context, as the setter takes it
    bool inContract;     // the context contract lists it too: the host hands it and expects it at this value
};

// The units whose sampler binding the plugin looks after: those it binds its textures on.
constexpr uint32_t kPassSamplerUnits = 8;

// clang-format off
constexpr PassState kPassStates[] = {
    // name                 group                       setter                           state   GL name                  default inContract
    {"rasterizer-discard", "rasterisation",            PassStateSetter::Capability,     0x8C89, "GL_RASTERIZER_DISCARD", 0,      false},
    {"face-culling",       "rasterisation",            PassStateSetter::Capability,     0x0B44, "GL_CULL_FACE",          0,      true},
    {"polygon-mode",       "rasterisation",            PassStateSetter::PolygonMode,    0x0B40, "GL_POLYGON_MODE",       0x1B02, false},  // GL_FILL
    {"scissor-test",       "per-fragment operations",  PassStateSetter::Capability,     0x0C11, "GL_SCISSOR_TEST",       0,      false},
    {"stencil-test",       "per-fragment operations",  PassStateSetter::Capability,     0x0B90, "GL_STENCIL_TEST",       0,      false},
    {"depth-test",         "per-fragment operations",  PassStateSetter::Capability,     0x0B71, "GL_DEPTH_TEST",         0,      false},
    {"blending",           "per-fragment operations",  PassStateSetter::Capability,     0x0BE2, "GL_BLEND",              0,      true},
    {"colour-logic-op",    "per-fragment operations",  PassStateSetter::Capability,     0x0BF2, "GL_COLOR_LOGIC_OP",     0,      false},
    {"colour-mask",        "framebuffer control",      PassStateSetter::ColourMask,     0x0C23, "GL_COLOR_WRITEMASK",    0xF,    false},
    {"samplers",           "texture binding",          PassStateSetter::SamplerBinding, 0x8919, "GL_SAMPLER_BINDING",    0,      false},
};
// clang-format on

constexpr size_t kPassStateCount = sizeof kPassStates / sizeof kPassStates[0];

}  // namespace ffgl
