// The game's icon, drawn with the title screen's own art (its fir tree and
// the first letter of its block-letter name, with the red extrusion) and
// scaled to the square sizes a desktop asks for.
#pragma once
#include <cstdint>
#include <vector>

namespace bw {

class Surface;
struct Game;

// The sizes installed, in pixels (square).
constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The part of the surface the icon shows. Surface pixels are 4:3 taller than
// wide on the screen (640 x 350 shown as 4:3), so a square on the screen is
// ICON_ART_WIDTH x ICON_ART_HEIGHT of them.
constexpr int ICON_ART_X = 0;
constexpr int ICON_ART_Y = 0;
constexpr int ICON_ART_WIDTH = 96;
constexpr int ICON_ART_HEIGHT = 70;

// Draws the icon's scene into the top-left corner of the game's surface.
void drawIconArt(Game& g);

// The scene scaled to size x size RGBA pixels (R, G, B, A bytes, rows from
// the top): each icon pixel is the average of the surface area it covers.
std::vector<uint8_t> renderIcon(const Surface& sf, int size);

// Writes an RGBA picture as PNG; false (and no file) on failure.
bool writeRgbaPng(const char* path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace bw
