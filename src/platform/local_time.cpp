/*
 * Reads the real-time clock and turns its local wall-clock fields into microseconds of the day.
 */
#include "platform/local_time.h"

#include <time.h>

#include "platform/tick_clock.h"

namespace bw {

uint64_t localMicrosecondsOfDay() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    time_t secs = now.tv_sec;
    tm local;
    localtime_r(&secs, &local);
    uint64_t s = static_cast<uint64_t>(local.tm_hour) * 3600 + static_cast<uint64_t>(local.tm_min) * 60 +
                 static_cast<uint64_t>(local.tm_sec);
    // The remainder keeps the result below US_PER_DAY even when tm_sec is 60, a leap second.
    return (s * 1000000 + static_cast<uint64_t>(now.tv_nsec / 1000)) % US_PER_DAY;
}

}  // namespace bw
