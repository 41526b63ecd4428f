#include "media/spectrum_feed.h"

#include <algorithm>

namespace tools {

namespace {

// A count this large is a broken answer, not a spectrum.
constexpr uint32_t kMaxBins = 1u << 16;
constexpr int kDeviceKeep = 8192;   // samples of the device kept: the window of the live window's widest buffer
constexpr int kDeviceChunk = 1024;  // samples read from the device at a time

}  // namespace

std::vector<FftBuffer> findFftBuffers(host::PluginModule& plugin) {
    std::vector<FftBuffer> out;
    const uint32_t count = plugin.numParameters();
    for (uint32_t i = 0; count != FF_FAIL && i < count; ++i) {
        if (plugin.parameterType(i) != FF_TYPE_BUFFER || plugin.parameterUsage(i) != FF_USAGE_FFT) continue;
        const uint32_t bins = plugin.numElements(i);
        if (bins != 0 && bins != FF_FAIL && bins <= kMaxBins) out.push_back({i, bins});
    }
    return out;
}

SpectrumFeed::~SpectrumFeed() { stopDevice(); }

void SpectrumFeed::stopDevice() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();  // a running device hands its next chunk within ms
    stop_ = false;
    latest_.clear();
}

void SpectrumFeed::useFile(const std::string& path) {
    stopDevice();
    file_ = path;
    device_ = opened_ = failed_ = false;
    reader_.reset();
}

void SpectrumFeed::useDevice() {
    useFile("");
    device_ = true;
}

bool SpectrumFeed::open(std::string* error) {
    if (device_ || file_.empty() || opened_) return !failed_;
    opened_ = true;
    reader_ = std::make_unique<AudioReader>();
    if (reader_->start(file_, error)) return true;
    failed_ = true;
    reader_.reset();
    return false;
}

void SpectrumFeed::report(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = line;
}

std::string SpectrumFeed::takeStatus() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(status_);
    return out;
}

void SpectrumFeed::readDevice() {
    AudioReader reader;
    std::string why;
    bool started = false;
    for (const char* format : {"pulse", "alsa"}) {
        std::string error;
        started = reader.start("default", &error, format);
        if (started) break;
        why += (why.empty() ? "" : "; ") + std::string(format) + ": " + error;
    }
    if (!started) return report("no audio input: " + why);
    std::vector<float> chunk(kDeviceKeep);
    // Each round waits for the device's next chunk, so the thread runs at the device's pace.
    for (int64_t end = kDeviceChunk; !stop_; end += kDeviceChunk) {
        std::string error;
        if (!reader.window(static_cast<double>(end) / kAudioRate, kDeviceKeep, chunk.data(), &error))
            return report("audio input ended: " + error);
        std::lock_guard<std::mutex> lock(mutex_);
        latest_ = chunk;
    }
}

bool SpectrumFeed::readFile(double seconds, std::string* error) {
    if (file_.empty() || failed_) return true;
    if (!open(error)) return false;
    if (reader_->window(seconds, static_cast<int>(samples_.size()), samples_.data(), error)) return true;
    failed_ = true;  // what is left is silence
    reader_.reset();
    std::fill(samples_.begin(), samples_.end(), 0.0f);
    return false;
}

bool SpectrumFeed::spectra(double seconds, const std::vector<uint32_t>& bins, std::vector<std::vector<float>>* out,
                           std::string* error) {
    out->resize(bins.size());
    if (bins.empty()) return true;
    // One read of the widest window: every narrower one is its tail, so no buffer's window is
    // cut by the reader dropping the samples before another's.
    const uint32_t widest = *std::max_element(bins.begin(), bins.end());
    samples_.assign(2 * static_cast<std::size_t>(widest), 0.0f);
    bool ok = true;
    if (device_) {
        if (!opened_) thread_ = std::thread(&SpectrumFeed::readDevice, this);
        opened_ = true;
        std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t n = std::min(latest_.size(), samples_.size());
        std::copy(latest_.end() - static_cast<std::ptrdiff_t>(n), latest_.end(),
                  samples_.end() - static_cast<std::ptrdiff_t>(n));
    } else {
        ok = readFile(seconds, error);
    }
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const uint32_t n = bins[i];
        (*out)[i].resize(n);
        if (n == 0) continue;  // a buffer without elements hears nothing
        std::unique_ptr<AudioSpectrum>& plan = plans_[n];
        if (!plan) plan = std::make_unique<AudioSpectrum>(static_cast<int>(n));
        plan->compute(samples_.data() + samples_.size() - plan->windowSamples(), (*out)[i].data());
    }
    return ok;
}

}  // namespace tools
