// Helpers for the fire tests: a fresh fire state as a new simulation leaves
// it, exact positioning of the headless tick count, the tick pieces of the
// fire, and text comparison against a scratch surface.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "screen_checks.h"
#include "fire/fire_table.h"
#include "fire/spread.h"
#include "fire/status_line.h"
#include "test_support.h"

namespace bw::test {

// The fire fields as a new simulation sets them, wind fixed by hand.
inline void resetFire(Game& g, int windDirection = 1, int windSpeed = 10, int fireSpeed = 7) {
    SimState& s = g.s;
    resetFireState(g);
    s.spread.lastSpreadTime = 0;
    s.wind.windAuto = false;
    s.wind.windDirection = static_cast<int8_t>(windDirection);
    s.wind.windSpeed = static_cast<int8_t>(windSpeed);
    setFireSpeed(g, fireSpeed);
}

// A fire start: the next free slot, burning LIGHTRED and burning out in the
// pending colour, as the game's fire starts do. Returns the slot.
inline int startFireAt(Game& g, int x, int y, int colour = LIGHTRED) {
    int slot = findFreeSlot(g);
    igniteFirePoint(g, x, y, slot, colour, g.s.spread.pendingBurnOutColour);
    return slot;
}

// Virtual time of day at which tick k of the day begins (plus half a
// microsecond so that the conversion to whole microseconds lands inside it).
inline double secondsAtTick(uint32_t k) {
    uint64_t us = (static_cast<uint64_t>(k) * 65536000000ull + 1193181ull) / 1193182ull;
    return (static_cast<double>(us) + 0.5) / 1e6;
}

inline void setTick(HeadlessPlatform& p, uint32_t k) { p.setTimeOfDay(secondsAtTick(k)); }

// Moves the virtual clock to the first microsecond of the next tick.
inline void nextTick(HeadlessPlatform& p) {
    uint32_t now = p.ticks();
    while (p.ticks() == now) p.advanceUs(100);
}

// Moves the virtual clock forward until SimTime reads at least target.
inline void advanceToSimTime(TestGame& t, int32_t target) {
    while (updateSimClock(t.game) < target) t.platform.advanceUs(1000);
}

// One tick of the fire, as the main loop makes it, and its pass slot.
inline void fireTick(TestGame& t) {
    advanceFirePoint(t.game);
    spreadFromPoint(t.game, t.s.spread.currentFirePoint);
    updateStatusLine(t.game);
    t.platform.endPass();
}

// Every pixel of the rectangle shows the ground colour, or burns: it shows a
// fire colour and a fire point of the table holds it. Where a sprite was
// taken off, this is all that may be left.
inline ::testing::AssertionResult groundOrFireOnly(const TestGame& t, int x1, int y1, int x2, int y2, int ground) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const uint8_t c = t.px(x, y);
            if (c == ground) continue;
            bool held = false;
            for (int k = 1; k <= t.s.spread.highestFirePoint && !held; ++k)
                held = t.game.fire.slot[k].row == y && t.game.fire.slot[k].column == x;
            if (!held || (c != LIGHTRED && c != YELLOW))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(c)
                                                     << (held ? " on a burning point" : ", and no point burns there");
        }
    return ::testing::AssertionSuccess();
}

inline int gameMinutes(const SimState& s) {
    return ((s.status.gameDay - 1) * 24 + s.status.gameHour) * 60 + s.status.gameMinute;
}

}  // namespace bw::test
