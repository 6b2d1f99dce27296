// The fire point table and the simulation clock.
//
// Slots are handed out lowest free first and visited by the cursor in slot
// order, wrapping after the highest slot ever handed out. Underneath the rows,
// one bit per slot (plus a summary bit per 64-slot word) answers "lowest free
// slot" and "next active slot after the cursor" with a few bit scans, in the
// same order a slot-by-slot walk would give.
//
// What the fire paints under a unit's sprite also goes into the ground the
// sprite has saved (units/sprites.h).
//
// SimTime counts units of 16 ticks of the time-of-day count from the start of
// the simulation. The platform's count restarts at midnight; the clock below
// unwraps it, so SimTime only ever grows during a simulation.
#include "fire/fire_table.h"

#include <bit>

#include "game/game.h"
#include "units/sprites.h"

namespace bw {

namespace {

// SimTime's unit, in ticks of the time-of-day count.
constexpr int SIM_TIME_TICKS = 16;
constexpr int WORD_BITS = 64;

void markActive(FirePointTable& t, int k) {
    int w = k / WORD_BITS;
    t.activeBits[w] |= uint64_t{1} << (k % WORD_BITS);
    t.nonEmptyWords[w / WORD_BITS] |= uint64_t{1} << (w % WORD_BITS);
    if (t.activeBits[w] == ~uint64_t{0}) t.fullWords[w / WORD_BITS] |= uint64_t{1} << (w % WORD_BITS);
}

void markFree(FirePointTable& t, int k) {
    int w = k / WORD_BITS;
    t.activeBits[w] &= ~(uint64_t{1} << (k % WORD_BITS));
    t.fullWords[w / WORD_BITS] &= ~(uint64_t{1} << (w % WORD_BITS));
    if (t.activeBits[w] == 0) t.nonEmptyWords[w / WORD_BITS] &= ~(uint64_t{1} << (w % WORD_BITS));
}

bool isActive(const FirePointTable& t, int k) {
    return (t.activeBits[k / WORD_BITS] >> (k % WORD_BITS)) & 1u;
}

// The first word index >= from whose summary bit is set in summary[], or -1.
int nextWord(const uint64_t* summary, int from) {
    for (int s = from / WORD_BITS; s < 2; ++s) {
        uint64_t bits = summary[s];
        if (s == from / WORD_BITS) bits &= ~uint64_t{0} << (from % WORD_BITS);
        if (bits != 0) {
            int w = s * WORD_BITS + std::countr_zero(bits);
            return w < FIRE_BIT_WORDS ? w : -1;
        }
    }
    return -1;
}

// The lowest active bit index in lo..hi, or -1.
int firstActive(const FirePointTable& t, int lo, int hi) {
    if (lo > hi) return -1;
    int w = lo / WORD_BITS;
    uint64_t bits = t.activeBits[w] & (~uint64_t{0} << (lo % WORD_BITS));
    if (bits == 0) {
        w = nextWord(t.nonEmptyWords, w + 1);
        if (w < 0) return -1;
        bits = t.activeBits[w];
    }
    int k = w * WORD_BITS + std::countr_zero(bits);
    return k <= hi ? k : -1;
}

// Tick count / speed for the derived clocks; the option values get constant
// divisors, since the time is read nine times a step.
uint16_t divideTicks(uint16_t low, uint8_t speed) {
    switch (speed) {
        case 1: return low;
        case 2: return static_cast<uint16_t>(low / 2);
        case 3: return static_cast<uint16_t>(low / 3);
        case 6: return static_cast<uint16_t>(low / 6);
        case 8: return static_cast<uint16_t>(low / 8);
        case 10: return static_cast<uint16_t>(low / 10);
        default: return static_cast<uint16_t>(low / speed);
    }
}

// The fire paints the screen, and the ground saved under any sprite that
// covers the pixel, so that a sprite moving off shows what the fire did.
void paintFire(Game& g, int x, int y, uint8_t colour) {
    g.surface.putpixel(x, y, colour);
    paintUnderSprites(g, x, y, colour);
}

}  // namespace

int32_t readSimClockAt(Game& g, uint32_t now) {
    SimState& s = g.s;
    if (now >= s.spread.clockLastTicks) {
        s.spread.clockElapsedTicks += now - s.spread.clockLastTicks;
    } else if (s.spread.clockLastTicks < TICKS_PER_DAY) {
        // The count went back: midnight passed. Add the rest of the day.
        s.spread.clockElapsedTicks += static_cast<int64_t>(TICKS_PER_DAY - s.spread.clockLastTicks) + now;
    } else {
        // A count that ran past the nominal end of the day before it turned:
        // the turn itself adds nothing, so the clock never runs backwards.
        s.spread.clockElapsedTicks += now;
    }
    s.spread.clockLastTicks = now;

    // The clocks the crews and the aircraft step by move here, and only here.
    uint16_t low = static_cast<uint16_t>(now & 0xFFFF);
    s.spread.crewClock = divideTicks(low, s.options.crewSpeed);
    s.spread.airClock = divideTicks(low, s.options.airSpeed);

    // Unit boundaries fall every 16 ticks of the count itself, as they did
    // before the count was unwrapped.
    uint64_t start = s.spread.clockStartTicks;
    uint64_t elapsed = static_cast<uint64_t>(s.spread.clockElapsedTicks);
    const int32_t simTime = static_cast<int32_t>((start + elapsed) / SIM_TIME_TICKS - start / SIM_TIME_TICKS);
    s.spread.clockReading = {simTime, s.spread.crewClock, s.spread.airClock, s.options.crewSpeed, s.options.airSpeed};
    return simTime;
}

void startClock(Game& g) {
    SimState& s = g.s;
    uint32_t now = g.platform.tickCount();
    s.spread.clockStartTicks = now;
    s.spread.clockLastTicks = now;
    s.spread.clockElapsedTicks = 0;
    s.spread.clockReading = {};
    s.spread.simStartTime = static_cast<int32_t>((now & 0xFFFF) / SIM_TIME_TICKS);
    s.status.gameDay = 1;
    s.status.gameHour = 0;
    s.status.gameMinute = 0;
}

void igniteFirePoint(Game& g, int x, int y, int slot, int colour, uint8_t burnOutColour) {
    if (slot < 1 || slot > MAX_FIRE_POINTS) return;
    FirePointTable& t = g.fire;
    SimState& s = g.s;
    if (slot > s.spread.highestFirePoint) s.spread.highestFirePoint = static_cast<int16_t>(slot);
    FirePoint& p = t.slot[slot];
    p.row = static_cast<int16_t>(y);
    p.column = static_cast<int16_t>(x);
    p.ignitionTime = updateSimClock(g);
    t.burnOutColour[slot] = burnOutColour;
    paintFire(g, x, y, static_cast<uint8_t>(colour));
    if (!isActive(t, slot - 1)) {
        markActive(t, slot - 1);
        ++t.activeCount;
    }
    s.spread.acresOnFire = static_cast<int16_t>(t.activeCount);
    s.spread.acresBurned += 1;
    s.spread.fireOut = false;
}

void retireFirePoint(Game& g, int p) {
    if (p < 1 || p > MAX_FIRE_POINTS) return;
    FirePointTable& t = g.fire;
    FirePoint& fp = t.slot[p];
    if (fp.row == FREE_SLOT) return;
    paintFire(g, fp.column, fp.row, t.burnOutColour[p]);
    fp.row = FREE_SLOT;
    if (isActive(t, p - 1)) {
        markFree(t, p - 1);
        --t.activeCount;
    }
    g.s.spread.acresOnFire = static_cast<int16_t>(t.activeCount);
}

void advanceFirePoint(Game& g) {
    SimState& s = g.s;
    const FirePointTable& t = g.fire;
    int start = s.spread.currentFirePoint;
    int highest = s.spread.highestFirePoint;
    if (highest > MAX_FIRE_POINTS) highest = MAX_FIRE_POINTS;
    // Slot order after the cursor up to the highest slot, then from slot 1 up
    // to the cursor itself; bit k is slot k + 1.
    int lo = start < 0 ? 0 : start;
    int k = firstActive(t, lo, highest - 1);
    if (k < 0) {
        int upTo = start < highest ? start : highest;
        k = firstActive(t, 0, upTo - 1);
    }
    if (k >= 0) s.spread.currentFirePoint = static_cast<int16_t>(k + 1);
}

namespace {

// Every slot free, the occupancy index empty.
void clearFirePoints(Game& g) {
    FirePointTable& t = g.fire;
    for (int i = 1; i <= MAX_FIRE_POINTS; ++i) t.slot[i].row = FREE_SLOT;
    for (uint64_t& w : t.activeBits) w = 0;
    t.nonEmptyWords[0] = t.nonEmptyWords[1] = 0;
    t.fullWords[0] = t.fullWords[1] = 0;
    t.activeCount = 0;
}

}  // namespace

void resetFireState(Game& g) {
    SimState& s = g.s;
    s.spread.pendingBurnOutColour = DARKGRAY;
    startClock(g);
    clearFirePoints(g);
    s.spread.currentFirePoint = 1;
    s.spread.highestFirePoint = 1;
    s.status.lastStatusTime = 0;
    s.spread.fireOut = true;
    s.spread.acresOnFire = 0;
    s.spread.acresBurned = 0;
    s.status.structuresLost = 0;
}

}  // namespace bw
