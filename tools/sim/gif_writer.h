// An animated GIF of the screen: the sixteen game colours, each picture
// enlarged by a whole number, looping. Each frame after the first holds only
// the rectangle that changed since the one before, laid over it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bw::sim {

constexpr int GIF_MAX_SCALE = 4;
constexpr int GIF_FRAME_CENTISECONDS = 20;  // each frame's time on screen
constexpr int GIF_LAST_CENTISECONDS = 200;  // the last one's, before the loop starts again

class GifWriter {
public:
    // The bytes go to `sink` as they are made; false from it ends the
    // writing (an output cannot be written).
    GifWriter(int scale, std::function<bool(const uint8_t* bytes, size_t size)> sink);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // A 640 x 350 picture of colour indices. Each is written when the next
    // comes (or at finish), which decides how long it shows.
    bool frame(const uint8_t* indices);
    // Writes the last frame and closes the file. At least one frame must
    // have come.
    bool finish();
    // Why the last call failed.
    const std::string& error() const { return error_; }

private:
    bool start();
    bool put(const std::vector<uint8_t>& picture, int centiseconds);
    bool fail(const std::string& why);
    static int write(void* gif, const uint8_t* bytes, int size);

    int scale_;
    std::function<bool(const uint8_t*, size_t)> sink_;
    void* gif_ = nullptr;  // the library's GifFileType
    bool sinkFailed_ = false;
    std::vector<uint8_t> pending_;  // the picture not yet written
    std::vector<uint8_t> shown_;    // what a viewer shows after the frames written so far
    std::string error_;
};

}  // namespace bw::sim
