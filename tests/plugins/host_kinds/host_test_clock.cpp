// A source that follows the host's clock and shows what the host told it about time, tempo, the
// audio rate and itself, and how many frames it drew: the bands of band_code::clock.
#include <new>
#include <string>

#include "ffgl/FFGLPlugin.h"
#include "ffgl/FFGLPluginInfo.h"
#include "tests/plugins/host_kinds/band_drawing.h"

namespace {

// The setters only store what the host last sent; ProcessOpenGL turns it into bands, so a value
// shows from the next frame drawn.
class TestClock : public CFFGLPlugin {
public:
    TestClock() : CFFGLPlugin(false) {
        SetMinInputs(0);
        SetMaxInputs(0);
        SetTimeSupported(true);
    }

    FFResult SetTime(double seconds) override {
        seconds_ = seconds;
        return FF_SUCCESS;
    }

    void SetBeatInfo(float bpm, float barPhase) override {
        bpm_ = bpm;
        barPhase_ = barPhase;
    }

    void SetHostInfo(const char* name, const char* version) override {
        // Null parts count as empty but the space stays: "Host" and "1.0" are hashed as "Host
        // 1.0". Only the hash is kept, so the host's strings need not outlive the call.
        const std::string text = std::string(name != nullptr ? name : "") + " " + (version != nullptr ? version : "");
        hostInfo_ = band_code::hashText(text);
    }

    void SetSampleRate(uint32_t rate) override { sampleRate_ = rate; }

    FFResult ProcessOpenGL(const FFGLFrame*) override {
        using namespace band_code;
        // Counted before drawing, so the first frame shows 1.
        ++frames_;
        std::vector<uint32_t> numbers(clock::kBands);
        // 1.5 seconds shows 1500; numberOf wraps to 0 at 16777216 ms, after about 4.66 hours.
        numbers[clock::kMilliseconds] = numberOf(seconds_ * 1000.0);
        // Widened to double first, so the product is not rounded to float: 120.5 shows 12050.
        numbers[clock::kCentiBpm] = numberOf(double(bpm_) * 100.0);
        numbers[clock::kBarPhase] = numberOf(double(barPhase_) * 10000.0);
        // Keeps the low 24 bits, all a band can carry; 48000 fits unchanged.
        numbers[clock::kSampleRate] = sampleRate_ & kMask;
        numbers[clock::kHostInfo] = hostInfo_;
        numbers[clock::kFrames] = frames_ & kMask;
        host_kinds::drawBands(currentViewport, host_kinds::coloursOf(numbers));
        return FF_SUCCESS;
    }

private:
    double seconds_ = 0.0;
    float bpm_ = 0.0f;
    float barPhase_ = 0.0f;
    uint32_t sampleRate_ = 0;
    // Already folded to 24 bits by hashText, so it needs no mask when shown.
    uint32_t hostInfo_ = 0;
    uint32_t frames_ = 0;
};

FFResult createTestClock(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) TestClock();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createTestClock, "HTCK", "Test Clock", 2, 1, 1, 0, FF_SOURCE,
                                    "Shows the host's time, tempo, audio rate and name as bands",
                                    "Glintary host-kind test module");

}  // namespace
