// A source with a buffer parameter that asks its host for an audio spectrum (usage FFT) of
// band_code::spectrum::kBins bins. It shows where the spectrum peaks: the bands of
// band_code::spectrum.
#include <new>
#include <vector>

#include "ffgl/FFGLPlugin.h"
#include "ffgl/FFGLPluginInfo.h"
#include "tests/plugins/host_kinds/band_drawing.h"

namespace {

constexpr uint32_t kSpectrum = 0;

class TestSpectrum : public CFFGLPlugin {
public:
    TestSpectrum() : CFFGLPlugin(false) {
        SetMinInputs(0);
        SetMaxInputs(0);
        SetBufferParamInfo(kSpectrum, "Spectrum", band_code::spectrum::kBins, FF_USAGE_FFT);
    }

    FFResult ProcessOpenGL(const FFGLFrame*) override {
        using namespace band_code;
        // The host writes the values into this instance's record (code 37).
        const std::vector<ParamElement>& bins = FindParamInfo(kSpectrum)->elements;
        uint32_t peak = 0;
        for (uint32_t k = 1; k < bins.size(); ++k)
            if (bins[k].value > bins[peak].value) peak = k;
        std::vector<uint32_t> numbers(spectrum::kBands);
        numbers[spectrum::kPeakBin] = peak;
        numbers[spectrum::kPeakValue] = bins.empty() ? 0u : numberOf(bins[peak].value * 1000.0f);
        numbers[spectrum::kElements] = static_cast<uint32_t>(bins.size());
        host_kinds::drawBands(currentViewport, host_kinds::coloursOf(numbers));
        return FF_SUCCESS;
    }
};

FFResult createTestSpectrum(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) TestSpectrum();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createTestSpectrum, "HTSP", "Test Spectrum", 2, 1, 1, 0, FF_SOURCE,
                                    "Shows where the audio spectrum its host sends peaks",
                                    "Glintary host-kind test module");

}  // namespace
