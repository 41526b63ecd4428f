
// Shared helpers, placed between the version line and every fragment body. Functions only:
// no uniforms, inputs, outputs or main. Each is declared before its first caller.

// Pseudo-random float in [0, 1) from a float.
float hash11(float p) {
    p = fract(p * 0.1031);
    p = p * (p + 33.33);
    p = p * (p + p);
    return fract(p);
}

// Pseudo-random float in [0, 1) from a vec2.
float hash12(vec2 p) {
    vec3 q = fract(p.xyx * 0.1031);
    q = q + dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

// Pseudo-random vec2 in [0, 1) from a vec2.
vec2 hash22(vec2 p) {
    vec3 q = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
    q = q + dot(q, q.yzx + 33.33);
    return fract(vec2((q.x + q.y) * q.z, (q.x + q.z) * q.y));
}

// Pseudo-random vec3 in [0, 1) from a vec2. Note the y, x, z swizzle in the mixing step.
vec3 hash32(vec2 p) {
    vec3 q = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
    q = q + dot(q, q.yxz + 33.33);
    return fract(vec3((q.x + q.y) * q.z, (q.x + q.z) * q.y, (q.y + q.z) * q.x));
}

// Value noise in [0, 1): smooth interpolation of hash12 on the integer lattice.
float vnoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash12(i);
    float b = hash12(i + vec2(1.0, 0.0));
    float c = hash12(i + vec2(0.0, 1.0));
    float d = hash12(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// Fractal noise: up to 6 octaves of vnoise, each rotated, scaled and shifted; oct <= 0 gives 0.
float fbm(vec2 p, int oct) {
    float s = 0.0;
    float a = 0.5;
    for (int i = 0; i < 6; ++i) {
        if (i >= oct) {
            break;
        }
        s = s + a * vnoise(p);
        p = vec2(1.6 * p.x - 1.2 * p.y + 7.13, 1.2 * p.x + 1.6 * p.y + 7.13);
        a = a * 0.5;
    }
    return s;
}

// HSV to RGB with the hue in turns; a value above 1 scales the colour above 1.
vec3 hsv2rgb(vec3 c) {
    vec3 k = fract(vec3(c.x + 1.0, c.x + 2.0 / 3.0, c.x + 1.0 / 3.0));
    vec3 P = abs(k * 6.0 - 3.0);
    return c.z * mix(vec3(1.0, 1.0, 1.0), clamp(P - 1.0, 0.0, 1.0), c.y);
}

// Rec. 709 luma.
float luma(vec3 c) {
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

// Distance from p to the segment a-b; a zero-length segment gives the distance to a.
float sdSeg(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a;
    vec2 ba = b - a;
    float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
    return length(pa - ba * h);
}
