// Helpers for the crew tests: a small world painted on the surface, crews
// placed by hand, movement passes driven by setting the crew clock, and the
// crew panel's message area.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/panel_layout.h"
#include "screen_checks.h"
#include "test_support.h"
#include "units/crew_move.h"
#include "units/crew_panel.h"
#include "units/orders.h"
#include "units/path.h"
#include "units/sprites.h"
#include "ui/widgets.h"

namespace bw::test {

struct CrewWorld : TestGame {
    // The whole screen GREEN: open country everywhere, no road, no water.
    CrewWorld() { fill(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, GREEN); }

    Unit& unit(int u) { return game.units[u]; }

    // Crew u parked at (x, y), having come from (px, py); paint the fixture first.
    void placeCrew(int u, int x, int y, int px, int py) {
        Unit& c = game.units[u];
        makeUnitSprite(game, u);
        c.position = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        c.previousPosition = {static_cast<int16_t>(px), static_cast<int16_t>(py)};
        drawUnitAt(game, u, x, y);
    }
    void placeCrew(int u, int x, int y) { placeCrew(u, x, y, x, y + 1); }

    // Sends crew u on a path as an accepted map click does.
    void sendCrew(int u, int x, int y) {
        s.shell.selectedPanel = Panel::Crew, s.shell.selectedUnit = static_cast<uint8_t>(u);
        s.shell.clickX = static_cast<int16_t>(x);
        s.shell.clickY = static_cast<int16_t>(y);
        issueUnitOrder(game);
    }

    // One movement pass: the crew clock moves on, then moveCrews runs.
    void movePass() {
        ++s.spread.crewClock;
        moveCrews(game);
    }
    void movePasses(int n) {
        for (int i = 0; i < n; ++i) movePass();
    }

    // A click on the crew panel, as the dispatch hands it over.
    bool panelClick(int x, int y) {
        s.shell.clickX = static_cast<int16_t>(x);
        s.shell.clickY = static_cast<int16_t>(y);
        return takeFirstRow(game, CREW_PANEL_ROWS);
    }

    int countTones(uint16_t hz) const {
        auto hzs = toneHz();
        return static_cast<int>(std::count(hzs.begin(), hzs.end(), hz));
    }
};

inline Point16 pt(int x, int y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

inline std::string str(Point16 p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// The crew message area of the panel shows exactly these YELLOW lines on RED.
inline ::testing::AssertionResult messageShows(const Surface& sf, const std::vector<TextLine>& lines) {
    const PixelRect& r = layout::CREW_MESSAGE_AREA;
    return areaShows(sf, r.x1, r.y1, r.x2, r.y2, RED, YELLOW, lines);
}

// An image holds only pixels of this colour.
inline bool imageAll(const Image& im, int colour) {
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x)
            if (im.px[y][x] != colour) return false;
    return im.width > 0;
}

// The face of crew u's button in the unit column (inside its inner box).
inline uint8_t crewButtonFace(const Surface& sf, int u) {
    return sf.getpixel(layout::BUTTON_X + 4, layout::unitButtonY(u) + 4);
}

// Runs movement passes while crew u is on its path and returns the step point
// of every pass that took a path step.
inline std::vector<Point16> runPath(CrewWorld& w, int u, int maxPasses = 400) {
    std::vector<Point16> steps;
    for (int i = 0; i < maxPasses && w.unit(u).moving; ++i) {
        bool stepPass = w.s.pacing.crewHalfStep;
        w.movePass();
        if (stepPass) steps.push_back(w.unit(u).stepPoint);
    }
    return steps;
}

// Runs passes until crew u no longer drives on a road; returns the positions
// it took, one per pass that moved it.
inline std::vector<Point16> runDrive(CrewWorld& w, int u, int maxPasses = 400) {
    std::vector<Point16> route;
    for (int i = 0; i < maxPasses && w.unit(u).roadDrive != 0; ++i) {
        Point16 before = w.unit(u).position;
        w.movePass();
        if (!(w.unit(u).position == before)) route.push_back(w.unit(u).position);
    }
    return route;
}

}  // namespace bw::test
