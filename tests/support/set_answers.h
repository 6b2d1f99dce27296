// A machine that answers whatever its user sets: the pointer, the tick
// count, a key, the mouse's presence. Every other call does nothing.
#pragma once
#include "platform/platform.h"

namespace bw::test {

struct SetAnswers : Platform {
    PointerInput poll;
    uint32_t tickCount = 0;
    bool key = false, present = true;
    bool mousePresent() override { return present; }
    void attachFrame(const uint8_t*, const uint64_t*) override {}
    void setPointer(int16_t, int16_t, bool) override {}
    PointerInput pollInput() override { return poll; }
    void warpPointer(int16_t, int16_t) override {}
    uint32_t ticks() override { return tickCount; }
    void speaker(uint16_t) override {}
    void speakerOff() override {}
    void waitMs(uint32_t) override {}
    void dropPressesSincePoll() override {}
    void endPass() override {}
    bool keyPressed() override { return key; }
    void clearKeys() override {}
    void console(const char*) override {}
};

}  // namespace bw::test
