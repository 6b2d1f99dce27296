// Randomized whole games: seeded scripts of clicks, holds and pointer moves
// over the whole screen, for long stretches of virtual time, played through
// the whole program with the game's invariants checked after every pass. A
// failure names the seed and the pass, and keeps the game that failed as a
// demo (build/monkey-seed-N.bwd): `burnwatch --play` shows it, and
// BURNWATCH_MONKEY_REPLAY=FILE checks it again, to the same failing pass.
// BURNWATCH_MONKEY_GAMES and BURNWATCH_MONKEY_MINUTES make it longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/demo/demo_playback.h"
#include "platform/demo/demo_reader.h"
#include "platform/demo/demo_recorder.h"
#include "platform/forwarding_platform.h"
#include "replay/demo_replay.h"
#include "shell/game_loop.h"
#include "state/version.h"
#include "test_support.h"

using namespace bw;

namespace {

const char* const MAP_PATH = BURNWATCH_SOURCE_DIR "/fmap.dat";

// A small generator of our own for the script, independent of the game's.
struct ScriptRng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
};

long envLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::atol(v) : fallback;
}

// The game's invariants, checked after every pass of one program run. It
// reads only the game, so that a recorded run and its replay are checked
// alike. extraRule, when set, is one more (a test's rule that fails on
// purpose): a line saying what is wrong, or null.
struct Checker {
    const Game* game = nullptr;
    std::function<const char*(const Game&)> extraRule;
    long pass = 0;
    long runningPasses = 0;
    long passesWithNothingBurning = 0;
    int32_t lastBurned = 0;
    std::string failure;  // "pass N: what"

    bool fail(const std::string& what) {
        if (failure.empty()) failure = "pass " + std::to_string(pass) + ": " + what;
        return false;
    }

    // Whether a unit's sprite is on the screen over the pixel.
    bool underSprite(int x, int y) const {
        for (int u = 1; u <= UNIT_COUNT; ++u) {
            const Unit& unit = game->units[u];
            if (unit.spriteDrawn && std::abs(x - unit.position.x) <= 5 && std::abs(y - unit.position.y) <= 4)
                return true;
        }
        return false;
    }
    static bool onMap(int x, int y) { return x > 86 && y > 10 && y <= 327; }

    // The map and the fire table agree: every active slot's pixel shows fire
    // unless a fire line, borate or a sprite lies over it, and every fire
    // colour on the map outside the sprites is a burning point of the table.
    bool fireColoursHold() {
        const Game& g = *game;
        ++heldStamp;
        for (int p = 1; p <= MAX_FIRE_POINTS; ++p) {
            const FirePoint& fp = g.fire.slot[p];
            if (fp.row == FREE_SLOT) continue;
            held[fp.row][fp.column] = heldStamp;
            uint8_t c = g.surface.getpixel(fp.column, fp.row);
            if (c == LIGHTRED || c == YELLOW) continue;
            if (c == LIGHTGRAY || c == LIGHTMAGENTA || c == BLACK || c == BLUE) continue;
            if (!onMap(fp.column, fp.row) || underSprite(fp.column, fp.row)) continue;
            // A sprite's own pixels burn like the ground and show the sprite
            // again when it is redrawn, so they can catch twice; the first
            // point's burn-out then shows while the second still burns.
            if (spriteTouched[fp.row][fp.column]) continue;
            return fail("slot " + std::to_string(p) + " at " + std::to_string(fp.column) + "-" +
                        std::to_string(fp.row) + " shows colour " + std::to_string(c));
        }
        std::vector<uint8_t> worldRows(SCREEN_WIDTH * SCREEN_HEIGHT);
        g.surface.copyWorldRows(0, SCREEN_HEIGHT, worldRows.data());
        const uint8_t* world = worldRows.data();
        for (int y = 11; y <= 327; ++y)
            for (int x = 87; x < SCREEN_WIDTH; ++x) {
                uint8_t c = world[y * SCREEN_WIDTH + x];
                if ((c == LIGHTRED || c == YELLOW) && held[y][x] != heldStamp && !underSprite(x, y))
                    return fail("fire colour " + std::to_string(c) + " at " + std::to_string(x) + "-" +
                                std::to_string(y) + " where nothing burns");
            }
        return true;
    }
    uint32_t held[SCREEN_HEIGHT][SCREEN_WIDTH] = {};  // heldStamp: a point burns there
    uint32_t heldStamp = 0;

    // Every pixel a sprite has covered in this simulation.
    bool spriteTouched[SCREEN_HEIGHT][SCREEN_WIDTH] = {};
    void markSprites() {
        auto mark = [&](int cx, int cy) {
            for (int y = std::max(0, cy - 4); y <= std::min(SCREEN_HEIGHT - 1, cy + 4); ++y)
                for (int x = std::max(0, cx - 5); x <= std::min(SCREEN_WIDTH - 1, cx + 5); ++x)
                    spriteTouched[y][x] = true;
        };
        for (int u = 1; u <= UNIT_COUNT; ++u) {
            const Point16& p = game->units[u].position;
            if (markedAt[u] == p) continue;  // already marked there
            markedAt[u] = p;
            mark(p.x, p.y);
        }
    }
    Point16 markedAt[UNIT_COUNT + 1];
    bool wasStarted = false;
    void forgetSprites() {
        std::memset(spriteTouched, 0, sizeof spriteTouched);
        for (Point16& p : markedAt) p = {-100, -100};
    }

    bool invariantsHold(bool deep) {
        const Game& g = *game;
        const SimState& s = g.s;
        if (s.spread.acresOnFire != g.fire.activeCount) return fail("acresOnFire differs from the active slots");
        if (s.spread.acresOnFire < 0) return fail("acresOnFire below 0");
        if (s.spread.acresBurned < lastBurned) return fail("acresBurned went down");
        const Mouse& m = g.mouse;
        if (m.xMin < 0 || m.xMax > 639 || m.yMin < 0 || m.yMax > 349) return fail("pointer range leaves the surface");
        if (m.x < m.xMin || m.x > m.xMax || m.y < m.yMin || m.y > m.yMax) return fail("pointer outside its range");
        if (s.wind.windSpeed < 1 || s.wind.windSpeed > 60) return fail("wind speed out of range");
        if (s.wind.windDirection < 0 || s.wind.windDirection > 7) return fail("wind direction out of range");
        if (s.status.gameMinute > 59 || s.status.gameHour > 23) return fail("game clock out of range");
        if (s.shell.selectedPanel > Panel::Start) return fail("unknown panel");
        const bool unitShown = s.shell.selectedPanel == Panel::Crew || s.shell.selectedPanel == Panel::Air;
        if (unitShown != (s.shell.selectedUnit != NO_UNIT) || (unitShown && unitPanel(s.shell.selectedUnit) != s.shell.selectedPanel))
            return fail("the shown panel and the selected unit disagree");
        if (deep) {
            int active = 0;
            for (int p = 1; p <= MAX_FIRE_POINTS; ++p) active += g.fire.slot[p].row != FREE_SLOT;
            if (active != s.spread.acresOnFire) return fail("acresOnFire differs from a count of the table");
            if (s.shell.simStarted && !fireColoursHold()) return false;
        }
        return true;
    }

    // After each pass; false once an invariant is broken.
    bool afterPass() {
        ++pass;
        const SimState& s = game->s;
        if (!s.shell.simStarted) lastBurned = 0;
        if (!s.shell.simStarted && wasStarted) forgetSprites();  // a new simulation
        wasStarted = s.shell.simStarted;
        markSprites();
        if (s.shell.running) ++runningPasses;
        // Once nothing burns, the fire is out within moments, not never.
        if (s.shell.running && s.spread.acresOnFire == 0) {
            if (++passesWithNothingBurning > 5 * PASSES_PER_SECOND) return fail("nothing burns but the fire is not out");
        } else {
            passesWithNothingBurning = 0;
        }
        if (!invariantsHold(pass % 997 == 0)) return false;
        if (extraRule) {
            const char* wrong = extraRule(*game);
            if (wrong != nullptr) return fail(wrong);
        }
        lastBurned = s.spread.acresBurned;
        return true;
    }

    explicit Checker(const Game& g) : game(&g) { forgetSprites(); }
};

// Hands every call on, and calls onPass once each pass has ended.
struct PassHook : ForwardingPlatform {
    std::function<void()> onPass;
    explicit PassHook(Platform& p) : ForwardingPlatform(p) {}

    void endPass() override {
        inner.endPass();
        if (onPass) onPass();
    }
};

// Thrown out of the game from a pass end: an invariant broke, or the run's
// time is up.
struct StopRun {};

// The player: clicks, holds and moves on the headless machine, and a few
// click sequences players use often, so that random games get their fires
// going and their units moving. One move per turn once the passes the last
// one asked to wait have gone by.
struct MonkeyPlayer {
    ScriptRng& rng;
    HeadlessPlatform& hp;
    int countdown = 0;
    std::deque<std::pair<int, int>> queued;  // clicks of a sequence, each followed by a short wait

    // A point where the player would click: the button column, the panel
    // area (most clicks), or anywhere at all.
    void randomPoint(int16_t& x, int16_t& y) {
        int kind = rng.range(0, 99);
        if (kind < 25) {
            x = static_cast<int16_t>(rng.range(12, 68));
            y = static_cast<int16_t>(rng.range(15, 208));
        } else if (kind < 65) {
            x = static_cast<int16_t>(rng.range(0, 86));
            y = static_cast<int16_t>(rng.range(209, 326));
        } else {
            x = static_cast<int16_t>(rng.range(-20, 660));
            y = static_cast<int16_t>(rng.range(-20, 370));
        }
    }

    void queueSequence() {
        auto click = [this](int x, int y) { queued.emplace_back(x, y); };
        switch (rng.range(0, 4)) {
            case 0:  // start fires at random, then GO
                click(40, 199);
                for (int k = rng.range(1, 5); k > 0; --k) click(40, 315);
                click(40, 291);
                click(40, 279);
                break;
            case 1:  // start fires by hand, then GO
                click(40, 199);
                click(40, 315);
                click(40, 303);
                for (int k = 0; k < 3; ++k) click(rng.range(83, 610), rng.range(11, 330));
                click(40, 279);
                break;
            case 2:  // a crew order: GO SECTOR, FIRE LINE or RETURN
                click(40, 15 + 22 * rng.range(0, 3) + 9);
                click(40, 295 + 12 * rng.range(0, 2));
                for (int k = 0; k < 4; ++k) click(rng.range(83, 639), rng.range(11, 348));
                break;
            case 3:  // an air run
                click(40, 112 + 22 * rng.range(0, 1));
                click(40, 230);
                click(rng.range(83, 639), rng.range(11, 348));
                click(rng.range(83, 639), rng.range(11, 348));
                break;
            default:  // a road drive from the compass
                click(40, 15 + 22 * rng.range(0, 3) + 9);
                click(40, 233);
                break;
        }
    }

    void turn() {
        if (countdown > 0) {
            --countdown;
            return;
        }
        if (!queued.empty()) {
            hp.click(static_cast<int16_t>(queued.front().first), static_cast<int16_t>(queued.front().second),
                     static_cast<uint32_t>(rng.range(50, 120)));
            queued.pop_front();
            countdown = rng.range(1, 40);
            return;
        }
        int16_t x, y;
        randomPoint(x, y);
        int action = rng.range(0, 99);
        if (action < 8) {
            queueSequence();
        } else if (action < 60) {
            hp.click(x, y, static_cast<uint32_t>(rng.range(50, 120)), static_cast<uint8_t>(1u << rng.range(0, 2)));
        } else if (action < 70) {
            hp.click(x, y, static_cast<uint32_t>(rng.range(200, 1500)));
        } else if (action < 90) {
            hp.moveTo(x, y);
        }
        countdown = rng.range(0, 9) < 8 ? rng.range(1, 300) : rng.range(1000, 20000);
    }
};

std::string keptDemoPath(uint64_t seed) {
    return std::string(BURNWATCH_BINARY_DIR) + "/monkey-seed-" + std::to_string(seed) + ".bwd";
}

// One seeded monkey game of virtualMinutes: program runs one after another
// (a run ends with EXIT + YES and a key on the end screen), each recorded.
// On failure the run that failed stays as a demo at demoPath.
struct MonkeyGame {
    uint64_t seed;
    std::string demoPath;
    std::function<const char*(const Game&)> extraRule;
    long passes = 0, runningPasses = 0, runs = 0;
    std::string failure;

    bool play(long virtualMinutes) {
        ScriptRng rng{seed};
        DemoMapIdentity map;
        char error[256] = {};
        if (!readMapIdentity(MAP_PATH, map, error, sizeof error)) return failWith(error);
        double timeOfDay = 8 * 3600.0 + static_cast<double>(seed % 40) * 900.0;
        uint64_t leftUs = static_cast<uint64_t>(virtualMinutes) * 60000000ull;
        while (leftUs > 0 && failure.empty()) {
            ++runs;
            auto hp = std::make_unique<HeadlessPlatform>(timeOfDay);
            std::FILE* out = openDemoOutput(demoPath.c_str(), error, sizeof error);
            if (out == nullptr) return failWith(error);
            auto recorder = std::make_unique<DemoRecorder>(
                *hp, out, DemoRecording{VERSION, 0, MAP_PATH, map, hp->ticks()});
            PassHook hook(*recorder);
            auto game = std::make_unique<Game>(hook);
            game->mapPath = MAP_PATH;
            auto checker = std::make_unique<Checker>(*game);  // its pixel maps are large
            Checker& check = *checker;
            check.extraRule = extraRule;
            MonkeyPlayer player{rng, *hp, 0, {}};
            bool timeUp = false;
            hook.onPass = [&] {
                // No wait of a pass may outlast the script by much: a pass
                // that never ends is a hang.
                hp->setTimeLimitUs(hp->nowUs() + 120ull * 1000000ull);
                if (!check.afterPass()) throw StopRun{};
                if (hp->nowUs() >= leftUs) {
                    timeUp = true;
                    throw StopRun{};
                }
                if (game->s.shell.exitConfirmed) hp->keyAt(hp->nowUs() + 500000);  // for the end screen
                player.turn();
            };
            hp->keyAt(500000);  // the title screen
            hp->setTimeLimitUs(120ull * 1000000ull);
            try {
                runProgram(*game);
            } catch (const StopRun&) {
            } catch (const HeadlessTimeout&) {
                check.fail("the pass never ended");
            }
            recorder->finish();
            if (!recorder->ok()) check.fail(recorder->error());
            recorder.reset();
            std::fclose(out);
            passes += check.pass;
            runningPasses += check.runningPasses;
            if (!check.failure.empty()) {
                failure = "seed " + std::to_string(seed) + ", run " + std::to_string(runs) + ", " + check.failure +
                          "; the run is kept in " + demoPath + " (burnwatch --play FILE --map " + MAP_PATH +
                          " shows it; BURNWATCH_MONKEY_REPLAY=FILE checks it again)";
                return false;
            }
            std::remove(demoPath.c_str());
            uint64_t used = hp->nowUs();
            leftUs = timeUp || used >= leftUs ? 0 : leftUs - used;
            timeOfDay += static_cast<double>(used) / 1e6;
        }
        return failure.empty();
    }
    bool failWith(const std::string& what) {
        failure = "seed " + std::to_string(seed) + ": " + what;
        return false;
    }
};

// A kept run checked again: the demo played through the whole program on
// the headless machine with the same checks after every pass. Returns the
// failure ("pass N: what"), or what the replay came to.
std::string recheck(const std::string& path, const std::function<const char*(const Game&)>& extraRule = nullptr) {
    char error[256] = {};
    std::unique_ptr<HeadlessReplay> replay = HeadlessReplay::open(path.c_str(), MAP_PATH, error, sizeof error);
    if (!replay) return std::string("refused: ") + error;
    auto checker = std::make_unique<Checker>(replay->game());
    Checker& check = *checker;
    check.extraRule = extraRule;
    uint64_t lastPassUs = 0;
    HeadlessPlatform& shown = replay->display();
    replay->afterPass = [&](const Game&) {
        lastPassUs = shown.nowUs();
        if (!check.afterPass()) throw StopRun{};
    };
    try {
        DemoReplayEnd end = replay->run();
        if (end.gameEnded) return "no failure: the game ended after " + std::to_string(end.passes) + " passes";
        // A recording stopped inside a pass that was given its two minutes:
        // the pass never ended.
        if (end.reason == DemoEndReason::Finished && shown.nowUs() - lastPassUs >= 100ull * 1000000ull)
            return "pass " + std::to_string(check.pass + 1) + ": the pass never ended";
        return "no failure: " + end.line;
    } catch (const StopRun&) {
        return check.failure;
    }
}

}  // namespace

TEST(Monkey, RandomGamesKeepTheirInvariants) {
    if (const char* kept = std::getenv("BURNWATCH_MONKEY_REPLAY")) {
        std::printf("monkey: %s checked again: %s\n", kept, recheck(kept).c_str());
        return;
    }
    long games = envLong("BURNWATCH_MONKEY_GAMES", 12);
    long minutes = envLong("BURNWATCH_MONKEY_MINUTES", 30);
    long seed0 = envLong("BURNWATCH_MONKEY_SEED", 1);
    long totalPasses = 0, running = 0, runs = 0;
    for (long k = 0; k < games; ++k) {
        uint64_t seed = static_cast<uint64_t>(seed0 + k);
        MonkeyGame monkey{seed, keptDemoPath(seed), nullptr, 0, 0, 0, {}};
        bool ok = monkey.play(minutes);
        totalPasses += monkey.passes;
        running += monkey.runningPasses;
        runs += monkey.runs;
        ASSERT_TRUE(ok) << monkey.failure;
    }
    std::printf("monkey: %ld games (%ld program runs), %ld passes (%ld with the simulation running), %ld virtual "
                "minutes each\n",
                games, runs, totalPasses, running, minutes);
}

// A game that fails (here a rule made to fail once the fire has burned 40
// acres) is kept as a demo, and that demo fails again at the same pass.
TEST(Monkey, AFailingGameIsKeptAsADemoThatFailsAgainAtTheSamePass) {
    auto burnedForty = [](const Game& g) -> const char* {
        return g.s.spread.acresBurned >= 40 ? "40 acres burned (a rule made to fail)" : nullptr;
    };
    const std::string path = std::string(::testing::TempDir()) + "monkey_fails_" + std::to_string(::getpid()) + ".bwd";
    MonkeyGame monkey{3, path, burnedForty, 0, 0, 0, {}};
    ASSERT_FALSE(monkey.play(20)) << "the rule made to fail never failed";
    size_t at = monkey.failure.find("pass ");
    ASSERT_NE(at, std::string::npos) << monkey.failure;
    std::string failing = monkey.failure.substr(at, monkey.failure.find(';') - at);
    EXPECT_NE(monkey.failure.find("kept in " + path), std::string::npos) << monkey.failure;
    EXPECT_EQ(recheck(path, burnedForty), failing);
    // Without the rule the same game goes past that pass.
    EXPECT_EQ(recheck(path).rfind("no failure: ", 0), 0u);
    std::remove(path.c_str());
}
