// The stop panel with RESUME, NEW and EXIT and their confirmations, and the
// end screen.
#pragma once

namespace bw {

struct Game;

void showStopPanel(Game& g);
void showEndScreen(Game& g);

}  // namespace bw
