// The START panel and the fire starts: how many, at random or by hand, the
// blinking markers until GO.
#pragma once

namespace bw {

struct Game;

void showStartPanel(Game& g);
void promptManualFires(Game& g);
void placeRandomFires(Game& g);
void placeFireAt(Game& g, int x, int y);
void toggleFireMarker(Game& g, int x, int y);
void blinkFireMarkers(Game& g);
// GO takes every marker on the map off.
void eraseFireMarkers(Game& g);

}  // namespace bw
