// The spread step's readings of a live tick count, as a recorder sees them:
// however the step takes them, the reads counted before each of the
// machine's calls (an ignition's tone) and by the step's end are one per
// block position read so far plus one per ignition, as if every reading had
// loaded the count.
#include <gtest/gtest.h>

#include <vector>

#include "fire_support.h"
#include "platform/forwarding_platform.h"

using namespace bw;
using namespace bw::test;

namespace {

constexpr int PX = 100, PY = 100;

// Logs, at every call the game makes of the machine, the reads of the live
// count made since the watch began.
struct ReadWatch : ForwardingPlatform {
    std::vector<uint64_t> readsAtCalls;
    uint64_t base = 0;
    explicit ReadWatch(Platform& p) : ForwardingPlatform(p) {}
    uint64_t reads() { return liveTicksOf(inner)->reads - base; }
    void begin() {
        base = liveTicksOf(inner)->reads;
        readsAtCalls.clear();
    }
    void dropPressesSincePoll() override {
        readsAtCalls.push_back(reads());
        inner.dropPressesSincePoll();
    }
    void speaker(uint16_t hz) override {
        readsAtCalls.push_back(reads());
        inner.speaker(hz);
    }
    void speakerOff() override {
        readsAtCalls.push_back(reads());
        inner.speakerOff();
    }
    void waitMs(uint32_t ms) override {
        readsAtCalls.push_back(reads());
        inner.waitMs(ms);
    }
};

TEST(SpreadReads, ARecorderSeesOneReadPerPositionAndIgnitionBeforeEachCall) {
    struct Case {
        const char* name;
        int windDirection;
        int townAt;  // scan position 0..8 of a RED pixel, the wind's head (it sounds a tone as it catches); -1: none
    };
    const Case cases[] = {{"nothing catches", 1, -1},
                          {"the first position, wind from SE", 0, 0},
                          {"the middle row, wind from W", 3, 5},
                          {"the last position, wind from NW", 4, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPlatform inner(10 * 3600.0);
        ReadWatch watch(inner);
        auto owned = std::make_unique<Game>(watch);
        Game& g = *owned;
        resetFire(g, c.windDirection, 10, 7);
        for (int j = 0; j < 9; ++j) g.surface.putpixel(PX + j % 3 - 1, PY + j / 3 - 1, BLACK);
        const int slot = startFireAt(g, PX, PY);
        if (c.townAt >= 0) g.surface.putpixel(PX + c.townAt % 3 - 1, PY + c.townAt / 3 - 1, RED);
        // Old enough for the head to catch with its draw of 0, not yet burned out.
        while (updateSimClock(g) < g.fire.slot[slot].ignitionTime + 7) inner.advanceUs(1000);
        const uint32_t draw[] = {0};
        g.rng.script(draw, 1);

        watch.begin();
        spreadFromPoint(g, slot);
        if (c.townAt < 0) {
            EXPECT_TRUE(watch.readsAtCalls.empty());
            EXPECT_EQ(watch.reads(), 9u);
            continue;
        }
        ASSERT_FALSE(watch.readsAtCalls.empty());
        // The positions up to the town's and the ignition's own reading come
        // before the tone's first call.
        EXPECT_EQ(watch.readsAtCalls.front(), static_cast<uint64_t>(c.townAt + 1 + 1));
        EXPECT_EQ(watch.readsAtCalls.back(), static_cast<uint64_t>(c.townAt + 1 + 1));
        EXPECT_EQ(watch.reads(), 10u);
        EXPECT_EQ(g.surface.getpixel(PX + c.townAt % 3 - 1, PY + c.townAt / 3 - 1), YELLOW);  // the head caught
    }
}

}  // namespace
