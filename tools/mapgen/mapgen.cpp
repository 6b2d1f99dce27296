// The map maker: writes fmap.dat and a PNG preview of the map drawn by the
// game's own cell drawing, so that the preview is what the player sees.
//
//   mapgen OUT.dat PREVIEW.png [PREVIEW_4x3.png]
//
// The optional third picture is stretched to 640 x 480, the shape of the
// picture on the screens the game was made for. The files appear together
// or not at all.
#include <cstdio>
#include <string>
#include <vector>

#include "map/terrain.h"
#include "map_design.h"
#include "tools/common/surface_png.h"
#include "tools/common/tool_files.h"
#include "ui/surface.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: mapgen OUT.dat PREVIEW.png [PREVIEW_4x3.png]\n");
        return 2;
    }
    std::vector<uint8_t> bytes(bw::MAP_FILE_BYTES);
    mapgen::designMap(bytes.data());

    static bw::Surface sf;
    sf.setbkcolor(bw::BLACK);
    sf.cleardevice();
    bw::drawTerrainBytes(sf, bytes.data(), bytes.size());
    bw::PngOptions stretched;
    stretched.aspect43 = true;

    const std::vector<uint8_t> preview = bw::encodeSurfacePng(sf);
    const std::vector<uint8_t> tall = argc == 4 ? bw::encodeSurfacePng(sf, stretched) : std::vector<uint8_t>{1};
    if (preview.empty() || tall.empty()) {
        std::fprintf(stderr, "mapgen: the preview cannot be encoded\n");
        return 1;
    }

    bw::OutputSet outputs;
    std::string error;
    bool ok = outputs.put(argv[1], "the map file", bytes, error) && outputs.put(argv[2], "the preview", preview, error) &&
              (argc < 4 || outputs.put(argv[3], "the 4:3 preview", tall, error)) && outputs.commit(error);
    if (!ok) {
        std::fprintf(stderr, "mapgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
