// A source with a parameter of every number-carrying control type: colour, integer, boolean, hue,
// saturation, brightness, alpha and position. It draws the values it holds as the bands of
// band_code::source, so a test reads back exactly what the host sent.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "ffgl/FFGLPlugin.h"
#include "ffgl/FFGLPluginInfo.h"
#include "tests/plugins/host_kinds/band_drawing.h"

namespace {

// These values index both kParams and values_, so a new parameter needs its place here and its row
// at the same position in the table.
enum Param : uint32_t { kRed, kGreen, kBlue, kSides, kOutline, kHue, kSaturation, kBrightness, kAlpha, kX, kY, kCount };

struct ParamSpec {
    const char* name;
    uint32_t type;
    float defaultValue;
};

// Row i describes parameter i. Too many rows fail to compile, but a missing one would leave a last
// entry with a null name.
constexpr std::array<ParamSpec, kCount> kParams = {{
    {"Red", FF_TYPE_RED, 1.0f},
    {"Green", FF_TYPE_GREEN, 0.5f},
    {"Blue", FF_TYPE_BLUE, 0.0f},
    {"Sides", FF_TYPE_INTEGER, 6.0f},
    {"Outline", FF_TYPE_BOOLEAN, 0.0f},
    {"Hue", FF_TYPE_HUE, 0.5f},
    {"Saturation", FF_TYPE_SATURATION, 1.0f},
    {"Brightness", FF_TYPE_BRIGHTNESS, 1.0f},
    {"Alpha", FF_TYPE_ALPHA, 1.0f},
    {"X", FF_TYPE_XPOS, 0.5f},
    {"Y", FF_TYPE_YPOS, 0.5f},
}};

// A colour channel as the band shows it: 0..1, NaN as 0.
float channel(float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; }

class TestSource : public CFFGLPlugin {
public:
    TestSource() : CFFGLPlugin(false) {
        SetMinInputs(0);
        SetMaxInputs(0);
        // Registration and the held value take the same default, so a frame drawn before the host
        // sets anything shows the declared defaults.
        for (uint32_t i = 0; i < kCount; ++i) {
            SetParamInfo(i, kParams[i].name, kParams[i].type, kParams[i].defaultValue);
            values_[i] = kParams[i].defaultValue;
        }
        SetParamRange(kSides, 3.0f, 12.0f);
    }

    FFResult SetFloatParameter(uint32_t index, float value) override {
        if (index >= kCount) return FF_FAIL;
        // Stored as received, without limiting it to the range, so GetFloatParameter returns what
        // was sent; limits apply only when drawing.
        values_[index] = value;
        return FF_SUCCESS;
    }

    float GetFloatParameter(uint32_t index) override { return index < kCount ? values_[index] : 0.0f; }

    FFResult ProcessOpenGL(const FFGLFrame*) override {
        using namespace band_code;
        std::vector<Colour> bands(source::kBands);
        // Goes in as a colour directly, so an 8-bit framebuffer rounds it, while a float one keeps
        // the fraction.
        bands[source::kColour] = Colour{channel(values_[kRed]), channel(values_[kGreen]), channel(values_[kBlue])};
        // Thousandths reveal a fractional value: 6 shows 6000, bytes 0, 23 and 112, while 6.5
        // would show 6500.
        bands[source::kSides] = colourOf(numberOf(double(values_[kSides]) * 1000.0));
        bands[source::kOutline] = colourOf(numberOf(double(values_[kOutline]) * 1000.0));
        // The defaults 0.5, 1 and 1 give bytes 128, 255 and 255, as 127.5 rounds up. Values
        // outside 0..1 are limited by byteOf, so they look like the nearest end.
        bands[source::kHsb] = colourOf(bytesOf(values_[kHue], values_[kSaturation], values_[kBrightness]));
        bands[source::kAlphaXy] = colourOf(bytesOf(values_[kAlpha], values_[kX], values_[kY]));
        host_kinds::drawBands(currentViewport, bands);
        return FF_SUCCESS;
    }

private:
    // Indexed by Param; the constructor replaces the zeros with the table's defaults.
    std::array<float, kCount> values_{};
};

FFResult createTestSource(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) TestSource();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createTestSource, "HTSR", "Test Source", 2, 1, 1, 0, FF_SOURCE,
                                    "Shows its parameters' values as bands", "Glintary host-kind test module");

}  // namespace
