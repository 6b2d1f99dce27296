// The map workshop's two commands and the conversions under them. Pictures of
// the map come from the game's own cell drawing, so they are what the player
// sees; a cell image becomes a map with roads joined and shores lined.
#include "workshop.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "state/unit_table.h"
#include "tools/common/map_check.h"
#include "tools/common/png_encode.h"
#include "tools/common/surface_png.h"
#include "tools/common/tool_args.h"
#include "tools/common/tool_files.h"
#include "platform/palette.h"
#include "state/version.h"
#include "ui/colours.h"
#include "ui/surface.h"

namespace mapworkshop {

using bw::CellWord;
using bw::MAP_COLUMNS;
using bw::MAP_ROWS;

namespace {

// Starts the messages that go to err and names the tool in its help. The result lines written to
// out do not carry it.
constexpr const char* PROGRAM = "burnwatch-map";
using bw::STRUCTURE_CODE;
using bw::EDGE_BOTTOM, bw::EDGE_LEFT, bw::EDGE_RIGHT, bw::EDGE_TOP;
using bw::ROAD_E, bw::ROAD_N, bw::ROAD_NE, bw::ROAD_NW, bw::ROAD_S, bw::ROAD_SE, bw::ROAD_SW, bw::ROAD_W;

// The workshop's pictures: palette PNGs of one byte a pixel.
constexpr int CELL_PNG_BITS = 8;
// A cell image is 160 x 116 pixels; no honest PNG of it comes near this.
constexpr size_t CELL_IMAGE_MAX_BYTES = 16u << 20;

// The crews' homes and the airports are filled in from the unit table.
const char* const USAGE_FORMAT =
    "usage: burnwatch-map to-png MAP.dat OUT.png [--cells CELLS.png [--roads]] [--aspect OUT43.png]\n"
    "       burnwatch-map from-png CELLS.png OUT.dat\n"
    "       burnwatch-map check MAP.dat\n"
    "       burnwatch-map --help | --version\n"
    "\n"
    "to-png   draws MAP.dat as the player sees it: a 640 x 350 picture in the 16\n"
    "         game colours. --aspect also writes it stretched to 640 x 480, the\n"
    "         shape of the picture on the game's 4:3 screens. --cells also writes\n"
    "         the 160 x 116 cell image, one pixel per cell in the colour whose\n"
    "         index is the cell's terrain code (code 15, drawn like code 2, is\n"
    "         shown GREEN); with --roads every cell that carries a road is WHITE\n"
    "         instead, so that from-png lays the road again.\n"
    "from-png reads a 160 x 116 cell image and writes the map file; what check\n"
    "         would report about that map follows as warnings.\n"
    "check    reports, one line each, what in MAP.dat would break the game where\n"
    "         the units live and under the command panel:\n"
    "         - the crews' homes, at %s,\n"
    "           must be road (WHITE or BLACK), as must the pixel below; a\n"
    "           crew's first drive goes north, so the road must go on there;\n"
    "         - the airports, at %s, need grassland (GREEN or\n"
    "           LIGHTGREEN) under the whole 11 x 9 aircraft and a road within %d\n"
    "           pixels of it;\n"
    "         - the command panel strip, x 0..%d, must hold nothing the fire can\n"
    "           burn and no road (water, LIGHTGRAY or DARKGRAY serve).\n"
    "         A place is named by its pixel and by its cell (column, row) in the\n"
    "         cell image.\n"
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
    "and bridges) get LIGHTBLUE edge lines on every side that faces land, except\n"
    "under the command panel (columns 0..21).\n"
    "\n"
    "A map's terrain codes survive to-png --cells and from-png unchanged (code 15\n"
    "comes back as 2); its roads, shores and creeks do not, but from-png lines\n"
    "the shores again, and with --roads it lays the roads again.\n"
    "\n"
    "A palette image's pixels must lie within its palette.\n"
    "\n"
    "Inputs must be regular files. Outputs replace only regular files (a link to\n"
    "one is written through), never the input, and appear only when the whole\n"
    "command succeeds; after any error every output is as it was. Exit codes:\n"
    "0 done (check: the map is fine), 1 refused (the reason names the file, and\n"
    "the pixel for a bad cell image) or, for check, problems found, 2 wrong usage.\n";

// Fills USAGE_FORMAT from the unit table, so the help quotes the coordinates that are in
// UNIT_HOMES. The arguments must keep the order of the format's specifiers (homes, airports, road
// reach, strip edge), and a literal percent sign added to the text would have to be doubled.
std::string usageText() {
    auto places = [](int first, int last) {
        std::string text;
        for (int u = first; u <= last; ++u) {
            if (u > first) text += ", ";
            char place[32];
            // Two ints of at most 11 characters each plus the punctuation make 26 characters, so
            // 32 bytes hold any pair together with the ending zero.
            std::snprintf(place, sizeof place, "(%d, %d)", bw::UNIT_HOMES[u].x, bw::UNIT_HOMES[u].y);
            text += place;
        }
        return text;
    };
    // Units are numbered from 1: the crews come first, up to CREW_COUNT, and the aircraft follow,
    // up to UNIT_COUNT. An entry moved across that boundary would appear in the wrong list.
    const std::string homes = places(1, bw::CREW_COUNT), airports = places(bw::CREW_COUNT + 1, bw::UNIT_COUNT);
    // The format's own length, the two lists and 64 spare bytes. The spare bytes cover the two
    // numbers, at most 11 characters each, and the ending zero; another specifier in the format
    // needs its room counted here too.
    std::vector<char> text(std::strlen(USAGE_FORMAT) + homes.size() + airports.size() + 64);
    std::snprintf(text.data(), text.size(), USAGE_FORMAT, homes.c_str(), airports.c_str(), bw::AIRPORT_ROAD_REACH,
                  bw::PANEL_STRIP_RIGHT);
    return text.data();
}

// The cell columns whose pixels lie (at least partly) in the command panel
// strip.
constexpr int PANEL_COLUMNS = bw::PANEL_STRIP_RIGHT / bw::MAP_CELL_WIDTH + 1;

// The neighbour lookups below step one cell past the border on purpose and ask this first. Without
// it, column -1 would silently read the last cell of the row above.
bool inGrid(int i, int r) { return i >= 0 && i < MAP_COLUMNS && r >= 0 && r < MAP_ROWS; }

// Codes 1 and 9 both count as water, for bridges, for shores and when the ground under a road is
// chosen. Testing for BLUE alone would draw shore lines between the two.
bool isWaterCode(uint8_t code) { return code == bw::BLUE || code == bw::LIGHTBLUE; }

// ---------------------------------------------------------------------------
// Cell images in: any PNG, decoded from memory to RGBA at 8 or 16 bits a
// channel; a palette image's pixels are checked against its palette first.
// libpng reports errors through these, which keep the message for our own
// error line.

struct PngErrors {
    // A longer message is cut to fit. The buffer belongs to decodeRgbaPng, so the text is still
    // there after the jump out of libpng.
    char message[200] = "";
};

// libpng requires that its error handler does not return. The message is copied first, since it
// may lie in a stack frame that the jump abandons. Control lands at whichever setjmp in
// decodeRgbaPng ran last. No destructor runs on the way, so code called back from libpng must not
// hold objects that own memory.
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}

// Drops the warnings. Without a handler of our own libpng would print them to stderr, among the
// tool's one-line messages.
void pngWarning(png_structp, png_const_charp) {}

// The input callback's state. It borrows the file's bytes, which must outlive the decoding, and
// keeps at <= size throughout.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at;
    // Set once the rows are being read: libpng asks for more only to
    // inflate what lies after the last row, which may be gigabytes of
    // zeros, so that the reading stops there.
    bool stopAfterPixels = false;
    bool interlaced = false;
    png_uint_32 height = 0;
    // Tells the deliberate stop after the last row from a real error, since both leave libpng by
    // the same jump.
    bool pixelsDone = false;
};

// libpng's read callback: it delivers exactly length bytes or does not return. There is no short
// read, so a truncated file ends in pngError.
void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* in = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // An interlaced picture is read in passes 0 to 6 and its row number starts again in each, so
    // only pass 7 means the end. A plain picture is finished once the row number reaches its
    // height.
    if (in->stopAfterPixels &&
        (png_get_current_pass_number(png) >= 7 || (!in->interlaced && png_get_current_row_number(png) >= in->height))) {
        in->pixelsDone = true;
        png_error(png, "the pixels are read");
    }
    // Compared by subtraction, which cannot wrap because at never exceeds size; at + length could
    // overflow with a huge length.
    if (length > in->size - in->at) png_error(png, "the file ends early");
    std::memcpy(out, in->data + in->at, length);
    in->at += length;
}

// A decoded picture as RGBA, 8 or 16 bits a channel.
struct RgbaImage {
    int width = 0;
    int height = 0;
    // Gives the range of the values in channels: 0..255 at 8, 0..65535 at 16. Whoever compares a
    // channel, alpha included, has to look here first.
    int depth = 8;
    std::vector<uint16_t> channels;  // 4 per pixel, row by row
    // Palette images: pixels whose index lies beyond the palette.
    int paletteSize = 0;
    // The number of bad pixels, of which only the first is kept in detail; the error names that
    // one and counts the others.
    long badIndexes = 0;
    size_t firstBadIndex = 0;
    int firstBadIndexValue = 0;
};

// WrongSize leaves the reason text empty, and the caller words the error from the image's width
// and height. NotPng and Corrupt come with a reason, and Corrupt also stands for a failed
// allocation of libpng's structures.
enum class PngRead { Ok, NotPng, Corrupt, WrongSize };

// Decodes the header, and the pixels only when the size is wantWidth x
// wantHeight. why receives the reason of a failure.
PngRead decodeRgbaPng(const uint8_t* bytes, size_t size, int wantWidth, int wantHeight, RgbaImage& image,
                      std::string& why) {
    // The length is tested first because the signature check reads 8 bytes.
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        why = "not a PNG file";
        return PngRead::NotPng;
    }
    PngErrors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = "out of memory";
        return PngRead::Corrupt;
    }
    // Starts behind the 8 signature bytes checked above. This offset and the count given to
    // png_set_sig_bytes must agree, or libpng would look for the first chunk in the wrong place.
    MemoryReader reader{bytes, size, 8};
    // Both vectors stand ahead of setjmp. Declared after it, they would be jumped over by an error
    // and their memory would not be released.
    std::vector<png_bytep> rows;
    std::vector<png_byte> data;
    // Errors in the header, in the chunks before the pixels and in the set-up below arrive here.
    // It must come before the first libpng call that can fail while reading.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = std::string("damaged PNG: ") + errors.message;
        return PngRead::Corrupt;
    }
    png_set_read_fn(png, &reader, readFromMemory);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A mutated file hardly ever keeps its checksums right: the fuzzer reads
    // past them to reach the chunks and the pixels.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    // The compressed pixel stream has a checksum of its own, apart from the chunks' CRCs, so it
    // needs its own switch.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_sig_bytes(png, 8);
    // Reads the chunks up to the start of the image data, which is enough to know the size, the
    // colour type, the palette and the transparency.
    png_read_info(png, info);
    // PNG limits both dimensions to 2^31 - 1, so the casts to int keep their value.
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // Rejected before any pixel memory is reserved, so a header that claims an enormous picture
    // costs nothing. The image keeps the size for the caller's message.
    if (image.width != wantWidth || image.height != wantHeight) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngRead::WrongSize;
    }

    // Everything becomes RGBA at 8 or 16 bits; no gamma or colour-space
    // conversion, so the stored values are compared as they are. A palette
    // image is read as its indices, one byte each, and looked up here: an
    // index the palette does not have must not pass as black.
    const int colourType = png_get_color_type(png, info);
    const bool paletted = colourType == PNG_COLOR_TYPE_PALETTE;
    if (paletted) {
        // Spreads indices of 1, 2 or 4 bits to one byte each without scaling them, so index 3
        // stays 3.
        png_set_packing(png);
    } else {
        // Brings grey of fewer than 8 bits up to 8, and turns a transparent colour given in a tRNS
        // chunk into an alpha channel.
        png_set_expand(png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        // An opaque alpha is added only where the picture has neither an alpha channel nor a tRNS
        // chunk. In the other cases the fourth channel exists already, and the layout check below
        // accepts exactly four.
        if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // From here on the getters describe the rows as they will be delivered, after the conversions.
    // The depth, row size and channel count below are right only because they are asked for after
    // this call, and conversions must be requested before it.
    png_read_update_info(png, info);
    image.depth = paletted ? 8 : png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const size_t channels = png_get_channels(png, info);
    // The loops at the end index data by this layout: 1 byte a pixel for a palette image,
    // otherwise 4 or 8. Any other layout would make them read the wrong bytes, so it is refused
    // through the first setjmp.
    if (paletted ? (channels != 1 || png_get_bit_depth(png, info) != 8)
                 : (channels != 4 || (image.depth != 8 && image.depth != 16)))
        png_error(png, "unexpected pixel layout");
    // One block for the whole picture: 160 x 116 makes 18560 bytes for a palette image, 74240 for
    // 8-bit RGBA. The row pointers taken next point into it, so it must not be resized afterwards.
    data.resize(rowBytes * static_cast<size_t>(image.height));
    rows.resize(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) rows[static_cast<size_t>(y)] = data.data() + rowBytes * static_cast<size_t>(y);
    // Nothing after the pixels is read: no trailing chunk matters here, and
    // the image data may go on for gigabytes of zeros that would all be
    // inflated to be skipped.
    reader.stopAfterPixels = true;
    reader.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    reader.height = static_cast<png_uint_32>(image.height);
    // Replaces the earlier jump target while the rows are read. When the reader has set
    // pixelsDone, the rows are complete and control goes on to the conversion with png and info
    // still alive. Any other error releases them and reports the damage.
    if (setjmp(png_jmpbuf(png))) {
        if (!reader.pixelsDone) {
            png_destroy_read_struct(&png, &info, nullptr);
            why = std::string("damaged PNG: ") + errors.message;
            return PngRead::Corrupt;
        }
    } else {
        png_read_image(png, rows.data());
    }

    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // The new elements are zero, and a pixel with a bad palette index keeps those zeros.
    image.channels.resize(pixels * 4);
    if (paletted) {
        png_colorp palette = nullptr;
        int entries = 0;
        png_get_PLTE(png, info, &palette, &entries);
        png_bytep alpha = nullptr;
        int alphas = 0;
        // Without a tRNS chunk alphas stays 0. The chunk may also be shorter than the palette, and
        // the entries it does not reach are opaque, which is why the index is compared with alphas
        // before alpha is read.
        png_get_tRNS(png, info, &alpha, &alphas, nullptr);
        image.paletteSize = entries;
        for (size_t p = 0; p < pixels; ++p) {
            const int index = data[p];
            uint16_t* c = &image.channels[4 * p];
            // The loop goes on after a bad index, so that the message can tell how many there are.
            if (index >= entries) {
                if (image.badIndexes++ == 0) {
                    image.firstBadIndex = p;
                    image.firstBadIndexValue = index;
                }
                continue;
            }
            c[0] = palette[index].red;
            c[1] = palette[index].green;
            c[2] = palette[index].blue;
            c[3] = index < alphas ? alpha[index] : 0xFF;
        }
    } else {
        // 16-bit samples are stored high byte first: the bytes 0x12, 0x34 become 0x1234.
        for (size_t k = 0; k < pixels * 4; ++k)
            image.channels[k] = image.depth == 8 ? data[k] : static_cast<uint16_t>((data[2 * k] << 8) | data[2 * k + 1]);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return PngRead::Ok;
}

// The palette index of a pixel, or -1 when it is not exactly one of the
// sixteen colours or not opaque.
int paletteIndexOf(const RgbaImage& image, size_t pixel) {
    const uint16_t* c = &image.channels[4 * pixel];
    uint32_t rgb = 0;
    if (image.depth == 8) {
        // Alpha is compared with the full value of the picture's depth, so a game colour that is
        // even slightly transparent is refused.
        if (c[3] != 0xFF) return -1;
        rgb = (static_cast<uint32_t>(c[0]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[2];
    } else {
        if (c[3] != 0xFFFF) return -1;
        // An 8-bit value v widened to 16 bits is v * 257: 0xAA (170) becomes 0xAAAA (43690 = 170 *
        // 257). 0xAAAB leaves a remainder of 1 and is refused, not rounded to the nearest game
        // colour.
        for (int k = 0; k < 3; ++k) {
            if (c[k] % 257 != 0) return -1;  // 16-bit values that are no 8-bit value
            rgb = (rgb << 8) | static_cast<uint32_t>(c[k] / 257);
        }
    }
    for (int i = 0; i < 16; ++i)
        if (bw::EGA_PALETTE[i] == rgb) return i;
    return -1;
}

// Shows the colour at the picture's own depth, because a 16-bit value cut to 8 bits could look
// like a game colour and make the refusal puzzling. The alpha is added only when it is the
// obstacle, as in "#AA5500 with alpha 128 of 255".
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

// Turns a row-by-row pixel number into column and row: at 160 columns, 325 gives (5, 2). It
// divides by the map's width, so it fits only pictures that have passed the size check.
std::string pixelText(size_t pixel) {
    return "pixel (" + std::to_string(pixel % MAP_COLUMNS) + ", " + std::to_string(pixel / MAP_COLUMNS) + ")";
}

// count includes the pixel already named: 1 adds nothing, 3 adds "(and 2 more such pixels)".
std::string andMore(long count) {
    return count > 1 ? " (and " + std::to_string(count - 1) + " more such pixels)" : "";
}

// ---------------------------------------------------------------------------
// The commands.

// Reads as much of a map file as the game does: no further than the last
// cell. Notes on stderr when its size is not the map's.
bool readMapFile(const std::string& path, std::vector<uint8_t>& bytes, FILE* err) {
    bw::InputFile in;
    bool longer = false;
    if (!in.open(path) || !in.read(bw::MAP_FILE_BYTES, bytes, longer)) {
        std::fprintf(err, "%s: cannot read %s: %s\n", PROGRAM, path.c_str(), in.reason().c_str());
        return false;
    }
    // A wrong length is only noted and the command goes on, since wordsFromMapBytes and the
    // drawing cope with a short file. In check it does not change the exit code by itself.
    if (in.size != bw::MAP_FILE_BYTES)
        std::fprintf(err, "%s: note: %s has %ju bytes, not %zu; %s\n", PROGRAM, path.c_str(),
                     static_cast<uintmax_t>(in.size), bw::MAP_FILE_BYTES,
                     bytes.size() < bw::MAP_FILE_BYTES ? "the cells it does not supply are drawn as water"
                                                       : "the bytes after the last cell are not drawn");
    return true;
}

// Prints the reason and returns exit code 1, so that a caller can end with it in one statement.
int failed(const std::string& error, FILE* err) {
    std::fprintf(err, "%s: %s\n", PROGRAM, error.c_str());
    return 1;
}

// What the map check finds in map bytes, drawn as the game draws them.
std::vector<std::string> mapProblems(const std::vector<uint8_t>& bytes) {
    // The check works on drawn pixels and not on cell words, so the map is first drawn on a
    // surface that is never shown. Both check and the warnings of from-png come through here and
    // therefore agree about a map.
    auto sf = std::make_unique<bw::Surface>();
    sf->setbkcolor(bw::BLACK);
    sf->cleardevice();
    bw::drawTerrainBytes(*sf, bytes.data(), bytes.size());
    std::vector<std::string> lines;
    for (const bw::MapProblem& problem : bw::checkMap(*sf)) lines.push_back(bw::describeMapProblem(problem));
    return lines;
}

// Works in stages: read the map, plan every output, then encode and write them one by one, and
// commit at the end. An empty cellsPath or aspectPath means that picture was not asked for. Each
// early return comes before the commit.
int toPng(const std::string& mapPath, const std::string& outPath, const std::string& cellsPath,
          bool roadsWhite, const std::string& aspectPath, FILE* out, FILE* err) {
    std::vector<uint8_t> bytes;
    if (!readMapFile(mapPath, bytes, err)) return 1;

    bw::OutputSet outputs;
    // Makes the input known before any output is planned, so that an output naming the same file
    // can be refused.
    outputs.addInput(mapPath, "the map file, which this command reads");
    std::string error;
    // plan gives a handle, negative on failure. The cells and aspect handles are 0 when their path
    // is empty; that 0 is no handle to write to, so the blocks below test the path again.
    const int picture = outputs.plan(outPath, "the picture OUT.png", error);
    const int cells = picture >= 0 && !cellsPath.empty() ? outputs.plan(cellsPath, "the --cells image", error) : 0;
    const int aspect = cells >= 0 && !aspectPath.empty() ? outputs.plan(aspectPath, "the --aspect picture", error) : 0;
    if (picture < 0 || cells < 0 || aspect < 0) return failed(error, err);

    // The screen as the game leaves it after drawing the map.
    auto sf = std::make_unique<bw::Surface>();
    sf->setbkcolor(bw::BLACK);
    sf->cleardevice();
    bw::drawTerrainBytes(*sf, bytes.data(), bytes.size());

    // An empty vector is the encoder's sign of failure and must be caught before the output is
    // opened, or an empty file would count as written.
    auto write = [&](int output, const std::vector<uint8_t>& png) {
        if (png.empty()) {
            error = "cannot write " + outPath + ": the picture cannot be encoded";
            return false;
        }
        return outputs.open(output, error) && outputs.write(output, png.data(), png.size(), error);
    };
    if (!write(picture, bw::encodeIndexedPng(sf->pixels(), bw::SCREEN_WIDTH, bw::SCREEN_HEIGHT, CELL_PNG_BITS)))
        return failed(error, err);
    if (!cellsPath.empty()) {
        // The cell image comes from the words and not from the drawn screen, because different
        // codes can be drawn alike (2, 6 and 15 are all GREEN).
        std::vector<CellWord> words = wordsFromMapBytes(bytes.data(), bytes.size());
        long code15 = 0;
        for (CellWord w : words) code15 += (w & bw::CELL_CODE_MASK) == ROAD_CODE;
        if (code15 > 0)
            std::fprintf(err, "%s: note: %ld cells have terrain code 15, drawn like code 2; the cell image "
                              "shows them GREEN (code 2), since WHITE there means a road\n",
                         PROGRAM, code15);
        std::vector<uint8_t> image = cellImageOfWords(words, roadsWhite);
        if (!write(cells, bw::encodeIndexedPng(image.data(), MAP_COLUMNS, MAP_ROWS, CELL_PNG_BITS)))
            return failed(error, err);
    }
    if (!aspectPath.empty()) {
        // Stretches by repeating whole rows, so no colours are mixed and the result still fits the
        // 16-colour palette. With 350 rows made into 480, rows 0 and 1 both take source row 0, row
        // 2 takes row 1, and row 479 takes row 349, the last one.
        std::vector<uint8_t> tall(static_cast<size_t>(bw::SCREEN_WIDTH) * bw::ASPECT_HEIGHT);
        for (int y = 0; y < bw::ASPECT_HEIGHT; ++y) {
            int sy = y * bw::SCREEN_HEIGHT / bw::ASPECT_HEIGHT;  // nearest source row
            std::memcpy(&tall[static_cast<size_t>(y) * bw::SCREEN_WIDTH],
                        sf->pixels() + static_cast<size_t>(sy) * bw::SCREEN_WIDTH, bw::SCREEN_WIDTH);
        }
        if (!write(aspect, bw::encodeIndexedPng(tall.data(), bw::SCREEN_WIDTH, bw::ASPECT_HEIGHT, CELL_PNG_BITS)))
            return failed(error, err);
    }
    if (!outputs.commit(error)) return failed(error, err);
    // Outputs that were not asked for have empty names and empty separators, so they vanish from
    // the line.
    std::fprintf(out, "wrote %s%s%s%s%s\n", outPath.c_str(), cellsPath.empty() ? "" : ", ", cellsPath.c_str(),
                 aspectPath.empty() ? "" : ", ", aspectPath.c_str());
    return 0;
}

// Decodes and converts the whole picture before an output is even named, so a bad image leaves
// OUT.dat alone. The map check runs last, on the bytes just written: its findings are warnings and
// the exit code stays 0.
int fromPng(const std::string& cellsPath, const std::string& outPath, FILE* out, FILE* err) {
    std::vector<uint8_t> png;
    std::string error;
    if (!bw::readWholeInput(cellsPath, CELL_IMAGE_MAX_BYTES, "a cell image", png, error)) return failed(error, err);
    std::vector<uint8_t> indices;
    if (!cellImageFromPng(png.data(), png.size(), cellsPath, indices, error)) return failed(error, err);

    std::vector<CellWord> words = wordsFromCellImage(indices);
    std::vector<uint8_t> bytes = mapBytesOfWords(words);
    bw::OutputSet outputs;
    outputs.addInput(cellsPath, "the cell image, which this command reads");
    if (!outputs.put(outPath, "the map file OUT.dat", bytes, error) || !outputs.commit(error)) return failed(error, err);

    // Counted from the finished words. wordsFromCellImage gives edge lines to water cells only, so
    // the edge bits are enough to count those. A bridge with a shore counts in both numbers.
    int roads = 0, shores = 0;
    for (CellWord w : words) {
        roads += (w & bw::CELL_ROAD_MASK) != 0;
        shores += (w & bw::CELL_EDGE_MASK) != 0;
    }
    std::fprintf(out, "wrote %s: %d cells, %d road cells, %d water cells with shore lines\n", outPath.c_str(),
                 MAP_CELLS, roads, shores);
    for (const std::string& problem : mapProblems(bytes))
        std::fprintf(err, "%s: warning: %s: %s\n", PROGRAM, outPath.c_str(), problem.c_str());
    return 0;
}

// The problems are this command's result, so they go to out, while a failure to read goes to err.
// Both end with exit code 1.
int check(const std::string& mapPath, FILE* out, FILE* err) {
    std::vector<uint8_t> bytes;
    if (!readMapFile(mapPath, bytes, err)) return 1;
    const std::vector<std::string> problems = mapProblems(bytes);
    for (const std::string& problem : problems) std::fprintf(out, "%s: %s\n", mapPath.c_str(), problem.c_str());
    if (!problems.empty()) return 1;
    std::fprintf(out, "%s: fine: the crews' homes, the airports and the command panel strip are as the game needs them\n",
                 mapPath.c_str());
    return 0;
}

// Wrong usage: one line, and the way to the full text.
int usageError(const char* message, const char* what, FILE* err) {
    std::fprintf(err, "%s: %s%s (see %s --help)\n", PROGRAM, message, what, PROGRAM);
    return 2;
}

}  // namespace

// Accepts a picture in three steps: the PNG decodes at the map's size, every palette index exists,
// every pixel is an opaque game colour. indices is usable only when the result is true.
bool cellImageFromPng(const uint8_t* bytes, size_t size, const std::string& name, std::vector<uint8_t>& indices,
                      std::string& error) {
    RgbaImage image;
    std::string why;
    switch (decodeRgbaPng(bytes, size, MAP_COLUMNS, MAP_ROWS, image, why)) {
        case PngRead::Ok: break;
        case PngRead::WrongSize:
            error = name + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " pixels; a cell image must be " + std::to_string(MAP_COLUMNS) + " x " + std::to_string(MAP_ROWS) +
                    ", one pixel per cell";
            return false;
        default:
            error = "cannot read " + name + ": " + why;
            return false;
    }
    // Must come before the colour check: these pixels hold zeros in every channel and would
    // otherwise be reported as black with alpha 0, which hides the real cause.
    if (image.badIndexes > 0) {
        error = name + ": " + pixelText(image.firstBadIndex) + " has palette index " +
                std::to_string(image.firstBadIndexValue) + ", beyond the " + std::to_string(image.paletteSize) +
                " colours of its palette" + andMore(image.badIndexes);
        return false;
    }
    indices.assign(MAP_CELLS, 0);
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
        error = name + ": " + pixelText(firstBad) + " has colour " + colourText(image, firstBad) +
                ", which is not one of the 16 game colours" + andMore(badPixels) + "; see --help for the colours";
        // Bad pixels left a 0 behind, which is also the index of BLACK, so the partly filled
        // result is emptied and not handed on.
        indices.clear();
        return false;
    }
    return true;
}

// Cells the file does not supply stay plain BLUE water, with no road or edge bits. Two bytes make
// a cell, and an odd last byte is ignored: a length of 5 fills cells 0 and 1 only.
std::vector<CellWord> wordsFromMapBytes(const uint8_t* bytes, size_t length) {
    std::vector<CellWord> words(MAP_CELLS, bw::BLUE);
    for (size_t k = 0; k < words.size() && 2 * k + 1 < length; ++k)
        words[k] = static_cast<CellWord>((bytes[2 * k] << 8) | bytes[2 * k + 1]);
    return words;
}

// Keeps only the terrain code of each word; the edge bits are dropped. With roadsWhite a road cell
// loses its own code as well, and wordsFromCellImage later has to derive the ground from the
// neighbours.
std::vector<uint8_t> cellImageOfWords(const std::vector<CellWord>& words, bool roadsWhite) {
    std::vector<uint8_t> image(words.size());
    for (size_t k = 0; k < words.size(); ++k) {
        uint8_t code = static_cast<uint8_t>(words[k] & bw::CELL_CODE_MASK);
        if (code == ROAD_CODE) code = bw::GREEN;  // drawn the same; WHITE would read back as a road
        image[k] = roadsWhite && (words[k] & bw::CELL_ROAD_MASK) != 0 ? ROAD_CODE : code;
    }
    return image;
}

// Works in two passes. The first settles the ground under every cell, roads included; the second
// adds road and edge bits. They cannot be merged, because a shore depends on the ground of cells
// to the right and below, which may be bridges not yet settled. indices must hold MAP_CELLS codes
// from 0 to 15.
std::vector<CellWord> wordsFromCellImage(const std::vector<uint8_t>& indices) {
    // Does not check its arguments: a caller that looks at a neighbour has to ask inGrid first.
    auto codeAt = [&](int i, int r) { return indices[static_cast<size_t>(r) * MAP_COLUMNS + i]; };
    auto road = [&](int i, int r) { return inGrid(i, r) && codeAt(i, r) == ROAD_CODE; };
    // Looks at the picture, not at the settled ground, so a bridge does not count as water for the
    // road cell next to it. The result therefore does not depend on the order in which cells are
    // visited.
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
            // Only a strictly higher count takes the lead, so the first code to reach the top
            // count keeps it. With 2, 10, 10, 2 to the north, east, south and west, 10 reaches two
            // first, and the second 2 merely draws level.
            if (++count[c] > (best < 0 ? 0 : count[best])) best = c;
        }
        return static_cast<uint8_t>(best < 0 ? bw::GREEN : best);
    };

    std::vector<uint8_t> ground(MAP_CELLS);
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = 0; i < MAP_COLUMNS; ++i)
            ground[static_cast<size_t>(r) * MAP_COLUMNS + i] = road(i, r) ? groundOfRoad(i, r) : codeAt(i, r);
    // Outside the grid there is no land, so water at the map's border gets no line there. A bridge
    // has BLUE ground and is not land either, so the water beside it stays open.
    auto land = [&](int i, int r) {
        return inGrid(i, r) && !isWaterCode(ground[static_cast<size_t>(r) * MAP_COLUMNS + i]);
    };

    std::vector<CellWord> words(MAP_CELLS);
    for (int r = 0; r < MAP_ROWS; ++r)
        for (int i = 0; i < MAP_COLUMNS; ++i) {
            const size_t k = static_cast<size_t>(r) * MAP_COLUMNS + i;
            CellWord w = ground[k];
            if (road(i, r)) {
                // The west flag is spelled out because w is already the cell word.
                const bool n = road(i, r - 1), s = road(i, r + 1), e = road(i + 1, r), west = road(i - 1, r);
                // Each cell sets only its own half of a joint; the neighbour sets the other half
                // when its turn comes. The tests must therefore give the same answer from both
                // ends.
                if (n) w |= ROAD_N;
                if (s) w |= ROAD_S;
                if (e) w |= ROAD_E;
                if (west) w |= ROAD_W;
                // A corner joins only when no road cell beside it already
                // makes the turn: otherwise the road would be drawn twice.
                if (road(i + 1, r - 1) && !n && !e) w |= ROAD_NE;
                // The rule is the same from both ends: this cell and the one to its south-east
                // look at the same two cells beside the corner, so either both set their diagonal
                // or neither does.
                if (road(i + 1, r + 1) && !s && !e) w |= ROAD_SE;
                if (road(i - 1, r + 1) && !s && !west) w |= ROAD_SW;
                if (road(i - 1, r - 1) && !n && !west) w |= ROAD_NW;
                if ((w & bw::CELL_ROAD_MASK) == 0) w |= ROAD_W | ROAD_E;  // a lone road cell: a short stub
            }
            // No shore under the command panel: an edge line there is
            // ground the fire can burn.
            if (isWaterCode(ground[k]) && i >= PANEL_COLUMNS) {
                // The land test uses the settled ground, so a bridge gets shore lines as other
                // water does, in the same word as its road bits.
                if (land(i, r - 1)) w |= EDGE_TOP;
                if (land(i + 1, r)) w |= EDGE_RIGHT;
                if (land(i, r + 1)) w |= EDGE_BOTTOM;
                if (land(i - 1, r)) w |= EDGE_LEFT;
            }
            words[k] = w;
        }
    return words;
}

// The inverse of wordsFromMapBytes: 0x010A is written as 0x01, 0x0A. The words must already be in
// row order, since nothing in the file marks a cell's place.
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
    // A result of 0 or more is the exit code of a request that has been answered already; a
    // negative one means there is a command to run.
    int answered = bw::answerHelpOrVersion(argc, argv, PROGRAM, usageText() + bw::installedDocsText(PROGRAM, 1), out, err);
    if (answered >= 0) return answered;
    const std::vector<std::string> args = bw::splitOptionValues(argc, argv, {"--cells", "--aspect"});
    if (args.empty()) return usageError("no command: to-png, from-png or check", "", err);
    const std::string command = args[0];
    // A lone "-" is not taken for an option and ends as an unknown command.
    if (command.size() > 1 && command[0] == '-') return usageError("unknown option ", command.c_str(), err);
    std::vector<std::string> positional;
    std::string cellsPath, aspectPath;
    bool roadsWhite = false;
    // Options and file names may be mixed after the command; the file names keep their order. An
    // option given twice takes its last value.
    for (size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        // The options belong to to-png alone. After another command they fall through to the
        // general test below and are refused as unknown.
        if (command == "to-png" && (arg == "--cells" || arg == "--aspect")) {
            // An empty name is refused here because toPng reads an empty path as "not asked for"
            // and would skip the picture without a word.
            if (k + 1 >= args.size() || args[k + 1].empty()) return usageError("missing file name after ", arg.c_str(), err);
            (arg == "--cells" ? cellsPath : aspectPath) = args[++k];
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
        // Only the cell image is changed by --roads, so without --cells it would have no effect.
        if (roadsWhite && cellsPath.empty()) return usageError("--roads needs --cells", "", err);
        return toPng(positional[0], positional[1], cellsPath, roadsWhite, aspectPath, out, err);
    }
    if (command == "from-png") {
        if (positional.size() != 2) return usageError("from-png takes CELLS.png and OUT.dat", "", err);
        return fromPng(positional[0], positional[1], out, err);
    }
    if (command == "check") {
        if (positional.size() != 1) return usageError("check takes one MAP.dat", "", err);
        return check(positional[0], out, err);
    }
    // Reached only when no command matched. The arguments have been gone through by then, so an
    // unknown option is reported ahead of an unknown command.
    return usageError("unknown command ", command.c_str(), err);
}

}  // namespace mapworkshop
