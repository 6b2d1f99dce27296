// Fuzz target for the scenario parser: any text is either read into a
// scenario that keeps every rule of the format, or refused with one line
// that names the line at fault. Map lines may name anything; relative ones
// resolve in a folder holding a map file, a FIFO and a folder, and none of
// them may hold the parser up.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scenario.h"

namespace {

// A folder with an (empty) map file, a FIFO and a folder, removed at exit.
struct Fixture {
    std::string dir;
    Fixture() {
        char pattern[] = "/tmp/bw_scenario_fuzz_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        dir = pattern;
        FILE* f = std::fopen((dir + "/fmap.dat").c_str(), "wb");
        if (f == nullptr) std::abort();
        std::fclose(f);
        if (::mkfifo((dir + "/fifo").c_str(), 0600) != 0 || ::mkdir((dir + "/folder").c_str(), 0700) != 0) std::abort();
    }
    ~Fixture() {
        ::unlink((dir + "/fmap.dat").c_str());
        ::unlink((dir + "/fifo").c_str());
        ::rmdir((dir + "/folder").c_str());
        ::rmdir(dir.c_str());
    }
};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void check(bool rule) {
    if (!rule) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Fixture fixture;
    const std::string& folder = fixture.dir;
    using namespace bw::sim;
    Scenario sc;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!parseScenario(text, folder, sc, error)) {
        check(!error.empty() && error.find('\n') == std::string::npos);
        check(startsWith(error, "line ") || startsWith(error, "no fire start") || startsWith(error, "no map line"));
        return 0;
    }
    check((sc.randomFires >= 1 && sc.randomFires <= 5 && sc.fires.empty()) ||
          (sc.randomFires == 0 && !sc.fires.empty() && sc.fires.size() <= 5));
    for (const FireStart& f : sc.fires) check(f.x >= 83 && f.x <= 610 && f.y >= 11 && f.y <= 330);
    check(sc.stopMinutes == -1 || sc.stopMinutes >= 1);
    check(sc.timeOfDaySeconds >= 0 && sc.timeOfDaySeconds < 86400);
    check(!sc.startWindManual || (sc.startWindSpeed >= 1 && sc.startWindSpeed <= 60));
    for (int v : {sc.options.fire, sc.options.crew, sc.options.air, sc.options.bomb, sc.options.fuel}) check(v >= 0 && v <= 3);
    // A sweep: each line's values distinct and shown, at most so many
    // combinations, and the scenario's own fields its first one.
    check(combinationCount(sc) >= 1 && combinationCount(sc) <= MAX_COMBINATIONS);
    for (const Vary& v : sc.varies) {
        check(!v.values.empty() && v.labels.size() == v.values.size());
        for (size_t i = 0; i < v.values.size(); ++i)
            for (size_t j = i + 1; j < v.values.size(); ++j) check(v.values[i] != v.values[j] && v.labels[i] != v.labels[j]);
    }
    for (long c : {0L, combinationCount(sc) - 1}) {
        const RunStart s = startFor(sc, c);
        check(!s.windManual || (s.windSpeed >= 1 && s.windSpeed <= 60 && s.windDirection >= 0 && s.windDirection <= 7));
        check((s.randomFires >= 1 && s.randomFires <= 5) || (s.randomFires == 0 && !sc.fires.empty()));
        for (int v : {s.options.fire, s.options.crew, s.options.air, s.options.bomb, s.options.fuel}) check(v >= 0 && v <= 3);
    }
    const RunStart first = startFor(sc, 0);
    check(first.windManual == sc.startWindManual && first.randomFires == sc.randomFires &&
          (!sc.startWindManual || (first.windSpeed == sc.startWindSpeed && first.windDirection == sc.startWindDirection)));
    int lastMinute = 0;
    for (const Order& o : sc.orders) {
        check(o.minute >= lastMinute && o.text.find('\n') == std::string::npos);
        lastMinute = o.minute;
        switch (o.kind) {
            case OrderKind::CrewGoto:
            case OrderKind::CrewFireLine:
            case OrderKind::CrewReturn:
                check(o.unit >= 1 && o.unit <= 4 && o.x1 >= 83 && o.x1 <= 639 && o.y1 >= 11 && o.y1 <= 348);
                break;
            case OrderKind::CrewRoad: check(o.unit >= 1 && o.unit <= 4 && o.direction >= 1 && o.direction <= 4); break;
            case OrderKind::CrewStop: check(o.unit >= 1 && o.unit <= 4); break;
            case OrderKind::AirRun:
                check(o.unit >= 1 && o.unit <= 2 && o.x2 >= 83 && o.x2 <= 639 && o.y2 >= 11 && o.y2 <= 348);
                break;
            case OrderKind::WindManual: check(o.direction >= 0 && o.direction <= 7 && o.speed >= 1 && o.speed <= 60); break;
            case OrderKind::WindAuto: break;
        }
    }
    return 0;
}
