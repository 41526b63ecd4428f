
// Light rays: averages the source along the line from each pixel towards uCenter, with weights
// falling linearly from 1 (the pixel itself) to 1/32.

uniform sampler2D uSrc;  // bloom texture, unit 0
uniform vec2 uCenter;    // point the rays radiate from, normalised, y up
uniform float uLen;      // fraction of the way to uCenter that the march covers

in vec2 vUV;
out vec4 fragColor;

void main() {
    vec2 d = (uCenter - vUV) * uLen / 32.0;
    vec2 uv = vUV;
    vec4 s = vec4(0.0, 0.0, 0.0, 0.0);
    float wsum = 0.0;
    for (int i = 0; i < 32; ++i) {
        float w = 1.0 - float(i) / 32.0;
        s = s + texture(uSrc, uv) * w;
        wsum = wsum + w;
        uv = uv + d;
    }
    fragColor = s / wsum;  // wsum is 16.5
}
