// Small float32 vector types and the GLSL built-ins the model needs.
//
// Everything is single precision on purpose: the model mirrors the 32-bit arithmetic of the
// GPU programs. The built-ins follow the GLSL definitions (docs/effect-formulas.md):
//   fract(x) = x - floor(x)
//   mix(a, b, t) = a + (b - a) * t
//   step(e, x) = 0 when x < e, else 1 (so x == e gives 1)
//   smoothstep(e0, e1, x) = t * t * (3 - 2t), t = clamp((x - e0) / (e1 - e0), 0, 1)
//   clamp(x, lo, hi) = min(max(x, lo), hi)
// Vector operations are componentwise unless a dot product or a length is named.
#pragma once

#include <cmath>
#include <ostream>

namespace model {

struct Vec2 {
    float x = 0.0f, y = 0.0f;
    Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr explicit Vec2(float s) : x(s), y(s) {}
};

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vec3(float s) : x(s), y(s), z(s) {}
};

struct Vec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vec4(const Vec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr explicit Vec4(float s) : x(s), y(s), z(s), w(s) {}
    constexpr Vec3 rgb() const { return Vec3(x, y, z); }
};

struct IVec2 {
    int x = 0, y = 0;
    IVec2() = default;
    constexpr IVec2(int x_, int y_) : x(x_), y(y_) {}
};

inline bool operator==(IVec2 a, IVec2 b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(IVec2 a, IVec2 b) { return !(a == b); }
inline IVec2 operator+(IVec2 a, IVec2 b) { return IVec2(a.x + b.x, a.y + b.y); }
inline IVec2 operator-(IVec2 a, IVec2 b) { return IVec2(a.x - b.x, a.y - b.y); }
// GLSL vec2(ivec2): each component converted to float.
inline Vec2 toVec2(IVec2 v) { return Vec2(static_cast<float>(v.x), static_cast<float>(v.y)); }

// ---- componentwise arithmetic (one macro-free block per type, spelled out for clarity) ----

inline Vec2 operator+(Vec2 a, Vec2 b) { return Vec2(a.x + b.x, a.y + b.y); }
inline Vec2 operator-(Vec2 a, Vec2 b) { return Vec2(a.x - b.x, a.y - b.y); }
inline Vec2 operator*(Vec2 a, Vec2 b) { return Vec2(a.x * b.x, a.y * b.y); }
inline Vec2 operator/(Vec2 a, Vec2 b) { return Vec2(a.x / b.x, a.y / b.y); }
inline Vec2 operator+(Vec2 a, float s) { return Vec2(a.x + s, a.y + s); }
inline Vec2 operator-(Vec2 a, float s) { return Vec2(a.x - s, a.y - s); }
inline Vec2 operator*(Vec2 a, float s) { return Vec2(a.x * s, a.y * s); }
inline Vec2 operator/(Vec2 a, float s) { return Vec2(a.x / s, a.y / s); }
inline Vec2 operator*(float s, Vec2 a) { return Vec2(s * a.x, s * a.y); }
inline Vec2 operator-(Vec2 a) { return Vec2(-a.x, -a.y); }

inline Vec3 operator+(Vec3 a, Vec3 b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vec3 operator-(Vec3 a, Vec3 b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3 operator*(Vec3 a, Vec3 b) { return Vec3(a.x * b.x, a.y * b.y, a.z * b.z); }
inline Vec3 operator/(Vec3 a, Vec3 b) { return Vec3(a.x / b.x, a.y / b.y, a.z / b.z); }
inline Vec3 operator+(Vec3 a, float s) { return Vec3(a.x + s, a.y + s, a.z + s); }
inline Vec3 operator-(Vec3 a, float s) { return Vec3(a.x - s, a.y - s, a.z - s); }
inline Vec3 operator*(Vec3 a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
inline Vec3 operator/(Vec3 a, float s) { return Vec3(a.x / s, a.y / s, a.z / s); }
inline Vec3 operator*(float s, Vec3 a) { return Vec3(s * a.x, s * a.y, s * a.z); }
inline Vec3 operator-(float s, Vec3 a) { return Vec3(s - a.x, s - a.y, s - a.z); }
inline Vec3 operator-(Vec3 a) { return Vec3(-a.x, -a.y, -a.z); }

inline Vec4 operator+(Vec4 a, Vec4 b) { return Vec4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vec4 operator-(Vec4 a, Vec4 b) { return Vec4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vec4 operator*(Vec4 a, Vec4 b) { return Vec4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
inline Vec4 operator*(Vec4 a, float s) { return Vec4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Vec4 operator/(Vec4 a, float s) { return Vec4(a.x / s, a.y / s, a.z / s, a.w / s); }
inline Vec4 operator*(float s, Vec4 a) { return Vec4(s * a.x, s * a.y, s * a.z, s * a.w); }

inline Vec2& operator+=(Vec2& a, Vec2 b) { return a = a + b; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline Vec4& operator+=(Vec4& a, Vec4 b) { return a = a + b; }

// ---- GLSL built-ins, scalar ----

inline float fract(float x) { return x - std::floor(x); }
inline float clamp(float x, float lo, float hi) { return std::fmin(std::fmax(x, lo), hi); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline float step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// ---- GLSL built-ins, vector (componentwise) ----

inline Vec2 floor(Vec2 v) { return Vec2(std::floor(v.x), std::floor(v.y)); }
inline Vec3 floor(Vec3 v) { return Vec3(std::floor(v.x), std::floor(v.y), std::floor(v.z)); }
inline Vec2 fract(Vec2 v) { return Vec2(fract(v.x), fract(v.y)); }
inline Vec3 fract(Vec3 v) { return Vec3(fract(v.x), fract(v.y), fract(v.z)); }
inline Vec2 abs(Vec2 v) { return Vec2(std::fabs(v.x), std::fabs(v.y)); }
inline Vec3 abs(Vec3 v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
inline Vec3 clamp(Vec3 v, float lo, float hi) {
    return Vec3(clamp(v.x, lo, hi), clamp(v.y, lo, hi), clamp(v.z, lo, hi));
}
inline Vec2 mix(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 mix(Vec3 a, Vec3 b, Vec3 t) { return a + (b - a) * t; }

// dot products summed left to right: x*x' + y*y' (+ z*z')
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length(Vec2 v) { return std::sqrt(dot(v, v)); }
inline float length(Vec3 v) { return std::sqrt(dot(v, v)); }
inline Vec3 cross(Vec3 a, Vec3 b) { return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }

// Printing, for readable test failure messages.
inline std::ostream& operator<<(std::ostream& o, Vec2 v) { return o << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& o, Vec3 v) {
    return o << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& o, Vec4 v) {
    return o << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline std::ostream& operator<<(std::ostream& o, IVec2 v) { return o << "(" << v.x << ", " << v.y << ")"; }

}  // namespace model
