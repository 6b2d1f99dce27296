// The demo file: what the platform answered the game, call by call, so that a
// played game can be played again exactly. Shared by the recorder, the reader
// and the playback backend; docs/demos.md describes the bytes.
//
// A demo is a header and then blocks of about one second of play each. A
// block holds, for every kind of call the game makes, how many such calls
// fell in it, and for every kind that answers something, the answers coded
// as runs: a run of calls that got the answer expected (the previous one)
// and then the call whose answer differed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace bw {

constexpr uint8_t DEMO_MAGIC[8] = {'B', 'W', 'D', 'M', 0x0D, 0x0A, 0x1A, 0x0A};
// Format 2: a warpPointer call puts the pointer answer expected next where
// the game put the pointer (a real mouse moves on from there). Format 1
// files, where the expected answer ignores warps, are still read.
constexpr uint16_t DEMO_FORMAT_VERSION = 2;
constexpr uint16_t DEMO_FORMAT_WARPS = 2;  // the first format whose expected pointer follows warps

// The calls a block counts. The first four answer something and have a
// stream of answers each; passes and waits are only counted.
enum class DemoCall : uint8_t { Poll, Ticks, Key, MousePresent, Pass, Wait };
constexpr int DEMO_CALL_KINDS = 6;
constexpr int DEMO_STREAMS = 4;
const char* demoCallName(DemoCall kind);

// Block kinds: the first byte of every block.
constexpr uint8_t DEMO_BLOCK_DATA = 'D';
constexpr uint8_t DEMO_BLOCK_END = 'E';  // the last block: the recording ended here

// A block closes after this much play (passes count a millisecond each, waits
// their length but at least a millisecond), or earlier when a stream's room or
// the call count runs out.
constexpr uint64_t DEMO_BLOCK_PLAY_MS = 1000;
constexpr size_t DEMO_STREAM_BYTES = 16384;
constexpr uint64_t DEMO_BLOCK_MAX_CALLS = 1u << 20;
// The largest record any stream writes, so that a block closes before one
// would not fit.
constexpr size_t DEMO_MAX_RECORD_BYTES = 24;
constexpr size_t DEMO_BLOCK_MAX_PAYLOAD = DEMO_STREAMS * DEMO_STREAM_BYTES + 128;

// Demo files are read whole; anything larger is refused unread.
constexpr size_t DEMO_MAX_FILE_BYTES = 64u << 20;
constexpr size_t DEMO_MAX_NAME_BYTES = 255;
constexpr size_t DEMO_MAX_VERSION_BYTES = 31;

// Where the pointer answers start from: the pointer at rest in the middle of
// the surface, as both backends start it.
constexpr int16_t DEMO_POINTER_START_X = 320;
constexpr int16_t DEMO_POINTER_START_Y = 175;

// CRC-32 (the one of zip and PNG: polynomial 0xEDB88320, reflected, initial
// and final value 0xFFFFFFFF). crc32Update continues a running value.
uint32_t crc32Update(uint32_t crc, const uint8_t* bytes, size_t size);
inline uint32_t crc32(const uint8_t* bytes, size_t size) { return crc32Update(0, bytes, size); }

// The map a demo was played on: the CRC-32 and size of the map file's bytes.
struct DemoMapIdentity {
    uint32_t crc = 0;
    uint32_t size = 0;
    bool operator==(const DemoMapIdentity&) const = default;
};
DemoMapIdentity demoMapIdentity(const uint8_t* bytes, size_t size);

struct DemoHeader {
    uint16_t formatVersion = DEMO_FORMAT_VERSION;
    char gameVersion[DEMO_MAX_VERSION_BYTES + 1] = {};
    // The generator seed a tool set over the game's own, 0 for none: a played
    // game seeds itself from the tick count, whose answers the demo holds.
    uint64_t seed = 0;
    char mapName[DEMO_MAX_NAME_BYTES + 1] = {};  // a file name, no folders
    DemoMapIdentity map;
    // The time of day when the recording began, as the tick count; the
    // first tick answer is coded as a difference from it.
    uint32_t startTicks = 0;
};

// The header's bytes; returns their number (at most DEMO_MAX_HEADER_BYTES).
constexpr size_t DEMO_MAX_HEADER_BYTES = 8 + 2 + 1 + DEMO_MAX_VERSION_BYTES + 8 + 1 + DEMO_MAX_NAME_BYTES + 12 + 4;
size_t encodeDemoHeader(const DemoHeader& h, uint8_t* out);

// Varints: 7 bits a byte, low bits first, the top bit set on every byte but
// the last. Signed values go through zigzag (0, -1, 1, -2, ... as 0, 1, 2, 3).
inline size_t putVarint(uint8_t* out, uint64_t v) {
    size_t n = 0;
    while (v >= 0x80) {
        out[n++] = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    out[n++] = static_cast<uint8_t>(v);
    return n;
}
inline uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
inline int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Reads bytes from a bounded range; every read past the end fails.
struct DemoBytes {
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;

    size_t left() const { return static_cast<size_t>(end - p); }
    bool byte(uint8_t& v) {
        if (p == end) return false;
        v = *p++;
        return true;
    }
    bool varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b;
            if (!byte(b)) return false;
            if (shift == 63 && b > 1) return false;  // more than 64 bits
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    bool u16(uint16_t& v) {
        if (left() < 2) return false;
        v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        p += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
            (static_cast<uint32_t>(p[3]) << 24);
        p += 4;
        return true;
    }
    bool u64(uint64_t& v) {
        uint32_t lo, hi;
        if (!u32(lo) || !u32(hi)) return false;
        v = lo | (static_cast<uint64_t>(hi) << 32);
        return true;
    }
};

// The answer streams. Each coder keeps the last answer (carried from block to
// block) and the run of calls since its last record (restarted every block:
// a block's final run is implied by its call count). encode() writes at most
// DEMO_MAX_RECORD_BYTES and returns their number.
//
// Pointer record: a tag byte, bit 0 the moved flag, bits 1-2 how the position
// is given (0 unchanged, 1 both differences in one byte as two nibbles of
// -8..7, 2 both as a signed byte, 3 both as absolute 16-bit values), bit 3
// set when a byte of buttons follows, bits 4-7 the run before this answer
// (15: the run less 15 follows as a varint).
//
// With followsWarps (format 2), warp() moves the expected position, so that
// the differences of a record count from where the game last put the
// pointer. A record's position is then known only at its own call: the
// playback reads its head (the run) ahead and its tail when the call comes.
struct DemoPollCoder {
    uint8_t buttons = 0;
    int16_t x = DEMO_POINTER_START_X, y = DEMO_POINTER_START_Y;
    uint64_t run = 0;
    bool followsWarps = false;
    // A position beyond 16 bits is damage; off, it wraps around in 16 bits.
    // Off for format 2, whose positions only a playback with the game's warps
    // knows: a reader cannot add them up.
    bool checkPositions = true;
    uint8_t tag = 0;  // the record whose head was read last

    void warp(int16_t nx, int16_t ny) {
        if (!followsWarps) return;
        x = nx;
        y = ny;
    }

    // The answer the stream gives without a record: the last one, not moved.
    PointerInput expected() const {
        PointerInput in;
        in.buttons = buttons;
        in.x = x;
        in.y = y;
        in.moved = false;
        return in;
    }
    static bool same(const PointerInput& a, const PointerInput& b) {
        return a.buttons == b.buttons && a.x == b.x && a.y == b.y && a.moved == b.moved;
    }
    // Returns 0 when the answer was the expected one (only the run grew).
    size_t encode(const PointerInput& in, uint8_t* out);
    // Reads one record: the run before it and the answer it gives.
    bool decode(DemoBytes& in, uint64_t& runBefore, PointerInput& answer) {
        return decodeHead(in, runBefore) && decodeTail(in, answer);
    }
    // The record's tag and run; then, at its call, its buttons and position.
    bool decodeHead(DemoBytes& in, uint64_t& runBefore);
    bool decodeTail(DemoBytes& in, PointerInput& answer);
};

// Tick record: a varint of (run << 1) | (difference == 1), then, unless that
// bit is set, the difference from the last answer as a zigzag varint.
struct DemoTicksCoder {
    uint32_t value = 0;
    uint64_t run = 0;

    size_t encode(uint32_t ticks, uint8_t* out);
    bool decode(DemoBytes& in, uint64_t& runBefore, uint32_t& answer);
};

// Yes/no record (keys, mouse present): the varint run of calls that kept the
// last answer; the call after the run has the other answer.
struct DemoFlagCoder {
    bool value = false;
    uint64_t run = 0;

    size_t encode(bool answer, uint8_t* out);
    bool decode(DemoBytes& in, uint64_t& runBefore, bool& answer);
};

// How the playback reads a record: its head ahead of time, the rest at its
// own call. Only the pointer's records have a rest (its position may count
// from a warp made during the run).
template <class Coder, class Answer>
bool decodeRecordHead(Coder& coder, DemoBytes& in, uint64_t& runBefore, Answer& answer) {
    return coder.decode(in, runBefore, answer);
}
inline bool decodeRecordHead(DemoPollCoder& coder, DemoBytes& in, uint64_t& runBefore, PointerInput&) {
    return coder.decodeHead(in, runBefore);
}
template <class Coder, class Answer>
bool decodeRecordTail(Coder&, DemoBytes&, Answer&) {
    return true;
}
inline bool decodeRecordTail(DemoPollCoder& coder, DemoBytes& in, PointerInput& answer) {
    return coder.decodeTail(in, answer);
}

constexpr bool DEMO_KEY_START = false;
constexpr bool DEMO_MOUSE_PRESENT_START = true;

// The counts at the head of a block's payload.
struct DemoBlockCounts {
    uint64_t calls[DEMO_CALL_KINDS] = {};
    uint64_t waitedMs = 0;
    uint64_t streamBytes[DEMO_STREAMS] = {};

    uint64_t total() const {
        uint64_t n = 0;
        for (uint64_t c : calls) n += c;
        return n;
    }
};
constexpr size_t DEMO_MAX_COUNTS_BYTES = (DEMO_CALL_KINDS + 1 + DEMO_STREAMS) * 10;
size_t encodeDemoCounts(const DemoBlockCounts& c, uint8_t* out);
bool decodeDemoCounts(DemoBytes& in, DemoBlockCounts& c);

}  // namespace bw
