#include "shell/reset.h"

#include "fire/fire_table.h"
#include "fire/spread.h"
#include "map/terrain.h"
#include "game/game.h"
#include "ui/widgets.h"
#include "units/sprites.h"

namespace bw {

namespace {

struct MainButton {
    int16_t y;
    uint8_t fill;
    uint8_t text;
    const char* caption;
};

// The button column, top to bottom; the dispatch tests exactly these
// rectangles (x 12..68, y..y+18). START sits one pixel above the spacing.
constexpr MainButton MAIN_BUTTONS[9] = {
    {15, RED, LIGHTCYAN, "CREW 1"},    {37, RED, LIGHTCYAN, "CREW 2"},    {59, RED, LIGHTCYAN, "CREW 3"},
    {81, RED, LIGHTCYAN, "CREW 4"},    {103, LIGHTCYAN, RED, "AIR  1"},   {125, LIGHTCYAN, RED, "AIR  2"},
    {147, WHITE, BLACK, " WIND"},      {169, YELLOW, BLACK, "OPTION"},    {190, LIGHTRED, BLACK, "START"},
};

constexpr const char* VERSION = "1.1";

// A seed from the time of day. The tick count alone changes only 18 times a
// second, so the draws made so far are mixed in: two new simulations started
// within one tick still get different winds.
uint64_t timeOfDaySeed(Game& g) {
    return (static_cast<uint64_t>(g.platform.ticks()) << 32) ^ (g.rng.draws() * 0x9E3779B97F4A7C15ull);
}

}  // namespace

void resetSimulation(Game& g) {
    SimState& s = g.s;

    mouseReset(g);
    MapLoad load = loadTerrainMap(g);
    if (load == MapLoad::Missing) {
        s.mapMissing = true;
        return;
    }
    if (load == MapLoad::ReadError) {
        s.mapReadFailed = true;
        return;
    }
    resetOnDrawnMap(g);
}

void resetOnDrawnMap(Game& g) {
    SimState& s = g.s;
    Surface& sf = g.surface;
    s.mapMissing = false;

    placeUnitsAtHome(g);
    for (int u = 1; u <= UNIT_COUNT; ++u) {
        Unit& unit = g.units[u];
        unit.roadDrive = 0;
        unit.active = false;
        unit.moving = false;
        unit.cuttingLine = false;
        unit.stopRequested = false;
        unit.stopOnRoad = false;
        unit.destroyed = false;
        unit.spriteHidden = false;
    }
    // The reset and the map drawing each hid the pointer once.
    mouseShow(g);

    s.wind.windAuto = true;
    s.selectedPanel = PANEL_WIND;
    s.wind.gustUpStep = 1;
    s.wind.gustDownStep = 1;
    g.rng.seed(timeOfDaySeed(g));
    // Never E (code 7) and never 60 knots at the start.
    s.wind.windDirection = static_cast<int8_t>(g.rng.random(7));
    s.wind.windSpeed = static_cast<int8_t>(g.rng.random(59) + 1);
    s.wind.drawnWindDirection = 8;
    s.wind.drawnWindSpeed = 0;

    resetFireState(g);
    s.lastCrewClock = 0;
    s.lastAirClock = 0;
    mouseShow(g);
    s.running = false;

    drawCompass(g);
    sf.setfillstyle(SOLID_FILL, BLUE);
    sf.bar(0, 209, 86, 326);
    for (const MainButton& b : MAIN_BUTTONS) drawBevelButton(g.surface, 12, b.y, b.fill, b.text, b.caption);
    sf.setcolor(YELLOW);
    sf.outtextxy(12, 330, "SECTOR");
    Text title;
    title << "BURNWATCH " << VERSION;
    sf.setcolor(LIGHTGREEN);
    sf.outtextxy(102, 341, title.c_str());

    // The readout is drawn at the first pass: the pointer is never at (0, 0)
    // inside the panel range.
    s.readoutX = 0;
    s.readoutY = 0;
    s.choosingDestination = false;
    s.firesPlaced = false;
    s.choosingRunStart = false;
    for (int u = 5; u <= UNIT_COUNT; ++u) {
        g.units[u].refuelMinutes = 0;
        g.units[u].flying = false;
    }
    s.simStarted = false;
    s.exitConfirmed = false;
    s.firesToPlace = 0;
    // No marker of an earlier simulation is ever drawn again.
    s.markerCount = 0;
    mouseConfine(g, 0, 86, 10, 330);

    setFireSpeed(g, 7);
    s.options.crewSpeed = 8;
    s.options.airSpeed = 2;
    s.options.bombTime = 65;
    s.options.fuelTime = 15;
}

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

}  // namespace bw
