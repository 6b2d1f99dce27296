// The benchmarks' rule-only fire (bench/rule_only.h) against the game's fire
// tick: from the same start, after every stretch of a long run, the same
// world below the status line, the same burning points (place, ignition
// time, burn-out colour), the same cursor and highest slot, the same counts
// and the same generator. The world is a random mix of every colour, with
// the screen's edges in it, so that every class, the tones' time, the head's
// band and the edge reads take part.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

#include "../bench/rule_only.h"
#include "fire_support.h"

using namespace bw;
using namespace bw::test;

namespace {

constexpr double START_OF_DAY = 10 * 3600.0 + 0.3;
constexpr int STATUS_ROWS = 11;  // the status line's rows: the game draws there, the rule does not

// Every colour, most of them fuel.
void paintMixedWorld(Game& g, uint64_t seed) {
    static constexpr uint8_t MIX[32] = {
        GREEN, GREEN, GREEN, GREEN, GREEN, GREEN, GREEN, GREEN, GREEN, GREEN,     GREEN,   GREEN, GREEN,     GREEN, GREEN,    GREEN,
        GREEN, GREEN, GREEN, GREEN, LIGHTGREEN, LIGHTGREEN, BROWN, CYAN, RED, LIGHTCYAN, MAGENTA, WHITE, LIGHTBLUE, BLACK, BLUE, DARKGRAY};
    uint64_t x = seed;
    Surface& sf = g.surface;
    for (int r = STATUS_ROWS; r < SCREEN_HEIGHT; ++r)
        for (int c = 0; c < SCREEN_WIDTH; ++c) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            sf.putpixel(c, r, MIX[(x >> 33) % 32]);
        }
}

// What differs between the game and the rule-only fire, or "".
std::string difference(const Game& g, const ruleonly::Fire& f) {
    std::ostringstream out;
    const uint8_t* px = g.surface.worldPixels();
    for (int y = STATUS_ROWS; y < SCREEN_HEIGHT && out.tellp() == 0; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (px[y * SCREEN_WIDTH + x] != f.world[y][x]) {
                out << "pixel " << x << "," << y << ": game " << int(px[y * SCREEN_WIDTH + x]) << ", rule "
                    << int(f.world[y][x]);
                break;
            }
    for (int i = 1; i <= MAX_FIRE_POINTS && out.tellp() == 0; ++i) {
        const FirePoint& p = g.fire.slot[i];
        const ruleonly::Point& q = f.point[i];
        if (p.row != q.y || (p.row != FREE_SLOT && (p.column != q.x || p.ignitionTime != q.t0 ||
                                                    g.fire.burnOutColour[i] != q.burnOut)))
            out << "slot " << i << ": game " << p.column << "," << p.row << " t0 " << p.ignitionTime << ", rule " << q.x
                << "," << q.y << " t0 " << q.t0;
    }
    const SimState& s = g.s;
    if (s.currentFirePoint != f.cursor) out << " cursor " << s.currentFirePoint << " vs " << f.cursor;
    if (s.highestFirePoint != f.highest) out << " highest " << s.highestFirePoint << " vs " << f.highest;
    if (g.fire.activeCount != f.burning) out << " burning " << g.fire.activeCount << " vs " << f.burning;
    if (s.acresBurned != f.acresBurned) out << " acres " << s.acresBurned << " vs " << f.acresBurned;
    if (s.structuresLost != f.structuresLost) out << " structures " << s.structuresLost << " vs " << f.structuresLost;
    if (s.fireOut != f.fireOut) out << " fire out " << s.fireOut << " vs " << f.fireOut;
    if (s.lastSpreadTime != f.lastRead) out << " time " << s.lastSpreadTime << " vs " << f.lastRead;
    if (g.rng.draws() != f.rng.draws()) out << " draws " << g.rng.draws() << " vs " << f.rng.draws();
    Rng a = g.rng, b = f.rng;
    for (int i = 0; i < 4; ++i)
        if (a.random(1u << 30) != b.random(1u << 30)) {
            out << " generator state";
            break;
        }
    return out.str();
}

struct RuleCase {
    const char* name;
    int windDirection, windSpeed, fireSpeed;
    long ticks;
    double startOfDay;
};

// Fronts down three columns, and points along the screen's edges, started
// in the game and, when given, in the rule-only fire alike.
void startFronts(TestGame& t, ruleonly::Fire* rule) {
    auto start = [&](int x, int y) {
        if (rule != nullptr) rule->ignite(x, y, rule->lowestFree(), LIGHTRED, rule->pendingBurnOut);
        startFireAt(t.game, x, y);
    };
    for (int x : {0, 200, 420})
        for (int y = STATUS_ROWS + 1; y < SCREEN_HEIGHT; y += 2) start(x, y);
    for (int x = 1; x < SCREEN_WIDTH; x += 9) start(x, SCREEN_HEIGHT - 1);
    for (int y = STATUS_ROWS + 1; y < SCREEN_HEIGHT; y += 5) start(SCREEN_WIDTH - 1, y);
}

TEST(RuleOnlyFire, FollowsTheGamesFireTickOverALongRun) {
    const RuleCase cases[] = {
        {"W 15 knots, normal", 3, 15, FIRE_SPEED_NORMAL, 2000000, START_OF_DAY},
        {"SW 40 knots, fast: the head's band, LIGHTBLUE and WHITE catch", 2, 40, FIRE_SPEED_FAST, 1000000, START_OF_DAY},
        {"N 25 knots, slow, across midnight", 5, 25, FIRE_SPEED_SLOW, 1000000, 86400.0 - 400.5},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame t(c.startOfDay);
        Game& g = t.game;
        paintMixedWorld(g, 1);
        resetFire(g, c.windDirection, c.windSpeed, c.fireSpeed);
        g.rng.seed(7);
        startFronts(t, nullptr);
        for (int i = 0; i < 1000; ++i) fireTick(t);  // under way, the status line drawn

        auto rule = std::make_unique<ruleonly::Fire>();
        rule->takeFrom(g, t.platform, c.startOfDay);
        ASSERT_EQ(difference(g, *rule), "");
        // The world is laid again whenever its fire dies down, in both.
        const long stretch = 50000;
        int relights = 0;
        for (long done = 0; done < c.ticks; done += stretch) {
            for (long i = 0; i < stretch; ++i) {
                fireTick(t);
                rule->tick();
            }
            ASSERT_EQ(difference(g, *rule), "") << "after " << done + stretch << " ticks";
            t.platform.clearTones();
            if (rule->burning < 200) {
                paintMixedWorld(g, static_cast<uint64_t>(done + 2));
                std::memcpy(rule->world, g.surface.worldPixels(), sizeof rule->world);
                startFronts(t, rule.get());
                ++relights;
            }
        }
        EXPECT_GE(relights, 2);  // several fires, each run until it died down
        EXPECT_NE(rule->structuresLost, 0);  // structures were lost (the count may have wrapped)
        EXPECT_EQ(t.platform.nowUs(), rule->nowUs);
    }
}

}  // namespace
