/*
 * Feeds audio spectra to a plugin's FFT buffers. find() builds the list of buffers that feed()
 * walks, so it has to run first for anything to be sent; open() is independent of it and decides
 * whether feed() reads audio or uses silence.
 */
#include "media/spectrum_feed.h"

#include <algorithm>

namespace tools {

namespace {

// A count this large is a broken answer, not a spectrum.
constexpr uint32_t kMaxBins = 1u << 16;

}  // namespace

bool SpectrumFeed::find(host::PluginModule& plugin) {
    buffers_.clear();
    const uint32_t count = plugin.numParameters();
    // FF_FAIL must be ruled out, or it would be taken for an enormous parameter count.
    for (uint32_t i = 0; count != FF_FAIL && i < count; ++i) {
        if (plugin.parameterType(i) != FF_TYPE_BUFFER || plugin.parameterUsage(i) != FF_USAGE_FFT) continue;
        const uint32_t bins = plugin.numElements(i);
        if (bins == 0 || bins == FF_FAIL || bins > kMaxBins) continue;
        Buffer b{i, std::make_unique<AudioSpectrum>(static_cast<int>(bins)), {}, {}};
        b.samples.resize(b.spectrum->windowSamples());
        b.magnitudes.resize(bins);
        buffers_.push_back(std::move(b));
    }
    // The widest window first: the reader keeps only the samples from the last window's start on.
    std::sort(buffers_.begin(), buffers_.end(),
              [](const Buffer& a, const Buffer& b) { return a.samples.size() > b.samples.size(); });
    return wanted();
}

bool SpectrumFeed::open(const std::string& path, std::string* error, const std::string& inputFormat) {
    // The old reader goes first, and the new one is stored only after it has started, so a failed
    // open leaves silence rather than the previous audio.
    reader_.reset();
    if (path.empty()) return true;
    auto reader = std::make_unique<AudioReader>();
    if (!reader->start(path, error, inputFormat)) return false;
    reader_ = std::move(reader);
    return true;
}

bool SpectrumFeed::feed(host::PluginModule& plugin, void* instance, double seconds, std::string* error) {
    bool ok = true;
    for (Buffer& b : buffers_) {
        const int count = static_cast<int>(b.samples.size());
        // When the audio fails, the reader is dropped and the loop carries on: this buffer and
        // those after it get the spectrum of silence, and the call returns false at the end. Later
        // calls find no reader and succeed with silence until open() is called again.
        if (reader_ && ok && !reader_->window(seconds, count, b.samples.data(), error)) {
            ok = false;
            reader_.reset();  // what is left is silence
        }
        if (!reader_) std::fill(b.samples.begin(), b.samples.end(), 0.0f);
        b.spectrum->compute(b.samples.data(), b.magnitudes.data());
        for (uint32_t k = 0; k < b.magnitudes.size(); ++k)
            if (plugin.setElementValue(instance, b.index, k, b.magnitudes[k]) != FF_SUCCESS) {
                *error = "the plugin refused element " + std::to_string(k) + " of buffer parameter " +
                         std::to_string(b.index);
                return false;
            }
    }
    return ok;
}

}  // namespace tools
