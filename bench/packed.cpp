// Throughput of the block packer and depacker and of the checksum forms.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/aplib.h"
#include "core/crc32c.h"

namespace {

// Words with line breaks: packs about as well as the program's text files.
std::vector<uint8_t> Text(std::size_t N) {
  static const char* const kWords[] = {"file", "panel", "copy", "drive", "the", "of", "directory", "window"};
  // The fixed seed gives the same text for a given N on every run, so packing and depacking work
  // on equal input. About one word in nine ends in a line break.
  std::mt19937 rng(1);
  std::string s;
  while (s.size() < N) s += std::string(kWords[rng() % std::size(kWords)]) + (rng() % 9 ? " " : "\r\n");
  // The last word may run past N; the cut makes the size exactly N, which the byte counts below
  // rely on.
  return std::vector<uint8_t>(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(N));
}

int32_t Quiet(int64_t, int64_t) { return 1; }

void BM_PackBlock(benchmark::State& state) {
  const auto data = Text(static_cast<std::size_t>(state.range(0)));
  qor::PackProgress = &Quiet;
  // Set up once outside the timed loop, so the rate covers PackBlock alone.
  qor::PackerInit(data.size());
  for (auto _ : state) benchmark::DoNotOptimize(qor::PackBlock(data.data(), data.size()));
  qor::PackerDone();
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PackBlock)->Arg(1 << 20)->Arg(4 << 20);

void BM_DepackBlock(benchmark::State& state) {
  const auto data = Text(static_cast<std::size_t>(state.range(0)));
  qor::PackProgress = &Quiet;
  qor::PackerInit(data.size());
  // Packed once, untimed. The loop reads PackOutput(), so PackerDone has to wait until after it.
  const int64_t packed = qor::PackBlock(data.data(), data.size());
  std::vector<uint8_t> out(data.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(
        qor::DepackBlock(qor::PackOutput(), out.data(), static_cast<std::size_t>(packed), out.size()));
  qor::PackerDone();
  // Counts unpacked bytes, so the rate compares directly with BM_PackBlock's.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DepackBlock)->Arg(1 << 20)->Arg(4 << 20);

void BM_Checksum(benchmark::State& state) {
  const auto data = Text(16 << 20);
  // Without SSE4.2 the argument 1 also takes the software form, and both rows then measure the
  // same routine.
  const qor::ChecksumRoutine form =
      state.range(0) && qor::CpuHasSse42() ? &qor::Crc32cHardware : &qor::Crc32cSoftware;
  for (auto _ : state) benchmark::DoNotOptimize(form(0xFFFFFFFF, data.data(), data.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Checksum)->ArgName("hardware")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
