#include "shell/reset.h"

#include "dialogs/main_buttons.h"
#include "dialogs/options.h"
#include "fire/fire_table.h"
#include "fire/ignition.h"
#include "fire/spread.h"
#include "game/game.h"
#include "game/panel_layout.h"
#include "map/terrain.h"
#include "state/version.h"
#include "ui/text.h"
#include "units/crew_move.h"
#include "units/sprites.h"
#include "wind/wind.h"

namespace bw {

namespace {

// A seed from the time of day. The tick count alone changes only 18 times a
// second, so the draws made so far are mixed in: two new simulations started
// within one tick still get different winds.
uint64_t timeOfDaySeed(Game& g) {
    return (static_cast<uint64_t>(g.platform.ticks()) << 32) ^ (g.rng.draws() * 0x9E3779B97F4A7C15ull);
}

// The map's compass rose in the bottom right corner.
void drawCompass(Game& g) {
    Surface& sf = g.surface;
    sf.setcolor(LIGHTGREEN);
    sf.setfillstyle(SOLID_FILL, LIGHTGREEN);
    sf.fillpoly({602, 287, 606, 300, 602, 313, 598, 300, 602, 287});
    sf.fillpoly({585, 300, 602, 297, 619, 300, 602, 303, 585, 300});
    sf.outtextxy(600, 278, "N");
    sf.outtextxy(600, 315, "S");
    sf.outtextxy(577, 297, "W");
    sf.outtextxy(621, 297, "E");
}

}  // namespace

void resetSimulation(Game& g) {
    SimState& s = g.s;

    mouseReset(g);
    MapLoad load = loadTerrainMap(g);
    if (load == MapLoad::Missing) {
        s.shell.mapMissing = true;
        return;
    }
    if (load == MapLoad::ReadError) {
        s.shell.mapReadFailed = true;
        return;
    }
    resetOnDrawnMap(g);
}

// The records of a new simulation in the game's order: the units home, the
// wind drawn, the fire's table and clock, the pacing, the main screen, the
// shell's selections, the fire starts, the options. The order matters only
// where the machine is asked (the pointer, the tick count of the seed) or
// the screen drawn.
void resetOnDrawnMap(Game& g) {
    SimState& s = g.s;
    Surface& sf = g.surface;
    s.shell.mapMissing = false;

    placeUnitsAtHome(g);
    resetUnitOrders(g.units);
    // The reset and the map drawing each hid the pointer once.
    mouseShow(g);

    s.shell.selectedPanel = Panel::Wind;
    s.shell.selectedUnit = NO_UNIT;
    g.rng.seed(timeOfDaySeed(g));
    resetWind(s.wind, g.rng);

    resetFireState(g);
    resetUnitPacing(s.pacing);
    mouseShow(g);
    s.shell.running = false;

    drawCompass(g);
    sf.setfillstyle(SOLID_FILL, BLUE);
    sf.bar(layout::PANEL_AREA);
    drawMainButtons(sf);
    sf.setcolor(YELLOW);
    sf.outtextxy(layout::SECTOR_READOUT.x1, layout::SECTOR_LABEL_Y, "SECTOR");
    Text title;
    title << "BURNWATCH " << VERSION_SHORT;
    sf.setcolor(LIGHTGREEN);
    sf.outtextxy(102, 341, title.c_str());

    // The readout is drawn at the first pass: the pointer is never at (0, 0)
    // inside the panel range.
    s.shell.readoutX = 0;
    s.shell.readoutY = 0;
    s.shell.choosingDestination = false;
    s.shell.choosingRunStart = false;
    s.shell.simStarted = false;
    s.shell.exitConfirmed = false;
    resetFireStarts(s.starts);
    mouseConfine(g, layout::HOLD_IN_PANEL);

    resetOptions(g);
}

}  // namespace bw
