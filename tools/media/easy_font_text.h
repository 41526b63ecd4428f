/* Text as filled rectangles (easy_font_text.c). Printable ASCII only: callers replace every
   other byte first, since the font indexes its table by character code. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Width in font units (about 6 per character) of one line of text. */
int glintary_text_width(const char* text);
/* Fills rects with x0, y0, x1, y1 (y down, text top at 0) of each filled rectangle, at most
   maxRects of them (and at most 4096); returns how many. Not thread-safe (one static buffer). */
int glintary_text_rects(const char* text, float* rects, int maxRects);

#ifdef __cplusplus
}
#endif
