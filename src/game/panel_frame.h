// The frame every panel under the button column is drawn in, the header
// line at its top left, and the lines of text under it.
#pragma once
#include <span>

namespace bw {

class Surface;

// A line of a panel's text, at x 2.
struct PanelLine {
    int y;
    const char* text;
};

// The panel's raised frame (layout::PANEL_FRAME) filled with fill; the edge
// colour stays set for the lines drawn after it.
void drawPanelFrame(Surface& sf, int edgeColour, int fill);
// The panel's first line, in colour (which stays set).
void drawPanelHeader(Surface& sf, int colour, const char* text);
// The lines, in the colour set.
void writePanelLines(Surface& sf, std::span<const PanelLine> lines);

}  // namespace bw
