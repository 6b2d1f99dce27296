// The status line across the top of the screen. It is redrawn only when the
// time read by the spread step has moved on, and every redraw is one game
// minute: the clock, and the refuelling countdown of landed air units, count
// redraws. It is also where the end of the fire is noticed.
#include "fire/status_line.h"

#include <cstring>

#include "game/game.h"
#include "ui/mouse.h"
#include "ui/sound.h"
#include "ui/widgets.h"
#include "units/air_panel.h"
#include "units/unit_buttons.h"

namespace bw {

namespace {

// One game minute of refuelling for a landed air unit.
void countDownRefuel(Game& g, int u) {
    Unit& unit = g.units[u];
    if (unit.flightLeg != FLIGHT_LANDED || unit.refuelMinutes == 0 || unit.destroyed) return;
    unit.refuelMinutes = static_cast<uint16_t>(unit.refuelMinutes - 1);
    const bool ready = unit.refuelMinutes == 0;
    if (ready) drawUnitButton(g.surface, u, ButtonLook::Normal);
    showRefuelMinutes(g, u);
}

// The status line as its last redraw on this thread left it: its rows, and
// the two texts drawn there. Where the screen's rows still hold exactly
// that, the next redraw draws again only the character cells whose text has
// changed: over the bar's plain fill, each cell shows its own character
// alone, so the rows come out as a whole redraw would leave them.
constexpr int LINE_ROWS = 11;
constexpr int COUNTERS_X = 2, CLOCK_X = 502, TEXT_Y = 2;
struct DrawnLine {
    bool valid = false;
    uint8_t rows[LINE_ROWS][SCREEN_WIDTH];
    Text counters, clock;
};
thread_local DrawnLine drawnLine;

bool lineStands(const Surface& sf) {
    return drawnLine.valid && sf.worldRowsEqual(0, LINE_ROWS, &drawnLine.rows[0][0]);
}

// Cells of `was` and `now` at x: those that differ filled and drawn again.
void redrawCells(Surface& sf, int x, const Text& was, const Text& now) {
    const int n = was.n > now.n ? was.n : now.n;
    for (int i = 0; i < n; ++i) {
        const char before = i < was.n ? was.s[i] : '\0';
        const char after = i < now.n ? now.s[i] : '\0';
        if (before == after) continue;
        const int cx = x + 8 * i;
        sf.bar(cx, TEXT_Y, cx + 7, TEXT_Y + 7);
        if (after != '\0') {
            const char one[2] = {after, '\0'};
            sf.outtextxy(cx, TEXT_Y, one);
        }
    }
}

// Both texts' cells inside the bar's plain fill, clear of each other and of
// its edges.
bool cellsFit(const Text& counters, const Text& clock) {
    return COUNTERS_X + 8 * counters.n <= CLOCK_X && CLOCK_X + 8 * clock.n <= SCREEN_WIDTH - 1;
}

// The redraw: one game minute. Kept out of line, so that the pass's look at
// whether it is due costs no more than the look.
[[gnu::noinline]] void redrawStatusLine(Game& g) {
    SimState& s = g.s;
    Surface& sf = g.surface;
    mouseHide(g);

    Text counters;
    counters << "ACRES ON FIRE:" << intToText(s.spread.acresOnFire) << "  ACRES BURNED:" << longToText(s.spread.acresBurned)
             << "  STRUCTURES LOST:" << intToText(s.status.structuresLost);
    // The clock as this minute leaves it.
    uint8_t minute = static_cast<uint8_t>(s.status.gameMinute + 1), hour = s.status.gameHour;
    uint16_t day = s.status.gameDay;
    if (minute > 59) {
        minute = 0;
        hour = static_cast<uint8_t>(hour + 1);
        if (hour > 23) {
            hour = 0;
            day = static_cast<uint16_t>(day + 1);
        }
    }
    Text clock;
    clock << "DAY: " << static_cast<int>(day) << (hour > 9 ? " TIME " : " TIME 0") << static_cast<int>(hour)
          << (minute > 9 ? ":" : ":0") << static_cast<int>(minute);

    const bool fireOut = s.spread.acresOnFire < 1;
    const bool cells = !fireOut && cellsFit(counters, clock) && cellsFit(drawnLine.counters, drawnLine.clock) &&
                       lineStands(sf);
    if (cells) {
        sf.setfillstyle(SOLID_FILL, YELLOW);
        sf.setcolor(RED);
        redrawCells(sf, COUNTERS_X, drawnLine.counters, counters);
        redrawCells(sf, CLOCK_X, drawnLine.clock, clock);
    } else {
        sf.setcolor(LIGHTRED);
        sf.setfillstyle(SOLID_FILL, YELLOW);
        sf.bar3d(0, 0, 639, 10, 0, true);
        sf.setcolor(RED);
        sf.outtextxy(COUNTERS_X, TEXT_Y, counters.c_str());
    }

    if (fireOut) {
        s.spread.fireOut = true;
        sf.setfillstyle(SOLID_FILL, YELLOW);
        sf.bar(0, 2, 130, 9);
        sf.setcolor(DARKGRAY);
        sf.outtextxy(2, 2, "    FIRE OUT");
        cueFireOut(g);
    }

    s.status.gameMinute = static_cast<uint8_t>(s.status.gameMinute + 1);
    for (int u = FIRST_AIR_UNIT; u <= UNIT_COUNT; ++u) countDownRefuel(g, u);
    if (s.status.gameMinute > 59) {
        s.status.gameMinute = 0;
        s.status.gameHour = static_cast<uint8_t>(s.status.gameHour + 1);
        if (s.status.gameHour > 23) {
            s.status.gameHour = 0;
            s.status.gameDay = static_cast<uint16_t>(s.status.gameDay + 1);
        }
    }

    sf.setcolor(RED);
    if (!cells) sf.outtextxy(CLOCK_X, TEXT_Y, clock.c_str());
    // What a later redraw may build on: not the line with FIRE OUT over it.
    drawnLine.valid = !fireOut;
    if (!fireOut) {
        sf.copyWorldRows(0, LINE_ROWS, &drawnLine.rows[0][0]);
        drawnLine.counters = counters;
        drawnLine.clock = clock;
    }

    s.status.lastStatusTime = s.spread.lastSpreadTime;
    mouseShow(g);
}

}  // namespace

void updateStatusLine(Game& g) {
    if (statusLineDue(g.s)) redrawStatusLine(g);
}

}  // namespace bw
