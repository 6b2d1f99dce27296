// A long game on the shipped map that starts at 23:55 and runs past midnight
// and past three more hourly turns of the tick count's low word, with the
// fire burning, crews driving and aircraft flying through every turn, all
// ordered by clicks. After every pass: SimTime follows the virtual clock
// (no freeze, no jump, never back), the game clock moves one minute per
// SimTime unit, burning points keep burning out; around every turn the crews
// and aircraft keep moving; at the end the fire goes out by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "click_rows.h"
#include "dialogs/title.h"
#include "fire_support.h"
#include "map/colour_classes.h"
#include "shell/reset.h"
#include "test_support.h"
#include "ui/mouse.h"

using namespace bw;
using bw::test::gameMinutes;
using bw::test::secondsAtTick;
using bw::test::TestGame;

namespace {

constexpr double START_OF_DAY = 23 * 3600.0 + 55 * 60.0;
constexpr uint64_t S = 1000000;
// One SimTime unit: 16 ticks.
constexpr double US_PER_SIM_UNIT = 16.0 * 65536.0 * 1e6 / 1193182.0;
// Between two game minutes: one SimTime unit, plus the longest cue that
// blocks the loop (about 1 s) and the clicks of an order.
constexpr uint64_t MAX_MINUTE_GAP_US = 2500000;

// Virtual time (from the start of the test) at which tick k of the day
// begins; days after the first add a whole day.
uint64_t virtualUsAt(double secondsOfDay) {
    double d = secondsOfDay - START_OF_DAY;
    if (d < 0) d += 86400.0;
    return static_cast<uint64_t>(d * 1e6);
}

struct TurnWatch {
    uint64_t atUs = 0;        // first pass after the turn
    uint16_t lowBefore = 0, lowAfter = 0;
    bool fireLive = false;    // burning and running at the turn
    Point16 crewAt[CREW_COUNT + 1];
    Point16 airAt[UNIT_COUNT + 1];
    bool airFlying[UNIT_COUNT + 1] = {};
    int32_t burntOutAt = 0, burnedAt = 0;
    bool checked = false;
    int crewsMoved = 0, airMoved = 0;
    bool burntAfter = false, spreadAfter = false;
};

struct Soak {
    TestGame t{START_OF_DAY};
    Game& g = t.game;
    SimState& s = t.s;
    std::string failure;
    uint32_t rngState = 12345;

    // Per simulation.
    uint64_t simStartUs = 0;
    uint64_t firstResetUs = 0;
    int lastMinutes = 0;
    uint64_t lastMinuteUs = 0;
    int32_t lastSimTime = 0;
    int32_t lastBurntOut = 0, lastBurned = 0;
    uint64_t lastBurntOutUs = 0, lastBurnedUs = 0;

    // Totals.
    int simulations = 0, firesOut = 0;
    long crewSteps = 0, crewOrders = 0, airOrders = 0, landings = 0, takeOffs = 0;
    uint64_t maxMinuteGapUs = 0;
    int maxSimTimeError = 0;
    Point16 crewLast[CREW_COUNT + 1];
    bool wasFlying[UNIT_COUNT + 1] = {};
    uint64_t takeOffUs[UNIT_COUNT + 1] = {};
    uint64_t maxFlightUs = 0;
    long flightsCutShort = 0;  // by a new simulation
    std::vector<TurnWatch> turns;
    uint16_t lastLow = 0;

    Soak() {
        g.mapPath = BURNWATCH_SOURCE_DIR "/fmap.dat";
        turns.reserve(32);
    }

    uint64_t now() const { return t.platform.nowUs(); }
    bool live() const { return s.shell.running && s.spread.acresOnFire > 0; }
    int random(int n) {
        rngState = rngState * 1103515245u + 12345u;
        return static_cast<int>((rngState >> 16) % static_cast<uint32_t>(n));
    }

    void fail(const std::string& what) {
        if (failure.empty()) {
            char at[64];
            std::snprintf(at, sizeof at, "at %.1f virtual s: ", static_cast<double>(now()) / S);
            failure = at + what;
        }
    }

    // A map pixel of a destination colour near (x, y), away from the units.
    bool destinationNear(int x, int y, int16_t& dx, int16_t& dy) { return bw::test::destinationNear(g, x, y, 40, dx, dy); }

    // An order's click as the player makes it, and the checks after the
    // passes that took it: a click held 50-120 ms holds the game as long.
    void click(int x, int y) {
        t.click(x, y);
        check();
    }
    void click(Point16 p) { click(p.x, p.y); }

    // START, five fires at random, GO; through NEW + YES when a simulation
    // has run before.
    void startSimulation() {
        for (int u = 5; u <= 6; ++u) flightsCutShort += wasFlying[u];
        if (s.shell.simStarted) {
            t.click(rowPoint(MAIN_BUTTON_ROWS, "STOP"));  // STOP (the stop panel again if the fire is out)
            t.click(rowPoint(STOP_PANEL_ROWS, "NEW"));
            t.click(rowPoint(STOP_PANEL_ROWS, "YES"));
        }
        if (s.shell.simStarted || s.shell.mapMissing) return fail("NEW + YES did not start a new simulation");
        simStartUs = simulations == 0 ? firstResetUs : now();  // the reset started the clock
        t.click(rowPoint(MAIN_BUTTON_ROWS, "START"));
        for (int i = 0; i < 5; ++i) t.click(rowPoint(START_PANEL_ROWS, "# FIRES="));
        t.click(rowPoint(START_PANEL_ROWS, "RANDOM"));
        t.passes(2);
        t.click(rowPoint(START_PANEL_ROWS, "GO"));
        if (!s.shell.running) return fail("GO did not start the simulation");
        ++simulations;
        lastMinutes = gameMinutes(s);
        lastMinuteUs = now();
        lastSimTime = s.spread.lastSpreadTime;
        lastBurntOut = s.spread.acresBurned - s.spread.acresOnFire;
        lastBurned = s.spread.acresBurned;
        lastBurntOutUs = lastBurnedUs = now();
        for (int u = 1; u <= CREW_COUNT; ++u) crewLast[u] = g.units[u].position;
        for (int u = 5; u <= 6; ++u) wasFlying[u] = false;
    }

    // Whether the straight way from a to b crosses no water and no fire (a
    // crew stops at water and is lost in the fire).
    bool wayClear(Point16 a, int bx, int by) {
        int n = std::max(std::abs(bx - a.x), std::abs(by - a.y));
        for (int i = 6; i <= n; ++i) {
            int x = a.x + (bx - a.x) * i / n, y = a.y + (by - a.y) * i / n;
            uint8_t c = t.px(x, y);
            if (c == BLUE || c == LIGHTRED || c == YELLOW || c == RED) return false;
        }
        return true;
    }

    // CREW u, GO SECTOR or FIRE LINE, a click on a destination at least
    // minDistance away that the crew can reach in a straight line.
    void orderCrew(int u, int minDistance = 150) {
        if (g.units[u].destroyed) return;
        int16_t x = 0, y = 0;
        const Point16 at = g.units[u].position;
        bool found = false;
        for (int tries = 0; tries < 200 && !found; ++tries) {
            int tx = 100 + random(520), ty = 20 + random(300);
            if (std::abs(tx - at.x) + std::abs(ty - at.y) < minDistance) continue;
            found = destinationNear(tx, ty, x, y) && std::abs(x - at.x) + std::abs(y - at.y) >= minDistance &&
                    wayClear(at, x, y);
        }
        if (!found) return;
        click(40, 24 + 22 * (u - 1));             // CREW u
        click(40, random(2) == 0 ? 294 : 306);    // GO SECTOR or FIRE LINE
        if (!s.shell.choosingDestination) return;        // driving on a road: no prompt
        t.moveTo(x, y);
        t.pass();
        click(x, y);
        // An aircraft may have flown over the point meanwhile: another one.
        for (int retry = 0; retry < 3 && s.shell.choosingDestination; ++retry)
            if (destinationNear(x + 20, y, x, y)) click(x, y);
        if (s.shell.choosingDestination)
            return fail("crew " + std::to_string(u) + "'s destination click at " + std::to_string(x) + "-" +
                        std::to_string(y) + " on colour " + std::to_string(s.shell.clickColour) + " was not taken");
        ++crewOrders;
    }

    // AIR n, ENTER, a run across the fire.
    void orderAir(int u) {
        const Unit& a = g.units[u];
        if (a.destroyed || a.flying || a.refuelMinutes != 0) return;
        int fx = 300, fy = 170;
        for (int p = 1 + random(MAX_FIRE_POINTS); p <= MAX_FIRE_POINTS; ++p)
            if (g.fire.slot[p].row != FREE_SLOT) {
                fx = g.fire.slot[p].column;
                fy = g.fire.slot[p].row;
                break;
            }
        auto clampX = [](int v) { return static_cast<int16_t>(v < 100 ? 100 : v > 620 ? 620 : v); };
        auto clampY = [](int v) { return static_cast<int16_t>(v < 20 ? 20 : v > 320 ? 320 : v); };
        click(40, u == 5 ? 110 : 132);  // AIR n
        click(rowPoint(AIR_PANEL_ROWS, "ENTER"));
        if (!s.shell.choosingDestination) return;
        click(clampX(fx - 30), clampY(fy - 20));
        click(clampX(fx + 30), clampY(fy + 20));
        if (s.shell.choosingDestination || !a.flying) return fail("the air run was not launched");
        ++airOrders;
    }

    // The checks after every pass.
    void check() {
        uint16_t low = static_cast<uint16_t>(t.platform.ticks() & 0xFFFF);
        if (low < lastLow) {
            TurnWatch w;
            w.atUs = now();
            w.lowBefore = lastLow;
            w.lowAfter = low;
            w.fireLive = live();
            for (int u = 1; u <= UNIT_COUNT; ++u) {
                if (isCrew(u)) w.crewAt[u] = g.units[u].position;
                w.airAt[u] = g.units[u].position;
                w.airFlying[u] = g.units[u].flying;
            }
            w.burntOutAt = s.spread.acresBurned - s.spread.acresOnFire;
            w.burnedAt = s.spread.acresBurned;
            turns.push_back(w);
        }
        lastLow = low;

        for (TurnWatch& w : turns) {
            if (w.checked || now() < w.atUs + 40 * S) continue;
            w.checked = true;
            for (int u = 1; u <= CREW_COUNT; ++u) w.crewsMoved += g.units[u].position != w.crewAt[u];
            for (int u = 5; u <= 6; ++u) w.airMoved += w.airFlying[u] && g.units[u].position != w.airAt[u];
            w.burntAfter = s.spread.acresBurned - s.spread.acresOnFire > w.burntOutAt;
            w.spreadAfter = s.spread.acresBurned > w.burnedAt;
        }

        for (int u = 1; u <= CREW_COUNT; ++u) {
            if (g.units[u].position != crewLast[u]) ++crewSteps;
            crewLast[u] = g.units[u].position;
        }
        for (int u = 5; u <= 6; ++u) {
            bool f = g.units[u].flying;
            if (f && !wasFlying[u]) ++takeOffs, takeOffUs[u] = now();
            if (!f && wasFlying[u]) {
                ++landings;
                maxFlightUs = std::max(maxFlightUs, now() - takeOffUs[u]);
                if (g.units[u].flightLeg != 3) fail("an aircraft stopped flying without landing");
            }
            wasFlying[u] = f;
        }

        if (!s.shell.simStarted) return;
        // The game clock: never back, one minute at a time, no long pause
        // while the fire burns.
        int minutes = gameMinutes(s);
        if (minutes < lastMinutes) fail("the game clock went back");
        if (minutes > lastMinutes + 1) fail("the game clock skipped minutes in one pass");
        if (minutes != lastMinutes) {
            uint64_t gap = now() - lastMinuteUs;
            if (gap > maxMinuteGapUs) maxMinuteGapUs = gap;
            lastMinuteUs = now();
        }
        lastMinutes = minutes;
        if (live() && now() - lastMinuteUs > MAX_MINUTE_GAP_US) fail("the game clock stood still");

        // SimTime follows the virtual clock from the start of the simulation.
        if (s.spread.lastSpreadTime < lastSimTime) fail("SimTime went back");
        lastSimTime = s.spread.lastSpreadTime;
        if (live()) {
            double expected = static_cast<double>(now() - simStartUs) / US_PER_SIM_UNIT;
            int err = static_cast<int>(std::lround(std::fabs(expected - s.spread.lastSpreadTime)));
            if (err > maxSimTimeError) maxSimTimeError = err;
            if (err > 2) fail("SimTime " + std::to_string(s.spread.lastSpreadTime) + " where about " +
                              std::to_string(static_cast<int>(expected)) + " was due");
            // The game clock counts the same units, less those a blocking cue hid.
            if (minutes > s.spread.lastSpreadTime + 1) fail("more game minutes than SimTime units");
        }

        // Burning points keep burning out, and the fire keeps spreading.
        int32_t burntOut = s.spread.acresBurned - s.spread.acresOnFire;
        if (burntOut != lastBurntOut) lastBurntOutUs = now();
        if (s.spread.acresBurned != lastBurned) lastBurnedUs = now();
        lastBurntOut = burntOut;
        lastBurned = s.spread.acresBurned;
        if (live() && now() - lastBurntOutUs > 30 * S) fail("no point burned out for 30 s");
        if (live() && now() - lastBurnedUs > 30 * S) fail("nothing ignited for 30 s");
    }

    void pass() {
        t.pass();
        // The recorded tones are not looked at here; keep the record short.
        if (t.platform.tones().size() > 1000) t.platform.clearTones();
        check();
    }
};

TEST(ClockSoak, FireCrewsAndAircraftRunOnAcrossMidnightAndEveryHourlyTurn) {
    Soak k;
    TestGame& t = k.t;
    ASSERT_TRUE(mouseReset(k.g));
    t.platform.keyAt(t.platform.nowUs() + 1000);
    showTitleScreen(k.g);
    k.firstResetUs = t.platform.nowUs();
    resetSimulation(k.g);
    ASSERT_FALSE(k.s.shell.mapMissing);
    t.pass();
    k.lastLow = static_cast<uint16_t>(t.platform.ticks() & 0xFFFF);

    // The turns of the low word: one ten seconds before midnight (the count
    // passes 0x180000), midnight itself, then every 65536 ticks, for three
    // hours (BURNWATCH_CLOCK_SOAK_HOURS, up to 23, for a longer soak).
    const char* hoursSetting = std::getenv("BURNWATCH_CLOCK_SOAK_HOURS");
    int hours = std::clamp(hoursSetting != nullptr ? std::atoi(hoursSetting) : 3, 1, 23);
    std::vector<uint64_t> turnUs = {virtualUsAt(secondsAtTick(0x180000)), virtualUsAt(0.0)};
    for (int h = 1; h <= hours; ++h) turnUs.push_back(virtualUsAt(secondsAtTick(0x10000u * static_cast<uint32_t>(h))));
    const size_t turnCount = turnUs.size();
    const uint64_t endUs = turnUs.back() + 5 * 60 * S;

    k.startSimulation();
    uint64_t nextCrewUs = k.now(), nextAirUs = k.now();
    int nextCrew = 1;
    size_t nextRestart = 2;  // a young fire for each hourly turn
    size_t nextTurnOrders = 0;
    while (k.now() < endUs && k.failure.empty()) {
        if (nextRestart < turnCount && k.now() >= turnUs[nextRestart] - 6 * 60 * S) {
            k.startSimulation();
            ++nextRestart;
        } else if (nextTurnOrders < turnCount && k.now() >= turnUs[nextTurnOrders] - 15 * S) {
            // Every crew on its way when the low word turns.
            for (int u = 1; u <= CREW_COUNT; ++u) k.orderCrew(u, 80);
            ++nextTurnOrders;
        } else if (!k.s.shell.running) {
            ++k.firesOut;
            k.startSimulation();
        }
        if (k.now() >= nextCrewUs) {
            k.orderCrew(nextCrew);
            nextCrew = nextCrew % CREW_COUNT + 1;
            nextCrewUs = k.now() + 10 * S;
        }
        // Before a turn the aircraft wait on the ground, then both take off
        // 20 s before it, so that both are in the air when it comes.
        bool airHeld = false;
        for (uint64_t turn : turnUs) airHeld = airHeld || (k.now() + 120 * S >= turn && k.now() + 20 * S < turn);
        if (!airHeld && k.now() >= nextAirUs) {
            k.orderAir(5);
            k.orderAir(6);
            nextAirUs = k.now() + 5 * S;
        }
        k.pass();
    }
    ASSERT_EQ(k.failure, "");

    // The last fire burns out by itself.
    int32_t burnedBefore = k.s.spread.acresBurned;
    for (long i = 0; i < 4L * 3600 * PASSES_PER_SECOND && k.s.shell.running && k.failure.empty(); ++i) k.pass();
    ASSERT_EQ(k.failure, "");
    EXPECT_FALSE(k.s.shell.running) << "the last fire still burned";
    EXPECT_TRUE(k.s.spread.fireOut);
    EXPECT_EQ(k.s.spread.acresOnFire, 0);
    EXPECT_GT(k.s.spread.acresBurned, burnedBefore);

    ASSERT_EQ(k.turns.size(), turnCount) << "turns of the low word seen";
    for (size_t i = 0; i < k.turns.size(); ++i) {
        const TurnWatch& w = k.turns[i];
        SCOPED_TRACE("turn " + std::to_string(i) + " at " + std::to_string(w.atUs / S) + " s");
        EXPECT_NEAR(static_cast<double>(w.atUs), static_cast<double>(turnUs[i]), 2.0 * S);
        EXPECT_TRUE(w.checked);
        EXPECT_TRUE(w.fireLive) << "the fire burned through the turn";
        EXPECT_TRUE(w.burntAfter) << "points burned out after the turn";
        EXPECT_TRUE(w.spreadAfter) << "the fire spread after the turn";
        EXPECT_GE(w.crewsMoved, 1) << "a crew moved after the turn";
        EXPECT_GE(w.airMoved, 1) << "an aircraft flew on after the turn";
    }
    EXPECT_LE(k.maxMinuteGapUs, MAX_MINUTE_GAP_US);
    EXPECT_GT(k.crewSteps, 2000);
    EXPECT_GT(k.takeOffs, 20);
    // Every flight landed within a few minutes, unless a new simulation
    // brought the aircraft home first.
    EXPECT_EQ(k.landings + k.flightsCutShort, k.takeOffs);
    EXPECT_LT(k.maxFlightUs, 5 * 60 * S);

    char line[256];
    std::snprintf(line, sizeof line,
                  "soak: %.2f virtual h, %zu turns of the low word, %d simulations (%d ended by fire out), "
                  "%ld crew orders, %ld crew steps, %ld air runs, %ld landings, longest flight %.0f s, "
                  "max minute gap %.2f s, max SimTime error %d",
                  static_cast<double>(k.now()) / S / 3600.0, k.turns.size(), k.simulations, k.firesOut,
                  k.crewOrders, k.crewSteps, k.airOrders, k.landings, static_cast<double>(k.maxFlightUs) / S,
                  static_cast<double>(k.maxMinuteGapUs) / S, k.maxSimTimeError);
    std::printf("%s\n", line);
    RecordProperty("summary", line);
}

}  // namespace
