// burnwatch-map: the map workshop's command line (see workshop.h).
#include <cstdio>

#include "tools/common/tool_files.h"
#include "workshop.h"

int main(int argc, char** argv) {
    bw::endToolsOnSignals();
    return mapworkshop::runMapWorkshop(argc, argv, stdout, stderr);
}
