// The fire point table and the simulation clock. Calls into the units: what
// the fire paints under a sprite goes into the ground the sprite has saved.
#pragma once
#include <bit>
#include <cstdint>

#include "game/game.h"

namespace bw {

// Reads the platform's tick count and brings every clock of the game up to
// it: the unwrapped count, SimTime (returned: 32 bits, counted from the start
// of the simulation), and crewClock and airClock, the tick count's low word
// divided by the crew and the air speed options, by which crews and aircraft
// step. In a running game only the spread step and its ignitions call it, so
// the crews and aircraft move only while something burns.
inline int32_t updateSimClock(Game& g);
// A reading again, straight after a reading that returned `last`, with
// nothing in between that could set a speed option or the crews' and
// aircraft's clocks: while the count stands, that reading holds as it left
// everything, so only the count is read. The same as updateSimClock there.
inline int32_t rereadSimClock(Game& g, int32_t last);
// The same reading taken afresh from the tick count now: what updateSimClock
// does when the count or a speed option has changed since its last reading.
int32_t readSimClockAt(Game& g, uint32_t now);
// Lowest free slot 1..8000; 0 when all 8000 are busy (the caller then ignites
// nothing). Inline: the spread step asks before every ignition.
inline int findFreeSlot(const Game& g);
// Slot `slot` burns at (x, y), painted `colour`, and will burn out to
// burnOutColour; highestFirePoint rises to the slot.
void igniteFirePoint(Game& g, int x, int y, int slot, int colour, uint8_t burnOutColour);
void advanceFirePoint(Game& g);
void startClock(Game& g);
// The fire as a new simulation starts it: the clock started, every slot free,
// the cursor and the highest slot at 1, nothing burning or burned, no
// structure lost, the status line not yet drawn, and fire starts to burn out
// DARKGRAY (pendingBurnOutColour).
void resetFireState(Game& g);
// Frees slot p: its pixel takes its burn-out colour, acresOnFire drops by one.
void retireFirePoint(Game& g, int p);

inline int32_t updateSimClock(Game& g) {
    SimState& s = g.s;
    const uint32_t now = g.platform.tickCount();
    const SpreadState::ClockReading& r = s.spread.clockReading;
    if (now == s.spread.clockLastTicks && r.crewSpeed == s.options.crewSpeed && r.airSpeed == s.options.airSpeed) {
        s.spread.crewClock = r.crewClock;
        s.spread.airClock = r.airClock;
        return r.simTime;
    }
    return readSimClockAt(g, now);
}

inline int findFreeSlot(const Game& g) {
    const FirePointTable& t = g.fire;
    int w = -1;
    for (int i = 0; i < 2 && w < 0; ++i)
        if (t.fullWords[i] != ~uint64_t{0}) w = i * 64 + std::countr_one(t.fullWords[i]);
    if (w < 0 || w >= FIRE_BIT_WORDS) return 0;  // all 8000 busy: the caller ignites nothing
    return w * 64 + std::countr_one(t.activeBits[w]) + 1;
}

inline int32_t rereadSimClock(Game& g, int32_t last) {
    const uint32_t now = g.platform.tickCount();
    if (now == g.s.spread.clockLastTicks) return last;
    return readSimClockAt(g, now);
}

}  // namespace bw
