// Nothing is allocated once the game has started: a whole scripted game,
// played through clicks from the first main screen (options before GO, wind
// MANUAL and AUTO with its arrows, crews with orders, an air run, STOP,
// RESUME, NEW + YES, a second game to FIRE OUT), with every operator new of
// the test program counted.
//
// The counting operators below replace the global ones for the whole test
// program; they only count and hand on to malloc and free, so the other
// tests are not affected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "click_rows.h"
#include "dialogs/title.h"
#include "map/colour_classes.h"
#include "shell/reset.h"
#include "test_support.h"
#include "ui/mouse.h"

namespace {
// Not atomic on purpose: the tests run on one thread, and a plain counter
// keeps the operators trivially safe to call from anywhere.
unsigned long long allocations = 0;

void* countedAlloc(std::size_t n) {
    ++allocations;
    void* p = std::malloc(n != 0 ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* countedAlignedAlloc(std::size_t n, std::align_val_t a) {
    ++allocations;
    void* p = nullptr;
    std::size_t align = static_cast<std::size_t>(a) < sizeof(void*) ? sizeof(void*) : static_cast<std::size_t>(a);
    if (posix_memalign(&p, align, n != 0 ? n : 1) != 0) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t n) { return countedAlloc(n); }
void* operator new[](std::size_t n) { return countedAlloc(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n != 0 ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n != 0 ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return countedAlignedAlloc(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAlignedAlloc(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace bw;
using bw::test::TestGame;

namespace {

// What the script saw, kept in plain fields: no test macro (which may
// allocate) runs while allocations are counted.
struct Seen {
    bool optionsStored = false;
    bool running = false;
    bool windManual = false, windAuto = false;
    int windSpeedChanges = 0;
    int crewOrders = 0;
    bool airFlew = false;
    bool stopped = false, resumed = false;
    bool newSimulation = false;
    bool secondRunning = false;
    bool fireOut = false;
    long passes = 0;
};

struct ScriptedGame {
    TestGame t;
    Game& g = t.game;
    SimState& s = t.s;
    Seen seen;

    void pass() {
        t.pass();
        ++seen.passes;
        // The tones are not looked at: the record is kept short so that it
        // stays inside the room it reserved at start-up.
        t.platform.clearTones();
    }
    void passes(int n) {
        for (int i = 0; i < n; ++i) pass();
    }
    void click(int x, int y) {
        t.platform.click(static_cast<int16_t>(x), static_cast<int16_t>(y));
        pass();
    }
    void click(Point16 p) { click(p.x, p.y); }
    // Passes until pred() holds, at most maxPasses.
    template <class Pred>
    bool runUntil(Pred pred, long maxPasses) {
        for (long i = 0; i < maxPasses && !pred(); ++i) pass();
        return pred();
    }

    // A map pixel of a destination colour near (x, y), away from the units.
    bool destinationNear(int x, int y, int& dx, int& dy) { return bw::test::destinationNear(g, x, y, 60, dx, dy); }

    void orderCrew(int u, int button, int x, int y) {
        click(40, 24 + 22 * (u - 1));  // CREW u
        click(40, button);             // GO SECTOR or FIRE LINE
        if (!s.shell.choosingDestination) return;
        int dx = 0, dy = 0;
        if (!destinationNear(x, y, dx, dy)) return;
        t.platform.moveTo(static_cast<int16_t>(dx), static_cast<int16_t>(dy));
        pass();  // the rubber band follows the pointer
        click(dx, dy);
        if (!s.shell.choosingDestination && g.units[u].moving) ++seen.crewOrders;
    }

    void play() {
        // Options before GO: AIR SPEED FAST, FUEL TIME NO WAIT.
        click(rowPoint(MAIN_BUTTON_ROWS, "OPTION"));
        click(40, 241);  // AIR SPEED
        click(70, 318);  // FAST
        click(40, 265);  // FUEL TIME
        click(70, 295);  // NO WAIT
        seen.optionsStored = s.options.airSpeed == 1 && s.options.fuelTime == 0;

        // Three fires at random, GO.
        click(rowPoint(MAIN_BUTTON_ROWS, "START"));
        for (int i = 0; i < 3; ++i) click(40, 315);
        click(rowPoint(START_PANEL_ROWS, "RANDOM"));
        passes(5);
        click(rowPoint(START_PANEL_ROWS, "GO"));
        seen.running = s.shell.running;

        // The wind by hand, its arrows and a direction, then AUTO again.
        if (s.wind.windAuto) click(rowPoint(WIND_PANEL_ROWS, "MANUAL"));
        seen.windManual = !s.wind.windAuto;
        int speed = s.wind.windSpeed;
        click(8, 298);  // faster
        seen.windSpeedChanges += s.wind.windSpeed != speed;
        speed = s.wind.windSpeed;
        click(73, 299);  // slower
        seen.windSpeedChanges += s.wind.windSpeed != speed;
        click(43, 225);  // N
        click(40, 308);  // AUTO
        seen.windAuto = s.wind.windAuto;

        // Crews: two across country, two cutting lines.
        passes(200);
        orderCrew(1, 294, 450, 100);
        orderCrew(2, 306, 200, 250);
        orderCrew(3, 294, 520, 250);
        orderCrew(4, 306, 150, 60);

        // An air run.
        click(rowPoint(MAIN_BUTTON_ROWS, "AIR 1"));
        click(rowPoint(AIR_PANEL_ROWS, "ENTER"));
        if (s.shell.choosingDestination) {
            click(300, 150);
            click(360, 180);
        }
        seen.airFlew = g.units[5].flying;
        runUntil([&] { return !s.shell.running || (!g.units[5].flying && g.units[5].flightLeg == 3); }, 600'000);
        passes(20'000);

        // STOP, RESUME, STOP, NEW + YES.
        if (s.shell.running) {
            click(rowPoint(MAIN_BUTTON_ROWS, "STOP"));
            seen.stopped = !s.shell.running;
            click(rowPoint(STOP_PANEL_ROWS, "RESUME"));
            seen.resumed = s.shell.running;
            passes(2'000);
        }
        click(rowPoint(MAIN_BUTTON_ROWS, "STOP"));  // STOP (or the stop panel again)
        click(rowPoint(STOP_PANEL_ROWS, "EXIT"));
        click(rowPoint(STOP_PANEL_ROWS, "NO"));
        click(rowPoint(STOP_PANEL_ROWS, "NEW"));
        click(rowPoint(STOP_PANEL_ROWS, "YES"));
        seen.newSimulation = !s.shell.simStarted && !s.shell.mapMissing;

        // A second game, one fire by hand, to FIRE OUT.
        click(rowPoint(MAIN_BUTTON_ROWS, "START"));
        click(40, 315);  // # FIRES= 1
        click(rowPoint(START_PANEL_ROWS, "MANUAL"));
        int fx = 0, fy = 0;
        if (destinationNear(350, 170, fx, fy)) click(fx, fy);
        click(rowPoint(START_PANEL_ROWS, "GO"));
        seen.secondRunning = s.shell.running;
        orderCrew(1, 294, 150, 300);
        runUntil([&] { return !s.shell.running; }, 200'000'000);
        seen.fireOut = s.spread.fireOut && !s.shell.running && s.shell.selectedPanel == Panel::Stop;
        passes(100);
    }
};

TEST(Allocation, AWholeGameAllocatesNothingAfterStartUp) {
    ScriptedGame game;
    TestGame& t = game.t;
    t.game.mapPath = BURNWATCH_SOURCE_DIR "/fmap.dat";
    ASSERT_TRUE(mouseReset(t.game));
    t.platform.keyAt(t.platform.nowUs() + 1000);
    showTitleScreen(t.game);
    resetSimulation(t.game);
    ASSERT_FALSE(t.s.shell.mapMissing);
    t.pass();

    const unsigned long long before = allocations;
    game.play();
    const unsigned long long during = allocations - before;

    EXPECT_EQ(during, 0u) << "operator new was called during the game";
    const Seen& seen = game.seen;
    EXPECT_TRUE(seen.optionsStored);
    EXPECT_TRUE(seen.running);
    EXPECT_TRUE(seen.windManual);
    EXPECT_EQ(seen.windSpeedChanges, 2);
    EXPECT_TRUE(seen.windAuto);
    EXPECT_GE(seen.crewOrders, 3);
    EXPECT_TRUE(seen.airFlew);
    EXPECT_TRUE(seen.stopped);
    EXPECT_TRUE(seen.resumed);
    EXPECT_TRUE(seen.newSimulation);
    EXPECT_TRUE(seen.secondRunning);
    EXPECT_TRUE(seen.fireOut);
    RecordProperty("passes", std::to_string(seen.passes));

    // The counter does count: a real allocation shows.
    static int* volatile probe = nullptr;
    const unsigned long long atProbe = allocations;
    probe = new int(7);
    delete probe;
    EXPECT_EQ(allocations, atProbe + 1);
}

}  // namespace
