// Empty operations until this module is built.
#include "wind/wind.h"

#include "state/game.h"

namespace bw {

void driftWind(Game& g) { (void)g; }
void updateWind(Game& g) { (void)g; }
void setWindDirection(Game& g, int code) { (void)g; (void)code; }
void showWindDirectionPanel(Game& g) { (void)g; }
void showPausedStatus(Game& g) { (void)g; }
bool windPanelClick(Game& g) { (void)g; return false; }

}  // namespace bw
