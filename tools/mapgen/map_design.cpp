// The shipped map: a river valley below a western mountain range. Forest and
// meadow cover the valley; the river runs from the north through a long lake
// into a bay in the south-east corner; a country road network links villages,
// the four crew stations and the two airfields.
//
// Everything is computed from fixed seeds with integer hashing and plain
// arithmetic, so the bytes are the same on every machine and every run.
#include "map_design.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "state/unit_table.h"

namespace mapgen {

namespace {

using bw::CellWord;
using bw::MAP_COLUMNS;
using bw::MAP_ROWS;
using bw::EDGE_BOTTOM, bw::EDGE_LEFT, bw::EDGE_RIGHT, bw::EDGE_TOP;
using bw::ROAD_E, bw::ROAD_N, bw::ROAD_NE, bw::ROAD_NW, bw::ROAD_S, bw::ROAD_SE, bw::ROAD_SW, bw::ROAD_W;

// Terrain codes.
constexpr uint8_t WATER = 1;
constexpr uint8_t FOREST = 2;
constexpr uint8_t BARE = 7;
constexpr uint8_t ROCK = 8;
constexpr uint8_t GRASS = 10;
constexpr uint8_t HOUSE = bw::STRUCTURE_CODE;

// Columns 0..21 lie under the command panel (their pixels end at x 87).
constexpr int PANEL_COLUMNS = 22;

struct Cell {
    uint8_t code = FOREST;
    CellWord edges = 0;  // edge bits of the cell word
    CellWord roads = 0;  // road bits of the cell word
    bool creek = false;
};

Cell grid[MAP_ROWS][MAP_COLUMNS];

// Pixel centre of a cell (column index i from 0, row r).
int centreX(int i) { return 4 * i + 2; }
int centreY(int r) { return 3 * r + 1; }

bool inGrid(int i, int r) { return i >= 0 && i < MAP_COLUMNS && r >= 0 && r < MAP_ROWS; }

// ---------------------------------------------------------------------------
// Noise: integer hash on a lattice, smoothly interpolated; 0..65535.

uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x27D4EB2Du ^ static_cast<uint32_t>(y) * 0x165667B1u ^
                 seed * 0x9E3779B9u;
    h ^= h >> 15;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int64_t smooth(int64_t f) { return f * f * (3 * 65536 - 2 * f) / (65536LL * 65536LL); }

int valueNoise(int x, int y, int scale, uint32_t seed) {
    int ix = floorDiv(x, scale), iy = floorDiv(y, scale);
    int64_t fx = smooth(static_cast<int64_t>(x - ix * scale) * 65536 / scale);
    int64_t fy = smooth(static_cast<int64_t>(y - iy * scale) * 65536 / scale);
    int64_t a = hash3(ix, iy, seed) >> 16, b = hash3(ix + 1, iy, seed) >> 16;
    int64_t c = hash3(ix, iy + 1, seed) >> 16, d = hash3(ix + 1, iy + 1, seed) >> 16;
    int64_t top = a + (b - a) * fx / 65536;
    int64_t bottom = c + (d - c) * fx / 65536;
    return static_cast<int>(top + (bottom - top) * fy / 65536);
}

// Octaves of value noise, each half the size and half the weight.
int fractalNoise(int x, int y, int scale, uint32_t seed, int octaves) {
    int64_t sum = 0, weight = 0, w = 256;
    for (int o = 0; o < octaves && scale >= 2; ++o) {
        sum += w * valueNoise(x, y, scale, seed + 101u * static_cast<uint32_t>(o));
        weight += w;
        w /= 2;
        scale /= 2;
    }
    return static_cast<int>(sum / weight);
}

// A per-cell draw 0..999.
int cellChance(int i, int r, uint32_t seed) { return static_cast<int>(hash3(i, r, seed) % 1000); }

// ---------------------------------------------------------------------------
// Geometry.

struct P {
    int x, y;
};

double distanceToPolyline(double x, double y, const P* pts, int count) {
    double best = 1e18;
    for (int k = 0; k + 1 < count; ++k) {
        double ax = pts[k].x, ay = pts[k].y, bx = pts[k + 1].x, by = pts[k + 1].y;
        double dx = bx - ax, dy = by - ay;
        double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
        if (t < 0) t = 0;
        if (t > 1) t = 1;
        double ex = ax + t * dx - x, ey = ay + t * dy - y;
        double d2 = ex * ex + ey * ey;
        if (d2 < best) best = d2;
    }
    return best;  // squared
}

// The river, from beyond the top edge to the bay.
constexpr P RIVER[] = {
    {302, -8}, {296, 12}, {291, 30}, {296, 48}, {306, 66}, {309, 84}, {302, 102},
    {298, 120}, {305, 138}, {314, 152}, {324, 168}, {338, 188}, {372, 194}, {392, 200},
    {404, 212}, {418, 226}, {438, 238}, {460, 246}, {482, 251}, {504, 258}, {522, 268},
    {540, 280}, {562, 294}, {600, 320},
};
constexpr int RIVER_POINTS = sizeof RIVER / sizeof RIVER[0];

struct Lake {
    int cx, cy, rx, ry;
    int wobble;  // how far the shore strays from the ellipse, in 1/65536 of a radius
};

// The long lake on the river, a lake in the north-east hills, the bay, ponds.
constexpr Lake LAKES[] = {
    {340, 190, 50, 22, 22000}, {586, 92, 26, 15, 20000}, {652, 356, 112, 82, 14000},
    {206, 180, 11, 7, 16000},  {420, 300, 9, 6, 16000},  {160, 246, 8, 6, 16000},
    {500, 40, 9, 6, 16000},
};

bool insideLake(const Lake& l, int x, int y) {
    int64_t dx = x - l.cx, dy = y - l.cy;
    int64_t e = dx * dx * 65536 / (l.rx * l.rx) + dy * dy * 65536 / (l.ry * l.ry);
    int n = valueNoise(x, y, 14, 7001u + static_cast<uint32_t>(l.cx)) - 32768;
    return e + static_cast<int64_t>(n) * l.wobble / 32768 < 65536;
}

bool isWaterAt(int x, int y) {
    double hw = 4.0 + valueNoise(x, y, 40, 5003u) / 65536.0 * 3.0;
    if (distanceToPolyline(x, y, RIVER, RIVER_POINTS) <= hw * hw) return true;
    for (const Lake& l : LAKES)
        if (insideLake(l, x, y)) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Places the crews and aircraft stand on: kept clear of houses and water.

struct Box {
    int x1, y1, x2, y2;
};

bool cellTouches(int i, int r, const Box& b) {
    int x0 = 4 * i, y0 = 3 * r;
    return x0 + 3 >= b.x1 && x0 <= b.x2 && y0 + 2 >= b.y1 && y0 <= b.y2;
}

bool nearUnitSpot(int i, int r, int margin) {
    for (int u = 1; u <= bw::UNIT_COUNT; ++u) {
        const bw::UnitHome& h = bw::UNIT_HOMES[u];
        Box b{h.x - 5 - margin, h.y - 4 - margin, h.x + 5 + margin, h.y + 4 + margin};
        if (cellTouches(i, r, b)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Roads: legs between cell waypoints, stepping to 8-neighbours, each step
// joined from both sides so that the drawn pixels meet.

void joinCells(int i, int r, int di, int dr) {
    static constexpr CellWord BITS[3][3] = {
        // dr = -1, 0, +1 for di = -1
        {ROAD_NW, ROAD_W, ROAD_SW},
        // di = 0
        {ROAD_N, 0, ROAD_S},
        // di = +1
        {ROAD_NE, ROAD_E, ROAD_SE},
    };
    int ni = i + di, nr = r + dr;
    if (!inGrid(i, r) || !inGrid(ni, nr)) return;
    grid[r][i].roads |= BITS[di + 1][dr + 1];
    grid[nr][ni].roads |= BITS[-di + 1][-dr + 1];
}

int sign(int v) { return (v > 0) - (v < 0); }

struct C {
    int i, r;
};

void addRoad(std::initializer_list<C> waypoints) {
    const C* w = waypoints.begin();
    for (size_t k = 0; k + 1 < waypoints.size(); ++k) {
        int i = w[k].i, r = w[k].r;
        while (i != w[k + 1].i || r != w[k + 1].r) {
            int di = sign(w[k + 1].i - i), dr = sign(w[k + 1].r - r);
            joinCells(i, r, di, dr);
            i += di;
            r += dr;
        }
    }
}

// Column of a north-south road through pixel column x, row of an east-west
// road through pixel row y.
constexpr int col(int x) { return (x - 2) / 4; }
constexpr int row(int y) { return (y - 1) / 3; }

void layRoads() {
    const int west = col(122), crew3 = col(190), crew2 = col(258), crew1 = col(470), east = col(542);
    const int north = row(25), ridge = row(85), middle = row(145), valley = row(223), south = row(286);

    // The north road, dipping south round the hills west of the river.
    addRoad({{west, north}, {crew3, north}, {60, north}, {66, north + 6}, {84, north + 6},
             {90, north}, {east, north}});
    addRoad({{west, ridge}, {crew2, ridge}});                              // the ridge road
    // The valley highway, bending south of the hills in the east.
    addRoad({{west, middle}, {122, middle}, {127, middle + 5}, {140, middle + 5}, {145, middle},
             {col(602), middle}});
    addRoad({{west, valley}, {40, valley}, {46, valley - 6}, {58, valley - 6}, {crew2, valley}});
    // The south road, with a bend on either side of the middle stretch.
    addRoad({{west, south}, {40, south}, {46, south + 6}, {58, south + 6}, {crew2, south},
             {90, south}, {95, south - 5}, {110, south - 5}, {crew1, south + 2}, {col(514), south + 2}});
    addRoad({{west, north}, {west, row(301)}, {col(102), row(301)}});     // down to airfield 1
    addRoad({{crew3, north}, {crew3, middle}});
    addRoad({{crew2, ridge}, {crew2, south}});
    addRoad({{crew1, north}, {crew1, south + 2}});
    addRoad({{east, north}, {east, middle + 5}});
    addRoad({{90, north}, {90, row(34)}});                                // spur to airfield 2
    // The forest road, climbing north-east from the highway.
    addRoad({{col(338), middle}, {col(338) + 20, middle - 20}, {col(338) + 20, north}});
    // A farm track south from the south road into the hills.
    addRoad({{80, south}, {80, 104}, {88, 112}});
    // A lane from the highway down the east bank to the river flats.
    addRoad({{138, middle + 5}, {138, row(196)}, {132, row(196) + 6}});
}

// ---------------------------------------------------------------------------
// Creeks: 1-pixel edge lines along cell borders, walked from a spring to a
// lake or the river. Corners are (ci, cr) = pixel (4 ci, 3 cr).

void creekSegment(int ci, int cr, int di, int dr) {
    if (di != 0) {
        // Horizontal: the bottom edge of the cell above the border.
        int i = di > 0 ? ci : ci - 1, r = cr - 1;
        if (inGrid(i, r) && i >= PANEL_COLUMNS) {
            grid[r][i].edges |= EDGE_BOTTOM;
            grid[r][i].creek = true;
        }
    } else {
        // Vertical: the right edge of the cell left of the border.
        int i = ci - 1, r = dr > 0 ? cr : cr - 1;
        if (inGrid(i, r) && i >= PANEL_COLUMNS) {
            grid[r][i].edges |= EDGE_RIGHT;
            grid[r][i].creek = true;
        }
    }
}

void addCreek(std::initializer_list<P> waypoints, uint32_t seed) {
    const P* w = waypoints.begin();
    int ci = w[0].x / 4, cr = w[0].y / 3;
    for (size_t k = 1; k < waypoints.size(); ++k) {
        int ti = w[k].x / 4, tr = w[k].y / 3;
        int steps = 0;
        while (ci != ti || cr != tr) {
            int remX = std::abs(ti - ci) * 4, remY = std::abs(tr - cr) * 3;
            uint32_t h = hash3(ci, cr, seed + static_cast<uint32_t>(steps++));
            bool stepX = remY == 0 || (remX > 0 && remX * static_cast<int>(h % 1000 + 300) >
                                                       remY * static_cast<int>((h >> 10) % 1000 + 300));
            int di = stepX ? sign(ti - ci) : 0, dr = stepX ? 0 : sign(tr - cr);
            // The creek ends where it reaches open water.
            int wi = ci + (di < 0 ? -1 : 0), wr = cr + (dr < 0 ? -1 : 0);
            if (inGrid(wi, wr) && grid[wr][wi].code == WATER) return;
            creekSegment(ci, cr, di, dr);
            ci += di;
            cr += dr;
        }
    }
}

void layCreeks() {
    addCreek({{584, 110}, {572, 140}, {580, 176}, {566, 214}, {572, 250}, {560, 288}}, 11u);
    addCreek({{222, 40}, {236, 62}, {262, 72}, {276, 96}, {300, 104}}, 12u);
    addCreek({{392, 330}, {402, 312}, {398, 296}, {414, 270}, {420, 240}}, 13u);
    addCreek({{168, 322}, {186, 300}, {206, 286}, {226, 262}, {262, 242}, {296, 214}, {320, 206}}, 14u);
    addCreek({{448, 22}, {452, 52}, {438, 84}, {418, 110}, {392, 142}, {356, 170}}, 15u);
}

// ---------------------------------------------------------------------------
// Villages: houses beside the roads around a crossing, in a meadow clearing.

struct Village {
    int x, y, radius, houses;  // houses: chance per roadside cell, in 1/1000
};

constexpr Village VILLAGES[] = {
    {122, 25, 26, 650},  {190, 85, 22, 600},  {258, 145, 24, 600}, {470, 145, 30, 700},
    {258, 223, 22, 600}, {470, 286, 28, 650}, {514, 286, 18, 600}, {338, 145, 20, 550},
    {542, 25, 20, 600},  {122, 223, 18, 550}, {418, 25, 16, 500},  {574, 145, 16, 500},
};

bool besideRoad(int i, int r) {
    for (int dr = -1; dr <= 1; ++dr)
        for (int di = -1; di <= 1; ++di)
            if (inGrid(i + di, r + dr) && grid[r + dr][i + di].roads != 0) return true;
    return false;
}

bool canHoldHouse(int i, int r) {
    const Cell& c = grid[r][i];
    return i >= PANEL_COLUMNS && c.roads == 0 && c.edges == 0 && !c.creek && c.code != WATER &&
           !nearUnitSpot(i, r, 3);
}

int placeVillages() {
    int houses = 0;
    for (const Village& v : VILLAGES) {
        int reach = v.radius + 16;
        for (int r = 0; r < MAP_ROWS; ++r)
            for (int i = PANEL_COLUMNS; i < MAP_COLUMNS; ++i) {
                int dx = centreX(i) - v.x, dy = centreY(r) - v.y;
                // Ragged outlines: the clearing's radius strays with the noise.
                int stray = (valueNoise(centreX(i), centreY(r), 14, 24u) - 32768) * 12 / 32768;
                int d2 = dx * dx + dy * dy;
                if (d2 > (reach + 12) * (reach + 12)) continue;
                Cell& c = grid[r][i];
                if (c.code == FOREST && d2 < (v.radius + 8 + stray) * (v.radius + 8 + stray))
                    c.code = GRASS;  // fields and gardens
                if (d2 <= v.radius * v.radius && besideRoad(i, r) && canHoldHouse(i, r) &&
                    cellChance(i, r, 22u) < v.houses) {
                    c.code = HOUSE;
                    ++houses;
                }
            }
    }
    // Lone farms along the roads in open country.
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = PANEL_COLUMNS; i < MAP_COLUMNS; ++i) {
            Cell& c = grid[r][i];
            if (c.code != HOUSE && besideRoad(i, r) && canHoldHouse(i, r) && cellChance(i, r, 23u) < 22) {
                c.code = HOUSE;
                ++houses;
            }
        }
    return houses;
}

// ---------------------------------------------------------------------------

void paintTerrain() {
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = 0; i < MAP_COLUMNS; ++i) {
            int x = centreX(i), y = centreY(r);
            Cell& c = grid[r][i];
            c = Cell{};

            // The mountains of the west, and their foothills along the
            // bottom-left where the title line is written.
            int edge = 89 + (valueNoise(0, y, 14, 31u) * 9) / 65536 + (valueNoise(0, y, 60, 36u) * 9) / 65536;
            int foothill = 336 - (valueNoise(x, 0, 26, 32u) * 6) / 65536 + (x > 200 ? (x - 200) / 2 : 0);
            if (i < PANEL_COLUMNS || x < edge || (x < 230 && y >= foothill)) {
                // Dark rock with paler screes and scattered boulders.
                int m = fractalNoise(x, y, 48, 33u, 4);
                c.code = m > 38000 ? BARE : ROCK;
                if (cellChance(i, r, 37u) < 70) c.code = c.code == ROCK ? BARE : ROCK;
                if (i >= 3 && i < 20 && m < 17000 && fractalNoise(x, y, 20, 35u, 2) < 22000) c.code = WATER;
                continue;
            }

            if (isWaterAt(x, y)) {
                c.code = WATER;
                continue;
            }

            // Forest masses and meadows, meadows more likely on the river flats.
            int density = fractalNoise(x, y, 96, 41u, 4);
            int detail = valueNoise(x, y, 10, 42u);
            double river = distanceToPolyline(x, y, RIVER, RIVER_POINTS);
            int flats = river < 900 ? 9000 : river < 2500 ? 4000 : 0;
            int v = (density * 3 + detail) / 4 - flats;
            c.code = v > 29000 ? FOREST : GRASS;

            // Rocky knolls in the hills, with bare ground round their tops.
            int hill = fractalNoise(x, y, 72, 43u, 3);
            if (hill > 45500) c.code = hill > 47800 ? ROCK : BARE;
        }
}

void clearUnitGround() {
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = PANEL_COLUMNS; i < MAP_COLUMNS; ++i) {
            if (!nearUnitSpot(i, r, 2)) continue;
            Cell& c = grid[r][i];
            if (c.code == WATER || c.code == ROCK || c.code == BARE) c.code = GRASS;
        }
    // The two airfields: a grass field around the parking place, a runway beside it.
    for (int u = 5; u <= 6; ++u) {
        const bw::UnitHome& h = bw::UNIT_HOMES[u];
        Box field{h.x - 18, h.y - 12, h.x + 34, h.y + 14};
        for (int r = 0; r < MAP_ROWS; ++r)
            for (int i = PANEL_COLUMNS; i < MAP_COLUMNS; ++i)
                if (cellTouches(i, r, field)) grid[r][i].code = GRASS;
        int runway = row(h.y + 10);
        for (int i = col(h.x - 6); i <= col(h.x + 32); ++i) grid[runway][i].code = BARE;
    }
}

void addShores() {
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = PANEL_COLUMNS; i < MAP_COLUMNS; ++i) {
            Cell& c = grid[r][i];
            if (c.code != WATER) continue;
            auto land = [&](int ni, int nr) {
                return inGrid(ni, nr) && ni >= PANEL_COLUMNS && grid[nr][ni].code != WATER;
            };
            if (land(i, r - 1)) c.edges |= EDGE_TOP;
            if (land(i + 1, r)) c.edges |= EDGE_RIGHT;
            if (land(i, r + 1)) c.edges |= EDGE_BOTTOM;
            if (land(i - 1, r)) c.edges |= EDGE_LEFT;
        }
}

}  // namespace

void designMap(uint8_t* bytes) {
    paintTerrain();
    clearUnitGround();
    addShores();
    layRoads();
    layCreeks();
    placeVillages();

    size_t k = 0;
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = 0; i < MAP_COLUMNS; ++i) {
            const Cell& c = grid[r][i];
            CellWord word = static_cast<CellWord>(c.code | c.edges | c.roads);
            bytes[k++] = static_cast<uint8_t>(word >> 8);
            bytes[k++] = static_cast<uint8_t>(word & 0xFF);
        }
}

}  // namespace mapgen
