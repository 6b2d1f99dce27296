// The local time of day, as the window and the page start their tick
// count from it (platform/tick_clock.h).
#pragma once
#include <cstdint>

namespace bw {

// Microseconds since local midnight, now (the machine's or the page's
// local time zone).
uint64_t localMicrosecondsOfDay();

}  // namespace bw
