/*
 * Draws the icon's scene on the game's surface, averages it down to a square RGBA picture and
 * writes such a picture as a PNG. drawIconArt has to run before renderIcon, which only reads the
 * surface; one drawing serves any number of sizes. The PNG writer does not depend on either and
 * takes any RGBA bytes of the right length.
 */
#include "tools/icon/icon_art.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "dialogs/title.h"
#include "game/game.h"
#include "platform/palette.h"
#include "ui/colours.h"
#include "ui/surface.h"

namespace bw {

void drawIconArt(Game& g) {
    Surface& sf = g.surface;
    sf.setfillstyle(SOLID_FILL, BLACK);
    // Clears 10 pixels more than the icon shows on the right and at the bottom.
    sf.bar(0, 0, ICON_ART_WIDTH + 10, ICON_ART_HEIGHT + 10);
    // A fir behind the letter, as on the title screen's forest.
    drawTitleTree(sf, 5, -12);
    // The B: six red copies for the extrusion, then the face.
    const int x = 41, y = 12;
    // The copies run from (35, 6) to (40, 11), one pixel right and down each time, and the face
    // goes on last at (41, 12), so that it covers them.
    for (int j = 1; j <= 6; ++j) drawLogoLetter(sf, 0, x - 7 + j, y - 7 + j, RED, RED);
    drawLogoLetter(sf, 0, x, y, LIGHTRED, YELLOW);
}

std::vector<uint8_t> renderIcon(const Surface& sf, int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    // Icon pixel (i, j) covers surface columns [i * sx, (i + 1) * sx) and rows
    // [j * sy, (j + 1) * sy), partly covered pixels weighed by their share.
    const double sx = static_cast<double>(ICON_ART_WIDTH) / size, sy = static_cast<double>(ICON_ART_HEIGHT) / size;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            // At size 128 a pixel is 0.75 columns wide: pixel 1 spans 0.75 to 1.5 and takes 0.25
            // of column 0 and 0.5 of column 1. At size 16 it is 6 whole columns wide.
            double x0 = i * sx, x1 = (i + 1) * sx, y0 = j * sy, y1 = (j + 1) * sy;
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int y = static_cast<int>(y0); y < y1; ++y)
                for (int x = static_cast<int>(x0); x < x1; ++x) {
                    double w = (std::min<double>(x + 1, x1) - std::max<double>(x, x0)) *
                               (std::min<double>(y + 1, y1) - std::max<double>(y, y0));
                    if (w <= 0) continue;
                    uint32_t c = EGA_PALETTE[sf.getpixel(ICON_ART_X + x, ICON_ART_Y + y) & 15];
                    sum[0] += w * ((c >> 16) & 0xFF);
                    sum[1] += w * ((c >> 8) & 0xFF);
                    sum[2] += w * (c & 0xFF);
                    weight += w;
                }
            uint8_t* p = &rgba[(static_cast<size_t>(j) * size + i) * 4];
            // Dividing by the summed weight gives the mean, and adding 0.5 makes the cast round to
            // the nearest value instead of down.
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::clamp(sum[k] / weight + 0.5, 0.0, 255.0));
            p[3] = 255;
        }
    return rgba;
}

bool writeRgbaPng(const char* path, const std::vector<uint8_t>& rgba, int width, int height) {
    // Written under another name first, so that a failure while encoding leaves an existing icon
    // as it was.
    std::string temp = std::string(path) + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // An error in any libpng call below jumps back to this setjmp with a non-zero value, so this
    // one branch cleans up for them all. Both pointers are set before it and not changed until the
    // end.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(temp.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows lie one after another without padding, so rgba must hold width * height * 4 bytes; at
    // width 16, row 2 starts at byte 128.
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * width * 4]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing writes out what stdio still buffers, so a full disk may show only here, before the
    // rename.
    if (std::fclose(f) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return std::rename(temp.c_str(), path) == 0;
}

}  // namespace bw
