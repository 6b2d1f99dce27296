// The fire point table and the simulation clock.
#pragma once
#include <cstdint>

namespace bw {

struct Game;

constexpr int SIM_TIME_TICKS = 16;

// SimTime now (32 bits, counted from the start of the simulation); also
// refreshes crewClock and airClock from the tick count's low word.
int32_t readSimTime(Game& g);
// Lowest free slot 1..8000, raising highestFirePoint; 0 when all 8000 are
// busy (the caller then ignites nothing).
int findFreeSlot(Game& g);
void igniteFirePoint(Game& g, int x, int y, int slot, int colour);
void advanceFirePoint(Game& g);
void clearFirePoints(Game& g);
void startClock(Game& g);
// The fire as a new simulation starts it: the clock started, every slot free,
// the cursor and the highest slot at 1, nothing burning or burned, no
// structure lost, the status line not yet drawn, and fire starts burning out
// DARKGRAY.
void resetFireState(Game& g);
// Frees slot p: its pixel takes its burn-out colour, acresOnFire drops by one.
void retireFirePoint(Game& g, int p);

}  // namespace bw
