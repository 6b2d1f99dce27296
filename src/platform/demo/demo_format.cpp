/*
 * Turns a played game's answers into compact bytes and back. The header is written in one go and
 * sealed with a checksum. Each coder compares an answer with the one it expects: a match only
 * lengthens the run, while a difference writes a record carrying that run and becomes the new
 * expectation. Decoding replays the same state changes, so both sides must start from equal values
 * and handle records in the same order. The decoders hand the run to the caller and leave the run
 * field alone.
 */
#include "platform/demo/demo_format.h"

#include <array>
#include <cstring>

namespace bw {

namespace {

// Each entry is the result of pushing one byte value through eight single-bit steps, so
// crc32Update can take a whole byte with one lookup.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> CRC_TABLE = makeCrcTable();

// The low byte goes first whatever the machine's own order, matching how DemoBytes puts the value
// together.
void putU16(uint8_t* out, uint16_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}
void putU32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A short text field: a length byte, then the bytes.
size_t putText(uint8_t* out, const char* text, size_t maxBytes) {
    size_t n = std::strlen(text);
    // Longer text is cut without an error. The limit must stay at 255 or below, or the length byte
    // would wrap.
    if (n > maxBytes) n = maxBytes;
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, text, n);
    return n + 1;
}

// Fifteen in the high nibble is the escape, so a run of 15 still needs a varint, of 0. A run of 20
// gives nibble 15 and varint 5. The tag is only updated here; the caller stores it.
size_t putRun(uint8_t& tag, uint8_t* out, uint64_t run) {
    if (run < 15) {
        tag |= static_cast<uint8_t>(run << 4);
        return 0;
    }
    tag |= 0xF0;
    return putVarint(out, run - 15);
}

}  // namespace

const char* demoCallName(DemoCall kind) {
    switch (kind) {
        case DemoCall::Poll: return "the pointer";
        case DemoCall::Ticks: return "the tick count";
        case DemoCall::Key: return "a key";
        case DemoCall::MousePresent: return "the mouse";
        case DemoCall::Pass: return "the end of a pass";
        case DemoCall::Wait: return "a wait";
    }
    return "?";
}

uint32_t crc32Update(uint32_t crc, const uint8_t* bytes, size_t size) {
    // Undoes the final inversion of the previous call, so a running value continues. A crc of 0
    // becomes the all-ones start.
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = CRC_TABLE[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

DemoMapIdentity demoMapIdentity(const uint8_t* bytes, size_t size) {
    DemoMapIdentity id;
    id.crc = crc32(bytes, size);
    id.size = static_cast<uint32_t>(size);
    return id;
}

size_t encodeDemoHeader(const DemoHeader& h, uint8_t* out) {
    size_t n = 0;
    std::memcpy(out, DEMO_MAGIC, sizeof DEMO_MAGIC);
    n += sizeof DEMO_MAGIC;
    putU16(out + n, h.formatVersion);
    n += 2;
    n += putText(out + n, h.gameVersion, DEMO_MAX_VERSION_BYTES);
    putU32(out + n, static_cast<uint32_t>(h.seed));
    putU32(out + n + 4, static_cast<uint32_t>(h.seed >> 32));
    n += 8;
    n += putText(out + n, h.mapName, DEMO_MAX_NAME_BYTES);
    putU32(out + n, h.map.size);
    putU32(out + n + 4, h.map.crc);
    putU32(out + n + 8, h.startTicks);
    n += 12;
    // The checksum covers every byte before it, so it has to be written last.
    putU32(out + n, crc32(out, n));
    return n + 4;
}

size_t DemoPollCoder::encode(const PointerInput& in, uint8_t* out) {
    if (same(in, expected())) {
        ++run;
        return 0;
    }
    uint8_t tag = in.moved ? 1 : 0;
    // Byte 0 is kept free for the tag, whose bits are only complete once the run, buttons and
    // position are coded.
    size_t n = 1;
    n += putRun(tag, out + n, run);
    if (in.buttons != buttons) {
        tag |= 0x08;
        out[n++] = in.buttons;
    }
    int dx = in.x - x, dy = in.y - y;
    if (dx == 0 && dy == 0) {
        // form 0
    } else if (dx >= -8 && dx <= 7 && dy >= -8 && dy <= 7) {
        tag |= 1 << 1;
        // For dx 3 and dy -2 the nibbles are 11 and 6, giving 0x6B; decodeTail takes 8 from each
        // to get them back.
        out[n++] = static_cast<uint8_t>((dx + 8) | ((dy + 8) << 4));
    } else if (dx >= -128 && dx <= 127 && dy >= -128 && dy <= 127) {
        tag |= 2 << 1;
        out[n++] = static_cast<uint8_t>(static_cast<int8_t>(dx));
        out[n++] = static_cast<uint8_t>(static_cast<int8_t>(dy));
    } else {
        tag |= 3 << 1;
        putU16(out + n, static_cast<uint16_t>(in.x));
        putU16(out + n + 2, static_cast<uint16_t>(in.y));
        n += 4;
    }
    out[0] = tag;
    buttons = in.buttons;
    x = in.x;
    y = in.y;
    run = 0;
    return n;
}

bool DemoPollCoder::decodeHead(DemoBytes& in, uint64_t& runBefore) {
    if (!in.byte(tag)) return false;
    runBefore = tag >> 4;
    if (runBefore == 15) {
        uint64_t more;
        // The bound keeps the addition below from wrapping past 64 bits.
        if (!in.varint(more) || more > UINT64_MAX - 15) return false;
        runBefore += more;
    }
    return true;
}

bool DemoPollCoder::decodeTail(DemoBytes& in, PointerInput& answer) {
    // Buttons and position are built in locals, so a failed read leaves the expected answer as it
    // was.
    uint8_t b = buttons;
    if ((tag & 0x08) != 0 && !in.byte(b)) return false;
    // Wider than the stored fields, so a sum outside 16 bits can still be seen by the range check.
    int32_t nx = x, ny = y;
    switch ((tag >> 1) & 3) {
        case 0:
            break;
        case 1: {
            uint8_t d;
            if (!in.byte(d)) return false;
            nx += (d & 0x0F) - 8;
            ny += (d >> 4) - 8;
            break;
        }
        case 2: {
            uint8_t dx, dy;
            if (!in.byte(dx) || !in.byte(dy)) return false;
            nx += static_cast<int8_t>(dx);
            ny += static_cast<int8_t>(dy);
            break;
        }
        default: {
            uint16_t ax, ay;
            if (!in.u16(ax) || !in.u16(ay)) return false;
            nx = static_cast<int16_t>(ax);
            ny = static_cast<int16_t>(ay);
            break;
        }
    }
    if (checkPositions && (nx < INT16_MIN || nx > INT16_MAX || ny < INT16_MIN || ny > INT16_MAX)) return false;
    buttons = b;
    x = static_cast<int16_t>(nx);
    y = static_cast<int16_t>(ny);
    answer.buttons = b;
    answer.x = x;
    answer.y = y;
    answer.moved = (tag & 1) != 0;
    return true;
}

size_t DemoTicksCoder::encode(uint32_t ticks, uint8_t* out) {
    if (ticks == value) {
        ++run;
        return 0;
    }
    // Signed 64-bit, so a count that goes backwards gives a negative difference instead of
    // wrapping.
    int64_t diff = static_cast<int64_t>(ticks) - static_cast<int64_t>(value);
    // From 100 after a run of 3, an answer of 101 is the single byte 7; an answer of 98 is 6, then
    // 3 for the zigzag of -2.
    size_t n = putVarint(out, (run << 1) | (diff == 1 ? 1 : 0));
    if (diff != 1) n += putVarint(out + n, zigzag(diff));
    value = ticks;
    run = 0;
    return n;
}

bool DemoTicksCoder::decode(DemoBytes& in, uint64_t& runBefore, uint32_t& answer) {
    uint64_t key;
    if (!in.varint(key)) return false;
    runBefore = key >> 1;
    int64_t diff = 1;
    if ((key & 1) == 0) {
        uint64_t z;
        if (!in.varint(z)) return false;
        diff = unzigzag(z);
        // Encoding never writes a difference of 0, since an equal answer extends the run. The
        // limits also keep the sum below from overflowing.
        if (diff == 0 || diff < -static_cast<int64_t>(UINT32_MAX) || diff > static_cast<int64_t>(UINT32_MAX))
            return false;
    }
    int64_t next = static_cast<int64_t>(value) + diff;
    if (next < 0 || next > static_cast<int64_t>(UINT32_MAX)) return false;
    value = static_cast<uint32_t>(next);
    answer = value;
    return true;
}

size_t DemoFlagCoder::encode(bool answer, uint8_t* out) {
    if (answer == value) {
        ++run;
        return 0;
    }
    size_t n = putVarint(out, run);
    value = answer;
    run = 0;
    return n;
}

bool DemoFlagCoder::decode(DemoBytes& in, uint64_t& runBefore, bool& answer) {
    if (!in.varint(runBefore)) return false;
    // The record holds no answer, only the run, so each one flips the value; a skipped record
    // would invert all later answers.
    value = !value;
    answer = value;
    return true;
}

size_t encodeDemoCounts(const DemoBlockCounts& c, uint8_t* out) {
    size_t n = 0;
    for (uint64_t v : c.calls) n += putVarint(out + n, v);
    n += putVarint(out + n, c.waitedMs);
    for (uint64_t v : c.streamBytes) n += putVarint(out + n, v);
    return n;
}

// Reads in the order encodeDemoCounts writes. On failure the counts may be partly filled.
bool decodeDemoCounts(DemoBytes& in, DemoBlockCounts& c) {
    for (uint64_t& v : c.calls)
        if (!in.varint(v)) return false;
    if (!in.varint(c.waitedMs)) return false;
    for (uint64_t& v : c.streamBytes)
        if (!in.varint(v)) return false;
    return true;
}

}  // namespace bw
