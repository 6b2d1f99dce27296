// Faults of the machine seen by the whole program: no pointing device at
// all, and the map file taken away during a game, found missing when NEW +
// YES reads it again.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "shell/game_loop.h"
#include "test_support.h"

using namespace bw;
using bw::test::TestGame;

namespace {

constexpr uint64_t S = 1000000;

struct DeleteAt {
    const char* path;
    uint64_t atUs;
    bool done = false;
};

// The clock hook: removes the map file once the virtual clock passes atUs.
void deleteWhenDue(void* context, uint64_t nowUs) {
    auto* d = static_cast<DeleteAt*>(context);
    if (!d->done && nowUs >= d->atUs) {
        std::remove(d->path);
        d->done = true;
    }
}

TEST(Faults, MapFileDeletedBeforeNewAndYesEndsTheProgramWithItsMessage) {
    const std::string map = std::string(::testing::TempDir()) + std::to_string(::getpid()) + "_deleted_fmap.dat";
    {
        std::ifstream in(BURNWATCH_SOURCE_DIR "/fmap.dat", std::ios::binary);
        std::ofstream out(map, std::ios::binary);
        out << in.rdbuf();
    }
    TestGame t;
    t.game.mapPath = map.c_str();
    HeadlessPlatform& p = t.platform;
    bw::test::PlayerClicks clickAt{p};
    p.keyAt(S / 2);        // dismisses the title screen
    clickAt(2, 40, 199);   // START
    clickAt(4, 40, 315);   // # FIRES=1
    clickAt(6, 40, 291);   // RANDOM: one fire, one second
    clickAt(10, 40, 279);  // GO, while the markers blink
    clickAt(12, 40, 199);  // STOP
    clickAt(14, 40, 228);  // NEW
    DeleteAt del{map.c_str(), 15 * S};
    p.setClockHook(deleteWhenDue, &del);
    clickAt(16, 20, 317);  // YES
    clickAt(18, 40, 199);  // would be START of a new game
    p.setTimeLimitUs(120 * S);

    int rc = runProgram(t.game);
    p.setClockHook(nullptr, nullptr);

    EXPECT_TRUE(del.done);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(t.s.shell.mapMissing);
    EXPECT_FALSE(t.s.shell.exitConfirmed);
    ASSERT_EQ(p.consoleLines().size(), 1u);
    EXPECT_EQ(p.consoleLines()[0], "Program terminated - Map file missing");
    // The loop ended in the pass of YES: the later click was never read.
    EXPECT_GE(p.nowUs(), 16 * S);
    EXPECT_LT(p.nowUs(), 17 * S);
    EXPECT_TRUE(p.scriptPending());
    std::remove(map.c_str());
}

// Without a pointing device the program ends at once with its message:
// nothing is drawn, not even the title.
TEST(Faults, NoMouseEndsTheProgramWithItsMessageBeforeTheTitle) {
    TestGame t;
    HeadlessPlatform& p = t.platform;
    p.setMousePresent(false);
    p.setTimeLimitUs(10 * S);
    uint64_t drawn = t.game.surface.version();

    EXPECT_EQ(runProgram(t.game), 1);
    ASSERT_EQ(p.consoleLines().size(), 1u);
    EXPECT_EQ(p.consoleLines()[0], "Program terminated - No mouse detected");
    EXPECT_EQ(t.game.surface.version(), drawn);
    EXPECT_LT(p.nowUs(), S / 10);
}

}  // namespace
