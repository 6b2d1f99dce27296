// What the tools' tests share: a fresh folder per test, small file helpers,
// and a run of a tool's command line in a child process, so that a tool that
// would hang (a FIFO opened for reading) or fill the disk is stopped and
// reported instead of holding the suite.
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace bw::tooltest {

// A new empty folder for one test, with a slash at the end.
inline std::string freshDir() {
    std::string t = ::testing::TempDir() + "bw_tools_XXXXXX";
    if (::mkdtemp(t.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    return t + "/";
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Every entry below a folder (names relative to it, folders with a trailing
// slash) and what each regular file holds (short text as it is, else its
// size and a hash); a symbolic link shows as "-> target". Two listings
// compare equal when nothing was added, removed or changed.
inline std::map<std::string, std::string> treeOf(const std::string& dir, const std::string& prefix = "") {
    std::map<std::string, std::string> tree;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return tree;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            tree[prefix + name] = "-> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        } else if (S_ISDIR(st.st_mode)) {
            tree[prefix + name + "/"] = "";
            for (auto& [k, v] : treeOf(path + "/", prefix + name + "/")) tree[k] = v;
        } else if (S_ISREG(st.st_mode)) {
            std::string bytes = readText(path);
            bool text = bytes.size() <= 80 && bytes.find('\0') == std::string::npos;
            tree[prefix + name] = text ? bytes
                                       : std::to_string(bytes.size()) + " bytes, hash " +
                                             std::to_string(std::hash<std::string>{}(bytes));
        } else {
            tree[prefix + name] = "(special)";
        }
    }
    ::closedir(d);
    return tree;
}

struct ChildOutcome {
    bool exited = false;  // ended by itself, with `code`
    int code = -1;
    int signal = 0;       // else the signal that ended it (SIGALRM: it hung)
    std::string err;      // what it wrote on stderr
    std::string describe() const {
        if (exited) return "exit " + std::to_string(code) + ", stderr: " + err;
        return std::string("killed by ") + (signal == SIGALRM ? "the timeout (it hung)" : strsignal(signal)) +
               ", stderr: " + err;
    }
};

struct ChildLimits {
    int timeoutSeconds = 10;
    long fileSizeBytes = -1;     // RLIMIT_FSIZE: writes beyond it fail as on a full disk
    long addressSpaceBytes = -1;  // RLIMIT_AS, for a tool that would read without end
    std::string workingDir;      // chdir there first
};

// Runs fn() in a child process with its stderr captured; its return value
// is the child's exit code.
inline ChildOutcome runInChild(const std::function<int()>& fn, const ChildLimits& limits = {}) {
    ChildOutcome outcome;
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return outcome;
    }
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 2);
        ::close(fds[1]);
        if (!limits.workingDir.empty() && ::chdir(limits.workingDir.c_str()) != 0) ::_exit(120);
        if (limits.fileSizeBytes >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit r{static_cast<rlim_t>(limits.fileSizeBytes), static_cast<rlim_t>(limits.fileSizeBytes)};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        if (limits.addressSpaceBytes >= 0) {
            rlimit r{static_cast<rlim_t>(limits.addressSpaceBytes), static_cast<rlim_t>(limits.addressSpaceBytes)};
            ::setrlimit(RLIMIT_AS, &r);
        }
        ::alarm(static_cast<unsigned>(limits.timeoutSeconds));
        // Nothing may leave the child but its exit: an exception would run
        // the rest of the test program a second time in here.
        int code = 125;
        try {
            code = fn();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: uncaught exception: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "child: uncaught exception\n");
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) outcome.err.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

// The sanitizers reserve far more address space than a limit would allow.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ADDRESS_LIMIT_USABLE = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool ADDRESS_LIMIT_USABLE = false;
#else
constexpr bool ADDRESS_LIMIT_USABLE = true;
#endif
#else
constexpr bool ADDRESS_LIMIT_USABLE = true;
#endif

}  // namespace bw::tooltest
