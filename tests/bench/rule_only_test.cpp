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

#include "bench/floor_fixtures.h"
#include "fire_support.h"
#include "named_rows.h"

using namespace bw;
using namespace bw::test;
using bw::ruleonly::STATUS_ROWS;

namespace {

constexpr double START_OF_DAY = 10 * 3600.0 + 0.3;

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

namespace {

const RuleCase FollowsTheGamesFireTickOverALongRunRows[] = {
    {"W 15 knots, normal", 3, 15, FIRE_SPEED_NORMAL, 2000000, START_OF_DAY},
    {"SW 40 knots, fast: the head's band, LIGHTBLUE and WHITE catch", 2, 40, FIRE_SPEED_FAST, 1000000, START_OF_DAY},
    {"N 25 knots, slow, across midnight", 5, 25, FIRE_SPEED_SLOW, 1000000, 86400.0 - 400.5},
};
class FollowsTheGamesFireTickOverALongRun : public ::testing::TestWithParam<RuleCase> {};
TEST_P(FollowsTheGamesFireTickOverALongRun, Row) {
    const RuleCase& c = GetParam();
    TestGame t(c.startOfDay);
    Game& g = t.game;
    paintMixedWorld(g, 1);
    resetFire(g, c.windDirection, c.windSpeed, c.fireSpeed);
    g.rng.seed(7);
    startFronts(t, nullptr);
    for (int i = 0; i < 1000; ++i) fireTick(t);  // under way, the status line drawn

    auto rule = std::make_unique<ruleonly::Fire>();
    rule->takeFrom(g, t.platform, c.startOfDay);
    ASSERT_EQ(ruleonly::difference(g, *rule), "");
    // The world is laid again whenever its fire dies down, in both.
    const long stretch = 50000;
    int relights = 0;
    for (long done = 0; done < c.ticks; done += stretch) {
        for (long i = 0; i < stretch; ++i) {
            fireTick(t);
            rule->tick();
        }
        ASSERT_EQ(ruleonly::difference(g, *rule), "") << "after " << done + stretch << " ticks";
        t.platform.clearTones();
        if (rule->burning < 200) {
            paintMixedWorld(g, static_cast<uint64_t>(done + 2));
            g.surface.copyWorldRows(0, SCREEN_HEIGHT, &rule->world[0][0]);
            startFronts(t, rule.get());
            ++relights;
        }
    }
    EXPECT_GE(relights, 2);              // several fires, each run until it died down
    EXPECT_NE(rule->structuresLost, 0);  // structures were lost (the count may have wrapped)
    EXPECT_EQ(t.platform.nowUs(), rule->nowUs);
}
INSTANTIATE_TEST_SUITE_P(RuleOnlyFire, FollowsTheGamesFireTickOverALongRun,
                         ::testing::ValuesIn(FollowsTheGamesFireTickOverALongRunRows), testrows::byName);

}  // namespace

}  // namespace

namespace {

// The benchmarks' large fire on the shipped map (five fires, fast fire, 40
// knots), its units taken off: a real map's colours, the status line drawn
// above the fire, and a fire that burns into the top rows.
TEST(RuleOnlyFire, FollowsTheGamesFireTickOnTheShippedMap) {
    floor::LargeFireStart start("fmap.dat");
    ASSERT_TRUE(start.ok);
    auto rule = std::make_unique<ruleonly::Fire>();
    rule->takeFrom(*start.game, start.platform, floor::LargeFireStart::SECONDS_OF_DAY);
    ASSERT_EQ(ruleonly::difference(*start.game, *rule), "");
    for (long done = 0; done < 200000; done += 20000) {
        for (int i = 0; i < 20000; ++i) {
            floor::fireTick(*start.game, start.platform);
            rule->tick();
        }
        ASSERT_EQ(ruleonly::difference(*start.game, *rule), "") << "after " << done + 20000 << " ticks";
    }
    EXPECT_GT(rule->minutes, floor::LARGE_FIRE_MINUTES);
    EXPECT_GT(rule->acresBurned, 5000);
}

}  // namespace
