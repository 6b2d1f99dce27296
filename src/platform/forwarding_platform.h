// A platform that hands every call on to another one: the base of wrappers
// that watch the game's calls (a pass hook, a checker) or change a few (a
// pace, a picture kept). The game reads the inner platform's live tick count
// directly, unless the wrapper has the game ask its own ticks().
#pragma once
#include "platform/platform.h"

namespace bw {

struct ForwardingPlatform : Platform {
    enum class TickReads { Live, Asked };

    Platform& inner;
    explicit ForwardingPlatform(Platform& p, TickReads reads = TickReads::Live) : inner(p) {
        if (reads == TickReads::Live) shareLiveTicks(p);
    }

    bool mousePresent() override { return inner.mousePresent(); }
    void attachFrame(const uint8_t* indices, const uint64_t* version) override { inner.attachFrame(indices, version); }
    void setPointer(int16_t x, int16_t y, bool visible) override { inner.setPointer(x, y, visible); }
    PointerInput pollInput() override { return inner.pollInput(); }
    void warpPointer(int16_t x, int16_t y) override { inner.warpPointer(x, y); }
    uint32_t ticks() override { return inner.ticks(); }
    void speaker(uint16_t hz) override { inner.speaker(hz); }
    void speakerOff() override { inner.speakerOff(); }
    void waitMs(uint32_t ms) override { inner.waitMs(ms); }
    void dropPressesSincePoll() override { inner.dropPressesSincePoll(); }
    void endPass() override { inner.endPass(); }
    bool keyPressed() override { return inner.keyPressed(); }
    void clearKeys() override { inner.clearKeys(); }
    void console(const char* line) override { inner.console(line); }
};

}  // namespace bw
