#include "shell/dispatch.h"

#include "dialogs/options.h"
#include "dialogs/stop_panel.h"
#include "fire/ignition.h"
#include "map/colour_classes.h"
#include "shell/reset.h"
#include "game/game.h"
#include "ui/band.h"
#include "ui/sound.h"
#include "ui/widgets.h"
#include "units/air_flight.h"
#include "units/air_panel.h"
#include "units/crew_panel.h"
#include "units/orders.h"
#include "wind/wind.h"

namespace bw {

namespace {

// The pointer held in the command panel.
void confineToPanel(Game& g) { mouseConfine(g, 0, 86, 10, 330); }

void drawStopButtonRunning(Game& g) {
    mouseHide(g);
    drawBevelButton(g.surface, 12, 190, RED, BLACK, " STOP");
    mouseShow(g);
}

// One row of the click table: an inclusive rectangle, the condition under
// which it takes a click, and what it does.
struct ClickRegion {
    int16_t x1, x2, y1, y2;
    bool (*when)(const Game&);
    void (*action)(Game&);
};

int panel(const Game& g) { return g.s.selectedPanel; }

// Conditions.
bool optionRowOpen(const Game& g) {
    return panel(g) == PANEL_OPTIONS && !g.s.simStarted && g.s.selectedOption == 0;
}
bool optionValueOpen(const Game& g) {
    return panel(g) == PANEL_OPTIONS && !g.s.simStarted && g.s.selectedOption != 0;
}
bool resumeOffered(const Game& g) {
    return panel(g) == PANEL_STOP && !g.s.exitPending && !g.s.newPending && !g.s.fireOut;
}
bool stopPanelShown(const Game& g) { return panel(g) == PANEL_STOP; }
bool choosingFireCount(const Game& g) { return panel(g) == PANEL_START && !g.s.firesPlaced; }
bool placementOffered(const Game& g) { return choosingFireCount(g) && g.s.firesToPlace > 0; }
bool goOffered(const Game& g) { return panel(g) == PANEL_START && g.s.firesPlaced; }
bool always(const Game&) { return true; }
bool beforeGo(const Game& g) { return !g.s.simStarted; }
bool afterGo(const Game& g) { return g.s.simStarted; }

// Actions.
void storeValue(Game& g, int valueIndex) {
    storeOptionValue(g, g.s.selectedOption, valueIndex);
    selectOption(g, 0);
}

void resume(Game& g) {
    g.s.running = true;
    drawStopButtonRunning(g);
    confineToPanel(g);
    selectPanel(g, PANEL_WIND);
}

void askExit(Game& g) {
    g.s.exitPending = true;
    showStopPanel(g);
}

void askNew(Game& g) {
    g.s.newPending = true;
    showStopPanel(g);
}

void answerYes(Game& g) {
    cueClick(g);
    if (g.s.exitPending) g.s.exitConfirmed = true;
    if (g.s.newPending) resetSimulation(g);
}

void answerNo(Game& g) {
    g.s.exitPending = false;
    g.s.newPending = false;
    showStopPanel(g);
    confineToPanel(g);
}

void nextFireCount(Game& g) {
    if (++g.s.firesToPlace > MAX_FIRES) g.s.firesToPlace = 1;
    showStartPanel(g);
}

void manualFires(Game& g) {
    promptManualFires(g);
    cueClick(g);
}

// GO. The markers come off before the wind panel is drawn, so that a marker
// reaching into the command area leaves nothing on the new panel.
void go(Game& g) {
    g.s.running = true;
    g.s.simStarted = true;
    eraseFireMarkers(g);
    selectPanel(g, PANEL_WIND);
    confineToPanel(g);
    drawStopButtonRunning(g);
}

// The option rows and values, the stop panel, the start panel (before the
// wind panel rows).
constexpr ClickRegion PANEL_ROWS[] = {
    {1, 81, 212, 222, optionRowOpen, [](Game& g) { selectOption(g, 1); }},
    {1, 81, 224, 234, optionRowOpen, [](Game& g) { selectOption(g, 2); }},
    {1, 81, 236, 246, optionRowOpen, [](Game& g) { selectOption(g, 3); }},
    {1, 81, 248, 258, optionRowOpen, [](Game& g) { selectOption(g, 4); }},
    {1, 81, 260, 270, optionRowOpen, [](Game& g) { selectOption(g, 5); }},
    {1, 81, 290, 300, optionValueOpen, [](Game& g) { storeValue(g, 1); }},
    {1, 81, 302, 312, optionValueOpen, [](Game& g) { storeValue(g, 2); }},
    {1, 81, 314, 324, optionValueOpen, [](Game& g) { storeValue(g, 3); }},
    {1, 81, 212, 222, resumeOffered, resume},
    {1, 81, 236, 246, stopPanelShown, askExit},
    {1, 81, 224, 234, stopPanelShown, askNew},
    {1, 40, 312, 322, stopPanelShown, answerYes},
    {41, 80, 312, 322, stopPanelShown, answerNo},
    {1, 81, 310, 320, choosingFireCount, nextFireCount},
    {1, 81, 298, 308, placementOffered, manualFires},
    {1, 81, 286, 296, placementOffered, placeRandomFires},
    {1, 81, 274, 284, goOffered, go},
};

// The button column (after the wind panel rows, before the crew panel rows).
constexpr ClickRegion MAIN_BUTTON_ROWS[] = {
    {12, 68, 15, 33, always, [](Game& g) { selectPanel(g, 1); }},
    {12, 68, 37, 55, always, [](Game& g) { selectPanel(g, 2); }},
    {12, 68, 59, 77, always, [](Game& g) { selectPanel(g, 3); }},
    {12, 68, 81, 99, always, [](Game& g) { selectPanel(g, 4); }},
    {12, 68, 103, 121, always, [](Game& g) { selectPanel(g, 5); }},
    {12, 68, 125, 143, always, [](Game& g) { selectPanel(g, 6); }},
    {12, 68, 147, 165, always, [](Game& g) { selectPanel(g, PANEL_WIND); }},
    {12, 68, 190, 208, beforeGo, [](Game& g) { selectPanel(g, PANEL_START); }},
    {12, 68, 190, 208, afterGo, [](Game& g) { selectPanel(g, PANEL_STOP); }},
    {12, 68, 169, 187, always, [](Game& g) { selectPanel(g, PANEL_OPTIONS); }},
};

template <size_t N>
bool takeFirstRow(Game& g, const ClickRegion (&rows)[N]) {
    for (const ClickRegion& r : rows) {
        if (clickInRect(g, r.x1, r.x2, r.y1, r.y2) && r.when(g)) {
            r.action(g);
            return true;
        }
    }
    return false;
}

// A click that no row took: a destination for the selected unit, a fire
// start, or nothing.
void mapClick(Game& g) {
    SimState& s = g.s;
    if (s.choosingDestination && isAirUnit(s.selectedPanel)) {
        airRunClick(g);
        return;
    }
    if (refuseLostUnit(g)) return;
    // The pointer is hidden so that the map's own pixel is read.
    mouseHide(g);
    s.clickColour = g.surface.getpixel(s.clickX, s.clickY);
    mouseShow(g);
    if (s.choosingDestination && isDestinationColour(s.clickColour)) {
        mouseHide(g);
        hideBandLine(g.surface, g.band);
        mouseShow(g);
        issueUnitOrder(g);
    } else if (s.choosingDestination) {
        // Refused: the prompt and its band stay.
    } else if (isStartFireColour(s.clickColour) && s.selectedPanel == PANEL_START && !s.firesPlaced &&
               s.firesToPlace > 0) {
        placeFireAt(g, s.clickX, s.clickY);
    }
}

}  // namespace

void dispatchClick(Game& g) {
    int p = g.s.selectedPanel;
    if (takeFirstRow(g, PANEL_ROWS)) return;
    if (p == PANEL_WIND && windPanelClick(g)) return;
    if (takeFirstRow(g, MAIN_BUTTON_ROWS)) return;
    if (isCrew(p) && crewPanelClick(g)) return;
    if (isAirUnit(p) && airPanelClick(g)) return;
    mapClick(g);
}

void selectPanel(Game& g, int code) {
    SimState& s = g.s;
    // The fire went out while a destination prompt waited: the stop panel
    // frees the pointer, so the prompt ends here with its lines taken off.
    if (code == PANEL_STOP) abandonPrompt(g);
    s.selectedPanel = static_cast<uint8_t>(code);
    if (code == PANEL_WIND) {
        s.wind.drawnWindDirection = 8;
        s.wind.drawnWindSpeed = 0;
        updateWind(g);
    } else if (isCrew(code)) {
        showCrewPanel(g, code);
        mouseHide(g);
        Text caption;
        caption << "CREW " << intToText(static_cast<int16_t>(code));
        drawBevelButton(g.surface, 12, 22 * (code - 1) + 15, RED, LIGHTCYAN, caption.c_str());
        mouseShow(g);
    } else if (isAirUnit(code)) {
        showAirPanel(g, code);
    } else if (code == PANEL_OPTIONS) {
        s.selectedOption = 0;
        showOptionsPanel(g);
    } else if (code == PANEL_STOP) {
        s.running = false;
        s.exitPending = false;
        s.newPending = false;
        showStopPanel(g);
        mouseConfine(g, 1, 630, 1, 340);
        showPausedStatus(g);
    } else if (code == PANEL_START) {
        showStartPanel(g);
    }
}

void selectOption(Game& g, int n) {
    g.s.selectedOption = static_cast<uint8_t>(n);
    if (n != 0) {
        mouseConfine(g, 62, 86, 290, 324);
    } else {
        confineToPanel(g);
    }
    showOptionsPanel(g);
}

void updateSectorReadout(Game& g) {
    SimState& s = g.s;
    Surface& sf = g.surface;
    if (s.pointerX == s.readoutX && s.pointerY == s.readoutY) return;

    Text sector;
    sector << intToText(s.pointerX) << "-" << intToText(s.pointerY);
    sf.setcolor(YELLOW);
    sf.setfillstyle(SOLID_FILL, BLUE);
    sf.bar(12, 340, 77, 348);
    sf.outtextxy(12, 340, sector.c_str());

    const int u = s.selectedPanel;
    if (s.choosingDestination && (isCrew(u) || isAirUnit(u))) {
        mouseHide(g);
        // A crew's band shows only over ground it may be sent to; an air
        // unit's band shows everywhere.
        if (isDestinationColour(sf.getpixel(s.pointerX, s.pointerY)) || isAirUnit(u)) {
            const Point16 from = bandOrigin(g);
            showBandLine(sf, g.band, from.x, from.y, s.pointerX, s.pointerY);
        } else {
            hideBandLine(sf, g.band);
        }
        mouseShow(g);
    }
    s.readoutX = s.pointerX;
    s.readoutY = s.pointerY;
}

}  // namespace bw
