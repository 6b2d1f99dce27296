// The button column and the switch to the panel each button shows.
#include "dialogs/main_buttons.h"

#include "dialogs/options.h"
#include "dialogs/start_panel.h"
#include "dialogs/stop_panel.h"
#include "game/game.h"
#include "game/panel_layout.h"
#include "ui/mouse.h"
#include "ui/widgets.h"
#include "units/air_panel.h"
#include "units/crew_panel.h"
#include "units/orders.h"
#include "units/unit_buttons.h"
#include "wind/wind_panel.h"

namespace bw {

using namespace layout;

namespace {

// Click rows tie a rectangle on the button column to a condition and an action, and the actions
// lead into selectPanel or selectUnitPanel. Both record the chosen panel and unit in the shell
// state before they draw, so the selection is already current when a panel's own code runs. The
// simStarted flag decides whether the shared START and STOP place starts or stops the simulation.
struct PanelButton {
    int16_t y;
    uint8_t fill;
    uint8_t text;
    const char* caption;
};

// The button column under the six unit buttons, top to bottom.
constexpr PanelButton PANEL_BUTTONS[3] = {
    {WIND_BUTTON_Y, WHITE, BLACK, " WIND"},
    {OPTION_BUTTON_Y, YELLOW, BLACK, "OPTION"},
    {START_BUTTON_Y, LIGHTRED, BLACK, "START"},
};

bool always(const Game&) { return true; }
bool beforeGo(const Game& g) { return !g.s.shell.simStarted; }
bool afterGo(const Game& g) { return g.s.shell.simStarted; }

// The unit number is a template argument, so each click row gets its own function that needs
// nothing but the Game.
template <int U>
void showUnit(Game& g) {
    selectUnitPanel(g, U);
}
template <Panel P>
void show(Game& g) {
    selectPanel(g, P);
}

// START and STOP have the same rectangle. Their conditions are exact opposites, so one click can
// never match both.
constexpr ClickRegion ROWS[] = {
    {"CREW 1", buttonRect(unitButtonY(1)), always, showUnit<1>},
    {"CREW 2", buttonRect(unitButtonY(2)), always, showUnit<2>},
    {"CREW 3", buttonRect(unitButtonY(3)), always, showUnit<3>},
    {"CREW 4", buttonRect(unitButtonY(4)), always, showUnit<4>},
    {"AIR 1", buttonRect(unitButtonY(5)), always, showUnit<5>},
    {"AIR 2", buttonRect(unitButtonY(6)), always, showUnit<6>},
    {"WIND", buttonRect(WIND_BUTTON_Y), always, show<Panel::Wind>},
    {"START", buttonRect(START_BUTTON_Y), beforeGo, show<Panel::Start>},
    {"STOP", buttonRect(START_BUTTON_Y), afterGo, show<Panel::Stop>},
    {"OPTION", buttonRect(OPTION_BUTTON_Y), always, show<Panel::Options>},
};

}  // namespace

const ClickTable MAIN_BUTTON_ROWS = ROWS;

void drawMainButtons(Surface& sf) {
    for (int u = 1; u <= UNIT_COUNT; ++u) drawUnitButton(sf, u, ButtonLook::Normal);
    for (const PanelButton& b : PANEL_BUTTONS) drawBevelButton(sf, BUTTON_X, b.y, b.fill, b.text, b.caption);
}

void drawStopButton(Surface& sf, bool running) {
    drawBevelButton(sf, BUTTON_X, START_BUTTON_Y, running ? RED : LIGHTRED, BLACK, " STOP");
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
        // Cleared before the draw, because showOptionsPanel shows value boxes instead of the list
        // when a row is still chosen.
        s.shell.selectedOption = 0;
        showOptionsPanel(g);
    } else if (panel == Panel::Stop) {
        // Only running is cleared; simStarted stays as it is, so afterGo keeps the STOP row open.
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
        // Drawing the button does not hide the pointer by itself, so the hide and show must stay
        // paired around it.
        mouseHide(g);
        drawUnitButton(g.surface, u, ButtonLook::Normal);
        mouseShow(g);
    } else {
        showAirPanel(g, u);
    }
}

}  // namespace bw
