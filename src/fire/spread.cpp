// The fire spread step. A burning pixel looks at the 3 x 3 block around it
// (itself included), in scan order from the top-left; each pixel's colour says
// whether it can catch, how much sooner or later than the base delay, and what
// it leaves behind. The wind picks the base delay of each position; once the
// point has burned BURN_OUT_AGE units it is retired.
#include "fire/spread.h"

#include "fire/fire_table.h"
#include "map/colour_classes.h"
#include "game/game.h"
#include "ui/sound.h"
#include "units/unit_panel.h"
#include "units/sprites.h"
#include "wind/wind.h"

namespace bw {

// Per wind direction (the point the wind comes from) and neighbour position:
// 7 straight downwind, 8 beside it, 11 everywhere else.
const uint8_t WIND_WEIGHT_CODES[8][9] = {
    {7, 8, 11, 8, 11, 11, 11, 11, 11},   // from SE
    {8, 7, 8, 11, 11, 11, 11, 11, 11},   // from S
    {11, 8, 7, 11, 11, 8, 11, 11, 11},   // from SW
    {11, 11, 8, 11, 11, 7, 11, 11, 8},   // from W
    {11, 11, 11, 11, 11, 8, 11, 8, 7},   // from NW
    {11, 11, 11, 11, 11, 11, 8, 7, 8},   // from N
    {11, 11, 11, 8, 11, 11, 7, 8, 11},   // from NE
    {8, 11, 11, 7, 11, 11, 8, 11, 11},   // from E
};

void setFireSpeed(Game& g, int s) {
    SimState& st = g.s;
    st.options.fireSpeed = static_cast<uint8_t>(s);
    for (int d = 0; d < 8; ++d)
        for (int j = 0; j < 9; ++j) {
            int code = WIND_WEIGHT_CODES[d][j];
            int delay = code == 7 ? s : code == 8 ? s + 1 : s + 4;
            st.spread.spreadDelays[d][j] = static_cast<uint8_t>(delay);
        }
}

namespace {

// A neighbour whose spread delay is exactly this many ticks catches YELLOW,
// sooner the stronger the wind; any other catches LIGHTRED. The test compares
// the delay itself, not the neighbour's place to the wind, so it follows the
// fire speed option: at NORMAL it is the head of the fire (delay = base), at
// FAST the flanks (base + 1), at SLOW no neighbour.
constexpr int YELLOW_FIRE_DELAY = FIRE_SPEED_NORMAL;

// What each colour does when the fire reaches it: the wind speed it needs
// to catch at all (above any real wind: never), its delay adjustment (plus
// random(2) where drawn), and the colour it burns out to.
struct ColourClass {
    int16_t minWind;
    int8_t adjustment;
    bool drawsAdjustment;
    uint8_t burnOut;
};
constexpr int16_t NEVER = 1000;
constexpr ColourClass COLOUR_CLASSES[16] = {
    {NEVER, 0, false, 0},              // BLACK
    {NEVER, 0, false, 0},              // BLUE
    {0, -1, true, LIGHTGRAY},          // GREEN: -1 or 0
    {0, -1, true, LIGHTGRAY},          // CYAN
    {0, -1, true, LIGHTGRAY},          // RED
    {0, -2, false, LIGHTMAGENTA},      // MAGENTA
    {0, -2, false, LIGHTMAGENTA},      // BROWN
    {NEVER, 0, false, 0},              // LIGHTGRAY
    {NEVER, 0, false, 0},              // DARKGRAY
    {40, 2, false, BLUE},              // LIGHTBLUE: only at 40 knots and more
    {0, -2, true, DARKGRAY},           // LIGHTGREEN: -2 or -1
    {0, -1, true, LIGHTGRAY},          // LIGHTCYAN
    {NEVER, 0, false, 0},              // LIGHTRED
    {NEVER, 0, false, 0},              // LIGHTMAGENTA
    {NEVER, 0, false, 0},              // YELLOW
    {20, 1, false, BLACK},             // WHITE: only at 20 knots and more
};

// The colours that can catch at a wind speed, one bit each.
constexpr uint16_t catchingAt(int windSpeed) {
    uint16_t m = 0;
    for (int c = 0; c < 16; ++c)
        if (windSpeed >= COLOUR_CLASSES[c].minWind) m = static_cast<uint16_t>(m | 1u << c);
    return m;
}
// The same from the few speeds at which the set changes.
constexpr uint16_t catchingColours(int windSpeed) {
    return windSpeed >= 40 ? catchingAt(40) : windSpeed >= 20 ? catchingAt(20) : windSpeed >= 0 ? catchingAt(0) : 0;
}
constexpr bool catchingColoursHoldFor(int from, int to) {
    for (int w = from; w <= to; ++w)
        if (catchingColours(w) != catchingAt(w)) return false;
    return true;
}
static_assert(catchingColoursHoldFor(INT8_MIN, INT8_MAX), "the colours that can catch change only at 0, 20 and 40 knots");

// The block's positions in scan order: their steps from the point, and
// their places in the rows from the block's top-left pixel.
constexpr int8_t BLOCK_DX[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr int8_t BLOCK_DY[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
constexpr int16_t BLOCK_OFFSET[9] = {0, 1, 2, SCREEN_WIDTH, SCREEN_WIDTH + 1, SCREEN_WIDTH + 2,
                                     2 * SCREEN_WIDTH, 2 * SCREEN_WIDTH + 1, 2 * SCREEN_WIDTH + 2};

// How much sooner a head neighbour catches in a strong wind.
int windBand(int windSpeed) {
    if (windSpeed >= 20 && windSpeed <= 29) return 1;
    if (windSpeed >= 30 && windSpeed <= 39) return 2;
    if (windSpeed >= 40 && windSpeed <= 49) return 3;
    if (windSpeed >= 50 && windSpeed <= 99) return 4;
    return 0;
}

// A unit is lost when the fire reaches the mark at the centre of its
// sprite: every unit standing on the pixel that caught whose sprite is on the
// map (drawn, or hidden under the one drawn over it there) and shows the mark
// at its centre (the flying look has none). A unit lost earlier, or whose
// mark is another unit's, is not lost. Its sprite comes off with the ground
// saved under it, which holds the fire that has just caught there.
void destroyUnitsAt(Game& g, int x, int y) {
    for (int u = 1; u <= UNIT_COUNT; ++u) {
        Unit& unit = g.units[u];
        if (unit.destroyed || !unitSpriteOnMap(g, u) || unit.position.x != x || unit.position.y != y) continue;
        if (g.sprites[u].image.px[4][5] != UNIT_MARK_COLOUR) continue;
        unit.destroyed = true;
        unit.stopRequested = true;
        takeOffLostUnit(g, u);
        cueUnitLost(g);
        // Shown at once: a neighbour that catches later in the step may
        // sound a tone, and the panel's click comes before it.
        unit.panelRefresh = true;
        refreshUnitPanel(g, u);
    }
}

// The nine positions around the point at (x, y), ignited at t0. Inside
// the screen, with no line over the world, the block is read straight from
// the world's rows (a step draws no line over the world: the band and the run
// line are drawn by the pointer's handling and by clicks); at the edges, or
// under a line, getpixel gives the world's colour.
template <bool Inside>
void spreadBlock(Game& g, int x, int y, int64_t t0) {
    SimState& s = g.s;
    const int d = s.wind.windDirection;
    const Surface& sf = g.surface;
    const uint8_t* block = Inside ? sf.plainWorld() + (y - 1) * SCREEN_WIDTH + (x - 1) : nullptr;

    // The wind speed stands through the step, but for what an ignition's
    // cues might let happen: the set is worked out again after each.
    uint16_t catching = catchingColours(s.wind.windSpeed);
    // Every position reads the time. After the first, and until an ignition
    // lets something happen, a reading follows the step's last one with
    // nothing between. On a machine that keeps a live count, which moves only
    // during its calls, such a reading is the last one again: it is only
    // counted, and the count is handed on before anything that could call
    // the machine (an ignition) and at the step's end, so a recorder logs the
    // same reads before the same calls.
    const bool live = g.platform.ticksLive();
    uint32_t repeats = 0;
    auto read = [&](int j, bool afresh) {
        if (j == 0 || afresh) {
            s.spread.lastSpreadTime = updateSimClock(g);
        } else if (live) {
            ++repeats;
        } else {
            s.spread.lastSpreadTime = rereadSimClock(g, s.spread.lastSpreadTime);
        }
    };
    bool ignited = false;
#pragma GCC unroll 9
    for (int j = 0; j < 9; ++j) {
        const uint8_t c = Inside ? block[BLOCK_OFFSET[j]] : sf.getpixel(x + BLOCK_DX[j], y + BLOCK_DY[j]);
        if (((catching >> (c & 15)) & 1u) == 0) {
            // It cannot catch: only the time is read.
            read(j, ignited);
            ignited = false;
            continue;
        }
        const int nx = x + BLOCK_DX[j];
        const int ny = y + BLOCK_DY[j];
        const int windSpeed = s.wind.windSpeed;
        const ColourClass& k = COLOUR_CLASSES[c & 15];
        int a = k.adjustment;
        const uint8_t burnOut = k.burnOut;
        if (k.drawsAdjustment) a += static_cast<int>(g.rng.random(2));
        s.spread.pendingBurnOutColour = burnOut;
        read(j, ignited);
        ignited = false;

        const int w = s.spread.spreadDelays[d][j];
        int fireColour;
        if (w == YELLOW_FIRE_DELAY) {
            fireColour = YELLOW;
            a -= windBand(windSpeed);
        } else {
            fireColour = LIGHTRED;
            if (g.rng.random(10) == 3) a -= 1;
        }
        if (static_cast<int64_t>(s.spread.lastSpreadTime) < t0 + w + a) continue;

        const int slot = findFreeSlot(g);
        if (slot == 0) continue;  // table full: the pixel can catch later
        if (live) {
            g.platform.countTickReads(repeats);
            repeats = 0;
        }
        igniteFirePoint(g, nx, ny, slot, fireColour, burnOut);
        ignited = true;
        if (c == MAGENTA) {
            cueStructureLost(g);
            s.status.structuresLost = static_cast<int16_t>(s.status.structuresLost + 1);
        }
        if (c == RED || c == LIGHTCYAN) tone(g, 1000, 20);
        if (c == UNIT_MARK_COLOUR) destroyUnitsAt(g, nx, ny);
        catching = catchingColours(s.wind.windSpeed);
    }
    if (live) g.platform.countTickReads(repeats);
}

}  // namespace

void spreadFromPoint(Game& g, int p) {
    SimState& s = g.s;
    if (s.spread.fireOut) return;
    if (s.wind.windAuto) driftWind(s.wind, g.rng);
    if (p < 1 || p > MAX_FIRE_POINTS) return;
    const FirePoint& point = g.fire.slot[p];
    if (point.row == FREE_SLOT) return;

    const int x = point.column;
    const int y = point.row;
    const int64_t t0 = point.ignitionTime;
    if (x >= 1 && y >= 1 && x <= SCREEN_WIDTH - 2 && y <= SCREEN_HEIGHT - 2 && g.surface.overlayEmpty())
        spreadBlock<true>(g, x, y, t0);
    else
        spreadBlock<false>(g, x, y, t0);

    if (static_cast<int64_t>(s.spread.lastSpreadTime) >= t0 + BURN_OUT_AGE) retireFirePoint(g, p);
}

}  // namespace bw
