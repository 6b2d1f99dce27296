// Orders to the units: the frame of the destination prompts (their lines are
// the crew's and the air unit's panels'), the crew's road drives, and
// carrying out an order once its target is known.
#pragma once

#include "state/sim_state.h"
#include "ui/band.h"

namespace bw {

struct Game;
struct ShellState;
struct UnitTable;

// First half of every prompt: the pointer is held on the map and the prompt
// area is cleared to LIGHTCYAN for BLACK lines. The pointer stays hidden.
void beginPrompt(Game& g);
// Second half: the prompt waits for a map click, the pointer where its band
// will start.
void endPrompt(Game& g);
// A road arrow's order (a RoadDirection): the selected crew drives along the
// road that way.
void orderRoadDrive(Game& g, int d);
// The target was clicked: the selected unit's order is carried out.
void issueUnitOrder(Game& g);

// Where the rubber band of the waiting prompt starts: the selected unit's
// position, or the run start while the end of an air run is chosen.
Point16 bandOrigin(const ShellState& shell, const UnitTable& units);
// Whether a band waits to follow its unit: a prompt waits and shows its band.
inline bool bandFollowsUnit(const ShellState& shell, const BandLine& band) {
    return shell.choosingDestination && band.shown;
}
// After units moved under a prompt: the band starts again from where the
// selected unit now stands (nothing unless bandFollowsUnit).
void followBand(Game& g);
// Ends the waiting prompt without an order: the band and the air run's line
// come off the map. The caller sets the pointer's range.
void abandonPrompt(Game& g);
// A map click for a unit lost while its own prompt waited: the prompt ends
// and the pointer is held in the command panel again. True when it did.
bool refuseLostUnit(Game& g);

}  // namespace bw
