// Empty operations until this module is built.
#include "dialogs/stop_panel.h"

#include "state/game.h"

namespace bw {

void showStopPanel(Game& g) { (void)g; }
void showEndScreen(Game& g) { (void)g; }

}  // namespace bw
