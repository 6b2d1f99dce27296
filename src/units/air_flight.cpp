// Air unit flight: the two clicks of a bombing run, the flying and parked
// looks, and the movement step with its three legs, the borate trail, the
// landing and the start of refuelling.
#include "units/air_flight.h"

#include <cstdlib>

#include "game/game.h"
#include "game/panel_layout.h"
#include "map/colour_classes.h"
#include "ui/band.h"
#include "ui/mouse.h"
#include "ui/text.h"
#include "units/air_panel.h"
#include "units/orders.h"
#include "units/path.h"
#include "units/unit_buttons.h"
#include "units/unit_panel.h"

namespace bw {

namespace {

// Both confinements after a run click hold the pointer in the command panel.
void confineToPanel(Game& g) { mouseConfine(g, layout::HOLD_IN_PANEL); }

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

// Drawn over the flying sprite that the landing move has just put on the
// airport; the background saved by that move keeps the terrain.
void makeParkedSprite(Game& g, int u) { captureAirportLook(g, u, LIGHTCYAN, LIGHTCYAN, RED, true); }

// The borate trail (units/air_flight.h): some is left while the distance flown
// on the run is under the bomb time.
bool borateLeft(const Unit& unit, const OptionSettings& options) { return unit.borateUsed < options.bombTime; }

// One step's distance along the run: the minor axis's pixel first, then the
// major axis's, each counted only while borate remains.
void spendBorate(Unit& unit, const OptionSettings& options, StepAxes axes) {
    if (axes.minorMoved && borateLeft(unit, options))
        unit.borateUsed = static_cast<uint8_t>(unit.borateUsed + (axes.yMajor ? 2 : 3));
    if (borateLeft(unit, options)) unit.borateUsed = static_cast<uint8_t>(unit.borateUsed + (axes.yMajor ? 3 : 2));
}

// One movement step of a flying air unit.
void stepAirUnit(Game& g, int u) {
    Unit& unit = g.units[u];
    StepAxes axes = advanceStepPoint(unit);
    if (unit.flightLeg == FLIGHT_BOMBING_RUN) spendBorate(unit, g.s.options, axes);
    moveUnitTo(g, u, unit.stepPoint.x, unit.stepPoint.y);

    // The load is spent: the run ends where the unit now is.
    if (unit.flightLeg == FLIGHT_BOMBING_RUN && !borateLeft(unit, g.s.options)) unit.destination = unit.stepPoint;

    if (std::abs(unit.stepPoint.x - unit.destination.x) > 1 ||
        std::abs(unit.stepPoint.y - unit.destination.y) > 1)
        return;

    // The leg is complete: stand exactly on its end (on the run this move too
    // lays borate if some is left), then begin the next leg.
    moveUnitTo(g, u, unit.destination.x, unit.destination.y);
    unit.flightLeg = static_cast<uint8_t>(unit.flightLeg + 1);
    const int hx = UNIT_HOMES[u].x, hy = UNIT_HOMES[u].y;
    switch (unit.flightLeg) {
        case FLIGHT_BOMBING_RUN:
            planPath(unit, unit.runStart.x, unit.runStart.y, unit.runEnd.x, unit.runEnd.y);
            unit.borateUsed = 0;
            break;
        case FLIGHT_HOMEBOUND:
            planPath(unit, unit.destination.x, unit.destination.y, hx, hy);
            break;
        default:  // FLIGHT_LANDED
            unit.flying = false;
            unit.refuelMinutes = g.s.options.fuelTime;
            if (unit.refuelMinutes > 0) drawUnitButton(g.surface, u, ButtonLook::Refuelling);
            makeParkedSprite(g, u);
            break;
    }
    // The panel shows the new leg.
    unit.panelRefresh = true;
}

}  // namespace

void airRunClick(Game& g) {
    SimState& s = g.s;
    const int u = s.shell.selectedUnit;
    if (!isAirUnit(u) || refuseLostUnit(g)) return;
    Unit& unit = g.units[u];
    const Point16 click{s.shell.clickX, s.shell.clickY};

    if (s.shell.choosingRunStart) {
        // The band from the airport to the run start stays on the map as the
        // run's line; the next prompt's band starts at the run start.
        s.shell.choosingDestination = false;
        confineToPanel(g);
        unit.runStart = click;
        hideBandLine(g.surface, g.runLine);
        g.runLine = g.band;
        g.band.shown = false;
        s.shell.choosingRunStart = false;
        promptRunPoint(g);
        return;
    }

    hideBandLine(g.surface, g.band);
    hideBandLine(g.surface, g.runLine);
    s.shell.choosingDestination = false;
    confineToPanel(g);
    unit.runEnd = click;
    unit.flightLeg = FLIGHT_OUTBOUND;
    issueUnitOrder(g);
}

// Drawn straight over the parked sprite: the saved background still holds
// the airport's ground for the first move of the flight.
void makeFlyingSprite(Game& g, int u) { captureAirportLook(g, u, DARKGRAY, BLUE, LIGHTRED, false); }


void moveAirUnits(Game& g) {
    SimState& s = g.s;
    if (!airDue(s)) return;
    mouseHide(g);
    for (int u = FIRST_AIR_UNIT; u <= UNIT_COUNT; ++u) {
        if (!g.units[u].flying) continue;
        stepAirUnit(g, u);
        refreshUnitPanel(g, u);
    }
    s.pacing.lastAirClock = s.spread.airClock;
    mouseShow(g);
}

bool laysBorate(const Unit& unit, const OptionSettings& options) {
    return unit.flightLeg == FLIGHT_BOMBING_RUN && borateLeft(unit, options);
}

}  // namespace bw
