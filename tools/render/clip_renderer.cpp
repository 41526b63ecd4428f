/*
 * Runs one plugin instance over the frames of a clip. begin creates a texture per input and the
 * instance, and sets the starting values; then each frame goes through upload for its inputs,
 * process to draw, and read to fetch the picture. listen connects an audio file to the plugin's
 * FFT buffer parameters, which process then feeds before drawing. The instance, textures and sizes
 * are shared by these steps and last until end, which begin also calls first, so one renderer can
 * serve several clips in turn.
 */
#include "render/clip_renderer.h"

#include <algorithm>

#include "glintary_version.h"
#include "media/picture_conversion.h"

namespace tools {

bool ClipRenderer::begin(const std::vector<PictureSize>& inputs, int outputWidth, int outputHeight,
                         const std::vector<Assignment>& assignments, std::string* error) {
    end();
    for (const PictureSize& size : inputs) {
        // Added to the list before create runs, so that on failure end also releases the texture
        // that was only partly set up.
        textures_.emplace_back();
        if (!textures_.back().create(session_.gl(), size.width, size.height, size.width, size.height, GL_RGBA8, nullptr,
                                     GL_LINEAR, GL_CLAMP_TO_EDGE, error)) {
            end();
            return false;
        }
    }
    instance_ = session_.instantiate(outputWidth, outputHeight, GL_RGBA32F);
    if (instance_ == nullptr) {
        *error = "the plugin could not create an instance (" + session_.lastError() + ")";
        end();
        return false;
    }
    // Stored only once the textures and the instance exist.
    inputSizes_ = inputs;
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    host::announceHost(session_.plugin(), instance_, "Glintary", kVersion);
    // Applied in list order, so when a parameter appears twice the later value is the one left in
    // the plugin.
    for (const Assignment& a : assignments) {
        const FFResult set = a.isText ? session_.plugin().setParameterText(instance_, a.index, a.text.c_str())
                                      : session_.plugin().setParameterFloat(instance_, a.index, a.value);
        if (set != FF_SUCCESS) {
            *error = "the plugin refused the value of parameter " + std::to_string(a.index);
            end();
            return false;
        }
    }
    return true;
}

bool ClipRenderer::upload(std::size_t input, const Picture& frame, std::string* error) {
    // The checked at() throws for an input that begin did not set up, which also guards the plain
    // textures_[input] below, since both lists have the same length.
    const PictureSize expected = inputSizes_.at(input);
    if (frame.width != expected.width || frame.height != expected.height) {
        *error = "an input frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height) + " where " +
                 std::to_string(expected.width) + "x" + std::to_string(expected.height) + " was expected";
        return false;
    }
    // Pictures hold the top row first; GL textures the bottom row first.
    const std::size_t row = static_cast<std::size_t>(frame.width) * 4;
    // The buffer is a member, so frames of the same size reuse its memory.
    flipped_.resize(frame.rgba.size());
    // In a frame 3 rows high, row 0 is copied to row 2, row 1 stays, and row 2 goes to row 0.
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(&frame.rgba[y * row], row, &flipped_[(frame.height - 1 - y) * row]);
    const host::GlApi& gl = session_.gl();
    gl.ActiveTexture(GL_TEXTURE0);                             // the unit the context contract leaves active
    gl.BindTexture(GL_TEXTURE_2D, textures_[input].handle());  // the upload's target
    // RGBA8 rows are whole multiples of 4 bytes, so the default unpack alignment of 4 fits any width.
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped_.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);  // a plugin is handed the context with no texture bound
    return true;
}

bool ClipRenderer::setEvents(const std::vector<uint32_t>& events, float value, std::string* error) {
    for (const uint32_t index : events)
        if (session_.plugin().setParameterFloat(instance_, index, value) != FF_SUCCESS) {
            *error = "the plugin refused the value of parameter " + std::to_string(index);
            return false;
        }
    return true;
}

bool ClipRenderer::listen(const std::string& audioPath, std::string* error) {
#ifdef GLINTARY_TOOL_VIDEO
    fftBuffers_ = findFftBuffers(session_.plugin());
    fftBins_.clear();
    // Kept in the same order as fftBuffers_, since feedSpectra pairs spectra and buffers by
    // position.
    for (const FftBuffer& b : fftBuffers_) fftBins_.push_back(b.bins);
    audio_.useFile(fftBuffers_.empty() ? "" : audioPath);  // nothing to hear with: nothing opened
    return audio_.open(error);
#else
    // Without audio support, asking for no audio still succeeds; only a named file is an error.
    if (audioPath.empty()) return true;
    *error = "audio for FFT buffer parameters needs the build for Linux";
    return false;
#endif
}

#ifdef GLINTARY_TOOL_VIDEO
// A broken-off track is an error of the render, as an unreadable one is at listen().
bool ClipRenderer::feedSpectra(double seconds, std::string* error) {
    // With no buffers to fill, the audio is not read at all.
    if (fftBuffers_.empty()) return true;
    if (!audio_.spectra(seconds, fftBins_, &spectra_, error)) return false;
    for (std::size_t i = 0; i < fftBuffers_.size(); ++i)
        for (uint32_t k = 0; k < spectra_[i].size(); ++k)
            if (session_.plugin().setElementValue(instance_, fftBuffers_[i].index, k, spectra_[i][k]) != FF_SUCCESS) {
                *error = "the plugin refused element " + std::to_string(k) + " of buffer parameter " +
                         std::to_string(fftBuffers_[i].index);
                return false;
            }
    return true;
}
#endif

bool ClipRenderer::process(const host::HostTime& time, const std::vector<uint32_t>& events, std::string* error) {
    // All records are gathered before their addresses are taken: a push_back can move the vector's
    // contents and would leave earlier pointers dangling.
    std::vector<FFGLTexture> records;
    for (const host::InputTexture& texture : textures_) records.push_back(texture.record());
    std::vector<const FFGLTexture*> inputs;
    for (const FFGLTexture& record : records) inputs.push_back(&record);
    // Time, spectra and events are sent before the draw call so that this frame already sees them.
    host::sendFrameTime(session_.plugin(), instance_, traits_, time);
#ifdef GLINTARY_TOOL_VIDEO
    if (!feedSpectra(time.seconds, error)) return false;
#endif
    if (!setEvents(events, 1.0f, error)) return false;
    const FFResult result = session_.processFrameInputs(instance_, inputs.data(), static_cast<uint32_t>(inputs.size()));
    // The events are lowered before the draw result is looked at, so a failed frame does not leave
    // them raised.
    if (!setEvents(events, 0.0f, error)) return false;  // an event lasts one frame
    if (result != FF_SUCCESS) {
        *error = "the plugin failed to process the frame";
        return false;
    }
    return true;
}

Picture ClipRenderer::read(OutputAlpha alpha) const {
    // The floats are read in the size given to begin, and the instance must still exist. The
    // plugin's colours are taken as premultiplied: Straight divides the alpha out again, and the
    // other choice lays the picture over black.
    const std::vector<float> rgba = session_.output(instance_).readRgbaF();
    return alpha == OutputAlpha::Straight ? unpremultiply(rgba, outputWidth_, outputHeight_)
                                          : overBlack(rgba, outputWidth_, outputHeight_);
}

std::vector<Assignment> ClipRenderer::values(const std::vector<Parameter>& table) const {
    std::vector<Assignment> out;
    for (const Parameter& p : table) {
        // Asks the instance for its present values instead of repeating the assignments, so
        // parameters that were never set are included too. The result is in table order and can go
        // straight to savePreset.
        const FFMixed value = session_.plugin().getParameter(instance_, p.index);
        if (isTextType(p.type)) {
            // A null text answer is stored as an empty string, so each parameter of the table gets
            // exactly one entry.
            const OptionalText t = text(static_cast<const char*>(value.PointerValue));
            out.push_back(Assignment{p.index, true, 0.0f, t.value_or("")});
        } else {
            out.push_back(Assignment{p.index, false, ffToFloat(value), {}});
        }
    }
    return out;
}

void ClipRenderer::end() {
    // The instance goes before the textures it was handed as inputs. Clearing the pointer and the
    // lists makes a second call do nothing, which begin relies on when it calls this on a fresh
    // renderer.
    if (instance_ != nullptr) session_.deinstantiate(instance_);
    instance_ = nullptr;
    for (host::InputTexture& texture : textures_) texture.release();
    textures_.clear();
    inputSizes_.clear();
}

}  // namespace tools
