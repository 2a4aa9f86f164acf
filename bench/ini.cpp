// Deleting a section of a large INI file: a 2 MB file whose first half is
// one section. BM_DeleteFirstHalf loads the file, deletes that section
// and saves it; the reference in the same round loads and saves the same
// file unchanged. "ratio" is the first time over the reference, which
// stays within 2 while the section goes in one step.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/seconds.h"
#include "core/ini.h"
#include "platform/fs.h"

namespace {

constexpr std::size_t kHalf = 1 << 20;

// The file's host text: [First] of kHalf bytes, then sections of 40 lines
// each up to kHalf more.
std::string BigIni() {
  std::string text = "[First]\n";
  for (int i = 0; text.size() < kHalf; ++i) text += "key" + std::to_string(i) + "=some value of the first half\n";
  for (int s = 0; text.size() < 2 * kHalf; ++s) {
    text += "[Section" + std::to_string(s) + "]\n";
    for (int i = 0; i < 40; ++i) text += "name" + std::to_string(i) + "=a value of a later section\n";
  }
  return text;
}

// A new file of that text: its host and its program path.
struct TFile {
  std::string Host, Program;
};
TFile WriteBigIni() {
  const char* tmp = std::getenv("TMPDIR");
  std::string host = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-bench-ini-XXXXXX.ini";
  const int fd = mkstemps(host.data(), 4);
  if (fd < 0) std::abort();
  static const std::string text = BigIni();
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  close(fd);
  std::string program;
  if (qor::os::HostToProgramPath(host, program) != 0) std::abort();
  return {host, program};
}

using qor::bench::Seconds;

// Load (the first read), then Change, then save.
double Round(const std::string& File, bool Delete) {
  qor::String value;
  return Seconds([&] {
    qor::IniGetValue(File, "Section1", "name1", value, "");
    if (Delete) qor::IniSetValue(File, "First", "NILL", "NILL");
    if (qor::IniSetValue(File, "NILL", "NILL", "NILL") != 0) std::abort();
    qor::IniClose();
  });
}

void BM_DeleteFirstHalf(benchmark::State& state) {
  double deleting = 0, reference = 0;
  for (auto _ : state) {
    const TFile a = WriteBigIni(), b = WriteBigIni();
    const double r = Round(a.Program, false);
    const double d = Round(b.Program, true);
    state.SetIterationTime(d);
    deleting += d;
    reference += r;
    for (const TFile& f : {a, b}) std::remove(f.Host.c_str());
  }
  state.counters["reference_ms"] = reference * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = deleting / reference;
}
BENCHMARK(BM_DeleteFirstHalf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
