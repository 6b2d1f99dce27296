// Empty operations until this module is built.
#include "dialogs/title.h"

#include "state/game.h"

namespace bw {

void showTitleScreen(Game& g) { (void)g; }
void drawTitleTree(Game& g, int x, int y) { (void)g; (void)x; (void)y; }
void drawLogoLetter(Game& g, int letter, int x, int y, int fillColour, int outlineColour) { (void)g; (void)letter; (void)x; (void)y; (void)fillColour; (void)outlineColour; }

}  // namespace bw
