// One scripted game on the headless machine, the same clicks and keys at the
// same virtual times and the same time of day on every run, from the title
// screen to the end screen, on the shipped map: two random fires, a crew's
// fire line, an air run, a manual wind, NEW, a fire placed by hand, EXIT.
// Built twice, for the desktop and as WebAssembly run by node, to show that
// the browser build paints exactly what the desktop build paints.
//
// Usage: burnwatch-replay OUT   (run where fmap.dat is)
// Writes OUT.txt (a hash of the surface every 100 virtual ms, the tones, the
// console lines, the exit code and the number of passes) and OUT.surfaces
// (the whole surface at a few moments), and a short summary on stderr.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/headless/headless_platform.h"
#include "shell/game_loop.h"
#include "game/game.h"

using namespace bw;

namespace {

constexpr uint64_t MS = 1000;
constexpr uint64_t S = 1000 * MS;
constexpr uint64_t CHECK_EVERY_US = 100 * MS;
// The moments whose whole surface is written.
constexpr uint64_t SNAPSHOTS_US[] = {5900 * MS, 30 * S, 59900 * MS, 89900 * MS};

struct Replay {
    HeadlessPlatform platform{10 * 3600.0 + 17.5};
    std::unique_ptr<Game> game = std::make_unique<Game>(platform);
    FILE* text = nullptr;
    FILE* surfaces = nullptr;
    uint64_t nextCheckUs = CHECK_EVERY_US;
    size_t nextSnapshot = 0;
};

uint64_t fnv1a(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void onClock(void* context, uint64_t nowUs) {
    auto* r = static_cast<Replay*>(context);
    const uint8_t* px = r->game->surface.pixels();
    const size_t bytes = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT;
    while (nowUs >= r->nextCheckUs) {
        std::fprintf(r->text, "%llu %016llx\n", static_cast<unsigned long long>(r->nextCheckUs),
                     static_cast<unsigned long long>(fnv1a(px, bytes)));
        r->nextCheckUs += CHECK_EVERY_US;
    }
    constexpr size_t SNAPSHOT_COUNT = sizeof SNAPSHOTS_US / sizeof SNAPSHOTS_US[0];
    while (r->nextSnapshot < SNAPSHOT_COUNT && nowUs >= SNAPSHOTS_US[r->nextSnapshot]) {
        std::fwrite(px, 1, bytes, r->surfaces);
        const SimState& s = r->game->s;
        std::fprintf(r->text, "state %llu acres %d/%ld structures %d wind %d@%d units",
                     static_cast<unsigned long long>(nowUs), s.spread.acresOnFire, static_cast<long>(s.spread.acresBurned),
                     s.status.structuresLost, s.wind.windDirection, s.wind.windSpeed);
        for (int u = 1; u <= UNIT_COUNT; ++u)
            std::fprintf(r->text, " %d,%d", r->game->units[u].position.x, r->game->units[u].position.y);
        std::fprintf(r->text, "\n");
        ++r->nextSnapshot;
    }
}

void click(HeadlessPlatform& p, uint64_t atUs, int x, int y, uint32_t holdMs = 20) {
    p.clickAt(atUs, static_cast<int16_t>(x), static_cast<int16_t>(y), holdMs);
}

void script(HeadlessPlatform& p) {
    click(p, 500 * MS, 320, 280);    // the title screen goes
    click(p, 1500 * MS, 40, 199);    // START
    click(p, 2000 * MS, 40, 315);    // # FIRES= 1
    click(p, 2300 * MS, 40, 315);    // # FIRES= 2
    click(p, 2800 * MS, 40, 291);    // RANDOM
    click(p, 6000 * MS, 40, 279, 400);  // GO, held over a blink of the markers
    click(p, 8000 * MS, 40, 24);     // CREW 1
    click(p, 8500 * MS, 40, 306);    // FIRE LINE
    p.moveAt(8800 * MS, 430, 200);   // the band follows the pointer
    click(p, 9000 * MS, 440, 205);   // the line's end
    click(p, 12000 * MS, 40, 112);   // AIR 1
    click(p, 12500 * MS, 40, 230);   // ENTER
    click(p, 13000 * MS, 200, 250);  // the run's start
    click(p, 13500 * MS, 260, 230);  // the run's end
    click(p, 16000 * MS, 40, 156);   // WIND
    click(p, 16500 * MS, 40, 319);   // MANUAL
    click(p, 17000 * MS, 8, 298, 600);  // the speed up, held to repeat
    click(p, 60 * S, 40, 199);       // STOP
    click(p, 60500 * MS, 40, 229);   // NEW
    click(p, 61 * S, 20, 317);       // YES: a new simulation
    click(p, 62 * S, 40, 199);       // START
    click(p, 62500 * MS, 40, 315);   // # FIRES= 1
    click(p, 63 * S, 40, 303);       // MANUAL
    click(p, 63500 * MS, 380, 262);  // the fire, by hand
    click(p, 64500 * MS, 40, 279, 400);  // GO, held over a blink
    click(p, 90 * S, 40, 199);       // STOP
    click(p, 90500 * MS, 40, 241);   // EXIT
    click(p, 91 * S, 20, 317);       // YES
    p.keyAt(92 * S);                 // any key ends the end screen
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: burnwatch-replay OUT\n");
        return 2;
    }
    std::string out = argv[1];
    static Replay r;
    r.text = std::fopen((out + ".txt").c_str(), "w");
    r.surfaces = std::fopen((out + ".surfaces").c_str(), "wb");
    if (r.text == nullptr || r.surfaces == nullptr) {
        std::fprintf(stderr, "burnwatch-replay: cannot write %s.txt or %s.surfaces\n", out.c_str(), out.c_str());
        return 2;
    }
    // A script that stops ending the game would otherwise run for ever.
    r.platform.setTimeLimitUs(200 * S);
    r.platform.setClockHook(onClock, &r);
    script(r.platform);

    int code = runProgram(*r.game);

    for (const ToneRecord& t : r.platform.tones())
        std::fprintf(r.text, "tone %u %llu %llu\n", t.hz, static_cast<unsigned long long>(t.startUs),
                     static_cast<unsigned long long>(t.endUs));
    for (const std::string& line : r.platform.consoleLines()) std::fprintf(r.text, "console %s\n", line.c_str());
    std::fprintf(r.text, "exit %d passes %llu end %llu\n", code, static_cast<unsigned long long>(r.platform.passes()),
                 static_cast<unsigned long long>(r.platform.nowUs()));
    std::fwrite(r.game->surface.pixels(), 1, static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, r.surfaces);
    bool written = std::fclose(r.text) == 0;
    written = std::fclose(r.surfaces) == 0 && written;

    std::fprintf(stderr, "burnwatch-replay: exit %d, %llu passes, %zu tones, %zu surfaces; acres burned %ld\n", code,
                 static_cast<unsigned long long>(r.platform.passes()), r.platform.tones().size(),
                 r.nextSnapshot + 1, static_cast<long>(r.game->s.spread.acresBurned));
    return written ? code : 2;
}
