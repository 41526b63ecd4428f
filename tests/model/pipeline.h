// The host side of one frame: cell size and grid, cell pass, glow size,
// blur chain, rays pass and the final composite with its uniform values.
#pragma once

#include <array>

#include "tests/model/blur.h"
#include "tests/model/cell.h"
#include "tests/model/final_composite.h"
#include "tests/model/rays.h"
#include "tests/model/sampling.h"

namespace model {

// The 32 FFGL parameter values, with the table's defaults. Options are stored as
// the host sends them (floats); the pipeline turns them into integers.
struct Params {
    float dotSize = 0.006f;            //  0 "Dot Size"
    float dotShape = 0.0f;             //  1 "Dot Shape" (option)
    float gap = 0.3f;                  //  2 "Gap"
    float brightness = 1.0f;           //  3 "Brightness"
    float contrast = 1.6f;             //  4 "Contrast"
    float threshold = 0.08f;           //  5 "Threshold"
    float darkDots = 0.2f;             //  6 "Dark Dots"
    float palette = 0.0f;              //  7 "Palette" (option)
    Vec3 colorA{0.3f, 0.4f, 1.0f};     //  8-10 "Color A"
    Vec3 colorB{1.0f, 1.0f, 1.0f};     // 11-13 "Color B"
    float hueShift = 0.0f;             // 14 "Hue Shift"
    float sparkles = 0.35f;            // 15 "Sparkles"
    float sparkleSize = 1.0f;          // 16 "Sparkle Size"
    float twinkleSpeed = 1.0f;         // 17 "Twinkle Speed"
    float sparkleColor = 0.0f;         // 18 "Sparkle Color" (option)
    float bloom = 0.35f;               // 19 "Bloom"
    float rimLight = 0.35f;            // 20 "Rim Light"
    Vec3 rimColor{1.0f, 0.85f, 0.8f};  // 21-23 "Rim Color"
    float lightRays = 0.0f;            // 24 "Light Rays"
    float raysX = 0.5f;                // 25 "Rays X"
    float raysY = 0.0f;                // 26 "Rays Y"
    float haloRing = 0.0f;             // 27 "Halo Ring"
    float haloSize = 0.42f;            // 28 "Halo Size"
    float haloY = 0.42f;               // 29 "Halo Y"
    float mixOriginal = 0.0f;          // 30 "Mix Original"
    float alpha = 0.0f;                // 31 "Alpha" (option)

    // The values by FFGL index 0..31, and back.
    std::array<float, 32> toFfgl() const;
    static Params fromFfgl(const std::array<float, 32>& v);
};

// The input picture as the host hands it: the allocated texture (level 0), the used size and
// the sampler state the host gave the texture (the effect never changes it).
struct InputPicture {
    Image texture;  // allocated size = texture.width x texture.height
    int usedWidth = 0;
    int usedHeight = 0;
    Sampler sampler{Filter::Linear, Wrap::ClampToEdge};

    // maxU / maxV: used size / allocated size in float32, 1 on an axis whose allocated size is 0.
    Vec2 maxUV() const;
    TextureRef ref() const { return TextureRef{&texture, sampler}; }
};

// ---- host-side quantities ----

// Option value to integer uniform: limited to +-1e8, rounded to nearest, halves away from zero.
int optionToInt(float v);
// Cell size c in output pixels: "Dot Size" * H in float32; 2 when not above 2 or not a number.
float cellSize(float dotSize, int H);
// Cell grid: (ceil(W / c), ceil(H / c)) in float32, truncated, clamped to 1..4096.
IVec2 cellGrid(int W, int H, float c);
// Glow size: gw = 480 for W >= 1920, 8 for W < 36, else W / 4; gh = round(H * gw / W) in
// double, halves away from zero, at least 8.
IVec2 glowSize(int W, int H);
// uTime: T modulo 1000 in double (sign of T), then to float.
float timeUniform(double T);
// The cell pass uniforms for an input of used size (inW, inH) on a W x H output with cell c.
CellUniforms cellPassUniforms(const InputPicture& in, int W, int H, float c);
// The final program's uniforms for the frame.
FinalUniforms finalUniforms(const Params& p, Vec2 maxUV, int W, int H, float c, IVec2 cells, double T);

// Everything a frame computes up to (not including) the final composite's output.
struct FramePrep {
    int W = 0, H = 0;
    float c = 2.0f;     // cell size, output pixels
    IVec2 cells{1, 1};  // cell grid = cell map size
    CellUniforms cellUniforms;
    Image cellMap;         // cell program output stored as RGBA8
    bool glowRan = false;  // "Bloom" > 0 or "Light Rays" > 0
    bool raysRan = false;  // glowRan and "Light Rays" > 0
    IVec2 glow{0, 0};      // glow size (only set when glowRan)
    std::array<BlurUniforms, 4> blurUniforms{};
    std::array<Image, 4> blurPasses;  // pass 1 (scratch), 2 (bloom), 3 (scratch), 4 (bloom), half floats
    RaysUniforms raysUniforms;
    Image rays;  // rays target, half floats (only when raysRan)
    FinalUniforms finalUniforms;

    const Image& bloom() const { return blurPasses[3]; }  // the bloom texture
    // The final program's samplers. The input must be the one the frame was prepared with.
    FinalTextures textures(const InputPicture& in) const;
};

// Steps 2 to 6 and the uniforms of step 7, for an input picture, parameters, output W x H and
// the frame clock T (seconds).
FramePrep prepareFrame(const InputPicture& in, const Params& p, int W, int H, double T);

// One output pixel (GL row y from the bottom) with its breakdown.
FinalPixel framePixel(const FramePrep& prep, const InputPicture& in, int x, int y);

// The whole frame.
struct FrameResult {
    FramePrep prep;
    Image output;  // W x H float RGBA as the final program writes it (no storage quantisation)
};
FrameResult renderFrame(const InputPicture& in, const Params& p, int W, int H, double T);

}  // namespace model
