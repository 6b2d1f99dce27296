// Panel widgets: the raised bevel button, the small answer box and the
// panel-wide box, and the number texts.
#pragma once
#include <cstdint>

#include "ui/text.h"

namespace bw {

class Surface;
struct UiContext;

// Covers x..x+56, y..y+18. Does not hide the pointer.
void drawBevelButton(Surface& sf, int x, int y, int fillColour, int textColour, const char* caption);
// Covers x..x+40, y..y+12. Hides and shows the pointer itself.
void drawSmallBox(UiContext& ui, int x, int y, int fillColour, int textColour, const char* caption);
// Covers x..x+86, y..y+12. Does not hide the pointer.
void drawPanelBox(Surface& sf, int x, int y, int fillColour, int textColour, const char* caption);

Text intToText(int16_t n);
Text longToText(int32_t n);

}  // namespace bw
