// The crew panel: header, status messages or road compass, order boxes. Calls
// into the wind: the status box shows PAUSED or the wind again.
#pragma once

namespace bw {

struct Game;

// Crew u's panel, when it is the selected one.
void showCrewPanel(Game& g, int u);
// "HAS BEEN DESTROYED BY FIRE!" in the panel's message area (the air panel
// shows it too).
void showDestroyedMessage(Game& g, int u);

}  // namespace bw
