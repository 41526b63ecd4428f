/* Text as filled rectangles, from the public-domain bitmap font in Debian's libstb-dev. The font
   header is third-party code: this file is compiled without our warning flags and keeps the
   header's static functions behind two plain ones. */
#include "media/easy_font_text.h"

#include <stb_easy_font.h>

int glintary_text_width(const char* text) { return stb_easy_font_width((char*)text); }

int glintary_text_rects(const char* text, float* rects, int maxRects) {
    /* stb_easy_font_print writes 4 vertices of 16 bytes (x, y, z, colour) per quad. */
    enum { kVertexBytes = 16, kQuadBytes = 4 * kVertexBytes };
    static char buffer[kQuadBytes * 4096];
    int bytes = maxRects * kQuadBytes;
    if (bytes > (int)sizeof buffer) bytes = (int)sizeof buffer;
    int quads = stb_easy_font_print(0.0f, 0.0f, (char*)text, NULL, buffer, bytes);
    for (int q = 0; q < quads; ++q) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int v = 0; v < 4; ++v) {
            const float* xyz = (const float*)(buffer + q * kQuadBytes + v * kVertexBytes);
            if (xyz[0] < x0) x0 = xyz[0];
            if (xyz[0] > x1) x1 = xyz[0];
            if (xyz[1] < y0) y0 = xyz[1];
            if (xyz[1] > y1) y1 = xyz[1];
        }
        rects[q * 4 + 0] = x0;
        rects[q * 4 + 1] = y0;
        rects[q * 4 + 2] = x1;
        rects[q * 4 + 3] = y1;
    }
    return quads;
}
