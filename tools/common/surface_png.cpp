#include "tools/common/surface_png.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/frame_convert.h"

namespace bw {

namespace {
// Rows of the picture as written: the surface's, or the 4:3 window's.
int pictureHeight(const PngOptions& options) { return options.aspect43 ? 480 : SCREEN_HEIGHT; }
}  // namespace

bool writeSurfacePng(const char* path, const Surface& surface, const PngOptions& options) {
    std::vector<uint32_t> argb(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    convertFrame(surface.pixels(), argb.data(), SCREEN_WIDTH, options.pointerX, options.pointerY, options.pointer);

    // Written beside the target and renamed, so a failure leaves nothing.
    std::string temp = std::string(path) + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(temp.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, SCREEN_WIDTH, static_cast<png_uint_32>(pictureHeight(options)), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(SCREEN_WIDTH * 3);
    for (int y = 0; y < pictureHeight(options); ++y) {
        int sy = options.aspect43 ? y * SCREEN_HEIGHT / 480 : y;
        const uint32_t* src = &argb[static_cast<size_t>(sy) * SCREEN_WIDTH];
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            row[3 * x] = static_cast<uint8_t>(src[x] >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return std::rename(temp.c_str(), path) == 0;
}

}  // namespace bw
