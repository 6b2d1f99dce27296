// The fire's rule alone: what a fire tick must do to the world, written as
// plain C++ on a 640 x 350 byte grid and a list of burning points, with no
// drawing, no sprites, no platform and no pass machinery. It is the floor
// the game's tick and the scenario runner are measured against: the same
// start gives the same world, fire points, generator and cursor as the
// game's fire tick on the headless machine, pass after pass (a unit test
// holds the two side by side over millions of ticks).
//
// What it takes of the game: the generator (bw::Rng) and the time-of-day
// count's conversion (tick_clock.h), both inputs of the rule rather than
// parts of it. What it leaves out: the wind's drift (a manual wind only),
// the units (a unit's mark catching destroys the unit in the game; the
// reference has no units, so a start holding sprites is not its business),
// and the status line's picture (it counts the minutes only).
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "fire/spread.h"
#include "game/game.h"
#include "platform/headless/headless_platform.h"
#include "platform/tick_clock.h"
#include "state/fire_point_table.h"
#include "state/rng.h"

namespace bw::ruleonly {

constexpr int W = SCREEN_WIDTH;
constexpr int H = SCREEN_HEIGHT;
constexpr uint8_t OFF_SCREEN = BLUE;  // what a read beyond the screen's edge gives
constexpr uint64_t PASS_US = 1000000ull / PASSES_PER_SECOND;
constexpr uint64_t TONE_US = 2 * 20 * 1000;          // a 20 ms tone and its 20 ms rest
constexpr uint64_t FIRE_OUT_CUE_US = 101 * 2 * 5 * 1000;  // the fire-out sweep: 101 tones of 5 ms and rests

// Per colour: the wind it needs to catch (1000: never), the delay
// adjustment, whether random(2) is added to it, the colour it burns out to.
struct Catch {
    int16_t minWind;
    int8_t adjustment;
    bool draws;
    uint8_t burnOut;
};
constexpr Catch CATCH[16] = {
    {1000, 0, false, 0},      {1000, 0, false, 0},         {0, -1, true, LIGHTGRAY}, {0, -1, true, LIGHTGRAY},
    {0, -1, true, LIGHTGRAY}, {0, -2, false, LIGHTMAGENTA}, {0, -2, false, LIGHTMAGENTA}, {1000, 0, false, 0},
    {1000, 0, false, 0},      {40, 2, false, BLUE},        {0, -2, true, DARKGRAY},  {0, -1, true, LIGHTGRAY},
    {1000, 0, false, 0},      {1000, 0, false, 0},         {1000, 0, false, 0},      {20, 1, false, BLACK},
};

inline int band(int windSpeed) {
    if (windSpeed >= 20 && windSpeed <= 29) return 1;
    if (windSpeed >= 30 && windSpeed <= 39) return 2;
    if (windSpeed >= 40 && windSpeed <= 49) return 3;
    if (windSpeed >= 50 && windSpeed <= 99) return 4;
    return 0;
}

// The status line's rows: the game draws there, the rule does not.
constexpr int STATUS_ROWS = 11;

struct Point {
    int16_t x, y;  // y < 0: free
    int32_t t0;
    uint8_t burnOut;
};

struct Fire {
    uint8_t world[H][W];
    Point point[MAX_FIRE_POINTS + 1];
    uint64_t active[FIRE_BIT_WORDS];  // bit k: point k + 1 burns
    int freeWord = 0;                 // no word below it has a free slot
    int cursor = 1, highest = 1, burning = 0;
    int32_t acresBurned = 0;
    int16_t structuresLost = 0;  // the width of the status line's counter
    bool fireOut = false;
    Rng rng;
    // The wind and the fire speed: a delay per block position, the colours
    // that can catch, the head's band.
    uint8_t delay[9];
    int windSpeed = 0;
    uint16_t catching = 0;
    int headBand = 0;
    // The machine's clock and the simulation's.
    uint64_t nowUs = 0, startOfDayUs = 0, changesAtUs = 0;
    uint32_t count = 0;  // the time-of-day count now
    uint64_t clockStart = 0;
    int64_t elapsed = 0;
    uint32_t lastCount = 0;  // the count at the last reading
    int32_t simTime = 0;     // SimTime at the last reading
    int32_t lastRead = 0;    // the spread step's last reading
    int32_t lastStatus = 0;
    int minutes = 0;
    uint8_t pendingBurnOut = DARKGRAY;  // what a fire start burns out to: the last catching colour's

    // --- The clock ---------------------------------------------------------
    void advance(uint64_t us) {
        nowUs += us;
        if (nowUs < changesAtUs) return;
        const uint64_t tod = (startOfDayUs + nowUs) % US_PER_DAY;
        count = ticksAtMicrosecondOfDay(tod);
        changesAtUs = nowUs + (nextTickChangeUs(tod) - tod);
    }
    // SimTime now: 16 ticks a unit, counted from the start, across midnight.
    int32_t read() {
        if (count == lastCount) return simTime;
        if (count >= lastCount)
            elapsed += count - lastCount;
        else if (lastCount < TICKS_PER_DAY)
            elapsed += static_cast<int64_t>(TICKS_PER_DAY - lastCount) + count;
        else
            elapsed += count;
        lastCount = count;
        simTime = static_cast<int32_t>((clockStart + static_cast<uint64_t>(elapsed)) / 16 - clockStart / 16);
        return simTime;
    }

    // --- The point list ----------------------------------------------------
    int lowestFree() {
        while (freeWord < FIRE_BIT_WORDS && active[freeWord] == ~uint64_t{0}) ++freeWord;
        if (freeWord == FIRE_BIT_WORDS) return 0;
        return freeWord * 64 + std::countr_one(active[freeWord]) + 1;
    }
    // The first burning bit index in lo..hi, or -1.
    int firstBurning(int lo, int hi) const {
        if (lo > hi) return -1;
        int w = lo / 64;
        uint64_t bits = active[w] & (~uint64_t{0} << (lo % 64));
        const int last = hi / 64;
        while (bits == 0) {
            if (++w > last) return -1;
            bits = active[w];
        }
        const int k = w * 64 + std::countr_zero(bits);
        return k <= hi ? k : -1;
    }
    // The cursor moves to the next burning point in slot order after it, up
    // to the highest slot ever used, then round from slot 1 to itself.
    void advanceCursor() {
        const int h = highest > MAX_FIRE_POINTS ? MAX_FIRE_POINTS : highest;
        int k = firstBurning(cursor < 0 ? 0 : cursor, h - 1);
        if (k < 0) k = firstBurning(0, (cursor < h ? cursor : h) - 1);
        if (k >= 0) cursor = k + 1;
    }
    void ignite(int x, int y, int slot, uint8_t colour, uint8_t burnOut) {
        if (slot > highest) highest = slot;
        point[slot] = {static_cast<int16_t>(x), static_cast<int16_t>(y), read(), burnOut};
        world[y][x] = colour;
        active[(slot - 1) / 64] |= uint64_t{1} << ((slot - 1) % 64);
        ++burning;
        ++acresBurned;
        fireOut = false;
    }
    void retire(int slot) {
        Point& p = point[slot];
        world[p.y][p.x] = p.burnOut;
        p.y = FREE_SLOT;
        const int w = (slot - 1) / 64;
        active[w] &= ~(uint64_t{1} << ((slot - 1) % 64));
        if (w < freeWord) freeWord = w;
        --burning;
    }

    // --- The spread step ---------------------------------------------------
    // The block around the point, in scan order: a pixel that can catch draws
    // its adjustments and catches once the point has burned long enough.
    // The time is read once, and again after a tone: it moves on within a
    // step only while one sounds.
    template <bool Inside>
    void spreadBlock(int x, int y, int32_t t0) {
        int32_t now = read();
        bool toned = false;
        for (int j = 0; j < 9; ++j) {
            if (toned) {
                now = read();
                toned = false;
            }
            const int nx = x + j % 3 - 1, ny = y + j / 3 - 1;
            const uint8_t c = Inside ? world[ny][nx] : (nx < 0 || ny < 0 || nx >= W || ny >= H ? OFF_SCREEN : world[ny][nx]);
            if (((catching >> (c & 15)) & 1u) == 0) continue;
            const Catch& k = CATCH[c & 15];
            pendingBurnOut = k.burnOut;
            int a = k.adjustment;
            if (k.draws) a += static_cast<int>(rng.random(2));
            const int w = delay[j];
            uint8_t colour;
            if (w == 7) {
                colour = YELLOW;
                a -= headBand;
            } else {
                colour = LIGHTRED;
                if (rng.random(10) == 3) a -= 1;
            }
            if (now < t0 + w + a) continue;
            const int slot = lowestFree();
            if (slot == 0) continue;
            ignite(nx, ny, slot, colour, k.burnOut);
            // A structure lost and a town's or a river's pixel catching
            // sound a tone: the time runs on while it sounds.
            if (c == MAGENTA) {
                structuresLost = static_cast<int16_t>(structuresLost + 1);
                advance(TONE_US);
                toned = true;
            }
            if (c == RED || c == LIGHTCYAN) {
                advance(TONE_US);
                toned = true;
            }
        }
        lastRead = now;
    }
    void spread(int p) {
        if (fireOut || p < 1 || p > MAX_FIRE_POINTS) return;
        const Point pt = point[p];
        if (pt.y == FREE_SLOT) return;
        if (pt.x >= 1 && pt.y >= 1 && pt.x <= W - 2 && pt.y <= H - 2)
            spreadBlock<true>(pt.x, pt.y, pt.t0);
        else
            spreadBlock<false>(pt.x, pt.y, pt.t0);
        if (lastRead >= pt.t0 + BURN_OUT_AGE) retire(p);
    }
    // A game minute each time the step's reading has moved on; the fire is
    // out once nothing burns.
    void countMinute() {
        if (lastRead == lastStatus && !(burning < 1 && !fireOut)) return;
        if (burning < 1) {
            fireOut = true;
            advance(FIRE_OUT_CUE_US);
        }
        ++minutes;
        lastStatus = lastRead;
    }
    // One fire tick and the pass's millisecond.
    void tick() {
        advanceCursor();
        spread(cursor);
        countMinute();
        advance(PASS_US);
    }

    // --- The same start as a game ------------------------------------------
    // From a game on the headless machine made at secondsOfDay, with a
    // manual wind, between two passes.
    void takeFrom(const Game& g, const HeadlessPlatform& hp, double secondsOfDay) {
        const SimState& s = g.s;
        g.surface.copyWorldRows(0, H, &world[0][0]);
        // The status line's bar, whose bottom edge (LIGHTRED, never catching)
        // holds the fire below it from its first redraw on, before any fire
        // could have burned long enough to reach it.
        std::memset(world[STATUS_ROWS - 1], LIGHTRED, W);
        std::memset(active, 0, sizeof active);
        burning = 0;
        for (int i = 1; i <= MAX_FIRE_POINTS; ++i) {
            const FirePoint& f = g.fire.slot[i];
            point[i] = {f.column, f.row, f.ignitionTime, g.fire.burnOutColour[i]};
            if (f.row == FREE_SLOT) continue;
            active[(i - 1) / 64] |= uint64_t{1} << ((i - 1) % 64);
            ++burning;
        }
        freeWord = 0;
        cursor = s.spread.currentFirePoint;
        highest = s.spread.highestFirePoint;
        acresBurned = s.spread.acresBurned;
        structuresLost = s.status.structuresLost;
        fireOut = s.spread.fireOut;
        rng = g.rng;
        const int d = s.wind.windDirection;
        for (int j = 0; j < 9; ++j) delay[j] = s.spread.spreadDelays[d][j];
        windSpeed = s.wind.windSpeed;
        catching = 0;
        for (int c = 0; c < 16; ++c)
            if (windSpeed >= CATCH[c].minWind) catching = static_cast<uint16_t>(catching | 1u << c);
        headBand = band(windSpeed);
        nowUs = hp.nowUs();
        startOfDayUs = static_cast<uint64_t>(secondsOfDay * 1e6) % US_PER_DAY;
        changesAtUs = 0;
        advance(0);
        clockStart = s.spread.clockStartTicks;
        elapsed = s.spread.clockElapsedTicks;
        lastCount = s.spread.clockLastTicks;
        simTime = s.spread.clockReading.simTime;
        lastRead = s.spread.lastSpreadTime;
        lastStatus = s.status.lastStatusTime;
        minutes = 0;
        pendingBurnOut = s.spread.pendingBurnOutColour;
    }
};

// What differs between a game and the rule-only fire, or "": the world below
// the status line, the burning points, the cursor and the highest slot, the
// counts, the last reading and the generator.
inline std::string difference(const Game& g, const Fire& f) {
    std::ostringstream out;
    std::vector<uint8_t> rows(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    g.surface.copyWorldRows(0, SCREEN_HEIGHT, rows.data());
    const uint8_t* px = rows.data();
    for (int y = STATUS_ROWS; y < SCREEN_HEIGHT && out.tellp() == 0; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (px[y * SCREEN_WIDTH + x] != f.world[y][x]) {
                out << "pixel " << x << "," << y << ": game " << int(px[y * SCREEN_WIDTH + x]) << ", rule "
                    << int(f.world[y][x]);
                break;
            }
    for (int i = 1; i <= MAX_FIRE_POINTS && out.tellp() == 0; ++i) {
        const FirePoint& p = g.fire.slot[i];
        const Point& q = f.point[i];
        if (p.row != q.y || (p.row != FREE_SLOT && (p.column != q.x || p.ignitionTime != q.t0 ||
                                                    g.fire.burnOutColour[i] != q.burnOut)))
            out << "slot " << i << ": game " << p.column << "," << p.row << " t0 " << p.ignitionTime << ", rule " << q.x
                << "," << q.y << " t0 " << q.t0;
    }
    const SimState& s = g.s;
    if (s.spread.currentFirePoint != f.cursor) out << " cursor " << s.spread.currentFirePoint << " vs " << f.cursor;
    if (s.spread.highestFirePoint != f.highest) out << " highest " << s.spread.highestFirePoint << " vs " << f.highest;
    if (g.fire.activeCount != f.burning) out << " burning " << g.fire.activeCount << " vs " << f.burning;
    if (s.spread.acresBurned != f.acresBurned) out << " acres " << s.spread.acresBurned << " vs " << f.acresBurned;
    if (s.status.structuresLost != f.structuresLost) out << " structures " << s.status.structuresLost << " vs " << f.structuresLost;
    if (s.spread.fireOut != f.fireOut) out << " fire out " << s.spread.fireOut << " vs " << f.fireOut;
    if (s.spread.lastSpreadTime != f.lastRead) out << " time " << s.spread.lastSpreadTime << " vs " << f.lastRead;
    if (g.rng.draws() != f.rng.draws()) out << " draws " << g.rng.draws() << " vs " << f.rng.draws();
    Rng a = g.rng, b = f.rng;
    for (int i = 0; i < 4; ++i)
        if (a.random(1u << 30) != b.random(1u << 30)) {
            out << " generator state";
            break;
        }
    return out.str();
}

}  // namespace bw::ruleonly
