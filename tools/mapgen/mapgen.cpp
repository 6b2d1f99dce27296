// The map maker: writes fmap.dat and a PNG preview of the map drawn by the
// game's own cell drawing, so that the preview is what the player sees.
//
//   burnwatch-mapgen OUT.dat PREVIEW.png [PREVIEW_4x3.png]   (built as mapgen)
//   burnwatch-mapgen --help | --version
//
// The optional third picture is stretched to 640 x 480, the shape of the
// picture on the screens the game was made for. The files appear together
// or not at all.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "map/terrain.h"
#include "map_design.h"
#include "tools/common/surface_png.h"
#include "tools/common/tool_args.h"
#include "tools/common/tool_files.h"
#include "state/version.h"
#include "ui/surface.h"

namespace {

// The name it is installed under (the build calls it mapgen).
constexpr const char* PROGRAM = "burnwatch-mapgen";

const char* const USAGE =
    "usage: burnwatch-mapgen OUT.dat PREVIEW.png [PREVIEW_4x3.png]\n"
    "       burnwatch-mapgen --help | --version\n"
    "\n"
    "Writes the game's map, the shipped fmap.dat, to OUT.dat, and a 640 x 350\n"
    "picture of it, drawn as the game draws it, to PREVIEW.png. PREVIEW_4x3.png,\n"
    "if given, is the picture stretched to 640 x 480, the shape it has on the\n"
    "game's 4:3 screens. The map is the same every time.\n"
    "\n"
    "The files appear together or not at all: after an error each is as it was.\n"
    "Exit codes: 0 done, 1 failed (one line on stderr), 2 wrong usage.\n";

// Wrong usage: one line, and the way to the full text.
int usageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", PROGRAM, message.c_str(), PROGRAM);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bw::endToolsOnSignals();
    std::vector<const char*> files;
    int answered = bw::answerHelpOrVersion(argc, argv, PROGRAM, USAGE + bw::installedDocsText(PROGRAM, 1));
    if (answered >= 0) return answered;
    for (int k = 1; k < argc; ++k) {
        if (argv[k][0] == '-' && argv[k][1] != '\0') return usageError(std::string("unknown option ") + argv[k]);
        files.push_back(argv[k]);
    }
    if (files.size() < 2 || files.size() > 3) return usageError("takes OUT.dat, PREVIEW.png and optionally PREVIEW_4x3.png");
    std::vector<uint8_t> bytes(bw::MAP_FILE_BYTES);
    mapgen::designMap(bytes.data());

    static bw::Surface sf;
    sf.setbkcolor(bw::BLACK);
    sf.cleardevice();
    bw::drawTerrainBytes(sf, bytes.data(), bytes.size());
    bw::PngOptions stretched;
    stretched.aspect43 = true;

    const std::vector<uint8_t> preview = bw::encodeSurfacePng(sf);
    const std::vector<uint8_t> tall = files.size() == 3 ? bw::encodeSurfacePng(sf, stretched) : std::vector<uint8_t>{1};
    if (preview.empty() || tall.empty()) {
        std::fprintf(stderr, "%s: the preview cannot be encoded\n", PROGRAM);
        return 1;
    }

    bw::OutputSet outputs;
    std::string error;
    bool ok = outputs.put(files[0], "the map file", bytes, error) && outputs.put(files[1], "the preview", preview, error) &&
              (files.size() < 3 || outputs.put(files[2], "the 4:3 preview", tall, error)) && outputs.commit(error);
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", PROGRAM, error.c_str());
        return 1;
    }
    return 0;
}
