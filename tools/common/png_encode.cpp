/*
 * Turns pixel arrays into PNG bytes held in a vector, with libpng writing to memory instead of a
 * file. Both public encoders pass a lambda to one shared wrapper, which owns the libpng handles
 * and the error exit, while the lambda sets the header and writes the rows from top to bottom.
 */
#include "tools/common/png_encode.h"

#include <png.h>

#include "platform/palette.h"

namespace bw {

namespace {

// libpng calls this for each block it produces. The io pointer is the vector that the wrapper
// registered with png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush, but libpng given a null flush function falls back to one that
// treats the io pointer as a FILE.
void noFlush(png_structp) {}

// Runs the encoding between libpng's set-up and tear-down; `rows` writes the
// header and the rows. Empty on any libpng error.
template <class Rows>
std::vector<uint8_t> encode(Rows rows) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // When only the info struct failed, the write struct still has to be freed.
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return out;
    }
    // setjmp returns 0 the first time; a libpng error jumps back here with a non-zero value, and
    // the partial bytes are dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    rows(png, info);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::vector<uint8_t> encodeIndexedPng(const uint8_t* indices, int width, int height, int bitsPerPixel) {
    if (bitsPerPixel != 4 && bitsPerPixel != 8) return {};
    return encode([&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitsPerPixel,
                     PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color palette[16];
        // Palette entry i is game colour i, so pixel values need no mapping. A colour 0xAA5500
        // splits into AA, 55 and 00, as each cast keeps the low eight bits.
        for (int i = 0; i < 16; ++i) {
            palette[i].red = static_cast<png_byte>(EGA_PALETTE[i] >> 16);
            palette[i].green = static_cast<png_byte>(EGA_PALETTE[i] >> 8);
            palette[i].blue = static_cast<png_byte>(EGA_PALETTE[i]);
        }
        png_set_PLTE(png, info, palette, 16);
        png_write_info(png, info);
        // Two pixels share a byte at 4 bits, rounded up: width 5 needs 3 bytes.
        std::vector<uint8_t> row(bitsPerPixel == 8 ? static_cast<size_t>(width) : static_cast<size_t>((width + 1) / 2));
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
            if (bitsPerPixel == 8) {
                for (int x = 0; x < width; ++x) row[static_cast<size_t>(x)] = static_cast<uint8_t>(src[x] & 0x0F);
            } else {
                // The left pixel goes in the high half: 3 then 12 gives 0x3C. With an odd width
                // the last low half is 0, since the next index belongs to the following row.
                for (int x = 0; x < width; x += 2) {
                    uint8_t hi = static_cast<uint8_t>(src[x] & 0x0F);
                    uint8_t lo = x + 1 < width ? static_cast<uint8_t>(src[x + 1] & 0x0F) : 0;
                    row[static_cast<size_t>(x / 2)] = static_cast<uint8_t>(hi << 4 | lo);
                }
            }
            png_write_row(png, row.data());
        }
    });
}

// Only the low 24 bits of each colour are used, so an alpha byte on top is ignored.
std::vector<uint8_t> encodeRgbPng(const uint32_t* colours, int width, int height) {
    return encode([&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height; ++y) {
            const uint32_t* src = colours + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int x = 0; x < width; ++x) {
                row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(src[x] >> 16);
                row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(src[x] >> 8);
                row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(src[x]);
            }
            png_write_row(png, row.data());
        }
    });
}

}  // namespace bw
