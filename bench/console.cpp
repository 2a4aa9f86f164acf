// The terminal output of a screen repaint: bytes and time for a 200 x 60
// screen whose every cell changed, and for a change of one cell.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal/termkeys.h"

namespace {

constexpr int kCols = 200;
constexpr int kRows = 60;

// Two screens that differ in every cell: text in changing colours.
std::vector<uint8_t> MakeScreen(int Seed) {
  std::vector<uint8_t> s(kCols * kRows * 2);
  for (int i = 0; i < kCols * kRows; ++i) {
    s[2 * i] = static_cast<uint8_t>(0x20 + (i * 7 + Seed) % 0xDF);
    s[2 * i + 1] = static_cast<uint8_t>(((i / 13 + Seed) % 8) << 4 | ((i / 5 + Seed) % 16));
  }
  return s;
}

void BM_FullRepaint(benchmark::State& state) {
  const std::vector<uint8_t> a = MakeScreen(0), b = MakeScreen(1);
  std::vector<uint8_t> shown = a;
  std::string out;
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    qor::os::TermScreenState st;
    out.clear();
    qor::os::EncodeCells((flip ? a : b).data(), shown.data(), kCols, kRows, kCols, kRows, st, out);
    flip = !flip;
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_OneCellChange(benchmark::State& state) {
  std::vector<uint8_t> want = MakeScreen(0);
  std::vector<uint8_t> shown = want;
  qor::os::TermScreenState st;
  std::string out;
  std::size_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    const std::size_t cell = static_cast<std::size_t>((i++ * 7919) % (kCols * kRows));
    want[2 * cell] = static_cast<uint8_t>(want[2 * cell] ^ 1);
    out.clear();
    qor::os::EncodeCells(want.data(), shown.data(), kCols, kRows, kCols, kRows, st, out);
    bytes = out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneCellChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
