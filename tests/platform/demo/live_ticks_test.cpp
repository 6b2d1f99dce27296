// The live tick count: the game reads it without a call, and every machine
// keeps it equal to what ticks() answers between its calls; a recorder logs
// each read as the answer of a ticks() call, so that its demo is the one a
// game calling ticks() would leave, and the playback hands each read its
// recorded answer; a game played through the recorder is the game played
// on the bare machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "demo_support.h"
#include "file_bytes.h"
#include "platform/demo/demo_playback.h"
#include "platform/demo/demo_reader.h"
#include "platform/demo/demo_recorder.h"
#include "shell/game_loop.h"

using namespace bw;
using namespace bw::test;

namespace {

const char* const MAP_PATH = BURNWATCH_SOURCE_DIR "/fmap.dat";

std::string tempPath(const std::string& name) {
    return std::string(::testing::TempDir()) + "bw_live_" + std::to_string(::getpid()) + "_" + name;
}

// What the game does to its machine, step by step: reads of the tick count
// between the calls.
enum class Op { Read, Pass, Wait, Poll };
struct Step {
    Op op;
    int times;
};

// Reads now and then, a run of passes without any, waits that move the
// count by many ticks, nine reads in a pass as a spread step makes them,
// and a stretch long enough for several blocks.
std::vector<Step> script() {
    std::vector<Step> s = {{Op::Read, 1}, {Op::Poll, 1}, {Op::Read, 2}, {Op::Pass, 1}, {Op::Pass, 200},
                           {Op::Read, 1}, {Op::Wait, 1}, {Op::Read, 3}};
    for (int i = 0; i < 3000; ++i) {
        s.push_back({Op::Poll, 1});
        s.push_back({Op::Read, i % 7 == 0 ? 0 : 9});
        s.push_back({Op::Pass, 1});
        if (i % 500 == 0) s.push_back({Op::Wait, 1});
    }
    s.push_back({Op::Read, 2});
    s.push_back({Op::Pass, 1});
    return s;
}

// Plays the script on p; reads go through the live count, or through
// ticks() when asCalls is set. Returns every value read.
std::vector<uint32_t> play(Platform& p, const std::vector<Step>& steps, bool asCalls) {
    std::vector<uint32_t> seen;
    for (const Step& s : steps)
        for (int k = 0; k < s.times; ++k) switch (s.op) {
                case Op::Read: seen.push_back(asCalls ? p.ticks() : p.tickCount()); break;
                case Op::Pass: p.endPass(); break;
                case Op::Wait: p.waitMs(700); break;
                case Op::Poll: p.pollInput(); break;
            }
    return seen;
}

struct Recording {
    std::vector<uint8_t> demo;
    std::vector<uint32_t> seen;
};

Recording record(const std::vector<Step>& steps, bool asCalls) {
    HeadlessPlatform machine(10 * 3600.0 + 0.3);
    std::string path = tempPath(asCalls ? "calls.bwd" : "reads.bwd");
    char error[256] = {};
    std::FILE* out = openDemoOutput(path.c_str(), error, sizeof error);
    EXPECT_NE(out, nullptr) << error;
    Recording r;
    {
        DemoRecorder rec(machine, out, {"test", 0, "fmap.dat", {}, machine.ticks()});
        r.seen = play(rec, steps, asCalls);
        rec.finish();
        EXPECT_TRUE(rec.ok()) << rec.error();
    }
    std::fclose(out);
    r.demo = readBytes(path);
    std::remove(path.c_str());
    return r;
}

DemoDocument parsed(const std::vector<uint8_t>& bytes) {
    DemoDocument doc;
    char error[256] = {};
    EXPECT_TRUE(parseDemo(bytes, "live.bwd", doc, error, sizeof error)) << error;
    return doc;
}

TEST(LiveTicks, EveryReadIsRecordedAsATicksCallAndPlayedBackInItsPlace) {
    const std::vector<Step> steps = script();
    // What the bare machine shows the reads.
    HeadlessPlatform bare(10 * 3600.0 + 0.3);
    const std::vector<uint32_t> truth = play(bare, steps, false);
    ASSERT_GT(truth.back() - truth.front(), 50u);  // the count moved a good deal

    const Recording reads = record(steps, false);
    const Recording calls = record(steps, true);
    EXPECT_EQ(reads.seen, truth);
    EXPECT_EQ(calls.seen, truth);
    EXPECT_EQ(reads.demo, calls.demo);
    EXPECT_GE(parsed(reads.demo).blocks, 3u);

    // Played back, each read gets its recorded answer, whether it is made
    // through the live count or as a call.
    for (bool asCalls : {false, true}) {
        SCOPED_TRACE(asCalls ? "calls" : "reads");
        DemoPlayback pb(parsed(reads.demo), {});
        EXPECT_EQ(play(pb, steps, asCalls), truth);
        EXPECT_TRUE(pb.atEnd());
    }

    // Recorded again around its own playback (as the demo fuzzer does), the
    // reads are logged from the playback's live count, and no answer is
    // taken that the game did not ask for: the same demo.
    {
        DemoPlayback pb(parsed(reads.demo), {});
        std::string path = tempPath("again.bwd");
        char error[256] = {};
        std::FILE* out = openDemoOutput(path.c_str(), error, sizeof error);
        ASSERT_NE(out, nullptr) << error;
        const DemoHeader& h = parsed(reads.demo).header;
        std::vector<uint32_t> seen;
        {
            DemoRecorder again(pb, out, {h.gameVersion, h.seed, h.mapName, h.map, h.startTicks});
            seen = play(again, steps, false);
            again.finish();
            EXPECT_TRUE(again.ok()) << again.error();
        }
        std::fclose(out);
        EXPECT_EQ(seen, truth);
        EXPECT_TRUE(pb.atEnd());
        EXPECT_EQ(readBytes(path), reads.demo);
        std::remove(path.c_str());
    }

    // A read the recording does not hold is noticed at the next call, and
    // so is one too few.
    struct Case {
        const char* name;
        int extraReads;  // in the third spread step of the long stretch
    };
    size_t third = 0;
    for (int found = 0; found < 3; ++third) found += steps[third].op == Op::Read && steps[third].times == 9;
    for (const Case& c : {Case{"a read too many", 1}, Case{"a read too few", -1}}) {
        SCOPED_TRACE(c.name);
        std::vector<Step> other = steps;
        other[third - 1].times += c.extraReads;
        DemoPlayback pb(parsed(reads.demo), {});
        bool ended = false;
        try {
            play(pb, other, false);
        } catch (const DemoEnded& e) {
            ended = true;
            EXPECT_EQ(e.reason(), DemoEndReason::OutOfStep) << e.what();
        }
        EXPECT_TRUE(ended || !pb.atEnd());
    }
}

// The whole scripted game, on the bare machine and through a recorder: the
// same picture after every pass and the same end.
TEST(LiveTicks, AGameRecordedIsTheGamePlayedOnTheBareMachine) {
    struct Played {
        std::unique_ptr<HeadlessPlatform> machine;
        std::unique_ptr<DemoRecorder> recorder;
        std::unique_ptr<PassWatch> watch;
        std::unique_ptr<Game> game;
        int exitCode = -1;
    };
    auto playGame = [](bool recorded) {
        auto p = std::make_unique<Played>();
        p->machine = std::make_unique<HeadlessPlatform>(10 * 3600.0 + 1234.5);
        HeadlessPlatform& hp = *p->machine;
        hp.setTimeLimitUs(40ull * 60 * 1000000);
        std::FILE* out = recorded ? std::tmpfile() : nullptr;
        if (recorded) p->recorder = std::make_unique<DemoRecorder>(hp, out, DemoRecording{"1.1", 0, MAP_PATH, {}, hp.ticks()});
        p->watch = std::make_unique<PassWatch>(recorded ? static_cast<Platform&>(*p->recorder) : hp);
        p->game = std::make_unique<Game>(*p->watch);
        Game& g = *p->game;
        g.mapPath = MAP_PATH;
        p->watch->game = &g;
        ScriptedPlayer player{g, hp, {}};
        scriptWholeGame(player);
        p->watch->onPass = [&] { player.turn(); };
        hp.keyAt(500'000);
        p->exitCode = runProgram(g);
        EXPECT_TRUE(player.done());
        if (recorded) {
            p->recorder->finish();
            EXPECT_TRUE(p->recorder->ok()) << p->recorder->error();
            p->recorder.reset();
            std::fclose(out);
        }
        return p;
    };
    std::unique_ptr<Played> bare = playGame(false);
    std::unique_ptr<Played> recorded = playGame(true);
    ASSERT_EQ(bare->exitCode, 0);
    EXPECT_EQ(recorded->exitCode, 0);
    EXPECT_GT(bare->watch->digests.size(), 50'000u);
    ASSERT_EQ(recorded->watch->digests.size(), bare->watch->digests.size());
    size_t firstDifferent = bare->watch->digests.size();
    for (size_t i = 0; i < firstDifferent; ++i)
        if (bare->watch->digests[i] != recorded->watch->digests[i]) firstDifferent = i;
    EXPECT_EQ(firstDifferent, bare->watch->digests.size()) << "the pictures part at pass " << firstDifferent;
    EXPECT_EQ(stateDifference(*bare->game, *recorded->game), "");
}

}  // namespace
