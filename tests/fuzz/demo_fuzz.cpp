// Fuzz target for the demo reader and the playback backend: any bytes are
// either refused with one line, or read as a demo that a caller following it
// exactly plays to its end, and recorded again reads back as the same answers
// (tests/support/demo_follow.h, which the unit tests share for the inputs
// this target once failed on, tests/fuzz/found/demo_fuzz/).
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

#include "../support/demo_follow.h"
#include "../support/set_answers.h"

using namespace bw;

#ifndef DEMO_FUZZ_SEEDS

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "demo_fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string what = test::checkDemoInput(data, size);
    if (!what.empty()) fault(what);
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
