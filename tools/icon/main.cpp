// Writes the game's icon in every installed size, drawn with the title
// screen's own art: burnwatch-icon OUTDIR writes OUTDIR/NxN/apps/burnwatch.png
// (the layout of an icon theme folder such as share/icons/hicolor).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/headless/headless_platform.h"
#include "game/game.h"
#include "tools/common/tool_args.h"
#include "tools/icon/icon_art.h"

namespace {

constexpr const char* HELP =
    "usage: burnwatch-icon OUTDIR\n"
    "\n"
    "Draws the BURNWATCH icon with the title screen's art and writes it in the\n"
    "sizes a desktop asks for, as OUTDIR/NxN/apps/burnwatch.png.\n";

bool makeDirs(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string dir = slash == std::string::npos ? path : path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int answered = bw::answerHelpOrVersion(argc, argv, "burnwatch-icon", HELP);
    if (answered >= 0) return answered;
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fprintf(stderr, "burnwatch-icon: %s; usage: burnwatch-icon OUTDIR\n",
                     argc != 2 ? "takes one OUTDIR" : argv[1][0] == '-' ? "unknown option" : "OUTDIR is empty");
        return 2;
    }
    bw::HeadlessPlatform platform;
    auto game = std::make_unique<bw::Game>(platform);
    bw::drawIconArt(*game);
    for (int size : bw::ICON_SIZES) {
        std::string dir = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::string path = dir + "/burnwatch.png";
        if (!makeDirs(dir) || !bw::writeRgbaPng(path.c_str(), bw::renderIcon(game->surface, size), size, size)) {
            std::fprintf(stderr, "burnwatch-icon: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
