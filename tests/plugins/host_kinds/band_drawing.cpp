/*
 * Paints a column of solid colour bands by clearing one scissor rectangle after another, with no
 * shader, buffer or vertex array. The state that the clears alter is queried into a local struct
 * first and written back at the end, so the two halves must cover the same settings. Numbers
 * become colours in a separate step, which lets a caller pass colours of its own instead.
 */
#include "tests/plugins/host_kinds/band_drawing.h"

#include <GL/glew.h>

namespace host_kinds {

namespace {

// The state the clears depend on, as the host left it.
struct ClearState {
    GLboolean scissorTest = GL_FALSE;
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLfloat clearColour[4] = {0, 0, 0, 0};
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};

    // Must run before the first state change in drawBands, or the host's values are lost.
    void read() {
        scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    }

    void restore() const {
        if (scissorTest == GL_TRUE)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    }
};

}  // namespace

void drawBands(const FFGLViewport& viewport, const std::vector<band_code::Colour>& colours) {
    ClearState host;
    host.read();
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);  // every band opaque, whatever mask the host left
    const int bands = static_cast<int>(colours.size());
    const int height = static_cast<int>(viewport.height);
    // With height 10 and 3 bands the rows are 3, 3 and 4 and the GL bottoms 7, 4 and 0: each band
    // starts where the last ended, so rounding leaves no gap. An empty list draws nothing.
    for (int band = 0; band < bands; ++band) {
        // GL counts rows from the bottom; band 0 is the top one.
        const int bottom = height - band_code::bandBottom(band, bands, height);
        const int rows = band_code::bandBottom(band, bands, height) - band_code::bandTop(band, bands, height);
        // The scissor box is in framebuffer coordinates and glClear ignores the viewport, so the
        // viewport's origin is added here.
        glScissor(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y) + bottom,
                  static_cast<GLsizei>(viewport.width), rows);
        const band_code::Colour& c = colours[band];
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    host.restore();
}

std::vector<band_code::Colour> coloursOf(const std::vector<uint32_t>& numbers) {
    std::vector<band_code::Colour> colours;
    colours.reserve(numbers.size());
    for (uint32_t number : numbers) colours.push_back(band_code::colourOf(number));
    return colours;
}

}  // namespace host_kinds
