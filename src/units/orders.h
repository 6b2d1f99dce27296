// Orders to the units: the crew's road drives, the destination prompts, and
// carrying out an order once its target is known.
#pragma once

#include "state/sim_state.h"

namespace bw {

struct Game;

// FIRE LINE's prompt: the selected crew will cut a line to the target.
void promptFireLine(Game& g);
// RETURN's prompt: the selected crew will stop on the first road it meets.
void promptReturn(Game& g);
// A road arrow's order (a RoadDirection): the selected crew drives along the
// road that way.
void orderRoadDrive(Game& g, int d);
// GO SECTOR's prompt for the selected crew, or an air unit's prompt for its
// run start or end.
void promptDestination(Game& g);
// The target was clicked: the selected unit's order is carried out.
void issueUnitOrder(Game& g);

// Where the rubber band of the waiting prompt starts: the selected unit's
// position, or the run start while the end of an air run is chosen.
Point16 bandOrigin(const Game& g);
// After units moved under a prompt: the band starts again from where the
// selected unit now stands.
void followBand(Game& g);
// Ends the waiting prompt without an order: the band and the air run's line
// come off the map. The caller sets the pointer's range.
void abandonPrompt(Game& g);
// A map click for a unit lost while its own prompt waited: the prompt ends
// and the pointer is held in the command panel again. True when it did.
bool refuseLostUnit(Game& g);

}  // namespace bw
