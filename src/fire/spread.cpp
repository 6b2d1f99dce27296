// Empty operations until this module is built.
#include "fire/spread.h"

#include "state/game.h"

namespace bw {

const uint8_t WIND_WEIGHT_CODES[8][9] = {};
void spreadFromPoint(Game& g, int p) { (void)g; (void)p; }
void setFireSpeed(Game& g, int s) { (void)g; (void)s; }

}  // namespace bw
