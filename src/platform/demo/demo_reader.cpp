/*
 * Loads a demo into memory and checks it before any of it can be played. The bytes go to
 * parseDemo, which checks the header and then steps from block to block: readDemoBlock checks a
 * block's frame and counts and hands back cursors into the bytes, and walkStream decodes the
 * records against those counts. The coders live across blocks, so blocks must be walked in file
 * order. A missing end is accepted; other damage is refused with one message. The same reading
 * routine also serves to identify a map file.
 */
#include "platform/demo/demo_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {

namespace {

constexpr size_t READ_CHUNK = 65536;

// Reads a regular file whole, at most cap bytes. A FIFO or device is refused
// by a look at the opened file, and the open itself does not wait for a
// writer.
bool readWhole(const char* path, const char* what, size_t cap, std::vector<uint8_t>& bytes, char* error,
               size_t errorSize) {
    bytes.clear();
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::snprintf(error, errorSize, "%s: %s: cannot open: %s", what, path, std::strerror(errno));
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        std::snprintf(error, errorSize, "%s: %s: not a regular file", what, path);
        return false;
    }
    // The size is compared up front so that an oversized file is refused without being read; the
    // check in the loop catches one that grows after fstat.
    bool tooLarge = static_cast<uint64_t>(info.st_size) > cap;
    while (!tooLarge) {
        size_t have = bytes.size();
        bytes.resize(have + READ_CHUNK);
        ssize_t n = ::read(fd, bytes.data() + have, READ_CHUNK);
        // An interrupted read gave nothing, so the chunk just added is taken off again before the
        // retry; otherwise its zeros would stay in the data.
        if (n < 0 && errno == EINTR) {
            bytes.resize(have);
            continue;
        }
        if (n < 0) {
            int err = errno;
            ::close(fd);
            bytes.clear();
            std::snprintf(error, errorSize, "%s: %s: cannot read: %s", what, path, std::strerror(err));
            return false;
        }
        // A read may return less than a chunk, so the vector is cut back to what arrived. With
        // full reads, 100000 bytes come as 65536, then 34464, then 0, and the 0 ends the loop.
        bytes.resize(have + static_cast<size_t>(n));
        if (n == 0) break;
        tooLarge = bytes.size() > cap;  // it grew while being read
    }
    ::close(fd);
    if (tooLarge) {
        bytes.clear();
        std::snprintf(error, errorSize, "%s: %s: larger than %zu MiB, the most a %s file may hold", what, path,
                      cap >> 20, what);
        return false;
    }
    return true;
}

// Reads a length byte and that many characters. False means the bytes ran out; a length over
// maxBytes returns true with tooLong set and out unwritten, so callers must test both. out needs
// maxBytes + 1 bytes for the terminator.
bool readText(DemoBytes& in, char* out, size_t maxBytes, bool& tooLong) {
    uint8_t n;
    tooLong = false;
    if (!in.byte(n)) return false;
    if (n > maxBytes) {
        tooLong = true;
        return true;
    }
    if (in.left() < n) return false;
    std::memcpy(out, in.p, n);
    out[n] = '\0';
    in.p += n;
    return true;
}

bool printable(const char* text, bool allowSlash) {
    for (const char* c = text; *c != '\0'; ++c)
        if (*c < 0x20 || *c > 0x7E || (!allowSlash && *c == '/')) return false;
    return true;
}

// Walks one stream's records: each record's run and its own call must fit in
// the block's count of that call; whatever is left is the final run.
template <class Coder, class Answer>
bool walkStream(Coder& coder, DemoBytes in, uint64_t count) {
    // With a count of 5, a record with run 2 leaves 2 calls and one with run 1 then leaves 0; a
    // further record fails, as no run is below 0. coder is a reference so that its last answer
    // carries into the next block.
    uint64_t left = count;
    while (in.left() > 0) {
        uint64_t run;
        Answer answer;
        if (!coder.decode(in, run, answer) || run >= left) return false;
        left -= run + 1;
    }
    return true;
}

}  // namespace

DemoBlockRead readDemoBlock(const std::vector<uint8_t>& bytes, size_t offset, DemoBlockView& view, bool checkSums) {
    // offset must not exceed bytes.size(). The view's streams point into bytes, so they hold only
    // while that vector is neither changed nor freed.
    DemoBytes in{bytes.data() + offset, bytes.data() + bytes.size()};
    view = DemoBlockView{};
    if (!in.byte(view.kind)) return DemoBlockRead::Truncated;
    if (view.kind != DEMO_BLOCK_DATA && view.kind != DEMO_BLOCK_END) return DemoBlockRead::Damaged;
    uint64_t payload;
    // With nothing left, the length is taken as cut off by the end of the file; with bytes left,
    // the number itself is malformed.
    if (!in.varint(payload)) return in.left() == 0 ? DemoBlockRead::Truncated : DemoBlockRead::Damaged;
    // Bounding the payload first keeps payload + 4 below from wrapping around.
    if (payload > DEMO_BLOCK_MAX_PAYLOAD) return DemoBlockRead::Damaged;
    if (in.left() < payload + 4) return DemoBlockRead::Truncated;
    const uint8_t* payloadEnd = in.p + payload;
    DemoBytes sum{payloadEnd, payloadEnd + 4};
    uint32_t stored = 0;
    sum.u32(stored);
    if (checkSums && stored != crc32(bytes.data() + offset, static_cast<size_t>(payloadEnd - (bytes.data() + offset))))
        return DemoBlockRead::BadChecksum;

    DemoBytes body{in.p, payloadEnd};
    if (!decodeDemoCounts(body, view.counts)) return DemoBlockRead::Damaged;
    uint64_t streamTotal = 0;
    for (uint64_t b : view.counts.streamBytes) {
        // Each size is held to the bytes left before it is added, so the total cannot wrap and
        // match by accident.
        if (b > body.left()) return DemoBlockRead::Damaged;
        streamTotal += b;
    }
    if (streamTotal != body.left()) return DemoBlockRead::Damaged;
    for (uint64_t c : view.counts.calls)
        if (c > DEMO_BLOCK_MAX_CALLS) return DemoBlockRead::Damaged;
    if (view.counts.total() > DEMO_BLOCK_MAX_CALLS) return DemoBlockRead::Damaged;
    // A block holds a second of play at most: the recorder closes it at the
    // pass or wait that brings its play to DEMO_BLOCK_PLAY_MS, and each pass
    // and each wait (even one of no time) counts a millisecond or more. So a
    // replay takes time in proportion to the file's size, however its runs
    // are made up.
    if (view.counts.calls[static_cast<int>(DemoCall::Pass)] + view.counts.calls[static_cast<int>(DemoCall::Wait)] >
        DEMO_BLOCK_PLAY_MS)
        return DemoBlockRead::Damaged;
    // The waited time is made of the block's waits.
    if (view.counts.waitedMs > view.counts.calls[static_cast<int>(DemoCall::Wait)] * UINT32_MAX)
        return DemoBlockRead::Damaged;
    const uint8_t* p = body.p;
    for (int s = 0; s < DEMO_STREAMS; ++s) {
        view.streams[s] = DemoBytes{p, p + view.counts.streamBytes[s]};
        p += view.counts.streamBytes[s];
    }
    view.next = static_cast<size_t>(payloadEnd + 4 - bytes.data());
    return DemoBlockRead::Ok;
}

bool readDemoInput(const char* path, std::vector<uint8_t>& bytes, char* error, size_t errorSize) {
    return readWhole(path, "demo", DEMO_MAX_FILE_BYTES, bytes, error, errorSize);
}

bool parseDemo(std::vector<uint8_t> bytes, const char* name, DemoDocument& out, char* error, size_t errorSize,
               bool checkSums) {
    out = DemoDocument{};
    out.name = name;
    out.bytes = std::move(bytes);
    const std::vector<uint8_t>& b = out.bytes;
    auto refuse = [&](const char* what) {
        std::snprintf(error, errorSize, "demo: %s: %s", name, what);
        return false;
    };

    if (b.empty()) return refuse("empty, not a demo");
    // Only the bytes present are compared, so a file cut inside the mark is called truncated if
    // they match it, and not a demo if they differ.
    size_t magicPart = b.size() < sizeof DEMO_MAGIC ? b.size() : sizeof DEMO_MAGIC;
    if (std::memcmp(b.data(), DEMO_MAGIC, magicPart) != 0) return refuse("not a BURNWATCH demo");
    const char* truncatedHeader = "truncated in its header";
    if (b.size() < sizeof DEMO_MAGIC) return refuse(truncatedHeader);

    DemoHeader& h = out.header;
    DemoBytes in{b.data() + sizeof DEMO_MAGIC, b.data() + b.size()};
    if (!in.u16(h.formatVersion)) return refuse(truncatedHeader);
    // The version is tested before the fields after it are read, since a newer format may lay them
    // out in another way.
    if (h.formatVersion > DEMO_FORMAT_VERSION) {
        char line[96];
        std::snprintf(line, sizeof line, "made by a newer BURNWATCH (demo format %u; this one reads format %u)",
                      h.formatVersion, DEMO_FORMAT_VERSION);
        return refuse(line);
    }
    if (h.formatVersion == 0) return refuse("damaged (its header names demo format 0)");
    bool tooLong = false;
    if (!readText(in, h.gameVersion, DEMO_MAX_VERSION_BYTES, tooLong)) return refuse(truncatedHeader);
    if (tooLong || !printable(h.gameVersion, true)) return refuse("damaged (its header's game version)");
    if (!in.u64(h.seed)) return refuse(truncatedHeader);
    if (!readText(in, h.mapName, DEMO_MAX_NAME_BYTES, tooLong)) return refuse(truncatedHeader);
    if (tooLong || !printable(h.mapName, false)) return refuse("damaged (its header's map name)");
    uint32_t headerCrc;
    if (!in.u32(h.map.size) || !in.u32(h.map.crc) || !in.u32(h.startTicks) || !in.u32(headerCrc))
        return refuse(truncatedHeader);
    size_t headerBytes = static_cast<size_t>(in.p - b.data());
    if (checkSums && crc32(b.data(), headerBytes - 4) != headerCrc)
        return refuse("damaged (its header's checksum does not match)");

    // Every block, every record, in order, with the answers carried from
    // block to block as the playback will carry them.
    DemoPollCoder poll;
    // From format 2 on, the positions count from the game's warps, which only
    // a playback sees: here the records are checked for their framing.
    poll.checkPositions = h.formatVersion < DEMO_FORMAT_WARPS;
    DemoTicksCoder ticks;
    // The tick, key and mouse coders must start from the same values as DemoRecorder's, or the
    // first answers would decode wrongly.
    ticks.value = h.startTicks;
    DemoFlagCoder keys, present;
    keys.value = DEMO_KEY_START;
    present.value = DEMO_MOUSE_PRESENT_START;
    // With no whole block both offsets stay at the end of the header, and the demo is accepted as
    // an empty, incomplete one.
    out.firstBlock = out.endOfBlocks = headerBytes;
    size_t offset = headerBytes;
    while (offset < b.size()) {
        DemoBlockView view;
        DemoBlockRead r = readDemoBlock(b, offset, view, checkSums);
        // Not an error: the loop ends with complete still false and endOfBlocks at the last whole
        // block.
        if (r == DemoBlockRead::Truncated) break;
        char line[128];
        auto damaged = [&](const char* what) {
            std::snprintf(line, sizeof line, "damaged (block %llu at byte %zu: %s)",
                          static_cast<unsigned long long>(out.blocks + 1), offset, what);
            return refuse(line);
        };
        if (r == DemoBlockRead::BadChecksum) return damaged("its checksum does not match");
        if (r == DemoBlockRead::Damaged) return damaged("its framing or counts");
        const uint64_t* calls = view.counts.calls;
        // Stream 0 holds pointer answers, 1 ticks, 2 keys and 3 mouse presence; the same index
        // picks the call count, so this order must match the recorder's.
        if (!walkStream<DemoPollCoder, PointerInput>(poll, view.streams[0], calls[0]))
            return damaged("a record of the pointer answers");
        if (!walkStream<DemoTicksCoder, uint32_t>(ticks, view.streams[1], calls[1]))
            return damaged("a record of the tick answers");
        if (!walkStream<DemoFlagCoder, bool>(keys, view.streams[2], calls[2]))
            return damaged("a record of the key answers");
        if (!walkStream<DemoFlagCoder, bool>(present, view.streams[3], calls[3]))
            return damaged("a record of the mouse answers");
        for (int k = 0; k < DEMO_CALL_KINDS; ++k) out.calls[k] += calls[k];
        out.waitedMs += view.counts.waitedMs;
        out.blocks += 1;
        // A whole block has at least a kind, a length and a checksum, so offset moves forward and
        // the loop ends.
        offset = out.endOfBlocks = view.next;
        if (view.kind == DEMO_BLOCK_END) {
            out.complete = true;
            if (offset != b.size()) {
                std::snprintf(line, sizeof line, "damaged (%zu bytes after its end mark)", b.size() - offset);
                return refuse(line);
            }
            break;
        }
    }
    return true;
}

bool loadDemo(const char* path, DemoDocument& out, char* error, size_t errorSize) {
    std::vector<uint8_t> bytes;
    if (!readDemoInput(path, bytes, error, errorSize)) return false;
    // A refusal here can leave out partly filled, so it is to be used only after true.
    return parseDemo(std::move(bytes), path, out, error, errorSize);
}

bool demoMapMatches(const DemoDocument& doc, const DemoMapIdentity& map, char* error, size_t errorSize) {
    const DemoHeader& h = doc.header;
    // The map's name is not compared, so a renamed copy of the same map still matches.
    if (h.map == map) return true;
    std::snprintf(error, errorSize,
                  "demo: %s: recorded on another map (%s: CRC-32 %08x, %u bytes; this map: CRC-32 %08x, %u bytes)",
                  doc.name.c_str(), h.mapName, h.map.crc, h.map.size, map.crc, map.size);
    return false;
}

bool readMapIdentity(const char* path, DemoMapIdentity& out, char* error, size_t errorSize) {
    std::vector<uint8_t> bytes;
    if (!readWhole(path, "map", DEMO_MAX_FILE_BYTES, bytes, error, errorSize)) return false;
    out = demoMapIdentity(bytes.data(), bytes.size());
    return true;
}

}  // namespace bw
