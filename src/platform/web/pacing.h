// The main loop's pace and the blocking waits in a web page, where the only
// way to wait is to hand control back to the browser and be woken by a timer
// that fires no sooner than about 4 ms and often a few ms late. Plain
// arithmetic on nanosecond times, no browser, so that it can be checked on
// its own.
#pragma once
#include <cstdint>

#include "platform/platform.h"

namespace bw::web {

// Passes run in bursts: the loop yields only after a burst of passes and
// only when it is ahead of its schedule, then runs the passes that came due
// while it slept back to back. The rate stays PASSES_PER_SECOND. While the
// picture changes or the player acts, a burst is PASSES_PER_WAKE passes and
// the page wakes about 62 times a second, about as often as a 60 Hz display
// shows a frame, so what moves is shown as smoothly as the display can
// (each wake costs the page an unwind and a rewind of the program's stack;
// at 8 passes a wake the idle page cost twice as much of its main thread).
// After a burst in which nothing changed, the next is QUIET_PASSES_PER_WAKE
// long (about 20 wakes a second): nothing is there to show, the player's
// next input wakes the page at once (the machine's own part), and a change
// that comes in such a burst shortens it again. A quiet burst stays below
// one tick of the clock (54.9 ms), so that between two bursts the count
// moves by one tick at most, as it does between two passes on the desktop.
struct PassPacer {
    static constexpr int64_t PASS_NS = 1000000000 / PASSES_PER_SECOND;
    static constexpr int PASSES_PER_WAKE = 16;
    static constexpr int QUIET_PASSES_PER_WAKE = 50;
    // The page may choose one burst for both (for measuring its cost).
    int passesPerWake = PASSES_PER_WAKE;
    int quietPassesPerWake = QUIET_PASSES_PER_WAKE;
    static_assert(QUIET_PASSES_PER_WAKE * PASS_NS * 1193182 < int64_t{65536} * 1000000000,
                  "a quiet burst is shorter than a tick of the clock");
    // A wake later than this (a page in the background, whose timers the
    // browser slows to one a second) starts the schedule afresh from now:
    // the passes missed meanwhile are not made up.
    static constexpr int64_t MAX_LAG_NS = 100 * 1000000;

    int64_t nextPassNs = 0;
    uint64_t passes = 0;
    uint64_t wakes = 0;
    int sinceWake = 0;           // passes since the last yield
    bool livelyBurst = true;     // something changed in this burst
    bool lastBurstLively = true;
    // Paced by the display's frames instead: the loop yields after any pass
    // that is ahead of its schedule and is woken by the browser's next
    // animation frame, then runs the passes that came due meanwhile (about
    // 16 a frame at 60 Hz), as the desktop's loop does at its vsync.
    bool onFrames = false;

    // After a blocking wait: the next pass is due now, none is made up.
    void restart(int64_t nowNs) { nextPassNs = nowNs; }

    // The picture changed or the player acted in the burst under way.
    void lively() { livelyBurst = true; }
    int burstLength() const {
        return livelyBurst || lastBurstLively ? passesPerWake : quietPassesPerWake;
    }

    // The end of a pass at nowNs: how long to yield before the next pass
    // (0: run it at once).
    int64_t endPass(int64_t nowNs) {
        ++passes;
        ++sinceWake;
        nextPassNs += PASS_NS;
        if (nextPassNs < nowNs - MAX_LAG_NS) nextPassNs = nowNs;
        if ((onFrames || sinceWake >= burstLength()) && nextPassNs > nowNs) {
            ++wakes;
            sinceWake = 0;
            lastBurstLively = livelyBurst;
            livelyBurst = false;
            return nextPassNs - nowNs;
        }
        return 0;
    }
};

// Blocking waits (a tone and its silence, a pause) measured from the end of
// the wait before them when that one has only just ended: a wake that came
// late shortens the next wait by as much, so that a run of short waits (the
// 101 steps of a sweep) lasts as long in all as the game asks, although each
// timer fires late.
struct WaitChain {
    // How late a wake may be, with the page's own time for making a tone,
    // and still count as the end of the last wait (a timer set for 1 ms
    // fires after 4 at the soonest, and may be a few ms late besides).
    static constexpr int64_t CHAIN_NS = 12 * 1000000;

    int64_t lastDeadlineNs = INT64_MIN;

    // The deadline of a wait of ms milliseconds that begins at nowNs.
    int64_t begin(int64_t nowNs, uint32_t ms) {
        int64_t base = nowNs;
        if (lastDeadlineNs != INT64_MIN && nowNs >= lastDeadlineNs && nowNs - lastDeadlineNs <= CHAIN_NS)
            base = lastDeadlineNs;
        lastDeadlineNs = base + static_cast<int64_t>(ms) * 1000000;
        return lastDeadlineNs;
    }

    // An instant of the game's time that a wait beginning soon after it is
    // measured from, as from the end of a wait: returns it.
    int64_t mark(int64_t nowNs) {
        lastDeadlineNs = gameNow(nowNs);
        return lastDeadlineNs;
    }

    // The next wait is not the continuation of the last one.
    void breakChain() { lastDeadlineNs = INT64_MIN; }

    // The time the game's waits say it is: the deadline of the wait that has
    // just ended, else now. Tones are laid on the audio clock at this time.
    int64_t gameNow(int64_t nowNs) const {
        if (lastDeadlineNs != INT64_MIN && nowNs >= lastDeadlineNs && nowNs - lastDeadlineNs <= CHAIN_NS)
            return lastDeadlineNs;
        return nowNs;
    }
};

// The machine's pace as a whole: its blocking waits and its passes.
struct PagePace {
    PassPacer passes;
    WaitChain waits;

    void start(int64_t nowNs) { passes.restart(nowNs); }
    // A blocking wait of ms milliseconds beginning now: its deadline.
    int64_t beginWait(int64_t nowNs, uint32_t ms) { return waits.begin(nowNs, ms); }
    // The wait is over: the next pass is due now, the missed ones are lost.
    void endWait(int64_t nowNs) { passes.restart(nowNs); }
    // The end of a pass: how long to yield. Waits in different passes are
    // not laid end to end.
    int64_t endPass(int64_t nowNs) {
        waits.breakChain();
        return passes.endPass(nowNs);
    }
    int64_t gameNow(int64_t nowNs) const { return waits.gameNow(nowNs); }
    // A speaker change at nowNs: the game's time of it. The wait that
    // follows is measured from it, not from when the page had the sound
    // going (making a tone can take the page a few ms).
    int64_t speakerChange(int64_t nowNs) { return waits.mark(nowNs); }
    uint64_t passCount() const { return passes.passes; }
};

}  // namespace bw::web
