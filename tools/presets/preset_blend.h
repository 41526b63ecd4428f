// The crossfade between two looks: every parameter's value between look A (t = 0) and look B
// (t = 1). Continuous kinds move: standard parameters, the channels of a colour (red, green, blue;
// hue, saturation, brightness, alpha) and positions blend linearly. Kinds a value between two makes
// no sense for switch from A to B at the midpoint (t >= 0.5): options, booleans, integers, text and
// files. Events are left out (a blend never fires one), and so are buffers.
#pragma once

#include <vector>

#include "presets/parameter_assignment.h"
#include "presets/parameter_table.h"

namespace tools {

// True for the parameter types that blend linearly.
bool blendsLinearly(uint32_t type);

// The values at `t` (held to 0..1) of the table's parameters, in table order, into *out (cleared
// first, so a caller that blends every time a fader moves keeps its capacity). A parameter that
// only one look holds takes that look's value; one that neither holds is left out.
void blendLooks(const std::vector<Parameter>& table, const std::vector<Assignment>& a, const std::vector<Assignment>& b,
                float t, std::vector<Assignment>* out);

}  // namespace tools
