// Glintary's identity as hosts see it, in one place: the FFGL registration (GlintaryModule.cpp)
// and the framework descriptor (Glintary.cpp) are separate records that carry the same strings.
#pragma once

namespace glintary {

constexpr char kPluginId[] = "GLNT";              // the registration copies exactly four characters
constexpr char kPluginName[] = "Ovrin Glintary";  // the registration's name field holds 16
constexpr char kPluginDescription[] = "Glitter glintary dots with sparkles, rim light, bloom, rays and halo";

static_assert(sizeof kPluginId - 1 == 4, "a unique id has exactly four characters");
static_assert(sizeof kPluginName - 1 <= 16, "a plugin name fits the record's 16 characters");

}  // namespace glintary
