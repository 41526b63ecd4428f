
// Cell pass: one fragment per dot cell of the cell map; averages four taps of the input, one at
// the centre of each quadrant of the cell.

uniform sampler2D uIn;  // host input texture, unit 0
uniform vec2 uMaxUV;    // used fraction of the input texture
uniform vec2 uInRes;    // input picture size in pixels, each at least 1
uniform vec2 uCellPx;   // one cell measured in input pixels

in vec2 vUV;
out vec4 fragColor;

void main() {
    vec2 c = vUV * uMaxUV;                     // cell centre in input-texture coordinates
    vec2 o = uCellPx / uInRes * 0.25 * uMaxUV;  // a quarter cell, per axis
    vec4 sum = texture(uIn, c + vec2(-o.x, -o.y))
             + texture(uIn, c + vec2(o.x, -o.y))
             + texture(uIn, c + vec2(-o.x, o.y))
             + texture(uIn, c + vec2(o.x, o.y));
    fragColor = sum * 0.25;  // alpha is averaged like the colour
}
