// An FFGL source of one standard parameter "Level" that declares no range (code 41 fails), as older
// modules do: it fills its viewport with grey of that level, so a picture shows the value it got.
#include "ffgl/FFGLTypes.h"

#include <GL/gl.h>

#ifdef _WIN32
#define EXPORT extern "C" __declspec(dllexport)
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

FFPluginInfo gInfo = {2, 1, {'R', 'N', 'G', 'L'}, "Rangeless Level", FF_SOURCE};

struct Instance {
    float level = 0.5f;
};

FFMixed fail() { return ffUInt(FF_FAIL); }

// Grey of the level over the bound framebuffer's viewport, the clear colour left as it was.
FFMixed draw(const Instance& instance) {
    GLfloat previous[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glClearColor(instance.level, instance.level, instance.level, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
    return ffUInt(FF_SUCCESS);
}

}  // namespace

EXPORT FFMixed plugMain(uint32_t code, FFMixed input, void* instanceId) {
    auto* instance = static_cast<Instance*>(instanceId);
    switch (code) {
    case FF_GET_INFO: return ffPointer(&gInfo);
    case FF_INITIALISE_V2:
    case FF_DEINITIALISE: return ffUInt(FF_SUCCESS);
    case FF_GET_NUM_PARAMETERS: return ffUInt(1);
    case FF_GET_PARAMETER_NAME: return input.UIntValue == 0 ? ffPointer("Level") : fail();
    case FF_GET_PARAMETER_TYPE: return input.UIntValue == 0 ? ffUInt(FF_TYPE_STANDARD) : fail();
    case FF_GET_PARAMETER_DEFAULT: return input.UIntValue == 0 ? ffFloat(0.5f) : fail();
    case FF_INSTANTIATE_GL: return ffPointer(new Instance);
    case FF_DEINSTANTIATE_GL: delete instance; return ffUInt(FF_SUCCESS);
    case FF_SET_PARAMETER: {
        const auto* set = static_cast<const FFSetParameter*>(input.PointerValue);
        if (instance == nullptr || set == nullptr || set->ParameterNumber != 0) return fail();
        instance->level = ffToFloat(set->NewParameterValue);
        return ffUInt(FF_SUCCESS);
    }
    case FF_GET_PARAMETER: return instance != nullptr && input.UIntValue == 0 ? ffFloat(instance->level) : fail();
    case FF_PROCESS_OPENGL: return instance != nullptr ? draw(*instance) : fail();
    default: return fail();
    }
}
