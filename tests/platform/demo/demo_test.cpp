// Demos: a whole game recorded through the real main loop on the headless
// machine plays back pass for pass; demos cut short or run past their end
// stop where their recording does; the reader refuses what is not a sound
// demo with one line; the answers survive every coding; the playback keeps
// its pace and notices a game that leaves the recording.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "demo_follow.h"
#include "demo_support.h"
#include "file_bytes.h"
#include "named_rows.h"
#include "platform/demo/demo_playback.h"
#include "platform/demo/demo_reader.h"
#include "platform/demo/demo_recorder.h"
#include "replay/demo_replay.h"
#include "set_answers.h"
#include "shell/game_loop.h"

using namespace bw;
using namespace bw::test;

namespace {

const char* const MAP_PATH = BURNWATCH_SOURCE_DIR "/fmap.dat";

std::string tempPath(const std::string& name) {
    return std::string(::testing::TempDir()) + "bw_demo_" + std::to_string(::getpid()) + "_" + name;
}

DemoMapIdentity shippedMap() {
    DemoMapIdentity map;
    char error[256];
    EXPECT_TRUE(readMapIdentity(MAP_PATH, map, error, sizeof error)) << error;
    return map;
}

// What a played game left: its demo, a digest of the surface after every
// pass, what its machine played and printed, and its final state.
struct Recorded {
    std::vector<uint8_t> demo;
    std::vector<uint64_t> digests;
    std::vector<ToneRecord> tones;
    std::vector<std::string> console;
    std::unique_ptr<HeadlessPlatform> machine;
    std::unique_ptr<Game> game;
    int exitCode = -1;
    bool stoppedEarly = false;
    // What the script got the game to do.
    int32_t firstGameBurned = 0;
    bool windByHand = false, crewDrove = false, crewCutLine = false, airFlew = false;
    bool newSimulation = false, secondGameRan = false;
    // Play counted by the game's side and by the demo on disk at that moment.
    std::vector<std::pair<uint64_t, uint64_t>> flushes;
};

struct StopRecording {};

// Plays the whole scripted game on the shipped map through runProgram on a
// recorder around the headless machine. stopAtPass > 0 ends the recording
// there (finish, then the game is abandoned, as a window closed mid-game).
std::unique_ptr<Recorded> recordGame(const std::string& name, long stopAtPass = 0) {
    auto r = std::make_unique<Recorded>();
    r->machine = std::make_unique<HeadlessPlatform>(10 * 3600.0 + 1234.5);
    HeadlessPlatform& hp = *r->machine;
    hp.setTimeLimitUs(40ull * 60 * 1000000);
    std::string path = tempPath(name);
    char error[256] = {};
    std::FILE* out = openDemoOutput(path.c_str(), error, sizeof error);
    EXPECT_NE(out, nullptr) << error;
    if (out == nullptr) return r;
    DemoRecording what{"1.1", 0, MAP_PATH, shippedMap(), hp.ticks()};
    auto recorder = std::make_unique<DemoRecorder>(hp, out, what);
    PassWatch watch(*recorder);
    r->game = std::make_unique<Game>(watch);
    Game& g = *r->game;
    g.mapPath = MAP_PATH;
    watch.game = &g;
    ScriptedPlayer player{g, hp, {}};
    scriptWholeGame(player);

    bool wasStarted = false, sawNew = false;
    watch.onPass = [&] {
        player.turn();
        const SimState& s = g.s;
        if (!sawNew && s.shell.running) r->firstGameBurned = s.spread.acresBurned;
        if (s.shell.running && !s.wind.windAuto) r->windByHand = true;
        for (int u = 1; u <= CREW_COUNT; ++u) {
            r->crewDrove = r->crewDrove || g.units[u].moving;
            r->crewCutLine = r->crewCutLine || (g.units[u].moving && g.units[u].cuttingLine);
        }
        r->airFlew = r->airFlew || g.units[5].flying;
        if (wasStarted && !s.shell.simStarted) sawNew = r->newSimulation = true;
        if (sawNew && s.shell.running) r->secondGameRan = true;
        wasStarted = s.shell.simStarted;
        if (watch.digests.size() % 8192 == 0) {
            DemoDocument doc;
            std::vector<uint8_t> bytes;
            char e[256];
            if (readDemoInput(path.c_str(), bytes, e, sizeof e) && parseDemo(std::move(bytes), "partial", doc, e, sizeof e))
                r->flushes.emplace_back(watch.playMs, doc.playMs());
            else
                ADD_FAILURE() << e;
        }
        if (stopAtPass > 0 && static_cast<long>(watch.digests.size()) == stopAtPass) {
            recorder->finish();
            throw StopRecording{};
        }
    };
    hp.keyAt(500'000);  // the title screen
    try {
        r->exitCode = runProgram(g);
    } catch (const StopRecording&) {
        r->stoppedEarly = true;
    }
    recorder->finish();
    EXPECT_TRUE(recorder->ok()) << recorder->error();
    recorder.reset();
    std::fclose(out);
    EXPECT_TRUE(player.done() || stopAtPass > 0) << "the script was not played to its end";
    r->demo = readBytes(path);
    std::remove(path.c_str());
    r->digests = std::move(watch.digests);
    r->tones = hp.tones();
    r->console = hp.consoleLines();
    return r;
}

const Recorded& wholeGame() {
    static std::unique_ptr<Recorded> r = recordGame("whole.bwd");
    return *r;
}

DemoDocument parsed(const std::vector<uint8_t>& bytes, const char* name = "game.bwd") {
    DemoDocument doc;
    char error[256] = {};
    EXPECT_TRUE(parseDemo(bytes, name, doc, error, sizeof error)) << error;
    return doc;
}

// A playback of a demo through runProgram, on a fresh game whose display is
// a headless machine.
struct Replayed {
    HeadlessPlatform shown{0.0};
    std::unique_ptr<DemoPlayback> playback;
    std::unique_ptr<PassWatch> watch;
    std::unique_ptr<Game> game;
    int exitCode = -1;
    bool ended = false;
    DemoEndReason reason = DemoEndReason::Finished;
    std::string endLine;

    explicit Replayed(const std::vector<uint8_t>& demo) {
        shown.setTimeLimitUs(40ull * 60 * 1000000);
        playback = std::make_unique<DemoPlayback>(parsed(demo), DemoPlaybackOptions{&shown, 1.0});
        watch = std::make_unique<PassWatch>(*playback);
        game = std::make_unique<Game>(*watch);
        game->mapPath = MAP_PATH;
        watch->game = game.get();
        try {
            exitCode = runProgram(*game);
        } catch (const DemoEnded& e) {
            ended = true;
            reason = e.reason();
            endLine = e.what();
        }
    }
};

// The first pass whose surface differs, or -1.
long firstDifferentPass(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

TEST(Demo, AWholeGameRecordedThroughTheMainLoopPlaysBackPassForPass) {
    const Recorded& rec = wholeGame();
    ASSERT_EQ(rec.exitCode, 0);
    // The script played a real game.
    EXPECT_GT(rec.firstGameBurned, 50);
    EXPECT_TRUE(rec.windByHand);
    EXPECT_TRUE(rec.crewDrove);
    EXPECT_TRUE(rec.crewCutLine);
    EXPECT_TRUE(rec.airFlew);
    EXPECT_TRUE(rec.newSimulation);
    EXPECT_TRUE(rec.secondGameRan);
    EXPECT_TRUE(rec.game->s.shell.exitConfirmed);
    DemoDocument doc = parsed(rec.demo);
    EXPECT_TRUE(doc.complete);
    std::printf("demo: %zu passes, %llu ms of play, %llu blocks, %zu bytes, %zu tones\n", rec.digests.size(),
                static_cast<unsigned long long>(doc.playMs()), static_cast<unsigned long long>(doc.blocks),
                rec.demo.size(), rec.tones.size());

    Replayed play(rec.demo);
    ASSERT_FALSE(play.ended) << play.endLine;
    EXPECT_EQ(play.exitCode, rec.exitCode);
    EXPECT_TRUE(play.playback->atEnd());
    ASSERT_EQ(play.watch->digests.size(), rec.digests.size());
    EXPECT_EQ(firstDifferentPass(rec.digests, play.watch->digests, rec.digests.size()), -1);
    EXPECT_EQ(stateDifference(*rec.game, *play.game), "");
    // The same tones at the same moments, and the same console lines.
    ASSERT_EQ(play.shown.tones().size(), rec.tones.size());
    for (size_t i = 0; i < rec.tones.size(); ++i) {
        const ToneRecord &a = rec.tones[i], &b = play.shown.tones()[i];
        ASSERT_TRUE(a.hz == b.hz && a.startUs == b.startUs && a.endUs == b.endUs) << "tone " << i;
    }
    EXPECT_EQ(play.shown.consoleLines(), rec.console);
}

TEST(Demo, TheDemoOnDiskIsNeverMoreThanASecondOfPlayBehind) {
    const Recorded& rec = wholeGame();
    ASSERT_GT(rec.flushes.size(), 5u);
    for (const auto& [played, onDisk] : rec.flushes) {
        EXPECT_LE(onDisk, played);
        EXPECT_LT(played - onDisk, DEMO_BLOCK_PLAY_MS) << "at " << played << " ms of play";
    }
    // A game of a few minutes takes a few kilobytes.
    DemoDocument doc = parsed(rec.demo);
    double hours = static_cast<double>(doc.playMs()) / 3.6e6;
    EXPECT_LT(static_cast<double>(rec.demo.size()) / hours, 1e6) << rec.demo.size() << " bytes for " << hours << " h";
}

TEST(Demo, ARecordingEndedMidGameStopsCleanlyAtItsLastPass) {
    const long stopAt = 30'000;
    std::unique_ptr<Recorded> rec = recordGame("midgame.bwd", stopAt);
    ASSERT_TRUE(rec->stoppedEarly);
    ASSERT_TRUE(parsed(rec->demo).complete);

    Replayed play(rec->demo);
    ASSERT_TRUE(play.ended);
    EXPECT_EQ(play.reason, DemoEndReason::Finished) << play.endLine;
    EXPECT_EQ(play.playback->passes(), static_cast<uint64_t>(stopAt));
    ASSERT_EQ(play.watch->digests.size(), static_cast<size_t>(stopAt));
    EXPECT_EQ(firstDifferentPass(rec->digests, play.watch->digests, stopAt), -1);
    EXPECT_EQ(stateDifference(*rec->game, *play.game), "");
}

// The replay the tools run: the demo from a file, the whole program on a
// headless display, a look after every pass, and the game as it ended.
TEST(Demo, TheHeadlessReplayOfAFilePlaysTheGameToItsRecordedEnd) {
    const Recorded& rec = wholeGame();
    const std::string path = tempPath("replay.bwd");
    const std::string cutPath = tempPath("replay-cut.bwd");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rec.demo.data()), static_cast<long>(rec.demo.size()));
    std::ofstream(cutPath, std::ios::binary).write(reinterpret_cast<const char*>(rec.demo.data()), static_cast<long>(rec.demo.size() / 2));

    char error[256] = {};
    std::unique_ptr<HeadlessReplay> replay = HeadlessReplay::open(path.c_str(), MAP_PATH, error, sizeof error);
    ASSERT_NE(replay, nullptr) << error;
    std::vector<uint64_t> digests;
    replay->afterPass = [&digests](const Game& g) { digests.push_back(surfaceDigest(g.surface)); };
    DemoReplayEnd end = replay->run();
    EXPECT_TRUE(end.gameEnded);
    EXPECT_TRUE(end.asRecorded()) << end.line;
    EXPECT_EQ(end.exitCode, rec.exitCode);
    EXPECT_EQ(end.passes, rec.digests.size());
    ASSERT_EQ(digests.size(), rec.digests.size());
    EXPECT_EQ(firstDifferentPass(rec.digests, digests, digests.size()), -1);
    EXPECT_EQ(stateDifference(*rec.game, replay->game()), "");
    ASSERT_EQ(replay->display().tones().size(), rec.tones.size());
    for (size_t i = 0; i < rec.tones.size(); ++i)
        ASSERT_EQ(replay->display().tones()[i].startUs, rec.tones[i].startUs) << "tone " << i;

    // Cut in half: played to its last whole block, and said so.
    replay = replayDemoHeadless(cutPath.c_str(), MAP_PATH, end, error, sizeof error);
    ASSERT_NE(replay, nullptr) << error;
    EXPECT_FALSE(end.gameEnded);
    EXPECT_FALSE(end.asRecorded());
    EXPECT_EQ(end.reason, DemoEndReason::CutOff);
    EXPECT_NE(end.line.find("cut off"), std::string::npos) << end.line;
    EXPECT_EQ(end.passes, parsed(readBytes(cutPath)).calls[static_cast<int>(DemoCall::Pass)]);

    // Refused on another map.
    const std::string otherMap = tempPath("other.dat");
    std::vector<uint8_t> map = readBytes(MAP_PATH);
    map[7] ^= 1;
    std::ofstream(otherMap, std::ios::binary).write(reinterpret_cast<const char*>(map.data()), static_cast<long>(map.size()));
    EXPECT_EQ(replayDemoHeadless(path.c_str(), otherMap.c_str(), end, error, sizeof error), nullptr);
    EXPECT_NE(std::string(error).find("recorded on another map"), std::string::npos) << error;
    for (const std::string& p : {path, cutPath, otherMap}) std::remove(p.c_str());
}

// A demo without its end mark (a recording cut off, a file cut short) plays
// its whole blocks and then says where it stopped.
namespace {
// Where a demo is cut: from the whole game's recording and its reading.
struct CutRow {
    const char* name;
    size_t (*bytes)(const Recorded& rec, const DemoDocument& whole);
};
const CutRow CUT_ROWS[] = {
    {"cut near the end", [](const Recorded&, const DemoDocument& whole) { return whole.endOfBlocks - 20; }},
    {"cut in the middle", [](const Recorded& rec, const DemoDocument&) { return rec.demo.size() / 2; }},
    {"cut after the header", [](const Recorded&, const DemoDocument& whole) { return whole.firstBlock; }},
};
class CutShort : public ::testing::TestWithParam<CutRow> {};
TEST_P(CutShort, ADemoCutShortPlaysToItsLastWholeBlockAndSaysSo) {
    const Recorded& rec = wholeGame();
    DemoDocument whole = parsed(rec.demo);
    const size_t cut = GetParam().bytes(rec, whole);
    std::vector<uint8_t> bytes(rec.demo.begin(), rec.demo.begin() + static_cast<long>(cut));
    DemoDocument doc = parsed(bytes);
    EXPECT_FALSE(doc.complete);
    Replayed play(bytes);
    ASSERT_TRUE(play.ended);
    EXPECT_EQ(play.reason, DemoEndReason::CutOff);
    EXPECT_NE(play.endLine.find("cut off"), std::string::npos) << play.endLine;
    EXPECT_EQ(play.endLine.find('\n'), std::string::npos);
    size_t passes = doc.calls[static_cast<int>(DemoCall::Pass)];
    ASSERT_EQ(play.watch->digests.size(), passes);
    EXPECT_EQ(firstDifferentPass(rec.digests, play.watch->digests, passes), -1);
}
INSTANTIATE_TEST_SUITE_P(Demo, CutShort, ::testing::ValuesIn(CUT_ROWS), testrows::byName);
}  // namespace

// Re-frames the first block after changing its counts, with a good checksum,
// so that only the check of its records can refuse it.
std::vector<uint8_t> withFirstBlockCounts(const std::vector<uint8_t>& demo, void (*change)(DemoBlockCounts&)) {
    DemoDocument doc = parsed(demo);
    DemoBlockView view;
    EXPECT_EQ(readDemoBlock(demo, doc.firstBlock, view, true), DemoBlockRead::Ok);
    DemoBlockCounts counts = view.counts;
    change(counts);
    std::vector<uint8_t> payload(DEMO_MAX_COUNTS_BYTES);
    payload.resize(encodeDemoCounts(counts, payload.data()));
    for (const DemoBytes& s : view.streams) payload.insert(payload.end(), s.p, s.end);
    std::vector<uint8_t> out(demo.begin(), demo.begin() + static_cast<long>(doc.firstBlock));
    out.push_back(view.kind);
    uint8_t len[10];
    out.insert(out.end(), len, len + putVarint(len, payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    uint32_t crc = crc32(out.data() + doc.firstBlock, out.size() - doc.firstBlock);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    out.insert(out.end(), demo.begin() + static_cast<long>(view.next), demo.end());
    return out;
}

namespace {
// What is not a sound demo, made from the whole game's recording, and what
// the one line says of it.
std::vector<uint8_t> flippedAt(const std::vector<uint8_t>& good, size_t at) {
    std::vector<uint8_t> b = good;
    b[at] ^= 0x10;
    return b;
}
size_t seedAt(const std::vector<uint8_t>& good) { return 8 + 2 + 1 + size_t{good[10]}; }
struct NotSoundRow {
    const char* name;
    std::vector<uint8_t> (*bytes)(const std::vector<uint8_t>& good);
    const char* says;
};
const NotSoundRow NOT_SOUND_ROWS[] = {
    {"empty", [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; }, "empty, not a demo"},
    {"another file", [](const std::vector<uint8_t>& good) { return std::vector<uint8_t>(good.size(), 'a'); },
     "not a BURNWATCH demo"},
    {"the magic alone",
     [](const std::vector<uint8_t>& good) { return std::vector<uint8_t>(good.begin(), good.begin() + 8); },
     "truncated in its header"},
    {"half a header",
     [](const std::vector<uint8_t>& good) {
         return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(seedAt(good)) + 3);
     },
     "truncated in its header"},
    {"a newer format",
     [](const std::vector<uint8_t>& good) {
         auto newer = good;
         newer[8] = 3;
         return newer;
     },
     "made by a newer BURNWATCH (demo format 3; this one reads format 2)"},
    {"a changed seed", [](const std::vector<uint8_t>& good) { return flippedAt(good, seedAt(good)); },
     "damaged (its header's checksum does not match)"},
    {"a changed byte in a block", [](const std::vector<uint8_t>& good) { return flippedAt(good, good.size() / 2); },
     "checksum does not match)"},
    {"fewer pointer calls than records",
     [](const std::vector<uint8_t>& good) {
         return withFirstBlockCounts(good, [](DemoBlockCounts& c) { c.calls[0] = 0; });
     },
     "block 1 at byte"},
    {"bytes after the end mark",
     [](const std::vector<uint8_t>& good) {
         auto trailing = good;
         trailing.insert(trailing.end(), {'x', 'y', 'z'});
         return trailing;
     },
     "damaged (3 bytes after its end mark)"},
    {"more than a second of passes in a block",
     [](const std::vector<uint8_t>& good) {
         return withFirstBlockCounts(good, [](DemoBlockCounts& c) {
             c.calls[static_cast<int>(DemoCall::Pass)] = DEMO_BLOCK_PLAY_MS + 1 - c.calls[static_cast<int>(DemoCall::Wait)];
         });
     },
     "block 1 at byte"},
};
class NotSound : public ::testing::TestWithParam<NotSoundRow> {};
TEST_P(NotSound, TheReaderRefusesWhatIsNotASoundDemoWithOneLine) {
    const NotSoundRow& c = GetParam();
    const std::vector<uint8_t>& good = wholeGame().demo;
    ASSERT_TRUE(parsed(good).complete);
    DemoDocument doc;
    char error[256] = {};
    EXPECT_FALSE(parseDemo(c.bytes(good), "x.bwd", doc, error, sizeof error));
    std::string line = error;
    EXPECT_EQ(line.rfind("demo: x.bwd: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(Demo, NotSound, ::testing::ValuesIn(NOT_SOUND_ROWS), testrows::byName);
}  // namespace

// The records themselves are checked, not only the checksums.
TEST(Demo, TheReaderChecksTheRecordsNotOnlyTheChecksums) {
    const std::vector<uint8_t>& good = wholeGame().demo;
    char error[256] = {};
    DemoDocument doc;
    std::vector<uint8_t> fewer = withFirstBlockCounts(good, [](DemoBlockCounts& c) { c.calls[0] = 0; });
    EXPECT_FALSE(parseDemo(fewer, "x.bwd", doc, error, sizeof error, false));
    EXPECT_NE(std::string(error).find("a record of the pointer answers"), std::string::npos) << error;
}

TEST(Demo, OnlyARegularDemoFileOfBoundedSizeIsReadAndOnlyOnItsOwnMap) {
    std::string dir = tempPath("dir");
    std::string fifo = tempPath("fifo");
    std::string large = tempPath("large.bwd");
    std::string good = tempPath("good.bwd");
    ::mkdir(dir.c_str(), 0700);
    ::mkfifo(fifo.c_str(), 0600);
    {
        std::FILE* f = std::fopen(large.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(f), static_cast<off_t>(DEMO_MAX_FILE_BYTES) + 1), 0);
        std::fclose(f);
        std::ofstream(good, std::ios::binary)
            .write(reinterpret_cast<const char*>(wholeGame().demo.data()), static_cast<long>(wholeGame().demo.size()));
    }
    DemoMapIdentity otherMap = shippedMap();
    otherMap.crc ^= 1;
    struct Case {
        std::string path;
        DemoMapIdentity map;
        const char* says;
    };
    const Case cases[] = {
        {tempPath("missing.bwd"), shippedMap(), "cannot open: No such file or directory"},
        {dir, shippedMap(), "not a regular file"},
        {fifo, shippedMap(), "not a regular file"},
        {large, shippedMap(), "larger than 64 MiB, the most a demo file may hold"},
        {good, otherMap, "recorded on another map (fmap.dat: CRC-32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char error[256] = {};
        EXPECT_EQ(openDemoForPlayback(c.path.c_str(), c.map, {}, error, sizeof error), nullptr);
        std::string line = error;
        EXPECT_EQ(line.rfind("demo: " + c.path + ": ", 0), 0u) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
    }
    char error[256] = {};
    EXPECT_NE(openDemoForPlayback(good.c_str(), shippedMap(), {}, error, sizeof error), nullptr) << error;
    // Nor is a demo written over anything but a regular file.
    for (const std::string& path : {dir, fifo}) {
        EXPECT_EQ(openDemoOutput(path.c_str(), error, sizeof error), nullptr);
        EXPECT_NE(std::string(error).find("not a regular file"), std::string::npos) << error;
    }
    for (const std::string& path : {fifo, large, good}) std::remove(path.c_str());
    ::rmdir(dir.c_str());
}


struct Answer {
    DemoCall kind;
    PointerInput poll;
    uint32_t ticks;
    bool flag;
    uint32_t waitMs;
    bool warp = false;  // with Poll: the game puts the pointer at poll.x, poll.y
};

// Records the answers through a recorder, in order, and returns the demo.
std::vector<uint8_t> recordAnswers(const std::vector<Answer>& answers, uint32_t startTicks) {
    std::string path = tempPath("answers.bwd");
    char error[256];
    std::FILE* out = openDemoOutput(path.c_str(), error, sizeof error);
    EXPECT_NE(out, nullptr) << error;
    SetAnswers m;
    {
        DemoRecorder rec(m, out, {"test", 77, "some/dir/map.dat", {}, startTicks});
        for (const Answer& a : answers) {
            switch (a.kind) {
                case DemoCall::Poll:
                    if (a.warp) {
                        rec.warpPointer(a.poll.x, a.poll.y);
                        break;
                    }
                    m.poll = a.poll;
                    rec.pollInput();
                    break;
                case DemoCall::Ticks: m.tickCount = a.ticks; rec.ticks(); break;
                case DemoCall::Key: m.key = a.flag; rec.keyPressed(); break;
                case DemoCall::MousePresent: m.present = a.flag; rec.mousePresent(); break;
                case DemoCall::Pass: rec.endPass(); break;
                case DemoCall::Wait: rec.waitMs(a.waitMs); break;
            }
        }
        rec.finish();
        EXPECT_TRUE(rec.ok()) << rec.error();
    }
    std::fclose(out);
    std::vector<uint8_t> bytes = readBytes(path);
    std::remove(path.c_str());
    return bytes;
}

// Plays the calls back in the same order; the first answer that differs, or -1.
long firstDifferentAnswer(DemoPlayback& pb, const std::vector<Answer>& answers) {
    for (size_t i = 0; i < answers.size(); ++i) {
        const Answer& a = answers[i];
        bool same = true;
        switch (a.kind) {
            case DemoCall::Poll: {
                if (a.warp) {
                    pb.warpPointer(a.poll.x, a.poll.y);
                    break;
                }
                PointerInput in = pb.pollInput();
                same = DemoPollCoder::same(in, a.poll);
                break;
            }
            case DemoCall::Ticks: same = pb.ticks() == a.ticks; break;
            case DemoCall::Key: same = pb.keyPressed() == a.flag; break;
            case DemoCall::MousePresent: same = pb.mousePresent() == a.flag; break;
            case DemoCall::Pass: pb.endPass(); break;
            case DemoCall::Wait: pb.waitMs(a.waitMs); break;
        }
        if (!same) return static_cast<long>(i);
    }
    return -1;
}

Answer pollOf(int buttons, int x, int y, bool moved) {
    PointerInput in;
    in.buttons = static_cast<uint8_t>(buttons);
    in.x = static_cast<int16_t>(x);
    in.y = static_cast<int16_t>(y);
    in.moved = moved;
    return {DemoCall::Poll, in, 0, false, 0};
}
Answer warpOf(int x, int y) {
    Answer a = pollOf(0, x, y, false);
    a.warp = true;
    return a;
}
Answer ticksOf(uint32_t t) { return {DemoCall::Ticks, {}, t, false, 0}; }
Answer flagOf(DemoCall kind, bool v) { return {kind, {}, 0, v, 0}; }
Answer passOf() { return {DemoCall::Pass, {}, 0, false, 0}; }
Answer waitOf(uint32_t ms) { return {DemoCall::Wait, {}, 0, false, ms}; }

TEST(Demo, EveryAnswerSurvivesItsCodingAcrossBlocks) {
    std::vector<Answer> a;
    auto repeat = [&](const Answer& x, int n) {
        for (int i = 0; i < n; ++i) a.push_back(x);
    };
    // The pointer: every form of position, the moved flag on its own, any
    // buttons byte, and runs around the tag's own limit of 14.
    const int16_t MIN = INT16_MIN, MAX = INT16_MAX;
    for (auto [b, x, y, moved] : std::vector<std::tuple<int, int, int, bool>>{
             {0, 320, 175, false}, {0, 321, 174, true},  {0, 328, 166, true},  {0, 327, 167, true},
             {1, 327, 167, false}, {0, 455, 40, true},   {0, 328, 167, true},  {0xFF, MIN, MAX, false},
             {7, MAX, MIN, true},  {7, MAX, MIN, true},  {0, -20, 370, false}, {2, -20, 370, true}}) {
        a.push_back(pollOf(b, x, y, moved));
        a.push_back(passOf());
    }
    for (int run : {0, 1, 14, 15, 16, 300, 100'000}) {
        repeat(pollOf(2, -20, 370, false), run);
        a.push_back(pollOf(0, 10, 10, true));
        repeat(pollOf(0, 10, 10, false), run);
        a.push_back(pollOf(0, 10, 10, true));  // moved again without going anywhere
    }
    // The tick count: steps of one, larger steps, midnight, and both ends of
    // its 32 bits.
    for (uint32_t t : {1000u, 1001u, 1001u, 1003u, 999u, TICKS_PER_DAY - 1, 0u, 1u, UINT32_MAX, 0u, 0u, 5u}) {
        a.push_back(ticksOf(t));
        a.push_back(passOf());
    }
    // Keys and the mouse, flipping after runs of every length.
    for (int run : {0, 1, 2, 130, 20'000}) {
        repeat(flagOf(DemoCall::Key, true), run + 1);
        repeat(flagOf(DemoCall::Key, false), run + 1);
        repeat(flagOf(DemoCall::MousePresent, false), run + 1);
        repeat(flagOf(DemoCall::MousePresent, true), run + 1);
        a.push_back(waitOf(static_cast<uint32_t>(run)));
    }
    // A block filled by pointer records before a second of play, and one by
    // its count of calls.
    for (int i = 0; i < 12'000; ++i) a.push_back(pollOf(0, i % 600, i % 7, true));
    repeat(ticksOf(77), static_cast<int>(DEMO_BLOCK_MAX_CALLS) + 5000);
    for (int i = 0; i < 2500; ++i) {
        a.push_back(ticksOf(78 + static_cast<uint32_t>(i / 55)));
        a.push_back(passOf());
    }

    std::vector<uint8_t> demo = recordAnswers(a, 990);
    DemoDocument doc = parsed(demo);
    EXPECT_TRUE(doc.complete);
    EXPECT_GE(doc.blocks, 5u);  // the room, the count and the second of play all closed blocks
    EXPECT_STREQ(doc.header.gameVersion, "test");
    EXPECT_STREQ(doc.header.mapName, "map.dat");
    EXPECT_EQ(doc.header.seed, 77u);
    EXPECT_EQ(doc.header.startTicks, 990u);
    DemoPlayback pb(std::move(doc), {});
    EXPECT_EQ(firstDifferentAnswer(pb, a), -1);
    EXPECT_TRUE(pb.atEnd());
    try {
        pb.pollInput();
        ADD_FAILURE() << "a poll past the end was answered";
    } catch (const DemoEnded& e) {
        EXPECT_EQ(e.reason(), DemoEndReason::Finished) << e.what();
    }
}

// The bytes of a demo's pointer stream, over all its blocks.
uint64_t pointerStreamBytes(const DemoDocument& doc) {
    uint64_t n = 0;
    DemoBlockView view;
    for (size_t at = doc.firstBlock; at < doc.endOfBlocks; at = view.next) {
        EXPECT_EQ(readDemoBlock(doc.bytes, at, view, true), DemoBlockRead::Ok);
        n += view.counts.streamBytes[0];
    }
    return n;
}

// A mouse pushed against the edge of the range the game holds the pointer
// in: each move goes past the edge, the game puts the pointer back, and the
// next answer starts from there. The answer after a warp is expected where
// the game put the pointer, so the push costs one record a move; a format 1
// demo, where it is not, still plays (its warps change nothing). The push is
// long enough that its moves, added up without the warps, would leave 16
// bits: the reader cannot know the warps and must not count them so.
TEST(Demo, TheAnswerAfterAWarpIsExpectedWhereTheGamePutThePointer) {
    std::vector<Answer> pushed, unwarped;
    for (int i = 0; i < 20'000; ++i) {
        int y = 100 + (i / 50) % 20;
        for (const Answer& a : {pollOf(0, 62, y, true), warpOf(60, y), pollOf(0, 60, y, false), passOf(),
                                pollOf(0, 60, y, false), passOf()}) {
            pushed.push_back(a);
            if (!a.warp) unwarped.push_back(a);
        }
    }
    // A warp far away, and a press where it put the pointer.
    for (const Answer& a : {warpOf(600, 20), pollOf(1, 600, 20, false), pollOf(0, 601, 22, true)}) {
        pushed.push_back(a);
        if (!a.warp) unwarped.push_back(a);
    }

    DemoDocument withWarps = parsed(recordAnswers(pushed, 5));
    DemoDocument without = parsed(recordAnswers(unwarped, 5));
    EXPECT_EQ(withWarps.header.formatVersion, DEMO_FORMAT_VERSION);
    const uint64_t warpedBytes = pointerStreamBytes(withWarps), plainBytes = pointerStreamBytes(without);
    EXPECT_LT(warpedBytes * 10, plainBytes * 6) << warpedBytes << " bytes with the warps, " << plainBytes << " without";
    {
        DemoPlayback pb(std::move(withWarps), {});
        EXPECT_EQ(firstDifferentAnswer(pb, pushed), -1);
        EXPECT_TRUE(pb.atEnd());
    }

    // The same answers in a format 1 file: played with the game's warps in
    // between, it gives the recorded answers.
    std::vector<uint8_t> v1 = without.bytes;
    v1[8] = 1;
    const size_t crcAt = without.firstBlock - 4;
    const uint32_t crc = crc32(v1.data(), crcAt);
    for (int k = 0; k < 4; ++k) v1[crcAt + k] = static_cast<uint8_t>(crc >> (8 * k));
    DemoDocument old = parsed(v1);
    EXPECT_EQ(old.header.formatVersion, 1);
    DemoPlayback pb(std::move(old), {});
    EXPECT_EQ(firstDifferentAnswer(pb, pushed), -1);
    EXPECT_TRUE(pb.atEnd());
}

// A game that makes other calls than the recorded ones is noticed no later
// than where its block ends.
TEST(Demo, AGameThatLeavesTheRecordingIsOutOfStep) {
    const std::vector<Answer> recorded = {pollOf(1, 5, 5, true), ticksOf(3), passOf(), pollOf(0, 5, 5, false),
                                          waitOf(10), passOf()};
    const std::vector<uint8_t> demo = recordAnswers(recorded, 0);
    struct Case {
        const char* name;
        std::vector<Answer> calls;
        DemoEndReason ends;
    };
    auto plus = [&](std::vector<Answer> tail) {
        std::vector<Answer> calls = recorded;
        calls.insert(calls.end(), tail.begin(), tail.end());
        return calls;
    };
    const Case cases[] = {
        {"the same calls, then more", plus({pollOf(0, 5, 5, false)}), DemoEndReason::Finished},
        {"one poll too many", {recorded[0], recorded[1], recorded[2], recorded[3], recorded[3]}, DemoEndReason::OutOfStep},
        {"a longer wait", {recorded[0], recorded[1], recorded[2], recorded[3], waitOf(11), passOf(), passOf()},
         DemoEndReason::OutOfStep},
        {"a pass for the wait", {recorded[0], recorded[1], recorded[2], recorded[3], passOf(), passOf()},
         DemoEndReason::OutOfStep},
        {"a key never asked for", {recorded[0], recorded[1], recorded[2], flagOf(DemoCall::Key, false)},
         DemoEndReason::OutOfStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPlayback pb(parsed(demo, "step.bwd"), {});
        try {
            firstDifferentAnswer(pb, c.calls);
            ADD_FAILURE() << "the playback did not end";
        } catch (const DemoEnded& e) {
            EXPECT_EQ(e.reason(), c.ends) << e.what();
            if (c.ends == DemoEndReason::OutOfStep) {
                EXPECT_EQ(std::string(e.what()).rfind("demo: step.bwd: out of step at pass ", 0), 0u) << e.what();
            }
        }
    }
}

TEST(Demo, ThePlaybackKeepsThePaceItIsGiven) {
    std::vector<Answer> a;
    for (int i = 0; i < 2000; ++i) {
        a.push_back(pollOf(0, 320, 175, false));
        if (i % 4 == 0) a.push_back(waitOf(1));
        a.push_back(passOf());
    }
    const std::vector<uint8_t> demo = recordAnswers(a, 0);
    struct Case {
        double speed;
        uint64_t displayPasses;
        uint64_t displayUs;
    };
    const Case cases[] = {
        {1.0, 2000, 2'500'000},
        {4.0, 500, 625'000},
        {0.5, 4000, 5'000'000},
        {0.0, 0, 0},  // as fast as it goes: only zero waits keep a window alive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        HeadlessPlatform display(0.0);
        DemoPlayback pb(parsed(demo), {&display, c.speed});
        EXPECT_EQ(firstDifferentAnswer(pb, a), -1);
        EXPECT_EQ(display.passes(), c.displayPasses);
        EXPECT_EQ(display.nowUs(), c.displayUs);
    }
}

TEST(Demo, AFailedWriteIsReportedAndTheGameGoesOn) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
    SetAnswers m;
    m.tickCount = 5;
    DemoRecorder rec(m, full, {"1.1", 0, "fmap.dat", {}, 0});
    for (int i = 0; i < 3000; ++i) {
        EXPECT_EQ(rec.ticks(), 5u);
        rec.endPass();
    }
    EXPECT_FALSE(rec.ok());
    EXPECT_NE(std::string(rec.error()).find("No space left on device"), std::string::npos) << rec.error();
    rec.finish();
    std::fclose(full);
}

// Whatever mix of passes and waits the game makes, waits of no time among
// them, every block the recorder closes is one the reader takes (at most a
// second of play: 1000 passes and waits together), and the demo reads back
// with every call.
namespace {

struct EveryBlockRecordedHoldsAtMostASecondOfPassesAndWaitsRow {
    const char* name;
    int passes;       // per round
    int waits;        // per round
    uint32_t waitMs;  // each
    int rounds;
};
const EveryBlockRecordedHoldsAtMostASecondOfPassesAndWaitsRow
    EveryBlockRecordedHoldsAtMostASecondOfPassesAndWaitsRows[] = {
        {"passes alone", 1, 0, 0, 3500},
        {"waits of no time alone", 0, 1, 0, 3500},
        {"a pass and two waits of no time", 1, 2, 0, 1500},
        {"few passes, many waits of no time", 1, 120, 0, 30},
        {"waits of a millisecond", 1, 1, 1, 2000},
        {"long waits", 3, 1, 700, 20},
};
class EveryBlockRecordedHoldsAtMostASecondOfPassesAndWaits
    : public ::testing::TestWithParam<EveryBlockRecordedHoldsAtMostASecondOfPassesAndWaitsRow> {};
TEST_P(EveryBlockRecordedHoldsAtMostASecondOfPassesAndWaits, Row) {
    const EveryBlockRecordedHoldsAtMostASecondOfPassesAndWaitsRow& c = GetParam();
    follow::MemoryFile mem;
    ASSERT_NE(mem.f, nullptr);
    SetAnswers m;
    {
        DemoRecorder rec(m, mem.f, {"1.1", 0, "fmap.dat", {}, 0});
        for (int r = 0; r < c.rounds; ++r) {
            for (int p = 0; p < c.passes; ++p) rec.endPass();
            for (int w = 0; w < c.waits; ++w) rec.waitMs(c.waitMs);
        }
        rec.finish();
        ASSERT_TRUE(rec.ok()) << rec.error();
    }
    DemoDocument doc;
    char error[256] = {};
    ASSERT_TRUE(parseDemo(mem.close(), "mix", doc, error, sizeof error)) << error;
    EXPECT_EQ(doc.calls[static_cast<int>(DemoCall::Pass)], uint64_t(c.passes) * c.rounds);
    EXPECT_EQ(doc.calls[static_cast<int>(DemoCall::Wait)], uint64_t(c.waits) * c.rounds);
    EXPECT_EQ(doc.waitedMs, uint64_t(c.waits) * c.rounds * c.waitMs);
    EXPECT_TRUE(doc.complete);
}
INSTANTIATE_TEST_SUITE_P(Demo, EveryBlockRecordedHoldsAtMostASecondOfPassesAndWaits,
                         ::testing::ValuesIn(EveryBlockRecordedHoldsAtMostASecondOfPassesAndWaitsRows),
                         testrows::byName);

}  // namespace

// Inputs the demo fuzzer once failed on (kept as its seeds too) hold now:
// read, followed, recorded again and read back the same.
TEST(Demo, TheInputsTheFuzzerOnceFailedOnHold) {
    const std::string dir = BURNWATCH_SOURCE_DIR "/tests/fuzz/found/demo_fuzz";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::vector<uint8_t> bytes = readBytes(entry.path().string());
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(checkDemoInput(bytes.data(), bytes.size()), "");
        ++inputs;
    }
    EXPECT_GE(inputs, 2);
}

}  // namespace
