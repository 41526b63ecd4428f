
// Final composite, drawn over the whole output: shaped, palette-coloured dots from the cell map,
// then sparkles, rim light, bloom, light rays and a halo ring, mixed with the source and written
// as a premultiplied colour.

uniform sampler2D uIn;      // host input texture, unit 0
uniform sampler2D uCells;   // cell map, unit 1, row 0 at the bottom
uniform sampler2D uBloom;   // bloom texture, unit 2
uniform sampler2D uRays;    // rays texture, unit 3
uniform vec2 uMaxUV;        // used fraction of the input texture
uniform vec2 uRes;          // output size in pixels (shared with the vertex stage)
uniform vec2 uCellPx;       // output pixels per cell; x alone sets the edge width and glitter
uniform ivec2 uCells_;      // cell map size (columns, rows)
uniform int uShape;         // 0 square, 1 round, 2 diamond, 3 plus
uniform float uGap;         // dot half-size shortfall, fraction of the half-cell
uniform float uBright;      // dot brightness multiplier
uniform float uContrast;    // luminance curve exponent is 1 / uContrast
uniform float uThresh;      // luma below which a cell stays dark
uniform float uDark;        // strength of the faint dot every cell shows
uniform int uPalette;       // 0 Night Blue .. 8 Rainbow, 9 and others Custom
uniform vec3 uColA;         // Custom palette, first colour
uniform vec3 uColB;         // Custom palette, second colour
uniform float uHue;         // hue shift in turns
uniform float uSparkle;     // sparkle density
uniform float uSparkSize;   // sparkle size factor
uniform float uTwinkle;     // twinkle speed factor
uniform int uSparkColor;    // 0 palette, 1 white, 2 gold, 3 and others random
uniform float uBloomAmt;    // bloom amount
uniform float uRim;         // rim light amount
uniform vec3 uRimCol;       // rim light colour
uniform float uRaysAmt;     // light rays amount
uniform float uHalo;        // halo ring amount
uniform vec3 uHaloP;        // halo centre x, y (fractions of the output, y down), radius / height
uniform float uMix;         // how much of the source is mixed in
uniform int uAlphaMode;     // 0 follow input, 1 and others dots only
uniform float uTime;        // animation time in seconds, [0, 1000)

in vec2 vUV;   // normalised output coordinate, y up: input, bloom and rays textures
in vec2 vPix;  // output pixel centre, y down: everything laid out on the dot grid
out vec4 fragColor;

// Cell map texel at c, with c clamped into the map on each axis (nearest edge texel outside).
vec4 cellAt(ivec2 c) {
    ivec2 clamped = min(max(c, ivec2(0, 0)), uCells_ - ivec2(1, 1));
    return texelFetch(uCells, clamped, 0);
}

// Cell luminance in [0, 1] after threshold and contrast.
float cellLum(vec4 s) {
    float l = dot(s.rgb, vec3(0.2126, 0.7152, 0.0722));
    l = (l - uThresh) / max(1.0 - uThresh, 0.05);
    return pow(clamp(l, 0.0, 1.0), 1.0 / max(uContrast, 0.05));
}

// Three-stop gradient: a at v = 0, b at v = 0.55, c at v = 1, eased on each half.
vec3 gradient3(vec3 a, vec3 b, vec3 c, float v) {
    return mix(mix(a, b, smoothstep(0.0, 0.55, v)), c, smoothstep(0.55, 1.0, v));
}

// Colour of the level v; jitter only matters to Galaxy and Rainbow. Channels are not clamped.
vec3 palette(float v, float jitter) {
    v = clamp(v, 0.0, 1.0);
    vec3 c;
    if (uPalette == 0) {         // Night Blue
        c = gradient3(vec3(0.03, 0.05, 0.25), vec3(0.22, 0.32, 0.95), vec3(0.88, 0.9, 1.0), v);
    } else if (uPalette == 1) {  // Rose
        c = gradient3(vec3(0.2, 0.02, 0.06), vec3(0.85, 0.32, 0.45), vec3(1.0, 0.9, 0.92), v);
    } else if (uPalette == 2) {  // Galaxy: the hue shift enters the hue directly
        c = hsv2rgb(vec3(fract(0.62 + jitter * 0.22 + uHue), 0.7 * (1.0 - v * 0.6), 0.2 + 0.9 * v));
    } else if (uPalette == 3) {  // Gold
        c = gradient3(vec3(0.2, 0.1, 0.0), vec3(0.95, 0.65, 0.18), vec3(1.0, 0.95, 0.75), v);
    } else if (uPalette == 4) {  // Silver
        c = (0.12 + 0.9 * v) * vec3(0.95, 0.97, 1.0);
    } else if (uPalette == 5) {  // Original: grey here; the dot itself takes the cell's colour
        c = vec3(0.2 + 0.8 * v);
    } else if (uPalette == 6) {  // Ice
        c = gradient3(vec3(0.0, 0.12, 0.2), vec3(0.2, 0.8, 0.95), vec3(0.92, 1.0, 1.0), v);
    } else if (uPalette == 7) {  // Ember
        c = gradient3(vec3(0.25, 0.02, 0.0), vec3(1.0, 0.4, 0.05), vec3(1.0, 0.92, 0.6), v);
    } else if (uPalette == 8) {  // Rainbow: the hue shift enters the hue directly
        c = hsv2rgb(vec3(fract(jitter + uHue), 0.65, 0.25 + 0.85 * v));
    } else {                     // Custom
        c = mix(uColA * 0.15, uColA, smoothstep(0.0, 0.6, v)) + uColB * smoothstep(0.6, 1.0, v);
    }
    if (uPalette != 2 && uPalette != 8 && uHue > 0.0) {
        // Rotate about the grey axis (Rodrigues' formula), which turns the hue and keeps greys.
        float a = uHue * 6.2831853;
        vec3 k = vec3(0.57735, 0.57735, 0.57735);
        c = c * cos(a) + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - cos(a));
    }
    return c;
}

// Dot coverage in [0, 1] at the position f inside the cell (0..1 per axis).
float dotMask(vec2 f) {
    vec2 q = abs(f - 0.5) * 2.0;  // 0 at the centre, 1 at the cell's edges
    float s = 1.0 - uGap;         // dot half-size in the same units
    float d;
    if (uShape == 1) {            // Round
        d = length(q);
    } else if (uShape == 2) {     // Diamond
        d = (q.x + q.y) * 0.75;
    } else if (uShape == 3) {     // Plus
        d = min(max(q.x * 2.2, q.y), max(q.x, q.y * 2.2));
    } else {                      // Square
        d = max(q.x, q.y);
    }
    float aa = 2.0 / max(uCellPx.x, 1.0);  // one output pixel in q units
    return 1.0 - smoothstep(s - aa, s + aa, d);
}

void main() {
    // 1. Cell addressing: cell index ci is y down, the cell map texel cmap is y up.
    vec2 pix = vPix;
    vec2 cf = pix / uCellPx;
    ivec2 ci = ivec2(floor(cf));
    ivec2 cmap = ivec2(ci.x, uCells_.y - 1 - ci.y);

    // 2. Cell sample and the cell's own random value.
    vec4 s = cellAt(cmap);
    float lum = cellLum(s);
    float jit = hash12(vec2(ci) + 0.5);

    // 3. Dot mask.
    float dm = dotMask(fract(cf));

    // 4. Dot colour.
    vec3 base = palette(lum, jit);
    if (uPalette == 5) {
        // Original: the cell's own colour at unit luma, scaled by the level; no hue shift.
        float rl = max(dot(s.rgb, vec3(0.2126, 0.7152, 0.0722)), 1e-3);
        base = s.rgb / rl * (0.35 + 0.65 * lum);
    }
    vec3 col = base * (lum * uBright) * dm;
    col = col + palette(0.15, jit) * uDark * dm * 0.15;  // every dot shows at least this

    // 5. Sparkles from the pixel's own and the eight neighbouring cells.
    if (uSparkle > 0.0) {
        for (int y = -1; y <= 1; ++y) {
            for (int x = -1; x <= 1; ++x) {
                ivec2 nc = ci + ivec2(x, y);  // may lie outside the grid
                float nl = cellLum(cellAt(ivec2(nc.x, uCells_.y - 1 - nc.y)));
                vec3 h = hash32(vec2(nc) + 17.0);  // from the unclamped index
                float tw = 0.5 + 0.5 * sin(uTime * uTwinkle * (2.0 + 4.0 * h.y) + h.z * 40.0);
                float on = step(1.0 - uSparkle * (0.08 + 0.55 * nl), h.x) * nl;
                if (on <= 0.0) {
                    continue;
                }
                vec2 cpos = (vec2(nc) + 0.5 + vec2(h.y - 0.5, h.z - 0.5) * 0.5) * uCellPx;
                vec2 d = (pix - cpos) / (uCellPx * 0.55 * uSparkSize);
                float core = exp(-dot(d, d) * 3.0);
                float star = max(0.0, 1.0 - abs(d.x) * 3.5) * exp(-(d.y * d.y) * 2.0)
                           + max(0.0, 1.0 - abs(d.y) * 3.5) * exp(-(d.x * d.x) * 2.0);
                vec3 sc;
                if (uSparkColor == 0) {         // Palette
                    sc = mix(palette(0.85, h.y), vec3(1.0, 1.0, 1.0), 0.5);
                } else if (uSparkColor == 1) {  // White
                    sc = vec3(1.0, 1.0, 1.0);
                } else if (uSparkColor == 2) {  // Gold
                    sc = vec3(1.0, 0.85, 0.5);
                } else {                        // Random
                    sc = hsv2rgb(vec3(h.y, 0.6, 1.0));
                }
                col = col + sc * (core * 1.4 + star * 0.35 * tw) * tw * on * 1.6;
            }
        }
    }

    // 6. Rim light along luminance edges of the cell grid (cell map rows grow upwards).
    if (uRim > 0.0) {
        float l1 = cellLum(cellAt(cmap + ivec2(1, 0)));
        float l2 = cellLum(cellAt(cmap - ivec2(1, 0)));
        float l3 = cellLum(cellAt(cmap + ivec2(0, 1)));
        float l4 = cellLum(cellAt(cmap - ivec2(0, 1)));
        float e = length(vec2(l1 - l2, l3 - l4));
        col = col + uRimCol * smoothstep(0.08, 0.6, e) * uRim * 0.9;
    }

    // 7. Glow layers; a texture is read only when its amount is on (it may be unbound).
    if (uBloomAmt > 0.0) {
        col = col + texture(uBloom, vUV).rgb * uBloomAmt * 0.9;
    }
    if (uRaysAmt > 0.0) {
        col = col + texture(uRays, vUV).rgb * uRaysAmt * 0.9;
    }

    // 8. Halo ring with glitter in half-cell blocks that changes 8 times per second.
    if (uHalo > 0.0) {
        vec2 hp = vec2(uHaloP.x * uRes.x, uHaloP.y * uRes.y);
        float r = length(pix - hp) / (uHaloP.z * uRes.y);
        float ringT = (r - 1.0) / 0.035;
        float ring = exp(-(ringT * ringT));
        float blockPx = max(uCellPx.x * 0.5, 1.0);
        vec2 block = floor(pix / blockPx);
        float t8 = floor(uTime * 8.0);
        float glit = 0.6 + 0.8 * step(0.82, hash12(block + t8));
        float glowT = (r - 1.0) / 0.16;
        col = col + palette(0.8, 0.3) * ring * uHalo * glit * 0.7
                  + palette(0.6, 0.3) * exp(-(glowT * glowT)) * uHalo * 0.15;
    }

    // 9. Mix with the source, from the used part of the input texture.
    vec4 src = texture(uIn, vUV * uMaxUV);
    vec3 rgb = mix(col, src.rgb + col * 0.6, uMix);

    // 10. Alpha, then a premultiplied output: no channel exceeds alpha.
    float m = clamp(max(max(rgb.r, rgb.g), rgb.b), 0.0, 1.0);
    float a;
    if (uAlphaMode == 0) {
        a = max(src.a, m * step(0.001, src.a + uMix));
    } else {
        a = m;
    }
    if (uAlphaMode == 0 && src.a < 0.999 && uMix <= 0.0) {
        a = m;  // keyed source: alpha follows the effect's own brightness
    }
    float b = max(a, 1e-4);
    fragColor = vec4(min(rgb.r, b), min(rgb.g, b), min(rgb.b, b), a);
}
