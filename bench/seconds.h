// The wall-clock time a benchmark's piece of work takes, for the ratios
// the benchmarks report against a reference measured in the same run.
#pragma once

#include <chrono>

namespace qor::bench {

template <typename Fn>
double Seconds(const Fn& Run) {
  const auto start = std::chrono::steady_clock::now();
  Run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace qor::bench
