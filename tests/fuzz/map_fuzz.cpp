// Fuzz target for the map: the game's reader of fmap.dat on a real file, and
// the drawing of map bytes in memory.
//
// The first byte chooses what lies at the map's path (a regular file, a
// symbolic link to one, a FIFO, a folder, a link to nothing) and how many of
// the following bytes are a read plan: each cuts one read of the file short
// (16 to 4080 bytes, so that reads end inside and across the reader's 2048-
// byte blocks), or makes it fail once with EINTR or for good with EIO. The
// rest is the file.
//
// What must hold: a regular file (or a link to one) is drawn exactly as its
// bytes drawn in memory, whatever the reads return, unless a read fails,
// which is reported with the file's name; anything else is refused at once,
// with the screen cleared and nothing read (a FIFO does not wait for a
// writer). In memory, cells the bytes do not supply are drawn as water, as if
// the bytes had been padded with water cells.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "map/terrain.h"
#include "platform/headless/headless_platform.h"
#include "game/game.h"
#include "ui/mouse.h"
#include "ui/surface.h"

// Reads of the map while the plan is active go through here (the target is
// linked with --wrap=read).
extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);

namespace {

struct ReadPlan {
    bool active = false;
    const uint8_t* steps = nullptr;
    size_t count = 0;
    size_t next = 0;
    bool failed = false;  // an EIO was handed out
};
ReadPlan plan;

constexpr uint8_t STEP_EINTR = 0xFF;
constexpr uint8_t STEP_EIO = 0xFE;

}  // namespace

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    if (plan.active && plan.next < plan.count) {
        uint8_t step = plan.steps[plan.next++];
        if (step == STEP_EINTR) {
            errno = EINTR;
            return -1;
        }
        if (step == STEP_EIO) {
            plan.failed = true;
            errno = EIO;
            return -1;
        }
        size_t most = (static_cast<size_t>(step) + 1) * 16;
        if (count > most) count = most;
    }
    return __real_read(fd, buffer, count);
}

namespace {

enum Kind { REGULAR, LINK, FIFO, FOLDER, DANGLING, KINDS };

struct Files {
    std::string dir, regular, link, fifo, folder, dangling;
    Files() {
        char pattern[] = "/tmp/bw_map_fuzz_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        dir = pattern;
        regular = dir + "/fmap.dat";
        link = dir + "/link.dat";
        fifo = dir + "/fifo.dat";
        folder = dir + "/folder.dat";
        dangling = dir + "/dangling.dat";
        if (::symlink("fmap.dat", link.c_str()) != 0 || ::mkfifo(fifo.c_str(), 0600) != 0 ||
            ::mkdir(folder.c_str(), 0700) != 0 || ::symlink("nothing.dat", dangling.c_str()) != 0)
            std::abort();
    }
    ~Files() {
        for (const std::string* f : {&regular, &link, &fifo, &dangling}) ::unlink(f->c_str());
        ::rmdir(folder.c_str());
        ::rmdir(dir.c_str());
    }
};

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

void drawInMemory(bw::Surface& sf, const uint8_t* data, size_t size) {
    sf.setbkcolor(bw::BLACK);
    sf.cleardevice();
    bw::drawTerrainBytes(sf, data, size);
}

bool sameScreen(const bw::Surface& a, const bw::Surface& b) {
    return std::memcmp(a.pixels(), b.pixels(), static_cast<size_t>(bw::SCREEN_WIDTH) * bw::SCREEN_HEIGHT) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Files files;
    static bw::HeadlessPlatform platform;
    static std::unique_ptr<bw::Game> game = std::make_unique<bw::Game>(platform);
    static bw::Surface drawn, padded;
    if (size == 0) return 0;

    const Kind kind = static_cast<Kind>(data[0] % KINDS);
    const size_t steps = std::min<size_t>(data[0] / KINDS, size - 1);
    const uint8_t* content = data + 1 + steps;
    const size_t length = size - 1 - steps;

    // In memory: the same as the bytes padded with water cells, every word
    // beyond the map dropped.
    drawInMemory(drawn, content, length);
    std::vector<uint8_t> full(bw::MAP_FILE_BYTES);
    for (size_t i = 0; i < full.size(); i += 2) {
        full[i] = 0x00;
        full[i + 1] = 0x01;
    }
    const size_t whole = (length / 2) * 2;
    std::memcpy(full.data(), content, whole < full.size() ? whole : full.size());
    drawInMemory(padded, full.data(), full.size());
    if (!sameScreen(drawn, padded)) std::abort();

    // From the file.
    writeFile(files.regular, content, length);
    const std::string* path[KINDS] = {&files.regular, &files.link, &files.fifo, &files.folder, &files.dangling};
    bw::Game& g = *game;
    g.mapPath = path[kind]->c_str();
    g.surface.setbkcolor(bw::GREEN);
    g.surface.cleardevice();
    plan = ReadPlan{true, data + 1, steps, 0, false};
    const bw::MapLoad load = bw::loadTerrainMap(g);
    plan.active = false;
    bw::mouseShow(g);  // the reader leaves the pointer hidden for its caller

    if (kind == REGULAR || kind == LINK) {
        if (plan.failed) {
            const std::string expected = std::string("Program terminated - Error reading ") + g.mapPath + ": ";
            if (load != bw::MapLoad::ReadError || std::strncmp(g.mapError, expected.c_str(), expected.size()) != 0)
                std::abort();
        } else if (load != bw::MapLoad::Drawn || !sameScreen(g.surface, drawn)) {
            std::abort();
        }
    } else {
        // Refused before any read, the screen cleared to BLACK.
        if (load != bw::MapLoad::Missing || plan.next != 0) std::abort();
        for (int i = 0; i < bw::SCREEN_WIDTH * bw::SCREEN_HEIGHT; ++i)
            if (g.surface.pixels()[i] != bw::BLACK) std::abort();
    }
    return 0;
}
