// Drawing the bands of band_code.h with OpenGL 1.1 calls alone: one scissored clear per band, over
// the viewport the host gave. What the clears change (scissor test and box, clear colour, colour
// mask) is put back as the host had it.
#pragma once

#include <vector>

#include "ffgl/FFGLTypes.h"
#include "tests/plugins/host_kinds/band_code.h"

namespace host_kinds {

// Band i of colours.size() equal bands is cleared to colours[i], opaque, band 0 at the top of
// `viewport` in the framebuffer that is bound.
void drawBands(const FFGLViewport& viewport, const std::vector<band_code::Colour>& colours);

// Each number as its band's colour.
std::vector<band_code::Colour> coloursOf(const std::vector<uint32_t>& numbers);

}  // namespace host_kinds
