/*
 * Supplies the check units with input textures, frame records, one-frame runs, random parameter
 * values and the wording of their messages. Pictures start as 8-bit pixels, are premultiplied and
 * then uploaded; a FrameInputs repeats the record of such a texture once per module input and
 * hands the list to the session with the instance's own framebuffer. firstFrame wraps that in the
 * whole life of an instance and returns its pixels, which largestDifference can compare. The
 * texture behind a record has to outlive the FrameInputs built from it, since only the record is
 * kept.
 */
#include "unit_support.h"

#include "common/json_writer.h"
#include "host/drivers/test_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace validate {

namespace {

// The drivers' test picture, premultiplied as hosts hand pictures in. Variant 1 is the same picture
// turned half a turn with red and blue swapped, so that every pixel of the input changes.
std::vector<uint8_t> picturePixels(int variant, int width, int height) {
    std::vector<uint8_t> pixels = host::drivers::drawTestPicture(width, height);
    if (variant != 0) {
        std::reverse(pixels.begin(), pixels.end());  // half a turn, each pixel now ABGR
        for (size_t i = 0; i < pixels.size(); i += 4) std::reverse(&pixels[i], &pixels[i] + 4);  // RGBA again
        for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    }
    // Adding 127 before dividing by 255 rounds to the nearest value: 200 at alpha 128 becomes
    // 25727 / 255 = 100, and at alpha 255 a colour stays as it is. Alpha is read at offset 3, so
    // the channels must be back in RGBA order by now.
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * pixels[i + 3] + 127) / 255);
    return pixels;
}

}  // namespace

host::InputTexture makePicture(const host::GlApi& gl, int variant, int width, int height, int allocWidth,
                               int allocHeight) {
    return makePictureAs(gl, variant, width, height, allocWidth, allocHeight, GL_RGBA8);
}

host::InputTexture makePictureAs(const host::GlApi& gl, int variant, int width, int height, int allocWidth,
                                 int allocHeight, GLenum format) {
    const std::vector<uint8_t> pixels = picturePixels(variant, width, height);
    host::InputTexture picture;
    // The type of the pixel data follows the format: bytes for GL_RGBA8, floats for anything else.
    // Both come from the same 8-bit values, 255 becoming 1.0.
    if (format == GL_RGBA8) {
        picture.create(gl, width, height, allocWidth, allocHeight, format, pixels.data());
    } else {
        std::vector<float> values(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) values[i] = pixels[i] / 255.0f;
        picture.create(gl, width, height, allocWidth, allocHeight, format, values.data());
    }
    return picture;
}

host::InputTexture makeEdgePaddedPicture(const host::GlApi& gl, int variant, int width, int height, int allocWidth,
                                         int allocHeight) {
    const std::vector<uint8_t> pixels = picturePixels(variant, width, height);
    std::vector<uint8_t> padded(static_cast<size_t>(allocWidth) * allocHeight * 4);
    for (int y = 0; y < allocHeight; ++y)
        for (int x = 0; x < allocWidth; ++x) {
            // Clamping both coordinates makes the padding repeat the nearest edge pixel. For a 4x2
            // picture in a 6x3 allocation, texel (5,2) reads pixel (3,1), at byte (1 * 4 + 3) * 4
            // = 28. Width and height must be at least 1, or the clamp would reach -1.
            const size_t from = (static_cast<size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 4;
            std::copy_n(&pixels[from], 4, &padded[(static_cast<size_t>(y) * allocWidth + x) * 4]);
        }
    host::InputTexture picture;
    // The allocation is passed as the picture size as well, so that the padding is uploaded with
    // it; usedRecord then narrows the record to the part in use.
    picture.create(gl, allocWidth, allocHeight, allocWidth, allocHeight, GL_RGBA8, padded.data());
    return picture;
}

// Returns a changed copy: only the used size differs, while the texture and its allocated size
// stay those of `padded`, which keeps ownership.
FFGLTexture usedRecord(const host::InputTexture& padded, int width, int height) {
    FFGLTexture record = padded.record();
    record.Width = static_cast<uint32_t>(width);
    record.Height = static_cast<uint32_t>(height);
    return record;
}

FrameInputs::FrameInputs(const ModuleFacts& facts, const host::InputTexture& picture)
    : FrameInputs(facts, picture.record()) {}

FrameInputs::FrameInputs(const ModuleFacts& facts, const FFGLTexture& record) : records_(facts.inputs, record) {
    // The pointers lead into records_, which must not grow or be reassigned afterwards. A copied
    // FrameInputs would still point into the records of the one it was copied from.
    for (FFGLTexture& entry : records_) pointers_.push_back(&entry);
}

FFResult FrameInputs::render(host::HostSession& session, void* instance) {
    FFGLFrame frame{};
    frame.numInputTextures = static_cast<uint32_t>(pointers_.size());
    // A module without inputs gets a null list together with its count of 0.
    frame.inputTextures = pointers_.empty() ? nullptr : pointers_.data();
    frame.HostFBO = session.output(instance).fbo();
    return session.processFrameRecord(instance, &frame);
}

FFResult FrameInputs::renderWithoutInput(host::HostSession& session, void* instance) {
    // The braces zero the record, which leaves the input count at 0 and the list null whatever the
    // module declares.
    FFGLFrame frame{};
    frame.HostFBO = session.output(instance).fbo();
    return session.processFrameRecord(instance, &frame);
}

std::vector<uint8_t> firstFrame(UnitContext& context, FrameInputs& inputs, int width, int height, FFResult* result) {
    host::HostSession& session = *context.session;
    const std::string size = sizeText(width, height);
    context.probe.call("instantiate (18) at " + size);
    void* instance = session.instantiate(width, height);
    // This return comes before *result is written, so a caller passing `result` has to give it a
    // starting value.
    if (instance == nullptr) return {};
    context.probe.call("the first frame (17) at " + size);
    const FFResult answer = inputs.render(session, instance);
    if (result != nullptr) *result = answer;
    // The output is looked up by instance, so its pixels are read before the instance goes.
    std::vector<uint8_t> pixels = session.output(instance).readRgba8();
    context.probe.call("deinstantiate (19) at " + size);
    session.deinstantiate(instance);
    return pixels;
}

std::string notComparable(const UnitContext& context) { return describeVariation(context.options.variation); }

std::string describeVariation(Variation variation) {
    switch (variation) {
    case Variation::Repeats: return std::string();
    case Variation::Clock: return "the module animates by its own clock";
    case Variation::Instance: return "the module differs per instance";
    case Variation::ClockAndInstance: return "the module animates by its own clock and differs per instance";
    }
    // Reached only with a value outside the four enumerators. Without a default label, compilers
    // that check switches can point out a newly added enumerator here.
    return std::string();
}

Detail notComparableNote(const UnitContext& context, const std::string& seen) {
    return Detail("not comparable: " + notComparable(context) + (seen.empty() ? "" : "; " + seen));
}

int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Pictures of different sizes count as entirely different. Two empty ones give 0, the same as
    // equal pictures, so a caller must rule out failed instances first.
    if (a.size() != b.size()) return 255;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string parameterLabel(host::PluginModule& plugin, uint32_t index) {
    const char* name = plugin.parameterName(index);
    // The name is tested as a pointer answer before a string is built from it, because a module
    // can return something else in its place.
    const bool usable = host::isPointerAnswer(ffPointer(name));
    return (usable ? "'" + std::string(name) + "'" : std::string("parameter")) + " (" + std::to_string(index) + ")";
}

float randomInRange(std::mt19937& random, const host::drivers::ParameterRange& parameter, uint32_t type) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Sorting the bounds accepts a range declared the wrong way round, which the distribution's
    // scaling would otherwise turn into a wrong cap below.
    const float lo = std::min(parameter.min, parameter.max), hi = std::max(parameter.min, parameter.max);
    if (type == FF_TYPE_OPTION || type == FF_TYPE_INTEGER) {
        // Rounding a draw between 0 and 3 gives 0 below 0.5 and 1 from there to 1.5, so the two
        // end values come up about half as often as the inner ones.
        return std::min(hi, std::round(lo + (hi - lo) * unit(random)));
    }
    if (type == FF_TYPE_BOOLEAN || type == FF_TYPE_EVENT) return unit(random) < 0.5f ? 0.0f : 1.0f;
    return lo + (hi - lo) * unit(random);
}

std::string setRandomValues(host::PluginModule& plugin, void* instance,
                            const std::vector<host::drivers::ParameterRange>& parameters, std::mt19937& random) {
    std::string settings;
    int listed = 0;
    for (const host::drivers::ParameterRange& parameter : parameters) {
        const float value = randomInRange(random, parameter, plugin.parameterType(parameter.index));
        plugin.setParameterFloat(instance, parameter.index, value);
        // The count is compared before it is raised, so the first four settings are listed; a
        // fifth is still set on the instance but only turns up as the dots.
        if (listed++ < 4) settings += (settings.empty() ? "" : ", ") + parameter.name + "=" + floatText(value);
    }
    if (listed > 4) settings += ", ...";
    return settings;
}

std::string floatText(float value) { return tools::shortestFloat(value); }

std::string countOf(size_t count, const std::string& singular, const std::string& plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

}  // namespace validate
