// --help and --version, answered the same way by every tool: the help text
// on standard output, or "NAME VERSION", and exit code 0.
#pragma once
#include <cstdio>
#include <cstring>

#include "state/version.h"

namespace bw {

// Returns 0 after printing when an argument is --help (or -h) or --version,
// -1 when there is neither.
inline int answerHelpOrVersion(int argc, char** argv, const char* name, const char* help) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(help, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", name, VERSION);
            return 0;
        }
    }
    return -1;
}

}  // namespace bw
