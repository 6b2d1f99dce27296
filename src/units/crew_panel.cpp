// The crew panel in the lower command area: a header, a status message or
// the road compass, the four order boxes and the prompts of three of them, whose caption colours show which
// orders are offered (a CYAN caption on the CYAN box cannot be seen).
#include "units/crew_panel.h"

#include "game/game.h"
#include "game/panel_frame.h"
#include "game/panel_layout.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "ui/widgets.h"
#include "units/orders.h"
#include "wind/wind_panel.h"

namespace bw {

namespace {

constexpr int MESSAGE_X = 2;
constexpr int LINE_Y[5] = {225, 235, 245, 255, 265};

// Clears the message area and leaves the colour set for the message lines.
void startMessage(Game& g) {
    Surface& sf = g.surface;
    sf.setcolor(YELLOW);
    sf.setfillstyle(SOLID_FILL, RED);
    sf.bar(layout::CREW_MESSAGE_AREA);
}

void messageLine(Game& g, int line, const char* text) {
    g.surface.outtextxy(MESSAGE_X, LINE_Y[line], text);
}

// A sector as the player reads it: a blank, x, a dash, y.
Text sectorText(Point16 p) {
    Text t;
    t << " " << intToText(p.x) << "-" << intToText(p.y);
    return t;
}

void drawRoadArrow(Game& g, int d, int colour) {
    Surface& sf = g.surface;
    sf.setcolor(colour);
    sf.setfillstyle(SOLID_FILL, colour);
    // A triangle filling the arrow's rectangle, its tip at the middle of the
    // side the road leads to.
    if (d < ROAD_EAST || d > ROAD_NORTH) return;
    const PixelRect& r = layout::ROAD_ARROWS[d];
    const int midX = (r.x1 + r.x2) / 2, midY = (r.y1 + r.y2) / 2;
    switch (d) {
    case ROAD_NORTH: sf.fillpoly({midX, r.y1, r.x2, r.y2, r.x1, r.y2, midX, r.y1}); break;
    case ROAD_SOUTH: sf.fillpoly({midX, r.y2, r.x2, r.y1, r.x1, r.y1, midX, r.y2}); break;
    case ROAD_WEST: sf.fillpoly({r.x1, midY, r.x2, r.y1, r.x2, r.y2, r.x1, midY}); break;
    case ROAD_EAST: sf.fillpoly({r.x2, midY, r.x1, r.y1, r.x1, r.y2, r.x2, midY}); break;
    default: break;
    }
}

void showProceedingMessage(Game& g, int u) {
    const Unit& unit = g.units[u];
    startMessage(g);
    messageLine(g, 0, "PROCEEDING");
    messageLine(g, 1, "TO SECTOR");
    messageLine(g, 2, sectorText(unit.destination).c_str());
    if (unit.cuttingLine) {
        messageLine(g, 3, " CUTTING");
        messageLine(g, 4, " FIRELINE");
    }
}

void showRoadRetreatMessage(Game& g, int u) {
    startMessage(g);
    messageLine(g, 0, "PROCEEDING");
    messageLine(g, 1, " TO ROAD");
    messageLine(g, 2, " NEAREST");
    messageLine(g, 3, "TO SECTOR");
    messageLine(g, 4, sectorText(g.units[u].destination).c_str());
}

void showStoppedMessage(Game& g, int u) {
    startMessage(g);
    messageLine(g, 0, " STOPPED");
    messageLine(g, 1, "AT SECTOR");
    messageLine(g, 2, sectorText(g.units[u].position).c_str());
}

struct ArrowPlace {
    int direction;
    const char* letter;
    int letterX, letterY;
};
// Drawn in this order: north, south, west, east.
constexpr ArrowPlace COMPASS[4] = {
    {ROAD_NORTH, "N", 37, 240},
    {ROAD_SOUTH, "S", 37, 254},
    {ROAD_WEST, "W", 26, 247},
    {ROAD_EAST, "E", 48, 247},
};

void drawRoadCompass(Game& g, const Unit& unit) {
    Surface& sf = g.surface;
    sf.setcolor(WHITE);
    sf.outtextxy(2, 227, "ROAD  DIR.");
    for (const ArrowPlace& a : COMPASS) {
        // RED is the panel fill: a closed direction cannot be seen.
        int colour = unit.roadOpen[a.direction] ? WHITE : RED;
        if (unit.roadDrive == a.direction) colour = YELLOW;
        drawRoadArrow(g, a.direction, colour);
        sf.outtextxy(a.letterX, a.letterY, a.letter);
    }
}

}  // namespace


void showCrewPanel(Game& g, int u) {
    if (u != g.s.shell.selectedUnit) return;
    Surface& sf = g.surface;
    const Unit& unit = g.units[u];
    cueClick(g);
    mouseHide(g);

    drawPanelFrame(sf, LIGHTCYAN, RED);
    Text header;
    header << "FIRECREW " << intToText(static_cast<int16_t>(u));
    drawPanelHeader(sf, LIGHTCYAN, header.c_str());

    if (unit.destroyed) {
        showDestroyedMessage(g, u);
    } else {
        bool anyOpen = unit.roadOpen[ROAD_EAST] || unit.roadOpen[ROAD_WEST] ||
                       unit.roadOpen[ROAD_SOUTH] || unit.roadOpen[ROAD_NORTH];
        bool driving = unit.roadDrive != 0;
        if (!anyOpen && !unit.moving && !driving)
            showStoppedMessage(g, u);
        else if (unit.moving && unit.stopOnRoad)
            showRoadRetreatMessage(g, u);
        else if (unit.moving)
            showProceedingMessage(g, u);
        else
            drawRoadCompass(g, unit);

        bool busy = driving || unit.moving;
        drawPanelBox(g.surface, 0, layout::CREW_STOP_BOX_Y, CYAN, busy ? WHITE : LIGHTRED, "CREW STOP");
        drawPanelBox(g.surface, 0, layout::GO_SECTOR_BOX_Y, CYAN, busy ? CYAN : WHITE, "GO SECTOR");
        int lineColour = (anyOpen || busy) ? CYAN : WHITE;
        drawPanelBox(g.surface, 0, layout::FIRE_LINE_BOX_Y, CYAN, lineColour, "FIRE LINE");
        drawPanelBox(g.surface, 0, layout::RETURN_BOX_Y, CYAN, lineColour, "  RETURN");
    }

    mouseShow(g);
    showPausedStatus(g);
}




void showDestroyedMessage(Game& g, int u) {
    (void)u;
    startMessage(g);
    messageLine(g, 0, "HAS BEEN");
    messageLine(g, 1, "DESTROYED");
    messageLine(g, 2, "BY FIRE!");
}

namespace {

// The crew whose panel is shown, while it can take orders.
const Unit* orderableCrew(const Game& g) {
    const int u = g.s.shell.selectedUnit;
    if (!isCrew(u) || g.units[u].destroyed) return nullptr;
    return &g.units[u];
}

template <RoadDirection D>
bool roadOpen(const Game& g) {
    const Unit* unit = orderableCrew(g);
    return unit && unit->roadOpen[D] && g.s.shell.running;
}
template <RoadDirection D>
void driveRoad(Game& g) {
    orderRoadDrive(g, D);
}

Text crewName(int u) {
    Text t;
    t << "FIRECREW " << intToText(static_cast<int16_t>(u));
    return t;
}

// GO SECTOR's prompt: the crew will go to the target.
void promptGoSector(Game& g) {
    int u = g.s.shell.selectedUnit;
    beginPrompt(g);
    Text name = crewName(u);
    const PanelLine lines[] = {
        {225, "MOVE ARROW"}, {235, "TO SECTOR"},  {246, name.c_str()}, {258, "  SHOULD"},
        {270, "PROCEED TO"}, {282, "THEN CLICK"}, {294, "  MOUSE."},
    };
    writePanelLines(g.surface, lines);
    g.units[u].cuttingLine = false;
    endPrompt(g);
}

// FIRE LINE's prompt: the crew will cut a line to the target.
void promptFireLine(Game& g) {
    int u = g.s.shell.selectedUnit;
    beginPrompt(g);
    Text name = crewName(u);
    const PanelLine lines[] = {
        {225, "MOVE ARROW"}, {235, "TO SECTOR"},  {245, name.c_str()}, {255, "SHOULD CUT"},
        {265, "FIRE LINE "}, {275, "   TO "},     {295, "THEN CLICK"}, {305, "  MOUSE."},
    };
    writePanelLines(g.surface, lines);
    g.units[u].cuttingLine = true;
    endPrompt(g);
}

// RETURN's prompt: the crew will stop on the first road it meets.
void promptReturn(Game& g) {
    int u = g.s.shell.selectedUnit;
    beginPrompt(g);
    Text name = crewName(u);
    const PanelLine lines[] = {
        {225, "MOVE ARROW"}, {235, "TO SECTOR"},  {245, " ON OTHER"},  {255, "SIDE OF A"},
        {265, "ROAD FROM"},  {275, name.c_str()}, {285, "THEN CLICK"}, {295, " MOUSE."},
        {305, "CREW STOPS"}, {315, " ON ROAD."},
    };
    writePanelLines(g.surface, lines);
    g.units[u].stopOnRoad = true;
    g.units[u].cuttingLine = false;
    endPrompt(g);
}

// CREW STOP is taken while the simulation is stopped too.
bool underWay(const Game& g) {
    const Unit* unit = orderableCrew(g);
    return unit && (unit->roadDrive != 0 || unit->moving);
}
void requestStop(Game& g) {
    g.units[g.s.shell.selectedUnit].stopRequested = true;
    cueClick(g);
}

bool mayPrompt(const Game& g) {
    const Unit* unit = orderableCrew(g);
    return unit && unit->roadDrive == 0 && g.s.shell.running;
}
template <void (*Prompt)(Game&)>
void prompt(Game& g) {
    Prompt(g);
    cueClick(g);
}

using namespace layout;

// The arrows in the order they are tried (north, south, west, east), then the
// order boxes.
constexpr ClickRegion ROWS[] = {
    {"ROAD NORTH", ROAD_ARROWS[ROAD_NORTH], roadOpen<ROAD_NORTH>, driveRoad<ROAD_NORTH>},
    {"ROAD SOUTH", ROAD_ARROWS[ROAD_SOUTH], roadOpen<ROAD_SOUTH>, driveRoad<ROAD_SOUTH>},
    {"ROAD WEST", ROAD_ARROWS[ROAD_WEST], roadOpen<ROAD_WEST>, driveRoad<ROAD_WEST>},
    {"ROAD EAST", ROAD_ARROWS[ROAD_EAST], roadOpen<ROAD_EAST>, driveRoad<ROAD_EAST>},
    {"CREW STOP", tallBoxClick(CREW_STOP_BOX_Y), underWay, requestStop},
    {"GO SECTOR", tallBoxClick(GO_SECTOR_BOX_Y), mayPrompt, prompt<promptGoSector>},
    {"FIRE LINE", tallBoxClick(FIRE_LINE_BOX_Y), mayPrompt, prompt<promptFireLine>},
    {"RETURN", tallBoxClick(RETURN_BOX_Y), mayPrompt, prompt<promptReturn>},
};

}  // namespace

const ClickTable CREW_PANEL_ROWS = ROWS;

}  // namespace bw
