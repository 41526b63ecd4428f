// One frame on the host side, in the order the effect runs them.
#include "tests/model/pipeline.h"

#include <algorithm>
#include <cmath>

namespace model {

// Turns a parameter set, an input picture, an output size and a time into the uniforms,
// intermediate images and final pixels of a frame. prepareFrame derives the cell grid, runs the
// cell pass and, when wanted, the glow passes, and stores their results in a FramePrep.
// renderFrame and framePixel hand that FramePrep to the final program, for the whole output or for
// a single pixel. toFfgl and fromFfgl share one fixed order of 32 floats, so they must change
// together.
std::array<float, 32> Params::toFfgl() const {
    return {dotSize,     dotShape,     gap,          brightness, contrast, threshold,  darkDots,    palette,
            colorA.x,    colorA.y,     colorA.z,     colorB.x,   colorB.y, colorB.z,   hueShift,    sparkles,
            sparkleSize, twinkleSpeed, sparkleColor, bloom,      rimLight, rimColor.x, rimColor.y,  rimColor.z,
            lightRays,   raysX,        raysY,        haloRing,   haloSize, haloY,      mixOriginal, alpha};
}

// Values are copied raw: options stay floats here and are rounded only in finalUniforms.
Params Params::fromFfgl(const std::array<float, 32>& v) {
    Params p;
    p.dotSize = v[0];
    p.dotShape = v[1];
    p.gap = v[2];
    p.brightness = v[3];
    p.contrast = v[4];
    p.threshold = v[5];
    p.darkDots = v[6];
    p.palette = v[7];
    p.colorA = Vec3(v[8], v[9], v[10]);
    p.colorB = Vec3(v[11], v[12], v[13]);
    p.hueShift = v[14];
    p.sparkles = v[15];
    p.sparkleSize = v[16];
    p.twinkleSpeed = v[17];
    p.sparkleColor = v[18];
    p.bloom = v[19];
    p.rimLight = v[20];
    p.rimColor = Vec3(v[21], v[22], v[23]);
    p.lightRays = v[24];
    p.raysX = v[25];
    p.raysY = v[26];
    p.haloRing = v[27];
    p.haloSize = v[28];
    p.haloY = v[29];
    p.mixOriginal = v[30];
    p.alpha = v[31];
    return p;
}

// Share of the allocated texture that holds the picture: 1280 used of 2048 gives 0.625. An axis
// with no allocation gives 1 instead of dividing by zero.
Vec2 InputPicture::maxUV() const {
    const float u = texture.width > 0 ? static_cast<float>(usedWidth) / static_cast<float>(texture.width) : 1.0f;
    const float v = texture.height > 0 ? static_cast<float>(usedHeight) / static_cast<float>(texture.height) : 1.0f;
    return Vec2(u, v);
}

int optionToInt(float v) {
    // NaN would pass through the clamp unchanged, and converting it to int is undefined.
    if (std::isnan(v)) return 0;
    // Keeps huge and infinite values inside the int range: 1e12 becomes 100000000.
    const float limited = std::clamp(v, -1.0e8f, 1.0e8f);
    return static_cast<int>(std::round(limited));  // std::round: halves away from zero
}

// The floor of 2 pixels also keeps the later divisions by c valid. 0.006 at height 1080 gives
// 6.48; 0.0015 at 720 gives 1.08, raised to 2.
float cellSize(float dotSize, int H) {
    const float c = dotSize * static_cast<float>(H);
    return (c > 2.0f) ? c : 2.0f;  // also catches NaN
}

IVec2 cellGrid(int W, int H, float c) {
    auto count = [c](int n) {
        // Rounding up counts a cell cut off by the output's edge: 1281 / 2 = 640.5 gives 641.
        const float q = std::ceil(static_cast<float>(n) / c);
        const float limited = std::clamp(q, 1.0f, 4096.0f);  // clamp before the int conversion
        return static_cast<int>(limited);
    };
    return IVec2(count(W), count(H));
}

IVec2 glowSize(int W, int H) {
    int gw;
    if (W >= 1920)
        gw = 480;
    else if (W < 36)
        gw = 8;
    else
        gw = W / 4;
    // The height follows the chosen width to keep the aspect ratio, then is held at 8 or more: 35
    // x 20 gives 4.57, rounded to 5, raised to 8. W must not be zero.
    int gh = static_cast<int>(std::round(static_cast<double>(H) * gw / W));
    return IVec2(gw, std::max(gh, 8));
}

// The wrap happens in double, before narrowing, so a large T keeps its fraction: 2500.25 gives
// 500.25. fmod keeps the sign, so -0.5 stays -0.5.
float timeUniform(double T) { return static_cast<float>(std::fmod(T, 1000.0)); }

CellUniforms cellPassUniforms(const InputPicture& in, int W, int H, float c) {
    CellUniforms u;
    u.maxUV = in.maxUV();
    // Held at 1 or more, unlike cellPx: a used width of 0 gives inRes.x = 1 but cellPx.x = 0.
    u.inRes = Vec2(static_cast<float>(std::max(in.usedWidth, 1)), static_cast<float>(std::max(in.usedHeight, 1)));
    // the cell size in input pixels, from the raw input size
    u.cellPx = Vec2(static_cast<float>(in.usedWidth) * c / static_cast<float>(W),
                    static_cast<float>(in.usedHeight) * c / static_cast<float>(H));
    return u;
}

// Only the four option controls are rounded to ints, so a dot shape of 2.5 selects 3; the other
// controls pass through without a range check.
FinalUniforms finalUniforms(const Params& p, Vec2 maxUV, int W, int H, float c, IVec2 cells, double T) {
    FinalUniforms u;
    u.maxUV = maxUV;
    u.res = Vec2(static_cast<float>(W), static_cast<float>(H));
    u.cellPx = Vec2(c, c);
    u.cells = cells;
    u.shape = optionToInt(p.dotShape);
    u.gap = p.gap;
    u.bright = p.brightness;
    u.contrast = p.contrast;
    u.thresh = p.threshold;
    u.dark = p.darkDots;
    u.palette = optionToInt(p.palette);
    u.colA = p.colorA;
    u.colB = p.colorB;
    u.hue = p.hueShift;
    u.sparkle = p.sparkles;
    u.sparkSize = p.sparkleSize;
    u.twinkle = p.twinkleSpeed;
    u.sparkColor = optionToInt(p.sparkleColor);
    u.bloomAmt = p.bloom;
    u.rim = p.rimLight;
    u.rimCol = p.rimColor;
    u.raysAmt = p.lightRays;
    u.halo = p.haloRing;
    u.haloP = Vec3(0.5f, p.haloY, p.haloSize);  // always centred horizontally
    u.mix = p.mixOriginal;
    u.alphaMode = optionToInt(p.alpha);
    u.time = timeUniform(T);
    return u;
}

// The cell, bloom and rays references point into this object, so it must stay alive and in place
// while they are used.
FinalTextures FramePrep::textures(const InputPicture& in) const {
    const Sampler glowSampler{Filter::Linear, Wrap::ClampToEdge};
    FinalTextures t;
    t.input = in.ref();
    t.cells = &cellMap;
    if (glowRan) t.bloom = TextureRef{&blurPasses[3], glowSampler};  // else texture 0
    if (raysRan) t.rays = TextureRef{&rays, glowSampler};            // else texture 0
    return t;
}

FramePrep prepareFrame(const InputPicture& in, const Params& p, int W, int H, double T) {
    FramePrep f;
    f.W = W;
    f.H = H;

    // Steps 2 and 3: cell size from the output height, then the grid.
    f.c = cellSize(p.dotSize, H);
    f.cells = cellGrid(W, H, f.c);

    // Steps 4 and 5: the cell pass into an RGBA8 cell map of cols x rows.
    f.cellUniforms = cellPassUniforms(in, W, H, f.c);
    // Later stages must read the rounded values: a grey of 0.3 becomes 77/255.
    f.cellMap = quantizeRgba8(renderCellProgram(f.cellUniforms, in.ref(), f.cells.x, f.cells.y));

    // Step 6: the glow passes.
    f.glowRan = p.bloom > 0.0f || p.lightRays > 0.0f;
    // Rays are cast from the blurred image, so light rays alone also switch on the four blur
    // passes, even with bloom at 0.
    f.raysRan = f.glowRan && p.lightRays > 0.0f;
    if (f.glowRan) {
        f.glow = glowSize(W, H);
        const int gw = f.glow.x, gh = f.glow.y;
        const Sampler glowSampler{Filter::Linear, Wrap::ClampToEdge};  // RGBA16F targets
        const float fw = static_cast<float>(gw), fh = static_cast<float>(gh);
        // pass 1: bright-pass + horizontal blur of the used part of the input (its max UV)
        f.blurUniforms[0] = BlurUniforms{Vec2(1.0f / fw, 0.0f), 0.68f, in.maxUV()};
        // pass 2: vertical, threshold off; passes 3 and 4: twice the step, threshold stays off;
        // the glow targets are read whole
        f.blurUniforms[1] = BlurUniforms{Vec2(0.0f, 1.0f / fh), -1.0f, Vec2(1.0f, 1.0f)};
        f.blurUniforms[2] = BlurUniforms{Vec2(2.0f / fw, 0.0f), -1.0f, Vec2(1.0f, 1.0f)};
        f.blurUniforms[3] = BlurUniforms{Vec2(0.0f, 2.0f / fh), -1.0f, Vec2(1.0f, 1.0f)};
        for (int i = 0; i < 4; ++i) {
            // Each pass reads the stored result of the one before, so the passes must run in index
            // order.
            const TextureRef src = (i == 0) ? in.ref() : TextureRef{&f.blurPasses[i - 1], glowSampler};
            // Rounding to half floats matters: the blur weights sum to 0.9999994, which stores as
            // 1.0, so white stays white through all four passes.
            f.blurPasses[i] = quantizeHalf(renderBlurProgram(f.blurUniforms[i], src, gw, gh));
        }
        if (f.raysRan) {
            // rays from the bloom texture towards ("Rays X", 1 - "Rays Y"), y up
            f.raysUniforms = RaysUniforms{Vec2(p.raysX, 1.0f - p.raysY), 0.85f};
            f.rays = quantizeHalf(renderRaysProgram(f.raysUniforms, TextureRef{&f.blurPasses[3], glowSampler}, gw, gh));
        }
    }

    // Step 7: the final program's uniforms.
    f.finalUniforms = finalUniforms(p, in.maxUV(), W, H, f.c, f.cells, T);
    return f;
}

// Pass the same picture that prepareFrame received, because the stored uniforms hold its max UV.
// Row 0 is the bottom of the output.
FinalPixel framePixel(const FramePrep& prep, const InputPicture& in, int x, int y) {
    return finalPixel(prep.finalUniforms, prep.textures(in), x, y);
}

FrameResult renderFrame(const InputPicture& in, const Params& p, int W, int H, double T) {
    FrameResult r;
    // Stored in the result before the final program runs, so the texture references point at
    // r.prep.
    r.prep = prepareFrame(in, p, W, H, T);
    r.output = renderFinalProgram(r.prep.finalUniforms, r.prep.textures(in));
    return r;
}

}  // namespace model
