
// One direction of a separable 9-tap Gaussian blur, with an optional soft bright-pass applied
// to every tap before weighting.

uniform sampler2D uSrc;    // texture to blur, unit 0
uniform vec2 uSrcScale;    // used fraction of uSrc: every tap reads uSrc at uv * uSrcScale
uniform vec2 uDir;         // tap step in vUV coordinates, scaled by uSrcScale like the taps
uniform float uThresh;     // bright-pass threshold on luma; negative turns the bright-pass off

in vec2 vUV;
out vec4 fragColor;

vec4 tap(vec2 uv) {
    // A source in a larger allocation than its picture (a host's input) is read only over the
    // used part; (1, 1) reads the whole texture at exactly the unscaled coordinates.
    vec4 c = texture(uSrc, uv * uSrcScale);
    if (uThresh >= 0.0) {
        // Same weights as luma() in the library, written out here.
        float l = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
        float k = smoothstep(uThresh, uThresh + 0.25, l);
        c = vec4(c.rgb * k, c.a * k);
    }
    return c;
}

void main() {
    // Symmetric kernel; the nine weights sum to 0.9999994 and are used as they are.
    const float w[5] = float[5](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec4 s = tap(vUV) * w[0];
    for (int i = 1; i <= 4; ++i) {
        // Taps at +-1.5, 3.0, 4.5 and 6.0 steps.
        vec2 offset = uDir * float(i) * 1.5;
        s = s + tap(vUV + offset) * w[i] + tap(vUV - offset) * w[i];
    }
    fragColor = s;
}
