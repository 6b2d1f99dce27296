/*
 * Packs colour indices two to a byte, hands them to libpng row by row and collects the PNG in a
 * vector; also writes bytes or text to a file. libpng's output reaches the vector through
 * appendBytes. An error inside libpng jumps back into encodePng, which then returns an empty
 * vector.
 */
#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ui/colours.h"

namespace bw::sim {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Must be given: with a null flush function libpng would fall back to its own, which takes the io
// pointer for a FILE.
void noFlush(png_structp) {}

bool writeBytes(const std::string& path, const void* data, size_t size, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // Closes even after a short write. Buffered bytes may fail only here, so its result counts
    // too.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = path + ": writing failed";
    return ok;
}

}  // namespace

std::vector<uint8_t> encodePng(const uint8_t* indices, int width, int height) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return out;
    }
    // Half the width rounded up, so 5 pixels take 3 bytes. Built before setjmp, so a jump back
    // skips no destructor.
    std::vector<uint8_t> row(static_cast<size_t>((width + 1) / 2));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        // The casts keep the low 8 bits: 0xAA5500 would give AA, 55 and 00.
        palette[i].red = static_cast<png_byte>(EGA_PALETTE[i] >> 16);
        palette[i].green = static_cast<png_byte>(EGA_PALETTE[i] >> 8);
        palette[i].blue = static_cast<png_byte>(EGA_PALETTE[i]);
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; x += 2) {
            // The left pixel takes the high half: 3 and 12 make 0x3C. An odd width leaves the last
            // low half 0.
            uint8_t hi = static_cast<uint8_t>(src[x] & 0x0F);
            uint8_t lo = x + 1 < width ? static_cast<uint8_t>(src[x + 1] & 0x0F) : 0;
            row[static_cast<size_t>(x / 2)] = static_cast<uint8_t>(hi << 4 | lo);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    return writeBytes(path, bytes.data(), bytes.size(), error);
}

bool writeFile(const std::string& path, const std::string& text, std::string& error) {
    return writeBytes(path, text.data(), text.size(), error);
}

}  // namespace bw::sim
