// The one entry point of the benchmark program; each module adds its own
// bench/<module>_bench.cpp.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
