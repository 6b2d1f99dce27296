// Empty operations until this module is built.
#include "fire/ignition.h"

#include "state/game.h"

namespace bw {

void showStartPanel(Game& g) { (void)g; }
void promptManualFires(Game& g) { (void)g; }
void placeRandomFires(Game& g) { (void)g; }
void placeFireAt(Game& g, int x, int y) { (void)g; (void)x; (void)y; }
void toggleFireMarker(Game& g, int x, int y) { (void)g; (void)x; (void)y; }
void blinkFireMarkers(Game& g) { (void)g; }
void eraseFireMarkers(Game& g) { (void)g; }

}  // namespace bw
