// The map workshop's two commands and the conversions under them. Pictures of
// the map come from the game's own cell drawing, so they are what the player
// sees; a cell image becomes a map with roads joined and shores lined.
#include "workshop.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ui/colours.h"
#include "ui/surface.h"

namespace mapworkshop {

using bw::CellWord;
using bw::MAP_COLUMNS;
using bw::MAP_ROWS;

namespace {

constexpr const char* PROGRAM = "burnwatch-map";
constexpr uint8_t STRUCTURE_CODE = 14;

// Edge and road bits of a cell word.
constexpr CellWord EDGE_LEFT = 0x0010, EDGE_BOTTOM = 0x0020, EDGE_RIGHT = 0x0040, EDGE_TOP = 0x0080;
constexpr CellWord ROAD_NW = 0x0100, ROAD_SW = 0x0200, ROAD_SE = 0x0400, ROAD_NE = 0x0800;
constexpr CellWord ROAD_W = 0x1000, ROAD_S = 0x2000, ROAD_E = 0x4000, ROAD_N = 0x8000;

// The height of the picture on the 4:3 screens the game was made for.
constexpr int ASPECT_HEIGHT = 480;

const char* const USAGE =
    "usage: burnwatch-map to-png MAP.dat OUT.png [--cells CELLS.png [--roads]] [--aspect OUT43.png]\n"
    "       burnwatch-map from-png CELLS.png OUT.dat\n"
    "\n"
    "to-png   draws MAP.dat as the player sees it: a 640 x 350 picture in the 16\n"
    "         game colours. --aspect also writes it stretched to 640 x 480, the\n"
    "         shape of the picture on the game's 4:3 screens. --cells also writes\n"
    "         the 160 x 116 cell image, one pixel per cell in the colour whose\n"
    "         index is the cell's terrain code (code 15, drawn like code 2, is\n"
    "         shown GREEN); with --roads every cell that carries a road is WHITE\n"
    "         instead, so that from-png lays the road again.\n"
    "from-png reads a 160 x 116 cell image and writes the map file.\n"
    "\n"
    "The cell image: pixel (x, y) is the cell in column x, row y. Its colour must\n"
    "be one of the 16 game colours exactly, opaque (alpha below 255 is refused),\n"
    "and its index is the cell's terrain code:\n"
    "   0 BLACK      #000000     8 DARKGRAY      #555555\n"
    "   1 BLUE       #0000AA     9 LIGHTBLUE     #5555FF  water, drawn BLUE\n"
    "   2 GREEN      #00AA00    10 LIGHTGREEN    #55FF55\n"
    "   3 CYAN       #00AAAA    11 LIGHTCYAN     #55FFFF\n"
    "   4 RED        #AA0000    12 LIGHTRED      #FF5555\n"
    "   5 MAGENTA    #AA00AA    13 LIGHTMAGENTA  #FF55FF\n"
    "   6 BROWN      #AA5500    14 YELLOW        #FFFF55  a structure\n"
    "   7 LIGHTGRAY  #AAAAAA    15 WHITE         #FFFFFF  a road\n"
    "Code 6 is fuel drawn GREEN. A WHITE cell is a road cell: a bridge over BLUE\n"
    "water (code 1) when water lies on two opposite sides of it, else on the\n"
    "commonest terrain code of the cells around it (not counting roads, water\n"
    "and structures; GREEN if there are none), with a road segment to each WHITE\n"
    "neighbour, across the shared side, or across the corner when neither cell\n"
    "beside that corner is a road. A WHITE cell with no WHITE neighbour gets a\n"
    "short east-west stub. Paint roads one cell wide. Water cells (codes 1 and 9,\n"
    "and bridges) get LIGHTBLUE edge lines on every side that faces land.\n"
    "\n"
    "A map's terrain codes survive to-png --cells and from-png unchanged (code 15\n"
    "comes back as 2); its roads, shores and creeks do not, but from-png lines\n"
    "the shores again, and with --roads it lays the roads again.\n"
    "\n"
    "Files are written only when the whole command succeeds. Exit codes: 0 done,\n"
    "1 refused (the reason names the file, and the pixel for a bad cell image),\n"
    "2 wrong usage.\n";

bool inGrid(int i, int r) { return i >= 0 && i < MAP_COLUMNS && r >= 0 && r < MAP_ROWS; }

bool isWaterCode(uint8_t code) { return code == bw::BLUE || code == bw::LIGHTBLUE; }

// ---------------------------------------------------------------------------
// Output files appear only once every file of the command is complete: each
// is written to a temporary file beside its target and renamed at the end.

struct StagedFile {
    std::string target;
    std::string temp;
    FILE* file = nullptr;

    bool open(const std::string& path, FILE* err) {
        target = path;
        size_t slash = path.rfind('/');
        std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        temp = dir + "." + base + ".XXXXXX";
        int fd = ::mkstemp(temp.data());
        if (fd < 0) {
            std::fprintf(err, "%s: cannot write %s: %s\n", PROGRAM, path.c_str(), std::strerror(errno));
            temp.clear();
            return false;
        }
        // mkstemp makes the file private; give it the usual permissions.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        file = ::fdopen(fd, "wb");
        if (file == nullptr) {
            std::fprintf(err, "%s: cannot write %s: %s\n", PROGRAM, path.c_str(), std::strerror(errno));
            ::close(fd);
            discard();
            return false;
        }
        return true;
    }

    // Closes the temporary file; false (with a message) if anything failed.
    bool close(bool wroteOk, FILE* err) {
        bool ok = wroteOk && std::ferror(file) == 0;
        int savedErrno = errno;
        if (std::fclose(file) != 0 && ok) {
            ok = false;
            savedErrno = errno;
        }
        file = nullptr;
        if (!ok)
            std::fprintf(err, "%s: cannot write %s: %s\n", PROGRAM, target.c_str(),
                         savedErrno != 0 ? std::strerror(savedErrno) : "write failed");
        return ok;
    }

    bool commit(FILE* err) {
        if (std::rename(temp.c_str(), target.c_str()) != 0) {
            std::fprintf(err, "%s: cannot write %s: %s\n", PROGRAM, target.c_str(), std::strerror(errno));
            discard();
            return false;
        }
        temp.clear();
        return true;
    }

    void discard() {
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
        if (!temp.empty()) ::unlink(temp.c_str());
        temp.clear();
    }

    ~StagedFile() { discard(); }
};

// ---------------------------------------------------------------------------
// PNG in and out. libpng reports errors through these, which keep the message
// for our own error line.

struct PngErrors {
    char message[200] = "";
};

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Writes an 8-bit palette PNG of the sixteen game colours.
bool writeIndexedPng(FILE* f, const uint8_t* indices, int width, int height) {
    PngErrors errors;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int c = 0; c < 16; ++c) {
        palette[c].red = static_cast<png_byte>(bw::EGA_PALETTE[c] >> 16);
        palette[c].green = static_cast<png_byte>(bw::EGA_PALETTE[c] >> 8);
        palette[c].blue = static_cast<png_byte>(bw::EGA_PALETTE[c]);
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(indices + static_cast<size_t>(y) * width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A decoded picture as RGBA, 8 or 16 bits a channel.
struct RgbaImage {
    int width = 0;
    int height = 0;
    int depth = 8;
    std::vector<uint16_t> channels;  // 4 per pixel, row by row
};

enum class PngRead { Ok, CannotOpen, NotPng, Corrupt, WrongSize };

// Reads the header, and the pixels only when the size is wantWidth x
// wantHeight. why receives the reason of a failure.
PngRead readRgbaPng(const char* path, int wantWidth, int wantHeight, RgbaImage& image, std::string& why) {
    struct stat st;
    if (::stat(path, &st) != 0) {
        why = std::strerror(errno);
        return PngRead::CannotOpen;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return PngRead::CannotOpen;
    }
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        why = std::strerror(errno);
        return PngRead::CannotOpen;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, 8, f) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(f);
        why = "not a PNG file";
        return PngRead::NotPng;
    }

    PngErrors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        why = "out of memory";
        return PngRead::Corrupt;
    }
    std::vector<png_bytep> rows;
    std::vector<png_byte> data;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        why = std::string("damaged PNG: ") + errors.message;
        return PngRead::Corrupt;
    }
    png_init_io(png, f);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    if (image.width != wantWidth || image.height != wantHeight) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return PngRead::WrongSize;
    }

    // Everything becomes RGBA at 8 or 16 bits; no gamma or colour-space
    // conversion, so the stored values are compared as they are.
    const int colourType = png_get_color_type(png, info);
    png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.depth = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (png_get_channels(png, info) != 4 || (image.depth != 8 && image.depth != 16)) png_error(png, "unexpected pixel layout");
    data.resize(rowBytes * static_cast<size_t>(image.height));
    rows.resize(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) rows[static_cast<size_t>(y)] = data.data() + rowBytes * static_cast<size_t>(y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);

    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    image.channels.resize(count);
    for (size_t k = 0; k < count; ++k)
        image.channels[k] = image.depth == 8 ? data[k]
                                             : static_cast<uint16_t>((data[2 * k] << 8) | data[2 * k + 1]);
    return PngRead::Ok;
}

// The palette index of a pixel, or -1 when it is not exactly one of the
// sixteen colours or not opaque.
int paletteIndexOf(const RgbaImage& image, size_t pixel) {
    const uint16_t* c = &image.channels[4 * pixel];
    uint32_t rgb = 0;
    if (image.depth == 8) {
        if (c[3] != 0xFF) return -1;
        rgb = (static_cast<uint32_t>(c[0]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[2];
    } else {
        if (c[3] != 0xFFFF) return -1;
        for (int k = 0; k < 3; ++k) {
            if (c[k] % 257 != 0) return -1;  // 16-bit values that are no 8-bit value
            rgb = (rgb << 8) | static_cast<uint32_t>(c[k] / 257);
        }
    }
    for (int i = 0; i < 16; ++i)
        if (bw::EGA_PALETTE[i] == rgb) return i;
    return -1;
}

std::string colourText(const RgbaImage& image, size_t pixel) {
    const uint16_t* c = &image.channels[4 * pixel];
    char text[64];
    if (image.depth == 8)
        std::snprintf(text, sizeof text, "#%02X%02X%02X", c[0], c[1], c[2]);
    else
        std::snprintf(text, sizeof text, "#%04X%04X%04X (16-bit)", c[0], c[1], c[2]);
    std::string s = text;
    const unsigned opaque = image.depth == 8 ? 0xFF : 0xFFFF;
    if (c[3] != opaque) {
        std::snprintf(text, sizeof text, " with alpha %u of %u", c[3], opaque);
        s += text;
    }
    return s;
}

// ---------------------------------------------------------------------------
// The commands.

bool readMapFile(const char* path, std::vector<uint8_t>& bytes, FILE* err) {
    struct stat st;
    if (::stat(path, &st) != 0) {
        std::fprintf(err, "%s: cannot read %s: %s\n", PROGRAM, path, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(err, "%s: cannot read %s: not a regular file\n", PROGRAM, path);
        return false;
    }
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        std::fprintf(err, "%s: cannot read %s: %s\n", PROGRAM, path, std::strerror(errno));
        return false;
    }
    // The game reads no further than the last cell: neither do we.
    bytes.resize(bw::MAP_FILE_BYTES);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    bool failed = std::ferror(f) != 0;
    int readErrno = errno;
    std::fclose(f);
    if (failed) {
        std::fprintf(err, "%s: cannot read %s: %s\n", PROGRAM, path, std::strerror(readErrno));
        return false;
    }
    bytes.resize(got);
    if (static_cast<uintmax_t>(st.st_size) != bw::MAP_FILE_BYTES)
        std::fprintf(err, "%s: note: %s has %jd bytes, not %zu; %s\n", PROGRAM, path,
                     static_cast<intmax_t>(st.st_size), bw::MAP_FILE_BYTES,
                     got < bw::MAP_FILE_BYTES ? "the cells it does not supply are drawn as water"
                                              : "the bytes after the last cell are not drawn");
    return true;
}

bool writeStagedPng(StagedFile& staged, const std::string& path, const uint8_t* indices, int width,
                    int height, FILE* err) {
    if (!staged.open(path, err)) return false;
    return staged.close(writeIndexedPng(staged.file, indices, width, height), err);
}

int toPng(const std::string& mapPath, const std::string& outPath, const std::string& cellsPath,
          bool roadsWhite, const std::string& aspectPath, FILE* out, FILE* err) {
    std::vector<uint8_t> bytes;
    if (!readMapFile(mapPath.c_str(), bytes, err)) return 1;

    // The screen as the game leaves it after drawing the map.
    auto sf = std::make_unique<bw::Surface>();
    sf->setbkcolor(bw::BLACK);
    sf->cleardevice();
    bw::drawTerrainBytes(*sf, bytes.data(), bytes.size());

    StagedFile picture, cells, aspect;
    if (!writeStagedPng(picture, outPath, sf->pixels(), bw::SCREEN_WIDTH, bw::SCREEN_HEIGHT, err)) return 1;
    if (!cellsPath.empty()) {
        std::vector<CellWord> words = wordsFromMapBytes(bytes.data(), bytes.size());
        long code15 = 0;
        for (CellWord w : words) code15 += (w & 0x000F) == ROAD_CODE;
        if (code15 > 0)
            std::fprintf(err, "%s: note: %ld cells have terrain code 15, drawn like code 2; the cell image "
                              "shows them GREEN (code 2), since WHITE there means a road\n",
                         PROGRAM, code15);
        std::vector<uint8_t> image = cellImageOfWords(words, roadsWhite);
        if (!writeStagedPng(cells, cellsPath, image.data(), MAP_COLUMNS, MAP_ROWS, err)) return 1;
    }
    if (!aspectPath.empty()) {
        std::vector<uint8_t> tall(static_cast<size_t>(bw::SCREEN_WIDTH) * ASPECT_HEIGHT);
        for (int y = 0; y < ASPECT_HEIGHT; ++y) {
            int sy = y * bw::SCREEN_HEIGHT / ASPECT_HEIGHT;  // nearest source row
            std::memcpy(&tall[static_cast<size_t>(y) * bw::SCREEN_WIDTH],
                        sf->pixels() + static_cast<size_t>(sy) * bw::SCREEN_WIDTH, bw::SCREEN_WIDTH);
        }
        if (!writeStagedPng(aspect, aspectPath, tall.data(), bw::SCREEN_WIDTH, ASPECT_HEIGHT, err)) return 1;
    }

    if (!picture.commit(err)) return 1;
    if (!cellsPath.empty() && !cells.commit(err)) return 1;
    if (!aspectPath.empty() && !aspect.commit(err)) return 1;
    std::fprintf(out, "wrote %s%s%s%s%s\n", outPath.c_str(), cellsPath.empty() ? "" : ", ", cellsPath.c_str(),
                 aspectPath.empty() ? "" : ", ", aspectPath.c_str());
    return 0;
}

int fromPng(const std::string& cellsPath, const std::string& outPath, FILE* out, FILE* err) {
    RgbaImage image;
    std::string why;
    switch (readRgbaPng(cellsPath.c_str(), MAP_COLUMNS, MAP_ROWS, image, why)) {
        case PngRead::Ok: break;
        case PngRead::WrongSize:
            std::fprintf(err, "%s: %s is %d x %d pixels; a cell image must be %d x %d, one pixel per cell\n",
                         PROGRAM, cellsPath.c_str(), image.width, image.height, MAP_COLUMNS, MAP_ROWS);
            return 1;
        default:
            std::fprintf(err, "%s: cannot read %s: %s\n", PROGRAM, cellsPath.c_str(), why.c_str());
            return 1;
    }

    std::vector<uint8_t> indices(MAP_CELLS);
    long badPixels = 0;
    size_t firstBad = 0;
    for (size_t p = 0; p < indices.size(); ++p) {
        int index = paletteIndexOf(image, p);
        if (index < 0) {
            if (badPixels++ == 0) firstBad = p;
            continue;
        }
        indices[p] = static_cast<uint8_t>(index);
    }
    if (badPixels > 0) {
        std::fprintf(err, "%s: %s: pixel (%zu, %zu) has colour %s, which is not one of the 16 game colours",
                     PROGRAM, cellsPath.c_str(), firstBad % MAP_COLUMNS, firstBad / MAP_COLUMNS,
                     colourText(image, firstBad).c_str());
        if (badPixels > 1) std::fprintf(err, " (and %ld more such pixels)", badPixels - 1);
        std::fprintf(err, "; see --help for the colours\n");
        return 1;
    }

    std::vector<CellWord> words = wordsFromCellImage(indices);
    std::vector<uint8_t> bytes = mapBytesOfWords(words);
    StagedFile map;
    if (!map.open(outPath, err)) return 1;
    bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), map.file) == bytes.size();
    if (!map.close(wrote, err) || !map.commit(err)) return 1;

    int roads = 0, shores = 0;
    for (CellWord w : words) {
        roads += (w & 0xFF00) != 0;
        shores += (w & 0x00F0) != 0;
    }
    std::fprintf(out, "wrote %s: %d cells, %d road cells, %d water cells with shore lines\n", outPath.c_str(),
                 MAP_CELLS, roads, shores);
    return 0;
}

int usageError(const char* message, const char* what, FILE* err) {
    std::fprintf(err, "%s: %s%s\n\n%s", PROGRAM, message, what, USAGE);
    return 2;
}

}  // namespace

std::vector<CellWord> wordsFromMapBytes(const uint8_t* bytes, size_t length) {
    std::vector<CellWord> words(MAP_CELLS, bw::BLUE);
    for (size_t k = 0; k < words.size() && 2 * k + 1 < length; ++k)
        words[k] = static_cast<CellWord>((bytes[2 * k] << 8) | bytes[2 * k + 1]);
    return words;
}

std::vector<uint8_t> cellImageOfWords(const std::vector<CellWord>& words, bool roadsWhite) {
    std::vector<uint8_t> image(words.size());
    for (size_t k = 0; k < words.size(); ++k) {
        uint8_t code = static_cast<uint8_t>(words[k] & 0x000F);
        if (code == ROAD_CODE) code = bw::GREEN;  // drawn the same; WHITE would read back as a road
        image[k] = roadsWhite && (words[k] & 0xFF00) != 0 ? ROAD_CODE : code;
    }
    return image;
}

std::vector<CellWord> wordsFromCellImage(const std::vector<uint8_t>& indices) {
    auto codeAt = [&](int i, int r) { return indices[static_cast<size_t>(r) * MAP_COLUMNS + i]; };
    auto road = [&](int i, int r) { return inGrid(i, r) && codeAt(i, r) == ROAD_CODE; };
    auto painted = [&](int i, int r) { return inGrid(i, r) && isWaterCode(codeAt(i, r)); };

    // A road runs through the ground around it. With water on two opposite
    // sides it is a bridge over BLUE water. Otherwise its ground is the
    // commonest code among the neighbours that are neither road, water nor
    // structure (the first met, orthogonal neighbours first, on a tie), GREEN
    // fuel when there is none.
    auto groundOfRoad = [&](int i, int r) {
        if ((painted(i, r - 1) && painted(i, r + 1)) || (painted(i - 1, r) && painted(i + 1, r)))
            return static_cast<uint8_t>(bw::BLUE);
        static constexpr int AROUND[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
        int count[16] = {};
        int best = -1;
        for (const auto& d : AROUND) {
            int ni = i + d[0], nr = r + d[1];
            if (!inGrid(ni, nr)) continue;
            uint8_t c = codeAt(ni, nr);
            if (c == ROAD_CODE || c == STRUCTURE_CODE || isWaterCode(c)) continue;
            if (++count[c] > (best < 0 ? 0 : count[best])) best = c;
        }
        return static_cast<uint8_t>(best < 0 ? bw::GREEN : best);
    };

    std::vector<uint8_t> ground(MAP_CELLS);
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = 0; i < MAP_COLUMNS; ++i)
            ground[static_cast<size_t>(r) * MAP_COLUMNS + i] = road(i, r) ? groundOfRoad(i, r) : codeAt(i, r);
    auto land = [&](int i, int r) {
        return inGrid(i, r) && !isWaterCode(ground[static_cast<size_t>(r) * MAP_COLUMNS + i]);
    };

    std::vector<CellWord> words(MAP_CELLS);
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = 0; i < MAP_COLUMNS; ++i) {
            const size_t k = static_cast<size_t>(r) * MAP_COLUMNS + i;
            CellWord w = ground[k];
            if (road(i, r)) {
                const bool n = road(i, r - 1), s = road(i, r + 1), e = road(i + 1, r), west = road(i - 1, r);
                if (n) w |= ROAD_N;
                if (s) w |= ROAD_S;
                if (e) w |= ROAD_E;
                if (west) w |= ROAD_W;
                // A corner joins only when no road cell beside it already
                // makes the turn: otherwise the road would be drawn twice.
                if (road(i + 1, r - 1) && !n && !e) w |= ROAD_NE;
                if (road(i + 1, r + 1) && !s && !e) w |= ROAD_SE;
                if (road(i - 1, r + 1) && !s && !west) w |= ROAD_SW;
                if (road(i - 1, r - 1) && !n && !west) w |= ROAD_NW;
                if ((w & 0xFF00) == 0) w |= ROAD_W | ROAD_E;  // a lone road cell: a short stub
            }
            if (isWaterCode(ground[k])) {
                if (land(i, r - 1)) w |= EDGE_TOP;
                if (land(i + 1, r)) w |= EDGE_RIGHT;
                if (land(i, r + 1)) w |= EDGE_BOTTOM;
                if (land(i - 1, r)) w |= EDGE_LEFT;
            }
            words[k] = w;
        }
    return words;
}

std::vector<uint8_t> mapBytesOfWords(const std::vector<CellWord>& words) {
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * words.size());
    for (CellWord w : words) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    return bytes;
}

int runMapWorkshop(int argc, const char* const* argv, FILE* out, FILE* err) {
    for (int k = 1; k < argc; ++k)
        if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
            std::fputs(USAGE, out);
            return 0;
        }
    if (argc < 2) {
        std::fputs(USAGE, err);
        return 2;
    }
    const std::string command = argv[1];
    std::vector<std::string> positional;
    std::string cellsPath, aspectPath;
    bool roadsWhite = false;
    for (int k = 2; k < argc; ++k) {
        const std::string arg = argv[k];
        if (command == "to-png" && (arg == "--cells" || arg == "--aspect")) {
            if (k + 1 >= argc) return usageError("missing file name after ", arg.c_str(), err);
            (arg == "--cells" ? cellsPath : aspectPath) = argv[++k];
        } else if (command == "to-png" && arg == "--roads") {
            roadsWhite = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option ", arg.c_str(), err);
        } else {
            positional.push_back(arg);
        }
    }
    if (command == "to-png") {
        if (positional.size() != 2) return usageError("to-png takes MAP.dat and OUT.png", "", err);
        if (roadsWhite && cellsPath.empty()) return usageError("--roads needs --cells", "", err);
        return toPng(positional[0], positional[1], cellsPath, roadsWhite, aspectPath, out, err);
    }
    if (command == "from-png") {
        if (positional.size() != 2) return usageError("from-png takes CELLS.png and OUT.dat", "", err);
        return fromPng(positional[0], positional[1], out, err);
    }
    return usageError("unknown command ", command.c_str(), err);
}

}  // namespace mapworkshop
