#include "shell/dispatch.h"

#include "dialogs/options.h"
#include "game/game.h"
#include "game/panel_layout.h"
#include "map/colour_classes.h"
#include "shell/reset.h"
#include "ui/band.h"
#include "ui/widgets.h"
#include "units/air_flight.h"
#include "units/air_panel.h"
#include "units/crew_panel.h"
#include "units/orders.h"
#include "wind/wind_panel.h"

namespace bw {

// The panel's rectangles, by their layout names.
using namespace layout;

namespace {

// A click that no row took: a destination for the selected unit, a fire
// start, or nothing.
void mapClick(Game& g) {
    SimState& s = g.s;
    if (s.shell.choosingDestination && isAirUnit(s.shell.selectedUnit)) {
        airRunClick(g);
        return;
    }
    if (refuseLostUnit(g)) return;
    s.shell.clickColour = g.surface.getpixel(s.shell.clickX, s.shell.clickY);
    if (s.shell.choosingDestination && isDestinationColour(s.shell.clickColour)) {
        hideBandLine(g.surface, g.band);
        issueUnitOrder(g);
    } else if (s.shell.choosingDestination) {
        // Refused: the prompt and its band stay.
    } else if (isStartFireColour(s.shell.clickColour) && waitingForStarts(g)) {
        placeFireAt(g, s.shell.clickX, s.shell.clickY);
    }
}

// What the row asked of the shell, right after its action.
void carryOutRequest(Game& g) {
    const ShellRequest request = g.s.shell.request;
    g.s.shell.request = ShellRequest::None;
    if (request == ShellRequest::NewSimulation) resetSimulation(g);
}

}  // namespace

ClickTable panelRows(Panel p) {
    switch (p) {
    case Panel::Wind: return WIND_PANEL_ROWS;
    case Panel::Crew: return CREW_PANEL_ROWS;
    case Panel::Air: return AIR_PANEL_ROWS;
    case Panel::Options: return OPTIONS_PANEL_ROWS;
    case Panel::Stop: return STOP_PANEL_ROWS;
    case Panel::Start: return START_PANEL_ROWS;
    }
    return {};
}

// The shown panel's rows lie under the button column, so no click is in
// both; a click that neither takes goes to the map.
void dispatchClick(Game& g) {
    if (takeFirstRow(g, panelRows(g.s.shell.selectedPanel)) || takeFirstRow(g, MAIN_BUTTON_ROWS)) {
        carryOutRequest(g);
        return;
    }
    mapClick(g);
}

void updateSectorReadout(Game& g) {
    SimState& s = g.s;
    Surface& sf = g.surface;
    if (s.shell.pointerX == s.shell.readoutX && s.shell.pointerY == s.shell.readoutY) return;

    Text sector;
    sector << intToText(s.shell.pointerX) << "-" << intToText(s.shell.pointerY);
    sf.setcolor(YELLOW);
    sf.setfillstyle(SOLID_FILL, BLUE);
    sf.bar(SECTOR_READOUT);
    sf.outtextxy(SECTOR_READOUT.x1, SECTOR_READOUT.y1, sector.c_str());

    const int u = s.shell.selectedUnit;
    if (s.shell.choosingDestination && (isCrew(u) || isAirUnit(u))) {
        // A crew's band shows only over ground it may be sent to; an air
        // unit's band shows everywhere.
        if (isDestinationColour(sf.getpixel(s.shell.pointerX, s.shell.pointerY)) || isAirUnit(u)) {
            const Point16 from = bandOrigin(s.shell, g.units);
            showBandLine(sf, g.band, from.x, from.y, s.shell.pointerX, s.shell.pointerY);
        } else {
            hideBandLine(sf, g.band);
        }
    }
    s.shell.readoutX = s.shell.pointerX;
    s.shell.readoutY = s.shell.pointerY;
}

}  // namespace bw
