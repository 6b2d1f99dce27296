#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/tick_clock.h"

namespace bw {

HeadlessPlatform::HeadlessPlatform(double secondsOfDay) {
    keepTicksLive(&live_);
    events_.reserve(4096);
    tones_.reserve(4096);
    setTimeOfDay(secondsOfDay);
}

void HeadlessPlatform::setTimeOfDay(double secondsOfDay) {
    // Any number of seconds is brought into one day: -3600 becomes 82800, which is 23:00. With the
    // clock at 2 s, a wanted 36000 s gives a day origin of 35998 s.
    double wrapped = std::fmod(secondsOfDay, 86400.0);
    if (wrapped < 0) wrapped += 86400.0;
    uint64_t want = static_cast<uint64_t>(wrapped * 1e6);
    // Keep nowUs_ running; shift the day origin so that now is the given time.
    startOfDayUs_ = (want + US_PER_DAY - (nowUs_ % US_PER_DAY)) % US_PER_DAY;
    // Zero makes updateTicks work the count out now, whatever moment the old time of day had set.
    countChangesAtUs_ = 0;
    updateTicks();
}

void HeadlessPlatform::attachFrame(const uint8_t*, const uint64_t*) {}

void HeadlessPlatform::setPointer(int16_t x, int16_t y, bool visible) {
    pointerX_ = x;
    pointerY_ = y;
    pointerVisible_ = visible;
}

void HeadlessPlatform::schedule(const Event& e) {
    // Keep the queue ordered by time; events at the same time keep their order.
    auto pos = std::upper_bound(events_.begin() + static_cast<long>(nextEvent_), events_.end(), e.atUs,
                                [](uint64_t t, const Event& ev) { return t < ev.atUs; });
    events_.insert(pos, e);
    firstDueUs_ = events_[nextEvent_].atUs;
}

void HeadlessPlatform::moveAt(uint64_t atUs, int16_t x, int16_t y) { schedule({atUs, EventType::Move, x, y, 0}); }
void HeadlessPlatform::pressAt(uint64_t atUs, uint8_t buttons) { schedule({atUs, EventType::Press, 0, 0, buttons}); }
void HeadlessPlatform::releaseAt(uint64_t atUs) { schedule({atUs, EventType::Release, 0, 0, 0}); }
void HeadlessPlatform::keyAt(uint64_t atUs) { schedule({atUs, EventType::Key, 0, 0, 0}); }
void HeadlessPlatform::leaveWindowAt(uint64_t atUs) { schedule({atUs, EventType::Leave, 0, 0, 0}); }
void HeadlessPlatform::enterWindowAt(uint64_t atUs) { schedule({atUs, EventType::Enter, 0, 0, 0}); }

void HeadlessPlatform::clickAt(uint64_t atUs, int16_t x, int16_t y, uint32_t holdMs, uint8_t buttons) {
    moveAt(atUs, x, y);
    pressAt(atUs, buttons);
    // The ull makes the product 64 bits wide; in 32 bits a hold above 4,294,967 ms would wrap.
    releaseAt(atUs + holdMs * 1000ull);
}

void HeadlessPlatform::clearScript() {
    events_.clear();
    nextEvent_ = 0;
    firstDueUs_ = UINT64_MAX;
}

void HeadlessPlatform::applyDueEvents() {
    if (nowUs_ < firstDueUs_) return;
    // What the events do to the pointer is for the next poll to find out.
    settled_ = false;
    while (nextEvent_ < events_.size() && events_[nextEvent_].atUs <= nowUs_) {
        const Event& e = events_[nextEvent_++];
        switch (e.type) {
            case EventType::Move:
                pointer_.moveTo(e.x, e.y);
                break;
            case EventType::Press:
                pointer_.press(e.buttons);
                break;
            case EventType::Release:
                pointer_.release(0xFF);
                break;
            case EventType::Key:
                keyPending_ = true;
                break;
            case EventType::Leave:
                pointer_.leave();
                break;
            case EventType::Enter:
                pointer_.enter();
                break;
        }
    }
    if (nextEvent_ == events_.size() && nextEvent_ > 0) clearScript();
    firstDueUs_ = nextEvent_ < events_.size() ? events_[nextEvent_].atUs : UINT64_MAX;
}

// A poll that finds the pointer settled (where it was last reported, no
// press latched beyond the buttons held) gives the same answer again, and
// changes nothing, for as long as nothing reaches the pointer: no event due,
// none taken since (applyDueEvents) and no warp. (Dropping the presses since
// the poll leaves a settled latch's answer as it was: it holds none.) The
// runner polls every pass.
PointerInput HeadlessPlatform::pollInput() {
    if (settled_ && nowUs_ < firstDueUs_) return settledInput_;
    applyDueEvents();
    const PointerInput in = pointer_.poll();
    settled_ = !in.moved && pointer_.steady();
    if (settled_) settledInput_ = in;
    return in;
}

void HeadlessPlatform::warpPointer(int16_t x, int16_t y) {
    pointer_.warp(x, y);
    settled_ = false;
}

uint32_t HeadlessPlatform::ticks() { return live_.value; }

// The count stands for about 55 ms, some 55 passes: it is worked out again
// only once the clock has reached the moment it changes.
void HeadlessPlatform::updateTicks() {
    if (nowUs_ < countChangesAtUs_) return;
    uint64_t tod = (startOfDayUs_ + nowUs_) % US_PER_DAY;
    live_.value = ticksAtMicrosecondOfDay(tod);
    // The distance to the next change is added to the running clock: 20,000 us ahead at clock
    // 1,000,000 means no new work until 1,020,000.
    countChangesAtUs_ = nowUs_ + (nextTickChangeUs(tod) - tod);
}

void HeadlessPlatform::speaker(uint16_t hz) {
    // A new tone ends the one still sounding, so each gets its own record.
    if (speakerOn_) speakerOff();
    tones_.push_back({hz, nowUs_, 0});
    speakerOn_ = true;
}

void HeadlessPlatform::speakerOff() {
    // The list can be empty with the speaker on, after clearTones during a tone.
    if (speakerOn_ && !tones_.empty()) tones_.back().endUs = nowUs_;
    speakerOn_ = false;
}

void HeadlessPlatform::timeLimitPassed() { throw HeadlessTimeout("headless: the virtual clock passed its limit"); }

void HeadlessPlatform::waitMs(uint32_t ms) { advanceUs(ms * 1000ull); }

// Events of the script due by now happened before the screen changed.
void HeadlessPlatform::dropPressesSincePoll() {
    applyDueEvents();
    pointer_.dropSincePoll();
}

bool HeadlessPlatform::keyPressed() {
    applyDueEvents();
    return keyPending_;
}

void HeadlessPlatform::clearKeys() {
    // A key already due is taken and dropped too; otherwise the next keyPressed would report it.
    applyDueEvents();
    keyPending_ = false;
}

void HeadlessPlatform::console(const char* line) {
    console_.emplace_back(line);
}

}  // namespace bw
