// The map maker: writes fmap.dat and a PNG preview of the map drawn by the
// game's own cell drawing, so that the preview is what the player sees.
//
//   mapgen OUT.dat PREVIEW.png [PREVIEW_4x3.png]
//
// The optional third picture is stretched to 640 x 480, the shape of the
// picture on the screens the game was made for.
#include <cstdio>

#include "map/terrain.h"
#include "map_design.h"
#include "tools/common/surface_png.h"
#include "ui/surface.h"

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
    if (!bw::writeSurfacePng(argv[2], sf)) {
        std::fprintf(stderr, "mapgen: cannot write %s\n", argv[2]);
        return 1;
    }
    bw::PngOptions stretched;
    stretched.aspect43 = true;
    if (argc == 4 && !bw::writeSurfacePng(argv[3], sf, stretched)) {
        std::fprintf(stderr, "mapgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
