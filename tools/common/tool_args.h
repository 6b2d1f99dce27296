// What every program's command line does alike: --help (-h) prints the help
// on standard output, --version (-V) prints "NAME VERSION", both exit 0, or
// 1 with one line on stderr when standard output cannot be written (a full
// disk, a closed pipe); an option's value may follow it as the next argument
// or after '=' (--csv FILE or --csv=FILE).
#pragma once
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "state/version.h"

namespace bw {

// Writes text on out and flushes it: 0 when all of it went out, 1 after one
// line on err ("NAME: cannot write the output: why") when not.
inline int writeAnswer(const char* name, const std::string& text, FILE* out = stdout, FILE* err = stderr) {
    errno = 0;
    bool written = std::fputs(text.c_str(), out) >= 0;
    written = std::fflush(out) == 0 && written && !std::ferror(out);
    if (written) return 0;
    std::fprintf(err, "%s: cannot write the output: %s\n", name, errno != 0 ? std::strerror(errno) : "write error");
    return 1;
}

#ifndef BURNWATCH_DOC_DIR
#error "BURNWATCH_DOC_DIR (the installed documentation) comes from the build: configure with CMake"
#endif

// The help's last lines: where the installed manual page and guides are.
inline std::string installedDocsText(const char* name, int manSection) {
    return std::string("\nThe manual: man ") + std::to_string(manSection) + " " + name + "; the guides: " +
           BURNWATCH_DOC_DIR "/docs/\n";
}

// Returns writeAnswer's code after answering when an argument is --help, -h,
// --version or -V (the first of them decides), -1 when there is none.
inline int answerHelpOrVersion(int argc, const char* const* argv, const char* name, const std::string& help,
                               FILE* out = stdout, FILE* err = stderr) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return writeAnswer(name, help, out, err);
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0)
            return writeAnswer(name, std::string(name) + " " + VERSION + "\n", out, err);
    }
    return -1;
}

// The arguments after the program's name, each "--opt=value" of an option
// named in valued split into "--opt" and "value", so that a tool reads
// either spelling the same. Any other "--name=value" stays whole, and the
// tool refuses it as an option it does not know.
inline std::vector<std::string> splitOptionValues(int argc, const char* const* argv,
                                                  std::initializer_list<const char*> valued) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        bool split = false;
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos)
            for (const char* name : valued) split = split || (std::strlen(name) == eq && arg.compare(0, eq, name) == 0);
        if (split) {
            args.push_back(arg.substr(0, eq));
            args.push_back(arg.substr(eq + 1));
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

}  // namespace bw
