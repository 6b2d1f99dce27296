// The title screen: twenty fir trees, the block-letter name, title and version.
#pragma once
#include <cstdint>

namespace bw {

struct Game;
struct UiContext;
class Surface;

// Waits for a key or a click on the machine; the game's records are not
// touched.
void showTitleScreen(UiContext& ui);
void drawTitleTree(Surface& sf, int x, int y);
void drawLogoLetter(Surface& sf, int letter, int x, int y, int fillColour, int outlineColour);

// One block capital of the name: a closed outline of 20 vertices (the last
// equals the first) within a 50 x 50 cell, and an optional inner part, a hole
// or inner stroke drawn over it: a closed polygon of up to 7 vertices, or a
// rectangle given by two corners.
enum LogoInner : uint8_t { INNER_NONE = 0, INNER_POLYGON = 1, INNER_RECTANGLE = 2 };
struct LogoLetter {
    int16_t outline[20][2];
    LogoInner innerKind;
    uint8_t innerCount;
    int16_t inner[7][2];
};
constexpr int LOGO_LETTER_COUNT = 9;
extern const LogoLetter LOGO_LETTERS[LOGO_LETTER_COUNT];

}  // namespace bw
