// Plays a scripted game on the headless machine and writes the screens a
// player sees along the way, for the README:
//
//   burnwatch-screenshots [--map FILE] OUTDIR
//
// The map is looked for as the game looks for it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>

#include "dialogs/stop_panel.h"
#include "dialogs/title.h"
#include "map/colour_classes.h"
#include "platform/headless/headless_platform.h"
#include "shell/game_loop.h"
#include "shell/command_line.h"
#include "shell/reset.h"
#include "game/game.h"
#include "tools/common/surface_png.h"
#include "tools/common/tool_args.h"
#include "tools/common/tool_files.h"
#include "ui/mouse.h"

namespace {

using namespace bw;

constexpr const char* USAGE = "usage: burnwatch-screenshots [--map FILE] OUTDIR";
constexpr const char* HELP =
    "usage: burnwatch-screenshots [--map FILE] OUTDIR\n"
    "\n"
    "Plays a scripted BURNWATCH game without a window and writes the screens a\n"
    "player sees along the way as PNG pictures in OUTDIR (the README's screens).\n"
    "\n"
    "  --map FILE   the map to play on (default: fmap.dat in the working folder,\n"
    "               then in the game's data folder)\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Exit codes: 0 done, 1 no map or a picture that cannot be written, 2 wrong usage.\n";

int usageError(const std::string& what) {
    std::fprintf(stderr, "burnwatch-screenshots: %s; %s\n", what.c_str(), USAGE);
    return 2;
}

struct Shooter {
    HeadlessPlatform platform{10 * 3600.0};
    std::unique_ptr<Game> game = std::make_unique<Game>(platform);
    std::string dir;
    int written = 0;
    bool ok = true;

    // A screen caught from inside a blocking wait (title and end screens).
    uint64_t pendingAtUs = 0;
    const char* pendingName = nullptr;

    void shot(const char* name) {
        std::string path = dir + "/" + name + ".png";
        PngOptions options;
        options.aspect43 = true;
        options.pointer = platform.pointerVisible();
        options.pointerX = platform.pointerX();
        options.pointerY = platform.pointerY();
        if (!writeSurfacePng(path.c_str(), game->surface, options)) {
            std::fprintf(stderr, "burnwatch-screenshots: cannot write %s\n", path.c_str());
            ok = false;
            return;
        }
        ++written;
    }

    static void onClock(void* context, uint64_t nowUs) {
        auto* self = static_cast<Shooter*>(context);
        if (self->pendingName != nullptr && nowUs >= self->pendingAtUs) {
            const char* name = self->pendingName;
            self->pendingName = nullptr;
            self->shot(name);
        }
    }
    void shotDuringWait(const char* name, uint64_t afterUs) {
        pendingName = name;
        pendingAtUs = platform.nowUs() + afterUs;
    }

    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            runPass(*game);
            platform.endPass();
        }
    }
    // Held as a player holds a click, 50 to 120 ms, a different time each.
    void click(int x, int y) {
        platform.click(static_cast<int16_t>(x), static_cast<int16_t>(y), 50 + static_cast<uint32_t>(clicks++ * 37 % 71));
        passes(5);
    }
    int clicks = 0;
    void point(int x, int y) {
        platform.moveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
        passes(3);
    }
    void seconds(double s) { passes(static_cast<int>(s * PASSES_PER_SECOND)); }

    // The nearest forest or grass pixel to (x, y), so that the script's
    // clicks land on ground that takes them.
    void fuelNear(int& x, int& y) {
        for (int r = 0; r < 40; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (isStartFireColour(game->surface.getpixel(x + dx, y + dy))) {
                        x += dx;
                        y += dy;
                        return;
                    }
    }
};

}  // namespace

int main(int argc, char** argv) {
    endToolsOnSignals();
    int answered = answerHelpOrVersion(argc, argv, "burnwatch-screenshots", HELP);
    if (answered >= 0) return answered;
    GameOptions options;
    std::string outDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--map" || a.rfind("--map=", 0) == 0) {
            if (a == "--map" && i + 1 >= argc) return usageError("--map needs a FILE");
            options.mapPath = a == "--map" ? argv[++i] : a.substr(6);
            if (options.mapPath.empty()) return usageError("--map needs a FILE");
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else if (!outDir.empty()) {
            return usageError("one OUTDIR only");
        } else {
            outDir = a;
        }
    }
    if (outDir.empty()) return usageError("no OUTDIR");
    // Every screen goes into OUTDIR: one line when it is not a folder there,
    // rather than one for each screen that cannot be written.
    struct stat folder;
    const bool found = ::stat(outDir.c_str(), &folder) == 0;
    if (!found || !S_ISDIR(folder.st_mode)) {
        const std::string why = found ? "not a folder" : errno == ENOENT ? "no such folder (make it first)" : std::strerror(errno);
        std::fprintf(stderr, "burnwatch-screenshots: %s: %s\n", outDir.c_str(), why.c_str());
        return 1;
    }
    MapSearch map = findMap(options, currentMapPlaces());
    if (map.path.empty()) {
        std::fprintf(stderr, "burnwatch-screenshots: %s\n", mapNotFoundText(map.looked).c_str());
        return 1;
    }

    auto shooter = std::make_unique<Shooter>();
    Shooter& s = *shooter;
    s.dir = outDir;
    Game& g = *s.game;
    g.mapPath = map.path.c_str();
    s.platform.setClockHook(&Shooter::onClock, &s);

    // Title screen, dismissed by a key.
    mouseReset(g);
    s.shotDuringWait("title", 200000);
    s.platform.keyAt(s.platform.nowUs() + 400000);
    showTitleScreen(g);
    resetSimulation(g);
    if (g.s.shell.mapMissing || g.s.shell.mapReadFailed) {
        std::fprintf(stderr, "burnwatch-screenshots: %s\n", g.s.shell.mapReadFailed ? g.mapError : "the map file went away");
        return 1;
    }
    g.rng.seed(20261220);
    s.point(40, 150);
    s.shot("main");

    // A west wind by hand, then three fires by hand, then GO.
    s.click(40, 156);           // WIND
    s.click(40, 319);           // MANUAL
    s.click(7, 252);            // from W
    s.platform.moveTo(8, 298);  // hold the up arrow until 30 knots
    for (int k = 0; k < 60 && g.s.wind.windSpeed < 30; ++k) s.click(8, 298);
    for (int k = 0; k < 60 && g.s.wind.windSpeed > 30; ++k) s.click(73, 298);
    s.click(40, 199);  // START
    for (int k = 0; k < 3; ++k) s.click(40, 315);
    s.shot("start-panel");
    s.click(40, 303);  // MANUAL
    const int starts[3][2] = {{380, 110}, {390, 135}, {372, 155}};
    for (const auto& p : starts) {
        int x = p[0], y = p[1];
        s.fuelNear(x, y);
        s.click(x, y);
    }
    s.shot("fires-placed");
    s.click(40, 279);  // GO
    s.seconds(90);
    s.shot("fire-burning");

    // CREW 1 cuts a fire line across the fire's path.
    s.click(40, 24);
    s.click(40, 306);  // FIRE LINE
    int tx = 470, ty = 60;
    s.fuelNear(tx, ty);
    s.point(tx, ty);
    s.shot("fire-line-prompt");
    s.click(tx, ty);
    s.seconds(90);
    s.shot("fire-line");

    // AIR 2 lays a borate run in front of the fire.
    s.click(40, 134);
    s.click(40, 230);  // ENTER
    s.click(440, 60);
    s.point(440, 230);
    s.shot("air-run-prompt");
    s.click(440, 230);
    s.seconds(25);
    s.shot("air-run");
    s.seconds(60);

    s.click(40, 178);  // OPTION (read-only after GO)
    s.shot("options");
    s.click(40, 156);  // WIND
    s.shot("wind-panel");

    // STOP, EXIT, YES, and the end screen.
    s.click(40, 199);
    s.shot("stop-panel");
    s.click(40, 241);
    s.shot("exit-confirm");
    s.click(20, 317);
    if (g.s.shell.exitConfirmed) {
        s.shotDuringWait("end-screen", 200000);
        s.platform.keyAt(s.platform.nowUs() + 400000);
        showEndScreen(g);
    }
    std::printf("burnwatch-screenshots: %d screens written to %s\n", s.written, s.dir.c_str());
    return s.ok ? 0 : 1;
}
