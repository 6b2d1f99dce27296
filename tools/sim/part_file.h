// Part files: what one slice of an ensemble's run list gives the outputs (the
// runs' summary rows and the burn counts), written on one machine and merged
// with the other slices' on another. A line-based text file:
//
//   burnwatch-sim part 1
//   program VERSION
//   scenario FINGERPRINT NAME       (16 hex digits: the scenario and map files)
//   runs N FIRST-SEED COMBINATIONS
//   vary NAME VALUE...              (one line per vary line of the scenario)
//   shard K M
//   map HEX                         (the map file's bytes)
//   run RUN SEED MINUTES FIRE-OUT ACRES-BURNED STRUCTURES-LOST   (each run of the slice, in order)
//   burn PIXEL COUNT                (each pixel that burned, y * 640 + x, in order)
//   end HASH                        (FNV-1a of every byte before this line)
//
// A part is read as untrusted input: every line and number is checked, and
// the whole must agree with itself (the runs are exactly the slice's, their
// seeds the run list's, no more pixels burned than acres).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ensemble.h"

namespace bw::sim {

// The most a part file may have; a longer one is refused unread.
constexpr size_t PART_MAX_BYTES = 128u << 20;

struct PartHeader {
    std::string program;  // the writer's version
    uint64_t fingerprint = 0;
    EnsembleInfo info;
    Shard shard;
};

// Writes a part in pieces, as the runs come.
class PartWriter {
public:
    // The lines before the runs.
    std::string begin(const PartHeader& header);
    std::string run(const RunRecord& r);
    // The burn counts and the end line.
    std::string finish(const BurnCounts& counts);

private:
    std::string hashed(std::string text);
    uint64_t hash_ = 0;
};

struct Part {
    std::string path;
    PartHeader header;
    std::vector<RunRecord> runs;
    BurnCounts counts;
};

// Reads and checks a part file (a regular file of at most PART_MAX_BYTES).
// On failure, error is one line: "cannot read PATH: ..." or "PATH: line N: ...".
bool readPart(const std::string& path, Part& out, std::string& error);
// The same for bytes in memory, named `path` in messages.
bool parsePart(const std::string& path, const std::string& text, Part& out, std::string& error);

// Checks that the parts are the M slices of one run list, each once, and
// puts them in slice order. On failure, error is one line naming the parts.
bool checkParts(std::vector<Part>& parts, std::string& error);

}  // namespace bw::sim
