/*
 * Encodes pictures of 16-colour indices as a looping GIF, enlarged by a whole factor, and passes
 * the bytes to a sink as they arise. frame() opens the stream on its first call and holds each
 * picture back in pending_ until the next one comes, because finish() writes the last with a delay
 * of its own. put() encodes only the rectangle that differs from shown_, the picture written
 * before. Failures return false and leave their reason in error_.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include "platform/palette.h"
#include "ui/colours.h"
#include "ui/surface.h"

namespace bw::sim {

namespace {

constexpr size_t PIXELS = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT;

GifFileType* file(void* gif) { return static_cast<GifFileType*>(gif); }

}  // namespace

GifWriter::GifWriter(int scale, std::function<bool(const uint8_t*, size_t)> sink) : scale_(scale), sink_(std::move(sink)) {}

// Closes a stream that finish() did not. Closing writes the GIF's trailer through write(), so the
// sink must still be usable at this point.
GifWriter::~GifWriter() {
    if (gif_ != nullptr) EGifCloseFile(file(gif_), nullptr);
}

int GifWriter::write(void* gif, const uint8_t* bytes, int size) {
    auto* self = static_cast<GifWriter*>(file(gif)->UserData);
    // Returning fewer bytes than asked tells the library that writing failed. The flag stays set,
    // so nothing more reaches the sink after a lost piece.
    if (self->sinkFailed_ || size < 0) return 0;
    if (!self->sink_(bytes, static_cast<size_t>(size))) {
        self->sinkFailed_ = true;
        return 0;
    }
    return size;
}

bool GifWriter::fail(const std::string& why) {
    // A failed sink also surfaces as a library error, so the flag decides which reason is
    // reported.
    error_ = sinkFailed_ ? "cannot be written" : why;
    return false;
}

bool GifWriter::start() {
    int code = 0;
    GifFileType* gif = EGifOpen(this, [](GifFileType* g, const GifByteType* b, int n) { return write(g, b, n); }, &code);
    if (gif == nullptr) return fail(std::string("the GIF library failed: ") + GifErrorString(code));
    // Stored at once, so the destructor frees the handle even if a later step here fails.
    gif_ = gif;
    // Must come before the screen descriptor, which writes the version; extensions belong to the
    // newer one.
    EGifSetGifVersion(gif, true);
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i].Red = static_cast<GifByteType>(EGA_PALETTE[i] >> 16);
        colours[i].Green = static_cast<GifByteType>(EGA_PALETTE[i] >> 8);
        colours[i].Blue = static_cast<GifByteType>(EGA_PALETTE[i]);
    }
    ColorMapObject* map = GifMakeMapObject(16, colours);
    if (map == nullptr) return fail("the GIF library failed: no colour map");
    int ok = EGifPutScreenDesc(gif, SCREEN_WIDTH * scale_, SCREEN_HEIGHT * scale_, 4, 0, map);
    // The library has made its own copy of the map, so this one is freed whether or not the call
    // succeeded.
    GifFreeMapObject(map);
    // Loop for ever.
    static const GifByteType NETSCAPE[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType LOOP[] = {1, 0, 0};
    if (ok == GIF_OK) ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    if (ok == GIF_OK) ok = EGifPutExtensionBlock(gif, sizeof NETSCAPE, NETSCAPE);
    if (ok == GIF_OK) ok = EGifPutExtensionBlock(gif, sizeof LOOP, LOOP);
    if (ok == GIF_OK) ok = EGifPutExtensionTrailer(gif);
    if (ok != GIF_OK) return fail(std::string("the GIF library failed: ") + GifErrorString(gif->Error));
    return true;
}

bool GifWriter::put(const std::vector<uint8_t>& picture, int centiseconds) {
    GifFileType* gif = file(gif_);
    // The rectangle that differs from what is shown; all of the first.
    int x1 = 0, y1 = 0, x2 = SCREEN_WIDTH - 1, y2 = SCREEN_HEIGHT - 1;
    if (!shown_.empty()) {
        // The bounds start inside out, so the first differing pixel sets all four. Changes at
        // (10,5) and (12,5) give a rectangle 3 wide and 1 high.
        x1 = SCREEN_WIDTH, y1 = SCREEN_HEIGHT, x2 = -1, y2 = -1;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                size_t i = static_cast<size_t>(y) * SCREEN_WIDTH + static_cast<size_t>(x);
                if (picture[i] == shown_[i]) continue;
                x1 = std::min(x1, x), x2 = std::max(x2, x);
                y1 = std::min(y1, y), y2 = std::max(y2, y);
            }
        // An image cannot be empty, but the frame is still needed for its delay.
        if (x2 < 0) x1 = x2 = y1 = y2 = 0;  // nothing changed: one pixel as it is
    }
    GraphicsControlBlock control{};
    // The earlier picture must stay in place, since only the changed rectangle is drawn over it.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = centiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const int s = scale_;
    const int width = (x2 - x1 + 1) * s, height = (y2 - y1 + 1) * s;
    // The control block applies to the image that follows it, so it goes out before the
    // descriptor.
    int ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension);
    if (ok == GIF_OK) ok = EGifPutImageDesc(gif, x1 * s, y1 * s, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = y1; y <= y2 && ok == GIF_OK; ++y) {
        const uint8_t* row = picture.data() + static_cast<size_t>(y) * SCREEN_WIDTH;
        // Each pixel is repeated s times across and the finished line s times down. The mask keeps
        // indices within the 16 colours.
        for (int x = x1; x <= x2; ++x)
            for (int k = 0; k < s; ++k) line[static_cast<size_t>((x - x1) * s + k)] = row[x] & 15;
        for (int k = 0; k < s && ok == GIF_OK; ++k) ok = EGifPutLine(gif, line.data(), width);
    }
    if (ok != GIF_OK) return fail(std::string("the GIF library failed: ") + GifErrorString(gif->Error));
    shown_ = picture;
    return true;
}

bool GifWriter::frame(const uint8_t* indices) {
    if (gif_ == nullptr && !start()) return false;
    // The held picture must be written before assign() replaces it. The new one is copied, so the
    // caller may reuse its buffer.
    if (!pending_.empty() && !put(pending_, GIF_FRAME_CENTISECONDS)) return false;
    pending_.assign(indices, indices + PIXELS);
    return true;
}

bool GifWriter::finish() {
    if (gif_ == nullptr || pending_.empty()) return fail("no frame");
    if (!put(pending_, GIF_LAST_CENTISECONDS)) return false;
    pending_.clear();
    int code = 0;
    GifFileType* gif = file(gif_);
    // Cleared before the close, so that the destructor does not close the handle again, whatever
    // the close returns.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &code) != GIF_OK) return fail(std::string("the GIF library failed: ") + GifErrorString(code));
    return true;
}

}  // namespace bw::sim
