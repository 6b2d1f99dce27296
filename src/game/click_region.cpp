/*
 * Scans click rows in table order, by click or by name; the earliest match wins.
 */
#include "game/click_region.h"

#include <cstring>

#include "game/game.h"

namespace bw {

bool takeFirstRow(Game& g, ClickTable rows) {
    for (const ClickRegion& r : rows) {
        // The condition is asked only once the click is inside.
        if (clickInRect(g, r.rect) && r.when(g)) {
            r.action(g);
            return true;
        }
    }
    return false;
}

const ClickRegion* findRow(ClickTable rows, const char* name) {
    for (const ClickRegion& r : rows)
        if (std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

}  // namespace bw
