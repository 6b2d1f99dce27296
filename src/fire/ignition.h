// The fire starts: a random start's draw, a start's ignition and its marker,
// the markers' blink until GO. The START panel (dialogs/start_panel.h) places
// them.
#pragma once

#include "state/sim_state.h"

namespace bw {

struct Game;
struct UiContext;
class Rng;
class Surface;

// One random fire start in the placement area (x 83..609, y 11..329): draws
// x, then y, from rng until the pixel is GREEN or LIGHTGREEN; after 20000
// draws in vain, one of the remaining such pixels drawn at random. False,
// with no number drawn, when there is none.
bool drawRandomStart(const Surface& sf, Rng& rng, Point16& start);

// A new simulation's fire starts: none chosen, none placed, no marker on the
// map. The count and the points of the last choice stay: MANUAL and RANDOM
// write them again before they are read.
void resetFireStarts(FireStarts& starts);
// A fire start at (x, y): the lowest free slot burns LIGHTRED, burning out in
// the pending colour (nothing when the table is full).
void igniteStart(Game& g, int x, int y);
// Draws a start's marker and remembers it, so that blinking and GO reach it.
void addFireMarker(Game& g, int x, int y);
// A marker drawn or taken off (XOR) around (x, y).
void toggleFireMarker(UiContext& ui, int x, int y);
// Whether the markers blink: starts are placed and GO is not yet clicked.
inline bool markersBlink(const SimState& s) { return s.starts.firesPlaced && !s.shell.simStarted; }
// One blink of every marker (nothing unless markersBlink).
void blinkFireMarkers(Game& g);
// GO takes every marker on the map off.
void eraseFireMarkers(Game& g);

}  // namespace bw
