// burnwatch-sim's command line: one run with its CSV, pictures and GIF; many
// runs and sweeps with their tables and burn-probability pictures; slices of
// the run list written as part files, and the parts merged.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <vector>

#include "ensemble.h"
#include "gif_writer.h"
#include "part_file.h"
#include "replay.h"
#include "scenario.h"
#include "sim.h"
#include "tools/common/tool_args.h"
#include "tools/common/tool_files.h"

#ifndef BURNWATCH_VERSION
#error "BURNWATCH_VERSION is set by the build"
#endif

namespace bw::sim {

namespace {

// Turns the arguments into one of four jobs: a merge of part files, a replayed demo, many runs, or
// a single run. Each job registers the files it reads, plans its outputs in an Outputs object,
// lets the simulation feed them through callbacks, and commits only after the last step has
// succeeded. EnsembleWriter is shared by the many-run job and merge, so both build their tables
// along one path. Wrong usage travels as a thrown Usage up to simMain and becomes exit code 2,
// while other errors return through fail() as 1.
const char* const USAGE =
    "usage: burnwatch-sim SCENARIO [--csv FILE] [--png FILE] [--timelapse N DIR]\n"
    "                     [--gif FILE [--gif-every K] [--gif-scale S]] [--seed S] [--quiet]\n"
    "       burnwatch-sim SCENARIO --runs N [--seed S] [--summary FILE] [--stats FILE]\n"
    "                     [--burn-map FILE] [--burn-grid FILE] [--structures FILE] [--jobs J] [--quiet]\n"
    "       burnwatch-sim SCENARIO --runs N [--seed S] [--shard K/M|auto[/M]] --part FILE [--jobs J] [--quiet]\n"
    "       burnwatch-sim --replay DEMO [--map MAP] [--csv FILE] [--png FILE] [--timelapse N DIR]\n"
    "                     [--gif FILE [--gif-every K] [--gif-scale S]] [--quiet]\n"
    "       burnwatch-sim merge PART|FOLDER... [--parts-from FILE] [--expect-runs N] [--expect-slices M]\n"
    "                     [--map MAP] [--summary FILE] [--stats FILE] [--burn-map FILE]\n"
    "                     [--burn-grid FILE] [--structures FILE] [--quiet]\n"
    "       burnwatch-sim --help | --version\n";

const char* const HELP =
    "\n"
    "Runs a scenario file on the real game without a window (docs/scenarios.md,\n"
    "docs/ensembles.md).\n"
    "\n"
    "One run:\n"
    "  --csv FILE           one row per game minute (- for standard output)\n"
    "  --png FILE           the screen at the end\n"
    "  --timelapse N DIR    the screen at GO and every N game minutes, DIR/frame-MMMMM.png\n"
    "  --gif FILE           the same as an animated GIF, a frame every K minutes\n"
    "  --gif-every K        (default 10)\n"
    "  --gif-scale S        each pixel S x S, 1..4 (default 1)\n"
    "  --seed S             the seed instead of the scenario's seed line\n"
    "\n"
    "Many runs (every combination of the scenario's vary lines, seeds S..S+N-1 each):\n"
    "  --runs N             N runs of each combination, seeds from --seed S (default 1)\n"
    "  --summary FILE       one row per run, then the mean, minimum and maximum\n"
    "  --stats FILE         per combination: mean, sd and 5/50/95 percentiles\n"
    "  --burn-map FILE      the burn probability over the map, a PNG\n"
    "  --burn-grid FILE     the burn probability as an ESRI ASCII grid\n"
    "  --structures FILE    how often each structure was lost\n"
    "  --jobs J             threads, 1..256 (default: one per core)\n"
    "  --shard K/M          only the K-th of M slices of the runs, into --part FILE\n"
    "  --shard auto[/M]     K from SLURM_ARRAY_TASK_ID, JOB_COMPLETION_INDEX + 1 or\n"
    "                       AWS_BATCH_JOB_ARRAY_INDEX + 1; M given, or SLURM_ARRAY_TASK_COUNT\n"
    "  --part FILE          what the outputs need of these runs, for merge\n"
    "\n"
    "A played game (a demo from burnwatch --record, docs/demos.md):\n"
    "  --replay DEMO        plays it again without a window, with the outputs of one run\n"
    "                       (the CSV's first column numbers the simulations: NEW starts one)\n"
    "  --map MAP            the map file instead of the one the demo names\n"
    "\n"
    "merge PART|FOLDER...   the outputs of all slices, the same bytes as one run would give\n"
    "                       (a folder: its *.part files)\n"
    "  --parts-from FILE    the part files named in FILE, one a line\n"
    "  --expect-runs N      fail unless the slices were run with --runs N\n"
    "  --expect-slices M    fail unless the parts are the M slices of M\n"
    "  --map MAP            the map for --burn-map and --structures (default: as the runner found it)\n"
    "  --quiet              no progress and no closing lines\n"
    "\n"
    "Exit codes: 0 done, 1 an error (nothing written, unless the message says what was),\n"
    "2 wrong usage, 128 + N after signal N (130 for Ctrl+C; nothing left behind).\n";

// Wrong usage: one line, exit code 2.
struct Usage {
    // Built from the option's name and the reason, without the program's name or a line end:
    // simMain adds both when it catches the exception.
    std::string what;
};

// Progress on stderr: a bar on a terminal, plain lines otherwise.
class Progress {
public:
    // The test is on descriptor 2, so redirecting standard output alone keeps the bar. The unit's
    // pointer is kept and not copied, so it must outlive the object; the callers pass string
    // literals.
    Progress(bool quiet, const char* unit) : quiet_(quiet), tty_(isatty(2) != 0), unit_(unit) {}
    void show(long done, long total) {
        if (quiet_) return;
        if (tty_) {
            if (total > 0) {
                // The share is cut down to whole marks: 25 of 100 gives 25 * 40 / 100 = 10 marks
                // and 30 blanks. The multiplication comes first, because done / total in whole
                // numbers would stay 0 until the end.
                int width = 40, filled = static_cast<int>(done * width / total);
                // The precision in %.*s cuts both 40-character strings to length, so the bar keeps
                // its width. The carriage return makes the next call overwrite this line.
                std::fprintf(stderr, "\r[%.*s%.*s] %ld/%ld %s", filled, "########################################",
                             width - filled, "                                        ", done, total, unit_);
            } else {
                std::fprintf(stderr, "\r%ld %s", done, unit_);
            }
            std::fflush(stderr);
            // Remembers that the cursor stands at the end of an unfinished line; finish() must end
            // it before another message is printed, or that message would be glued to the bar.
            dirty_ = true;
        } else {
            // About ten lines over the run; every hour when the end is open.
            long stepSize = total > 0 ? std::max(1L, total / 10) : 60;
            // With 250 runs the step is 25 and the lines come at 25, 50 and so on. The test for
            // done == total gives the last line where the total is no multiple: 25 runs have a
            // step of 2 and still end on 25/25.
            if (done % stepSize == 0 || done == total)
                std::fprintf(stderr, "%ld/%s %s\n", done, total > 0 ? std::to_string(total).c_str() : "?", unit_);
        }
    }
    void finish() {
        if (dirty_) std::fprintf(stderr, "\n");
        dirty_ = false;
    }

private:
    bool quiet_, tty_;
    const char* unit_;
    bool dirty_ = false;
};

// Reads a decimal number in lo..hi that fills the whole text. On false, out keeps its old value,
// so callers may pass a variable that holds a default. A null text counts as not a number.
bool wholeNumber(const char* text, long long lo, long long hi, long long& out) {
    // strtoll by itself would skip leading blanks and take a plus sign; the test of the first
    // character refuses both. An empty text is refused here too, since strtoll would report it as
    // 0 with nothing left over.
    if (text == nullptr || *text == 0 || !(*text == '-' || (*text >= '0' && *text <= '9'))) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would make
    // a good number fail.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    // A leftover character refuses texts such as 12x or 0x10, where base 10 stops at the x. A lone
    // minus sign is caught the same way, because strtoll then converts nothing and end stays at
    // the start.
    if (*end != 0 || errno != 0 || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The outputs of a command: files written all or nothing, and at most one
// table to standard output ("-"), held in a temporary file until the others
// are in place and then copied out.
class Outputs {
public:
    // Stands for standard output among the ids of files_. It is positive, so the callers' id >= 0
    // tests hold for it, and it must not equal an id that files_ gives out.
    static constexpr int STDOUT = 1 << 30;
    // A file from tmpfile is deleted when it is closed, so a command that stops early leaves
    // nothing of the table behind.
    ~Outputs() {
        if (stdoutTemp_ != nullptr) std::fclose(stdoutTemp_);
    }
    // Gives direct access for what has no planned id here: registering inputs, making the
    // timelapse folder and putting single frames. They belong to the same set as the planned files
    // and share its commit.
    OutputSet& files() { return files_; }
    // Plans and opens an output; -1 (with error) when refused.
    int plan(const std::string& path, const std::string& label, std::string& error) {
        if (path == "-") {
            // A closed standard output: the temporary file would take its
            // number, and the table would be copied into itself.
            if (::fcntl(1, F_GETFD) < 0) {
                error = "cannot write standard output: it is closed";
                return -1;
            }
            // There is one slot for this file, so a second plan for "-" would replace the first.
            // The option checks in mergeMain and parseOptions refuse more than one dash before
            // anything is planned.
            stdoutTemp_ = std::tmpfile();
            if (stdoutTemp_ == nullptr) {
                error = "cannot write standard output: no temporary file: " + std::string(std::strerror(errno));
                return -1;
            }
            return STDOUT;
        }
        // Planning and opening count as one step for the caller: if the open fails, the id is not
        // handed out and -1 is returned with the reason in error.
        int id = files_.plan(path, label, error);
        return id >= 0 && files_.open(id, error) ? id : -1;
    }
    bool write(int id, const void* data, size_t size, std::string& error) {
        if (id != STDOUT) return files_.write(id, data, size, error);
        // An empty block succeeds without touching data, which can be null for an empty vector.
        // Otherwise a short count from fwrite is the sign of failure.
        if (size == 0 || std::fwrite(data, 1, size, stdoutTemp_) == size) return true;
        error = "cannot write standard output: the temporary file: " + std::string(std::strerror(errno));
        return false;
    }
    bool write(int id, const std::string& text, std::string& error) { return write(id, text.data(), text.size(), error); }
    // The table on standard output first, then the files: when standard
    // output fails, nothing is written. When a file fails after the table
    // went out, the message says so.
    bool commit(std::string& error) {
        if (stdoutTemp_ != nullptr) {
            // The table was written through this same stream, and C demands a repositioning
            // between writing and reading. Without it the copy would also start at the end and
            // find nothing.
            std::rewind(stdoutTemp_);
            char block[65536];
            size_t n;
            bool ok = true;
            while (ok && (n = std::fread(block, 1, sizeof block, stdoutTemp_)) > 0) ok = std::fwrite(block, 1, n, stdout) == n;
            // The flush belongs to the test: stdout is buffered, so a full disk or a closed pipe
            // may show only when the buffer is pushed out. Checking fwrite alone could report
            // success for a table that never arrived.
            if (!ok || std::ferror(stdoutTemp_) || std::fflush(stdout) != 0 || std::ferror(stdout)) {
                // errno can still be 0 when only the stream's error flag is set; EIO then stands
                // in, so that the message does not end in a text that means success.
                error = "cannot write standard output: " + std::string(std::strerror(errno != 0 ? errno : EIO));
                return false;
            }
        }
        if (!files_.commit(error)) {
            if (stdoutTemp_ != nullptr) error += " (the table on standard output was written; no file was)";
            return false;
        }
        return true;
    }

private:
    OutputSet files_;
    std::FILE* stdoutTemp_ = nullptr;
};

// Returns the exit code, so that a caller can print and leave in one statement, return
// fail(error). The message must come without the program's name or a line end.
int fail(const std::string& message) {
    std::fprintf(stderr, "burnwatch-sim: %s\n", shownText(message).c_str());
    return 1;
}

std::string hexOf(uint64_t v) {
    // Holds the 16 digits and the closing zero. The padding keeps the width fixed: 255 becomes
    // 00000000000000ff, so two checksums can be compared by eye.
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// The ensemble's outputs, fed the runs in run order; the same for a run on
// one machine and for a merge of parts.
struct EnsemblePaths {
    std::string summary, stats, burnMap, burnGrid, structures;
    bool any() const { return !summary.empty() || !stats.empty() || !burnMap.empty() || !burnGrid.empty() || !structures.empty(); }
    // The summary and the statistics come from the run records alone. These three are made from
    // the burn counts, so ensembleMain has the counts gathered only when one of them, or a part
    // file, is asked for.
    bool wantCounts() const { return !burnMap.empty() || !burnGrid.empty() || !structures.empty(); }
};

// The order of calls is plan, then add once per run in run order, then finish, and the owner of
// the Outputs commits afterwards. A false from any of them leaves the reason in error and means
// that the commit must not follow.
class EnsembleWriter {
public:
    EnsembleWriter(const EnsembleInfo& info, const EnsemblePaths& paths, Outputs& outputs)
        : info_(info), paths_(paths), outputs_(outputs), tables_(info) {
        // Set before the first add, because statistics() is called in finish(), when the single
        // runs have already gone by. It stays tied to --stats, the one output that calls it.
        tables_.keepValues = !paths.stats.empty();
    }
    bool plan(std::string& error) {
        struct Planned {
            const std::string& path;
            const char* label;
            // Points at the member that receives the id. An output that was not asked for is
            // skipped and keeps its -1, which add() and finish() read as nothing to write.
            int* id;
        } list[] = {{paths_.summary, "the --summary table", &summary_},
                    {paths_.stats, "the --stats table", &stats_},
                    {paths_.burnMap, "the --burn-map picture", &burnMap_},
                    {paths_.burnGrid, "the --burn-grid grid", &burnGrid_},
                    {paths_.structures, "the --structures table", &structures_}};
        for (const Planned& p : list)
            if (!p.path.empty() && (*p.id = outputs_.plan(p.path, p.label, error)) < 0) return false;
        // The header goes out at once because the rows follow as the runs come in; written in
        // finish() it would stand below them.
        return summary_ < 0 || outputs_.write(summary_, tables_.summaryHeader(), error);
    }
    bool add(const RunRecord& r, std::string& error) {
        // The row is made even without --summary, since the same call feeds the tables that the
        // closing rows and the statistics are taken from. Only the writing depends on the id.
        std::string row = tables_.add(r);
        sumBurned_ += r.acresBurned;
        sumLost_ += r.structuresLost;
        return summary_ < 0 || outputs_.write(summary_, row, error);
    }
    bool finish(const BurnCounts& counts, std::string& error) {
        if (summary_ >= 0 && !outputs_.write(summary_, tables_.summaryClosing(), error)) return false;
        if (stats_ >= 0 && !outputs_.write(stats_, tables_.statistics(), error)) return false;
        // The divisor is the number of runs in the whole list, not of one slice. The counts must
        // therefore cover all runs, as they do after a merge or an unsliced run.
        if (burnGrid_ >= 0 && !outputs_.write(burnGrid_, burnGrid(counts, info_.list.total()), error)) return false;
        if (burnMap_ >= 0) {
            std::vector<uint8_t> png = burnMap(counts, info_);
            if (!outputs_.write(burnMap_, png.data(), png.size(), error)) return false;
        }
        if (structures_ >= 0 && !outputs_.write(structures_, structureTable(counts, info_), error)) return false;
        return true;
    }
    // The closing lines on stderr.
    void tell(const BurnCounts* counts) const {
        const double runs = static_cast<double>(info_.list.total());
        std::fprintf(stderr, "%ld runs: %.1f acres burned and %.2f structures lost on average\n", info_.list.total(),
                     static_cast<double>(sumBurned_) / runs, static_cast<double>(sumLost_) / runs);
        // A null pointer means that no counts were gathered, as with --summary alone. The averages
        // above need only the sums kept by add().
        if (counts == nullptr) return;
        std::vector<std::string> most = structuresMostLost(*counts, info_, 5);
        if (most.empty()) return;
        std::string line = "structures lost most often:";
        for (const std::string& m : most) line += " " + m;
        std::fprintf(stderr, "%s\n", line.c_str());
    }

private:
    // These three are references, so the info, the paths and the outputs must outlive the writer.
    // Both callers declare them first in the same function or hold them in their options.
    const EnsembleInfo& info_;
    const EnsemblePaths& paths_;
    Outputs& outputs_;
    EnsembleTables tables_;
    int summary_ = -1, stats_ = -1, burnMap_ = -1, burnGrid_ = -1, structures_ = -1;
    long long sumBurned_ = 0, sumLost_ = 0;
};

// Reduces a result to the values that tables and part files use. The run's place in the list comes
// from the caller, and warnings, errors and pictures are left behind.
RunRecord recordOf(long run, const RunResult& r) {
    RunRecord rec;
    rec.run = run;
    rec.seed = r.seed;
    rec.minutes = r.minutes;
    rec.fireOut = r.fireOut;
    rec.acresBurned = r.acresBurned;
    rec.structuresLost = r.structuresLost;
    return rec;
}

// ---------------------------------------------------------------------------
// merge PART... [outputs]

// The part files an argument of merge names: the file itself, or a
// folder's regular files named *.part (not hidden ones, such as a runner's
// temporary file), in name order.
bool partsOf(const std::string& arg, std::vector<std::string>& paths, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A path that does not exist is no directory either and is passed on as a file name, so its
    // error comes from readPart when it is opened. The error code overload keeps the call from
    // throwing.
    if (!fs::is_directory(arg, ec)) {
        paths.push_back(arg);
        return true;
    }
    std::vector<std::string> found;
    // With an error code, a folder that cannot be opened gives the end iterator and a failed step
    // ends the loop. Both are told apart from a normal end by the check of ec after it.
    for (fs::directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Kept apart from ec, so that an entry whose type cannot be read is passed over instead of
        // ending the scan as a failure of the folder.
        std::error_code kind;
        // The length is tested first because size() - 5 would wrap around for a shorter name. It
        // must exceed 5, so a file named just .part does not count.
        if (name.size() > 5 && name[0] != '.' && name.compare(name.size() - 5, 5, ".part") == 0 && it->is_regular_file(kind))
            found.push_back((fs::path(arg) / name).string());
    }
    if (ec) {
        error = "cannot read the folder " + arg + ": " + ec.message();
        return false;
    }
    if (found.empty()) {
        error = "the folder " + arg + " holds no part files (*.part)";
        return false;
    }
    // A directory is read in no fixed order; sorting makes the order of the parts, and with it
    // which part an error names first, the same each time. Each folder is sorted by itself, so the
    // arguments keep their own order.
    std::sort(found.begin(), found.end());
    paths.insert(paths.end(), found.begin(), found.end());
    return true;
}

// The most a --parts-from list may have: 100,000 names of up to 600 bytes.
constexpr size_t PARTS_LIST_MAX_BYTES = 64u << 20;

// Works in a fixed order: all usage checks, then every part read and added, then the expectations,
// then the map, and only then the outputs. A wrong option or a bad part is thus reported before
// any output is opened.
int mergeMain(const std::vector<std::string>& args) {
    std::vector<std::string> partArgs;
    std::string partsFrom, mapGiven;
    long long expectRuns = 0, expectSlices = 0;
    EnsemblePaths paths;
    bool quiet = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves the loop's index past it, so that it is not read as a
        // part file. The reference a still names the option afterwards, which the second message
        // relies on.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) throw Usage{a + " needs a file name"};
            into = args[++i];
            if (into.empty()) throw Usage{a + " needs a file name, not an empty one"};
        };
        // The lowest value allowed is 1, which leaves 0 free to mean that the expectation was not
        // given.
        auto count = [&](long long& into, long long hi) {
            if (i + 1 >= args.size() || !wholeNumber(args[i + 1].c_str(), 1, hi, into))
                throw Usage{a + " needs a whole number 1.." + std::to_string(hi)};
            ++i;
        };
        if (a == "--summary") value(paths.summary);
        else if (a == "--stats") value(paths.stats);
        else if (a == "--burn-map") value(paths.burnMap);
        else if (a == "--burn-grid") value(paths.burnGrid);
        else if (a == "--structures") value(paths.structures);
        else if (a == "--parts-from") value(partsFrom);
        else if (a == "--map") value(mapGiven);
        else if (a == "--expect-runs") count(expectRuns, MAX_RUNS);
        else if (a == "--expect-slices") count(expectSlices, MAX_RUNS);
        else if (a == "--quiet") quiet = true;
        else if (a.size() > 1 && a[0] == '-') throw Usage{"merge: unknown option " + a};
        else if (a.empty()) throw Usage{"merge: an empty part file name"};
        else partArgs.push_back(a);
    }
    if (partArgs.empty() && partsFrom.empty()) throw Usage{"merge needs one or more part files (or --parts-from FILE)"};
    if (!paths.any()) throw Usage{"merge needs an output: --summary, --stats, --burn-map, --burn-grid or --structures"};
    int dashes = 0;
    // Each comparison adds 0 or 1. The burn map is left out here because a picture may not go to
    // standard output at all, which the next check but one says in its own words.
    for (const std::string* p : {&paths.summary, &paths.stats, &paths.burnGrid, &paths.structures}) dashes += *p == "-";
    if (dashes > 1) throw Usage{"only one table may go to standard output (-)"};
    if (paths.burnMap == "-") throw Usage{"only a table goes to standard output (-), not a picture or a part file"};

    std::string error;
    std::vector<std::string> partPaths;
    for (const std::string& a : partArgs)
        if (!partsOf(a, partPaths, error)) return fail(error);
    if (!partsFrom.empty()) {
        std::vector<uint8_t> list;
        if (!readWholeInput(partsFrom, PARTS_LIST_MAX_BYTES, "a list of part files", list, error)) return fail(error);
        // Cuts the list at its line ends and skips empty lines: a, an empty line and b give two
        // names. The last name counts without a line end too, since the inner loop also stops at
        // the end of the data. Names from the list are added as they are; a folder is not searched
        // here.
        size_t at = 0;
        while (at < list.size()) {
            size_t nl = at;
            while (nl < list.size() && list[nl] != '\n') ++nl;
            if (nl > at) partPaths.emplace_back(list.begin() + static_cast<long>(at), list.begin() + static_cast<long>(nl));
            at = nl + 1;
        }
        // Reached with nothing found only when no parts stood on the command line, since each
        // argument that partsOf accepts adds at least one path.
        if (partPaths.empty()) return fail(partsFrom + " names no part files");
    }

    // Each part read, checked and added to the totals before the next: the
    // memory holds one part at a time, whatever the number of slices.
    PartMerger merger;
    for (const std::string& p : partPaths) {
        Part part;
        if (!readPart(p, part, error) || !merger.add(part, error)) return fail(error);
    }
    // Valid because at least one part has been added: an empty list of paths was refused above.
    // The header is read only, so the map is loaded into a copy of its info further down.
    const PartHeader& header = merger.header();
    if (expectRuns > 0 && header.info.list.perCombination != expectRuns)
        return fail(merger.firstPath() + ": the slices were run with --runs " + std::to_string(header.info.list.perCombination) +
                    ", not the " + std::to_string(expectRuns) + " of --expect-runs");
    if (expectSlices > 0 && header.shard.m != expectSlices)
        return fail(merger.firstPath() + ": a slice of " + std::to_string(header.shard.m) + ", not of the " +
                    std::to_string(expectSlices) + " of --expect-slices");
    // Asked after the expectations, so a set from the wrong batch is named as such rather than as
    // one with missing slices.
    if (!merger.complete(error)) return fail(error);

    // A copy, because the map's bytes are filled in below. The writer keeps a reference to it, so
    // it must stay in place until the closing lines have been printed.
    EnsembleInfo info = header.info;
    Outputs outputs;
    // The map, for the outputs that draw it: the one the parts were run on.
    if (!paths.burnMap.empty() || !paths.structures.empty()) {
        std::string found;
        // An empty text means success; found and the map's bytes are then set. A name given with
        // --map goes before the one recorded in the parts.
        const std::string problem = findMapFile(mapGiven.empty() ? header.mapName : mapGiven, "", found, info.mapBytes);
        if (!problem.empty()) return fail(problem + " (--map MAP gives the map the slices were run on)");
        // The counts belong to places on the map of the runs. On a different map the picture and
        // the structure names would look right and be wrong, so a differing checksum ends the
        // merge.
        if (mapChecksum(info.mapBytes) != header.mapChecksum)
            return fail("the map differs: " + found + " is not the map the slices were run on (" + header.mapName + ", checksum " +
                        hexOf(header.mapChecksum) + "); --map MAP gives that map");
        outputs.files().addInput(found, "the map file, which this merge reads");
    }
    // The inputs are made known before writer.plan(), since planning is the step in which an
    // output path can be refused.
    for (const std::string& p : partPaths) outputs.files().addInput(p, "a part file, which this merge reads");
    EnsembleWriter writer(info, paths, outputs);
    if (!writer.plan(error)) return fail(error);
    // Feeds the stored records through the same add() that a live run uses, which is what lets the
    // tables of a merge match those of one long run.
    for (const RunRecord& r : merger.runs())
        if (!writer.add(r, error)) return fail(error);
    if (!writer.finish(merger.counts(), error) || !outputs.commit(error)) return fail(error);
    if (!quiet) writer.tell(&merger.counts());
    return 0;
}

// ---------------------------------------------------------------------------
// SCENARIO [options]

struct Options {
    std::string scenario, csv, png, framesDir, gif, part;
    std::string replay, map;  // --replay DEMO [--map MAP]
    // A 0 means not given, which works because these options accept no value below 1. The seed
    // needs -1 instead, since 0 is a valid seed.
    long long every = 0, gifEvery = 0, gifScale = 0, seed = -1, runs = 0, jobs = 0;
    Shard shard;
    // Needed beside the shard itself, since a given 1/1 must still be held to the rules for
    // --shard, such as needing --part.
    bool shardGiven = false;
    EnsemblePaths ensemble;
    bool quiet = false;
};

// More threads than this only cost memory: each holds a whole game, and a
// machine's cores are far fewer (the largest nodes of today have 128 to 192
// cores, 256 with two threads each).
constexpr long long MAX_JOBS = 256;

// "--shard auto" or "auto/M": K/M from an array job's index. Slurm numbers
// its tasks as the array says (1-M); a Kubernetes Indexed Job and AWS Batch
// count from 0. M is given, or Slurm's task count.
std::string shardFromEnvironment(const std::string& v) {
    struct Source {
        const char* name;
        // What turns the variable into a slice number from 1: with auto/4, a JOB_COMPLETION_INDEX
        // of 0 becomes 1/4 and 3 becomes 4/4, while 4 would give 5 and is refused.
        long long plus;
    } sources[] = {{"SLURM_ARRAY_TASK_ID", 0}, {"JOB_COMPLETION_INDEX", 1}, {"AWS_BATCH_JOB_ARRAY_INDEX", 1}};
    for (const Source& s : sources) {
        const char* text = std::getenv(s.name);
        // An empty variable counts as unset, so the next source is tried. The first one with a
        // text decides, and a text that is not a number is an error rather than a reason to look
        // further.
        if (text == nullptr || *text == 0) continue;
        long long k = 0;
        if (!wholeNumber(text, 0, MAX_RUNS, k)) throw Usage{"--shard " + v + ": " + s.name + " is \"" + text + "\", not an index"};
        // Skips the five characters of "auto/". Plain auto is shorter, and auto/ has nothing after
        // them; both leave m empty and fall back on the task count.
        std::string m = v.size() > 5 ? v.substr(5) : "";
        if (m.empty()) {
            const char* count = std::getenv("SLURM_ARRAY_TASK_COUNT");
            // The task count is believed only when the index came from Slurm too; paired with
            // another system's index it would describe a different array.
            if (std::string(s.name) != "SLURM_ARRAY_TASK_ID" || count == nullptr || *count == 0)
                throw Usage{"--shard auto: give the number of slices, --shard auto/M"};
            m = count;
        }
        long long mm = 0;
        if (!wholeNumber(m.c_str(), 1, MAX_RUNS, mm)) throw Usage{"--shard " + v + ": M \"" + m + "\" is not 1.." + std::to_string(MAX_RUNS)};
        if (k + s.plus < 1 || k + s.plus > mm)
            throw Usage{"--shard " + v + ": " + s.name + " " + text + " gives slice " + std::to_string(k + s.plus) +
                        ", not one of 1.." + std::to_string(mm)};
        // Returned as text in the form K/M, so that parseOptions reads it with the same code as a
        // slice typed by hand.
        return std::to_string(k + s.plus) + "/" + std::to_string(mm);
    }
    throw Usage{"--shard " + v + ": no array index in the environment (SLURM_ARRAY_TASK_ID, JOB_COMPLETION_INDEX or "
                "AWS_BATCH_JOB_ARRAY_INDEX)"};
}

// Reads all arguments first and checks the combinations afterwards, so the order of the options
// does not matter. Apart from the environment read for --shard auto, it depends on args alone and
// opens no file.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Returns a pointer into args and steps over the argument it used. Callers copy the text
        // into a string at once or parse it within the same statement.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= args.size()) throw Usage{a + " needs " + what};
            if (args[i + 1].empty()) throw Usage{a + " needs " + what + ", not an empty one"};
            return args[++i].c_str();
        };
        auto count = [&](long long lo, long long hi, const std::string& what) {
            long long v = 0;
            if (!wholeNumber(value("a number"), lo, hi, v)) throw Usage{a + ": " + what};
            return v;
        };
        if (a == "--csv") o.csv = value("a file name");
        else if (a == "--png") o.png = value("a file name");
        else if (a == "--timelapse") {
            // This option takes two arguments: count() moves the index past N, and value() then
            // finds the folder. The two statements must stay in this order.
            o.every = count(1, 1000000, "N must be a whole number of game minutes, 1 or more");
            o.framesDir = value("a folder");
        } else if (a == "--gif") o.gif = value("a file name");
        else if (a == "--gif-every") o.gifEvery = count(1, 1000000, "K must be a whole number of game minutes, 1 or more");
        else if (a == "--gif-scale") o.gifScale = count(1, GIF_MAX_SCALE, "S must be 1.." + std::to_string(GIF_MAX_SCALE));
        else if (a == "--seed") o.seed = count(0, 0x7FFFFFFFFFFFFFFFll, "not a whole number 0..9223372036854775807");
        else if (a == "--runs") o.runs = count(1, 100000, "a whole number 1..100000");
        else if (a == "--jobs") o.jobs = count(1, MAX_JOBS, "a whole number 1.." + std::to_string(MAX_JOBS));
        else if (a == "--summary") o.ensemble.summary = value("a file name");
        else if (a == "--stats") o.ensemble.stats = value("a file name");
        else if (a == "--burn-map") o.ensemble.burnMap = value("a file name");
        else if (a == "--burn-grid") o.ensemble.burnGrid = value("a file name");
        else if (a == "--structures") o.ensemble.structures = value("a file name");
        else if (a == "--part") o.part = value("a file name");
        else if (a == "--shard") {
            std::string v = value("K/M");
            // rfind with position 0 can match only at the start, so it is a test for the prefix.
            // The result replaces v and passes through the checks below like a typed value.
            if (v == "auto" || v.rfind("auto/", 0) == 0) v = shardFromEnvironment(v);
            size_t slash = v.find('/');
            long long k = 0, m = 0;
            // Both numbers are read with a lower limit of 0 and compared afterwards, so 0/4, 5/4
            // and 3/0 all end in the one message that explains the form. 3/8 gives k = 3 and m =
            // 8.
            if (slash == std::string::npos || !wholeNumber(v.substr(0, slash).c_str(), 0, MAX_RUNS, k) ||
                !wholeNumber(v.substr(slash + 1).c_str(), 0, MAX_RUNS, m) || m < 1 || k < 1 || k > m)
                throw Usage{"--shard " + v + ": expected K/M, the K-th of M slices, 1 <= K <= M <= " + std::to_string(MAX_RUNS)};
            o.shard = {static_cast<long>(k), static_cast<long>(m)};
            o.shardGiven = true;
        } else if (a == "--replay") o.replay = value("a demo file");
        else if (a == "--map") o.map = value("a map file");
        else if (a == "--quiet") o.quiet = true;
        else if (a.size() > 1 && a[0] == '-') throw Usage{"unknown option " + a};
        else if (a.empty()) throw Usage{"an empty scenario file name"};
        else if (o.scenario.empty()) o.scenario = a;
        else throw Usage{"one scenario file only (" + o.scenario + ", " + a + ")"};
    }
    if (!o.replay.empty()) {
        if (!o.scenario.empty()) throw Usage{"--replay plays a demo, not a scenario (" + o.scenario + ")"};
        // Each test uses the field's value for not given, so a seed of 0 is noticed here as well.
        if (o.runs > 0 || o.seed >= 0 || o.jobs > 0 || o.ensemble.any() || !o.part.empty() || o.shardGiven)
            throw Usage{"--runs, --seed, --jobs, --shard, --part, --summary, --stats, --burn-map, --burn-grid and "
                        "--structures go with a scenario, not with --replay"};
    } else {
        if (!o.map.empty()) throw Usage{"--map goes with --replay DEMO (a scenario names its map in its map line)"};
        if (o.scenario.empty()) throw Usage{"no scenario file"};
    }
    // True if any output of a single game is asked for. These show one course of events, so they
    // are refused together with --runs below.
    const bool single = !o.csv.empty() || !o.png.empty() || !o.framesDir.empty() || !o.gif.empty();
    if ((o.gifEvery != 0 || o.gifScale != 0) && o.gif.empty()) throw Usage{"--gif-every and --gif-scale go with --gif FILE"};
    if (o.runs > 0) {
        if (single) throw Usage{"--csv, --png, --timelapse and --gif go with a single run, not with --runs"};
        // A part holds the raw material for every table, and tables made beside it from one slice
        // would cover only some of the runs.
        if (!o.part.empty() && o.ensemble.any())
            throw Usage{"--part goes alone: burnwatch-sim merge makes the tables and pictures from the parts"};
        if (o.shardGiven && o.part.empty()) throw Usage{"--shard K/M needs --part FILE"};
        if (o.part.empty() && !o.ensemble.any())
            throw Usage{"--runs needs an output: --summary, --stats, --burn-map, --burn-grid, --structures or --part"};
    } else {
        if (o.ensemble.any() || !o.part.empty() || o.shardGiven)
            throw Usage{"--summary, --stats, --burn-map, --burn-grid, --structures, --part and --shard go with --runs N"};
    }
    const std::string* toStdout[] = {&o.csv, &o.ensemble.summary, &o.ensemble.stats, &o.ensemble.burnGrid, &o.ensemble.structures};
    int dashes = 0;
    // Counts over all five table options, although some of them cannot occur together by now; the
    // sum stays right either way.
    for (const std::string* p : toStdout) dashes += *p == "-";
    if (dashes > 1) throw Usage{"only one table may go to standard output (-)"};
    for (const std::string* p : {&o.png, &o.gif, &o.ensemble.burnMap, &o.part})
        if (*p == "-") throw Usage{"only a table goes to standard output (-), not a picture or a part file"};
    return o;
}

// Plans every output, takes the runs one at a time in the callback, then adds what needs all of
// them, and commits. Both limits at the top are checked before any output is opened, and they
// throw Usage because they follow from the options.
int ensembleMain(const Options& o, const Scenario& scenario) {
    std::string error;
    RunList list;
    list.perCombination = static_cast<long>(o.runs);
    // Without --seed the many runs start at 1; the seed line of the scenario is used by singleMain
    // only. With --runs 3 --seed 7 each combination gets the seeds 7, 8 and 9.
    list.firstSeed = o.seed >= 0 ? static_cast<uint64_t>(o.seed) : 1;
    list.combinations = combinationCount(scenario);
    if (list.total() > MAX_RUNS)
        throw Usage{"--runs " + std::to_string(o.runs) + " of " + std::to_string(list.combinations) + " combinations makes " +
                    std::to_string(list.total()) + " runs, more than " + std::to_string(MAX_RUNS)};
    // Written as a subtraction so that the test itself cannot wrap around: perCombination is at
    // most 100,000, so the right side stays large and positive.
    if (list.firstSeed > 0x7FFFFFFFFFFFFFFFull - static_cast<uint64_t>(list.perCombination))
        throw Usage{"--seed " + std::to_string(o.seed) + ": the seeds of --runs " + std::to_string(o.runs) + " run out of range"};
    EnsembleInfo info{tableName(o.scenario), list, axesOf(scenario), scenario.mapBytes};

    Outputs outputs;
    outputs.files().addInput(o.scenario, "the scenario file, which this run reads");
    outputs.files().addInput(scenario.mapPath, "the map file, which this run reads");
    EnsembleWriter writer(info, o.ensemble, outputs);
    if (!writer.plan(error)) return fail(error);
    // Stays -1 without --part and is tested as part >= 0 from here on, in the same way as the ids
    // inside the writer.
    int part = -1;
    PartWriter partText;
    if (!o.part.empty()) {
        if ((part = outputs.plan(o.part, "the --part file", error)) < 0) return fail(error);
        PartHeader header;
        header.program = BURNWATCH_VERSION;
        header.fingerprint = scenario.textFingerprint;
        header.info = info;
        header.shard = o.shard;
        header.mapChecksum = scenario.mapChecksum;
        header.mapName = scenario.mapPath;
        // The header goes in before the first run, because the callback adds the records to the
        // same file as they are taken.
        if (!outputs.write(part, partText.begin(header), error)) return fail(error);
    }
    // A part always needs the counts, since it cannot know which outputs a later merge will be
    // asked for.
    const bool wantCounts = part >= 0 || o.ensemble.wantCounts();
    BurnCounts counts;

    // failed means that the outputs must not be committed; cannotWrite also means that going on is
    // pointless. A run that went wrong sets only the first, so the two lead to different ends
    // below.
    bool failed = false, cannotWrite = false;
    Progress bar(o.quiet, "runs");
    // The runs of this slice only, so the bar reaches its end although the list may be many times
    // longer.
    const long mine = o.shard.runsIn(list.total());
    long done = 0;
    runEnsemble(scenario, list, o.shard, static_cast<int>(o.jobs), wantCounts ? &counts : nullptr,
                [&](long run, const RunResult& r) {
                    // A lambda, so the text is built only for a run that has something to report.
                    // Combinations are counted from 0 inside and shown from 1, and they are named
                    // only when there is more than one.
                    auto name = [&] {
                        std::string n = o.scenario + ": ";
                        if (list.combinations > 1) n += "combination " + std::to_string(list.combinationOf(run) + 1) + ", ";
                        return n + "seed " + std::to_string(r.seed) + ": ";
                    };
                    for (const std::string& w : r.warnings) std::fprintf(stderr, "burnwatch-sim: %s\n", shownText(name() + w).c_str());
                    if (!r.ok) {
                        failed = true;
                        std::fprintf(stderr, "burnwatch-sim: %s\n", shownText(name() + r.error).c_str());
                    }
                    bar.show(++done, mine);
                    // From the first failure on no record is added, not even of a good run: the
                    // tables would have a gap, and they will not be committed anyway.
                    if (failed) return true;  // the other runs still run, to report theirs
                    RunRecord rec = recordOf(run, r);
                    // The first failed write ends the chain, so error keeps the reason that
                    // belongs to it.
                    cannotWrite = !writer.add(rec, error) || (part >= 0 && !outputs.write(part, partText.run(rec), error));
                    failed = cannotWrite;
                    return !cannotWrite;
                });
    bar.finish();
    // Tested before failed, which is set in this case too. The reason for a failed write has not
    // been printed yet, while failed runs have already reported themselves in the callback.
    if (cannotWrite) return fail(error);
    if (failed) return 1;
    // Puts a usable set of counts in place when the runs left none, because the grid, the picture,
    // the structure table and the end of the part are all made from it.
    if (wantCounts && counts.empty()) counts = noBurns();
    if (!writer.finish(counts, error)) return fail(error);
    if (part >= 0 && !outputs.write(part, partText.finish(counts), error)) return fail(error);
    if (!outputs.commit(error)) return fail(error);
    // No closing lines for a part: tell() divides by the runs of the whole list, so the sums of
    // one slice would give averages that are too low.
    if (!o.quiet && part < 0) writer.tell(wantCounts ? &counts : nullptr);
    return 0;
}

// A timelapse frame written into the --frames folder under name; false
// (with the reason in error) when it cannot be.
bool putFrame(const Options& o, Outputs& outputs, const char* name, const std::vector<uint8_t>& frame,
              std::string& error) {
    // back() needs a text that is not empty, which parseOptions ensures for --timelapse. A slash
    // is added only if missing, so out and out/ both give out/frame-00010.png.
    std::string path = o.framesDir + (o.framesDir.back() == '/' ? "" : "/") + name;
    return outputs.files().put(path, "a timelapse frame", frame, error);
}

// The --gif animation, written to its temporary file as the frames come:
// the writer (none without --gif), how many game minutes apart its frames
// are, and what takes each frame (false once it cannot be written, with the
// reason in error and cannotWrite set).
struct GifOutput {
    std::unique_ptr<GifWriter> writer;
    int every = 0;
    std::function<bool(const uint8_t* indices)> take;
};

// Without a planned GIF the writer and take stay empty, and the callers test writer before using
// either. The lambdas hold references to the options, outputs, error and flag, so all of these
// must live until the GIF is finished.
GifOutput gifOutput(const Options& o, Outputs& outputs, int gifId, std::string& error, bool& cannotWrite) {
    GifOutput gif;
    if (gifId < 0) return gif;
    gif.writer = std::make_unique<GifWriter>(o.gifScale > 0 ? static_cast<int>(o.gifScale) : 1,
                                             [&outputs, gifId, &error](const uint8_t* bytes, size_t size) {
                                                 return outputs.write(gifId, bytes, size, error);
                                             });
    gif.every = o.gifEvery > 0 ? static_cast<int>(o.gifEvery) : 10;
    // take holds this plain pointer because the unique_ptr itself moves to the caller. The
    // writer's address stays the same through the move, so the pointer is good as long as the
    // GifOutput lives.
    GifWriter* writer = gif.writer.get();
    gif.take = [writer, &o, &error, &cannotWrite](const uint8_t* indices) {
        if (writer->frame(indices)) return true;
        // This exact text is left alone, so that error keeps the more precise reason that
        // outputs.write() may have put there through the callback. Other reasons come from the
        // writer and need the file's name in front.
        if (writer->error() != "cannot be written") error = "cannot write " + o.gif + ": " + writer->error();
        cannotWrite = true;
        return false;
    };
    return gif;
}

// The GIF's last bytes; false with the reason in error.
bool finishGif(const Options& o, GifOutput& gif, std::string& error) {
    // No GIF asked for counts as success, so both callers can call this without a test of their
    // own. It must come before the commit, since it writes the end of the file.
    if (!gif.writer || gif.writer->finish()) return true;
    if (gif.writer->error() != "cannot be written") error = "cannot write " + o.gif + ": " + gif.writer->error();
    return false;
}

// Runs one game with outputs that are written while it goes on, then writes the final picture and
// the end of the GIF, and commits. An early return drops outputs without committing them.
int singleMain(const Options& o, const Scenario& scenario) {
    std::string error;
    Outputs outputs;
    outputs.files().addInput(o.scenario, "the scenario file, which this run reads");
    outputs.files().addInput(scenario.mapPath, "the map file, which this run reads");

    // The timelapse folder first: the other outputs may go into it.
    if (!o.framesDir.empty() && !outputs.files().makeFolder(o.framesDir, error)) return fail(error);
    const int csv = o.csv.empty() ? -1 : outputs.plan(o.csv, "the --csv table", error);
    if (!o.csv.empty() && csv < 0) return fail(error);
    const int png = o.png.empty() ? -1 : outputs.plan(o.png, "the --png picture", error);
    if (!o.png.empty() && png < 0) return fail(error);
    const int gifId = o.gif.empty() ? -1 : outputs.plan(o.gif, "the --gif animation", error);
    if (!o.gif.empty() && gifId < 0) return fail(error);

    uint64_t runSeed = o.seed >= 0 ? static_cast<uint64_t>(o.seed) : scenario.seed;
    Progress bar(o.quiet, "game minutes");
    RunSettings settings;
    settings.timelapseEvery = static_cast<int>(o.every);
    // The picture shows the end of the game, so it comes back in the result and is written after
    // the run, unlike the CSV and the frames, which pass through the callbacks.
    settings.wantPng = png >= 0;
    settings.wantCsv = csv >= 0;
    settings.progress = [&](int minute, int stop) { bar.show(minute, stop); };
    // The CSV, the frames and the GIF go to their temporary files as they come.
    bool cannotWrite = false;
    settings.onCsv = [&](const std::string& text) {
        // Set on each call; the false returned after a failed write asks the run to stop, and the
        // flag tells afterwards why it did.
        cannotWrite = !outputs.write(csv, text, error);
        return !cannotWrite;
    };
    settings.onFrame = [&](int minute, const std::vector<uint8_t>& frame) {
        char name[32];
        // Five digits keep the frames in time order when sorted by name: minute 90 is
        // frame-00090.png and comes before frame-00100.png. The buffer has room for an int of any
        // length.
        std::snprintf(name, sizeof name, "frame-%05d.png", minute);
        cannotWrite = !putFrame(o, outputs, name, frame, error);
        return !cannotWrite;
    };
    GifOutput gif = gifOutput(o, outputs, gifId, error, cannotWrite);
    // take is an empty function without a writer, and calling it would throw, so the callback is
    // set only when there is a GIF. It refers to gif, which must therefore outlive the run.
    if (gif.writer) {
        settings.gifEvery = gif.every;
        settings.onGifFrame = [&](int, const uint8_t* indices) { return gif.take(indices); };
    }
    RunResult r = runScenario(scenario, runSeed, settings);
    bar.finish();
    for (const std::string& w : r.warnings) std::fprintf(stderr, "burnwatch-sim: %s\n", shownText(o.scenario + ": " + w).c_str());
    // Comes before the test of r.ok, because a run stopped by a failed write may not count as ok,
    // and the reason to show is the one in error.
    if (cannotWrite) return fail(error);
    if (!r.ok) return fail(o.scenario + ": " + r.error);
    if (png >= 0 && !outputs.write(png, r.png.data(), r.png.size(), error)) return fail(error);
    if (!finishGif(o, gif, error)) return fail(error);
    // The last step that can fail. The closing line comes after it, so the figures are not
    // reported for outputs that did not make it.
    if (!outputs.commit(error)) return fail(error);
    if (!o.quiet)
        std::fprintf(stderr, "%d game minutes%s: %d acres burned, %d on fire, %d structures lost\n", r.minutes,
                     r.fireOut ? " (FIRE OUT)" : "", r.acresBurned, r.acresOnFire, r.structuresLost);
    return 0;
}

// ---------------------------------------------------------------------------
// --replay DEMO [outputs]

int replayMain(const Options& o) {
    // Follows the same steps as singleMain, but the map is looked up first, as its path has to be
    // known as an input before the outputs are planned.
    std::string error, mapPath;
    if (!findReplayMap(o.replay, o.map, mapPath, error)) return fail(error);
    Outputs outputs;
    outputs.files().addInput(o.replay, "the demo, which this replay reads");
    outputs.files().addInput(mapPath, "the map file, which this replay reads");

    // The timelapse folder first: the other outputs may go into it.
    if (!o.framesDir.empty() && !outputs.files().makeFolder(o.framesDir, error)) return fail(error);
    const int csv = o.csv.empty() ? -1 : outputs.plan(o.csv, "the --csv table", error);
    if (!o.csv.empty() && csv < 0) return fail(error);
    const int png = o.png.empty() ? -1 : outputs.plan(o.png, "the --png picture", error);
    if (!o.png.empty() && png < 0) return fail(error);
    const int gifId = o.gif.empty() ? -1 : outputs.plan(o.gif, "the --gif animation", error);
    if (!o.gif.empty() && gifId < 0) return fail(error);

    Progress bar(o.quiet, "thousand passes");
    ReplaySettings settings;
    settings.timelapseEvery = static_cast<int>(o.every);
    settings.wantCsv = csv >= 0;
    settings.progress = [&](uint64_t passes, uint64_t total) {
        // Shown in thousands: 250,000 passes count as 250. A total below 1000 becomes 0, which
        // show() treats as an open end.
        bar.show(static_cast<long>(passes / 1000), static_cast<long>(total / 1000));
    };
    bool cannotWrite = false;
    settings.onCsv = [&](const std::string& text) {
        cannotWrite = !outputs.write(csv, text, error);
        return !cannotWrite;
    };
    settings.onFrame = [&](int game, int minute, const std::vector<uint8_t>& frame) {
        char name[40];
        // The number of the simulation is part of the name because one demo can start several, and
        // the same minute of two of them would otherwise give the same file.
        std::snprintf(name, sizeof name, "frame-%02d-%05d.png", game, minute);
        cannotWrite = !putFrame(o, outputs, name, frame, error);
        return !cannotWrite;
    };
    GifOutput gif = gifOutput(o, outputs, gifId, error, cannotWrite);
    if (gif.writer) {
        settings.gifEvery = gif.every;
        settings.onGifFrame = [&](int, int, const uint8_t* indices) { return gif.take(indices); };
    }
    ReplayResult r = replayDemo(o.replay, mapPath, settings);
    bar.finish();
    if (cannotWrite || r.outputFailed) return fail(error);
    if (!r.ok) return fail(r.error);
    if (png >= 0 && !outputs.write(png, r.png.data(), r.png.size(), error)) return fail(error);
    if (!finishGif(o, gif, error)) return fail(error);
    if (!outputs.commit(error)) return fail(error);
    // What the outputs hold is said even with --quiet: a recording that
    // ended mid-game gives them up to its last recorded pass.
    if (!r.endedEarly.empty()) std::fprintf(stderr, "burnwatch-sim: %s\n", shownText(r.endedEarly).c_str());
    // With no simulation started there are no figures for a last one, so only the passes are told.
    if (!o.quiet) {
        if (r.games == 0)
            std::fprintf(stderr, "%llu passes, no simulation started\n", static_cast<unsigned long long>(r.passes));
        else
            std::fprintf(stderr, "%llu passes, %d simulation%s; the last: %d game minutes%s: %d acres burned, %d on fire, %d structures lost\n",
                         static_cast<unsigned long long>(r.passes), r.games, r.games == 1 ? "" : "s", r.minutes,
                         r.fireOut ? " (FIRE OUT)" : "", r.acresBurned, r.acresOnFire, r.structuresLost);
    }
    return 0;
}

}  // namespace

int simMain(int argc, const char* const* argv) {
    // A result of 0 or more is the exit code of an answered --help or --version; a negative one
    // means that neither was asked for and the work goes on.
    int answered = answerHelpOrVersion(argc, argv, "burnwatch-sim", std::string(USAGE) + HELP + installedDocsText("burnwatch-sim", 1));
    if (answered >= 0) return answered;
    const std::vector<std::string> args = splitOptionValues(
        argc, argv, {"--csv", "--png", "--timelapse", "--gif", "--gif-every", "--gif-scale", "--seed", "--runs", "--jobs",
                     "--summary", "--stats", "--burn-map", "--burn-grid", "--structures", "--part", "--shard", "--replay",
                     "--map"});
    try {
        // merge counts only as the first argument, and it is removed before the rest is parsed. A
        // scenario file of that name can still be given as ./merge.
        if (!args.empty() && args[0] == "merge") return mergeMain(std::vector<std::string>(args.begin() + 1, args.end()));
        Options o = parseOptions(args);
        // Decided before a scenario is loaded, since a replay has none: parseOptions refuses the
        // two together.
        if (!o.replay.empty()) return replayMain(o);
        Scenario scenario;
        std::string error;
        if (!loadScenario(o.scenario, scenario, error)) return fail(error);
        if (o.runs > 0) return ensembleMain(o, scenario);
        // A single run has no way to choose among the combinations, so it is refused instead of
        // taking one of them silently. With --runs the branch above has already left.
        if (!scenario.varies.empty())
            throw Usage{o.scenario + " varies " + parameterName(scenario.varies[0].parameter) + " (line " +
                        std::to_string(scenario.varies[0].line) + "): run its combinations with --runs N"};
        return singleMain(o, scenario);
    } catch (const Usage& u) {
        // The unwinding has destroyed the Outputs of the job by now, if there was one, so no
        // temporary table is left open when the message is printed.
        std::fprintf(stderr, "burnwatch-sim: %s (burnwatch-sim --help shows the usage)\n", shownText(u.what).c_str());
        return 2;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "burnwatch-sim: out of memory\n");
        return 1;
    }
}

}  // namespace bw::sim
