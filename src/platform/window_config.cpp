/*
 * Turns a window placement into a small text file and back, and finds, reads and replaces that
 * file through POSIX calls. Reading gathers the bytes up to a size cap and hands them to the
 * parser, which fills a placement of its own and copies it out only when the whole text has
 * passed. Writing fills a temporary beside the target and renames it into place, so a reader meets
 * the old file or the new one, never half of one.
 */
#include "platform/window_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace bw {

namespace {

constexpr const char* HEADER = "burnwatch-window";
constexpr int FORMAT_VERSION = 1;
// Ours is under 200 bytes; anything much larger is not ours.
constexpr size_t MAX_FILE_BYTES = 4096;

// Takes digits with an optional minus, no plus sign or spaces. Seven characters at most keep v
// within 9999999, so it cannot overflow a long. With limits -100 to 100, "-42" passes, while "-",
// "4x" and "101" fail and leave out untouched.
bool parseInt(const std::string& word, int limitLow, int limitHigh, int& out) {
    if (word.empty() || word.size() > 7) return false;
    size_t i = word[0] == '-' ? 1 : 0;
    if (i == word.size()) return false;
    long v = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        v = v * 10 + (word[i] - '0');
    }
    if (word[0] == '-') v = -v;
    if (v < limitLow || v > limitHigh) return false;
    out = static_cast<int>(v);
    return true;
}

// mkdir -p for the folders above the file, new ones private to the user.
bool makeParents(const std::string& path, std::string& why) {
    // Starting at 1 skips the root slash. For /home/u/.config/x.conf it tries /home, /home/u and
    // /home/u/.config; the last part has no slash after it and is left to the writer.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            why = dir + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

std::string windowConfigPath(const char* xdgConfigHome, const char* home) {
    // Only an absolute path counts: an unset, empty or relative value falls through to the next
    // choice, and with neither usable the result is an empty string.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/burnwatch/window.conf";
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/burnwatch/window.conf";
    return {};
}

std::string windowConfigPath() { return windowConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

// The header has to come before the settings, as the parser expects it there. The limits the
// parser puts on the numbers are not applied here.
std::string formatWindowConfig(const WindowPlacement& p) {
    std::ostringstream out;
    out << "# BURNWATCH window, written by the game when it ends\n"
        << HEADER << ' ' << FORMAT_VERSION << '\n'
        << "position " << p.x << ' ' << p.y << '\n'
        << "size " << p.width << ' ' << p.height << '\n'
        << "fullscreen " << (p.fullscreen ? "yes" : "no") << '\n';
    return out.str();
}

bool parseWindowConfig(const std::string& text, WindowPlacement& placement, std::string& reason) {
    if (text.size() > MAX_FILE_BYTES || text.find('\0') != std::string::npos) {
        reason = "not a BURNWATCH window file";
        return false;
    }
    WindowPlacement p;
    bool header = false, position = false, size = false, fullscreen = false;
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in a reason matches what an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        // Words that are not there stay empty: "position 10" fails on b, and "position 1 2 3" on
        // extra.
        std::string a, b, extra;
        words >> a >> b >> extra;
        std::string where = "line " + std::to_string(number) + ": ";
        if (!header) {
            if (key != HEADER) {
                reason = "not a BURNWATCH window file";
                return false;
            }
            if (a != std::to_string(FORMAT_VERSION) || !b.empty()) {
                reason = where + "a window file of another kind (" + line + ")";
                return false;
            }
            header = true;
            continue;
        }
        // Points to the flag of the setting matched below; an unknown key returns before it is
        // used.
        bool ok = true, *seen = nullptr;
        if (key == "position") {
            seen = &position;
            ok = extra.empty() && parseInt(a, -MAX_REMEMBERED_OFFSET, MAX_REMEMBERED_OFFSET, p.x) &&
                 parseInt(b, -MAX_REMEMBERED_OFFSET, MAX_REMEMBERED_OFFSET, p.y);
        } else if (key == "size") {
            seen = &size;
            ok = extra.empty() && parseInt(a, MIN_REMEMBERED_WIDTH, MAX_REMEMBERED_WIDTH, p.width) &&
                 parseInt(b, MIN_REMEMBERED_HEIGHT, MAX_REMEMBERED_HEIGHT, p.height);
        } else if (key == "fullscreen") {
            seen = &fullscreen;
            ok = b.empty() && (a == "yes" || a == "no");
            p.fullscreen = a == "yes";
        } else {
            reason = where + "unknown setting '" + key + "'";
            return false;
        }
        if (!ok) {
            reason = where + "'" + line + "' is not a usable " + key;
            return false;
        }
        if (*seen) {
            reason = where + key + " given twice";
            return false;
        }
        *seen = true;
    }
    if (!header) {
        reason = "not a BURNWATCH window file";
        return false;
    }
    const char* missing = !position ? "position" : !size ? "size" : !fullscreen ? "fullscreen" : nullptr;
    if (missing != nullptr) {
        reason = std::string("no ") + missing + " line";
        return false;
    }
    placement = p;
    return true;
}

ConfigRead readWindowConfig(const std::string& path, WindowPlacement& placement, std::string& note) {
    auto ignore = [&](const std::string& why) {
        note = "burnwatch: ignoring the window settings in " + path + ": " + why;
        return ConfigRead::Ignored;
    };
    // Not blocking on a FIFO someone left there; only a regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a folder in the path is a plain file, so nothing can be stored there:
        // the same as no file, and no note is set.
        if (errno == ENOENT || errno == ENOTDIR) return ConfigRead::Absent;
        return ignore(std::strerror(errno));
    }
    struct stat info;
    // Asked of the open descriptor, not the path, so the answer is about the very file read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ignore("not a regular file");
    }
    std::string text;
    char buffer[1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, since close may change errno.
            int e = errno;
            ::close(fd);
            return ignore(std::strerror(e));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // At most 5120 bytes are held (4096 and one more buffer); the parser then refuses the text
        // for its size.
        if (text.size() > MAX_FILE_BYTES) break;
    }
    ::close(fd);
    std::string reason;
    if (!parseWindowConfig(text, placement, reason)) return ignore(reason);
    return ConfigRead::Read;
}

bool writeWindowConfig(const std::string& path, const WindowPlacement& placement, std::string& note) {
    auto fail = [&](const std::string& why) {
        note = "burnwatch: cannot keep the window settings in " + path + ": " + why;
        return false;
    };
    std::string why;
    if (!makeParents(path, why)) return fail(why);
    // A temporary of a name nobody can guess beforehand, made new (mkstemp:
    // O_EXCL, so a link planted beside the file is never written through),
    // readable as the file itself would be.
    std::string temp = path + ".XXXXXX";
    // mkstemp writes the real name over the X's, so temp names the file from here on.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(std::strerror(errno));
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The mask can be read only by setting it, so it is put back at once. With a mask of 027 the
    // file gets 0640.
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0644 & ~mask) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(std::strerror(e));
    }
    std::string text = formatWindowConfig(placement);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so EIO stands for it and the loop cannot spin.
        if (n <= 0) {
            int e = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(std::strerror(e));
        }
        done += static_cast<size_t>(n);
    }
    // A delayed write error may show only at close; the rename is then skipped and the old file
    // stays.
    if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(temp.c_str());
        return fail(std::strerror(e));
    }
    return true;
}

}  // namespace bw
