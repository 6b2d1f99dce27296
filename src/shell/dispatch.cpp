#include "shell/dispatch.h"

#include "dialogs/options.h"
#include "dialogs/stop_panel.h"
#include "fire/ignition.h"
#include "game/game.h"
#include "game/panel_layout.h"
#include "map/colour_classes.h"
#include "shell/reset.h"
#include "ui/band.h"
#include "ui/sound.h"
#include "ui/widgets.h"
#include "units/air_flight.h"
#include "units/air_panel.h"
#include "units/crew_panel.h"
#include "units/orders.h"
#include "units/unit_buttons.h"
#include "wind/wind.h"

namespace bw {

// The panel's rectangles, by their layout names.
using namespace layout;

namespace {

// The pointer held in the command panel.
void confineToPanel(Game& g) { mouseConfine(g, HOLD_IN_PANEL); }

void drawStopButtonRunning(Game& g) {
    mouseHide(g);
    drawBevelButton(g.surface, BUTTON_X, START_BUTTON_Y, RED, BLACK, " STOP");
    mouseShow(g);
}

Panel panel(const Game& g) { return g.s.shell.selectedPanel; }

// Conditions.
bool resumeOffered(const Game& g) {
    return panel(g) == Panel::Stop && !g.s.shell.exitPending && !g.s.shell.newPending && !g.s.spread.fireOut;
}
bool stopPanelShown(const Game& g) { return panel(g) == Panel::Stop; }
bool choosingFireCount(const Game& g) { return panel(g) == Panel::Start && !g.s.starts.firesPlaced; }
bool placementOffered(const Game& g) { return choosingFireCount(g) && g.s.starts.firesToPlace > 0; }
bool goOffered(const Game& g) { return panel(g) == Panel::Start && g.s.starts.firesPlaced; }
bool always(const Game&) { return true; }
bool beforeGo(const Game& g) { return !g.s.shell.simStarted; }
bool afterGo(const Game& g) { return g.s.shell.simStarted; }

// Actions.
void resume(Game& g) {
    g.s.shell.running = true;
    drawStopButtonRunning(g);
    confineToPanel(g);
    selectPanel(g, Panel::Wind);
}

void askExit(Game& g) {
    g.s.shell.exitPending = true;
    showStopPanel(g);
}

void askNew(Game& g) {
    g.s.shell.newPending = true;
    showStopPanel(g);
}

void answerYes(Game& g) {
    cueClick(g);
    if (g.s.shell.exitPending) g.s.shell.exitConfirmed = true;
    if (g.s.shell.newPending) resetSimulation(g);
}

void answerNo(Game& g) {
    g.s.shell.exitPending = false;
    g.s.shell.newPending = false;
    showStopPanel(g);
    confineToPanel(g);
}

void nextFireCount(Game& g) {
    if (++g.s.starts.firesToPlace > MAX_FIRES) g.s.starts.firesToPlace = 1;
    showStartPanel(g);
}

void manualFires(Game& g) {
    promptManualFires(g);
    cueClick(g);
}

// GO. The markers come off before the wind panel is drawn, so that a marker
// reaching into the command area leaves nothing on the new panel.
void go(Game& g) {
    g.s.shell.running = true;
    g.s.shell.simStarted = true;
    eraseFireMarkers(g);
    selectPanel(g, Panel::Wind);
    confineToPanel(g);
    drawStopButtonRunning(g);
}

constexpr ClickRegion STOP_ROWS[] = {
    {"RESUME", boxClick(RESUME_BOX_Y), resumeOffered, resume},
    {"EXIT", boxClick(EXIT_BOX_Y), stopPanelShown, askExit},
    {"NEW", boxClick(NEW_BOX_Y), stopPanelShown, askNew},
    {"YES", smallBoxClick(YES_BOX_X, ANSWER_BOX_Y), stopPanelShown, answerYes},
    {"NO", smallBoxClick(NO_BOX_X, ANSWER_BOX_Y), stopPanelShown, answerNo},
};

constexpr ClickRegion START_ROWS[] = {
    {"# FIRES=", boxClick(FIRES_BOX_Y), choosingFireCount, nextFireCount},
    {"MANUAL", boxClick(MANUAL_BOX_Y), placementOffered, manualFires},
    {"RANDOM", boxClick(RANDOM_BOX_Y), placementOffered, placeRandomFires},
    {"GO", boxClick(GO_BOX_Y), goOffered, go},
};

constexpr ClickRegion BUTTON_ROWS[] = {
    {"CREW 1", buttonRect(unitButtonY(1)), always, [](Game& g) { selectUnitPanel(g, 1); }},
    {"CREW 2", buttonRect(unitButtonY(2)), always, [](Game& g) { selectUnitPanel(g, 2); }},
    {"CREW 3", buttonRect(unitButtonY(3)), always, [](Game& g) { selectUnitPanel(g, 3); }},
    {"CREW 4", buttonRect(unitButtonY(4)), always, [](Game& g) { selectUnitPanel(g, 4); }},
    {"AIR 1", buttonRect(unitButtonY(5)), always, [](Game& g) { selectUnitPanel(g, 5); }},
    {"AIR 2", buttonRect(unitButtonY(6)), always, [](Game& g) { selectUnitPanel(g, 6); }},
    {"WIND", buttonRect(WIND_BUTTON_Y), always, [](Game& g) { selectPanel(g, Panel::Wind); }},
    {"START", buttonRect(START_BUTTON_Y), beforeGo, [](Game& g) { selectPanel(g, Panel::Start); }},
    {"STOP", buttonRect(START_BUTTON_Y), afterGo, [](Game& g) { selectPanel(g, Panel::Stop); }},
    {"OPTION", buttonRect(OPTION_BUTTON_Y), always, [](Game& g) { selectPanel(g, Panel::Options); }},
};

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
    } else if (isStartFireColour(s.shell.clickColour) && s.shell.selectedPanel == Panel::Start && !s.starts.firesPlaced &&
               s.starts.firesToPlace > 0) {
        placeFireAt(g, s.shell.clickX, s.shell.clickY);
    }
}

}  // namespace

const ClickTable STOP_PANEL_ROWS = STOP_ROWS;
const ClickTable START_PANEL_ROWS = START_ROWS;
const ClickTable MAIN_BUTTON_ROWS = BUTTON_ROWS;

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
    if (takeFirstRow(g, panelRows(g.s.shell.selectedPanel))) return;
    if (takeFirstRow(g, MAIN_BUTTON_ROWS)) return;
    mapClick(g);
}

void selectPanel(Game& g, Panel panel) {
    SimState& s = g.s;
    // The fire went out while a destination prompt waited: the stop panel
    // frees the pointer, so the prompt ends here with its lines taken off.
    if (panel == Panel::Stop) abandonPrompt(g);
    s.shell.selectedPanel = panel;
    s.shell.selectedUnit = NO_UNIT;
    if (panel == Panel::Wind) {
        s.wind.drawnWindDirection = NO_DIRECTION_DRAWN;
        s.wind.drawnWindSpeed = 0;
        updateWind(g);
    } else if (panel == Panel::Options) {
        s.shell.selectedOption = 0;
        showOptionsPanel(g);
    } else if (panel == Panel::Stop) {
        s.shell.running = false;
        s.shell.exitPending = false;
        s.shell.newPending = false;
        showStopPanel(g);
        mouseConfine(g, HOLD_WHILE_STOPPED);
        showPausedStatus(g);
    } else if (panel == Panel::Start) {
        showStartPanel(g);
    }
}

void selectUnitPanel(Game& g, int u) {
    SimState& s = g.s;
    s.shell.selectedPanel = unitPanel(u);
    s.shell.selectedUnit = static_cast<uint8_t>(u);
    if (isCrew(u)) {
        showCrewPanel(g, u);
        mouseHide(g);
        drawUnitButton(g.surface, u, ButtonLook::Normal);
        mouseShow(g);
    } else {
        showAirPanel(g, u);
    }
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
            const Point16 from = bandOrigin(g);
            showBandLine(sf, g.band, from.x, from.y, s.shell.pointerX, s.shell.pointerY);
        } else {
            hideBandLine(sf, g.band);
        }
    }
    s.shell.readoutX = s.shell.pointerX;
    s.shell.readoutY = s.shell.pointerY;
}

}  // namespace bw
