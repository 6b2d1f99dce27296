// The time-of-day tick count from the time of day: the one conversion that
// every backend uses (the headless machine for its virtual clock, the window
// for local time), and the live count the window keeps. The window refreshes
// it whenever it reads the clock (every wake of the loop, every slice of a
// wait), and the divisions run only when the count has actually moved on,
// about 18 times a second. Reading it is a load.
#pragma once
#include <cstdint>

#include "platform/platform.h"

namespace bw {

constexpr uint64_t US_PER_DAY = 86400ull * 1000000ull;

// The count at tod microseconds after local midnight. The day holds a
// little more than TICKS_PER_DAY ticks; like the machine's count, this one
// turns to 0 at midnight from TICKS_PER_DAY - 1 at the latest.
inline uint32_t ticksAtMicrosecondOfDay(uint64_t tod) {
    uint64_t t = tod * 1193182ull / 65536000000ull;
    return static_cast<uint32_t>(t < TICKS_PER_DAY ? t : TICKS_PER_DAY - 1);
}

// The first microsecond of the day after tod at which the count differs
// from its value at tod (US_PER_DAY: midnight, where it starts again at 0).
inline uint64_t nextTickChangeUs(uint64_t tod) {
    uint64_t next = ticksAtMicrosecondOfDay(tod) + 1ull;
    if (next >= TICKS_PER_DAY) return US_PER_DAY;
    return (next * 65536000000ull + 1193182ull - 1) / 1193182ull;  // rounded up
}

struct TickClock {
    uint32_t ticks = 0;  // the count at the last refresh

    // usOfDay: local microseconds since midnight at monotonic time monoNs.
    void start(uint64_t usOfDay, int64_t monoNs) {
        startUsOfDay_ = usOfDay % US_PER_DAY;
        startMonoNs_ = monoNs;
        nextChangeNs_ = INT64_MIN;
        refresh(monoNs);
    }
    // The count at monotonic time nowNs (never earlier than the last one).
    void refresh(int64_t nowNs) {
        if (nowNs < nextChangeNs_) return;
        uint64_t elapsedUs = static_cast<uint64_t>((nowNs - startMonoNs_) / 1000);
        uint64_t tod = (startUsOfDay_ + elapsedUs) % US_PER_DAY;
        ticks = ticksAtMicrosecondOfDay(tod);
        nextChangeNs_ = startMonoNs_ + static_cast<int64_t>(elapsedUs + (nextTickChangeUs(tod) - tod)) * 1000;
    }

private:
    uint64_t startUsOfDay_ = 0;
    int64_t startMonoNs_ = 0;
    int64_t nextChangeNs_ = INT64_MIN;
};

}  // namespace bw
