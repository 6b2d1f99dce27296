// The lines that show the player a choice on the map: the rubber band from a
// unit to the pointer while its destination is chosen, and the air run's line
// from the airport to the run start. Each is XOR YELLOW over whatever lies
// beneath and lives in the surface's overlay, never in the world, so that no
// rule ever reads it as terrain and it leaves no trace when it comes off.
#pragma once
#include <cstdint>

#include "ui/surface.h"

namespace bw {

struct BandLine {
    bool shown = false;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Lays the line from (x1, y1) to (x2, y2), taking off the one shown before.
void showBandLine(Surface& sf, BandLine& line, int x1, int y1, int x2, int y2);
// Takes the line off; nothing when it is not shown.
void hideBandLine(Surface& sf, BandLine& line);

}  // namespace bw
