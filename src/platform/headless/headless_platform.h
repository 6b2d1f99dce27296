// A scripted machine: a virtual clock that each pass and each wait advance,
// pointer moves, presses, releases and keys scheduled at virtual times, and a
// record of every tone. The game runs on it exactly as in the window.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/pointer_latch.h"

namespace bw {

struct ToneRecord {
    uint16_t hz;
    uint64_t startUs;
    uint64_t endUs;  // 0 while the speaker is still on
};

// Thrown when the virtual clock passes the limit set by setTimeLimit: a wait
// that the script never ends.
struct HeadlessTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessPlatform : public Platform {
public:
    // secondsOfDay: local time of day at virtual time 0.
    explicit HeadlessPlatform(double secondsOfDay = 10 * 3600.0);

    // Platform.
    bool mousePresent() override { return mousePresent_; }
    void attachFrame(const uint8_t* indices, const uint64_t* version) override;
    void setPointer(int16_t x, int16_t y, bool visible) override;
    PointerInput pollInput() override;
    void warpPointer(int16_t x, int16_t y) override;
    uint32_t ticks() override;
    void speaker(uint16_t hz) override;
    void speakerOff() override;
    void waitMs(uint32_t ms) override;
    void dropPressesSincePoll() override;
    // A pass's millisecond; inline, so that a caller holding this machine
    // as such (the scenario runner) makes no call for it.
    void endPass() override {
        ++passes_;
        advanceUs(1000000ull / PASSES_PER_SECOND);
    }
    bool keyPressed() override;
    void clearKeys() override;
    void console(const char* line) override;

    // Script: events take effect at the first poll at or after their time.
    void setMousePresent(bool present) { mousePresent_ = present; }
    void moveAt(uint64_t atUs, int16_t x, int16_t y);
    void pressAt(uint64_t atUs, uint8_t buttons = 1);
    void releaseAt(uint64_t atUs);
    void keyAt(uint64_t atUs);
    // The pointer leaves the window (it is no longer over it) or comes back.
    void leaveWindowAt(uint64_t atUs);
    void enterWindowAt(uint64_t atUs);
    // Move there, press, and release holdMs later, all from atUs on.
    void clickAt(uint64_t atUs, int16_t x, int16_t y, uint32_t holdMs = 80, uint8_t buttons = 1);
    // The same, now.
    void click(int16_t x, int16_t y, uint32_t holdMs = 80, uint8_t buttons = 1) {
        clickAt(nowUs_, x, y, holdMs, buttons);
    }
    void moveTo(int16_t x, int16_t y) { moveAt(nowUs_, x, y); }
    void clearScript();
    bool scriptPending() const { return nextEvent_ < events_.size(); }
    // Some event of the script at or before atUs has not been taken yet.
    bool pendingUntil(uint64_t atUs) const { return firstDueUs_ <= atUs; }

    // Clock.
    uint64_t nowUs() const { return nowUs_; }
    void advanceUs(uint64_t us) {
        nowUs_ += us;
        if (nowUs_ >= countChangesAtUs_) updateTicks();
        if (nowUs_ > limitUs_) timeLimitPassed();
        if (hook_ != nullptr) hook_(hookContext_, nowUs_);
    }
    void setTimeLimitUs(uint64_t limitUs) { limitUs_ = limitUs; }
    // Called after every advance of the virtual clock, also inside waits
    // that block the game (a title screen, a tone): tools look at the screen
    // from here. Null for none.
    using ClockHook = void (*)(void* context, uint64_t nowUs);
    void setClockHook(ClockHook hook, void* context) {
        hook_ = hook;
        hookContext_ = context;
    }
    void setTimeOfDay(double secondsOfDay);

    // What the machine showed and played.
    const std::vector<ToneRecord>& tones() const { return tones_; }
    void clearTones() { tones_.clear(); }
    const std::vector<std::string>& consoleLines() const { return console_; }
    int16_t pointerX() const { return pointerX_; }
    int16_t pointerY() const { return pointerY_; }
    bool pointerVisible() const { return pointerVisible_; }
    int16_t physicalX() const { return pointer_.x; }
    int16_t physicalY() const { return pointer_.y; }
    uint64_t passes() const { return passes_; }

private:
    enum class EventType : uint8_t { Move, Press, Release, Key, Leave, Enter };
    struct Event {
        uint64_t atUs;
        EventType type;
        int16_t x, y;
        uint8_t buttons;
    };
    void schedule(const Event& e);
    void updateTicks();
    [[noreturn]] static void timeLimitPassed();
    void applyDueEvents();

    bool mousePresent_ = true;
    uint64_t nowUs_ = 0;
    uint64_t limitUs_ = UINT64_MAX;
    ClockHook hook_ = nullptr;
    void* hookContext_ = nullptr;
    uint64_t startOfDayUs_ = 0;
    uint64_t countChangesAtUs_ = 0;  // the clock's next moment at which the count moves
    uint64_t passes_ = 0;
    // The tick count at nowUs_, kept current as the clock moves: the game
    // reads it nine times in every spread step.
    LiveTicks live_;

    std::vector<Event> events_;
    size_t nextEvent_ = 0;
    PointerLatch pointer_;
    // The time of the first event not taken yet; none: UINT64_MAX.
    uint64_t firstDueUs_ = UINT64_MAX;
    // The last poll's answer while the pointer is settled (pollInput).
    bool settled_ = false;
    PointerInput settledInput_;
    bool keyPending_ = false;

    int16_t pointerX_ = 0, pointerY_ = 0;
    bool pointerVisible_ = false;
    bool speakerOn_ = false;
    std::vector<ToneRecord> tones_;
    std::vector<std::string> console_;
};

}  // namespace bw
