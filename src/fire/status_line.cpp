// The status line across the top of the screen. It is redrawn only when the
// time read by the spread step has moved on, and every redraw is one game
// minute: the clock, and the refuelling countdown of landed air units, count
// redraws. It is also where the end of the fire is noticed.
#include "fire/status_line.h"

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
    if (g.s.selectedPanel == u) {
        Surface& sf = g.surface;
        sf.setfillstyle(SOLID_FILL, LIGHTCYAN);
        sf.bar(1, 242, 85, 251);
        sf.setcolor(DARKGRAY);
        Text t;
        t << "GO IN " << static_cast<int>(unit.refuelMinutes);
        sf.outtextxy(2, 242, t.c_str());
        if (ready) showAirPanel(g, u);
    }
}

// The redraw: one game minute. Kept out of line, so that the pass's look at
// whether it is due costs no more than the look.
[[gnu::noinline]] void redrawStatusLine(Game& g) {
    SimState& s = g.s;
    Surface& sf = g.surface;
    mouseHide(g);
    sf.setcolor(LIGHTRED);
    sf.setfillstyle(SOLID_FILL, YELLOW);
    sf.bar3d(0, 0, 639, 10, 0, true);

    sf.setcolor(RED);
    Text counters;
    counters << "ACRES ON FIRE:" << intToText(s.acresOnFire) << "  ACRES BURNED:" << longToText(s.acresBurned)
             << "  STRUCTURES LOST:" << intToText(s.structuresLost);
    sf.outtextxy(2, 2, counters.c_str());

    if (s.acresOnFire < 1) {
        s.fireOut = true;
        sf.setfillstyle(SOLID_FILL, YELLOW);
        sf.bar(0, 2, 130, 9);
        sf.setcolor(DARKGRAY);
        sf.outtextxy(2, 2, "    FIRE OUT");
        cueFireOut(g);
    }

    s.gameMinute = static_cast<uint8_t>(s.gameMinute + 1);
    for (int u = FIRST_AIR_UNIT; u <= UNIT_COUNT; ++u) countDownRefuel(g, u);
    if (s.gameMinute > 59) {
        s.gameMinute = 0;
        s.gameHour = static_cast<uint8_t>(s.gameHour + 1);
        if (s.gameHour > 23) {
            s.gameHour = 0;
            s.gameDay = static_cast<uint16_t>(s.gameDay + 1);
        }
    }

    Text clock;
    clock << "DAY: " << static_cast<int>(s.gameDay) << (s.gameHour > 9 ? " TIME " : " TIME 0")
          << static_cast<int>(s.gameHour) << (s.gameMinute > 9 ? ":" : ":0") << static_cast<int>(s.gameMinute);
    sf.setcolor(RED);
    sf.outtextxy(502, 2, clock.c_str());

    s.lastStatusTime = s.lastSpreadTime;
    mouseShow(g);
}

}  // namespace

void updateStatusLine(Game& g) {
    const SimState& s = g.s;
    // Nothing to redraw while the time stands, unless the last burning pixel
    // has just gone: with nothing burning the spread step reads the time no
    // more, so waiting for it to move would never show the fire out.
    if (s.lastSpreadTime == s.lastStatusTime && !(s.acresOnFire < 1 && !s.fireOut)) return;
    redrawStatusLine(g);
}

}  // namespace bw
