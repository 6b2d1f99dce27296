// Empty operations until this module is built.
#include "dialogs/options.h"

#include "state/game.h"

namespace bw {

void showOptionsPanel(Game& g) { (void)g; }
void storeOptionValue(Game& g, int row, int valueIndex) { (void)g; (void)row; (void)valueIndex; }

}  // namespace bw
