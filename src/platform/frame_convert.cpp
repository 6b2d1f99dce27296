/*
 * Turns colour indices into 32-bit pixels through a 16-entry table, then lays the arrow over them.
 * convertFrame does both for the whole surface; the arrow must come second, or the picture would
 * overwrite it.
 */
#include "platform/frame_convert.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/palette.h"

namespace bw {

namespace {

// X outline (black), W fill (white), blank transparent.
constexpr const char* ARROW[ARROW_HEIGHT] = {
    "X       ",
    "XX      ",
    "XWX     ",
    "XWWX    ",
    "XWWWX   ",
    "XWWWWX  ",
    "XWWWWWX ",
    "XWWWXXXX",
    "XWXWX   ",
    "XX XWX  ",
    "X   XX  ",
};

constexpr uint32_t opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

}  // namespace

void convertRect(const uint8_t* indices, uint32_t* out, int pitchPixels, const uint32_t lut[16], int x0, int y0,
                 int x1, int y1) {
    // Both bounds are inclusive and not clipped here, so the caller keeps them inside the surface.
    // The mask holds each index to 0..15, the size of the table.
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* src = indices + y * SCREEN_WIDTH;
        uint32_t* dst = out + y * pitchPixels;
        for (int x = x0; x <= x1; ++x) dst[x] = lut[src[x] & 15];
    }
}

void drawArrow(uint32_t* out, int pitchPixels, int pointerX, int pointerY, uint32_t black, uint32_t white, int x0,
               int y0, int x1, int y1) {
    // The given area is cut to the surface, so the pointer may hang over an edge: with its tip at
    // x = 636, only arrow columns 0 to 3 are drawn, at 636 to 639.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, SCREEN_WIDTH - 1);
    y1 = std::min(y1, SCREEN_HEIGHT - 1);
    for (int r = 0; r < ARROW_HEIGHT; ++r) {
        int y = pointerY + r;
        if (y < y0 || y > y1) continue;
        for (int c = 0; c < ARROW_WIDTH; ++c) {
            int x = pointerX + c;
            if (x < x0 || x > x1) continue;
            char p = ARROW[r][c];
            if (p == 'X')
                out[y * pitchPixels + x] = black;
            else if (p == 'W')
                out[y * pitchPixels + x] = white;
        }
    }
}

void convertFrame(const uint8_t* indices, uint32_t* out, int pitchPixels, int pointerX, int pointerY,
                  bool pointerVisible) {
    uint32_t lut[16];
    for (int i = 0; i < 16; ++i) lut[i] = opaque(EGA_PALETTE[i]);
    convertRect(indices, out, pitchPixels, lut, 0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    if (pointerVisible)
        drawArrow(out, pitchPixels, pointerX, pointerY, opaque(0x000000), opaque(0xFFFFFF), 0, 0, SCREEN_WIDTH - 1,
                  SCREEN_HEIGHT - 1);
}

}  // namespace bw
