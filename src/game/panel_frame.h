// The frame every panel under the button column is drawn in, and the header
// line at its top left.
#pragma once

namespace bw {

class Surface;

// The panel's raised frame (layout::PANEL_FRAME) filled with fill; the edge
// colour stays set for the lines drawn after it.
void drawPanelFrame(Surface& sf, int edgeColour, int fill);
// The panel's first line, in colour (which stays set).
void drawPanelHeader(Surface& sf, int colour, const char* text);

}  // namespace bw
