// The golden demo: the scripted whole game of the demo tests (options, three
// random fires, the wind by hand, crew orders, an air run, STOP and RESUME,
// NEW + YES, a second game with a fire placed by hand, EXIT + YES), played
// on the headless machine and recorded:
//
//   burnwatch-golden-demo MAP OUT.bwd
//
// The headless clock is virtual, so the same tree records the same bytes.
// tests/golden/README.md says how the demo and its replay are kept.
#include <cstdio>

#include "demo_support.h"
#include "platform/demo/demo_reader.h"
#include "platform/demo/demo_recorder.h"
#include "shell/game_loop.h"
#include "state/version.h"

using namespace bw;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: burnwatch-golden-demo MAP OUT.bwd\n");
        return 2;
    }
    const char* mapPath = argv[1];
    const char* outPath = argv[2];
    char error[256] = {};
    DemoMapIdentity map;
    if (!readMapIdentity(mapPath, map, error, sizeof error)) {
        std::fprintf(stderr, "burnwatch-golden-demo: %s\n", error);
        return 1;
    }
    std::FILE* out = std::fopen(outPath, "wb");
    if (out == nullptr) {
        std::perror(outPath);
        return 1;
    }
    // 10:05:21 on the machine's clock at the start; a game that the script
    // no longer ends stops at 40 minutes of virtual time.
    HeadlessPlatform hp(10 * 3600.0 + 321.0);
    hp.setTimeLimitUs(40ull * 60 * 1000000);
    DemoRecorder recorder(hp, out, DemoRecording{VERSION, 0, mapPath, map, hp.ticks()});
    test::PassWatch watch(recorder);
    Game g(watch);
    g.mapPath = mapPath;
    test::ScriptedPlayer player{g, hp, {}};
    test::scriptWholeGame(player, 150'000, 60'000);
    watch.onPass = [&] { player.turn(); };
    hp.keyAt(500'000);  // the title screen
    int code = 0;
    try {
        code = runProgram(g);
    } catch (const HeadlessTimeout&) {
        std::fprintf(stderr, "burnwatch-golden-demo: the script no longer ends the game\n");
        code = 1;
    }
    recorder.finish();
    if (!recorder.ok()) {
        std::fprintf(stderr, "burnwatch-golden-demo: %s\n", recorder.error());
        code = 1;
    }
    if (std::fclose(out) != 0) {
        std::perror(outPath);
        code = 1;
    }
    if (code == 0 && !player.done()) {
        std::fprintf(stderr, "burnwatch-golden-demo: the game ended before its script\n");
        code = 1;
    }
    return code;
}
