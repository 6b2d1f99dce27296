// The air unit panel: what AIR 1 or AIR 2 is doing, the ENTER box that
// begins the order of a bombing run, and the prompts for the run's start and
// end.
#include "units/air_panel.h"

#include "game/game.h"
#include "game/panel_frame.h"
#include "game/panel_layout.h"
#include "ui/mouse.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "ui/widgets.h"
#include "units/crew_panel.h"
#include "units/orders.h"
#include "wind/wind_panel.h"

namespace bw {

namespace {

// What the panel says about an aircraft. It is worked out afresh from the unit on each draw and
// never stored, so it cannot drift from the unit's own state.
enum class AirDisplay { Lost, Ready, Outbound, Bombing, Homebound, Refuelling };

// The order of the tests matters: destruction outranks everything, and the flight leg is read only
// for a unit that is flying or still refuelling.
AirDisplay displayState(const Unit& unit) {
    if (unit.destroyed) return AirDisplay::Lost;
    // This must come before the switch: after a landing the leg stays at FLIGHT_LANDED, which the
    // default below would report as Refuelling even with 0 minutes left.
    if (!unit.flying && unit.refuelMinutes == 0) return AirDisplay::Ready;
    switch (unit.flightLeg) {
        case FLIGHT_OUTBOUND: return AirDisplay::Outbound;
        case FLIGHT_BOMBING_RUN: return AirDisplay::Bombing;
        case FLIGHT_HOMEBOUND: return AirDisplay::Homebound;
        default: return AirDisplay::Refuelling;
    }
}

// A sector is simply a pair of surface pixel coordinates: x 320, y 100 reads "320-100".
Text sectorText(int x, int y) {
    Text t;
    t << intToText(static_cast<int16_t>(x)) << "-" << intToText(static_cast<int16_t>(y));
    return t;
}

}  // namespace

// Does nothing unless u is the selected unit and an air unit, so a caller may pass a unit whose
// panel is not up. Each full redraw also sounds the click cue, including the one showRefuelMinutes
// asks for at 0.
void showAirPanel(Game& g, int u) {
    if (u != g.s.shell.selectedUnit || !isAirUnit(u)) return;
    Surface& sf = g.surface;
    const Unit& unit = g.units[u];
    cueClick(g);
    mouseHide(g);

    drawPanelFrame(sf, LIGHTGRAY, LIGHTCYAN);
    Text title;
    title << "AIR CREW " << screenNumber(u);
    drawPanelHeader(sf, RED, title.c_str());

    AirDisplay state = displayState(unit);
    if (state == AirDisplay::Lost) {
        showDestroyedMessage(g, u);
    } else {
        sf.setcolor(DARKGRAY);
        switch (state) {
            case AirDisplay::Ready: {
                static constexpr PanelLine lines[] = {{240, "  START"},  {250, "  SECTOR"},
                                                      {260, "  OF"},     {270, "  BORATE"},
                                                      {280, "  BOMBING"}, {290, "  RUN"}};
                writePanelLines(sf, lines);
                // The box is drawn for every Ready unit, but enterOffered also wants the game
                // running, so it can be on show while its click is not offered.
                drawPanelBox(g.surface, 0, layout::ENTER_BOX_Y, LIGHTGREEN, RED, "  ENTER");
                break;
            }
            case AirDisplay::Outbound: {
                static constexpr PanelLine lines[] = {{225, "PROCEEDING"}, {235, "TO SECTOR"}};
                writePanelLines(sf, lines);
                sf.outtextxy(2, 245, sectorText(unit.runStart.x, unit.runStart.y).c_str());
                static constexpr PanelLine rest[] = {{255, "FOR BORATE"}, {265, "BOMBING"}, {275, "RUN"}};
                writePanelLines(sf, rest);
                break;
            }
            case AirDisplay::Bombing: {
                static constexpr PanelLine lines[] = {{222, "COMMENCING"}, {232, "BOMB RUN"}};
                writePanelLines(sf, lines);
                break;
            }
            case AirDisplay::Homebound: {
                static constexpr PanelLine lines[] = {
                    {222, "RETURNING"}, {232, "TO AIRPORT"}, {242, "AT SECTOR"}};
                writePanelLines(sf, lines);
                sf.outtextxy(2, 252, sectorText(UNIT_HOMES[u].x, UNIT_HOMES[u].y).c_str());
                break;
            }
            case AirDisplay::Refuelling: {
                static constexpr PanelLine lines[] = {{222, "REFUELING"}, {232, "READY TO"}};
                writePanelLines(sf, lines);
                Text wait;
                // showRefuelMinutes repaints this line alone, so the wording and the position (2,
                // 242) must stay the same in both.
                wait << "GO IN " << intToText(static_cast<int16_t>(unit.refuelMinutes));
                sf.outtextxy(2, 242, wait.c_str());
                sf.outtextxy(2, 252, "MINUTES");
                break;
            }
            // Handled before the switch; listed so that every AirDisplay value has a case.
            case AirDisplay::Lost: break;
        }
    }

    mouseShow(g);
    showPausedStatus(g);
}

// Only the minutes' line is drawn again while the count runs down.
void showRefuelMinutes(Game& g, int u) {
    if (g.s.shell.selectedUnit != u) return;
    const Unit& unit = g.units[u];
    Surface& sf = g.surface;
    sf.setfillstyle(SOLID_FILL, LIGHTCYAN);
    // Text sets only the glyphs' own pixels, so the old number has to be wiped first: going from
    // 10 to 9 would otherwise leave the 0 standing. The bar ends at y 251, one row above "MINUTES"
    // at 252.
    sf.bar(1, 242, 85, 251);
    sf.setcolor(DARKGRAY);
    Text t;
    t << "GO IN " << static_cast<int>(unit.refuelMinutes);
    sf.outtextxy(2, 242, t.c_str());
    // With no minutes left a landed unit counts as Ready, so the full redraw replaces the
    // countdown with the ENTER box.
    if (unit.refuelMinutes == 0) showAirPanel(g, u);
}

// Serves both prompts of a run: choosingRunStart must already be set by the caller, true from
// enter and false from airRunClick once the start is clicked.
void promptRunPoint(Game& g) {
    int u = g.s.shell.selectedUnit;
    beginPrompt(g);
    Text name;
    name << "AIR UNIT " << intToText(static_cast<int16_t>(screenNumber(u)));
    // Built on each call, unlike the fixed tables above, because two entries vary. One points into
    // name, which must outlive the writing of the lines.
    const PanelLine lines[] = {
        {225, "MOVE ARROW"}, {235, "TO SECTOR"}, {246, name.c_str()},
        {258, "SHOULD"},     {270, g.s.shell.choosingRunStart ? "START" : "END"},
        {282, "BOMBING "},   {294, "RUN"},       {306, "THEN CLICK"},
        {318, "  MOUSE."},
    };
    writePanelLines(g.surface, lines);
    g.units[u].cuttingLine = false;
    endPrompt(g);
}

namespace {

// ENTER: a landed, fuelled air unit's run prompt, while the game runs.
bool enterOffered(const Game& g) {
    const int u = g.s.shell.selectedUnit;
    if (!isAirUnit(u)) return false;
    const Unit& unit = g.units[u];
    // The first three conditions match the Ready state of displayState; change them together, or
    // the box and its click will disagree.
    return !unit.flying && unit.refuelMinutes == 0 && !unit.destroyed && g.s.shell.running;
}

void enter(Game& g) {
    // It is false whenever no run prompt is under way, so the first prompt
    // asks for the run's start.
    g.s.shell.choosingRunStart = !g.s.shell.choosingRunStart;
    promptRunPoint(g);
    cueClick(g);
}

constexpr ClickRegion ROWS[] = {
    {"ENTER", layout::tallBoxClick(layout::ENTER_BOX_Y), enterOffered, enter},
};

}  // namespace

// The extern declaration in the header makes this const visible to other files, while ROWS itself
// stays private here.
const ClickTable AIR_PANEL_ROWS = ROWS;

}  // namespace bw
