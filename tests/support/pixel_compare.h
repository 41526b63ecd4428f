// Pixel comparison of GPU output with the CPU model, shared by the program tests and the
// whole-frame tests.
#pragma once

#include <functional>
#include <string>

#include "tests/model/final_composite.h"
#include "tests/model/sampling.h"

namespace pixelcmp {

// The largest difference between two images of the same size over every pixel and channel,
// where it is, and how many values lie beyond the tolerance.
struct ImageDiff {
    float worst = 0.0f;  // largest |actual - expected|
    int x = -1, y = -1, channel = -1;
    float actual = 0.0f, expected = 0.0f;
    int beyond = 0;  // values outside their tolerance
    std::string firstBeyond;
    std::string describe() const;
};

// tolerance(expected value) gives the allowed |actual - expected| of one value.
ImageDiff compareImages(const model::Image& actual, const model::Image& expected,
                        const std::function<float(float expected)>& tolerance);
ImageDiff compareImages(const model::Image& actual, const model::Image& expected, float tolerance);

// An RGBA8 target against the model's float result: each value must be the model's storage
// rounding (model::quantizeUnorm8) of a value within `floatSlack` of the model's float, so a
// neighbouring level is accepted only where the float result lies that close to a half level.
ImageDiff compareStoredUnorm8(const model::Image& actual, const model::Image& modelFloat, float floatSlack);

// An RGBA16F target against the model's float result. GL leaves the rounding of a float colour
// into half-float storage to the implementation: the model rounds to nearest (model::roundToHalf),
// llvmpipe rounds towards zero (measured: wherever the two differ, the stored value is the one
// nearer to zero). So each value must be a half value between the half just below
// (model float - floatSlack) and the half just above (model float + floatSlack): the rounding
// direction is free, anything beyond the neighbouring half is a real difference.
ImageDiff compareStoredHalf(const model::Image& actual, const model::Image& modelFloat, float floatSlack);

// Pixels with a colour channel above max(alpha, 1e-4), the final program's premultiplied bound.
// The first few are described in *first.
int premultipliedViolations(const model::Image& output, std::string* first);

// How a final-composite pixel is judged.
//  - Excluded: a hashed on/off decision of the pixel (sparkle of a neighbour cell, halo glitter)
//    lies within minHashMargin of its threshold (FinalPixel::hashMargin), or the caller's filter
//    excludes it. The GPU may legitimately decide it the other way.
//  - Hashed: light that depends continuously on a hash value reaches the pixel: a sparkle (its
//    twinkle phase and position come from hash32) or, for the "Galaxy" and "Rainbow" palettes,
//    the dot colour (its hue comes from hash12). Judged with relative tolerances on top of the
//    smooth one and counted for the agreement rate.
//  - Smooth: everything else. Every smooth pixel must agree within smoothTolerance.
struct FinalRules {
    float smoothTolerance = 0.0f;    // absolute, every channel
    float sparkleRelative = 0.0f;    // share of the sparkle light allowed on top
    float hashedHueRelative = 0.0f;  // share of the "Galaxy" / "Rainbow" dot colour allowed on top
    float minHashMargin = 0.0f;      // in hash units
    // Optional per-pixel allowance added to both tolerances (e.g. for the rounding of layers the
    // GPU stored at reduced precision before the final composite read them).
    std::function<float(const model::FinalPixel& p)> extraTolerance;
    double minAgreement = 1.0;  // share of the hashed pixels that must agree
    // A second, tight level: share of the hashed pixels that must agree with sparkleRelative and
    // hashedHueRelative replaced by tightRelative.
    float tightRelative = 0.0f;
    double minTightAgreement = 0.0;
};

// The rules for exact inputs (every texture the final composite reads holds values the model
// knows bit for bit):
//  - smoothTolerance 5e-5 (an eightieth of 1/255): the GPU and the model then differ only by float
//    rounding and llvmpipe's approximations of pow, exp, sin and cos, measured at most 7e-6 over
//    every case; 5e-5 leaves room for another LLVM's rounding. A wrong gradient stop, palette
//    constant, shape, edge width, mix or alpha rule moves whole regions by far more, and even the
//    1e-4 floor of the premultiplied bound shows where alpha is 0.
//  - sparkleRelative 0.1, minAgreement 0.9: GPU hashes differ from the model's in the last bits
//    (up to ~0.006), amplified by h.z x 40 and h.y x uTime x uTwinkle in the twinkle phase, so the
//    sparkles of a few cells come out several percent (at times far more) off. Measured: 94 to
//    100 % of the sparkle pixels agree within 10 %. A wrong sparkle shape, size, twinkle rule,
//    centre or colour puts most sparkle pixels beyond it.
//  - tightRelative 0.01, minTightAgreement 0.5: the hash noise throws off the minority of cells
//    whose hash is amplified; the others match to float precision (measured: 72 to 100 % of the
//    hashed pixels within 1 %). So at least half must be within 1 %, which a constant a few
//    percent off in the sparkle formula or colour (a core weight of 1.3 for 1.4, a gold of 0.8
//    for 0.85) breaks.
//  - hashedHueRelative 0.03: a hash difference of 0.006 turns the "Rainbow" hue by 0.006 turns
//    (the "Galaxy" hue by 0.22 x that), which changes a channel by at most 6 x 0.006 x 0.65 = 2.3 %
//    of the colour's value; 3 % covers it, a wrong hue formula does not stay within it.
//  - minHashMargin 0.01: a sparkle or glitter decision whose hash lies closer than that to its
//    threshold may flip (0.01 is above the largest hash difference); every other decision must be
//    the model's.
FinalRules exactInputRules();

// The rules for exact inputs when the output is stored in an RGBA8 target (compared with the
// model's output clamped to 0..1): the exact rules with half a level (0.5 / 255) added to the
// smooth tolerance, so every stored value must be the nearest level to the model's value, give or
// take the float noise; a level further off, or truncation instead of rounding, fails.
FinalRules unorm8TargetRules();

struct FinalComparison {
    int smooth = 0, smoothBad = 0;
    int hashed = 0, hashedAgree = 0, hashedAgreeTight = 0;
    int excluded = 0;
    float worstSmooth = 0.0f;
    std::string worstSmoothText;
    std::string badSmoothSamples;  // the first few smooth failures
    double agreement() const { return hashed == 0 ? 1.0 : static_cast<double>(hashedAgree) / hashed; }
    double tightAgreement() const { return hashed == 0 ? 1.0 : static_cast<double>(hashedAgreeTight) / hashed; }
    std::string summary() const;
};

using PixelFilter = std::function<bool(int x, int y, const model::FinalPixel& p)>;

// Compares a W x H GPU output (row 0 = bottom) with the model's pixels. `hsvPalette` marks the
// palettes whose dot hue comes from a hash. `exclude`, when given, removes further pixels;
// `region`, when given, limits the comparison to the pixels it accepts.
FinalComparison compareFinal(const model::Image& gpu, const std::function<model::FinalPixel(int x, int y)>& modelPixel,
                             bool hsvPalette, const FinalRules& rules, const PixelFilter& exclude = nullptr,
                             const PixelFilter& region = nullptr);

}  // namespace pixelcmp
