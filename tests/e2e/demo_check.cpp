// The headless half of demo_smoke.sh: a demo recorded in the real window,
// replayed on the headless machine the way the tools replay demos
// (HeadlessReplay), and the picture it ends on compared with a screenshot
// of the window as the recording ended.
//
// Usage: burnwatch-demo-check DEMO MAP WINDOW.ppm [RUNNER.ppm]
//   WINDOW.ppm: the window's inside (binary PPM), as shown at the end.
//   RUNNER.ppm: the last picture burnwatch-sim --replay wrote of the same
//   demo (its PNG as a 640 x 350 binary PPM).
// Prints what it found; exit 0 when the demo is complete, its replay ends
// at the end of its recording, and each surface pixel (the arrow included)
// shows in the window in its own colour, and so does each pixel of the
// runner's picture with the arrow drawn over it where the game showed it;
// 1 otherwise; 2 for wrong usage.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/letterbox.h"
#include "platform/frame_convert.h"
#include "platform/palette.h"
#include "replay/demo_replay.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// A binary PPM of 8-bit samples: "P6", width, height, 255, then the pixels.
bool readPpm(const char* path, Picture& out) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    auto field = [&](long& value) {
        for (;;) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
                continue;
            }
            break;
        }
        size_t start = at;
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') ++at;
        if (at == start || at - start > 6) return false;
        value = std::stol(bytes.substr(start, at - start));
        return true;
    };
    long w = 0, h = 0, maxval = 0;
    if (bytes.compare(0, 2, "P6") != 0) return false;
    at = 2;
    if (!field(w) || !field(h) || !field(maxval) || maxval != 255 || w <= 0 || h <= 0) return false;
    ++at;  // the one blank before the pixels
    size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    if (bytes.size() < at + size) return false;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.rgb.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
    return true;
}

// The colour indices of a picture in the game's 16 colours; false when it is
// not 640 x 350 or a pixel is not exactly one of them.
bool indicesOf(const Picture& p, std::vector<uint8_t>& out) {
    if (p.width != bw::SCREEN_WIDTH || p.height != bw::SCREEN_HEIGHT) return false;
    out.assign(static_cast<size_t>(p.width) * p.height, 0);
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(p.rgb[3 * i]) << 16 | static_cast<uint32_t>(p.rgb[3 * i + 1]) << 8 | p.rgb[3 * i + 2];
        int k = 0;
        while (k < 16 && (bw::EGA_PALETTE[k] & 0xFFFFFF) != c) ++k;
        if (k == 16) return false;
        out[i] = static_cast<uint8_t>(k);
    }
    return true;
}

// Surface pixels of `indices`, with the arrow where the display showed it,
// that the window does not show in their colour (the first few printed).
long differences(const char* what, const uint8_t* indices, const bw::HeadlessPlatform& shown, const Picture& window) {
    // The picture as the window shows it: the surface in its colours with
    // the arrow where the game showed it, read back at the middle of each
    // surface pixel of the window's 4:3 picture.
    std::vector<uint32_t> expected(static_cast<size_t>(bw::SCREEN_WIDTH) * bw::SCREEN_HEIGHT);
    bw::convertFrame(indices, expected.data(), bw::SCREEN_WIDTH, shown.pointerX(), shown.pointerY(), shown.pointerVisible());
    bw::Rect r = bw::pictureRect(window.width, window.height);
    long differ = 0;
    for (int y = 0; y < bw::SCREEN_HEIGHT; ++y)
        for (int x = 0; x < bw::SCREEN_WIDTH; ++x) {
            int wx = r.x + static_cast<int>((x + 0.5) * r.w / bw::SCREEN_WIDTH);
            int wy = r.y + static_cast<int>((y + 0.5) * r.h / bw::SCREEN_HEIGHT);
            const uint8_t* got = &window.rgb[(static_cast<size_t>(wy) * window.width + wx) * 3];
            uint32_t want = expected[static_cast<size_t>(y) * bw::SCREEN_WIDTH + x];
            bool near = true;
            for (int c = 0; c < 3; ++c) {
                int w = static_cast<int>((want >> (16 - 8 * c)) & 0xFF);
                near = near && std::abs(w - got[c]) <= 48;
            }
            if (!near && ++differ <= 5)
                std::printf("pixel %d-%d: %s shows %06x, the window %02x%02x%02x\n", x, y, what,
                            static_cast<unsigned>(want & 0xFFFFFF), got[0], got[1], got[2]);
        }
    std::printf("picture: %ld of %d surface pixels of %s differ from the window's\n", differ,
                bw::SCREEN_WIDTH * bw::SCREEN_HEIGHT, what);
    return differ;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: burnwatch-demo-check DEMO MAP WINDOW.ppm [RUNNER.ppm]\n");
        return 2;
    }
    char error[512] = {};
    bw::DemoReplayEnd end;
    std::unique_ptr<bw::HeadlessReplay> replay = bw::replayDemoHeadless(argv[1], argv[2], end, error, sizeof error);
    if (!replay) {
        std::fprintf(stderr, "demo check: %s\n", error);
        return 1;
    }
    const bw::DemoDocument& doc = replay->playback().document();
    std::printf("demo: %s, %llu blocks, %llu passes, %llu ms of play, recorded by BURNWATCH %s on %s\n",
                doc.complete ? "complete" : "without its end mark", static_cast<unsigned long long>(doc.blocks),
                static_cast<unsigned long long>(doc.calls[static_cast<int>(bw::DemoCall::Pass)]),
                static_cast<unsigned long long>(doc.playMs()), doc.header.gameVersion, doc.header.mapName);
    std::printf("replay: %s after %llu passes%s%s\n", end.gameEnded ? "the game ended" : "the demo ended",
                static_cast<unsigned long long>(end.passes), end.line.empty() ? "" : ": ", end.line.c_str());
    bool ok = doc.complete && end.asRecorded();

    Picture window;
    if (!readPpm(argv[3], window)) {
        std::fprintf(stderr, "demo check: %s is not a binary PPM of 8-bit samples\n", argv[3]);
        return 1;
    }
    long differ = differences("the replay", replay->game().surface.pixels(), replay->display(), window);
    if (argc == 5) {
        Picture runner;
        std::vector<uint8_t> indices;
        if (!readPpm(argv[4], runner) || !indicesOf(runner, indices)) {
            std::fprintf(stderr, "demo check: %s is not a 640 x 350 picture in the game's colours\n", argv[4]);
            return 1;
        }
        differ += differences("the runner's picture", indices.data(), replay->display(), window);
    }
    return ok && differ == 0 ? 0 : 1;
}
