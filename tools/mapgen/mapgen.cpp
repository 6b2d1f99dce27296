// The map maker: writes fmap.dat and a PNG preview of the map drawn by the
// game's own cell drawing, so that the preview is what the player sees.
//
//   mapgen OUT.dat PREVIEW.png [PREVIEW_4x3.png]
//
// The optional third picture is stretched to 640 x 480, the shape of the
// picture on the screens the game was made for.
#include <png.h>

#include <cstdio>
#include <vector>

#include "map/terrain.h"
#include "map_design.h"
#include "ui/colours.h"
#include "ui/surface.h"

namespace {

bool writePng(const char* path, const bw::Surface& sf, int height) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, bw::SCREEN_WIDTH, static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> line(3 * bw::SCREEN_WIDTH);
    for (int y = 0; y < height; ++y) {
        int sy = y * bw::SCREEN_HEIGHT / height;  // nearest source row
        for (int x = 0; x < bw::SCREEN_WIDTH; ++x) {
            uint32_t rgb = bw::EGA_PALETTE[sf.getpixel(x, sy) & 15];
            line[3 * x] = static_cast<png_byte>(rgb >> 16);
            line[3 * x + 1] = static_cast<png_byte>(rgb >> 8);
            line[3 * x + 2] = static_cast<png_byte>(rgb);
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: mapgen OUT.dat PREVIEW.png [PREVIEW_4x3.png]\n");
        return 2;
    }
    static uint8_t bytes[bw::MAP_FILE_BYTES];
    mapgen::designMap(bytes);

    FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr || std::fwrite(bytes, 1, sizeof bytes, f) != sizeof bytes || std::fclose(f) != 0) {
        std::fprintf(stderr, "mapgen: cannot write %s\n", argv[1]);
        return 1;
    }

    static bw::Surface sf;
    sf.setbkcolor(bw::BLACK);
    sf.cleardevice();
    bw::drawTerrainBytes(sf, bytes, sizeof bytes);
    if (!writePng(argv[2], sf, bw::SCREEN_HEIGHT)) {
        std::fprintf(stderr, "mapgen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 4 && !writePng(argv[3], sf, 480)) {
        std::fprintf(stderr, "mapgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
