/*
 * Runs one shard of a scenario's run list on several threads and turns the outcomes into CSV
 * tables, a burn grid, a heat map and lists of lost structures. runEnsemble passes each result to
 * the caller in run order and adds the burned pixels to a BurnCounts, which is indexed y * width +
 * x. EnsembleTables is fed one RunRecord per run and builds the summary line by line, while its
 * closing rows and statistics come from what add() has gathered by then. The burn functions at the
 * end divide the finished counts by the number of runs, and those taking an EnsembleInfo use the
 * whole list's total, so the counts must cover the whole list, not just one shard.
 */
#include "ensemble.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "batch.h"
#include "map/terrain.h"
#include "platform/palette.h"
#include "tools/common/png_encode.h"
#include "ui/colours.h"
#include "ui/surface.h"

namespace bw::sim {

namespace {

constexpr size_t SCREEN_PIXELS = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT;

// Whole numbers as they are, others with two decimals.
std::string number(double v) {
    // 12.0 becomes "12" and 2.5 becomes "2.50"; the round trip through long long tells the two
    // cases apart.
    char text[48];
    if (v == static_cast<double>(static_cast<long long>(v)))
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
    else
        std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// count / runs with up to six decimals, no trailing zeros: "0", "0.25", "1".
std::string fraction(uint64_t count, long runs) {
    // These two returns settle none and all, so the formatting below sees only values strictly
    // between 0 and 1. With up to MAX_RUNS runs the smallest of these is 0.000001, which six
    // decimals still show.
    if (count == 0 || runs <= 0) return "0";
    if (count >= static_cast<uint64_t>(runs)) return "1";
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(count) / static_cast<double>(runs));
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    // The zeros are stripped first, "0.250000" to "0.25". A point is left at the end only when the
    // value rounded to a whole number, which takes more runs than MAX_RUNS.
    if (s.back() == '.') s.pop_back();
    return s;
}

// Linear between the two nearest ranks of the sorted values.
double percentile(const std::vector<int32_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    // h is a fractional rank counted from 0. For the two values 10 and 20 and p = 0.05, h is 0.05
    // and the result 10.5. The caller must have sorted the values.
    double h = p * static_cast<double>(sorted.size() - 1);
    size_t lo = static_cast<size_t>(std::floor(h));
    // With a single value, or with p = 1, there is no next rank, so hi stays on the last one.
    size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

// The mean, the sample standard deviation (0 for one run) and the 5th, 50th
// and 95th percentiles.
std::string describe(std::vector<int32_t> values) {
    // The values come as a copy because they are sorted below. The result is five CSV cells in the
    // order of the statistics header: 2 and 4 give "3,1.41,2.10,3,3.90". An empty list gives five
    // zeros.
    double sum = 0;
    for (int32_t v : values) sum += v;
    double n = static_cast<double>(values.size());
    double mean = values.empty() ? 0 : sum / n;
    double squares = 0;
    for (int32_t v : values) squares += (v - mean) * (v - mean);
    double sd = values.size() > 1 ? std::sqrt(squares / (n - 1)) : 0;
    std::sort(values.begin(), values.end());
    return number(mean) + "," + number(sd) + "," + number(percentile(values, 0.05)) + "," +
           number(percentile(values, 0.50)) + "," + number(percentile(values, 0.95));
}

// The number of values on each axis, which valueIndex takes to split a combination number into one
// value per axis.
std::vector<size_t> sizesOf(const std::vector<Axis>& axes) {
    std::vector<size_t> sizes;
    for (const Axis& a : axes) sizes.push_back(a.labels.size());
    return sizes;
}

// Scanning by index yields the structures from top to bottom and left to right, the order that the
// loss table and the ties in structuresMostLost keep.
std::vector<uint32_t> structurePixels(const std::vector<uint8_t>& terrain) {
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i < terrain.size(); ++i)
        if (terrain[i] == MAGENTA) pixels.push_back(static_cast<uint32_t>(i));
    return pixels;
}

}  // namespace

std::string tableName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string s = (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, 255);
    // The cast matters where char is signed: bytes from 128 up, as in UTF-8 names, would be
    // negative there and turn into '?'.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return s.empty() ? "?" : s;
}

// Axis k stands for sc.varies[k]; the tables look labels up by that position, so the order must
// not change.
std::vector<Axis> axesOf(const Scenario& sc) {
    std::vector<Axis> axes;
    for (const Vary& v : sc.varies) axes.push_back({parameterName(v.parameter), v.labels});
    return axes;
}

BurnCounts noBurns() { return BurnCounts(SCREEN_PIXELS, 0); }

bool runEnsemble(const Scenario& sc, const RunList& list, const Shard& shard, int jobs, BurnCounts* counts,
                 const std::function<bool(long run, const RunResult& result)>& take) {
    // Below, i counts the shard's own runs from 0 and shard.nth(i) is the number in the whole
    // list. Shard 2 of 3 over 10 runs has n = 3 and holds runs 2, 5 and 8. n is 0 when the list is
    // shorter than k.
    const long n = shard.runsIn(list.total());
    const int threads = threadsFor(jobs, n);
    RunSettings settings;
    settings.wantPng = false;
    settings.wantCsv = false;
    settings.wantBurned = counts != nullptr;
    // Each thread counts the pixels of its own runs; the sums are added up
    // at the end, in any order, to the same totals.
    std::vector<BurnCounts> perThread(counts != nullptr ? static_cast<size_t>(threads) : 0);
    // The first function does the work on the threads, the second delivers in order. Pixels are
    // counted in the first, before take sees the run, so after a false return the counts can
    // include runs that take never accepted.
    bool all = runInOrder<RunResult>(
        n, threads,
        [&](long i, int thread) {
            const long run = shard.nth(i);
            RunResult r = runScenario(sc, startFor(sc, list.combinationOf(run)), list.seedOf(run), settings);
            if (counts != nullptr) {
                BurnCounts& mine = perThread[static_cast<size_t>(thread)];
                // The array is made on a thread's first run, so a thread that gets none costs no
                // memory. perThread itself is never resized while threads run, and each touches
                // only its own element, so no lock is needed.
                if (mine.empty()) mine = noBurns();
                for (uint32_t pixel : r.burned) ++mine[pixel];
                // Swapping with an empty vector gives the memory back, where clear() would keep
                // it. Results waiting for their turn then don't hold pixel lists.
                std::vector<uint32_t>().swap(r.burned);
            }
            return r;
        },
        [&](long i, const RunResult& r) { return take(shard.nth(i), r); });
    if (counts != nullptr) {
        // Counts of the right size are added to, so a caller can gather several shards in one
        // vector. Any other size, such as a new empty vector, starts from zero.
        if (counts->size() != SCREEN_PIXELS) *counts = noBurns();
        for (const BurnCounts& mine : perThread)
            for (size_t p = 0; p < mine.size(); ++p) (*counts)[p] += mine[p];
    }
    return all;
}

// ---------------------------------------------------------------------------
// The tables.

void EnsembleTables::Stats::add(double v) {
    // The first value sets both ends, since the initial 0 would otherwise remain the minimum of
    // positive values. n must be raised last because both tests need its old value.
    if (n == 0 || v < min) min = v;
    if (n == 0 || v > max) max = v;
    sum += v;
    ++n;
}

// The columns must stay in step with the rows from add() and summaryClosing().
std::string EnsembleTables::summaryHeader() const {
    std::string h = "run,";
    for (const Axis& a : info_.axes) h += a.name + ",";
    return h + "seed,minutes,fire_out,acres_burned,structures_lost\n";
}

std::string EnsembleTables::add(const RunRecord& r) {
    minutes_.add(r.minutes);
    // Counted as 1 or 0, so the mean in the closing rows is the share of runs in which the fire
    // went out.
    fireOut_.add(r.fireOut ? 1 : 0);
    burned_.add(r.acresBurned);
    lost_.add(r.structuresLost);
    // r.run must lie within 1..total() of the list. With 3 runs per combination, run 4 belongs to
    // combination 1.
    const long c = info_.list.combinationOf(r.run);
    if (keepValues) {
        // The lists are sized at the first kept run. Until then they are empty, which statistics()
        // takes to mean that nothing was kept.
        if (acres_.empty()) {
            acres_.resize(static_cast<size_t>(info_.list.combinations));
            structures_.resize(static_cast<size_t>(info_.list.combinations));
        }
        acres_[static_cast<size_t>(c)].push_back(r.acresBurned);
        structures_[static_cast<size_t>(c)].push_back(r.structuresLost);
    }
    std::string row = std::to_string(r.run) + ",";
    const std::vector<size_t> sizes = sizesOf(info_.axes);
    for (size_t k = 0; k < info_.axes.size(); ++k) row += info_.axes[k].labels[valueIndex(sizes, c, k)] + ",";
    return row + std::to_string(r.seed) + "," + std::to_string(r.minutes) + "," + (r.fireOut ? "1" : "0") + "," +
           std::to_string(r.acresBurned) + "," + std::to_string(r.structuresLost) + "\n";
}

std::string EnsembleTables::summaryClosing() const {
    std::string out;
    const char* names[3] = {"mean", "min", "max"};
    // The row's name in the run column, the parameters' and the seed's cells empty.
    const std::string blanks(info_.axes.size() + 1, ',');
    // The blanks and the comma after them carry each row to the minutes column. With two axes that
    // is four commas, passing over both parameters and the seed.
    for (int k = 0; k < 3; ++k) {
        // Without runs the mean is 0 rather than 0 / 0, and min and max still have their initial
        // 0.
        auto pick = [&](const Stats& s) { return number(k == 0 ? (s.n ? s.sum / s.n : 0) : k == 1 ? s.min : s.max); };
        out += std::string(names[k]) + blanks + "," + pick(minutes_) + "," + pick(fireOut_) + "," + pick(burned_) + "," +
               pick(lost_) + "\n";
    }
    return out;
}

std::string EnsembleTables::statistics() const {
    std::string out;
    for (const Axis& a : info_.axes) out += a.name + ",";
    out += "runs,acres_burned_mean,acres_burned_sd,acres_burned_p5,acres_burned_p50,acres_burned_p95,"
           "structures_lost_mean,structures_lost_sd,structures_lost_p5,structures_lost_p50,structures_lost_p95\n";
    const std::vector<size_t> sizes = sizesOf(info_.axes);
    for (long c = 0; c < info_.list.combinations; ++c) {
        for (size_t k = 0; k < info_.axes.size(); ++k) out += info_.axes[k].labels[valueIndex(sizes, c, k)] + ",";
        // Stands in for the missing lists when no values were kept, so every combination still
        // gets its row, with 0 runs and zeros. Both choices below are lvalues, so the references
        // bind without copying the values.
        static const std::vector<int32_t> NONE;
        const auto& acres = acres_.empty() ? NONE : acres_[static_cast<size_t>(c)];
        const auto& lost = structures_.empty() ? NONE : structures_[static_cast<size_t>(c)];
        out += std::to_string(acres.size()) + "," + describe(acres) + "," + describe(lost) + "\n";
    }
    return out;
}

// ---------------------------------------------------------------------------
// Burn probability.

std::string burnGrid(const BurnCounts& counts, long runs) {
    // The sizes are written out here while the loops use SCREEN_WIDTH and SCREEN_HEIGHT; the two
    // must agree or the grid cannot be read.
    std::string out = "ncols 640\nnrows 350\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
    // Only a first estimate: a zero takes two bytes with its separator, a long fraction up to
    // nine, and the string grows if needed.
    out.reserve(out.size() + SCREEN_PIXELS * 3);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (x > 0) out += ' ';
            out += fraction(counts[static_cast<size_t>(y) * SCREEN_WIDTH + static_cast<size_t>(x)], runs);
        }
        out += '\n';
    }
    return out;
}

std::vector<uint8_t> terrainPicture(const std::vector<uint8_t>& mapBytes) {
    auto sf = std::make_unique<Surface>();
    // The background colour is set before clearing, so whatever the terrain leaves undrawn is
    // BLACK. The pixels are copied out because the surface ends with this function.
    sf->setbkcolor(BLACK);
    sf->cleardevice();
    drawTerrainBytes(*sf, mapBytes.data(), mapBytes.size());
    return std::vector<uint8_t>(sf->pixels(), sf->pixels() + SCREEN_PIXELS);
}

namespace {

// The heat colours, from rarely (pale yellow) to always (dark red).
uint32_t heat(double f) {
    static constexpr uint32_t STOPS[5] = {0xFFF3A0, 0xFECC5C, 0xFD8D3C, 0xE6331F, 0x9E0026};
    // Five stops make four stretches. f = 0.6 gives at = 2.4, so the colour lies 0.4 of the way
    // from stop 2 to stop 3, and its red goes from 253 towards 230, to 244.
    double at = std::clamp(f, 0.0, 1.0) * 4;
    // f = 1 gives at = 4; holding i at 3 makes t = 1 and keeps i + 1 inside the array.
    int i = std::min(3, static_cast<int>(at));
    double t = at - i;
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        // Each 8-bit channel is blended by itself, so nothing carries over into its neighbour.
        double a = (STOPS[i] >> shift) & 0xFF, b = (STOPS[i + 1] >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

// The map's colour, grey and dark, so that the heat colours stand out.
uint32_t dimmed(uint8_t index) {
    uint32_t c = EGA_PALETTE[index & 15];
    int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // The weights add up to 100, so grey stays within 0..255. Each channel then becomes one third
    // itself and two thirds grey, at two fifths of the brightness: white ends at 102.
    int grey = (r * 30 + g * 59 + b * 11) / 100;
    auto dim = [&](int v) { return static_cast<uint32_t>(((v + 2 * grey) / 3) * 2 / 5); };
    return dim(r) << 16 | dim(g) << 8 | dim(b);
}

constexpr int LEGEND_HEIGHT = 44;
// BAR_Y counts from the top of the whole picture, so the bar starts 18 rows into the legend,
// between the title at 4 and the tick labels at 32.
constexpr int BAR_X = 16, BAR_WIDTH = 512, BAR_Y = 368, BAR_HEIGHT = 10;

// The top of the colour scale: the least of 1%, 2%, 5%, 10%, 20%, 25%, 50%
// and 100% that the most often burned pixel does not pass, so that a fire
// that reaches each place rarely still shows its pattern.
double scaleTop(double most) {
    // 0.03 gives 0.05 and 0.6 gives 1. The result is at least 0.01 even when nothing burned, so
    // burnMap can divide by it.
    for (double top : {0.01, 0.02, 0.05, 0.10, 0.20, 0.25, 0.50})
        if (most <= top) return top;
    return 1.0;
}

// A percentage as the legend writes it: "0%", "2.5%", "50%".
std::string percent(double f) {
    char text[16];
    double p = f * 100;
    // The tolerance lets a product that misses a whole number by rounding error still print
    // without a decimal.
    if (std::fabs(p - std::round(p)) < 1e-9)
        std::snprintf(text, sizeof text, "%.0f%%", p);
    else
        std::snprintf(text, sizeof text, "%.1f%%", p);
    return text;
}

}  // namespace

std::vector<uint8_t> burnMap(const BurnCounts& counts, const EnsembleInfo& info) {
    const long runs = info.list.total();
    const std::vector<uint8_t> terrain = terrainPicture(info.mapBytes);
    uint32_t most = 0;
    for (uint32_t c : counts) most = std::max(most, c);
    // Without runs the ratio would be 0 / 0, so the full scale is used instead.
    const double top = scaleTop(runs > 0 ? static_cast<double>(most) / static_cast<double>(runs) : 1.0);
    const int height = SCREEN_HEIGHT + LEGEND_HEIGHT;
    std::vector<uint32_t> rgb(static_cast<size_t>(SCREEN_WIDTH) * height, 0);
    // The count itself is tested, so a pixel that burned even once gets a heat colour instead of
    // the dimmed map. Burned in 30 of 1000 runs under a top of 0.05, it gets heat(0.6).
    for (size_t p = 0; p < SCREEN_PIXELS; ++p)
        rgb[p] = counts[p] > 0 ? heat(static_cast<double>(counts[p]) / static_cast<double>(runs) / top) : dimmed(terrain[p]);

    // The legend's text in the game's own font, drawn on a spare surface and
    // copied below the map.
    auto text = std::make_unique<Surface>();
    text->setbkcolor(BLACK);
    text->cleardevice();
    text->setcolor(WHITE);
    std::string title = "BURN PROBABILITY  " + info.scenarioName;
    std::string count = "  " + std::to_string(runs) + (runs == 1 ? " RUN" : " RUNS");
    // The font is 8 pixels wide, so a line holds 80 characters; two are taken by the left margin,
    // BAR_X.
    const size_t room = SCREEN_WIDTH / 8 - 2;
    // Only the title is shortened, so the run count stays whole. The cut title, the dots and the
    // count together fill exactly the room of 78 characters.
    if (title.size() + count.size() > room) title = title.substr(0, room - count.size() - 3) + "...";
    text->outtextxy(BAR_X, 4, (title + count).c_str());
    // The five ticks stand under the five colour stops, 128 pixels apart. A top of 0.10 is
    // labelled 0%, 2.5%, 5%, 7.5% and 10%.
    for (int k = 0; k < 5; ++k) {
        const std::string tick = percent(top * k / 4);
        int centre = BAR_X + BAR_WIDTH * k / 4;
        int width = static_cast<int>(tick.size()) * 8;
        text->outtextxy(std::clamp(centre - width / 2, 0, SCREEN_WIDTH - width), 32, tick.c_str());
    }
    text->outtextxy(BAR_X + BAR_WIDTH + 16, 18, "OF RUNS");
    for (int y = 0; y < LEGEND_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            rgb[static_cast<size_t>(SCREEN_HEIGHT + y) * SCREEN_WIDTH + static_cast<size_t>(x)] =
                text->getpixel(x, y) == WHITE ? 0xFFFFFF : 0x000000;
    // Drawn after the text has been copied, which would otherwise paint the bar black. Each column
    // takes the colour at its middle, and the right end stands for top, not for 100%.
    for (int y = BAR_Y; y < BAR_Y + BAR_HEIGHT; ++y)
        for (int x = 0; x < BAR_WIDTH; ++x)
            rgb[static_cast<size_t>(y) * SCREEN_WIDTH + static_cast<size_t>(BAR_X + x)] = heat((x + 0.5) / BAR_WIDTH);
    return encodeRgbPng(rgb.data(), SCREEN_WIDTH, height);
}

std::string structureTable(const BurnCounts& counts, const EnsembleInfo& info) {
    std::string out = "x,y,runs_lost,loss_frequency\n";
    const long runs = info.list.total();
    // The index splits back into a position: 1290 is x = 10, y = 2. Structures that were never
    // lost get a row too, with 0.
    for (uint32_t p : structurePixels(terrainPicture(info.mapBytes)))
        out += std::to_string(p % SCREEN_WIDTH) + "," + std::to_string(p / SCREEN_WIDTH) + "," + std::to_string(counts[p]) +
               "," + fraction(counts[p], runs) + "\n";
    return out;
}

std::vector<std::string> structuresMostLost(const BurnCounts& counts, const EnsembleInfo& info, size_t most) {
    std::vector<uint32_t> lost;
    for (uint32_t p : structurePixels(terrainPicture(info.mapBytes)))
        if (counts[p] > 0) lost.push_back(p);
    // Structures with equal counts keep their map order, so the choice at the cut-off is the same
    // each time.
    std::stable_sort(lost.begin(), lost.end(), [&](uint32_t a, uint32_t b) { return counts[a] > counts[b]; });
    std::vector<std::string> out;
    for (size_t i = 0; i < lost.size() && i < most; ++i) {
        uint32_t p = lost[i];
        char text[64];
        // The share is of all the list's runs, in whole percent: 1 loss in 4 runs at x = 100, y =
        // 50 gives "100-50 (25%)".
        std::snprintf(text, sizeof text, "%u-%u (%.0f%%)", p % SCREEN_WIDTH, p / SCREEN_WIDTH,
                      100.0 * counts[p] / static_cast<double>(info.list.total()));
        out.push_back(text);
    }
    return out;
}

}  // namespace bw::sim
