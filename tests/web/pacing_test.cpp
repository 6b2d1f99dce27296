// The web machine's pace under a browser's timers, which wake no sooner than
// 4 ms after they are set and a little late besides: 1000 passes a second
// in bursts, missed passes not made up, and runs of short waits that last
// as long in all as the game asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/web/pacing.h"

using namespace bw;
using namespace bw::web;

namespace {

constexpr int64_t MS = 1000000;

// A page's clock and timer: a sleep of ns wakes after whole milliseconds, at
// least 4, plus the lateness given.
struct BrowserClock {
    int64_t now = 1000 * MS;
    int64_t lateNs;
    int wakes = 0;
    explicit BrowserClock(int64_t late) : lateNs(late) {}
    void sleep(int64_t ns) {
        if (ns <= 0) return;
        int64_t ms = std::max<int64_t>((ns + MS - 1) / MS, 4);
        now += ms * MS + lateNs;
        ++wakes;
    }
};

// The machine's tone(hz, ms) on that clock: a speaker change that takes the
// page makeNs, a wait, the speaker off, a wait. Returns the game's times of
// the two changes.
std::pair<int64_t, int64_t> toneOn(BrowserClock& c, PagePace& p, uint32_t ms, int64_t makeNs);

// The machine's waitMs on that clock.
void waitOn(BrowserClock& c, PagePace& p, uint32_t ms) {
    int64_t deadline = p.beginWait(c.now, ms);
    while (c.now < deadline) c.sleep(deadline - c.now);
    p.endWait(c.now);
}

// Passes of 5 us each for `seconds` on the clock; returns the passes run.
// lively: every pass changes the picture.
uint64_t runPasses(BrowserClock& c, PagePace& p, double seconds, bool lively = false) {
    int64_t end = c.now + static_cast<int64_t>(seconds * 1e9);
    uint64_t before = p.passCount();
    while (c.now < end) {
        c.now += 5000;
        if (lively) p.passes.lively();
        c.sleep(p.endPass(c.now));
    }
    return p.passCount() - before;
}

std::pair<int64_t, int64_t> toneOn(BrowserClock& c, PagePace& p, uint32_t ms, int64_t makeNs) {
    int64_t on = p.speakerChange(c.now);
    c.now += makeNs;
    waitOn(c, p, ms);
    int64_t off = p.speakerChange(c.now);
    c.now += makeNs;
    waitOn(c, p, ms);
    return {on, off};
}

}  // namespace

TEST(WebPacing, ThousandPassesASecondInBurstsWhateverTheTimersLateness) {
    for (int64_t late : {int64_t{0}, MS / 2, 3 * MS, 12 * MS}) {
        BrowserClock c(late);
        PagePace p;
        p.start(c.now);
        uint64_t passes = runPasses(c, p, 10.0);
        EXPECT_NEAR(static_cast<double>(passes), 10000.0, 100.0) << "late " << late / 1e6 << " ms";
        // No busy waiting: the page wakes at most once per burst.
        EXPECT_LE(c.wakes, 10000 / PassPacer::PASSES_PER_WAKE + 10) << "late " << late / 1e6 << " ms";
    }
}

// While the picture changes the page wakes as often as a display shows
// frames; once a burst changed nothing, about a third as often, at the same
// rate of passes; a change in a quiet burst shortens it at once.
TEST(WebPacing, QuietBurstsAreLongerAndAChangeShortensThem) {
    struct {
        const char* name;
        bool lively;
        int wakesAbout;  // in a second
    } cases[] = {
        {"the picture changing", true, 1000 / PassPacer::PASSES_PER_WAKE},
        {"nothing changing", false, 1000 / PassPacer::QUIET_PASSES_PER_WAKE},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        BrowserClock c(MS / 2);
        PagePace p;
        p.start(c.now);
        runPasses(c, p, 0.5, k.lively);
        int wakesBefore = c.wakes;
        EXPECT_NEAR(static_cast<double>(runPasses(c, p, 1.0, k.lively)), 1000.0, 20.0);
        EXPECT_NEAR(c.wakes - wakesBefore, k.wakesAbout, 3);
    }
    // Quiet; then a change 3 passes into a burst: the burst ends after 16
    // passes, and so does the next one, which shows it.
    BrowserClock c(0);
    PagePace p;
    p.start(c.now);
    runPasses(c, p, 0.5);
    auto burst = [&](int changeAt) {
        for (int n = 1;; ++n) {
            c.now += 5000;
            if (n == changeAt) p.passes.lively();
            int64_t ahead = p.endPass(c.now);
            if (ahead > 0) {
                c.sleep(ahead);
                return n;
            }
        }
    };
    EXPECT_EQ(burst(0), PassPacer::QUIET_PASSES_PER_WAKE);
    EXPECT_EQ(burst(3), PassPacer::PASSES_PER_WAKE);
    EXPECT_EQ(burst(0), PassPacer::PASSES_PER_WAKE);
    EXPECT_EQ(burst(0), PassPacer::QUIET_PASSES_PER_WAKE);
}

TEST(WebPacing, PassesMissedInABlockingWaitOrABackgroundTabAreNotMadeUp) {
    BrowserClock c(MS);
    PagePace p;
    p.start(c.now);
    runPasses(c, p, 1.0, true);

    // A tone and its silence (40 ms): the next passes run at the usual rate
    // (20 in 20 ms, give or take a burst), the 40 missed ones not made up.
    constexpr uint64_t USUAL = 20 + PassPacer::PASSES_PER_WAKE;
    waitOn(c, p, 20);
    waitOn(c, p, 20);
    EXPECT_LE(runPasses(c, p, 0.02, true), USUAL);

    // The timers of a page in the background fire once a second.
    c.now += 1000 * MS;
    EXPECT_LE(runPasses(c, p, 0.02, true), USUAL);
    EXPECT_NEAR(static_cast<double>(runPasses(c, p, 1.0, true)), 1000.0, 20.0);
}

TEST(WebPacing, TonesInARowLastWhatTheGameAsksEachAndInAll) {
    // The fire-out sweep: 101 tones of 5 ms, each with 5 ms of silence, on
    // timers that wake late and a page that takes a while to make a tone.
    for (int64_t late : {int64_t{0}, MS, 3 * MS})
        for (int64_t make : {int64_t{0}, MS / 2, 3 * MS}) {
            BrowserClock c(late);
            PagePace p;
            int64_t start = c.now;
            for (int step = 0; step < 101; ++step) {
                auto [on, off] = toneOn(c, p, 5, make);
                ASSERT_EQ(off - on, 5 * MS) << "step " << step << ", late " << late << ", making " << make;
            }
            EXPECT_NEAR((c.now - start) / 1e6, 1010.0, 8.0) << "late " << late << ", making " << make;
        }
}

TEST(WebPacing, AWaitAfterOtherWorkIsWholeAndTonesAreLaidWhereTheyWereMeant) {
    BrowserClock c(3 * MS);
    PagePace p;
    p.start(c.now);
    int64_t start = c.now;
    waitOn(c, p, 20);
    // Straight after the late wake the game's time is the wait's deadline.
    EXPECT_EQ(p.gameNow(c.now), start + 20 * MS);
    EXPECT_GT(c.now, start + 20 * MS);

    // 20 ms of other work: the next wait is measured from now, in full.
    c.now += 20 * MS;
    EXPECT_EQ(p.gameNow(c.now), c.now);
    int64_t before = c.now;
    waitOn(c, p, 20);
    EXPECT_GE(c.now - before, 20 * MS);

    // The end of a pass breaks the chain even right after a wait.
    p.endPass(c.now);
    EXPECT_EQ(p.gameNow(c.now), c.now);
}
