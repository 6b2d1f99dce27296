// The crew panel: header, status messages or road compass, order boxes.
#pragma once

namespace bw {

struct Game;

void showCrewPanel(Game& g, int u);
void showProceedingMessage(Game& g, int u);
void showRoadRetreatMessage(Game& g, int u);
void showStoppedMessage(Game& g, int u);
void showDestroyedMessage(Game& g, int u);
void drawRoadArrow(Game& g, int d, int colour);

}  // namespace bw
