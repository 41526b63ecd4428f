// The smallest effect on our framework: one program that copies the input to the output. The
// benchmarks set its cost per frame next to Glintary's, so the framework's fixed share shows.
#pragma once

#include "framework/FxPlugin.h"
#include "gl/ShaderProgram.h"

class Passthrough : public fx::FxPlugin {
public:
    Passthrough();

    bool buildPrograms() override;
    void releaseGL() override;
    void renderFrame() override;

private:
    fx::ShaderProgram copy_;
};
