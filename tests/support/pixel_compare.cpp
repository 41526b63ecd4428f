/*
 * Measures how far GPU images lie from the CPU model's and returns counts, positions and text; it
 * asserts nothing itself. Plain images are judged by a tolerance, stored targets by whether a
 * value is a permitted rounding of the model's float, and final-composite pixels by rules that
 * separate smooth from hash-dependent light. In each comparison a NaN difference is treated as
 * infinitely large, which is why several conditions are written in negated form.
 */
#include "tests/support/pixel_compare.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace pixelcmp {
namespace {

// The index order matches kChannelNames, so one index serves for both the value and its printed
// name.
float channel(const model::Vec4& v, int c) { return c == 0 ? v.x : c == 1 ? v.y : c == 2 ? v.z : v.w; }
float maxAbs(const model::Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
const char* kChannelNames = "rgba";

}  // namespace

std::string ImageDiff::describe() const {
    std::ostringstream o;
    o << "worst |difference| " << worst;
    // The position stays at -1 when no difference was recorded, as with identical images or a size
    // mismatch; indexing kChannelNames with that -1 would read outside the string.
    if (x >= 0)
        o << " at pixel (" << x << ", " << y << ") channel " << kChannelNames[channel] << ": actual " << actual
          << ", expected " << expected;
    o << "; " << beyond << " values beyond tolerance";
    if (!firstBeyond.empty()) o << " (first: " << firstBeyond << ")";
    return o.str();
}

ImageDiff compareImages(const model::Image& actual, const model::Image& expected,
                        const std::function<float(float)>& tolerance) {
    ImageDiff d;
    if (actual.width != expected.width || actual.height != expected.height) {
        // A size mismatch counts as one value beyond tolerance, so a caller that checks only the
        // count still fails. Returning here also keeps the loops from reading past the smaller
        // image.
        d.beyond = 1;
        d.firstBeyond = "size mismatch";
        return d;
    }
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                const float a = channel(actual.at(x, y), c);
                const float e = channel(expected.at(x, y), c);
                const float diff = std::fabs(a - e);
                // A NaN difference is recorded as infinity, so no later finite difference can
                // replace it. A later NaN still moves the reported position.
                if (!(diff <= d.worst) || std::isnan(diff)) {
                    d.worst = std::isnan(diff) ? INFINITY : diff;
                    d.x = x, d.y = y, d.channel = c, d.actual = a, d.expected = e;
                }
                // Written as a negation because a NaN compares false with everything: it has to
                // count as beyond.
                if (!(diff <= tolerance(e))) {
                    if (d.beyond == 0) {
                        std::ostringstream o;
                        o << "(" << x << ", " << y << ") " << kChannelNames[c] << " actual " << a << " expected " << e;
                        d.firstBeyond = o.str();
                    }
                    ++d.beyond;
                }
            }
        }
    }
    return d;
}

ImageDiff compareImages(const model::Image& actual, const model::Image& expected, float tolerance) {
    return compareImages(actual, expected, [tolerance](float) { return tolerance; });
}

namespace {

// Comparison of a stored target with its model; `accepts(actual, modelFloat)` decides each value,
// the reported worst difference is against `nearest(modelFloat)`.
ImageDiff compareStored(const model::Image& actual, const model::Image& modelFloat,
                        const std::function<bool(float, float)>& accepts, float (*nearest)(float)) {
    ImageDiff d;
    if (actual.width != modelFloat.width || actual.height != modelFloat.height) {
        d.beyond = 1;
        d.firstBeyond = "size mismatch";
        return d;
    }
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                const float a = channel(actual.at(x, y), c);
                const float m = channel(modelFloat.at(x, y), c);
                // The reported difference is against the rounded model value, while acceptance
                // below gets the unrounded one. A stored value on the other permitted side of the
                // float thus gives a worst difference above 0 with nothing beyond tolerance.
                const float e = nearest(m);
                const float diff = std::fabs(a - e);
                if (!(diff <= d.worst)) {
                    d.worst = std::isnan(diff) ? INFINITY : diff;
                    d.x = x, d.y = y, d.channel = c, d.actual = a, d.expected = e;
                }
                if (!accepts(a, m)) {
                    if (d.beyond == 0) {
                        std::ostringstream o;
                        o << "(" << x << ", " << y << ") " << kChannelNames[c] << " actual " << a << " expected " << e
                          << " (float " << m << ")";
                        d.firstBeyond = o.str();
                    }
                    ++d.beyond;
                }
            }
        }
    }
    return d;
}

// Stored values read back as floats may differ from k / 255 in the last bit.
bool same(float a, float b) { return std::fabs(a - b) <= 2e-7f * std::fmax(1.0f, std::fabs(b)); }

// The half values just below and just above v (equal when v is a half).
float halfQuantum(float v) {
    // Example: 0.3 is 0.6 * 2^-1, so e is -1 and the spacing is 2^-12. From 2^-14 downwards the
    // exponent is held at -24, because subnormal halves are evenly spaced.
    int e = 0;
    std::frexp(std::fabs(v), &e);                    // |v| = m * 2^e, m in [0.5, 1)
    return std::ldexp(1.0f, std::max(e - 11, -24));  // 10 fraction bits; subnormal spacing 2^-24
}
float halfBelow(float v) {
    const float q = halfQuantum(v);
    // The spacing is a power of two, so the scaling loses nothing in the normal range. For 0.3 the
    // quotient is 1228.8, which gives 1228/4096 here and 1229/4096 in halfAbove. Rounding goes
    // towards minus infinity, so for a negative v this is the half further from zero.
    return std::floor(v / q) * q;
}
float halfAbove(float v) {
    const float q = halfQuantum(v);
    return std::ceil(v / q) * q;
}

}  // namespace

ImageDiff compareStoredUnorm8(const model::Image& actual, const model::Image& modelFloat, float floatSlack) {
    return compareStored(
        actual, modelFloat,
        [floatSlack](float a, float m) {
            // With a slack under half a level, the span around m crosses at most one rounding
            // boundary, so these three points reach every level allowed. If m is 100.499 levels
            // and the slack 0.01 levels, both 100 and 101 pass; at 100.3 only 100 does.
            return same(a, model::quantizeUnorm8(m)) || same(a, model::quantizeUnorm8(m - floatSlack)) ||
                   same(a, model::quantizeUnorm8(m + floatSlack));
        },
        model::quantizeUnorm8);
}

ImageDiff compareStoredHalf(const model::Image& actual, const model::Image& modelFloat, float floatSlack) {
    return compareStored(
        actual, modelFloat,
        [floatSlack](float a, float m) { return halfBelow(m - floatSlack) <= a && a <= halfAbove(m + floatSlack); },
        model::roundToHalf);
}

int premultipliedViolations(const model::Image& output, std::string* first) {
    int count = 0;
    for (int y = 0; y < output.height; ++y) {
        for (int x = 0; x < output.width; ++x) {
            const model::Vec4 p = output.at(x, y);
            const float bound = std::max(p.w, 1e-4f);
            if (p.x > bound || p.y > bound || p.z > bound) {
                // The text is appended to what the caller already holds, for the first three
                // pixels at most; counting goes on after that, and also when first is null.
                if (count < 3 && first) {
                    std::ostringstream o;
                    o << " (" << x << ", " << y << ") = " << p;
                    *first += o.str();
                }
                ++count;
            }
        }
    }
    return count;
}

FinalRules exactInputRules() {
    FinalRules rules;
    rules.smoothTolerance = 5e-5f;
    rules.sparkleRelative = 0.1f;
    rules.hashedHueRelative = 0.03f;
    rules.minHashMargin = 0.01f;
    rules.minAgreement = 0.9;
    rules.tightRelative = 0.01f;
    rules.minTightAgreement = 0.5;
    return rules;
}

FinalRules unorm8TargetRules() {
    FinalRules rules = exactInputRules();
    // Added to the exact rules so that later changes to those carry over. The sum is about
    // 0.00201: 0.00196 for half a level plus 0.00005.
    rules.smoothTolerance += 0.5f / 255.0f;
    return rules;
}

std::string FinalComparison::summary() const {
    std::ostringstream o;
    o << "smooth pixels " << smooth << " (" << smoothBad << " beyond tolerance, worst " << worstSmooth;
    if (!worstSmoothText.empty()) o << " at " << worstSmoothText;
    o << "), hashed pixels " << hashed << " (agreement " << agreement() * 100.0 << " %, tight "
      << tightAgreement() * 100.0 << " %), excluded " << excluded;
    if (!badSmoothSamples.empty()) o << "; first smooth failures:" << badSmoothSamples;
    return o.str();
}

FinalComparison compareFinal(const model::Image& gpu, const std::function<model::FinalPixel(int, int)>& modelPixel,
                             bool hsvPalette, const FinalRules& rules, const PixelFilter& exclude,
                             const PixelFilter& region) {
    FinalComparison r;
    int samples = 0;
    for (int y = 0; y < gpu.height; ++y) {
        for (int x = 0; x < gpu.width; ++x) {
            const model::FinalPixel p = modelPixel(x, y);
            // Pixels outside the region leave no trace in the result, whereas those dropped by the
            // next test are counted as excluded.
            if (region && !region(x, y, p)) continue;
            if (p.hashMargin < rules.minHashMargin || (exclude && exclude(x, y, p))) {
                ++r.excluded;
                continue;
            }
            // A black dot adds no light, so its hue cannot matter and the pixel may still be
            // judged as smooth.
            const bool hsvDot = hsvPalette && maxAbs(p.dotColor) > 0.0f;
            const bool hashed = p.sparklesOn > 0 || hsvDot;
            const float extra = rules.extraTolerance ? rules.extraTolerance(p) : 0.0f;
            // Under exactInputRules, a sparkle peak of 0.5 without a hashed dot colour gives 5e-5
            // + 0.1 * 0.5 = 0.05005 here and 5e-5 + 0.01 * 0.5 = 0.00505 for the tight level.
            const float tolerance = rules.smoothTolerance + rules.sparkleRelative * maxAbs(p.sparkles) +
                                    (hsvDot ? rules.hashedHueRelative * maxAbs(p.dotColor) : 0.0f) + extra;
            const float tightTolerance =
                rules.smoothTolerance + extra +
                rules.tightRelative * (maxAbs(p.sparkles) + (hsvDot ? maxAbs(p.dotColor) : 0.0f));
            const model::Vec4 g = gpu.at(x, y);
            float worst = 0.0f;
            int worstChannel = 0;
            for (int c = 0; c < 4; ++c) {
                const float diff = std::fabs(channel(g, c) - channel(p.out, c));
                if (!(diff <= worst)) {
                    // Infinity fails both tolerance tests below, so a NaN pixel is never counted
                    // as agreeing.
                    worst = std::isnan(diff) ? INFINITY : diff;
                    worstChannel = c;
                }
            }
            const bool agrees = worst <= tolerance;
            // A hashed pixel that disagrees only lowers the agreement rates and never enters
            // smoothBad. The required minimum rates are not applied in this function; whoever
            // reads the result has to compare them.
            if (hashed) {
                ++r.hashed;
                if (agrees) ++r.hashedAgree;
                if (worst <= tightTolerance) ++r.hashedAgreeTight;
                continue;
            }
            ++r.smooth;
            // Being strict, this keeps the first of several equal differences, and leaves the text
            // empty when all smooth pixels match exactly, which summary() checks for.
            if (worst > r.worstSmooth) {
                r.worstSmooth = worst;
                std::ostringstream o;
                o << "(" << x << ", " << y << ") " << kChannelNames[worstChannel] << ": gpu " << g << " model "
                  << p.out;
                r.worstSmoothText = o.str();
            }
            if (!agrees) {
                ++r.smoothBad;
                // Only the first four failures are described, to keep the message short; smoothBad
                // still counts them all.
                if (samples++ < 4) {
                    std::ostringstream o;
                    o << " (" << x << ", " << y << ") gpu " << g << " model " << p.out << ";";
                    r.badSmoothSamples += o.str();
                }
            }
        }
    }
    return r;
}

}  // namespace pixelcmp
