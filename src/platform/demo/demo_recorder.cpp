/*
 * Stands between the game and a Platform backend, forwards the calls and logs what came back.
 * Answers are encoded into four memory streams, while waits and passes are only counted; once
 * enough play has gathered, writeBlock sends the block to the file and starts an empty one. With a
 * DemoOutput, bytes go to a temporary beside the target, and the first whole block renames it into
 * place, so an older demo survives a recording that never got that far. The output is opened
 * before the recorder is built and closed after finish has written the end block.
 */
#include "platform/demo/demo_recorder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/program_end.h"

namespace bw {

namespace {

// The header holds only the last part, "maps/a.map" becoming "a.map", because parseDemo refuses a
// map name with a slash.
const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void copyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

// The recorder to finish when the program ends, and whether the handler is
// in place (it stays registered; it does nothing without a recorder).
DemoRecorder* recorderAtExit = nullptr;
DemoOutput* outputAtExit = nullptr;
bool exitHandlerRegistered = false;

// True when the demo was written whole.
bool finishRecorderAtEnd() {
    // Both the exit handler and the program end hook lead here. The pointers are taken and cleared
    // first, so a second arrival finds no recorder and returns true without finishing twice.
    DemoRecorder* recorder = recorderAtExit;
    DemoOutput* output = outputAtExit;
    recorderAtExit = nullptr;
    outputAtExit = nullptr;
    if (recorder == nullptr) return true;
    recorder->finish();
    bool ok = recorder->ok();  // a failed write was said when it happened
    char error[PATH_MAX + 64];
    // The close comes before the test of ok, so the file is closed even after a failed write; only
    // the second message is held back.
    if (output != nullptr && !closeDemoOutput(*output, error, sizeof error) && ok) {
        std::fprintf(stderr, "burnwatch: %s\n", error);
        ok = false;
    }
    return ok;
}

void finishRecorderAtExit() { finishRecorderAtEnd(); }

}  // namespace

void finishDemoAtExit(DemoRecorder* recorder, DemoOutput* output) {
    if (recorder != nullptr && !exitHandlerRegistered) exitHandlerRegistered = std::atexit(finishRecorderAtExit) == 0;
    recorderAtExit = recorder;
    outputAtExit = recorder != nullptr ? output : nullptr;
    setProgramEndHook(recorder != nullptr ? finishRecorderAtEnd : nullptr);
}

DemoRecorder::DemoRecorder(Platform& inner, std::FILE* out, const DemoRecording& what) : inner_(inner), out_(out) {
    DemoHeader h;
    copyText(h.gameVersion, sizeof h.gameVersion, what.gameVersion);
    h.seed = what.seed;
    copyText(h.mapName, sizeof h.mapName, baseName(what.mapName != nullptr ? what.mapName : ""));
    h.map = what.map;
    h.startTicks = what.startTicks;
    // The coders start from the values parseDemo will start from; a change on one side alone would
    // make the first answers decode wrongly.
    ticks_.value = what.startTicks;
    keys_.value = DEMO_KEY_START;
    present_.value = DEMO_MOUSE_PRESENT_START;
    poll_.followsWarps = h.formatVersion >= DEMO_FORMAT_WARPS;
    if (LiveTicks* backends = liveTicksOf(inner_)) live_ = backends;
    keepTicksLive(live_);
    readsLogged_ = live_->reads;
    refreshTicks();

    uint8_t bytes[DEMO_MAX_HEADER_BYTES];
    size_t n = encodeDemoHeader(h, bytes);
    if (out_ == nullptr) {
        failed_ = true;
        copyText(error_, sizeof error_, "demo: no file to record into");
        return;
    }
    if (write(bytes, n) && std::fflush(out_) != 0) fail("cannot write the demo", errno);
}

DemoRecorder::DemoRecorder(Platform& inner, DemoOutput& out, const DemoRecording& what)
    : DemoRecorder(inner, out.file, what) {
    output_ = &out;
}

DemoRecorder::~DemoRecorder() {
    // Takes this recorder out of the exit hooks before it is gone. finish may still write to out_
    // and print through inner_, so both must outlive the recorder.
    if (recorderAtExit == this) finishDemoAtExit(nullptr);
    finish();
}

// The player hears of it at once, on the console; the game goes on.
void DemoRecorder::fail(const char* what, int err) {
    // Only the first failure is kept and printed; from then on write and writeBlock do nothing.
    if (failed_) return;
    std::snprintf(error_, sizeof error_, "demo: %s: %s", what, std::strerror(err));
    failed_ = true;
    inner_.console(error_);
}

bool DemoRecorder::write(const uint8_t* bytes, size_t n) {
    if (failed_) return false;
    if (n != 0 && std::fwrite(bytes, 1, n, out_) != n) {
        fail("cannot write the demo", errno != 0 ? errno : EIO);
        return false;
    }
    bytesWritten_ += n;
    return true;
}

// The block on the wire: its kind, the payload's length, the payload (the
// counts, then the four streams), and a CRC-32 of all that.
void DemoRecorder::writeBlock(uint8_t kind) {
    if (failed_) return;
    for (int s = 0; s < DEMO_STREAMS; ++s) counts_.streamBytes[s] = streamBytes_[s];
    uint8_t head[1 + 10 + DEMO_MAX_COUNTS_BYTES];
    // The counts are encoded apart from head, because the length written before them includes
    // their own size.
    uint8_t countBytes[DEMO_MAX_COUNTS_BYTES];
    size_t countLength = encodeDemoCounts(counts_, countBytes);
    uint64_t payload = countLength;
    for (size_t b : streamBytes_) payload += b;
    head[0] = kind;
    size_t n = 1 + putVarint(head + 1, payload);
    std::memcpy(head + n, countBytes, countLength);
    n += countLength;

    uint32_t crc = crc32Update(0, head, n);
    bool ok = write(head, n);
    for (int s = 0; s < DEMO_STREAMS && ok; ++s) {
        // The checksum is carried over the pieces in file order, giving the same value
        // readDemoBlock gets over the block in one go.
        crc = crc32Update(crc, stream_[s], streamBytes_[s]);
        ok = write(stream_[s], streamBytes_[s]);
    }
    // Lowest byte first: 0x12345678 goes out as 78 56 34 12.
    uint8_t tail[4] = {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc >> 16),
                       static_cast<uint8_t>(crc >> 24)};
    if (ok) ok = write(tail, 4);
    // The flush precedes the rename, so the file put in place already holds a whole block.
    if (ok && std::fflush(out_) != 0) fail("cannot write the demo", errno);
    // The first whole block puts the recording in place of what was there.
    if (!failed_ && output_ != nullptr && !output_->placed && !placeDemoOutput(*output_))
        fail("cannot put the demo in place", errno);

    counts_ = DemoBlockCounts{};
    for (size_t& b : streamBytes_) b = 0;
    // Runs start over because each block's counts must account for its own calls; the coders' last
    // answers stay, as the reader carries them on too.
    poll_.run = ticks_.run = keys_.run = present_.run = 0;
    blockCalls_ = 0;
    blockPlayMs_ = 0;
}

void DemoRecorder::closeBlockIfDue() {
    // A long wait is counted whole, so a block's play time may pass the limit: 990 ms gathered
    // plus a 5000 ms wait closes it at 5990.
    if (blockPlayMs_ >= DEMO_BLOCK_PLAY_MS) writeBlock(DEMO_BLOCK_DATA);
}

void DemoRecorder::finish() {
    // The destructor and the exit handler may both get here; a second end block would make
    // parseDemo refuse the file for bytes after its end mark.
    if (finished_) return;
    logReads();
    writeBlock(DEMO_BLOCK_END);
    finished_ = true;
}

// Each answering call is logged after the backend answered it: a call that
// never returns (the window closed inside it) is not in the demo.
bool DemoRecorder::mousePresent() {
    logReads();
    bool answer = inner_.mousePresent();
    refreshTicks();
    // encode writes straight at the stream's end, so it runs only after roomForCall has said yes.
    // The stream numbers follow the order in which parseDemo walks them.
    if (roomForCall(3)) append(3, present_.encode(answer, stream_[3] + streamBytes_[3]));
    return answer;
}

PointerInput DemoRecorder::pollInput() {
    logReads();
    PointerInput answer = inner_.pollInput();
    refreshTicks();
    if (roomForCall(0)) append(0, poll_.encode(answer, stream_[0] + streamBytes_[0]));
    return answer;
}

uint32_t DemoRecorder::ticks() {
    logReads();
    uint32_t answer = inner_.ticks();
    // When the backend offers no live ticks, this answer keeps the recorder's own value current.
    if (live_ == &ownLive_) ownLive_.value = answer;
    if (roomForCall(1)) append(1, ticks_.encode(answer, stream_[1] + streamBytes_[1]));
    return answer;
}

bool DemoRecorder::keyPressed() {
    logReads();
    bool answer = inner_.keyPressed();
    refreshTicks();
    if (roomForCall(2)) append(2, keys_.encode(answer, stream_[2] + streamBytes_[2]));
    return answer;
}

void DemoRecorder::waitMs(uint32_t ms) {
    logReads();
    inner_.waitMs(ms);
    refreshTicks();
    if (!roomForCall(-1)) return;
    counts_.calls[static_cast<int>(DemoCall::Wait)] += 1;
    // Waits of 0, 0 and 16 ms add 3 calls and 16 to waitedMs, but 18 toward closing the block.
    counts_.waitedMs += ms;
    // A wait of no time still counts a millisecond toward closing the block,
    // as a pass does, so that no block holds more than DEMO_BLOCK_PLAY_MS
    // passes and waits together, whatever the waits' lengths.
    blockPlayMs_ += ms != 0 ? ms : 1;
    closeBlockIfDue();
}

void DemoRecorder::endPass() {
    logReads();
    inner_.endPass();
    refreshTicks();
    if (!roomForCall(-1)) return;
    counts_.calls[static_cast<int>(DemoCall::Pass)] += 1;
    // The division is whole: above 1000 passes a second it would give 0, and passes alone would
    // never close a block.
    blockPlayMs_ += 1000 / PASSES_PER_SECOND;
    closeBlockIfDue();
}

std::FILE* openDemoOutput(const char* path, char* error, size_t errorSize) {
    struct stat info;
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
        std::snprintf(error, errorSize, "demo: %s: not a regular file", path);
        return nullptr;
    }
    // O_TRUNC is left out on purpose: the file is emptied only once the descriptor is known to be
    // a regular file, as the path may have come to name something else since stat.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::snprintf(error, errorSize, "demo: %s: cannot open for writing: %s", path, std::strerror(errno));
        return nullptr;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        std::snprintf(error, errorSize, "demo: %s: not a regular file", path);
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int err = errno;
        ::close(fd);
        std::snprintf(error, errorSize, "demo: %s: cannot open for writing: %s", path, std::strerror(err));
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        int err = errno;
        ::close(fd);
        std::snprintf(error, errorSize, "demo: %s: cannot open for writing: %s", path, std::strerror(err));
    }
    return f;
}

namespace {

// The folder part of a path ("." for a bare name) and its last part.
void splitPath(const char* path, char* folder, size_t folderSize, const char** name) {
    // "demos/a.dem" gives "demos" and "a.dem", and "/a.dem" gives "/" and "a.dem"; "demos/" gives
    // an empty name, which checkDemoOutput refuses.
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::snprintf(folder, folderSize, ".");
        *name = path;
    } else if (slash == path) {
        std::snprintf(folder, folderSize, "/");
        *name = slash + 1;
    } else {
        std::snprintf(folder, folderSize, "%.*s", static_cast<int>(slash - path), path);
        *name = slash + 1;
    }
}

// Where the demo goes: the path, or the regular file a link there names.
// Null error on success.
const char* demoTarget(const char* path, char* target, size_t targetSize, struct stat& info, bool& exists) {
    exists = false;
    if (::lstat(path, &info) != 0) {
        // A name not there yet is fine, as it will be created; a missing folder gives ENOENT too
        // and is caught by checkDemoOutput.
        if (errno != ENOENT) return std::strerror(errno);
        std::snprintf(target, targetSize, "%s", path);
        return nullptr;
    }
    if (S_ISLNK(info.st_mode)) {
        if (::stat(path, &info) != 0) return errno == ENOENT ? "a symbolic link to nothing" : std::strerror(errno);
        if (!S_ISREG(info.st_mode)) return "not a regular file";
        char resolved[PATH_MAX];
        // The link is resolved so that the later rename replaces the file it names and not the
        // link itself.
        if (::realpath(path, resolved) == nullptr) return std::strerror(errno);
        std::snprintf(target, targetSize, "%s", resolved);
    } else {
        if (!S_ISREG(info.st_mode)) return "not a regular file";
        std::snprintf(target, targetSize, "%s", path);
    }
    exists = true;
    return nullptr;
}

}  // namespace

bool checkDemoOutput(const char* path, char* error, size_t errorSize) {
    char target[PATH_MAX], folder[PATH_MAX];
    const char* name = nullptr;
    struct stat info;
    bool exists = false;
    // The temporary's name is longer than the path: "a" becomes "./.a.XXXXXX", 10 characters more.
    // A link may resolve to something longer still, so openDemoOutput measures again.
    if (std::strlen(path) >= PATH_MAX - 16) {
        std::snprintf(error, errorSize, "demo: %s: the name is too long", path);
        return false;
    }
    if (const char* why = demoTarget(path, target, sizeof target, info, exists)) {
        std::snprintf(error, errorSize, "demo: %s: %s", path, why);
        return false;
    }
    splitPath(target, folder, sizeof folder, &name);
    const char* why = nullptr;
    if (*name == '\0')
        why = "no file name";
    else if (::stat(folder, &info) != 0 || ::access(folder, W_OK | X_OK) != 0)
        why = std::strerror(errno);
    else if (!S_ISDIR(info.st_mode))
        why = std::strerror(ENOTDIR);
    if (why != nullptr) {
        std::snprintf(error, errorSize, "demo: %s: cannot open for writing: %s", path, why);
        return false;
    }
    return true;
}

bool openDemoOutput(const char* path, DemoOutput& out, char* error, size_t errorSize) {
    out = DemoOutput{};
    if (!checkDemoOutput(path, error, errorSize)) return false;
    struct stat info;
    bool exists = false;
    if (const char* why = demoTarget(path, out.target, sizeof out.target, info, exists)) {
        std::snprintf(error, errorSize, "demo: %s: %s", path, why);
        return false;
    }
    std::snprintf(out.path, sizeof out.path, "%s", path);
    // The temporary's permissions: those of the file it replaces, or what
    // a new file gets.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // A umask of 027 turns 0644 into 0640. mkstemp makes a file for its owner alone, so fchmod has
    // to set this mode.
    mode_t mode = exists ? (info.st_mode & 07777) : (0644 & ~mask);
    char folder[PATH_MAX];
    const char* name = nullptr;
    splitPath(out.target, folder, sizeof folder, &name);
    // Kept in the target's folder, since rename cannot cross file systems.
    std::string temp = std::string(folder) + "/." + name + ".XXXXXX";
    if (temp.size() >= sizeof out.temp) {
        std::snprintf(error, errorSize, "demo: %s: the name is too long", path);
        return false;
    }
    // mkstemp writes the real name over the X's, and out.temp is what rename and unlink use later.
    std::memcpy(out.temp, temp.c_str(), temp.size() + 1);
    int fd = ::mkstemp(out.temp);
    if (fd < 0) {
        std::snprintf(error, errorSize, "demo: %s: cannot open for writing: %s", path, std::strerror(errno));
        return false;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (::fchmod(fd, mode) != 0 || (out.file = ::fdopen(fd, "wb")) == nullptr) {
        int err = errno;
        ::close(fd);
        ::unlink(out.temp);
        std::snprintf(error, errorSize, "demo: %s: cannot open for writing: %s", path, std::strerror(err));
        return false;
    }
    return true;
}

bool placeDemoOutput(DemoOutput& out) {
    if (out.placed) return true;
    // The open stream goes on writing to the same file under its new name. On failure errno is
    // left for the caller's message.
    if (::rename(out.temp, out.target) != 0) return false;
    out.placed = true;
    return true;
}

bool closeDemoOutput(DemoOutput& out, char* error, size_t errorSize) {
    if (out.file == nullptr) return true;
    bool ok = std::fclose(out.file) == 0;
    out.file = nullptr;
    if (!ok) std::snprintf(error, errorSize, "demo: %s: cannot write the demo", out.path);
    // No whole block was placed, so the temporary is removed and what stood at the target is
    // untouched.
    if (!out.placed) ::unlink(out.temp);
    return ok;
}

}  // namespace bw
