#include "still_renderer.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Image files hold the top row first; GL textures hold the bottom row first.
std::vector<uint8_t> bottomRowFirst(const Picture& picture) {
    std::vector<uint8_t> flipped(picture.rgba.size());
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.rgba[y * row], row, &flipped[(picture.height - 1 - y) * row]);
    return flipped;
}

}  // namespace

Picture unpremultiply(const std::vector<float>& rgba, int width, int height) {
    Picture out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float* src = &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
            uint8_t* dst = out.pixel(x, y);
            const float alpha = std::clamp(src[3], 0.0f, 1.0f);
            if (!(alpha > 0.0f)) continue;  // fully transparent: black, as PNG readers expect
            for (int c = 0; c < 3; ++c) dst[c] = toByte(src[c] / alpha);
            dst[3] = toByte(alpha);
        }
    }
    return out;
}

bool renderStill(host::HostSession& session, const Picture& input, int width, int height,
                 const std::vector<Assignment>& assignments, Picture* output, std::string* error) {
    host::InputTexture texture;
    const std::vector<uint8_t> pixels = bottomRowFirst(input);
    if (!texture.create(session.gl(), input.width, input.height, input.width, input.height, GL_RGBA8, pixels.data(),
                        GL_LINEAR, GL_CLAMP_TO_EDGE, error))
        return false;

    void* instance = session.instantiate(width, height, GL_RGBA32F);
    if (instance == nullptr) {
        *error = "the plugin could not create an instance (" + session.lastError() + ")";
        texture.release();
        return false;
    }
    bool ok = true;
    for (const Assignment& a : assignments) {
        FFResult set = a.isText ? session.plugin().setParameterText(instance, a.index, a.text.c_str())
                                : session.plugin().setParameterFloat(instance, a.index, a.value);
        if (set != FF_SUCCESS) {
            *error = "the plugin refused the value of parameter " + std::to_string(a.index);
            ok = false;
            break;
        }
    }
    const FFGLTexture record = texture.record();
    if (ok && session.processFrame(instance, &record) != FF_SUCCESS) {
        *error = "the plugin failed to process the frame";
        ok = false;
    }
    if (ok) *output = unpremultiply(session.output(instance).readRgbaF(), width, height);
    session.deinstantiate(instance);
    texture.release();
    return ok;
}

}  // namespace tools
