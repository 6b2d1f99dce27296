// burnwatch-map: the map workshop's command line (see workshop.h).
#include <cstdio>

#include "workshop.h"

int main(int argc, char** argv) { return mapworkshop::runMapWorkshop(argc, argv, stdout, stderr); }
