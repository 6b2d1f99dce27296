// Empty operations until this module is built.
#include "shell/reset.h"

#include "state/game.h"

namespace bw {

void resetSimulation(Game& g) { (void)g; }
void drawCompass(Game& g) { (void)g; }

}  // namespace bw
