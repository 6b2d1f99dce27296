// The command panel: the ordered table of click regions, panel switching, the
// sector readout and the rubber band.
#pragma once

namespace bw {

struct Game;

void dispatchClick(Game& g);
void selectPanel(Game& g, int code);
// The sector under the pointer, and the rubber band of a waiting prompt.
void updateSectorReadout(Game& g);

}  // namespace bw
