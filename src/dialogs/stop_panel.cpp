// The stop panel (RESUME, NEW, EXIT and the YES / NO confirmations), its
// click rows, and the end screen shown after EXIT is confirmed.
#include "dialogs/stop_panel.h"

#include "dialogs/main_buttons.h"
#include "game/game.h"
#include "game/panel_frame.h"
#include "game/panel_layout.h"
#include "ui/mouse.h"
#include "ui/sound.h"
#include "ui/widgets.h"

namespace bw {

namespace {

void drawAnswerBoxes(Game& g) {
    drawSmallBox(g, layout::YES_BOX_X, layout::ANSWER_BOX_Y, LIGHTGREEN, DARKGRAY, " YES");
    drawSmallBox(g, layout::NO_BOX_X, layout::ANSWER_BOX_Y, LIGHTRED, DARKGRAY, " NO");
}

using namespace layout;

// The pointer held in the command panel.
void confineToPanel(Game& g) { mouseConfine(g, HOLD_IN_PANEL); }

bool resumeOffered(const Game& g) {
    const SimState& s = g.s;
    return s.shell.selectedPanel == Panel::Stop && !s.shell.exitPending && !s.shell.newPending && !s.spread.fireOut;
}
bool stopPanelShown(const Game& g) { return g.s.shell.selectedPanel == Panel::Stop; }

void resume(Game& g) {
    g.s.shell.running = true;
    mouseHide(g);
    drawStopButton(g.surface, true);
    mouseShow(g);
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

// YES: the program ends, or a new simulation starts; both are the shell's to
// carry out once the click is dispatched.
void answerYes(Game& g) {
    cueClick(g);
    if (g.s.shell.exitPending) g.s.shell.exitConfirmed = true;
    if (g.s.shell.newPending) g.s.shell.request = ShellRequest::NewSimulation;
}

void answerNo(Game& g) {
    g.s.shell.exitPending = false;
    g.s.shell.newPending = false;
    showStopPanel(g);
    confineToPanel(g);
}

constexpr ClickRegion ROWS[] = {
    {"RESUME", boxClick(RESUME_BOX_Y), resumeOffered, resume},
    {"EXIT", boxClick(EXIT_BOX_Y), stopPanelShown, askExit},
    {"NEW", boxClick(NEW_BOX_Y), stopPanelShown, askNew},
    {"YES", smallBoxClick(YES_BOX_X, ANSWER_BOX_Y), stopPanelShown, answerYes},
    {"NO", smallBoxClick(NO_BOX_X, ANSWER_BOX_Y), stopPanelShown, answerNo},
};

}  // namespace

const ClickTable STOP_PANEL_ROWS = ROWS;

void showStopPanel(Game& g) {
    const SimState& s = g.s;
    Surface& sf = g.surface;
    cueClick(g);
    mouseHide(g);

    // The big button in its stopped look.
    drawStopButton(sf, false);
    drawPanelFrame(sf, LIGHTGRAY, YELLOW);

    if (!s.spread.fireOut) drawPanelBox(g.surface, 0, layout::RESUME_BOX_Y, WHITE, DARKGRAY, "  RESUME");
    drawPanelBox(g.surface, 0, layout::NEW_BOX_Y, GREEN, DARKGRAY, "   NEW");
    drawPanelBox(g.surface, 0, layout::EXIT_BOX_Y, RED, DARKGRAY, "   EXIT");

    if (s.shell.exitPending) {
        cueConfirm(g);
        drawPanelBox(g.surface, 0, layout::EXIT_BOX_Y, LIGHTRED, DARKGRAY, "   EXIT");
        static constexpr PanelLine LINES[] = {{252, "EXIT"},     {262, "BURNWATCH"}, {272, "<THIS"},
                                              {282, "PROGRAM>"}, {292, "  ARE YOU"}, {302, "   SURE?"}};
        sf.setcolor(DARKGRAY);
        writePanelLines(sf, LINES);
        drawAnswerBoxes(g);
    }
    if (s.shell.newPending) {
        cueConfirm(g);
        drawPanelBox(g.surface, 0, layout::NEW_BOX_Y, LIGHTGREEN, DARKGRAY, "   NEW");
        static constexpr PanelLine LINES[] = {
            {252, "START NEW"}, {262, "BURNWATCH"}, {272, "SIMULATION"}, {292, "  ARE YOU"}, {302, "   SURE?"}};
        sf.setcolor(DARKGRAY);
        writePanelLines(sf, LINES);
        drawAnswerBoxes(g);
    }
    // Only YES or NO can be clicked while an answer is awaited.
    if (s.shell.exitPending || s.shell.newPending) mouseConfine(g, layout::HOLD_ON_ANSWERS);

    mouseShow(g);
}

void showEndScreen(UiContext& ui) {
    Surface& sf = ui.surface;
    mouseHide(ui);
    sf.setfillstyle(SOLID_FILL, CYAN);
    sf.bar(0, 0, 639, 349);
    sf.setcolor(WHITE);
    sf.outtextxy(270, 340, "HIT ANY KEY");

    // Only a key pressed from now on ends the screen, not one left over from
    // the title screen. Mouse buttons are not looked at.
    ui.platform.clearKeys();
    while (!ui.platform.keyPressed()) ui.platform.waitMs(10);
}

}  // namespace bw
