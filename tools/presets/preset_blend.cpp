#include "presets/preset_blend.h"

#include <algorithm>

namespace tools {

namespace {

// The look's value of parameter `index`, or null (a look holds a parameter at most once; the last
// one counts, as when assignments are applied in order).
const Assignment* valueOf(const std::vector<Assignment>& look, uint32_t index) {
    const auto found =
        std::find_if(look.rbegin(), look.rend(), [index](const Assignment& v) { return v.index == index; });
    return found == look.rend() ? nullptr : &*found;
}

}  // namespace

bool blendsLinearly(uint32_t type) {
    switch (type) {
    case FF_TYPE_STANDARD:
    case FF_TYPE_RED:
    case FF_TYPE_GREEN:
    case FF_TYPE_BLUE:
    case FF_TYPE_HUE:
    case FF_TYPE_SATURATION:
    case FF_TYPE_BRIGHTNESS:
    case FF_TYPE_ALPHA:
    case FF_TYPE_XPOS:
    case FF_TYPE_YPOS: return true;
    default: return false;
    }
}

void blendLooks(const std::vector<Parameter>& table, const std::vector<Assignment>& a, const std::vector<Assignment>& b,
                float t, std::vector<Assignment>* out) {
    out->clear();
    t = std::clamp(t, 0.0f, 1.0f);
    for (const Parameter& p : table) {
        if (p.type == FF_TYPE_EVENT || p.type == FF_TYPE_BUFFER) continue;
        const Assignment* from = valueOf(a, p.index);
        const Assignment* to = valueOf(b, p.index);
        if (from == nullptr && to == nullptr) continue;
        if (from == nullptr || to == nullptr) {
            out->push_back(from != nullptr ? *from : *to);
            continue;
        }
        if (blendsLinearly(p.type) && !from->isText && !to->isText) {
            // (1 - t) a + t b rather than a + t (b - a): exactly A at 0 and exactly B at 1.
            out->push_back(Assignment{p.index, false, (1.0f - t) * from->value + t * to->value, {}});
        } else {
            out->push_back(t >= 0.5f ? *to : *from);
        }
    }
}

}  // namespace tools
