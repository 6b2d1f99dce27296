// A unit's panel, the crew's (units/crew_panel.h) or the air unit's
// (units/air_panel.h). A rule that changes what it shows marks the unit
// (Unit::panelRefresh); the panel is drawn at the point of the pass that
// shows that unit's changes: the crews' pass, the aircraft's step, the fire's
// step where it reaches a unit.
#pragma once

namespace bw {

struct Game;

// Unit u's panel, when it is the selected one.
void showUnitPanel(Game& g, int u);
// Unit u's panel, drawn when it is marked and is the selected one; the mark
// is cleared either way.
void refreshUnitPanel(Game& g, int u);

}  // namespace bw
