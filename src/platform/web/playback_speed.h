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

#include "platform/platform.h"

namespace bw::web {

class PlaybackSpeed : public Platform {
public:
    static constexpr double MIN_SPEED = 0.1;
    static constexpr double MAX_SPEED = 1000;
    // The longest the display waits before a changed speed is looked at.
    static constexpr double WAIT_SLICE_MS = 20;

    static bool validSpeed(double times) { return times >= MIN_SPEED && times <= MAX_SPEED; }

    PlaybackSpeed(Platform& display, double times) : display_(display), speed_(times) {}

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
            display_.endPass();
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
            display_.waitMs(static_cast<uint32_t>(whole));
            if (slice < WAIT_SLICE_MS) break;
            recorded -= slice * times;
            if (recorded <= 0) break;
        }
    }

    bool mousePresent() override { return display_.mousePresent(); }
    void attachFrame(const uint8_t* indices, const uint64_t* version) override {
        display_.attachFrame(indices, version);
    }
    void setPointer(int16_t x, int16_t y, bool visible) override { display_.setPointer(x, y, visible); }
    PointerInput pollInput() override { return display_.pollInput(); }
    void warpPointer(int16_t x, int16_t y) override { display_.warpPointer(x, y); }
    uint32_t ticks() override { return display_.ticks(); }
    void speaker(uint16_t hz) override { display_.speaker(hz); }
    void speakerOff() override { display_.speakerOff(); }
    void dropPressesSincePoll() override { display_.dropPressesSincePoll(); }
    bool keyPressed() override { return display_.keyPressed(); }
    void clearKeys() override { display_.clearKeys(); }
    void console(const char* line) override { display_.console(line); }

private:
    // A hair above the quotient, which may come out just below a whole
    // number (7 / 0.1).
    double owedPasses() const { return passBase_ + static_cast<double>(passesAtSpeed_) / speed_ + 1e-9; }

    Platform& display_;
    double speed_;
    // Display passes owed: what was owed below one at the last change, and
    // the recorded passes since, at the speed since.
    double passBase_ = 0;
    uint64_t passesAtSpeed_ = 0;
    uint64_t givenPasses_ = 0;
    double waitCredit_ = 0;  // display ms rounded off, below one
};

}  // namespace bw::web
