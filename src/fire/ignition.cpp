#include "fire/ignition.h"

#include "fire/fire_table.h"
#include "map/colour_classes.h"
#include "game/game.h"
#include "game/panel_layout.h"
#include "ui/mouse.h"
#include "ui/sound.h"
#include "ui/widgets.h"

namespace bw {

namespace {

// The area in which random fire starts are drawn.
constexpr int RANDOM_X_MIN = 83, RANDOM_X_SPAN = 527;  // x 83..609
constexpr int RANDOM_Y_MIN = 11, RANDOM_Y_SPAN = 319;  // y 11..329
// Draws tried before the placement falls back to picking among the
// remaining ground pixels directly (a map with little fuel left).
constexpr int RANDOM_DRAW_LIMIT = 20000;

// The pointer is held on the GO box once every start is placed.
void holdPointerOnGo(Game& g) { mouseConfine(g, layout::HOLD_ON_GO); }

void drawFiresBox(Game& g, const char* label, int n) {
    Text caption;
    caption << label << n;
    mouseHide(g);
    drawPanelBox(g.surface, 0, layout::FIRES_BOX_Y, LIGHTMAGENTA, DARKGRAY, caption.c_str());
    mouseShow(g);
}

// Draws a marker and remembers it, so that blinking and GO reach it.
void addFireMarker(Game& g, int x, int y) {
    SimState& s = g.s;
    if (s.starts.markerCount >= MAX_FIRE_MARKERS) return;
    toggleFireMarker(g, x, y);
    ++s.starts.markerCount;
    s.starts.markers[s.starts.markerCount] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

void toggleAllMarkers(Game& g) {
    for (int i = 1; i <= g.s.starts.markerCount; ++i) toggleFireMarker(g, g.s.starts.markers[i].x, g.s.starts.markers[i].y);
}

// A fire start burns LIGHTRED and burns out in the pending colour (DARKGRAY:
// no spread step has run since the reset).
void igniteStart(Game& g, int x, int y) {
    int slot = findFreeSlot(g);
    if (slot != 0) igniteFirePoint(g, x, y, slot, LIGHTRED, g.s.spread.pendingBurnOutColour);
}

bool isRandomCandidate(const Game& g, int x, int y) { return isStartFireColour(g.surface.getpixel(x, y)); }

long countRandomCandidates(const Game& g) {
    long n = 0;
    for (int y = RANDOM_Y_MIN; y < RANDOM_Y_MIN + RANDOM_Y_SPAN; ++y)
        for (int x = RANDOM_X_MIN; x < RANDOM_X_MIN + RANDOM_X_SPAN; ++x)
            if (isRandomCandidate(g, x, y)) ++n;
    return n;
}

// The index-th candidate pixel in row order (0-based).
Point16 nthRandomCandidate(const Game& g, long index) {
    for (int y = RANDOM_Y_MIN; y < RANDOM_Y_MIN + RANDOM_Y_SPAN; ++y)
        for (int x = RANDOM_X_MIN; x < RANDOM_X_MIN + RANDOM_X_SPAN; ++x)
            if (isRandomCandidate(g, x, y) && index-- == 0)
                return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return {0, 0};
}

}  // namespace

// Draws first and counts only when the draws found nothing: on a map with
// ground to burn a draw hits within a few tries, and counting the whole area
// costs more than a whole game's set-up. The numbers drawn are those the
// count-first order draws (which drew none when there was no ground), so the
// generator is put back as it was when the count finds none.
bool drawRandomStart(Game& g, Point16& start) {
    const Rng before = g.rng;
    for (int i = 0; i < RANDOM_DRAW_LIMIT; ++i) {
        int x = static_cast<int>(g.rng.random(RANDOM_X_SPAN)) + RANDOM_X_MIN;
        int y = static_cast<int>(g.rng.random(RANDOM_Y_SPAN)) + RANDOM_Y_MIN;
        if (isRandomCandidate(g, x, y)) {
            start = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
            return true;
        }
    }
    long candidates = countRandomCandidates(g);
    if (candidates == 0) {
        g.rng = before;
        return false;
    }
    // Ground is scarce: pick one of the remaining pixels uniformly.
    start = nthRandomCandidate(g, static_cast<long>(g.rng.random(static_cast<uint32_t>(candidates))));
    return true;
}

void showStartPanel(Game& g) {
    SimState& s = g.s;
    Surface& sf = g.surface;
    cueClick(g);
    mouseHide(g);
    sf.setcolor(LIGHTGRAY);
    sf.setfillstyle(SOLID_FILL, RED);
    sf.bar3d(layout::PANEL_FRAME, 0, true);
    sf.setcolor(YELLOW);
    sf.outtextxy(2, 214, "BURNWATCH!");
    sf.setcolor(WHITE);
    if (!s.starts.firesPlaced) {
        sf.outtextxy(2, 225, "SELECT");
        sf.outtextxy(2, 235, "NUMBER OF");
        sf.outtextxy(2, 245, "FIRES-THEN");
        sf.outtextxy(2, 255, "RANDOM OR");
        sf.outtextxy(2, 265, "MANUAL");
        sf.outtextxy(2, 275, "LOCATION");
        if (s.starts.firesToPlace > 0) {
            drawPanelBox(g.surface, 0, layout::RANDOM_BOX_Y, LIGHTCYAN, RED, "  RANDOM");
            drawPanelBox(g.surface, 0, layout::MANUAL_BOX_Y, YELLOW, RED, "  MANUAL");
        }
        Text caption;
        caption << "# FIRES=" << static_cast<int>(s.starts.firesToPlace);
        drawPanelBox(g.surface, 0, layout::FIRES_BOX_Y, LIGHTMAGENTA, DARKGRAY, caption.c_str());
    } else {
        sf.outtextxy(2, 225, "PUSH GO TO");
        sf.outtextxy(2, 235, "START FIRE");
        sf.outtextxy(2, 245, "SIMULATION");
        drawPanelBox(g.surface, 0, layout::GO_BOX_Y, LIGHTGREEN, RED, "    GO");
    }
    mouseShow(g);
}

void promptManualFires(Game& g) {
    SimState& s = g.s;
    Surface& sf = g.surface;
    mouseHide(g);
    s.starts.fireCount = s.starts.firesToPlace;
    mouseConfine(g, layout::HOLD_ON_FIRE_STARTS);
    sf.setcolor(BLACK);
    sf.setfillstyle(SOLID_FILL, LIGHTCYAN);
    sf.bar(layout::FIRES_PROMPT_AREA);
    sf.outtextxy(2, 228, "MOVE ARROW");
    sf.outtextxy(2, 240, "TO SECTOR");
    sf.outtextxy(2, 252, " TO START ");
    sf.outtextxy(2, 264, " FIRE IN");
    sf.outtextxy(2, 276, "THEN CLICK");
    sf.outtextxy(2, 288, "  MOUSE.");
    mouseShow(g);
}

void placeRandomFires(Game& g) {
    SimState& s = g.s;
    uint8_t earlierFireCount = s.starts.fireCount;
    s.starts.fireCount = s.starts.firesToPlace;
    int placed = 0;
    for (int k = s.starts.firesToPlace; k >= 1; --k) {
        Point16 start;
        if (!drawRandomStart(g, start)) break;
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

void toggleFireMarker(Game& g, int x, int y) {
    Surface& sf = g.surface;
    mouseHide(g);
    sf.setwritemode(XOR_PUT);
    sf.setcolor(YELLOW);
    sf.rectangle(x - 4, y - 3, x + 4, y + 3);
    sf.setwritemode(COPY_PUT);
    mouseShow(g);
}

namespace {
// One blink. Kept out of line, so that the pass's look at whether the
// markers blink costs no more than the look.
[[gnu::noinline]] void blinkOnce(Game& g) {
    g.platform.waitMs(100);
    toggleAllMarkers(g);
    g.platform.waitMs(100);
    toggleAllMarkers(g);
}
}  // namespace

void blinkFireMarkers(Game& g) {
    if (!g.s.starts.firesPlaced || g.s.shell.simStarted) return;
    blinkOnce(g);
}

void eraseFireMarkers(Game& g) {
    toggleAllMarkers(g);
    g.s.starts.markerCount = 0;
}


void resetFireStarts(FireStarts& starts) {
    starts.firesPlaced = false;
    starts.firesToPlace = 0;
    // No marker of an earlier simulation is ever drawn again.
    starts.markerCount = 0;
}

}  // namespace bw
