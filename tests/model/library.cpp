// The shared GLSL library, written from the step lists of docs/effect-formulas.md.
#include "tests/model/library.h"

#include <algorithm>

namespace model {

float hash11(float p) {
    p = fract(p * 0.1031f);  // 1. fold the input into [0, 1)
    p = p * (p + 33.33f);    // 2. scramble
    p = p * (p + p);         // 3. scramble again
    return fract(p);         // 4. keep the fractional part
}

float hash12(Vec2 p) {
    Vec3 q = fract(Vec3(p.x, p.y, p.x) * 0.1031f);  // 1. (x, y, x) folded
    q = q + dot(q, Vec3(q.y, q.z, q.x) + 33.33f);   // 2. mix the components (y, z, x)
    return fract((q.x + q.y) * q.z);                // 3.
}

Vec2 hash22(Vec2 p) {
    Vec3 q = fract(Vec3(p.x, p.y, p.x) * Vec3(0.1031f, 0.1030f, 0.0973f));  // 1.
    q = q + dot(q, Vec3(q.y, q.z, q.x) + 33.33f);                           // 2. (y, z, x)
    return fract(Vec2((q.x + q.y) * q.z, (q.x + q.z) * q.y));               // 3.
}

Vec3 hash32(Vec2 p) {
    Vec3 q = fract(Vec3(p.x, p.y, p.x) * Vec3(0.1031f, 0.1030f, 0.0973f));        // 1.
    q = q + dot(q, Vec3(q.y, q.x, q.z) + 33.33f);                                 // 2. (y, x, z) here
    return fract(Vec3((q.x + q.y) * q.z, (q.x + q.z) * q.y, (q.y + q.z) * q.x));  // 3.
}

float vnoise(Vec2 p) {
    const Vec2 i = floor(p);  // lattice cell
    const Vec2 f = fract(p);  // position inside it
    // cubic ease u = f * f * (3 - 2f), componentwise
    const Vec2 u = f * f * (Vec2(3.0f) - f * 2.0f);
    const float a = hash12(i);
    const float b = hash12(i + Vec2(1.0f, 0.0f));
    const float c = hash12(i + Vec2(0.0f, 1.0f));
    const float d = hash12(i + Vec2(1.0f, 1.0f));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float fbm(Vec2 p, int oct) {
    float s = 0.0f;
    float a = 0.5f;
    for (int i = 0; i < 6; ++i) {  // the loop has a constant bound of six octaves
        if (i >= oct) break;
        s = s + a * vnoise(p);
        // rotate, scale by 2 and shift the point for the next octave
        p = Vec2(1.6f * p.x - 1.2f * p.y + 7.13f, 1.2f * p.x + 1.6f * p.y + 7.13f);
        a = a * 0.5f;
    }
    return s;
}

Vec3 hsv2rgb(Vec3 c) {
    const float h = c.x, s = c.y, v = c.z;
    const Vec3 k = fract(Vec3(h + 1.0f, h + 2.0f / 3.0f, h + 1.0f / 3.0f));
    const Vec3 P = abs(k * 6.0f - 3.0f);
    // v times the blend from white (s = 0) to the fully saturated hue (s = 1)
    return v * mix(Vec3(1.0f), clamp(P - 1.0f, 0.0f, 1.0f), s);
}

float luma(Vec3 c) { return dot(c, kLumaWeights); }

float sdSeg(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a;
    const Vec2 ba = b - a;
    // projection parameter along the segment, clamped to its ends; the division is guarded
    const float h = clamp(dot(pa, ba) / std::max(dot(ba, ba), 1e-6f), 0.0f, 1.0f);
    return length(pa - ba * h);
}

}  // namespace model
