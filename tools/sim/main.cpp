// burnwatch-sim: runs a scenario file on the real game, headless.
#include "sim.h"

int main(int argc, char** argv) { return bw::sim::simMain(argc, argv); }
