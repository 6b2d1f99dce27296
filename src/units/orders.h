// Orders to the units: the crew panel's boxes and arrows, the destination
// prompts, and carrying out an order once its target is known.
#pragma once

namespace bw {

struct Game;

// The crew panel rows of the click dispatch (arrows N, S, W, E, then CREW STOP,
// GO SECTOR, FIRE LINE, RETURN). True when a row took the click.
bool crewPanelClick(Game& g);
void promptDestination(Game& g);
void promptFireLine(Game& g);
void promptReturn(Game& g);
void orderRoadDrive(Game& g, int d);
void issueUnitOrder(Game& g);

}  // namespace bw
