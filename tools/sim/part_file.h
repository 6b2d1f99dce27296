// Part files: what one slice of an ensemble's run list gives the outputs (the
// runs' summary rows and the burn counts), written on one machine and merged
// with the other slices' on another. A line-based text file:
//
//   burnwatch-sim part 2
//   program VERSION BUILD           (BUILD: 16 hex digits of the sources that decide a run)
//   scenario FINGERPRINT NAME       (16 hex digits: the scenario file's text)
//   runs N FIRST-SEED COMBINATIONS
//   vary NAME VALUE...              (one line per vary line of the scenario)
//   shard K M
//   map CHECKSUM NAME               (16 hex digits of the map file's bytes; the map as the runner found it)
//   run RUN SEED MINUTES FIRE-OUT ACRES-BURNED STRUCTURES-LOST   (each run of the slice, in order)
//   burn PIXEL COUNT                (each pixel that burned, y * 640 + x, in order)
//   end HASH                        (FNV-1a of every byte before this line)
//
// Version 1 carried the map's bytes in its map line and no build; version 2
// carries only the map's checksum and name, and merge finds the map itself
// when an output draws it. A part of another version is refused.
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

// The sources the simulation is built from, as 16 hex digits (made by the
// build from the game's and the runner's sources): two builds that say the
// same version can still run different rules.
extern const char* const BUILD_IDENTITY;

// A map file's name as a part carries it: control characters as '?', at
// most 1024 bytes, "?" when empty.
std::string mapNameOf(const std::string& path);

struct PartHeader {
    std::string program;  // the writer's version
    std::string build = BUILD_IDENTITY;
    uint64_t fingerprint = 0;  // the scenario's text
    EnsembleInfo info;         // its mapBytes are not in the part
    Shard shard;
    uint64_t mapChecksum = 0;
    std::string mapName;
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

// The parts of one merge, checked and added up one at a time as they are
// read, so that the memory does not grow with the number of parts: only the
// runs' records (a few numbers each) and one grid of burn counts are kept.
class PartMerger {
public:
    // Checks the part against the first one added and against the slices
    // already added, then adds its runs and counts; the part is left empty.
    // On failure, error is one line naming the parts.
    bool add(Part& part, std::string& error);
    // Every slice 1..M there once: else error "slice K/M is missing".
    bool complete(std::string& error) const;
    const PartHeader& header() const { return first_.header; }
    const std::string& firstPath() const { return first_.path; }
    // The runs in run order, and the sums of the burn counts.
    const std::vector<RunRecord>& runs() const { return runs_; }
    const BurnCounts& counts() const { return counts_; }

private:
    Part first_;  // its header and path only
    bool any_ = false;
    std::vector<RunRecord> runs_;
    BurnCounts counts_;
    std::vector<uint32_t> slicePaths_;  // for each slice, 1 + the index of the path that gave it; 0: none yet
    std::vector<std::string> paths_;
};


}  // namespace bw::sim
