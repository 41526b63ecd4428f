// Test-only entry points of the test plugin module, next to plugMain and SetLogCallback. Tests
// reach them through dlsym to steer the framework's seams and to look inside an instance.
#pragma once

#include <cstdint>

extern "C" {

struct FxTestSnapshot {
    int32_t outputWidth, outputHeight;
    double time;
    float deltaTime;
    float bpm, barPhase, beatFraction;
    double beatPosition, beatCount;
    int32_t beatChanged;
    int32_t lastQuarter;
    uint64_t frameCount;
    uint32_t inputTexture, inputWidth, inputHeight;
    float inputMaxU, inputMaxV;
    uint32_t hostFramebuffer;
    uint32_t vertexArray;
    double hostTime;
    int32_t glReady, glFailed;
    int32_t builds, releases, renders;
    int32_t textChanges;
};

using FxTestSnapshotFn = void (*)(void* instance, FxTestSnapshot* out);
using FxTestSetClockFn = void (*)(int32_t enabled, double seconds);
using FxTestSetLoaderFailureFn = void (*)(uint32_t glewError);
using FxTestSetBuildFailsFn = void (*)(int32_t fails);

}  // extern "C"

// Parameter indices of the test plugin.
namespace testplugin {
enum : uint32_t {
    kAmount = 0,  // float 0..1, default 0.5
    kSize = 1,    // float 4..64, default 24
    kShape = 2,   // option Square/Round/Diamond/Plus, default 2
    kTint = 3,    // colour 1.0 0.5 0.25 at 3, 4, 5
    kLabel = 6,   // text, default "hello"
    kSteps = 7,   // integer 0..10, default 3
    kDirty = 8,   // float 0..1, default 0; above 0.5 the render hook leaves GL state dirty
    kCount = 9,
};
}
