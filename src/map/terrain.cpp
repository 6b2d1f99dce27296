// Reading fmap.dat and drawing its cells: fills, structures and edge lines in
// a first pass over the file, roads in a second pass so that every road lies
// on top of all the fills around it.
#include "map/terrain.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/game.h"
#include "ui/mouse.h"
#include "ui/surface.h"

namespace bw {

namespace {

// The file is read in blocks of this many bytes.
constexpr int MAP_READ_BLOCK = 2048;
// What a cell the file does not supply is drawn as: plain water.
constexpr CellWord MISSING_CELL = 0x0001;
constexpr int MAP_CELLS = MAP_ROWS * MAP_COLUMNS;

uint8_t fillColourOf(int code) {
    switch (code) {
        case 6:
        case 14:
        case 15: return GREEN;
        case 9: return BLUE;
        default: return static_cast<uint8_t>(code);
    }
}

// A cell's fill, its structure and its edge lines.
void drawCellTerrain(Surface& sf, CellWord word, int x0, int y0) {
    const int code = word & CELL_CODE_MASK;
    const int x1 = x0 + MAP_CELL_WIDTH;
    const int y1 = y0 + MAP_CELL_HEIGHT;

    // The bar includes both corners, so it spills one column and one row into
    // the next cells, which paint over it when they are drawn.
    sf.setfillstyle(SOLID_FILL, fillColourOf(code));
    sf.bar(x0, y0, x1, y1);

    if (code == STRUCTURE_CODE) {
        sf.setfillstyle(SOLID_FILL, BROWN);
        sf.bar(x0 + MAP_CELL_WIDTH / 3, y0 + MAP_CELL_HEIGHT / 3, x1 - MAP_CELL_WIDTH / 3,
               y1 - MAP_CELL_HEIGHT / 3);
        sf.putpixel(x0 + MAP_CELL_WIDTH / 2, y0 + MAP_CELL_HEIGHT / 2, MAGENTA);
    }

    if (word & CELL_EDGE_MASK) {
        sf.setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
        sf.setcolor(LIGHTBLUE);
        if (word & EDGE_TOP) sf.line(x0, y0, x1, y0);
        if (word & EDGE_RIGHT) sf.line(x1, y0, x1, y1);
        if (word & EDGE_BOTTOM) sf.line(x0, y1, x1, y1);
        if (word & EDGE_LEFT) sf.line(x0, y0, x0, y1);
        sf.setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    }
}

// A cell's roads: white lines from its centre to its sides and corners.
void drawCellRoads(Surface& sf, CellWord word, int x0, int y0) {
    if ((word & CELL_ROAD_MASK) == 0) return;
    const int x1 = x0 + MAP_CELL_WIDTH;
    const int y1 = y0 + MAP_CELL_HEIGHT;
    const int cx = x0 + MAP_CELL_WIDTH / 2;
    const int cy = y0 + MAP_CELL_HEIGHT / 2;

    sf.setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    sf.setcolor(WHITE);
    if (word & ROAD_N) sf.line(cx, cy, cx, y0);
    if (word & ROAD_E) sf.line(cx, cy, x1, cy);
    if (word & ROAD_S) sf.line(cx, cy, cx, y1);
    if (word & ROAD_W) sf.line(cx, cy, x0, cy);
    if (word & ROAD_NE) sf.line(cx, cy, x1, y0);
    if (word & ROAD_SE) sf.line(cx, cy + 1, x1, y1);  // from below the centre
    if (word & ROAD_SW) sf.line(cx, cy, x0, y1);
    if (word & ROAD_NW) sf.line(cx, cy + 1, x0, y0);  // from below the centre
}

enum class Pass { Terrain, Roads };

// Walks the cells in file order (row 0 first, each row left to right) and
// draws each word handed to it in the pass's way.
struct CellCursor {
    Surface& sf;
    Pass pass;
    int cell = 0;

    bool done() const { return cell >= MAP_CELLS; }
    void draw(CellWord word) {
        int x0 = (cell % MAP_COLUMNS) * MAP_CELL_WIDTH;
        int y0 = (cell / MAP_COLUMNS) * MAP_CELL_HEIGHT;
        if (pass == Pass::Terrain)
            drawCellTerrain(sf, word, x0, y0);
        else
            drawCellRoads(sf, word, x0, y0);
        ++cell;
    }
    // The cells after the last whole word of the file are water; water has no
    // roads, so the road pass has nothing to draw for them.
    void finishWithWater() {
        if (pass == Pass::Roads) {
            cell = MAP_CELLS;
            return;
        }
        while (!done()) draw(MISSING_CELL);
    }
};

// Decodes a run of bytes into words, high byte first. A byte left over at the
// end of one block pairs with the first byte of the next.
struct WordDecoder {
    int pending = -1;

    void feed(CellCursor& cursor, const uint8_t* bytes, size_t length) {
        size_t i = 0;
        if (pending >= 0 && length > 0 && !cursor.done()) {
            cursor.draw(static_cast<CellWord>((pending << 8) | bytes[0]));
            pending = -1;
            i = 1;
        }
        for (; i + 1 < length && !cursor.done(); i += 2)
            cursor.draw(static_cast<CellWord>((bytes[i] << 8) | bytes[i + 1]));
        if (i < length && !cursor.done()) pending = bytes[i];
    }
};

void recordError(Game& g, const char* what, int err) {
    std::snprintf(g.mapError, sizeof g.mapError, "Program terminated - %s %s: %s", what, g.mapPath,
                  std::strerror(err));
}

// One pass over the open file from its first byte, in blocks of
// MAP_READ_BLOCK bytes, until the last row is complete or the file ends.
bool drawPassFromFile(Game& g, int fd, Pass pass) {
    uint8_t block[MAP_READ_BLOCK];
    CellCursor cursor{g.surface, pass};
    WordDecoder decoder;
    while (!cursor.done()) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            recordError(g, "Error reading", errno);
            return false;
        }
        if (got == 0) break;
        decoder.feed(cursor, block, static_cast<size_t>(got));
    }
    cursor.finishWithWater();
    return true;
}

}  // namespace

void drawTerrainBytes(Surface& sf, const uint8_t* bytes, size_t length) {
    for (Pass pass : {Pass::Terrain, Pass::Roads}) {
        CellCursor cursor{sf, pass};
        WordDecoder decoder;
        decoder.feed(cursor, bytes, length);
        cursor.finishWithWater();
    }
}

MapLoad loadTerrainMap(Game& g) {
    mouseHide(g);
    g.surface.setbkcolor(BLACK);
    g.surface.cleardevice();
    g.mapError[0] = '\0';

    // Only a regular file is a map: a directory or device is as good as
    // missing, and a FIFO must not hold the program waiting for a writer
    // (hence the look before opening and the non-blocking open).
    struct stat info;
    if (::stat(g.mapPath, &info) != 0 || !S_ISREG(info.st_mode)) return MapLoad::Missing;
    int fd = ::open(g.mapPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return MapLoad::Missing;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return MapLoad::Missing;
    }

    bool ok = drawPassFromFile(g, fd, Pass::Terrain);
    if (ok && ::lseek(fd, 0, SEEK_SET) != 0) {
        recordError(g, "Error rewinding", errno);
        ok = false;
    }
    if (ok) ok = drawPassFromFile(g, fd, Pass::Roads);
    if (::close(fd) != 0 && ok) {
        recordError(g, "Error closing", errno);
        ok = false;
    }
    return ok ? MapLoad::Drawn : MapLoad::ReadError;
}

}  // namespace bw
