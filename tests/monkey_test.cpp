// Randomized whole games: seeded scripts of clicks, holds and pointer moves
// over the whole screen, for long stretches of virtual time, with the game's
// invariants checked after every pass. A failure names the seed and the pass.
// BURNWATCH_MONKEY_GAMES and BURNWATCH_MONKEY_MINUTES make it longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/reset.h"
#include "test_support.h"

using namespace bw;
using bw::test::TestGame;

namespace {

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

struct Monkey {
    TestGame t;
    ScriptRng rng;
    uint64_t seed;
    long pass = 0;
    long runningPasses = 0;
    long passesWithNothingBurning = 0;
    int32_t lastBurned = 0;
    std::string failure;

    explicit Monkey(uint64_t s) : rng{s}, seed(s) {
        t.game.mapPath = BURNWATCH_SOURCE_DIR "/fmap.dat";
        t.game.rng.seed(s);
    }

    bool fail(const std::string& what) {
        if (failure.empty())
            failure = "seed " + std::to_string(seed) + ", pass " + std::to_string(pass) + ": " + what;
        return false;
    }

    // Whether a unit's sprite is on the screen over the pixel.
    bool underSprite(int x, int y) const {
        for (int u = 1; u <= UNIT_COUNT; ++u) {
            const Unit& unit = t.game.units[u];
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
        const Game& g = t.game;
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
        const uint8_t* world = g.surface.worldPixels();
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
            const Point16& p = t.game.units[u].position;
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
        const Game& g = t.game;
        const SimState& s = g.s;
        if (s.acresOnFire != g.fire.activeCount) return fail("acresOnFire differs from the active slots");
        if (s.acresOnFire < 0) return fail("acresOnFire below 0");
        if (s.acresBurned < lastBurned) return fail("acresBurned went down");
        const Mouse& m = g.mouse;
        if (m.xMin < 0 || m.xMax > 639 || m.yMin < 0 || m.yMax > 349) return fail("pointer range leaves the surface");
        if (m.x < m.xMin || m.x > m.xMax || m.y < m.yMin || m.y > m.yMax) return fail("pointer outside its range");
        if (s.wind.windSpeed < 1 || s.wind.windSpeed > 60) return fail("wind speed out of range");
        if (s.wind.windDirection < 0 || s.wind.windDirection > 7) return fail("wind direction out of range");
        if (s.gameMinute > 59 || s.gameHour > 23) return fail("game clock out of range");
        if (s.selectedPanel > PANEL_START) return fail("unknown panel");
        if (deep) {
            int active = 0;
            for (int p = 1; p <= MAX_FIRE_POINTS; ++p) active += g.fire.slot[p].row != FREE_SLOT;
            if (active != s.acresOnFire) return fail("acresOnFire differs from a count of the table");
            if (s.simStarted && !fireColoursHold()) return false;
        }
        return true;
    }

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

    bool runPasses(int n) {
        for (int i = 0; i < n; ++i) {
            ++pass;
            // No wait of a pass may outlast the script by much: a pass that
            // never ends is a hang.
            t.platform.setTimeLimitUs(t.platform.nowUs() + 120ull * 1000000ull);
            try {
                t.pass();
            } catch (const HeadlessTimeout&) {
                return fail("the pass never ended");
            }
            const SimState& s = t.s;
            if (s.exitConfirmed || s.mapMissing || s.mapReadFailed) {
                // The program would end here; the monkey starts another run.
                resetSimulation(t.game);
                lastBurned = 0;
                forgetSprites();
                continue;
            }
            if (!s.simStarted) lastBurned = 0;
            if (!s.simStarted && wasStarted) forgetSprites();  // a new simulation
            wasStarted = s.simStarted;
            markSprites();
            if (s.running) ++runningPasses;
            // Once nothing burns, the fire is out within moments, not never.
            if (s.running && s.acresOnFire == 0) {
                if (++passesWithNothingBurning > 5 * PASSES_PER_SECOND) return fail("nothing burns but the fire is not out");
            } else {
                passesWithNothingBurning = 0;
            }
            if (!invariantsHold(pass % 997 == 0)) return false;
            lastBurned = s.acresBurned;
        }
        return true;
    }

    // Short click sequences a player uses often, so that random games get
    // their fires going and their units moving.
    void clickNow(int x, int y) {
        t.platform.click(static_cast<int16_t>(x), static_cast<int16_t>(y), 10);
        runPasses(rng.range(1, 40));
    }
    void playMacro() {
        switch (rng.range(0, 4)) {
            case 0:  // start fires at random, then GO
                clickNow(40, 199);
                for (int k = rng.range(1, 5); k > 0; --k) clickNow(40, 315);
                clickNow(40, 291);
                clickNow(40, 279);
                break;
            case 1:  // start fires by hand, then GO
                clickNow(40, 199);
                clickNow(40, 315);
                clickNow(40, 303);
                for (int k = 0; k < 3; ++k) clickNow(rng.range(83, 610), rng.range(11, 330));
                clickNow(40, 279);
                break;
            case 2:  // a crew order: GO SECTOR, FIRE LINE or RETURN
                clickNow(40, 15 + 22 * rng.range(0, 3) + 9);
                clickNow(40, 295 + 12 * rng.range(0, 2));
                for (int k = 0; k < 4; ++k) clickNow(rng.range(83, 639), rng.range(11, 348));
                break;
            case 3:  // an air run
                clickNow(40, 112 + 22 * rng.range(0, 1));
                clickNow(40, 230);
                clickNow(rng.range(83, 639), rng.range(11, 348));
                clickNow(rng.range(83, 639), rng.range(11, 348));
                break;
            default:  // a road drive from the compass
                clickNow(40, 15 + 22 * rng.range(0, 3) + 9);
                clickNow(40, 233);
                break;
        }
    }

    bool play(long virtualMinutes) {
        resetSimulation(t.game);
        if (t.s.mapMissing) return fail("the shipped map is missing");
        uint64_t end = t.platform.nowUs() + static_cast<uint64_t>(virtualMinutes) * 60000000ull;
        while (t.platform.nowUs() < end) {
            int16_t x, y;
            randomPoint(x, y);
            int action = rng.range(0, 99);
            if (action < 8) {
                playMacro();
                if (!failure.empty()) return false;
            } else if (action < 60) {
                t.platform.click(x, y, static_cast<uint32_t>(rng.range(1, 60)),
                                 static_cast<uint8_t>(1u << rng.range(0, 2)));
            } else if (action < 70) {
                t.platform.click(x, y, static_cast<uint32_t>(rng.range(200, 1500)));
            } else if (action < 90) {
                t.platform.moveTo(x, y);
            }
            int n = rng.range(0, 9) < 8 ? rng.range(1, 300) : rng.range(1000, 20000);
            if (!runPasses(n)) return false;
        }
        return true;
    }
};

}  // namespace

TEST(Monkey, RandomGamesKeepTheirInvariants) {
    long games = envLong("BURNWATCH_MONKEY_GAMES", 12);
    long minutes = envLong("BURNWATCH_MONKEY_MINUTES", 30);
    long seed0 = envLong("BURNWATCH_MONKEY_SEED", 1);
    long totalPasses = 0, running = 0;
    for (long k = 0; k < games; ++k) {
        auto monkey = std::make_unique<Monkey>(static_cast<uint64_t>(seed0 + k));
        bool ok = monkey->play(minutes);
        totalPasses += monkey->pass;
        running += monkey->runningPasses;
        ASSERT_TRUE(ok) << monkey->failure;
    }
    std::printf("monkey: %ld games, %ld passes (%ld with the simulation running), %ld virtual minutes each\n",
                games, totalPasses, running, minutes);
}
