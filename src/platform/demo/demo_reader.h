// Reading a demo: a file from outside, so every byte is checked before any of
// it is played. A demo is refused with one line when it is not a regular
// file, is larger than DEMO_MAX_FILE_BYTES, is not a demo, comes from a newer
// format, or is damaged anywhere (a checksum, a record, a count). A demo whose
// end is missing (a recording cut off by a crash, or a file cut short) is
// accepted up to its last whole block; its playback says so when it gets
// there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/demo/demo_format.h"

namespace bw {

struct DemoDocument {
    std::string name;            // the path, for messages
    std::vector<uint8_t> bytes;  // the whole file
    DemoHeader header;
    size_t firstBlock = 0;       // offset of the first block
    size_t endOfBlocks = 0;      // offset just past the last whole block
    uint64_t blocks = 0;         // whole blocks
    bool complete = false;       // the last block carries the end mark
    uint64_t calls[DEMO_CALL_KINDS] = {};
    uint64_t waitedMs = 0;

    // Play time as the recorder counted it: a millisecond a pass, and the waits.
    uint64_t playMs() const { return calls[static_cast<int>(DemoCall::Pass)] + waitedMs; }
};

// One block of a demo, as laid out in its bytes.
struct DemoBlockView {
    uint8_t kind = 0;
    DemoBlockCounts counts;
    DemoBytes streams[DEMO_STREAMS];
    size_t next = 0;  // offset of the block after it
};
enum class DemoBlockRead : uint8_t { Ok, Truncated, Damaged, BadChecksum };
// Reads the block at offset: its framing, its checksum (unless checkSums is
// false) and its counts; the streams' records are not looked at.
DemoBlockRead readDemoBlock(const std::vector<uint8_t>& bytes, size_t offset, DemoBlockView& view, bool checkSums);

// Reads a file whole: only a regular file, at most DEMO_MAX_FILE_BYTES, and a
// FIFO or device is refused without waiting on it.
bool readDemoInput(const char* path, std::vector<uint8_t>& bytes, char* error, size_t errorSize);

// Checks every byte of a demo and fills out. name is used in messages.
// checkSums false skips the header and block checksums (for the fuzzer, so
// that it reaches the records); everything else is still checked.
bool parseDemo(std::vector<uint8_t> bytes, const char* name, DemoDocument& out, char* error, size_t errorSize,
               bool checkSums = true);

// readDemoInput and parseDemo.
bool loadDemo(const char* path, DemoDocument& out, char* error, size_t errorSize);

// The map a playback will run on must be the one recorded.
bool demoMapMatches(const DemoDocument& doc, const DemoMapIdentity& map, char* error, size_t errorSize);

// The identity of a map file (its CRC-32 and size), read as a demo input is.
bool readMapIdentity(const char* path, DemoMapIdentity& out, char* error, size_t errorSize);

}  // namespace bw
