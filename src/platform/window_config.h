// The window's size, position and fullscreen state, kept between games in the
// user's configuration folder: $XDG_CONFIG_HOME/burnwatch/window.conf, or
// ~/.config/burnwatch/window.conf. A small text file of our own:
//
//     # BURNWATCH window, written by the game when it ends
//     burnwatch-window 1
//     position 120 80
//     size 1024 768
//     fullscreen no
//
// A file that is missing is no news; one that is broken, foreign or cannot
// be read is ignored with one line, never fatal.
#pragma once
#include <string>

namespace bw {

struct WindowPlacement {
    int x = 0, y = 0;            // windowed position, in screen coordinates
    int width = 0, height = 0;   // windowed size
    bool fullscreen = false;
};

// The limits a remembered window must keep: beyond them the file is broken.
constexpr int MIN_REMEMBERED_WIDTH = 320;
constexpr int MIN_REMEMBERED_HEIGHT = 240;
constexpr int MAX_REMEMBERED_WIDTH = 7680;
constexpr int MAX_REMEMBERED_HEIGHT = 4320;
constexpr int MAX_REMEMBERED_OFFSET = 65535;  // |x| and |y|

// The file's path from the two variables (either may be null). A relative
// XDG_CONFIG_HOME is not used, as the base directory rules say. Empty when
// there is no home at all: nothing is remembered then.
std::string windowConfigPath(const char* xdgConfigHome, const char* home);
// The same from this process's environment.
std::string windowConfigPath();

// The text of the file, and back. parseWindowConfig says why it refused.
std::string formatWindowConfig(const WindowPlacement& placement);
bool parseWindowConfig(const std::string& text, WindowPlacement& placement, std::string& reason);

enum class ConfigRead { Read, Absent, Ignored };
// Ignored: note holds the one line to show ("burnwatch: ignoring PATH: why").
ConfigRead readWindowConfig(const std::string& path, WindowPlacement& placement, std::string& note);
// Writes through a temporary file and a rename, making the folder if need
// be; false with one line in note when it cannot.
bool writeWindowConfig(const std::string& path, const WindowPlacement& placement, std::string& note);

}  // namespace bw
