// The command panel: the ordered table of click regions, panel switching, the
// sector readout and the rubber band.
#pragma once

namespace bw {

struct Game;

void dispatchClick(Game& g);
void selectPanel(Game& g, int code);
void selectOption(Game& g, int n);
void updateSectorReadout(Game& g);
void toggleBand(Game& g);
// Takes the band off before units move under it, and lays it again from the
// selected unit's new position afterwards.
void liftBand(Game& g);
void layBand(Game& g);

}  // namespace bw
