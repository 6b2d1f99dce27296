// What a scientist asks a scheduler for, measured on the programs as a
// cluster runs them: the ensemble guide's burn probability (1000 runs in 8
// slices of --jobs 4, each slice a burnwatch-sim process, then their merge
// with every output), and merges of 100, 1,000 and 10,000 parts of one run
// each. Each figure is the processes' own account, as /usr/bin/time gives
// it: the processor time per run and the most resident memory of a task and
// of each merge, in MB. (A child forked from this large process and measured
// by wait4 would count this process's pages as its own peak; time's small
// process forks the program afresh.) The programs are those beside this one
// (the build folder); it runs from the tree's root, as `make bench` does.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Usage {
    double cpuSeconds = 0;
    double maxRssMb = 0;
    bool ok = true;
};

std::string runnerPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "burnwatch-sim").string();
}

// Starts one command under /usr/bin/time, which writes "USER SYSTEM KB" to out.
pid_t spawn(const std::vector<std::string>& args, const std::string& out) {
    std::vector<std::string> all = {"/usr/bin/time", "-f", "%U %S %M", "-o", out};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for one command; adds its time and keeps the largest resident size.
bool reap(Usage& u, std::map<pid_t, std::string>& outs) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) u.ok = false;
    double user = 0, system = 0, kb = 0;
    std::ifstream in(outs[pid]);
    if (!(in >> user >> system >> kb)) u.ok = false;
    u.cpuSeconds += user + system;
    u.maxRssMb = std::max(u.maxRssMb, kb / 1024.0);
    fs::remove(outs[pid]);
    outs.erase(pid);
    return true;
}

// Runs every command, at most `atOnce` side by side; time's reports go to dir.
Usage runAll(const std::vector<std::vector<std::string>>& commands, int atOnce, const fs::path& dir) {
    Usage u;
    std::map<pid_t, std::string> outs;
    int n = 0;
    for (const auto& c : commands) {
        if (static_cast<int>(outs.size()) == atOnce) reap(u, outs);
        const std::string out = (dir / ("time-" + std::to_string(n++))).string();
        const pid_t pid = spawn(c, out);
        if (pid < 0) u.ok = false;
        else outs[pid] = out;
    }
    while (!outs.empty() && reap(u, outs)) {
    }
    return u;
}

std::vector<std::string> mergeCommand(const std::string& sim, const fs::path& dir, const fs::path& list) {
    return {sim, "merge", "--parts-from", list.string(), "--summary", (dir / "summary.csv").string(),
            "--stats", (dir / "stats.csv").string(), "--burn-map", (dir / "burn.png").string(),
            "--burn-grid", (dir / "grid.csv").string(), "--structures", (dir / "structures.csv").string(),
            "--quiet"};
}

// The parts' names, one a line, for --parts-from.
fs::path partList(const fs::path& dir, const std::vector<fs::path>& parts) {
    fs::path list = dir / "parts.txt";
    std::ofstream out(list);
    for (const fs::path& p : parts) out << p.string() << "\n";
    return list;
}

void BM_EnsembleRecipeCosts(benchmark::State& state) {
    const std::string sim = runnerPath();
    const fs::path scenario = "examples/burn-probability.scn";
    if (!fs::exists(sim) || !fs::exists(scenario) || !fs::exists("/usr/bin/time")) {
        state.SkipWithError("needs build/burnwatch-sim, examples/ (run from the tree's root) and /usr/bin/time");
        return;
    }
    char tmpl[] = "/tmp/burnwatch-recipe-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const fs::path dir = made;
    for (auto _ : state) {
        // The guide's burn probability: 8 slices of 1000 runs, --jobs 4, one at a time.
        const int RUNS = 1000, SLICES = 8;
        std::vector<std::vector<std::string>> tasks;
        std::vector<fs::path> parts;
        for (int k = 1; k <= SLICES; ++k) {
            parts.push_back(dir / ("p" + std::to_string(k) + ".part"));
            tasks.push_back({sim, scenario.string(), "--runs", std::to_string(RUNS), "--shard",
                             std::to_string(k) + "/" + std::to_string(SLICES), "--part", parts.back().string(),
                             "--jobs", "4", "--quiet"});
        }
        const Usage task = runAll(tasks, 1, dir);
        const Usage merge = runAll({mergeCommand(sim, dir, partList(dir, parts))}, 1, dir);
        state.counters["cpu_ms_per_run"] = task.cpuSeconds * 1000.0 / RUNS;
        state.counters["task_cpu_s"] = task.cpuSeconds;
        state.counters["task_rss_mb"] = task.maxRssMb;
        state.counters["merge_rss_mb"] = merge.maxRssMb;
        bool ok = task.ok && merge.ok;

        // Merges of many parts of one short run each (the guide's scale figures).
        const fs::path small = dir / "s.scn";
        std::ofstream(small) << "map " << fs::absolute("fmap.dat").string() << "\nfires random 1\nstop minutes 30\n";
        for (int n : {100, 1000, 10000}) {
            const fs::path pdir = dir / ("parts" + std::to_string(n));
            fs::create_directories(pdir);
            std::vector<std::vector<std::string>> slices;
            std::vector<fs::path> many;
            for (int k = 1; k <= n; ++k) {
                many.push_back(pdir / (std::to_string(k) + ".part"));
                slices.push_back({sim, small.string(), "--runs", std::to_string(n), "--shard",
                                  std::to_string(k) + "/" + std::to_string(n), "--part", many.back().string(),
                                  "--jobs", "1", "--quiet"});
            }
            const int cores = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
            ok = runAll(slices, cores, dir).ok && ok;
            const Usage m = runAll({mergeCommand(sim, pdir, partList(pdir, many))}, 1, dir);
            ok = ok && m.ok;
            state.counters["merge_rss_mb_" + std::to_string(n)] = m.maxRssMb;
        }
        if (!ok) state.SkipWithError("a task or a merge failed");
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_EnsembleRecipeCosts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
