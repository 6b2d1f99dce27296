/*
 * Draws a panel's frame and text using the surface's current colour, which carries over from call
 * to call.
 */
#include "game/panel_frame.h"

#include "game/panel_layout.h"
#include "ui/surface.h"

namespace bw {

void drawPanelFrame(Surface& sf, int edgeColour, int fill) {
    sf.setcolor(edgeColour);
    sf.setfillstyle(SOLID_FILL, fill);
    sf.bar3d(layout::PANEL_FRAME, 0, true);
}

void drawPanelHeader(Surface& sf, int colour, const char* text) {
    sf.setcolor(colour);
    sf.outtextxy(layout::PANEL_HEADER_X, layout::PANEL_HEADER_Y, text);
}

// Sets no colour itself: straight after drawPanelHeader the lines take the header's.
void writePanelLines(Surface& sf, std::span<const PanelLine> lines) {
    for (const PanelLine& line : lines) sf.outtextxy(layout::PANEL_HEADER_X, line.y, line.text);
}

}  // namespace bw
