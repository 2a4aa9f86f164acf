// Throughput of the file and memory streams.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/streams.h"

namespace {

// The process id in the name keeps two runs at the same time from writing to one file.
std::string TempName() { return "/tmp/qor-bench-" + std::to_string(getpid()) + ".dat"; }

void BM_BufFileStreamWrite(benchmark::State& state) {
  const std::string name = TempName();
  std::vector<char> chunk(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    // The stream is made and ended inside the timed loop, so both count in the result along with
    // the writes.
    qor::Owned<qor::TBufFileStream> s(new qor::TBufFileStream(name, qor::stCreate, 4096));
    // Every round writes 16 MB whatever the chunk: 1,048,576 writes of 16 bytes or 4,096 writes of
    // 4,096. SetBytesProcessed below relies on that total.
    for (int i = 0; i < (16 << 20) / state.range(0); ++i) s->Write(chunk.data(), chunk.size());
  }
  state.SetBytesProcessed(state.iterations() * (16 << 20));
  unlink(name.c_str());
}
BENCHMARK(BM_BufFileStreamWrite)->Arg(16)->Arg(4096);

void BM_MemoryStreamWrite(benchmark::State& state) {
  std::vector<char> chunk(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    qor::Owned<qor::TMemoryStream> s(new qor::TMemoryStream());
    for (int i = 0; i < (16 << 20) / state.range(0); ++i) s->Write(chunk.data(), chunk.size());
  }
  state.SetBytesProcessed(state.iterations() * (16 << 20));
}
BENCHMARK(BM_MemoryStreamWrite)->Arg(16)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
