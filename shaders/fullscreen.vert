#version 410 core
// Fullscreen triangle without vertex attributes: draw 3 vertices with an empty vertex array.
// Vertices 0, 1, 2 land on (-1,-1), (3,-1), (-1,3), which covers the whole viewport.

uniform vec2 uRes;  // size of the current target in pixels

out vec2 vUV;   // normalised target coordinate, (0,0) bottom-left, y up
out vec2 vPix;  // pixel coordinate, (0,0) top-left, y down

void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p.x, p.y, 0.0, 1.0);
    vUV = p * 0.5 + 0.5;
    vPix = vec2(vUV.x, 1.0 - vUV.y) * uRes;
}
