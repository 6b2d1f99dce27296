// Fuzz target for the demo reader and the playback backend: any bytes are
// either refused with one line, or read as a demo that a caller following it
// exactly plays to its end (which ends as the demo says: played out, or cut
// off); the answers it got, recorded again, read back as the same answers.
// Each input is read twice: as it is, and with the checksums not checked, so
// that mutations reach the records behind them.
//
// Built with -DDEMO_FUZZ_SEEDS it is instead the seed maker: it writes a few
// demos into the folder given (every kind of record, a demo cut off before
// its end, an empty demo).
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

#include "../set_answers.h"

using namespace bw;

namespace {

// Inputs holding more calls than this are only read, not played: the
// fuzzer looks for faults, not for long games.
constexpr uint64_t CALL_BUDGET = 200'000;

struct Call {
    DemoCall kind;
    PointerInput poll;
    uint32_t value;  // ticks, a flag, or a wait's milliseconds
};

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "demo_fuzz: %s\n", what);
    std::abort();
}

// Makes one call of the kind on p and notes its answer.
Call make(Platform& p, DemoCall kind, uint32_t waitMs) {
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

bool sameAnswer(const Call& a, const Call& b) {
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
void followAndRecordAgain(const DemoDocument& doc) {
    DemoPlayback playback(doc, {});
    MemoryFile mem;
    if (mem.f == nullptr) return;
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
                fault(e.what());  // a call the block holds was refused
            }
        }
        if (!playback.atEnd()) fault("no call is left but the playback is not at its end");
        try {
            make(again, DemoCall::Poll, 0);
            fault("a call past the end was answered");
        } catch (const DemoEnded& e) {
            DemoEndReason want = doc.complete ? DemoEndReason::Finished : DemoEndReason::CutOff;
            if (e.reason() != want) fault(e.what());
        }
        again.finish();
        if (!again.ok()) fault(again.error());
    }

    DemoDocument copy;
    char error[256];
    if (!parseDemo(mem.close(), "again", copy, error, sizeof error)) fault(error);
    for (int k = 0; k < DEMO_CALL_KINDS; ++k)
        if (copy.calls[k] != doc.calls[k]) fault("the recording again holds other counts");
    if (copy.waitedMs != doc.waitedMs) fault("the recording again holds other waits");
    DemoPlayback replay(std::move(copy), {});
    for (const Call& c : calls) {
        Call got;
        try {
            got = make(replay, c.kind, c.value);
        } catch (const DemoEnded& e) {
            fault(e.what());
        }
        if (!sameAnswer(c, got)) fault("the recording again answers differently");
    }
    if (!replay.atEnd()) fault("the recording again holds more calls");
}

}  // namespace

#ifndef DEMO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool checkSums : {true, false}) {
        DemoDocument doc;
        char error[256] = {};
        if (!parseDemo(std::vector<uint8_t>(data, data + size), "fuzz", doc, error, sizeof error, checkSums)) {
            if (std::strncmp(error, "demo: fuzz: ", 12) != 0 || std::strchr(error, '\n') != nullptr) fault(error);
            continue;
        }
        uint64_t total = 0;
        for (uint64_t c : doc.calls) total += c;
        if (total <= CALL_BUDGET) followAndRecordAgain(doc);
    }
    return 0;
}

#else

namespace {

using test::SetAnswers;

// A few seconds of varied answers: pointer moves of every size, presses,
// tick steps and a midnight, keys, the mouse, waits.
void playVaried(SetAnswers& m, DemoRecorder& rec, int passes) {
    const int16_t jumps[][2] = {{1, -1}, {7, 7}, {-8, 3}, {100, -90}, {-128, 127}, {3000, -5000}};
    for (int i = 0; i < passes; ++i) {
        if (i % 3 == 0) {
            m.poll.x = static_cast<int16_t>(m.poll.x + jumps[i % 6][0]);
            m.poll.y = static_cast<int16_t>(m.poll.y + jumps[i % 6][1]);
            m.poll.moved = true;
        } else {
            m.poll.moved = false;
        }
        m.poll.buttons = static_cast<uint8_t>(i % 50 < 5 ? 1 << (i % 3) : 0);
        rec.pollInput();
        m.tickCount = i == passes / 2 ? 3 : m.tickCount + (i % 55 == 0 ? 1 : 0);
        for (int k = 0; k < 9; ++k) rec.ticks();
        if (i % 200 == 0) {
            rec.mousePresent();
            m.key = !m.key;
            rec.keyPressed();
            rec.waitMs(static_cast<uint32_t>(i % 7 * 10));
        }
        rec.endPass();
    }
}

// Records passes of varied answers; cutBytes > 0 leaves that many bytes off
// the end, as a recording cut off in the middle of writing its last block.
bool writeSeed(const std::string& path, int passes, size_t cutBytes) {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* mem = open_memstream(&data, &size);
    if (mem == nullptr) return false;
    SetAnswers m;
    m.tickCount = 1573030;
    {
        DemoRecorder rec(m, mem, {"1.1", 0, "fmap.dat", {0x1234ABCD, 37120}, m.tickCount});
        playVaried(m, rec, passes);
        rec.finish();
    }
    std::fclose(mem);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && cutBytes < size && std::fwrite(data, 1, size - cutBytes, f) == size - cutBytes;
    if (f != nullptr) ok = std::fclose(f) == 0 && ok;
    std::free(data);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_fuzz_seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = writeSeed(dir + "/varied.bwd", 2500, 0) && writeSeed(dir + "/cut-off.bwd", 1500, 7) &&
              writeSeed(dir + "/empty.bwd", 0, 0);
    if (!ok) std::fprintf(stderr, "demo_fuzz_seeds: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}

#endif
