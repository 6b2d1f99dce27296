// Demos: the size of a demo per game hour, the cost of a pass with the
// recorder in the way beside the same pass without it, and the speed of a
// replay as fast as it goes beside the same hour played live on the headless
// machine (x_real_time: seconds of play per wall-clock second).
//
// The play is busy: four games of five minutes, each with three fires, GO, a
// crew order and a wind change every minute, and the pointer moving a
// position every 8 ms (a mouse's rate) for about a third of the time; the
// size is given per hour of such play.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/support/demo_support.h"
#include "platform/demo/demo_playback.h"
#include "platform/demo/demo_reader.h"
#include "platform/demo/demo_recorder.h"
#include "replay.h"
#include "shell/game_loop.h"
#include "shell/reset.h"

using namespace bw;
using namespace bw::test;

namespace {

const char* mapPath() {
    for (const char* path : {"fmap.dat", "../fmap.dat"})
        if (std::ifstream(path)) return path;
    return nullptr;
}

struct ScriptDice {
    uint64_t state = 12345;
    int range(int lo, int hi) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return lo + static_cast<int>((state >> 33) % static_cast<uint64_t>(hi - lo + 1));
    }
};

constexpr int BUSY_GAMES = 4;

// A hand on the mouse: the pointer moved toward (x, y), as seen from where it
// is when the glide starts, in GLIDE_STEPS moves 8 ms apart. Like a real
// mouse, each move goes on from where the pointer is then: where the game
// held the pointer in a panel and put it back (warpPointer), the next move
// starts from there.
constexpr int GLIDE_STEPS = 187;
constexpr int GLIDE_STEP_PASSES = 8;
void glide(ScriptedPlayer& p, int x, int y) {
    auto start = std::make_shared<std::pair<int, int>>();
    for (int i = 1; i <= GLIDE_STEPS; ++i) {
        p.add(GLIDE_STEP_PASSES - 1, [&p, x, y, i, start] {
            if (i == 1) *start = {p.hp.physicalX(), p.hp.physicalY()};
            auto [fx, fy] = *start;
            int dx = (x - fx) * i / GLIDE_STEPS - (x - fx) * (i - 1) / GLIDE_STEPS;
            int dy = (y - fy) * i / GLIDE_STEPS - (y - fy) * (i - 1) / GLIDE_STEPS;
            p.hp.moveTo(static_cast<int16_t>(std::clamp(p.hp.physicalX() + dx, 0, SCREEN_WIDTH - 1)),
                        static_cast<int16_t>(std::clamp(p.hp.physicalY() + dy, 0, SCREEN_HEIGHT - 1)));
        });
    }
}

// Five-minute games; the pointer glides for 1.5 s of every 4.5 s.
void scriptBusyPlay(ScriptedPlayer& p) {
    ScriptDice dice;
    for (int game = 0; game < BUSY_GAMES; ++game) {
        p.click(40, 200);  // START
        for (int i = 0; i < 3; ++i) p.click(40, 315);
        p.click(40, 290, 200);  // RANDOM
        p.click(40, 280, 500);  // GO
        for (int minute = 0; minute < 5; ++minute) {
            int crew = dice.range(0, 3);
            p.click(40, 24 + 22 * crew);  // CREW n
            p.click(40, 294);             // GO SECTOR
            p.clickDestination(dice.range(100, 620), dice.range(20, 320));
            p.click(40, 156);  // WIND
            for (int k = 0; k < 13; ++k) {
                int x = dice.range(100, 630), y = dice.range(15, 340);
                glide(p, x, y);
                p.add(4500 - GLIDE_STEPS * GLIDE_STEP_PASSES, nullptr);
            }
        }
        p.click(40, 199);  // STOP (or the stop panel, the fire being out)
        if (game + 1 < BUSY_GAMES) {
            p.click(40, 228);       // NEW
            p.click(20, 317, 300);  // YES
        }
    }
    p.click(40, 240);  // EXIT
    p.add(0, [&p] {
        p.hp.clickAt(p.hp.nowUs(), 20, 317, 20, 1);  // YES
        p.hp.keyAt(p.hp.nowUs() + 1'000'000);
    });
}

// The busy play through runProgram, recorded into out unless it is null.
// Returns the milliseconds of play.
uint64_t playBusy(const char* map, std::FILE* out) {
    HeadlessPlatform hp(10 * 3600.0);
    std::unique_ptr<DemoRecorder> recorder;
    Platform* under = &hp;
    if (out != nullptr) {
        char error[256];
        DemoMapIdentity id;
        readMapIdentity(map, id, error, sizeof error);
        recorder = std::make_unique<DemoRecorder>(hp, out, DemoRecording{"1.1", 0, map, id, hp.ticks()});
        under = recorder.get();
    }
    PassWatch watch(*under);  // no game given: no digests, only the player's turns
    auto game = std::make_unique<Game>(watch);
    game->mapPath = map;
    ScriptedPlayer player{*game, hp, {}};
    scriptBusyPlay(player);
    watch.onPass = [&] { player.turn(); };
    hp.keyAt(500'000);
    hp.setTimeLimitUs(60ull * 60 * 1000000);
    try {
        runProgram(*game);
    } catch (const HeadlessTimeout&) {
        return 0;  // the script lost its way: the game never came to its exit
    }
    if (recorder) recorder->finish();
    return watch.playMs;
}

// The busy play's demo, kept by the recording benchmark for the replay.
std::vector<uint8_t> busyDemo;

std::vector<uint8_t> readAll(std::FILE* f) {
    std::vector<uint8_t> bytes;
    std::fflush(f);
    std::rewind(f);
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

void BM_DemoBusyPlayRecorded(benchmark::State& state) {
    const char* map = mapPath();
    if (map == nullptr) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    double playSeconds = 0;
    for (auto _ : state) {
        std::FILE* f = std::tmpfile();
        uint64_t ms = playBusy(map, f);
        if (ms == 0) {
            state.SkipWithError("the scripted play did not come to its exit");
            break;
        }
        playSeconds += static_cast<double>(ms) / 1000.0;
        busyDemo = readAll(f);
        std::fclose(f);
    }
    DemoDocument doc;
    char error[256];
    if (!parseDemo(busyDemo, "busy", doc, error, sizeof error)) {
        state.SkipWithError(error);
        return;
    }
    double hours = static_cast<double>(doc.playMs()) / 3.6e6;
    state.counters["x_real_time"] = benchmark::Counter(playSeconds, benchmark::Counter::kIsRate);
    state.counters["play_minutes"] = hours * 60;
    state.counters["demo_bytes"] = static_cast<double>(busyDemo.size());
    state.counters["bytes_per_hour"] = static_cast<double>(busyDemo.size()) / hours;
    // Where the bytes go: the answer streams, and the rest (the header, the
    // blocks' framing and counts).
    static constexpr const char* STREAMS[DEMO_STREAMS] = {"pointer_bytes", "tick_bytes", "key_bytes", "mouse_bytes"};
    uint64_t streamBytes[DEMO_STREAMS] = {};
    DemoBlockView view;
    for (size_t at = doc.firstBlock; at < doc.endOfBlocks; at = view.next) {
        if (readDemoBlock(doc.bytes, at, view, false) != DemoBlockRead::Ok) break;
        for (int k = 0; k < DEMO_STREAMS; ++k) streamBytes[k] += view.counts.streamBytes[k];
    }
    for (int k = 0; k < DEMO_STREAMS; ++k) state.counters[STREAMS[k]] = static_cast<double>(streamBytes[k]);
    state.counters["polls"] = static_cast<double>(doc.calls[static_cast<int>(DemoCall::Poll)]);
}
BENCHMARK(BM_DemoBusyPlayRecorded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Reference: the same play without the recorder.
void BM_DemoBusyPlayLive_Reference(benchmark::State& state) {
    const char* map = mapPath();
    if (map == nullptr) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    double playSeconds = 0;
    for (auto _ : state) playSeconds += static_cast<double>(playBusy(map, nullptr)) / 1000.0;
    state.counters["x_real_time"] = benchmark::Counter(playSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoBusyPlayLive_Reference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The recorded play played back as fast as it goes, without a display.
void BM_DemoBusyPlayReplay(benchmark::State& state) {
    const char* map = mapPath();
    if (map == nullptr) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    if (busyDemo.empty()) {
        state.SkipWithError("run with BM_DemoBusyPlayRecorded, which records the demo");
        return;
    }
    const std::vector<uint8_t>& bytes = busyDemo;
    double playSeconds = 0;
    for (auto _ : state) {
        DemoDocument doc;
        char error[256];
        if (!parseDemo(bytes, "busy", doc, error, sizeof error)) {
            state.SkipWithError(error);
            return;
        }
        playSeconds += static_cast<double>(doc.playMs()) / 1000.0;
        DemoPlayback playback(std::move(doc), {nullptr, 0.0});
        auto game = std::make_unique<Game>(playback);
        game->mapPath = map;
        runProgram(*game);
        if (!playback.atEnd()) {
            state.SkipWithError("the replay did not reach the demo's end");
            return;
        }
    }
    state.counters["x_real_time"] = benchmark::Counter(playSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoBusyPlayReplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same demo analysed by the scenario runner's replay: the whole program
// on the headless machine, with its CSV rows and the last picture.
void BM_DemoBusyPlaySimReplay(benchmark::State& state) {
    const char* map = mapPath();
    if (map == nullptr || busyDemo.empty()) {
        state.SkipWithError(map == nullptr ? "fmap.dat not found" : "run with BM_DemoBusyPlayRecorded, which records the demo");
        return;
    }
    char name[] = "/tmp/bw_bench_demo_XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0 || ::write(fd, busyDemo.data(), busyDemo.size()) != static_cast<ssize_t>(busyDemo.size())) {
        state.SkipWithError("cannot write the demo to a temporary file");
        return;
    }
    ::close(fd);
    DemoDocument doc;
    char error[256];
    parseDemo(busyDemo, "busy", doc, error, sizeof error);
    double playSeconds = 0;
    size_t rows = 0;
    for (auto _ : state) {
        sim::ReplaySettings settings;
        sim::ReplayResult r = sim::replayDemo(name, map, settings);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        rows = static_cast<size_t>(std::count(r.csv.begin(), r.csv.end(), '\n')) - 1;
        playSeconds += static_cast<double>(doc.playMs()) / 1000.0;
    }
    std::remove(name);
    state.counters["x_real_time"] = benchmark::Counter(playSeconds, benchmark::Counter::kIsRate);
    state.counters["csv_rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DemoBusyPlaySimReplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One pass of a large running fire, with and without the recorder. Both
// start from the same game and run the same passes.
struct RunningFire {
    HeadlessPlatform hp{10 * 3600.0};
    std::FILE* out = nullptr;
    std::unique_ptr<DemoRecorder> recorder;
    std::unique_ptr<Game> game;

    RunningFire(const char* map, bool record) {
        Platform* under = &hp;
        if (record) {
            out = std::tmpfile();
            recorder = std::make_unique<DemoRecorder>(hp, out, DemoRecording{"1.1", 0, map, {}, hp.ticks()});
            under = recorder.get();
        }
        game = std::make_unique<Game>(*under);
        game->mapPath = map;
        mouseReset(*game);
        resetSimulation(*game);
        auto click = [&](int x, int y) {
            hp.click(static_cast<int16_t>(x), static_cast<int16_t>(y));
            pass();
            for (int i = 0; i < 30; ++i) pass();
        };
        click(40, 178);  // OPTION
        click(40, 217);  // FIRE SPEED
        click(70, 318);  // FAST
        click(40, 200);  // START
        for (int i = 0; i < 5; ++i) click(40, 315);
        click(40, 290);  // RANDOM
        click(40, 280);  // GO
        for (int i = 0; i < 60'000; ++i) pass();
    }
    ~RunningFire() {
        if (recorder) recorder->finish();
        if (out != nullptr) std::fclose(out);
    }
    void pass() {
        runPass(*game);
        game->platform.endPass();
    }
};

constexpr int PASS_ITERATIONS = 300'000;

void BM_DemoRunningPassRecorded(benchmark::State& state) {
    const char* map = mapPath();
    if (map == nullptr) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    RunningFire fire(map, true);
    for (auto _ : state) fire.pass();
    state.counters["acres_on_fire"] = fire.game->s.spread.acresOnFire;
    state.counters["running"] = fire.game->s.shell.running;
}
BENCHMARK(BM_DemoRunningPassRecorded)->Iterations(PASS_ITERATIONS);

void BM_DemoRunningPass_Reference(benchmark::State& state) {
    const char* map = mapPath();
    if (map == nullptr) {
        state.SkipWithError("fmap.dat not found");
        return;
    }
    RunningFire fire(map, false);
    for (auto _ : state) fire.pass();
    state.counters["acres_on_fire"] = fire.game->s.spread.acresOnFire;
    state.counters["running"] = fire.game->s.shell.running;
}
BENCHMARK(BM_DemoRunningPass_Reference)->Iterations(PASS_ITERATIONS);

}  // namespace
