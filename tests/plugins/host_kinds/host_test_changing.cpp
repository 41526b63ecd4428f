// A source whose parameters change as it runs, as a module of the newer interface may: switching
// "Mode" hides "Detail", renames "Amount" and swaps the labels of "Palette"; "Frames" is counted up
// by the module itself every frame. Each change raises its parameter event (code 46). It also has
// groups, separators and a thumbnail. It shows its values as the bands of band_code::changing.
#include <new>
#include <vector>

#include "ffgl/FFGLPlugin.h"
#include "ffgl/FFGLPluginInfo.h"
#include "tests/plugins/host_kinds/band_drawing.h"

namespace {

enum Param : uint32_t { kMode, kDetail, kAmount, kPalette, kFrames, kCount };

using Elements = std::vector<CFFGLPluginManager::ParamElement>;
const Elements kCalmPalette = {{"Blue", 0.0f}, {"Green", 1.0f}};
const Elements kWildPalette = {{"Red", 0.0f}, {"Orange", 1.0f}, {"Yellow", 2.0f}};

// 4 x 2 pixels: red, green, blue, white over black, grey, half-transparent white, clear.
// 0xRRGGBBAA words: red, green, blue, white; black, grey, half-transparent white, clear.
std::vector<uint32_t> thumbnailPixels() {
    return {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu, 0x000000FFu, 0x808080FFu, 0xFFFFFF80u, 0x00000000u};
}

class TestChanging : public CFFGLPlugin {
public:
    TestChanging() : CFFGLPlugin(false) {
        SetMinInputs(0);
        SetMaxInputs(0);
        SetOptionParamInfo(kMode, "Mode", 2, 0.0f);
        SetParamElementInfo(kMode, 0, "Calm", 0.0f);
        SetParamElementInfo(kMode, 1, "Wild", 1.0f);
        SetParamInfo(kDetail, "Detail", FF_TYPE_STANDARD, 0.5f);
        SetParamVisibility(kDetail, false);  // the default mode is Calm
        SetParamInfo(kAmount, "Amount", FF_TYPE_STANDARD, 0.5f);
        SetParamDisplayName(kAmount, "Amount (calm)");
        SetOptionParamInfo(kPalette, "Palette", 2, 0.0f);
        SetParamElements(kPalette, kCalmPalette);
        SetParamElementSeparators(kPalette, {1});
        SetParamInfo(kFrames, "Frames", FF_TYPE_INTEGER, 0.0f);
        SetParamRange(kFrames, 0.0f, 1e6f);
        for (uint32_t p : {kMode, kPalette}) SetParamGroup(p, "Look");
        for (uint32_t p : {kDetail, kAmount, kFrames}) SetParamGroup(p, "Motion");
        SetThumbnail(4, 2, thumbnailPixels());
        values_[kDetail] = values_[kAmount] = 0.5f;
    }

    FFResult SetFloatParameter(uint32_t index, float value) override {
        if (index >= kCount) return FF_FAIL;
        values_[index] = value;
        if (index == kMode) follow(value >= 0.5f);
        return FF_SUCCESS;
    }

    float GetFloatParameter(uint32_t index) override { return index < kCount ? values_[index] : 0.0f; }

    FFResult ProcessOpenGL(const FFGLFrame*) override {
        values_[kFrames] += 1.0f;
        RaiseParamEvent(kFrames, FF_EVENT_FLAG_VALUE);
        using namespace band_code;
        std::vector<uint32_t> numbers(changing::kBands);
        numbers[changing::kMode] = numberOf(values_[kMode] * 1000.0f);
        numbers[changing::kPalette] = numberOf(values_[kPalette] * 1000.0f);
        numbers[changing::kFrames] = numberOf(values_[kFrames]);
        host_kinds::drawBands(currentViewport, host_kinds::coloursOf(numbers));
        return FF_SUCCESS;
    }

private:
    // Wild shows everything and offers hotter colours; Calm hides the detail.
    void follow(bool wild) {
        SetParamVisibility(kDetail, wild);
        SetParamDisplayName(kAmount, wild ? "Amount (wild)" : "Amount (calm)");
        SetParamElements(kPalette, wild ? kWildPalette : kCalmPalette);
        SetParamElementSeparators(kPalette, {wild ? 2u : 1u});
    }

    float values_[kCount] = {};
};

FFResult createTestChanging(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) TestChanging();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createTestChanging, "HTCH", "Test Changing", 2, 1, 1, 0, FF_SOURCE,
                                    "Parameters that change as it runs, raising parameter events",
                                    "Glintary host-kind test module");

}  // namespace
