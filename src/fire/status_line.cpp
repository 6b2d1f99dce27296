// Empty operations until this module is built.
#include "fire/status_line.h"

#include "state/game.h"

namespace bw {

void updateStatusLine(Game& g) { (void)g; }

}  // namespace bw
