// The START panel: the number of fires chosen, the starts placed at random or
// by hand (the "# FIRES=" box counting down), then GO.
#include "dialogs/start_panel.h"

#include "dialogs/main_buttons.h"
#include "fire/ignition.h"
#include "game/game.h"
#include "game/panel_frame.h"
#include "game/panel_layout.h"
#include "ui/mouse.h"
#include "ui/sound.h"
#include "ui/widgets.h"

namespace bw {

using namespace layout;

namespace {

// The pointer is held on the GO box once every start is placed.
void holdPointerOnGo(Game& g) { mouseConfine(g, HOLD_ON_GO); }

void drawFiresBox(Game& g, const char* label, int n) {
    Text caption;
    caption << label << n;
    mouseHide(g);
    drawPanelBox(g.surface, 0, FIRES_BOX_Y, LIGHTMAGENTA, DARKGRAY, caption.c_str());
    mouseShow(g);
}

bool choosingFireCount(const Game& g) { return g.s.shell.selectedPanel == Panel::Start && !g.s.starts.firesPlaced; }
bool goOffered(const Game& g) { return g.s.shell.selectedPanel == Panel::Start && g.s.starts.firesPlaced; }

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
    mouseConfine(g, HOLD_IN_PANEL);
    mouseHide(g);
    drawStopButton(g.surface, true);
    mouseShow(g);
}

constexpr ClickRegion ROWS[] = {
    {"# FIRES=", boxClick(FIRES_BOX_Y), choosingFireCount, nextFireCount},
    {"MANUAL", boxClick(MANUAL_BOX_Y), waitingForStarts, manualFires},
    {"RANDOM", boxClick(RANDOM_BOX_Y), waitingForStarts, placeRandomFires},
    {"GO", boxClick(GO_BOX_Y), goOffered, go},
};

}  // namespace

const ClickTable START_PANEL_ROWS = ROWS;

bool waitingForStarts(const Game& g) { return choosingFireCount(g) && g.s.starts.firesToPlace > 0; }

void showStartPanel(Game& g) {
    SimState& s = g.s;
    Surface& sf = g.surface;
    cueClick(g);
    mouseHide(g);
    drawPanelFrame(sf, LIGHTGRAY, RED);
    drawPanelHeader(sf, YELLOW, "BURNWATCH!");
    sf.setcolor(WHITE);
    if (!s.starts.firesPlaced) {
        static constexpr PanelLine CHOOSE[] = {{225, "SELECT"},    {235, "NUMBER OF"}, {245, "FIRES-THEN"},
                                               {255, "RANDOM OR"}, {265, "MANUAL"},    {275, "LOCATION"}};
        writePanelLines(sf, CHOOSE);
        if (s.starts.firesToPlace > 0) {
            drawPanelBox(sf, 0, RANDOM_BOX_Y, LIGHTCYAN, RED, "  RANDOM");
            drawPanelBox(sf, 0, MANUAL_BOX_Y, YELLOW, RED, "  MANUAL");
        }
        Text caption;
        caption << "# FIRES=" << static_cast<int>(s.starts.firesToPlace);
        drawPanelBox(sf, 0, FIRES_BOX_Y, LIGHTMAGENTA, DARKGRAY, caption.c_str());
    } else {
        static constexpr PanelLine READY[] = {{225, "PUSH GO TO"}, {235, "START FIRE"}, {245, "SIMULATION"}};
        writePanelLines(sf, READY);
        drawPanelBox(sf, 0, GO_BOX_Y, LIGHTGREEN, RED, "    GO");
    }
    mouseShow(g);
}

void promptManualFires(Game& g) {
    SimState& s = g.s;
    Surface& sf = g.surface;
    mouseHide(g);
    s.starts.fireCount = s.starts.firesToPlace;
    mouseConfine(g, HOLD_ON_FIRE_STARTS);
    sf.setcolor(BLACK);
    sf.setfillstyle(SOLID_FILL, LIGHTCYAN);
    sf.bar(FIRES_PROMPT_AREA);
    static constexpr PanelLine PROMPT[] = {{228, "MOVE ARROW"}, {240, "TO SECTOR"},  {252, " TO START "},
                                           {264, " FIRE IN"},   {276, "THEN CLICK"}, {288, "  MOUSE."}};
    writePanelLines(sf, PROMPT);
    mouseShow(g);
}

void placeRandomFires(Game& g) {
    SimState& s = g.s;
    uint8_t earlierFireCount = s.starts.fireCount;
    s.starts.fireCount = s.starts.firesToPlace;
    int placed = 0;
    for (int k = s.starts.firesToPlace; k >= 1; --k) {
        Point16 start;
        if (!drawRandomStart(g.surface, g.rng, start)) break;
        s.starts.fireStarts[k] = start;
        igniteStart(g, start.x, start.y);
        addFireMarker(g, start.x, start.y);
        drawFiresBox(g, " FIRES=", k);
        cueClick(g);
        g.platform.waitMs(1000);
        ++placed;
    }
    if (placed == 0) {
        // No ground left to burn: the panel stays as it was.
        s.starts.fireCount = earlierFireCount;
        return;
    }
    s.starts.firesPlaced = true;
    showStartPanel(g);
    holdPointerOnGo(g);
    // Clicks made while the starts were placed were aimed at the panel that
    // stood before GO: none is taken by GO.
    dropPressesOfGoneScreen(g);
    cueConfirm(g);
}

void placeFireAt(Game& g, int x, int y) {
    SimState& s = g.s;
    if (s.starts.firesToPlace == 0) return;
    igniteStart(g, x, y);
    addFireMarker(g, x, y);
    if (s.starts.firesToPlace <= MAX_FIRES)
        s.starts.fireStarts[s.starts.firesToPlace] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    --s.starts.firesToPlace;
    drawFiresBox(g, "# FIRES=", s.starts.firesToPlace);
    cueConfirm(g);
    if (s.starts.firesToPlace == 0) {
        s.starts.firesPlaced = true;
        showStartPanel(g);
        holdPointerOnGo(g);
        cueConfirm(g);
    }
}

}  // namespace bw
