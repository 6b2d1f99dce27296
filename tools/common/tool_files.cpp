/*
 * Reads input files up to a byte limit and writes a command's outputs as a group. An output passes
 * through plan, open, write and finish under the number plan returned, its bytes going from a
 * memory buffer to a temporary file; commit then backs up the old files and renames the new ones
 * into place. A set that ends without a commit is discarded. Each set registers itself in one
 * process-wide list, and the mutex that guards the list also keeps the signal watcher from cutting
 * into a step that changes files.
 */
#include "tools/common/tool_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace bw {

namespace {

// Every output set alive, for the signal watcher; held while a set makes or
// removes a temporary file or a folder, and through a commit, so that a
// signal finds every set either before or after each of those steps.
std::recursive_mutex& liveSetsMutex() {
    // Recursive because commit and the destructor hold it while calling open or discard, which
    // lock it again.
    static std::recursive_mutex m;
    return m;
}
std::vector<OutputSet*>& liveSets() {
    static std::vector<OutputSet*> sets;
    return sets;
}

// "a.png" gives ".", "/a.png" gives "/" and "out/a.png" gives "out", so the result can be opened
// as a folder in each case.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The root is a case of its own, so that "/" and "a" give "/a" and not "//a".
std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The real path of a file or folder that exists; empty if it cannot be had.
std::string realPathOf(const std::string& path) {
    // With a null buffer realpath allocates the result itself, so it has to be freed here.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return "";
    std::string out = real;
    std::free(real);
    return out;
}

// A hidden name beside the target for a file of our own: ".NAME.XXXXXX".
std::string tempPattern(const std::string& target) {
    // "out/map.png" gives "out/.map.png.XXXXXX". Staying in the target's folder matters: rename
    // and link do not work across file systems.
    std::string name(1, '.');
    name += nameOf(target);
    name += ".XXXXXX";
    return joined(folderOf(target), name);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped; a signal that
// interrupts it before any byte went out is no error. On failure errno still holds the reason for
// the caller's message.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes are handed to the system in pieces of this size.
constexpr size_t WRITE_CHUNK = 64 * 1024;

}  // namespace

// ---------------------------------------------------------------------------
// Inputs.

const char* fileKindName(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a file";
}

InputFile::~InputFile() {
    if (fd >= 0) ::close(fd);
}

bool InputFile::open(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        problem = InputProblem::CannotOpen;
        detail = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = InputProblem::NotRegular;
        detail = fileKindName(st.st_mode);
        return false;
    }
    // Non-blocking, in case the path became a FIFO since the look; then the
    // look again at what was opened.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = InputProblem::CannotOpen;
        detail = std::strerror(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = InputProblem::NotRegular;
        detail = fileKindName(st.st_mode);
        ::close(fd);
        fd = -1;
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    problem = InputProblem::None;
    return true;
}

bool InputFile::read(size_t maxBytes, std::vector<uint8_t>& bytes, bool& moreThanMax) {
    // As much as the file had when opened (and one byte more, to see it
    // grew), growing to the cap only as the bytes come.
    const size_t cap = maxBytes + 1;
    // Never empty, even for a file of size 0, so that the doubling below has something to double.
    // With a size of 10 and maxBytes of 100 the buffer starts at 11 bytes: ten are read, and the
    // next read finds the end without growing it.
    bytes.assign(static_cast<size_t>(std::min<uint64_t>(cap, size + 1)), 0);
    size_t got = 0;
    while (got < cap) {
        if (got == bytes.size()) bytes.resize(std::min(cap, bytes.size() * 2));
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            problem = InputProblem::CannotOpen;
            detail = std::strerror(errno);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // With maxBytes 4 and a file of 6 bytes, cap is 5 and got ends at 5, so moreThanMax is set and
    // the extra byte is cut off again.
    moreThanMax = got > maxBytes;
    bytes.resize(moreThanMax ? maxBytes : got);
    return true;
}

std::string InputFile::reason() const {
    if (problem == InputProblem::NotRegular) return "it is " + detail + ", not a regular file";
    return detail;
}

bool readWholeInput(const std::string& path, size_t maxBytes, const char* what, std::vector<uint8_t>& bytes,
                    std::string& error) {
    InputFile in;
    bool more = false;
    if (!in.open(path) || !in.read(maxBytes, bytes, more)) {
        error = "cannot read " + path + ": " + in.reason();
        return false;
    }
    // Too long is a failure here, though bytes then holds the first maxBytes of the file; callers
    // go by the return value.
    if (more) {
        error = "cannot read " + path + ": it has more than " + std::to_string(maxBytes) + " bytes, the most " + what +
                " may have";
        return false;
    }
    return true;
}

std::string shownText(const std::string& text) {
    static const char* HEX = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, since a plain char may be negative from 128 up and would then pass for a
        // control character. Such bytes, as in UTF-8 names, go through unchanged, while a newline
        // (10) becomes \x0a.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) {
            out += "\\x";
            out += HEX[u >> 4];
            out += HEX[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Outputs.

OutputSet::OutputSet() : renameFile(&std::rename), linkFile(&::link) {
    // The mask can only be read by setting it, so it is set to 0 and put back at once. open needs
    // it because fchmod, unlike open(2), does not apply the mask.
    umask_ = ::umask(0);
    ::umask(umask_);
    std::lock_guard<std::recursive_mutex> lock(liveSetsMutex());
    liveSets().push_back(this);
}

OutputSet::~OutputSet() {
    // Held until the set is off the list, so that the watcher never walks onto a set that is half
    // destroyed.
    std::lock_guard<std::recursive_mutex> lock(liveSetsMutex());
    if (!committed_) discard();
    auto& sets = liveSets();
    sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
}

void OutputSet::abandonAll() {
    std::lock_guard<std::recursive_mutex> lock(liveSetsMutex());
    for (OutputSet* set : liveSets())
        if (!set->committed_) {
            // Before discard, which deletes the backups that rollBack needs.
            set->rollBack();
            set->discard();
        }
}

void endToolsOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
        // Blocked here and in every thread started from here on: only the
        // watcher takes them, outside any signal handler.
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread([set] {
            int sig = 0;
            // sigwait takes only blocked signals; the watcher inherits the mask set above from the
            // thread that starts it.
            while (sigwait(&set, &sig) != 0) {
            }
            // Held to the end: no other thread makes a file after the
            // clean-up.
            liveSetsMutex().lock();
            OutputSet::abandonAll();
            // Ends the process without running destructors or flushing stdio, 130 for SIGINT (2)
            // and 143 for SIGTERM (15). A commit that was running has ended by now, as it held the
            // mutex, and its files stay if it succeeded.
            std::_Exit(128 + sig);
        }).detach();
    });
}

// Has to come before plan, which compares an output only with the inputs known by then. Device and
// inode identify the file itself, so another spelling, a symbolic link or a hard link to an input
// is recognised too. An input that cannot be looked at stays unknown and matches nothing.
void OutputSet::addInput(const std::string& path, const std::string& what) {
    Input in{path, what};
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        in.known = true;
        in.dev = st.st_dev;
        in.ino = st.st_ino;
    }
    inputs_.push_back(in);
}

int OutputSet::plan(const std::string& path, const std::string& label, std::string& error) {
    std::lock_guard<std::recursive_mutex> lock(liveSetsMutex());
    auto refuse = [&](const std::string& why) {
        error = "cannot write " + path + ": " + why;
        return -1;
    };
    if (path.empty()) return refuse("no file name");
    Output o;
    o.path = path;
    o.target = path;
    o.label = label;
    struct stat st;
    // lstat, to see a link itself and not what it names. A path where nothing exists is fine, a
    // new file; any other error refuses the output.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return refuse(std::strerror(errno));
    } else {
        if (S_ISLNK(st.st_mode)) {
            if (::stat(path.c_str(), &st) != 0) {
                if (errno == ENOENT) return refuse("it is a symbolic link to nothing; only regular files are replaced");
                return refuse(std::strerror(errno));
            }
            // Renaming onto the link would replace the link, so the target becomes the file behind
            // it. For a link to something else the target stays as it is and the check below
            // refuses it.
            if (S_ISREG(st.st_mode)) o.target = realPathOf(path);
            if (o.target.empty()) return refuse(std::strerror(errno));
        }
        if (!S_ISREG(st.st_mode))
            return refuse(std::string("it is ") + fileKindName(st.st_mode) + "; only regular files are replaced");
        for (const Input& in : inputs_)
            if (in.known && in.dev == st.st_dev && in.ino == st.st_ino) return refuse("it is " + in.what);
        o.existed = true;
        o.mode = st.st_mode & 07777;
    }
    // The target may not exist yet and so have no real path; its folder's real path plus its name
    // serves instead. "out/a" and "./out/a" thus get the same key.
    std::string folder = realPathOf(folderOf(o.target));
    o.key = folder.empty() ? o.target : joined(folder, nameOf(o.target));
    for (const Output& other : outputs_)
        if (other.key == o.key) return refuse(other.label + " goes there already");
    outputs_.push_back(o);
    // The number is an index into outputs_. It stays valid as more outputs are planned, while a
    // reference to an Output may not, since the vector can move its elements.
    return static_cast<int>(outputs_.size()) - 1;
}

bool OutputSet::open(int output, std::string& error) {
    std::lock_guard<std::recursive_mutex> lock(liveSetsMutex());
    Output& o = outputs_[static_cast<size_t>(output)];
    // Either open now, or finished already: then the descriptor is closed but the temporary file
    // waits for commit.
    if (o.fd >= 0 || !o.temp.empty()) return true;
    std::string temp = tempPattern(o.target);
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + o.path + ": " + std::strerror(errno);
        return false;
    }
    o.temp = temp;
    o.fd = fd;
    // The new file gets the permissions of the one it replaces, or the usual
    // ones of a new file (mkstemp makes it private).
    ::fchmod(fd, o.existed ? o.mode : (0666 & ~umask_));
    return true;
}

bool OutputSet::flush(Output& o, std::string& error) {
    if (o.pending.empty()) return true;
    bool ok = writeAll(o.fd, o.pending.data(), o.pending.size());
    // Emptied on failure too, so a later flush does not write the same bytes twice.
    o.pending.clear();
    if (!ok) error = "cannot write " + o.path + ": " + std::strerror(errno);
    return ok;
}

bool OutputSet::write(int output, const void* data, size_t size, std::string& error) {
    Output& o = outputs_[static_cast<size_t>(output)];
    // An output that was only planned is opened by its first write.
    if (o.fd < 0 && !open(output, error)) return false;
    o.pending.append(static_cast<const char*>(data), size);
    // Small writes gather until 64 KiB are pending, so a full disk may show only in a later write
    // or in finish.
    return o.pending.size() < WRITE_CHUNK || flush(o, error);
}

bool OutputSet::finish(Output& o, std::string& error) {
    // Closed already, as after put; commit can therefore finish every output without asking which
    // are done.
    if (o.fd < 0) return true;
    bool ok = flush(o, error);
    // On the disk before the rename, so that a crash leaves the old file or
    // the whole new one; a disk that fills late reports it here.
    if (ok && ::fsync(o.fd) != 0) {
        error = "cannot write " + o.path + ": " + std::strerror(errno);
        ok = false;
    }
    // Closed even when the flush or fsync failed, but the first error is the one reported.
    if (::close(o.fd) != 0 && ok) {
        error = "cannot write " + o.path + ": " + std::strerror(errno);
        ok = false;
    }
    o.fd = -1;
    return ok;
}

bool OutputSet::put(const std::string& path, const std::string& label, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    int id = plan(path, label, error);
    if (id < 0 || !open(id, error) || !write(id, bytes.data(), bytes.size(), error)) return false;
    // Closed at once: a timelapse may have thousands of frames.
    return finish(outputs_[static_cast<size_t>(id)], error);
}

bool OutputSet::makeFolder(const std::string& path, std::string& error) {
    std::lock_guard<std::recursive_mutex> lock(liveSetsMutex());
    std::string sofar;
    size_t at = 0;
    // Takes each leading part in turn: "a/b/c" tries "a", "a/b" and "a/b/c". A leading slash gives
    // an empty part, which is skipped.
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        sofar = path.substr(0, slash);
        at = slash + 1;
        if (sofar.empty() || sofar == "." || sofar == "..") continue;
        struct stat st;
        if (::stat(sofar.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = "cannot write " + sofar + ": it is " + fileKindName(st.st_mode) + ", not a folder";
                return false;
            }
            continue;
        }
        if (::mkdir(sofar.c_str(), 0777) != 0) {
            error = "cannot write " + sofar + ": " + std::strerror(errno);
            return false;
        }
        // Only folders made here are noted, parents first; those that existed before are never
        // removed.
        madeFolders_.push_back(sofar);
    }
    return true;
}

// A second name for the file about to be replaced, so that it can be put
// back: a hard link, or a copy where the file system has no links.
bool OutputSet::keepBackup(Output& o, std::string& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = tempPattern(o.target);
        // mkstemp serves only to find a free name. The file is removed again because link refuses
        // a name that exists; if another process takes the name in between, EEXIST leads to a new
        // try.
        int fd = ::mkstemp(name.data());
        if (fd < 0) break;
        ::close(fd);
        ::unlink(name.c_str());
        if (linkFile(o.target.c_str(), name.c_str()) == 0) {
            o.backup = name;
            return true;
        }
        if (errno == EEXIST) continue;
        // No hard links here: copy the bytes.
        InputFile in;
        if (!in.open(o.target)) break;
        int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, o.mode);
        if (out < 0) break;
        bool ok = true;
        char buffer[WRITE_CHUNK];
        for (ssize_t n; ok && (n = ::read(in.fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0 && writeAll(out, buffer, static_cast<size_t>(n));
        }
        ok = ::close(out) == 0 && ok;
        // A partial copy must not be kept as a backup, since rollBack would put it in place of the
        // real file.
        if (!ok) {
            ::unlink(name.c_str());
            break;
        }
        o.backup = name;
        return true;
    }
    error = "cannot write " + o.path + ": " + std::strerror(errno != 0 ? errno : EIO);
    return false;
}

void OutputSet::rollBack() {
    for (Output& o : outputs_) {
        // Outputs whose rename did not happen still have their old target untouched. Of the
        // others, one with a backup gets it renamed back, and one without had no file before, so
        // the new one is removed.
        if (!o.renamed) continue;
        if (!o.backup.empty()) {
            if (std::rename(o.backup.c_str(), o.target.c_str()) == 0) o.backup.clear();
        } else {
            ::unlink(o.target.c_str());
        }
        o.renamed = false;
    }
}

bool OutputSet::commit(std::string& error) {
    std::lock_guard<std::recursive_mutex> lock(liveSetsMutex());
    auto fail = [&] {
        rollBack();
        discard();
        return false;
    };
    // Everything that can fail for lack of space in writing the outputs comes first, while no
    // target has been touched. An output that was planned but never written gets its temporary
    // file here and ends up empty.
    for (size_t k = 0; k < outputs_.size(); ++k) {
        Output& o = outputs_[k];
        if (o.temp.empty() && !open(static_cast<int>(k), error)) return fail();
        if (!finish(o, error)) return fail();
    }
    // All backups exist before the first rename, so that a failure at the last output can still
    // undo the first.
    for (Output& o : outputs_)
        if (o.existed && !keepBackup(o, error)) return fail();
    for (Output& o : outputs_) {
        if (renameFile(o.temp.c_str(), o.target.c_str()) != 0) {
            error = "cannot write " + o.path + ": " + std::strerror(errno);
            return fail();
        }
        // The temporary name is gone; renamed now tells rollBack that this target has to be
        // undone.
        o.temp.clear();
        o.renamed = true;
    }
    // Only after the last rename, as from here on nothing is rolled back.
    for (Output& o : outputs_) {
        if (!o.backup.empty()) ::unlink(o.backup.c_str());
        o.backup.clear();
    }
    // The renames themselves on the disk.
    std::vector<std::string> synced;
    for (const Output& o : outputs_) {
        std::string folder = folderOf(o.target);
        bool seen = false;
        // One sync for each folder, however many outputs went there. Failing to open it is not an
        // error, as the files are already in place.
        for (const std::string& f : synced) seen = seen || f == folder;
        if (seen) continue;
        synced.push_back(folder);
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    // Forgotten, so that a later discard leaves the folders standing.
    madeFolders_.clear();
    committed_ = true;
    return true;
}

void OutputSet::discard() {
    std::lock_guard<std::recursive_mutex> lock(liveSetsMutex());
    for (Output& o : outputs_) {
        if (o.fd >= 0) ::close(o.fd);
        o.fd = -1;
        if (!o.temp.empty()) ::unlink(o.temp.c_str());
        o.temp.clear();
        if (!o.backup.empty()) ::unlink(o.backup.c_str());
        o.backup.clear();
    }
    // Last made first, since rmdir removes only empty folders: "a/b" has to go before "a". A
    // folder that holds anything else stays. With the lists and names cleared, a second discard
    // does nothing.
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
    madeFolders_.clear();
}

}  // namespace bw
