#include "platform/demo/demo_playback.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace bw {

namespace {

// What a run answers after a record's own answer: the same again, and a
// pointer that no longer counts as moved.
PointerInput restOf(PointerInput in) {
    in.moved = false;
    return in;
}
uint32_t restOf(uint32_t v) { return v; }
bool restOf(bool v) { return v; }

// Fast playback keeps a window alive with a zero wait this often.
constexpr uint64_t FAST_PASSES_PER_DISPLAY_CALL = 64;

}  // namespace

DemoEnded::DemoEnded(DemoEndReason reason, uint64_t pass, const char* line) : reason_(reason), pass_(pass) {
    std::snprintf(line_, sizeof line_, "%s", line);
}

DemoPlayback::DemoPlayback(DemoDocument doc, const DemoPlaybackOptions& options)
    : doc_(std::move(doc)),
      display_(options.display),
      speed_(options.speed > 0 && std::isfinite(options.speed) ? options.speed : 0),
      nextBlock_(doc_.firstBlock) {
    poll_.coder.followsWarps = doc_.header.formatVersion >= DEMO_FORMAT_WARPS;
    // The reader could not add up a format 2 file's positions; one made up
    // to leave 16 bits wraps around in them, an answer like any other.
    poll_.coder.checkPositions = !poll_.coder.followsWarps;
    poll_.current = restOf(poll_.coder.expected());
    ticks_.coder.value = ticks_.current = doc_.header.startTicks;
    keys_.coder.value = keys_.current = DEMO_KEY_START;
    present_.coder.value = present_.current = DEMO_MOUSE_PRESENT_START;
    keepTicksLive(&live_);
    showNextTicks();
}

bool DemoPlayback::atEnd() const {
    for (uint64_t d : due_)
        if (d != 0) return false;
    if (waitedMs_ != blockWaitMs_) return false;
    // Blocks not begun yet may still be empty ones (the end block of a
    // recording that had nothing left to write).
    for (size_t at = nextBlock_; at < doc_.endOfBlocks;) {
        DemoBlockView view;
        if (readDemoBlock(doc_.bytes, at, view, false) != DemoBlockRead::Ok || view.counts.total() != 0) return false;
        at = view.next;
    }
    return true;
}

void DemoPlayback::beginBlock(const DemoBlockView& view) {
    for (int k = 0; k < DEMO_CALL_KINDS; ++k) due_[k] = view.counts.calls[k];
    blockWaitMs_ = view.counts.waitedMs;
    waitedMs_ = 0;
    poll_.begin(view.streams[0], due_[0]);
    ticks_.begin(view.streams[1], due_[1]);
    keys_.begin(view.streams[2], due_[2]);
    present_.begin(view.streams[3], due_[3]);
}

void DemoPlayback::end(DemoEndReason reason, DemoCall kind) {
    char line[224];
    const char* name = doc_.name.c_str();
    unsigned long long minutes = playedMs_ / 60000, seconds = playedMs_ / 1000 % 60;
    switch (reason) {
        case DemoEndReason::Finished:
            std::snprintf(line, sizeof line, "demo: %s: played to its end (%llu passes, %llu min %llu s of play)", name,
                          static_cast<unsigned long long>(passes_), minutes, seconds);
            break;
        case DemoEndReason::CutOff:
            std::snprintf(line, sizeof line,
                          "demo: %s: the recording stops after %llu min %llu s of play without its end mark "
                          "(cut off); played up to there",
                          name, minutes, seconds);
            break;
        case DemoEndReason::OutOfStep:
            std::snprintf(line, sizeof line,
                          "demo: %s: out of step at pass %llu: the game asked for %s where the recording holds "
                          "other calls; the demo does not fit this game",
                          name, static_cast<unsigned long long>(passes_), demoCallName(kind));
            break;
    }
    throw DemoEnded(reason, passes_, line);
}

void DemoPlayback::take(DemoCall kind) {
    const int k = static_cast<int>(kind);
    while (due_[k] == 0) {
        // The blocks are consecutive stretches of the calls: the next one
        // begins only once every call of this one has been made.
        for (uint64_t d : due_)
            if (d != 0) end(DemoEndReason::OutOfStep, kind);
        if (waitedMs_ != blockWaitMs_) end(DemoEndReason::OutOfStep, DemoCall::Wait);
        if (nextBlock_ >= doc_.endOfBlocks) end(doc_.complete ? DemoEndReason::Finished : DemoEndReason::CutOff, kind);
        DemoBlockView view;
        // Checked whole when the demo was read; a failure here would mean the
        // bytes changed since.
        if (readDemoBlock(doc_.bytes, nextBlock_, view, false) != DemoBlockRead::Ok) end(DemoEndReason::OutOfStep, kind);
        nextBlock_ = view.next;
        beginBlock(view);
    }
    --due_[k];
}

bool DemoPlayback::callsRemain() {
    for (;;) {
        for (uint64_t d : due_)
            if (d != 0) return true;
        if (waitedMs_ != blockWaitMs_ || nextBlock_ >= doc_.endOfBlocks) return false;
        DemoBlockView view;
        if (readDemoBlock(doc_.bytes, nextBlock_, view, false) != DemoBlockRead::Ok) return false;
        nextBlock_ = view.next;
        beginBlock(view);
    }
}

template <class S>
auto DemoPlayback::answer(S& s, DemoCall kind) {
    take(kind);
    if (!s.ok) end(DemoEndReason::OutOfStep, kind);
    if (s.runLeft > 0) {
        --s.runLeft;
        return s.current;
    }
    auto a = s.pending;
    // The records were walked whole when the demo was read: a failure here
    // would mean the bytes changed since.
    if (!decodeRecordTail(s.coder, s.in, a)) end(DemoEndReason::OutOfStep, kind);
    s.current = restOf(a);
    s.load(due_[static_cast<int>(kind)]);
    return a;
}

void DemoPlayback::answerReads() {
    while (readsAnswered_ != live_.reads) {
        ++readsAnswered_;
        if (answer(ticks_, DemoCall::Ticks) != live_.value) end(DemoEndReason::OutOfStep, DemoCall::Ticks);
    }
}

// What the next tick answer will be, without taking it: in the block being
// played, or, once every call of it was made, at the start of the next.
// Where the demo holds no more (or the game has left it) the live value
// stays; a read of it then ends the playback at the next call.
void DemoPlayback::showNextTicks() {
    const uint64_t due = due_[static_cast<int>(DemoCall::Ticks)];
    if (due != 0) {
        if (ticks_.ok) live_.value = ticks_.runLeft > 0 ? ticks_.current : ticks_.pending;
        return;
    }
    for (uint64_t d : due_)
        if (d != 0) return;
    if (waitedMs_ != blockWaitMs_ || nextBlock_ >= doc_.endOfBlocks) return;
    if (peekedBlock_ != nextBlock_) {
        peekedBlock_ = nextBlock_;
        peekedTicks_ = ticks_.current;
        DemoBlockView view;
        if (readDemoBlock(doc_.bytes, nextBlock_, view, false) == DemoBlockRead::Ok) {
            Stream<DemoTicksCoder, uint32_t> next = ticks_;
            next.begin(view.streams[1], view.counts.calls[static_cast<int>(DemoCall::Ticks)]);
            if (next.ok && next.runLeft == 0 && view.counts.calls[static_cast<int>(DemoCall::Ticks)] != 0)
                peekedTicks_ = next.pending;
        }
    }
    live_.value = peekedTicks_;
}

bool DemoPlayback::mousePresent() {
    answerReads();
    bool a = answer(present_, DemoCall::MousePresent);
    showNextTicks();
    return a;
}

PointerInput DemoPlayback::pollInput() {
    answerReads();
    if (display_ != nullptr) display_->pollInput();  // keeps a window's events flowing
    PointerInput a = answer(poll_, DemoCall::Poll);
    showNextTicks();
    return a;
}

uint32_t DemoPlayback::ticks() {
    answerReads();
    uint32_t a = answer(ticks_, DemoCall::Ticks);
    showNextTicks();
    return a;
}

bool DemoPlayback::keyPressed() {
    answerReads();
    bool a = answer(keys_, DemoCall::Key);
    showNextTicks();
    return a;
}

void DemoPlayback::waitMs(uint32_t ms) {
    answerReads();
    take(DemoCall::Wait);
    waitedMs_ += ms;
    playedMs_ += ms;
    showNextTicks();
    if (display_ == nullptr) return;
    if (speed_ == 0) {
        display_->waitMs(0);
        return;
    }
    waitCredit_ += ms / speed_;
    double whole = std::floor(waitCredit_);
    waitCredit_ -= whole;
    display_->waitMs(static_cast<uint32_t>(whole));
}

void DemoPlayback::endPass() {
    answerReads();
    take(DemoCall::Pass);
    ++passes_;
    playedMs_ += 1000 / PASSES_PER_SECOND;
    showNextTicks();
    if (display_ == nullptr) return;
    if (speed_ == 0) {
        if (passes_ % FAST_PASSES_PER_DISPLAY_CALL == 0) display_->waitMs(0);
        return;
    }
    passCredit_ += 1.0 / speed_;
    while (passCredit_ >= 1.0) {
        display_->endPass();
        passCredit_ -= 1.0;
    }
}

void DemoPlayback::attachFrame(const uint8_t* indices, const uint64_t* version) {
    answerReads();
    if (display_ != nullptr) display_->attachFrame(indices, version);
    showNextTicks();
}

void DemoPlayback::setPointer(int16_t x, int16_t y, bool visible) {
    answerReads();
    if (display_ != nullptr) display_->setPointer(x, y, visible);
    showNextTicks();
}

// The recorded game moved its player's pointer; the viewer's stays put. From
// format 2 on, the answer expected next is the pointer where it was put.
void DemoPlayback::warpPointer(int16_t x, int16_t y) {
    answerReads();
    if (poll_.coder.followsWarps) {
        poll_.coder.warp(x, y);
        poll_.current.x = x;
        poll_.current.y = y;
    }
    showNextTicks();
}

void DemoPlayback::speaker(uint16_t hz) {
    answerReads();
    if (display_ != nullptr && speed_ != 0) display_->speaker(hz);
    showNextTicks();
}

void DemoPlayback::speakerOff() {
    answerReads();
    if (display_ != nullptr) display_->speakerOff();
    showNextTicks();
}

// The viewer's keys are the display's own business.
void DemoPlayback::clearKeys() {
    answerReads();
    showNextTicks();
}

void DemoPlayback::console(const char* line) {
    answerReads();
    if (display_ != nullptr)
        display_->console(line);
    else
        std::fprintf(stderr, "%s\n", line);
    showNextTicks();
}

std::unique_ptr<DemoPlayback> openDemoForPlayback(const char* path, const DemoMapIdentity& map,
                                                  const DemoPlaybackOptions& options, char* error, size_t errorSize) {
    DemoDocument doc;
    if (!loadDemo(path, doc, error, errorSize)) return nullptr;
    if (!demoMapMatches(doc, map, error, errorSize)) return nullptr;
    return std::make_unique<DemoPlayback>(std::move(doc), options);
}

std::string endedBeforeItsRecordingLine(const DemoPlayback& playback) {
    return "demo: " + playback.document().name + ": out of step at pass " + std::to_string(playback.passes()) +
           ": the game ended where the recording goes on; the demo does not fit this game";
}

}  // namespace bw
