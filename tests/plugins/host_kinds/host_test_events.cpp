// A source with an event, a file and a text parameter. It shows whether the event is on in this
// frame and the texts it holds: the bands of band_code::events. Each time the event goes on it
// says so in the host's log, numbered ("Test Events: flash 1", ...).
#include <new>
#include <string>

#include "ffgl/FFGLHostLog.h"
#include "ffgl/FFGLPlugin.h"
#include "ffgl/FFGLPluginInfo.h"
#include "tests/plugins/host_kinds/band_drawing.h"

namespace {

// The order fixes the parameter indices, and kCount sizes texts_.
enum Param : uint32_t { kFlash, kPicture, kCaption, kCount };

class TestEvents : public CFFGLPlugin {
public:
    TestEvents() : CFFGLPlugin(false) {
        SetMinInputs(0);
        SetMaxInputs(0);
        SetParamInfo(kFlash, "Flash", FF_TYPE_EVENT, 0.0f);
        SetTextParamInfo(kPicture, "Picture", FF_TYPE_FILE, "");
        SetFileParamExtensions(kPicture, {"png", "jpg", "jpeg"});
        SetTextParamInfo(kCaption, "Caption", FF_TYPE_TEXT, "hello");
    }

    FFResult SetFloatParameter(uint32_t index, float value) override {
        if (index != kFlash) return FF_FAIL;
        if (value == 1.0f && flash_ != 1.0f)
            ffgl::hostLog(("Test Events: flash " + std::to_string(++flashes_)).c_str());
        flash_ = value;
        return FF_SUCCESS;
    }

    float GetFloatParameter(uint32_t index) override { return index == kFlash ? flash_ : 0.0f; }

    FFResult SetTextParameter(uint32_t index, const char* text) override {
        if (index != kPicture && index != kCaption) return FF_FAIL;
        // Null is stored as empty text, because assigning a null pointer to a std::string is
        // undefined. The text is copied, so the caller's buffer may go after the call.
        texts_[index] = text != nullptr ? text : "";
        return FF_SUCCESS;
    }

    const char* GetTextParameter(uint32_t index) override {
        // The pointer leads into the stored string: it holds until that parameter is set again or
        // the instance is destroyed.
        return index == kPicture || index == kCaption ? texts_[index].c_str() : "";
    }

    FFResult ProcessOpenGL(const FFGLFrame*) override {
        using namespace band_code;
        std::vector<uint32_t> numbers(events::kBands);
        // Compared exactly, so 1.0 gives a white band while 0.5 gives black. Drawing does not
        // reset flash_; the band stays white until the host sends another value.
        numbers[events::kFlash] = flash_ == 1.0f ? kMask : 0u;
        // Equal texts give equal numbers, but a 24-bit hash can also coincide for different ones,
        // so a match is strong evidence and not proof.
        numbers[events::kPicture] = hashText(texts_[kPicture]);
        numbers[events::kCaption] = hashText(texts_[kCaption]);
        host_kinds::drawBands(currentViewport, host_kinds::coloursOf(numbers));
        return FF_SUCCESS;
    }

private:
    float flash_ = 0.0f;
    int flashes_ = 0;
    std::string texts_[kCount];  // by parameter index; the event's slot stays empty
};

FFResult createTestEvents(CFFGLPlugin** instance) {
    if (instance == nullptr) return FF_FAIL;
    *instance = new (std::nothrow) TestEvents();
    return *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo kRegistration(createTestEvents, "HTEV", "Test Events", 2, 1, 1, 0, FF_SOURCE,
                                    "Shows its event, file and text parameters as bands",
                                    "Glintary host-kind test module");

}  // namespace
