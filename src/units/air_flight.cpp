// Air unit flight: the two clicks of a bombing run, the flying and parked
// looks, and the movement step with its three legs, the borate trail, the
// landing and the start of refuelling.
#include "units/air_flight.h"

#include <cstdlib>

#include "map/colour_classes.h"
#include "game/game.h"
#include "ui/band.h"
#include "ui/mouse.h"
#include "ui/text.h"
#include "ui/widgets.h"
#include "units/air_panel.h"
#include "units/orders.h"
#include "units/path.h"

namespace bw {

namespace {

// Both confinements after a run click hold the pointer in the command panel.
void confineToPanel(Game& g) { mouseConfine(g, 0, 86, 10, 330); }

// Paints one of the aircraft's looks over its sprite at the airport and makes
// it the unit's sprite: the block, the unit's number, and for the parked look
// the centre mark that the fire can reach.
void captureAirportLook(Game& g, int u, int outline, int fill, int digit, bool centreMark) {
    Surface& sf = g.surface;
    const int hx = UNIT_HOMES[u].x, hy = UNIT_HOMES[u].y;
    mouseHide(g);
    sf.setcolor(outline);
    sf.setfillstyle(SOLID_FILL, fill);
    sf.bar3d(hx - 5, hy - 4, hx + 5, hy + 4, 0, true);
    sf.setcolor(digit);
    Text number;
    number << screenNumber(u);
    sf.outtextxy(hx - 3, hy - 3, number.c_str());
    if (centreMark) sf.putpixel(hx, hy, UNIT_MARK_COLOUR);
    sf.getimage(hx - 5, hy - 4, hx + 5, hy + 4, g.sprites[u].image);
    mouseShow(g);
}

// One movement step of a flying air unit.
void stepAirUnit(Game& g, int u) {
    Unit& unit = g.units[u];
    const uint8_t bombTime = g.s.options.bombTime;

    // Distance along the run: 2 for an x pixel, 3 for a (taller) y pixel,
    // counted minor axis first and each only while borate remains.
    StepAxes axes = advanceStepPoint(unit);
    if (unit.flightLeg == 1) {
        if (axes.minorMoved && unit.borateUsed < bombTime)
            unit.borateUsed = static_cast<uint8_t>(unit.borateUsed + (axes.yMajor ? 2 : 3));
        if (unit.borateUsed < bombTime)
            unit.borateUsed = static_cast<uint8_t>(unit.borateUsed + (axes.yMajor ? 3 : 2));
    }
    moveUnitTo(g, u, unit.stepPoint.x, unit.stepPoint.y);

    // The load is spent: the run ends where the unit now is.
    if (unit.flightLeg == 1 && unit.borateUsed >= bombTime) unit.destination = unit.stepPoint;

    if (std::abs(unit.stepPoint.x - unit.destination.x) > 1 ||
        std::abs(unit.stepPoint.y - unit.destination.y) > 1)
        return;

    // The leg is complete: stand exactly on its end (on the run this move too
    // lays borate if some is left), then begin the next leg.
    moveUnitTo(g, u, unit.destination.x, unit.destination.y);
    unit.flightLeg = static_cast<uint8_t>(unit.flightLeg + 1);
    const int hx = UNIT_HOMES[u].x, hy = UNIT_HOMES[u].y;
    switch (unit.flightLeg) {
        case 1:
            planPath(g, u, unit.runStart.x, unit.runStart.y, unit.runEnd.x, unit.runEnd.y);
            unit.borateUsed = 0;
            break;
        case 2:
            planPath(g, u, unit.destination.x, unit.destination.y, hx, hy);
            break;
        default:
            unit.flying = false;
            unit.refuelMinutes = g.s.options.fuelTime;
            if (unit.refuelMinutes > 0)
                drawBevelButton(g.surface, 12, u == 5 ? 103 : 125, CYAN, RED, u == 5 ? "AIR  1" : "AIR  2");
            makeParkedSprite(g, u);
            showAirPanel(g, u);
            break;
    }
}

}  // namespace

void airRunClick(Game& g) {
    SimState& s = g.s;
    const int u = s.selectedPanel;
    if (!isAirUnit(u) || refuseLostUnit(g)) return;
    Unit& unit = g.units[u];
    const Point16 click{s.clickX, s.clickY};

    if (s.choosingRunStart) {
        // The band from the airport to the run start stays on the map as the
        // run's line; the next prompt's band starts at the run start.
        s.choosingDestination = false;
        confineToPanel(g);
        unit.runStart = click;
        hideBandLine(g.surface, g.runLine);
        g.runLine = g.band;
        g.band.shown = false;
        s.choosingRunStart = false;
        promptDestination(g);
        return;
    }

    mouseHide(g);
    hideBandLine(g.surface, g.band);
    hideBandLine(g.surface, g.runLine);
    mouseShow(g);
    s.choosingDestination = false;
    confineToPanel(g);
    unit.runEnd = click;
    unit.flightLeg = 0;
    issueUnitOrder(g);
}

// Drawn straight over the parked sprite: the saved background still holds
// the airport's ground for the first move of the flight.
void makeFlyingSprite(Game& g, int u) { captureAirportLook(g, u, DARKGRAY, BLUE, LIGHTRED, false); }

// Drawn over the flying sprite that the landing move has just put on the
// airport; the background saved by that move keeps the terrain.
void makeParkedSprite(Game& g, int u) { captureAirportLook(g, u, LIGHTCYAN, LIGHTCYAN, RED, true); }

void moveAirUnits(Game& g) {
    SimState& s = g.s;
    // At most one step per change of the air clock: a late call does not
    // catch up.
    if (s.airClock == s.lastAirClock) return;
    mouseHide(g);
    for (int u = 5; u <= UNIT_COUNT; ++u)
        if (g.units[u].flying) stepAirUnit(g, u);
    s.lastAirClock = s.airClock;
    mouseShow(g);
}

}  // namespace bw
