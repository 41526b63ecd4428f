// An FFGL effect that crashes (a write through a null pointer) in instantiate (18), and answers
// everything before it like a plain effect of one standard parameter "Level", so that info,
// render and gallery all get as far as creating an instance.
#include "ffgl/FFGLTypes.h"

#include <cstring>

#ifdef _WIN32
#define EXPORT extern "C" __declspec(dllexport)
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

FFPluginInfo gInfo = {2, 1, {'C', 'R', 'S', 'H'}, "Crashing Module", FF_EFFECT};

FFMixed fail() { return ffUInt(FF_FAIL); }

// A real write through a null pointer, not reported first by the undefined-behaviour sanitizer.
__attribute__((no_sanitize("undefined"))) void crash() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

EXPORT FFMixed plugMain(uint32_t code, FFMixed input, void*) {
    switch (code) {
    case FF_GET_INFO: return ffPointer(&gInfo);
    case FF_INITIALISE_V2:
    case FF_DEINITIALISE: return ffUInt(FF_SUCCESS);
    case FF_GET_NUM_PARAMETERS: return ffUInt(1);
    case FF_GET_PARAMETER_NAME: return input.UIntValue == 0 ? ffPointer("Level") : fail();
    case FF_GET_PARAMETER_TYPE: return input.UIntValue == 0 ? ffUInt(FF_TYPE_STANDARD) : fail();
    case FF_GET_PARAMETER_DEFAULT: return input.UIntValue == 0 ? ffFloat(0.5f) : fail();
    case FF_GET_RANGE: {
        auto* range = static_cast<FFGetRange*>(input.PointerValue);
        if (range == nullptr || range->ParameterNumber != 0) return fail();
        range->min = 0.0f;
        range->max = 1.0f;
        return ffUInt(FF_SUCCESS);
    }
    case FF_INSTANTIATE_GL: crash(); return fail();
    default: return fail();
    }
}
