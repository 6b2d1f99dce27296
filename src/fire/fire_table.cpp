// Empty operations until this module is built.
#include "fire/fire_table.h"

#include "state/game.h"

namespace bw {

int32_t readSimTime(Game& g) { (void)g; return 0; }
int findFreeSlot(Game& g) { (void)g; return 0; }
void igniteFirePoint(Game& g, int x, int y, int slot, int colour) { (void)g; (void)x; (void)y; (void)slot; (void)colour; }
void advanceFirePoint(Game& g) { (void)g; }
void clearFirePoints(Game& g) { (void)g; }
void startClock(Game& g) { (void)g; }
void retireFirePoint(Game& g, int p) { (void)g; (void)p; }

}  // namespace bw
