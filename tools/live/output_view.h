// The output area: a checkerboard, then the plugin's premultiplied output drawn with blending
// ONE, ONE_MINUS_SRC_ALPHA (ImGui's own image blend is for straight alpha, so a draw callback
// switches the blend around the image and then lets the backend restore its state), fit to the
// area or at 1:1 with nearest filtering, optionally split with the input on the left. At 1:1 a
// picture larger than the area is dragged with the mouse to pan it (its top left shows first).
#pragma once

#include <imgui.h>

#include "host/gl_api.h"

namespace live {

struct ViewOptions {
    bool oneToOne = false;
    bool split = false;
    float splitAt = 0.5f;  // fraction of the width showing the input
};

class OutputView {
public:
    explicit OutputView(const host::GlApi& gl) : gl_(gl) {}
    // Lays the picture out in the rest of the current ImGui window and queues its drawing. The
    // textures hold bottom-row-first pixels. Returns the picture's rectangle (min, max).
    void draw(GLuint output, int outputWidth, int outputHeight, GLuint input, const ViewOptions& options, ImVec2* min,
              ImVec2* max);

private:
    static void premultipliedBlend(const ImDrawList*, const ImDrawCmd* command);

    const host::GlApi& gl_;
    // At 1:1, where a picture larger than the area sits: its top left's offset from the area's,
    // from (area - picture) to 0 along each axis that it overhangs.
    ImVec2 pan_{0, 0};
    // What the callback needs at render time: the GL table, the texture and its filter.
    struct CallbackData {
        const host::GlApi* gl = nullptr;
        GLuint texture = 0;
        GLint filter = GL_LINEAR;
    } callback_;
};

}  // namespace live
