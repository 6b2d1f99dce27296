// The demo fuzzer's check of one input, shared with the unit tests that
// replay the inputs it once failed on: any bytes are either refused with one
// line, or read as a demo that a caller following it exactly plays to its end
// (which ends as the demo says: played out, or cut off); the answers it got,
// recorded again, read back as the same answers. Each input is read twice: as
// it is, and with the checksums not checked, so that mutations reach the
// records behind them.
//
// checkDemoInput gives "" when the input holds, else the line that says what
// did not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/demo/demo_playback.h"
#include "platform/demo/demo_reader.h"
#include "platform/demo/demo_recorder.h"

namespace bw::test {

namespace follow {

// Inputs holding more calls than this are only read, not played: the
// fuzzer looks for faults, not for long games.
constexpr uint64_t CALL_BUDGET = 200'000;

struct Call {
    DemoCall kind;
    PointerInput poll;
    uint32_t value;  // ticks, a flag, or a wait's milliseconds
};

// Makes one call of the kind on p and notes its answer.
inline Call make(Platform& p, DemoCall kind, uint32_t waitMs) {
    Call c{kind, {}, 0};
    switch (kind) {
        case DemoCall::Poll: c.poll = p.pollInput(); break;
        case DemoCall::Ticks: c.value = p.ticks(); break;
        case DemoCall::Key: c.value = p.keyPressed(); break;
        case DemoCall::MousePresent: c.value = p.mousePresent(); break;
        case DemoCall::Pass: p.endPass(); break;
        case DemoCall::Wait:
            c.value = waitMs;
            p.waitMs(waitMs);
            break;
    }
    return c;
}

inline bool sameAnswer(const Call& a, const Call& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == DemoCall::Poll) return DemoPollCoder::same(a.poll, b.poll);
    return a.value == b.value;
}

struct MemoryFile {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    ~MemoryFile() {
        if (f != nullptr) std::fclose(f);
        std::free(data);
    }
    std::vector<uint8_t> close() {
        std::fclose(f);
        f = nullptr;
        return std::vector<uint8_t>(data, data + size);
    }
};

// Follows the demo call by call, kinds taken in a turning order, through a
// recorder around the playback; then plays the new recording with the same
// calls and compares every answer.
inline std::string followAndRecordAgain(const DemoDocument& doc) {
    DemoPlayback playback(doc, {});
    MemoryFile mem;
    if (mem.f == nullptr) return "";
    const DemoHeader& h = doc.header;
    std::vector<Call> calls;
    {
        DemoRecorder again(playback, mem.f, {h.gameVersion, h.seed, h.mapName, h.map, h.startTicks});
        int turn = 0;
        while (playback.callsRemain()) {
            int k = 0;
            for (int i = 0; i < DEMO_CALL_KINDS; ++i) {
                k = (turn + i) % DEMO_CALL_KINDS;
                if (playback.dueInBlock(static_cast<DemoCall>(k)) > 0) break;
            }
            ++turn;
            auto kind = static_cast<DemoCall>(k);
            // The waits take the block's waited time as it comes, the
            // longest a wait can be first.
            uint64_t due = playback.waitMsDueInBlock();
            uint32_t ms = kind == DemoCall::Wait ? static_cast<uint32_t>(due < UINT32_MAX ? due : UINT32_MAX) : 0;
            try {
                calls.push_back(make(again, kind, ms));
            } catch (const DemoEnded& e) {
                return e.what();  // a call the block holds was refused
            }
        }
        if (!playback.atEnd()) return "no call is left but the playback is not at its end";
        try {
            make(again, DemoCall::Poll, 0);
            return "a call past the end was answered";
        } catch (const DemoEnded& e) {
            DemoEndReason want = doc.complete ? DemoEndReason::Finished : DemoEndReason::CutOff;
            if (e.reason() != want) return e.what();
        }
        again.finish();
        if (!again.ok()) return again.error();
    }

    DemoDocument copy;
    char error[256];
    if (!parseDemo(mem.close(), "again", copy, error, sizeof error)) return error;
    for (int k = 0; k < DEMO_CALL_KINDS; ++k)
        if (copy.calls[k] != doc.calls[k]) return "the recording again holds other counts";
    if (copy.waitedMs != doc.waitedMs) return "the recording again holds other waits";
    DemoPlayback replay(std::move(copy), {});
    for (const Call& c : calls) {
        Call got;
        try {
            got = make(replay, c.kind, c.value);
        } catch (const DemoEnded& e) {
            return e.what();
        }
        if (!sameAnswer(c, got)) return "the recording again answers differently";
    }
    if (!replay.atEnd()) return "the recording again holds more calls";
    return "";
}

}  // namespace follow

inline std::string checkDemoInput(const uint8_t* data, size_t size) {
    for (bool checkSums : {true, false}) {
        DemoDocument doc;
        char error[256] = {};
        if (!parseDemo(std::vector<uint8_t>(data, data + size), "fuzz", doc, error, sizeof error, checkSums)) {
            if (std::strncmp(error, "demo: fuzz: ", 12) != 0 || std::strchr(error, '\n') != nullptr)
                return std::string("refused without its one line: ") + error;
            continue;
        }
        uint64_t total = 0;
        for (uint64_t c : doc.calls) total += c;
        if (total > follow::CALL_BUDGET) continue;
        std::string fault = follow::followAndRecordAgain(doc);
        if (!fault.empty()) return fault;
    }
    return "";
}

}  // namespace bw::test
