#include "fire/ignition.h"

#include "fire/fire_table.h"
#include "map/colour_classes.h"
#include "game/game.h"
#include "ui/mouse.h"

namespace bw {

namespace {

// The area in which random fire starts are drawn.
constexpr int RANDOM_X_MIN = 83, RANDOM_X_SPAN = 527;  // x 83..609
constexpr int RANDOM_Y_MIN = 11, RANDOM_Y_SPAN = 319;  // y 11..329
// Draws tried before the placement falls back to picking among the
// remaining ground pixels directly (a map with little fuel left).
constexpr int RANDOM_DRAW_LIMIT = 20000;

void toggleAllMarkers(Game& g) {
    for (int i = 1; i <= g.s.starts.markerCount; ++i) toggleFireMarker(g, g.s.starts.markers[i].x, g.s.starts.markers[i].y);
}

bool isRandomCandidate(const Surface& sf, int x, int y) { return isStartFireColour(sf.getpixel(x, y)); }

long countRandomCandidates(const Surface& sf) {
    long n = 0;
    for (int y = RANDOM_Y_MIN; y < RANDOM_Y_MIN + RANDOM_Y_SPAN; ++y)
        for (int x = RANDOM_X_MIN; x < RANDOM_X_MIN + RANDOM_X_SPAN; ++x)
            if (isRandomCandidate(sf, x, y)) ++n;
    return n;
}

// The index-th candidate pixel in row order (0-based).
Point16 nthRandomCandidate(const Surface& sf, long index) {
    for (int y = RANDOM_Y_MIN; y < RANDOM_Y_MIN + RANDOM_Y_SPAN; ++y)
        for (int x = RANDOM_X_MIN; x < RANDOM_X_MIN + RANDOM_X_SPAN; ++x)
            if (isRandomCandidate(sf, x, y) && index-- == 0)
                return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return {0, 0};
}

}  // namespace

// Draws first and counts only when the draws found nothing: on a map with
// ground to burn a draw hits within a few tries, and counting the whole area
// costs more than a whole game's set-up. The numbers drawn are those the
// count-first order draws (which drew none when there was no ground), so the
// generator is put back as it was when the count finds none.
bool drawRandomStart(const Surface& sf, Rng& rng, Point16& start) {
    const Rng before = rng;
    for (int i = 0; i < RANDOM_DRAW_LIMIT; ++i) {
        int x = static_cast<int>(rng.random(RANDOM_X_SPAN)) + RANDOM_X_MIN;
        int y = static_cast<int>(rng.random(RANDOM_Y_SPAN)) + RANDOM_Y_MIN;
        if (isRandomCandidate(sf, x, y)) {
            start = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
            return true;
        }
    }
    long candidates = countRandomCandidates(sf);
    if (candidates == 0) {
        rng = before;
        return false;
    }
    // Ground is scarce: pick one of the remaining pixels uniformly.
    start = nthRandomCandidate(sf, static_cast<long>(rng.random(static_cast<uint32_t>(candidates))));
    return true;
}

// A fire start burns LIGHTRED and burns out in the pending colour (DARKGRAY:
// no spread step has run since the reset).
void igniteStart(Game& g, int x, int y) {
    int slot = findFreeSlot(g);
    if (slot != 0) igniteFirePoint(g, x, y, slot, LIGHTRED, g.s.spread.pendingBurnOutColour);
}

// Draws a marker and remembers it, so that blinking and GO reach it.
void addFireMarker(Game& g, int x, int y) {
    SimState& s = g.s;
    if (s.starts.markerCount >= MAX_FIRE_MARKERS) return;
    toggleFireMarker(g, x, y);
    ++s.starts.markerCount;
    s.starts.markers[s.starts.markerCount] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

void toggleFireMarker(UiContext& ui, int x, int y) {
    Surface& sf = ui.surface;
    mouseHide(ui);
    sf.setwritemode(XOR_PUT);
    sf.setcolor(YELLOW);
    sf.rectangle(x - 4, y - 3, x + 4, y + 3);
    sf.setwritemode(COPY_PUT);
    mouseShow(ui);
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
    if (!markersBlink(g.s)) return;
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
