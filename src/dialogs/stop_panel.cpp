// The stop panel (RESUME, NEW, EXIT and the YES / NO confirmations) and the
// end screen shown after EXIT is confirmed.
#include "dialogs/stop_panel.h"

#include "game/game.h"
#include "game/panel_layout.h"
#include "ui/mouse.h"
#include "ui/sound.h"
#include "ui/widgets.h"

namespace bw {

namespace {

void drawLines(Game& g, const char* const* lines, const int* ys, int count) {
    Surface& sf = g.surface;
    sf.setcolor(DARKGRAY);
    for (int i = 0; i < count; ++i) sf.outtextxy(2, ys[i], lines[i]);
}

void drawAnswerBoxes(Game& g) {
    drawSmallBox(g, layout::YES_BOX_X, layout::ANSWER_BOX_Y, LIGHTGREEN, DARKGRAY, " YES");
    drawSmallBox(g, layout::NO_BOX_X, layout::ANSWER_BOX_Y, LIGHTRED, DARKGRAY, " NO");
}

}  // namespace

void showStopPanel(Game& g) {
    const SimState& s = g.s;
    Surface& sf = g.surface;
    cueClick(g);
    mouseHide(g);

    // The big button in its stopped look.
    drawBevelButton(g.surface, layout::BUTTON_X, layout::START_BUTTON_Y, LIGHTRED, BLACK, " STOP");

    sf.setcolor(LIGHTGRAY);
    sf.setfillstyle(SOLID_FILL, YELLOW);
    sf.bar3d(layout::PANEL_FRAME, 0, true);

    if (!s.spread.fireOut) drawPanelBox(g.surface, 0, layout::RESUME_BOX_Y, WHITE, DARKGRAY, "  RESUME");
    drawPanelBox(g.surface, 0, layout::NEW_BOX_Y, GREEN, DARKGRAY, "   NEW");
    drawPanelBox(g.surface, 0, layout::EXIT_BOX_Y, RED, DARKGRAY, "   EXIT");

    if (s.shell.exitPending) {
        cueConfirm(g);
        drawPanelBox(g.surface, 0, layout::EXIT_BOX_Y, LIGHTRED, DARKGRAY, "   EXIT");
        static const char* const LINES[] = {"EXIT", "BURNWATCH", "<THIS", "PROGRAM>", "  ARE YOU", "   SURE?"};
        static const int YS[] = {252, 262, 272, 282, 292, 302};
        drawLines(g, LINES, YS, 6);
        drawAnswerBoxes(g);
    }
    if (s.shell.newPending) {
        cueConfirm(g);
        drawPanelBox(g.surface, 0, layout::NEW_BOX_Y, LIGHTGREEN, DARKGRAY, "   NEW");
        static const char* const LINES[] = {"START NEW", "BURNWATCH", "SIMULATION", "  ARE YOU", "   SURE?"};
        static const int YS[] = {252, 262, 272, 292, 302};
        drawLines(g, LINES, YS, 5);
        drawAnswerBoxes(g);
    }
    // Only YES or NO can be clicked while an answer is awaited.
    if (s.shell.exitPending || s.shell.newPending) mouseConfine(g, layout::HOLD_ON_ANSWERS);

    mouseShow(g);
}

void showEndScreen(Game& g) {
    Surface& sf = g.surface;
    mouseHide(g);
    sf.setfillstyle(SOLID_FILL, CYAN);
    sf.bar(0, 0, 639, 349);
    sf.setcolor(WHITE);
    sf.outtextxy(270, 340, "HIT ANY KEY");

    // Only a key pressed from now on ends the screen, not one left over from
    // the title screen. Mouse buttons are not looked at.
    g.platform.clearKeys();
    while (!g.platform.keyPressed()) g.platform.waitMs(10);
}

}  // namespace bw
