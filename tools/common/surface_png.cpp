/*
 * Converts a surface to RGB, stretches it if asked, and hands the result to the PNG encoder or on
 * to a file.
 */
#include "tools/common/surface_png.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/frame_convert.h"
#include "tools/common/png_encode.h"
#include "tools/common/tool_files.h"

namespace bw {

std::vector<uint8_t> encodeSurfacePng(const Surface& surface, const PngOptions& options) {
    std::vector<uint32_t> argb(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    // The pointer is drawn before the stretch, so its position is in surface pixels and it is
    // stretched with the picture.
    convertFrame(surface.pixels(), argb.data(), SCREEN_WIDTH, options.pointerX, options.pointerY, options.pointer);
    if (!options.aspect43) return encodeRgbPng(argb.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
    // Each surface row repeated as the 4:3 window shows it: row y of the
    // picture is surface row y * 350 / 480.
    std::vector<uint32_t> tall(static_cast<size_t>(SCREEN_WIDTH) * ASPECT_HEIGHT);
    // Integer division repeats rows: picture rows 0 and 1 both take surface row 0, and row 479
    // takes row 349.
    for (int y = 0; y < ASPECT_HEIGHT; ++y) {
        const uint32_t* src = &argb[static_cast<size_t>(y * SCREEN_HEIGHT / ASPECT_HEIGHT) * SCREEN_WIDTH];
        std::copy(src, src + SCREEN_WIDTH, &tall[static_cast<size_t>(y) * SCREEN_WIDTH]);
    }
    return encodeRgbPng(tall.data(), SCREEN_WIDTH, ASPECT_HEIGHT);
}

// If a step fails, the set's destructor removes the temporary file.
bool writeSurfacePng(const char* path, const Surface& surface, const PngOptions& options) {
    std::vector<uint8_t> bytes = encodeSurfacePng(surface, options);
    OutputSet outputs;
    std::string error;
    return !bytes.empty() && outputs.put(path, "the picture", bytes, error) && outputs.commit(error);
}

}  // namespace bw
