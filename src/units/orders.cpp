// Orders to the units: the frame of the prompts that wait for a target on
// the map, road drives, and carrying out an order once its target is known.
#include "units/orders.h"

#include "game/game.h"
#include "game/panel_layout.h"
#include "ui/band.h"
#include "ui/sound.h"
#include "ui/widgets.h"
#include "units/air_flight.h"
#include "units/air_panel.h"
#include "units/crew_panel.h"
#include "units/path.h"
#include "units/sprites.h"
#include "units/unit_buttons.h"

namespace bw {

// Leaves the pointer hidden so that the caller can write its lines on the cleared area; endPrompt
// must follow to show it again.
void beginPrompt(Game& g) {
    int u = g.s.shell.selectedUnit;
    mouseHide(g);
    // The crew's button in its normal look ends any arrival's highlight.
    if (isCrew(u)) drawUnitButton(g.surface, u, ButtonLook::Normal);
    mouseConfine(g, layout::HOLD_ON_MAP);
    Surface& sf = g.surface;
    sf.setcolor(BLACK);
    sf.setfillstyle(SOLID_FILL, LIGHTCYAN);
    sf.bar(layout::PROMPT_AREA);
}

void endPrompt(Game& g) {
    g.s.shell.choosingDestination = true;
    // The flag is set first because bandOrigin reads it: an air unit whose run start is chosen
    // gets runStart only while a destination is awaited.
    const Point16 from = bandOrigin(g.s.shell, g.units);
    mouseMoveTo(g, from.x, from.y);
    mouseShow(g);
}

// A road arrow's order: the selected crew drives along the road that way.
void orderRoadDrive(Game& g, int d) {
    int u = g.s.shell.selectedUnit;
    Unit& unit = g.units[u];
    unit.roadFirstStep = true;
    unit.roadDrive = static_cast<uint8_t>(d);
    mouseHide(g);
    drawUnitButton(g.surface, u, ButtonLook::Normal);
    mouseShow(g);
    // Cleared before the panel is drawn, so the compass shows the chosen arrow YELLOW and the
    // other three in the panel's RED.
    clearRoadOpen(unit);
    showCrewPanel(g, u);
    cueClick(g);
}

Point16 bandOrigin(const ShellState& shell, const UnitTable& units) {
    const int u = shell.selectedUnit;
    if (isAirUnit(u) && shell.choosingDestination && !shell.choosingRunStart) return units[u].runStart;
    if (isCrew(u) || isAirUnit(u)) return units[u].position;
    return {};
}

void followBand(Game& g) {
    if (!bandFollowsUnit(g.s.shell, g.band)) return;
    const Point16 from = bandOrigin(g.s.shell, g.units);
    // Only the start moves; the end stays where the band last had it.
    showBandLine(g.surface, g.band, from.x, from.y, g.band.x2, g.band.y2);
}

void abandonPrompt(Game& g) {
    SimState& s = g.s;
    hideBandLine(g.surface, g.band);
    hideBandLine(g.surface, g.runLine);
    s.shell.choosingDestination = false;
    s.shell.choosingRunStart = false;
}

bool refuseLostUnit(Game& g) {
    const int u = g.s.shell.selectedUnit;
    // The unit number is tested before the lookup, so the table is read only for a crew or an air
    // unit.
    if (!g.s.shell.choosingDestination || !(isCrew(u) || isAirUnit(u)) || !g.units[u].destroyed) return false;
    abandonPrompt(g);
    mouseConfine(g, layout::HOLD_IN_PANEL);
    return true;
}

void issueUnitOrder(Game& g) {
    SimState& s = g.s;
    int u = s.shell.selectedUnit;
    Unit& unit = g.units[u];
    s.shell.choosingDestination = false;
    mouseConfine(g, layout::HOLD_IN_PANEL);
    if (isCrew(u)) {
        unit.moving = true;
        cueClick(g);
        unit.stopRequested = false;
        // From (100, 100) to a click at (140, 110), x is the major axis and the ratio is 10 / 40 =
        // 0.25, so y moves on every fourth step. The panel prints this destination, so it is drawn
        // afterwards.
        planPath(unit, unit.position.x, unit.position.y, s.shell.clickX, s.shell.clickY);
        showCrewPanel(g, u);
    } else if (isAirUnit(u)) {
        makeFlyingSprite(g, u);
        unit.flying = true;
        // Plans only the leg to the run start; planPath also sets the unit's position to its home.
        planPath(unit, UNIT_HOMES[u].x, UNIT_HOMES[u].y, unit.runStart.x, unit.runStart.y);
        showAirPanel(g, u);
    }
}

}  // namespace bw
