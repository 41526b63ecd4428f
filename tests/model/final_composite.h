// The final program "glintary-final": dots, sparkles, rim light, bloom,
// rays, halo ring, mix with the source and the premultiplied alpha output.
#pragma once

#include "tests/model/sampling.h"
#include "tests/model/vertex.h"

namespace model {

// Every uniform of the final program, under its GLSL name without the "u" prefix.
struct FinalUniforms {
    Vec2 maxUV{1.0f, 1.0f};          // uMaxUV: used fraction of the input texture
    Vec2 res{1.0f, 1.0f};            // uRes: output size in pixels (W, H)
    Vec2 cellPx{2.0f, 2.0f};         // uCellPx: output pixels per cell (g, g)
    IVec2 cells{1, 1};               // uCells_: cell map size (columns, rows)
    int shape = 0;                   // uShape: 0 Square, 1 Round, 2 Diamond, 3 Plus (others: Square)
    float gap = 0.3f;                // uGap
    float bright = 1.0f;             // uBright
    float contrast = 1.6f;           // uContrast
    float thresh = 0.08f;            // uThresh
    float dark = 0.2f;               // uDark
    int palette = 0;                 // uPalette: 0..9 (others: Custom)
    Vec3 colA{0.3f, 0.4f, 1.0f};     // uColA
    Vec3 colB{1.0f, 1.0f, 1.0f};     // uColB
    float hue = 0.0f;                // uHue (turns)
    float sparkle = 0.35f;           // uSparkle
    float sparkSize = 1.0f;          // uSparkSize
    float twinkle = 1.0f;            // uTwinkle
    int sparkColor = 0;              // uSparkColor: 0 Palette, 1 White, 2 Gold, 3 Random (others: Random)
    float bloomAmt = 0.35f;          // uBloomAmt
    float rim = 0.35f;               // uRim
    Vec3 rimCol{1.0f, 0.85f, 0.8f};  // uRimCol
    float raysAmt = 0.0f;            // uRaysAmt
    float halo = 0.0f;               // uHalo
    Vec3 haloP{0.5f, 0.42f, 0.42f};  // uHaloP: (centre x, centre y (y down), radius) as fractions
    float mix = 0.0f;                // uMix
    int alphaMode = 0;               // uAlphaMode: 0 Follow Input, others Dots Only
    float time = 0.0f;               // uTime (seconds)
};

// The four samplers: uIn (unit 0), uCells (unit 1, read with texelFetch only), uBloom (unit 2),
// uRays (unit 3). A TextureRef without image is texture 0 and reads (0, 0, 0, 1).
struct FinalTextures {
    TextureRef input;
    const Image* cells = nullptr;
    TextureRef bloom;
    TextureRef rays;
};

// Everything one fragment computes, stage by stage, for comparisons of single features.
struct FinalPixel {
    // stage 1: addressing
    Vec2 uv, pix;  // vUV, vPix
    Vec2 cf;       // pix / uCellPx: position in cell units, y down
    IVec2 ci;      // cell index (y down)
    IVec2 cmap;    // cell map texel of that cell (y up)
    // stages 2-4: the dot
    Vec4 cell;       // cellAt(cmap)
    float lum = 0;   // cellLum(cell)
    float jit = 0;   // hash12(ci + 0.5)
    float mask = 0;  // dotMask(fract(cf))
    Vec3 base;       // the dot's base colour (palette, or the cell's own colour for "Original")
    Vec3 dotColor;   // col after stage 4 (dot plus dark dot)
    // stage 5
    Vec3 sparkles;       // sum of the sparkle terms added to col
    int sparklesOn = 0;  // how many of the nine neighbour cells carried a sparkle (on > 0)
    // stage 6
    float rimEdge = 0;  // e, the luminance edge strength (0 when the stage is off)
    Vec3 rim;           // rim term added to col
    // stage 7
    Vec3 bloom, rays;  // bloom and rays terms added to col
    // stage 8
    float haloR = 0, ring = 0, glitter = 0;  // r, ring and glit (0 when the stage is off)
    Vec3 halo;                               // halo term added to col
    Vec3 col;                                // accumulated colour after stage 8
    // stages 9-10
    Vec4 src;         // texture(uIn, vUV * uMaxUV)
    Vec3 rgb;         // after the mix
    float m = 0;      // brightest channel, clamped to 0..1
    float alpha = 0;  // output alpha
    Vec4 out;         // fragColor
    // Smallest distance, in hash units, between a hash and the edge of a step() that decided
    // something for this pixel (sparkle on/off of the nine neighbours with nl > 0, halo glitter);
    // +infinity when none. GPU hashes differ by up to ~0.006 (docs/llvmpipe.md, "Hashes"), so a
    // pixel with a small margin may legitimately switch a sparkle or a glitter block.
    float hashMargin = INFINITY;
};

// ---- the program's own functions ----

// cellAt: the cell map texel at c, c clamped on each axis to 0 .. uCells_ - 1.
Vec4 cellAt(const FinalUniforms& u, const Image& cells, IVec2 c);
// cellLum: luma, minus the threshold, scaled to 0..1, raised to 1 / contrast.
float cellLum(const FinalUniforms& u, Vec4 s);
// palette: the colour of level v (clamped to 0..1), jitter for Galaxy and Rainbow, hue shift.
Vec3 palette(const FinalUniforms& u, float v, float jitter);
// dotMask: the dot's coverage at position f inside the cell (0..1 per axis, y down).
float dotMask(const FinalUniforms& u, Vec2 f);

// The whole fragment with its breakdown.
FinalPixel finalFragment(const FinalUniforms& u, const FinalTextures& t, const Fragment& frag);
// The fragment of output pixel (x, y), GL row from the bottom, of the uRes-sized output.
FinalPixel finalPixel(const FinalUniforms& u, const FinalTextures& t, int x, int y);
// The whole output, res.x x res.y, float RGBA as the program writes it.
Image renderFinalProgram(const FinalUniforms& u, const FinalTextures& t);

}  // namespace model
