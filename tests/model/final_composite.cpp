// The final program, stage by stage in program order.
#include "tests/model/final_composite.h"

#include <algorithm>
#include <cmath>

#include "tests/model/library.h"

namespace model {
namespace {

// A three-stop gradient: A at v = 0, B at v = 0.55, C at v = 1, eased on each half.
Vec3 gradient(Vec3 a, Vec3 b, Vec3 c, float v) {
    return mix(mix(a, b, smoothstep(0.0f, 0.55f, v)), c, smoothstep(0.55f, 1.0f, v));
}

// Rotation of a colour about the grey axis by uHue turns (Rodrigues' formula).
Vec3 rotateHue(Vec3 c, float hue) {
    const float a = hue * 6.2831853f;
    const Vec3 k(0.57735f, 0.57735f, 0.57735f);
    const float ca = std::cos(a);
    const float sa = std::sin(a);
    return c * ca + cross(k, c) * sa + k * dot(k, c) * (1.0f - ca);
}

float sq(float x) { return x * x; }

}  // namespace

Vec4 cellAt(const FinalUniforms& u, const Image& cells, IVec2 c) {
    // any index outside the map reads the nearest edge texel
    const IVec2 cc(std::clamp(c.x, 0, u.cells.x - 1), std::clamp(c.y, 0, u.cells.y - 1));
    return texelFetch(cells, cc);
}

float cellLum(const FinalUniforms& u, Vec4 s) {
    float l = dot(s.rgb(), kLumaWeights);                                       // 1. luma
    l = (l - u.thresh) / std::max(1.0f - u.thresh, 0.05f);                      // 2. threshold .. 1 -> 0 .. 1
    return std::pow(clamp(l, 0.0f, 1.0f), 1.0f / std::max(u.contrast, 0.05f));  // 3. contrast curve
}

Vec3 palette(const FinalUniforms& u, float v, float jitter) {
    v = clamp(v, 0.0f, 1.0f);
    Vec3 c;
    switch (u.palette) {
    case 0:  // Night Blue
        c = gradient(Vec3(0.03f, 0.05f, 0.25f), Vec3(0.22f, 0.32f, 0.95f), Vec3(0.88f, 0.9f, 1.0f), v);
        break;
    case 1:  // Rose
        c = gradient(Vec3(0.2f, 0.02f, 0.06f), Vec3(0.85f, 0.32f, 0.45f), Vec3(1.0f, 0.9f, 0.92f), v);
        break;
    case 2:  // Galaxy: hue from the jitter (and uHue), desaturating and brightening with v
        c = hsv2rgb(Vec3(fract(0.62f + jitter * 0.22f + u.hue), 0.7f * (1.0f - v * 0.6f), 0.2f + 0.9f * v));
        break;
    case 3:  // Gold
        c = gradient(Vec3(0.2f, 0.1f, 0.0f), Vec3(0.95f, 0.65f, 0.18f), Vec3(1.0f, 0.95f, 0.75f), v);
        break;
    case 4:  // Silver: a slightly blue grey ramp
        c = Vec3(0.95f, 0.97f, 1.0f) * (0.12f + 0.9f * v);
        break;
    case 5:  // Original: a grey ramp (the dot itself takes the cell's colour, stage 4)
        c = Vec3(0.2f + 0.8f * v);
        break;
    case 6:  // Ice
        c = gradient(Vec3(0.0f, 0.12f, 0.2f), Vec3(0.2f, 0.8f, 0.95f), Vec3(0.92f, 1.0f, 1.0f), v);
        break;
    case 7:  // Ember
        c = gradient(Vec3(0.25f, 0.02f, 0.0f), Vec3(1.0f, 0.4f, 0.05f), Vec3(1.0f, 0.92f, 0.6f), v);
        break;
    case 8:  // Rainbow: hue from the jitter (and uHue)
        c = hsv2rgb(Vec3(fract(jitter + u.hue), 0.65f, 0.25f + 0.85f * v));
        break;
    default:  // 9 and anything else: Custom, from uColA (dark to full) plus uColB at the top
        c = mix(u.colA * 0.15f, u.colA, smoothstep(0.0f, 0.6f, v)) + u.colB * smoothstep(0.6f, 1.0f, v);
        break;
    }
    // hue shift by rotation, except for the two HSV palettes that add uHue to their hue
    if (u.palette != 2 && u.palette != 8 && u.hue > 0.0f) c = rotateHue(c, u.hue);
    return c;
}

float dotMask(const FinalUniforms& u, Vec2 f) {
    const Vec2 q = abs(f - 0.5f) * 2.0f;  // 0 at the cell centre, 1 at its edges
    const float s = 1.0f - u.gap;         // the dot's half-size in the same units
    float d;
    switch (u.shape) {
    case 1:  // Round
        d = length(q);
        break;
    case 2:  // Diamond
        d = (q.x + q.y) * 0.75f;
        break;
    case 3:  // Plus: two bars
        d = std::min(std::max(q.x * 2.2f, q.y), std::max(q.x, q.y * 2.2f));
        break;
    default:  // 0 and anything else: Square
        d = std::max(q.x, q.y);
        break;
    }
    const float aa = 2.0f / std::max(u.cellPx.x, 1.0f);  // one output pixel in q units
    return 1.0f - smoothstep(s - aa, s + aa, d);         // soft edge two pixels wide
}

FinalPixel finalFragment(const FinalUniforms& u, const FinalTextures& t, const Fragment& frag) {
    static const Image kNoCells;
    const Image& cells = t.cells ? *t.cells : kNoCells;
    FinalPixel p;
    p.uv = frag.uv;
    p.pix = frag.pix;

    // Stage 1, cell addressing: cell index y down, cell map texel y up.
    p.cf = p.pix / u.cellPx;
    const Vec2 cfl = floor(p.cf);
    p.ci = IVec2(static_cast<int>(cfl.x), static_cast<int>(cfl.y));
    p.cmap = IVec2(p.ci.x, u.cells.y - 1 - p.ci.y);

    // Stage 2, the cell's sample, its luminance and its random value.
    p.cell = cellAt(u, cells, p.cmap);
    p.lum = cellLum(u, p.cell);
    p.jit = hash12(toVec2(p.ci) + 0.5f);

    // Stage 3, the dot mask.
    p.mask = dotMask(u, fract(p.cf));

    // Stage 4, the dot colour.
    p.base = palette(u, p.lum, p.jit);
    if (u.palette == 5) {
        // Original: the cell's own colour brought to unit luma, then scaled by the level
        const float rl = std::max(dot(p.cell.rgb(), kLumaWeights), 1e-3f);
        p.base = p.cell.rgb() / rl * (0.35f + 0.65f * p.lum);
    }
    Vec3 col = p.base * (p.lum * u.bright) * p.mask;
    col += palette(u, 0.15f, p.jit) * u.dark * p.mask * 0.15f;  // dark dot: every dot shows faintly
    p.dotColor = col;

    // Stage 5, sparkles of the pixel's own cell and its eight neighbours.
    if (u.sparkle > 0.0f) {
        for (int y = -1; y <= 1; ++y) {
            for (int x = -1; x <= 1; ++x) {
                const IVec2 nc = p.ci + IVec2(x, y);  // may lie outside the grid
                const float nl = cellLum(u, cellAt(u, cells, IVec2(nc.x, u.cells.y - 1 - nc.y)));
                const Vec3 h = hash32(toVec2(nc) + 17.0f);  // from the unclamped index
                // twinkle between 0 and 1, speed (2 + 4 h.y) * uTwinkle rad/s, phase h.z * 40
                const float tw = 0.5f + 0.5f * std::sin(u.time * u.twinkle * (2.0f + 4.0f * h.y) + h.z * 40.0f);
                // a sparkle when h.x >= 1 - uSparkle * (0.08 + 0.55 nl); its strength is nl
                const float edge = 1.0f - u.sparkle * (0.08f + 0.55f * nl);
                const float on = step(edge, h.x) * nl;
                if (nl > 0.0f) p.hashMargin = std::min(p.hashMargin, std::fabs(h.x - edge));
                if (on <= 0.0f) continue;
                ++p.sparklesOn;
                // centre moved by up to a quarter cell per axis, in y-down pixels
                const Vec2 cpos = (toVec2(nc) + 0.5f + Vec2(h.y - 0.5f, h.z - 0.5f) * 0.5f) * u.cellPx;
                // offset in units of the sparkle radius (0.55 * uSparkSize cells)
                const Vec2 d = (p.pix - cpos) / (u.cellPx * 0.55f * u.sparkSize);
                const float core = std::exp(-dot(d, d) * 3.0f);
                // a vertical and a horizontal streak: a four-pointed star
                const float star = std::max(0.0f, 1.0f - std::fabs(d.x) * 3.5f) * std::exp(-sq(d.y) * 2.0f) +
                                   std::max(0.0f, 1.0f - std::fabs(d.y) * 3.5f) * std::exp(-sq(d.x) * 2.0f);
                Vec3 sc;
                switch (u.sparkColor) {
                case 0: sc = mix(palette(u, 0.85f, h.y), Vec3(1.0f), 0.5f); break;  // Palette
                case 1: sc = Vec3(1.0f); break;                                     // White
                case 2: sc = Vec3(1.0f, 0.85f, 0.5f); break;                        // Gold
                default: sc = hsv2rgb(Vec3(h.y, 0.6f, 1.0f)); break;                // Random
                }
                // the core follows the twinkle once, the star rays follow it squared
                const Vec3 term = sc * (core * 1.4f + star * 0.35f * tw) * tw * on * 1.6f;
                col += term;
                p.sparkles += term;
            }
        }
    }

    // Stage 6, rim light from the luminance edge across the cell's four neighbours.
    if (u.rim > 0.0f) {
        const float l1 = cellLum(u, cellAt(u, cells, p.cmap + IVec2(1, 0)));  // right
        const float l2 = cellLum(u, cellAt(u, cells, p.cmap - IVec2(1, 0)));  // left
        const float l3 = cellLum(u, cellAt(u, cells, p.cmap + IVec2(0, 1)));  // above (rows grow up)
        const float l4 = cellLum(u, cellAt(u, cells, p.cmap - IVec2(0, 1)));  // below
        p.rimEdge = length(Vec2(l1 - l2, l3 - l4));
        p.rim = u.rimCol * smoothstep(0.08f, 0.6f, p.rimEdge) * u.rim * 0.9f;
        col += p.rim;
    }

    // Stage 7, the glow layers, each read only when its amount is above 0.
    if (u.bloomAmt > 0.0f) {
        p.bloom = sample(t.bloom, p.uv).rgb() * u.bloomAmt * 0.9f;
        col += p.bloom;
    }
    if (u.raysAmt > 0.0f) {
        p.rays = sample(t.rays, p.uv).rgb() * u.raysAmt * 0.9f;
        col += p.rays;
    }

    // Stage 8, the halo ring with glitter.
    if (u.halo > 0.0f) {
        const Vec2 hp(u.haloP.x * u.res.x, u.haloP.y * u.res.y);  // centre, y-down pixels
        p.haloR = length(p.pix - hp) / (u.haloP.z * u.res.y);     // distance in ring radii
        p.ring = std::exp(-sq((p.haloR - 1.0f) / 0.035f));        // thin ring at r = 1
        // glitter: blocks of half a cell, re-drawn 8 times per second
        const float block = std::max(u.cellPx.x * 0.5f, 1.0f);
        const Vec2 b = floor(p.pix / block);
        const float t8 = std::floor(u.time * 8.0f);
        const float gh = hash12(b + t8);
        p.glitter = 0.6f + 0.8f * step(0.82f, gh);
        p.hashMargin = std::min(p.hashMargin, std::fabs(gh - 0.82f));
        p.halo = palette(u, 0.8f, 0.3f) * p.ring * u.halo * p.glitter * 0.7f +
                 palette(u, 0.6f, 0.3f) * std::exp(-sq((p.haloR - 1.0f) / 0.16f)) * u.halo * 0.15f;
        col += p.halo;
    }
    p.col = col;

    // Stage 9, mix with the source picture (from the used part of the input texture).
    p.src = sample(t.input, p.uv * u.maxUV);
    p.rgb = mix(col, p.src.rgb() + col * 0.6f, u.mix);

    // Stage 10, alpha and premultiplied output.
    p.m = clamp(std::max(std::max(p.rgb.x, p.rgb.y), p.rgb.z), 0.0f, 1.0f);
    float a;
    if (u.alphaMode == 0) {
        a = std::max(p.src.w, p.m * step(0.001f, p.src.w + u.mix));  // Follow Input
        if (p.src.w < 0.999f && u.mix <= 0.0f) a = p.m;              // keyed source
    } else {
        a = p.m;  // Dots Only
    }
    p.alpha = a;
    const float b = std::max(a, 1e-4f);  // no colour channel above alpha; no clamp from below
    p.out = Vec4(std::min(p.rgb.x, b), std::min(p.rgb.y, b), std::min(p.rgb.z, b), a);
    return p;
}

FinalPixel finalPixel(const FinalUniforms& u, const FinalTextures& t, int x, int y) {
    const int W = static_cast<int>(u.res.x);
    const int H = static_cast<int>(u.res.y);
    return finalFragment(u, t, fragmentAt(x, y, W, H));
}

Image renderFinalProgram(const FinalUniforms& u, const FinalTextures& t) {
    const int W = static_cast<int>(u.res.x);
    const int H = static_cast<int>(u.res.y);
    return renderTarget(W, H, [&](const Fragment& f) { return finalFragment(u, t, f).out; });
}

}  // namespace model
