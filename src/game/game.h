// The game context: everything the rules read and write, created once and
// passed by reference. Fixed in size; nothing in it is allocated later.
//
// It is the ui's context (the surface, the mouse, the machine) with the
// game's records beside it: the SimState record, the unit and fire point
// tables, the random generator, and the pixels that belong to the screen
// rather than to the records: the units' sprites with the ground saved under
// them, and the lines shown over the world while a destination is chosen.
#pragma once
#include "state/fire_point_table.h"
#include "state/rng.h"
#include "state/sim_state.h"
#include "state/unit_table.h"
#include "ui/band.h"
#include "ui/surface.h"
#include "ui/ui_context.h"

namespace bw {

// A unit's sprite: its picture (the parked, driving or flying look), and the
// ground it covers, saved when it was drawn and put back when it comes off.
struct UnitSprite {
    Image image;
    Image ground;
};

struct Game : UiContext {
    explicit Game(Platform& p) : UiContext(p) { platform.attachFrame(surface.pixels(), surface.versionCounter()); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    SimState s;
    UnitTable units;
    UnitSprite sprites[UNIT_COUNT + 1];  // index 1..6 as units; 0 unused
    // The rubber band from the unit to the pointer while a destination is
    // chosen, and the air run's line from the airport to the run start while
    // its end is chosen; both lie over the world (their shown flag says
    // whether they are on the screen).
    BandLine band;
    BandLine runLine;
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

// The hit test of the last click: it lies inside the rectangle.
inline bool clickInRect(const Game& g, const PixelRect& r) {
    return r.x1 <= g.s.shell.clickX && g.s.shell.clickX <= r.x2 && r.y1 <= g.s.shell.clickY && g.s.shell.clickY <= r.y2;
}

}  // namespace bw
