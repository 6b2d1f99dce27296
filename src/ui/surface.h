// The 640 x 350 surface of 16 colour indices: once the terrain is drawn, the
// world itself. Every rule of the game reads and paints it through these
// operations, which keep their lowercase graphics names.
//
// What the player sees is the world with the overlay laid over it: lines that
// only show the player something (the rubber band, the air run's line) are
// XORed into the overlay, never into the world, so getpixel never reads them.
// The surface keeps two planes, the shown picture and the overlay's mask; the
// world is the one XOR the other. Where no line lies over the world (nearly
// always) the mask is all 0 and the shown picture is the world itself, so a
// pixel the fire paints is one byte written and one memory line touched.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "platform/platform.h"
#include "ui/colours.h"

namespace bw {

enum WriteMode : uint8_t { COPY_PUT = 0, XOR_PUT = 1 };
constexpr int SOLID_FILL = 1;
constexpr int SOLID_LINE = 0;
constexpr int NORM_WIDTH = 1;
constexpr int THICK_WIDTH = 3;

// An inclusive rectangle of surface pixels: x1..x2, y1..y2.
struct PixelRect {
    int16_t x1, y1, x2, y2;
};

// An image saved by getimage: up to 11 x 9 pixels (the size of a unit sprite).
constexpr int IMAGE_MAX_WIDTH = 11;
constexpr int IMAGE_MAX_HEIGHT = 9;
struct Image {
    int16_t width = 0;
    int16_t height = 0;
    uint8_t px[IMAGE_MAX_HEIGHT][IMAGE_MAX_WIDTH] = {};
};

// The XOR mask of the lines laid over the world, and how many of its pixels
// are not 0. An assignment leaves the pixels untouched where neither plane
// has a line in it (both are then all 0).
struct OverlayPlane {
    uint8_t px[SCREEN_HEIGHT][SCREEN_WIDTH];
    int32_t count = 0;

    OverlayPlane() = default;
    OverlayPlane(const OverlayPlane&) = default;
    OverlayPlane& operator=(const OverlayPlane& other);
};

class Surface {
public:
    Surface();

    // Drawing state.
    void setcolor(int colour);
    int getcolor() const { return colour_; }
    void setfillstyle(int pattern, int colour);  // the pattern is always solid
    void setlinestyle(int style, unsigned pattern, int thickness);
    void setwritemode(int mode);
    void setbkcolor(int colour);
    void cleardevice();

    // Pixels of the world. Reads outside the surface return BLUE; writes
    // outside are dropped.
    void putpixel(int x, int y, int colour);
    uint8_t getpixel(int x, int y) const;
    // The pixel as the player sees it: the world with the overlay over it.
    uint8_t viewpixel(int x, int y) const;

    // A thin line XORed into the overlay in the given colour: drawing the same
    // line again takes it off. The world is not touched.
    void overlayline(int x1, int y1, int x2, int y2, int colour);
    bool overlayEmpty() const { return over_.count == 0; }

    // Lines and rectangles honour the write mode (copy or XOR) and thickness.
    void line(int x1, int y1, int x2, int y2);
    void rectangle(int x1, int y1, int x2, int y2);

    // Fills always overwrite. bar has no outline; bar3d (depth 0, top on)
    // outlines in the current colour; fillpoly and fillellipse fill in the fill
    // colour and outline in the current colour. Points are x, y pairs.
    void bar(int x1, int y1, int x2, int y2);
    void bar3d(int x1, int y1, int x2, int y2, int depth, bool top);
    void bar(const PixelRect& r) { bar(r.x1, r.y1, r.x2, r.y2); }
    void bar3d(const PixelRect& r, int depth, bool top) { bar3d(r.x1, r.y1, r.x2, r.y2, depth, top); }
    void fillpoly(int numPoints, const int* xy);
    void fillpoly(std::initializer_list<int> xy);
    void fillellipse(int x, int y, int xRadius, int yRadius);

    // Default 8 x 8 font, size 1, left/top justified: n characters at (x, y)
    // cover x .. x + 8n - 1 and y .. y + 7. Only the glyph's own pixels are set.
    void outtextxy(int x, int y, const char* text);

    // Images of at most 11 x 9 pixels, always put in copy mode.
    unsigned imagesize(int x1, int y1, int x2, int y2) const;
    void getimage(int x1, int y1, int x2, int y2, Image& image) const;
    void putimage(int x, int y, const Image& image);

    // The picture as shown, row by row, and the change counter that
    // presentation watches.
    const uint8_t* pixels() const { return &view_[0][0]; }
    // The world's own indices, row by row, while no line lies over it (they
    // are then the shown picture); null while one does.
    const uint8_t* plainWorld() const { return over_.count == 0 ? &view_[0][0] : nullptr; }
    // The world's rows y0 .. y0 + rows - 1, copied out or compared, with or
    // without lines over them.
    void copyWorldRows(int y0, int rows, uint8_t* out) const;
    bool worldRowsEqual(int y0, int rows, const uint8_t* rowsToMatch) const;
    const uint64_t* versionCounter() const { return &version_; }
    uint64_t version() const { return version_; }

private:
    void plot(int x, int y, uint8_t colour, bool xorMode);
    void thinLine(int x1, int y1, int x2, int y2, uint8_t colour, bool xorMode);
    void styledLine(int x1, int y1, int x2, int y2, bool xorMode);
    void hspan(int x1, int x2, int y, uint8_t colour);

    uint8_t view_[SCREEN_HEIGHT][SCREEN_WIDTH];  // what is shown: the world ^ the overlay
    OverlayPlane over_;
    uint64_t version_ = 0;
    uint8_t colour_ = WHITE;
    uint8_t fillColour_ = WHITE;
    uint8_t thickness_ = NORM_WIDTH;
    uint8_t writeMode_ = COPY_PUT;
    uint8_t bkColour_ = BLACK;
};

// The pixel operations, inline: the fire paints and reads a pixel at a time.
inline void Surface::plot(int x, int y, uint8_t colour, bool xorMode) {
    if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return;
    uint8_t& shown = view_[y][x];
    // With no line laid over the world (nearly always) the overlay is not
    // read: the shown pixel is the world's.
    const uint8_t over = over_.count == 0 ? 0 : over_.px[y][x];
    const uint8_t world = static_cast<uint8_t>(shown ^ over);
    shown = static_cast<uint8_t>((xorMode ? (world ^ colour) & 15 : colour) ^ over);
}

inline void Surface::putpixel(int x, int y, int colour) {
    plot(x, y, static_cast<uint8_t>(colour & 15), false);
    ++version_;
}

inline uint8_t Surface::getpixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return BLUE;
    return over_.count == 0 ? view_[y][x] : static_cast<uint8_t>(view_[y][x] ^ over_.px[y][x]);
}

}  // namespace bw
