// A small effect for the tests: a few parameters of every kind, trivial GL hooks, and a render
// hook that can be told to leave the GL state dirty so the framework's reset is exercised.
#pragma once

#include "framework/FxPlugin.h"

class TestPlugin : public fx::FxPlugin {
public:
    TestPlugin();

    bool buildPrograms() override;
    void releaseGL() override;
    void renderFrame() override;
    void textParameterChanged(uint32_t index) override;

    // Process-wide switch of the test module: the next builds fail while it is set.
    static bool buildFails;

    int builds = 0;
    int releases = 0;
    int renders = 0;
    int textChanges = 0;

    // GL objects the hooks own, so a dirty frame has something real to leave bound.
    uint32_t program = 0;
    uint32_t texture = 0;
    uint32_t framebuffer = 0;
    uint32_t buffer = 0;
};
