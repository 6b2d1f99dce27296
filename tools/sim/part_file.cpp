/*
 * Writes one slice of an ensemble's runs as text, reads it back and joins the slices again.
 * PartWriter returns the header, the run rows and the burn counts in that order and carries a
 * running hash across the calls, which the last line states. parsePart expects the same lines in
 * the same order, checks each against the header lines before it, and stops at the first that does
 * not fit. readPart loads a file and hands its text over. PartMerger then takes parsed parts in
 * any order, holds each against the first one's header, and gathers their runs and counts until
 * complete finds no slice absent.
 */
#include "part_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "map/terrain.h"
#include "tools/common/tool_files.h"
#include "ui/surface.h"

namespace bw::sim {

namespace {

// Compared together with its newline, so a first line that merely begins with this text does not
// pass. The stem below tells a part of another format from a file of some other kind.
constexpr const char* MAGIC = "burnwatch-sim part 2";
constexpr const char* MAGIC_STEM = "burnwatch-sim part ";
// The bound for pixel numbers in burn lines and for the acres of one run.
constexpr size_t PIXELS = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT;

// Always 16 lower-case digits with leading zeros, so 255 gives 00000000000000ff. The scenario and
// map lines are read at fixed offsets that depend on this width.
std::string hex64(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Thrown while a line is read and caught at the end of parsePart, which adds the path and the line
// number to the text.
struct Bad {
    std::string what;
};

// Upper case is refused, so that a value has one spelling, the one hex64 writes.
bool isHex16(const std::string& w) {
    return w.size() == 16 && std::all_of(w.begin(), w.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The words of one line, read strictly: numbers in their shortest decimal
// form, within bounds.
class Line {
public:
    // Splits at single spaces. A leading space is refused as an empty word, like a doubled one. An
    // empty text gives no words, which is why callers ask size() before word(0).
    Line(const std::string& text, size_t number) : text_(text), number_(number) {
        size_t i = 0;
        while (i < text.size()) {
            size_t j = text.find(' ', i);
            if (j == std::string::npos) j = text.size();
            if (j == i) throw Bad{"two spaces in a row"};
            words_.push_back(text.substr(i, j - i));
            i = j + 1;
            // For the last word j is text.size(), so this holds only when the space just found is
            // the final character.
            if (j + 1 == text.size()) throw Bad{"a space at the end of the line"};
        }
    }
    size_t size() const { return words_.size(); }
    const std::string& word(size_t i) const {
        if (i >= words_.size()) throw Bad{"the line ends early"};
        return words_[i];
    }
    // The count includes the keyword: a "runs" line with three numbers has 4 words.
    void expect(const char* keyword, size_t words) const {
        if (words_.empty() || words_[0] != keyword) throw Bad{std::string("expected a \"") + keyword + "\" line"};
        if (words_.size() != words) throw Bad{std::string("a \"") + keyword + "\" line has " + std::to_string(words) + " words"};
    }
    // Both bounds are inclusive. "0" passes and "007" does not, so a number has one spelling.
    // Twenty digits are as many as the largest 64-bit value has.
    uint64_t num(size_t i, uint64_t lo, uint64_t hi, const char* what) const {
        const std::string& w = word(i);
        bool digits = !w.empty() && w.size() <= 20 && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || (w.size() > 1 && w[0] == '0')) throw Bad{std::string(what) + " \"" + w + "\" is not a number"};
        uint64_t v = 0;
        for (char c : w) {
            // Tested before the multiplication, which would wrap. At 18446744073709551615 the last
            // step has v = 1844674407370955161 and digit 5, and the limit is that same v, so it
            // passes; with a last digit of 6 the limit is one lower and it throws.
            if (v > (UINT64_MAX - static_cast<uint64_t>(c - '0')) / 10) throw Bad{std::string(what) + " " + w + " is out of range"};
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        if (v < lo || v > hi)
            throw Bad{std::string(what) + " " + w + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi)};
        return v;
    }
    // The rest of the line from word i on, as written.
    std::string rest(size_t i) const {
        if (i > words_.size()) throw Bad{"the line ends early"};
        size_t at = 0;
        // The constructor lets no doubled space through, so each space skipped is one word:
        // rest(1) of "vary a 1 2" is "a 1 2".
        for (size_t k = 0; k < i; ++k) at = text_.find(' ', at) + 1;
        return text_.substr(at);
    }
    size_t number() const { return number_; }

private:
    // A copy, because nextText's string is gone once the Line has been made.
    std::string text_;
    size_t number_;
    std::vector<std::string> words_;
};

}  // namespace

// Cuts to 1024 bytes, turns control characters, newlines among them, into '?', and gives "?" for
// an empty name. A second pass changes nothing, so parsePart can test a name by comparing it with
// its own result. It also keeps text quoted in error messages on one line.
std::string mapNameOf(const std::string& path) {
    std::string s = path.substr(0, 1024);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return s.empty() ? "?" : s;
}

// Passes the text through unchanged and continues the hash from the previous call. Hashing piece
// by piece equals one pass over the joined text, which is how parsePart checks it, so the pieces
// must reach the file complete and in the order they were made.
std::string PartWriter::hashed(std::string text) {
    hash_ = fnv1a(hash_, text.data(), text.size());
    return text;
}

std::string PartWriter::begin(const PartHeader& h) {
    // Starts the hash afresh, so begin must come before run and finish.
    hash_ = FNV_START;
    const EnsembleInfo& info = h.info;
    std::string out = std::string(MAGIC) + "\n";
    out += "program " + h.program + " " + h.build + "\n";
    // The name comes last because it may hold spaces; the fixed-width fingerprint before it lets
    // the reader find it by position.
    out += "scenario " + hex64(h.fingerprint) + " " + tableName(info.scenarioName) + "\n";
    out += "runs " + std::to_string(info.list.perCombination) + " " + std::to_string(info.list.firstSeed) + " " +
           std::to_string(info.list.combinations) + "\n";
    for (const Axis& a : info.axes) {
        out += "vary " + a.name;
        for (const std::string& l : a.labels) out += " " + l;
        out += "\n";
    }
    out += "shard " + std::to_string(h.shard.k) + " " + std::to_string(h.shard.m) + "\n";
    out += "map " + hex64(h.mapChecksum) + " " + mapNameOf(h.mapName) + "\n";
    return hashed(std::move(out));
}

// Seven words: run 3 with seed 7, 120 minutes, fire out, 45 acres and 2 structures gives "run 3 7
// 120 1 45 2". The reader wants the rows in the slice's own order, k, k + m and so on.
std::string PartWriter::run(const RunRecord& r) {
    return hashed("run " + std::to_string(r.run) + " " + std::to_string(r.seed) + " " + std::to_string(r.minutes) + " " +
                  (r.fireOut ? "1" : "0") + " " + std::to_string(r.acresBurned) + " " + std::to_string(r.structuresLost) +
                  "\n");
}

// Pixels without a burn are left out, and the rest come in ascending order, which the reader
// insists on.
std::string PartWriter::finish(const BurnCounts& counts) {
    std::string out;
    for (size_t p = 0; p < counts.size(); ++p)
        if (counts[p] != 0) out += "burn " + std::to_string(p) + " " + std::to_string(counts[p]) + "\n";
    // The burn lines must enter the hash before the end line is built from it; the end line itself
    // is not covered.
    out = hashed(std::move(out));
    return out + "end " + hex64(hash_) + "\n";
}

bool parsePart(const std::string& path, const std::string& text, Part& out, std::string& error) {
    // Filled in locally and moved to out at the very end, so a failed parse leaves out as it was.
    Part part;
    part.path = path;
    PartHeader& h = part.header;
    EnsembleInfo& info = h.info;
    // at is the offset of the first unread character, number the line last asked for.
    size_t at = 0, number = 0;
    bool whole = false;  // a fault of the whole file, not of one line
    // The next line, without its newline; every line ends with one.
    auto nextText = [&]() -> std::string {
        // Counted before the checks, so that the message for a file that ends early names the line
        // that was wanted.
        ++number;
        if (at >= text.size()) throw Bad{"the file ends before its end line"};
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) throw Bad{"the last line has no newline"};
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        return line;
    };
    auto next = [&]() { return Line(nextText(), number); };
    try {
        // compare takes a text shorter than the expected one as unequal, so an empty file needs no
        // test of its own.
        if (text.compare(0, std::string(MAGIC).size() + 1, std::string(MAGIC) + "\n") != 0) {
            if (text.compare(0, std::string(MAGIC_STEM).size(), MAGIC_STEM) == 0) {
                const size_t nl = text.find('\n');
                error = path + ": a part file of another format (" +
                        mapNameOf(text.substr(0, std::min<size_t>(nl, 64))) + "); this burnwatch-sim reads \"" + MAGIC +
                        "\": run the slice again with this build";
            } else {
                error = path + ": not a burnwatch-sim part file";
            }
            return false;
        }
        at = std::string(MAGIC).size() + 1;
        number = 1;

        Line program = next();
        program.expect("program", 3);
        if (program.word(1).size() > 64) throw Bad{"the program's version is too long"};
        h.program = program.word(1);
        if (!isHex16(program.word(2))) throw Bad{"the build \"" + mapNameOf(program.word(2).substr(0, 64)) + "\" is not 16 hex digits"};
        h.build = program.word(2);

        // "scenario FINGERPRINT NAME": the name is the rest of the line.
        const std::string scenario = nextText();
        // The digits stand at 9 to 24, the space at 25 and the name from 26, so 27 characters is
        // the shortest line with a name. It is not read as a Line because a name may hold doubled
        // spaces.
        if (scenario.compare(0, 9, "scenario ") != 0 || scenario.size() < 9 + 16 + 2 || scenario[9 + 16] != ' ')
            throw Bad{"expected a \"scenario\" line"};
        const std::string fp = scenario.substr(9, 16);
        if (!isHex16(fp))
            throw Bad{"the scenario's fingerprint \"" + fp + "\" is not 16 hex digits"};
        // The digits were checked first because stoull's own exceptions would get past the handler
        // below, which catches Bad alone.
        h.fingerprint = std::stoull(fp, nullptr, 16);
        info.scenarioName = scenario.substr(9 + 16 + 1);
        if (tableName(info.scenarioName) != info.scenarioName)
            throw Bad{"the scenario's name is not one line of at most 255 characters"};

        Line runs = next();
        runs.expect("runs", 4);
        info.list.perCombination = static_cast<long>(runs.num(1, 1, MAX_RUNS, "the runs per combination"));
        // The upper half of the 64-bit range is left out, so that adding a run's offset in seedOf
        // cannot wrap.
        info.list.firstSeed = runs.num(2, 0, 0x7FFFFFFFFFFFFFFFull, "the first seed");
        info.list.combinations = static_cast<long>(runs.num(3, 1, MAX_COMBINATIONS, "the combinations"));
        // Also bounds the table of runs that PartMerger allocates from this header.
        if (info.list.total() > MAX_RUNS) throw Bad{"more than " + std::to_string(MAX_RUNS) + " runs"};

        long combinations = 1;
        // Read one line ahead: when the loop ends, line holds the first line that is not a vary
        // line, which must be the shard line.
        Line line = next();
        while (line.size() > 0 && line.word(0) == "vary") {
            Vary v;
            std::string why;
            if (!parseVaryText(line.rest(1), v, why)) throw Bad{why};
            for (const Axis& a : info.axes)
                if (a.name == parameterName(v.parameter)) throw Bad{"vary " + a.name + " given twice"};
            // Whatever spellings parseVaryText accepts, only the text PartWriter would produce
            // from the result passes.
            if (line.rest(1) != [&] {
                    std::string canonical = parameterName(v.parameter);
                    for (const std::string& l : v.labels) canonical += " " + l;
                    return canonical;
                }())
                throw Bad{"the vary line is not as the runner writes it"};
            combinations *= static_cast<long>(v.labels.size());
            // Tested after each factor, so the product stays small. With 12 combinations, axes of
            // 3 and 4 values give 3, then 12, and pass; with 10 the second one is refused here.
            if (combinations > info.list.combinations) throw Bad{"the vary lines make more combinations than the runs line says"};
            info.axes.push_back({parameterName(v.parameter), v.labels});
            line = next();
        }
        if (combinations != info.list.combinations) throw Bad{"the vary lines make fewer combinations than the runs line says"};

        line.expect("shard", 3);
        // The number of slices is read before the slice, since it is the slice's upper bound.
        h.shard.m = static_cast<long>(line.num(2, 1, MAX_RUNS, "the number of slices"));
        h.shard.k = static_cast<long>(line.num(1, 1, static_cast<uint64_t>(h.shard.m), "the slice"));

        // "map CHECKSUM NAME": the name is the rest of the line.
        const std::string map = nextText();
        if (map.compare(0, 4, "map ") != 0 || map.size() < 4 + 16 + 2 || map[4 + 16] != ' ') throw Bad{"expected a \"map\" line"};
        if (!isHex16(map.substr(4, 16))) throw Bad{"the map's checksum \"" + map.substr(4, 16) + "\" is not 16 hex digits"};
        h.mapChecksum = std::stoull(map.substr(4, 16), nullptr, 16);
        h.mapName = map.substr(4 + 16 + 1);
        if (mapNameOf(h.mapName) != h.mapName) throw Bad{"the map's name is not one line of at most 1024 characters"};

        // Slice 2/4 of 10 runs holds runs 2, 6 and 10, so 3 rows are expected. A slice number
        // above the total gives 0, and then the range for a burn count is empty and any burn line
        // is refused.
        const long expected = h.shard.runsIn(info.list.total());
        uint64_t acres = 0;
        for (long i = 0; i < expected; ++i) {
            Line r = next();
            if (r.size() > 0 && r.word(0) != "run") throw Bad{"the slice has " + std::to_string(expected) + " runs, here only " + std::to_string(i)};
            r.expect("run", 7);
            RunRecord rec;
            rec.run = static_cast<long>(r.num(1, 1, static_cast<uint64_t>(info.list.total()), "the run"));
            if (rec.run != h.shard.nth(i))
                throw Bad{"run " + std::to_string(rec.run) + " where the slice's run " + std::to_string(h.shard.nth(i)) + " belongs"};
            rec.seed = r.num(2, 0, UINT64_MAX, "the seed");
            // The seed follows from the run number and the header, so a row that belongs to
            // another run list is caught here.
            if (rec.seed != info.list.seedOf(rec.run))
                throw Bad{"run " + std::to_string(rec.run) + " has seed " + std::to_string(rec.seed) + ", not " +
                          std::to_string(info.list.seedOf(rec.run))};
            rec.minutes = static_cast<int32_t>(r.num(3, 0, 100000000, "the minutes"));
            rec.fireOut = r.num(4, 0, 1, "fire out") == 1;
            rec.acresBurned = static_cast<int32_t>(r.num(5, 0, PIXELS, "the acres burned"));
            rec.structuresLost = static_cast<int32_t>(r.num(6, 0, 32767, "the structures lost"));
            acres += static_cast<uint64_t>(rec.acresBurned);
            part.runs.push_back(rec);
        }

        part.counts = noBurns();
        uint64_t counted = 0;
        long lastPixel = -1;
        size_t endAt = 0;
        for (;;) {
            // Remembers where the line about to be read begins, so the hash covers everything
            // before the end line and nothing of it.
            endAt = at;
            Line b = next();
            if (b.size() > 0 && b.word(0) == "end") {
                b.expect("end", 2);
                uint64_t hash = fnv1a(FNV_START, text.data(), endAt);
                if (b.word(1) != hex64(hash)) throw Bad{"the file's hash does not match its end line: it was changed or cut"};
                break;
            }
            if (b.size() > 0 && b.word(0) == "run") throw Bad{"more runs than the slice has (" + std::to_string(expected) + ")"};
            b.expect("burn", 3);
            long pixel = static_cast<long>(b.num(1, 0, PIXELS - 1, "the pixel"));
            // Strictly ascending, starting from -1 so that pixel 0 is allowed; a pixel given twice
            // is refused as well.
            if (pixel <= lastPixel) throw Bad{"pixel " + std::to_string(pixel) + " is out of order"};
            lastPixel = pixel;
            // A pixel can burn in at most as many runs as the slice has.
            uint64_t count = b.num(2, 1, static_cast<uint64_t>(expected), "the count");
            part.counts[static_cast<size_t>(pixel)] = static_cast<uint32_t>(count);
            counted += count;
        }
        // From here on a fault concerns the file, and the handler leaves the line number out.
        whole = true;
        if (at != text.size()) throw Bad{"there is more after the end line"};
        // A pixel burns at most once in a run and counts one acre each time.
        if (counted > acres)
            throw Bad{"the burn counts add up to " + std::to_string(counted) + " pixels, more than the " + std::to_string(acres) +
                      " acres the runs burned"};
    } catch (const Bad& b) {
        error = path + ": " + (whole ? "" : "line " + std::to_string(number) + ": ") + b.what;
        return false;
    }
    out = std::move(part);
    return true;
}

bool readPart(const std::string& path, Part& out, std::string& error) {
    // Read as it comes, up to one byte past the cap: a part is usually far
    // smaller than the cap.
    InputFile in;
    if (!in.open(path)) {
        error = "cannot read " + path + ": " + in.reason();
        return false;
    }
    std::string text;
    char block[1 << 16];
    for (;;) {
        ssize_t n = ::read(in.fd, block, sizeof block);
        // A read interrupted by a signal took nothing, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        text.append(block, static_cast<size_t>(n));
        // Tested after each block, so the text grows past the cap by one block at most; a file of
        // exactly the cap passes.
        if (text.size() > PART_MAX_BYTES) {
            error = "cannot read " + path + ": it has more than " + std::to_string(PART_MAX_BYTES) +
                    " bytes, the most a part file may have";
            return false;
        }
    }
    return parsePart(path, text, out, error);
}

namespace {

// Why two parts cannot be merged, or "" when they can: b against a.
std::string mismatch(const PartHeader& b, const PartHeader& a) {
    // The first difference found is the one reported, so the order runs from the program down to
    // the split.
    if (b.program != a.program)
        return "were written by different versions of burnwatch-sim (" + b.program + ", " + a.program + ")";
    if (b.build != a.build)
        return "were written by different builds of burnwatch-sim " + a.program + " (build " + b.build + ", build " + a.build +
               "): their rules may differ";
    if (b.fingerprint != a.fingerprint || b.info.scenarioName != a.info.scenarioName)
        return "come from different scenarios (" + b.info.scenarioName + " " + hex64(b.fingerprint) + ", " +
               a.info.scenarioName + " " + hex64(a.fingerprint) + ")";
    // Only the checksum decides; the same map read under another name can be merged.
    if (b.mapChecksum != a.mapChecksum)
        return "come from the same scenario on different maps (" + b.mapName + " " + hex64(b.mapChecksum) + ", " + a.mapName +
               " " + hex64(a.mapChecksum) + "): the map differs";
    const RunList& x = b.info.list;
    const RunList& y = a.info.list;
    if (x.perCombination != y.perCombination || x.firstSeed != y.firstSeed || x.combinations != y.combinations)
        return "come from different runs or seeds (" + std::to_string(x.perCombination) + " runs from seed " +
               std::to_string(x.firstSeed) + ", " + std::to_string(y.perCombination) + " runs from seed " +
               std::to_string(y.firstSeed) + ")";
    // The slice numbers themselves may differ, and add checks that none comes twice.
    if (b.shard.m != a.shard.m)
        return "are slices of different splits (" + std::to_string(b.shard.k) + "/" + std::to_string(b.shard.m) + ", " +
               std::to_string(a.shard.k) + "/" + std::to_string(a.shard.m) + ")";
    return "";
}

}  // namespace

// A refused part changes neither the merger nor the part. An accepted one is emptied of its runs
// and counts.
bool PartMerger::add(Part& part, std::string& error) {
    const PartHeader& h = part.header;
    if (!any_) {
        first_.path = part.path;
        first_.header = h;
        // One place for each run of the whole list, found by run number, so the order in which
        // parts arrive does not matter.
        runs_.assign(static_cast<size_t>(h.info.list.total()), RunRecord{});
        counts_ = noBurns();
        // 0 means the slice has not come; otherwise the entry is its part's position in paths_,
        // counted from 1. If the second part added is slice 3/4, entry 2 becomes 2.
        slicePaths_.assign(static_cast<size_t>(h.shard.m), 0);
        any_ = true;
    } else {
        const std::string why = mismatch(h, first_.header);
        if (!why.empty()) {
            error = part.path + " and " + first_.path + " " + why;
            return false;
        }
    }
    uint32_t& seen = slicePaths_[static_cast<size_t>(h.shard.k - 1)];
    if (seen != 0) {
        error = part.path + " and " + paths_[seen - 1] + " are both slice " + std::to_string(h.shard.k) + "/" +
                std::to_string(h.shard.m);
        return false;
    }
    paths_.push_back(part.path);
    seen = static_cast<uint32_t>(paths_.size());
    // Different slices of one split share no run, so no record is overwritten.
    for (const RunRecord& r : part.runs) runs_[static_cast<size_t>(r.run - 1)] = r;
    for (size_t p = 0; p < counts_.size() && p < part.counts.size(); ++p) counts_[p] += part.counts[p];
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<RunRecord>().swap(part.runs);
    BurnCounts().swap(part.counts);
    return true;
}

// Names the first absent slice. A slice without runs must come too: of 3 runs in 5 slices, slices
// 4 and 5 are empty but still required.
bool PartMerger::complete(std::string& error) const {
    if (!any_) {
        error = "no part files";
        return false;
    }
    for (size_t k = 0; k < slicePaths_.size(); ++k)
        if (slicePaths_[k] == 0) {
            error = "slice " + std::to_string(k + 1) + "/" + std::to_string(slicePaths_.size()) + " is missing";
            return false;
        }
    return true;
}

}  // namespace bw::sim
