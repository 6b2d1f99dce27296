// The map workshop's command line run in the test's own process, with what
// it printed on each stream.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/mapworkshop/workshop.h"

namespace bw::tooltest {

struct Outcome {
    int code;
    std::string out, err;
};

// args without the program's name.
inline Outcome runWorkshop(std::vector<std::string> args) {
    args.insert(args.begin(), "burnwatch-map");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    char *outText = nullptr, *errText = nullptr;
    size_t outSize = 0, errSize = 0;
    FILE* out = open_memstream(&outText, &outSize);
    FILE* err = open_memstream(&errText, &errSize);
    int code = mapworkshop::runMapWorkshop(static_cast<int>(argv.size()), argv.data(), out, err);
    std::fclose(out);
    std::fclose(err);
    Outcome r{code, outText, errText};
    std::free(outText);
    std::free(errText);
    return r;
}

}  // namespace bw::tooltest
