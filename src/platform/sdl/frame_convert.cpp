/*
 * Builds the whole output picture from the indices first, then stamps the arrow over it, so a
 * moved pointer takes a fresh conversion and the indices stay untouched.
 */
#include "platform/sdl/frame_convert.h"

#include "platform/platform.h"
#include "ui/colours.h"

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

// Palette entries leave the top byte zero; this fills it with full alpha, so 0xAA5500 becomes
// 0xFFAA5500.
constexpr uint32_t opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

}  // namespace

void convertFrame(const uint8_t* indices, uint32_t* out, int pitchPixels, int pointerX, int pointerY,
                  bool pointerVisible) {
    uint32_t lut[16];
    for (int i = 0; i < 16; ++i) lut[i] = opaque(EGA_PALETTE[i]);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const uint8_t* src = indices + y * SCREEN_WIDTH;
        // The pitch may exceed SCREEN_WIDTH; pixels past column 639 are left as they were.
        uint32_t* dst = out + y * pitchPixels;
        // The mask keeps the lookup inside the table: 0x1F reads entry 15.
        for (int x = 0; x < SCREEN_WIDTH; ++x) dst[x] = lut[src[x] & 15];
    }
    if (!pointerVisible) return;
    for (int r = 0; r < ARROW_HEIGHT; ++r) {
        int y = pointerY + r;
        // Clips an arrow partly off the picture: with pointerY -3, rows 0 to 2 are skipped and row
        // 3 lands on y 0.
        if (y < 0 || y >= SCREEN_HEIGHT) continue;
        for (int c = 0; c < ARROW_WIDTH; ++c) {
            int x = pointerX + c;
            if (x < 0 || x >= SCREEN_WIDTH) continue;
            char p = ARROW[r][c];
            if (p == 'X')
                out[y * pitchPixels + x] = opaque(0x000000);
            else if (p == 'W')
                out[y * pitchPixels + x] = opaque(0xFFFFFF);
        }
    }
}

}  // namespace bw
