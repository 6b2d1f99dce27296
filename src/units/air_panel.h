// The air unit panel and the ENTER box. Calls into the wind: the status box
// shows PAUSED or the wind again.
#pragma once

namespace bw {

struct Game;

void showAirPanel(Game& g, int u);
// The "  ENTER" row of the click dispatch. True when it took the click.
bool airPanelClick(Game& g);

}  // namespace bw
