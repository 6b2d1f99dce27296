// The headless machine's polls against a plain pointer latch driven by the
// same script: a long random run of moves, presses, releases, warps, the
// pointer leaving and coming back, presses dropped with a screen that went,
// looks at the keyboard and stretches without input, between polls
// that come one after another as the runner's passes do. Every poll answers
// what the latch's own poll answers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/pointer_latch.h"

using namespace bw;

namespace {

TEST(HeadlessPoll, EveryPollAnswersAsThePointerLatchDoes) {
    HeadlessPlatform hp(10 * 3600.0);
    PointerLatch shadow;
    enum class Op { Move, Press, Release, Leave, Enter };
    struct Pending {
        Op op;
        int16_t x, y;
    };
    std::vector<Pending> pending;  // scheduled now: taken at the next poll or stretch
    auto take = [&] {
        for (const Pending& p : pending) switch (p.op) {
                case Op::Move: shadow.moveTo(p.x, p.y); break;
                case Op::Press: shadow.press(1); break;
                case Op::Release: shadow.release(0xFF); break;
                case Op::Leave: shadow.leave(); break;
                case Op::Enter: shadow.enter(); break;
            }
        pending.clear();
    };
    uint64_t dice = 99;
    auto roll = [&](int n) {
        dice = dice * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((dice >> 33) % static_cast<uint64_t>(n));
    };
    int polls = 0, repeats = 0;
    for (int i = 0; i < 20000; ++i) {
        const int r = roll(40);
        const int16_t x = static_cast<int16_t>(roll(640)), y = static_cast<int16_t>(roll(350));
        if (r < 24) {
            // Polls, often several in a row with nothing between.
            take();
            const PointerInput want = shadow.poll();
            const PointerInput got = hp.pollInput();
            ASSERT_EQ(got.buttons, want.buttons) << "at step " << i;
            ASSERT_EQ(got.x, want.x) << "at step " << i;
            ASSERT_EQ(got.y, want.y) << "at step " << i;
            ASSERT_EQ(got.moved, want.moved) << "at step " << i;
            ASSERT_EQ(got.overWindow, want.overWindow) << "at step " << i;
            ++polls;
            repeats += !want.moved && want.buttons == 0;
        } else if (r < 27) {
            hp.moveAt(hp.nowUs(), x, y);
            pending.push_back({Op::Move, x, y});
        } else if (r < 29) {
            hp.pressAt(hp.nowUs());
            pending.push_back({Op::Press, 0, 0});
        } else if (r < 31) {
            hp.releaseAt(hp.nowUs());
            pending.push_back({Op::Release, 0, 0});
        } else if (r < 33) {
            hp.warpPointer(x, y);
            shadow.warp(x, y);
        } else if (r < 35) {
            // A wait that ended on another screen.
            hp.dropPressesSincePoll();
            take();
            shadow.dropSincePoll();
        } else if (r < 36) {
            hp.leaveWindowAt(hp.nowUs());
            pending.push_back({Op::Leave, 0, 0});
        } else if (r < 37) {
            hp.enterWindowAt(hp.nowUs());
            pending.push_back({Op::Enter, 0, 0});
        } else if (r < 38) {
            // A look at the keyboard takes the events due as well.
            hp.keyPressed();
            take();
        } else {
            hp.advanceUs(1000);
        }
    }
    EXPECT_GT(polls, 5000);
    EXPECT_GT(repeats, 1000);  // many polls found the pointer settled
}

}  // namespace
