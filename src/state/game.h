// The game context: everything the rules read and write, created once and
// passed by reference. Fixed in size; nothing in it is allocated later.
#pragma once
#include "platform/platform.h"
#include "state/fire_table.h"
#include "state/rng.h"
#include "state/sim_state.h"
#include "state/unit_table.h"
#include "ui/mouse.h"
#include "ui/surface.h"

namespace bw {

struct Game {
    explicit Game(Platform& p) : platform(p) {
        platform.attachFrame(surface.pixels(), surface.versionCounter());
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Platform& platform;
    Surface surface;
    Mouse mouse;
    SimState s;
    UnitTable units;
    FirePointTable fire;
    Rng rng;
    // The map file, in the working directory; tools and tests may point
    // elsewhere. mapError holds the line reported after a failed read.
    const char* mapPath = "fmap.dat";
    char mapError[160] = {};
    // The line written just before "Program terminated - Map file missing",
    // naming where the map was looked for; null for none.
    const char* mapNotFound = nullptr;
};

}  // namespace bw
