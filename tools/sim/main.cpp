// burnwatch-sim: runs a scenario file on the real game, headless.
#include <csignal>

#include "sim.h"
#include "tools/common/tool_files.h"

int main(int argc, char** argv) {
    bw::endToolsOnSignals();
    // A closed pipe on standard output is a write error to report, not a
    // signal that ends the runner with its temporary files in place.
    std::signal(SIGPIPE, SIG_IGN);
    return bw::sim::simMain(argc, argv);
}
