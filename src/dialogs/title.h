// The title screen: twenty fir trees, the block-letter name, title and version.
#pragma once

namespace bw {

struct Game;

void showTitleScreen(Game& g);
void drawTitleTree(Game& g, int x, int y);
void drawLogoLetter(Game& g, int letter, int x, int y, int fillColour, int outlineColour);

}  // namespace bw
