// Empty operations until this module is built.
#include "shell/dispatch.h"

#include "state/game.h"

namespace bw {

void dispatchClick(Game& g) { (void)g; }
void selectPanel(Game& g, int code) { (void)g; (void)code; }
void selectOption(Game& g, int n) { (void)g; (void)n; }
void updateSectorReadout(Game& g) { (void)g; }
void toggleBand(Game& g) { (void)g; }

}  // namespace bw
