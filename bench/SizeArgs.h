// The benchmarks that measure a curve take their sizes as plain numbers on the command line
// (`bench_X 75 2400`); everything else goes on to Google Benchmark.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace spacetd::bench {

struct SizeArgs {
  std::vector<int64_t> counts;  ///< the sizes given; `fallback` when none
  std::vector<char*> rest;      ///< the program name and the other arguments

  SizeArgs(int argc, char** argv, std::vector<int64_t> fallback) {
    for (int i = 0; i < argc; ++i) {
      char* end = nullptr;
      long value = i > 0 ? std::strtol(argv[i], &end, 10) : 0;
      if (i > 0 && end && *end == '\0' && value > 0)
        counts.push_back(value);
      else
        rest.push_back(argv[i]);
    }
    if (counts.empty()) counts = std::move(fallback);
  }

  /// Runs the registered benchmarks with the arguments that were not sizes.
  int Run() {
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
};

}  // namespace spacetd::bench
