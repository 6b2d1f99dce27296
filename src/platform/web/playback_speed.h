// The pace of a demo played back in the page, at a speed the player may
// change while it plays. The playback runs at its recorded speed on this
// machine, which hands the display one pass in 1/speed of the recorded
// passes (several per pass below 1) and each wait shortened or lengthened
// by the speed. A new speed counts from the next pass, or from the next
// slice of a wait under way: a long wait at a low speed does not hold a
// faster speed back until it ends. Plain arithmetic around the display, no
// browser, so that it can be checked on its own.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/forwarding_platform.h"

namespace bw::web {

class PlaybackSpeed : public ForwardingPlatform {
public:
    static constexpr double MIN_SPEED = 0.1;
    static constexpr double MAX_SPEED = 1000;
    // The longest the display waits before a changed speed is looked at.
    static constexpr double WAIT_SLICE_MS = 20;

    static bool validSpeed(double times) { return times >= MIN_SPEED && times <= MAX_SPEED; }

    // The count is asked of the display (ticks()): the pace keeps no live
    // count of its own.
    PlaybackSpeed(Platform& display, double times) : ForwardingPlatform(display, TickReads::Asked), speed_(times) {}

    // Taken from the next pass or wait slice on; a speed out of range is
    // refused (false) and the speed stays.
    bool setSpeed(double times) {
        if (!validSpeed(times)) return false;
        passBase_ = owedPasses() - static_cast<double>(givenPasses_);
        passesAtSpeed_ = 0;
        givenPasses_ = 0;
        speed_ = times;
        return true;
    }
    double speed() const { return speed_; }

    // Counted from the last change of speed, so that a thousand passes at
    // 1000 give the display exactly one, however the sum would round.
    void endPass() override {
        ++passesAtSpeed_;
        while (static_cast<double>(givenPasses_) + 1 <= owedPasses()) {
            ++givenPasses_;
            inner.endPass();
        }
    }

    // ms of the recording, waited in slices of the display's time; what a
    // slice rounds off is carried to the next wait, so that many short waits
    // add up to the time they should.
    void waitMs(uint32_t ms) override {
        double recorded = ms;
        for (;;) {
            double times = speed_;
            double slice = std::min(recorded / times, WAIT_SLICE_MS);
            double whole = std::floor(slice + waitCredit_);
            waitCredit_ += slice - whole;
            inner.waitMs(static_cast<uint32_t>(whole));
            if (slice < WAIT_SLICE_MS) break;
            recorded -= slice * times;
            if (recorded <= 0) break;
        }
    }

private:
    // A hair above the quotient, which may come out just below a whole
    // number (7 / 0.1).
    double owedPasses() const { return passBase_ + static_cast<double>(passesAtSpeed_) / speed_ + 1e-9; }

    double speed_;
    // Display passes owed: what was owed below one at the last change, and
    // the recorded passes since, at the speed since.
    double passBase_ = 0;
    uint64_t passesAtSpeed_ = 0;
    uint64_t givenPasses_ = 0;
    double waitCredit_ = 0;  // display ms rounded off, below one
};

}  // namespace bw::web
