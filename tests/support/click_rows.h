// Where a test clicks a panel's control: the middle of its row in the panel's
// click table, found by name, so that a test clicks what the dispatch takes.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "dialogs/options.h"
#include "game/click_region.h"
#include "shell/dispatch.h"
#include "units/air_panel.h"
#include "units/crew_panel.h"
#include "wind/wind_panel.h"

namespace bw {

inline Point16 rowPoint(ClickTable rows, const char* name) {
    const ClickRegion* r = findRow(rows, name);
    if (r == nullptr) {
        std::fprintf(stderr, "no click row \"%s\"\n", name);
        std::abort();
    }
    return clickPoint(r->rect);
}

}  // namespace bw
