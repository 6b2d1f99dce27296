/*
 * Lays and lifts a line with the same XOR call, so shown must match whether the stored ends are in
 * the overlay.
 */
#include "ui/band.h"

namespace bw {

namespace {
void toggle(Surface& sf, const BandLine& line) { sf.overlayline(line.x1, line.y1, line.x2, line.y2, YELLOW); }
}  // namespace

void showBandLine(Surface& sf, BandLine& line, int x1, int y1, int x2, int y2) {
    const BandLine wanted{true, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                          static_cast<int16_t>(y2)};
    if (line.shown && line.x1 == wanted.x1 && line.y1 == wanted.y1 && line.x2 == wanted.x2 && line.y2 == wanted.y2)
        return;
    // The old line comes off while its ends are still stored; overwritten first, its pixels would
    // stay in the overlay.
    hideBandLine(sf, line);
    line = wanted;
    toggle(sf, line);
}

void hideBandLine(Surface& sf, BandLine& line) {
    if (!line.shown) return;
    toggle(sf, line);
    line.shown = false;
}

}  // namespace bw
