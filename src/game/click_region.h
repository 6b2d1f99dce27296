// A panel's click rows: the pixels that take a click, the condition under
// which they take it, and what the click does. Each panel holds its rows in
// the order they are tried; the dispatch walks the shown panel's rows, then
// the button column's. The scenario runner and the tests find a row by its
// name (the caption of what it takes) and click inside its pixels.
#pragma once
#include <span>

#include "state/sim_state.h"
#include "ui/surface.h"

namespace bw {

struct Game;

struct ClickRegion {
    const char* name;
    PixelRect rect;
    bool (*when)(const Game&);
    void (*action)(Game&);
};

using ClickTable = std::span<const ClickRegion>;

// The first row whose pixels hold the last click and whose condition holds
// takes it. True when one did.
bool takeFirstRow(Game& g, ClickTable rows);

// The row of that name; null for none.
const ClickRegion* findRow(ClickTable rows, const char* name);

// The middle of a row's pixels, where the runner and the tests click.
constexpr Point16 clickPoint(const PixelRect& r) {
    return {static_cast<int16_t>((r.x1 + r.x2) / 2), static_cast<int16_t>((r.y1 + r.y2) / 2)};
}

}  // namespace bw
