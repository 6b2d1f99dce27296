// Writes the game's icon in every installed size, drawn with the title
// screen's own art: burnwatch-icon OUTDIR writes OUTDIR/NxN/apps/burnwatch.png
// (the layout of an icon theme folder such as share/icons/hicolor).
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "game/game.h"
#include "tools/common/tool_args.h"
#include "tools/common/tool_files.h"
#include "tools/icon/icon_art.h"
#include "platform/sdl/window_icon.h"

namespace {

constexpr const char* HELP =
    "usage: burnwatch-icon OUTDIR [WINDOW_ICON.cpp]\n"
    "\n"
    "Draws the BURNWATCH icon with the title screen's art and writes it in the\n"
    "sizes a desktop asks for, as OUTDIR/NxN/apps/burnwatch.png, and, when\n"
    "WINDOW_ICON.cpp is given, the window's own icon (the same picture at\n"
    "WINDOW_ICON_SIZE pixels) as the C++ source the window backend is built with.\n";

// The window icon's source: the RGBA bytes of the WINDOW_ICON_SIZE picture,
// declared in platform/sdl/window_icon.h. A source that already holds these
// very bytes is left as it is, so a build whose icon did not change does not
// compile and link the window backend again.
bool writeWindowIconSource(const std::string& path, const std::vector<uint8_t>& rgba) {
    std::string text =
        "// Written by burnwatch-icon from the installed icon's art; do not edit.\n"
        "#include \"platform/sdl/window_icon.h\"\n\nnamespace bw {\n\n"
        "const uint8_t WINDOW_ICON_RGBA[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4] = {";
    for (size_t i = 0; i < rgba.size(); ++i) {
        text += i % 16 == 0 ? "\n    " : " ";
        text += std::to_string(rgba[i]) + ",";
    }
    text += "\n};\n\n}  // namespace bw\n";
    std::vector<uint8_t> held;
    std::string unreadable;
    if (bw::readWholeInput(path, text.size(), "the window icon's source", held, unreadable) &&
        std::equal(held.begin(), held.end(), text.begin(), text.end()))
        return true;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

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
    bool wrong = argc < 2 || argc > 3;
    for (int i = 1; i < argc && !wrong; ++i) wrong = argv[i][0] == '-' || argv[i][0] == '\0';
    if (wrong) {
        std::fprintf(stderr, "burnwatch-icon: %s; usage: burnwatch-icon OUTDIR [WINDOW_ICON.cpp]\n",
                     argc < 2 || argc > 3 ? "takes OUTDIR and optionally WINDOW_ICON.cpp" : "an option or an empty name");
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
    if (argc == 3 && !writeWindowIconSource(argv[2], bw::renderIcon(game->surface, bw::WINDOW_ICON_SIZE))) {
        std::fprintf(stderr, "burnwatch-icon: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}
