// The disassembler over 10 MB, line by line as the file viewer calls it:
// fixed-seed random bytes (32-bit code) and code cut from the machine's own
// x86-64 libraries (64-bit code), each against objdump disassembling the
// same file to /dev/null beside it. "ratio" is our time over objdump's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/seconds.h"
#include "x86/disasm.h"

extern char** environ;

namespace {

constexpr std::size_t kBytes = 10 * 1024 * 1024;

using qor::bench::Seconds;

std::vector<uint8_t> RandomBytes() {
  std::mt19937 rng(0x5EED);
  std::vector<uint8_t> v(kBytes);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// The shared libraries of the system's library directory, one after the
// other, until 10 MB are there (empty when there are too few).
std::vector<uint8_t> LibraryBytes() {
  std::vector<uint8_t> v;
  std::vector<std::filesystem::path> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/x86_64-linux-gnu", ec))
    if (e.is_regular_file(ec) && e.path().string().find(".so") != std::string::npos) names.push_back(e.path());
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    std::ifstream in(n, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    v.insert(v.end(), data.begin(), data.end());
    if (v.size() >= kBytes) break;
  }
  if (v.size() < kBytes) v.clear();
  v.resize(std::min(v.size(), kBytes));
  return v;
}

std::string WriteTemp(const std::vector<uint8_t>& Data) {
  char name[] = "/tmp/qor-bench-disasm-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) std::abort();
  if (write(fd, Data.data(), Data.size()) != static_cast<ssize_t>(Data.size())) std::abort();
  close(fd);
  return name;
}

// objdump on File, its output to /dev/null; false when it does not run.
bool Objdump(const std::string& File, const char* Machine) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"objdump", "-D", "-b", "binary", "-m", Machine, File.c_str(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "objdump", &fa, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

std::size_t Lines(const std::vector<uint8_t>& Data, uint8_t Mode) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < Data.size(); ++lines) {
    const auto left = static_cast<uint32_t>(std::min<std::size_t>(Data.size() - at, 15));
    at += qor::DisassembleForViewer(at, left, Mode, Data.data() + at);
    benchmark::DoNotOptimize(qor::DisasmLine);
  }
  return lines;
}

void Run(benchmark::State& State, const std::vector<uint8_t>& Data, uint8_t Mode, const char* Machine) {
  if (Data.empty()) {
    State.SkipWithError("no 10 MB of libraries here");
    return;
  }
  const std::string file = WriteTemp(Data);
  double ours = 0, theirs = 0;
  std::size_t lines = 0;
  for (auto _ : State) {
    bool ok = true;
    theirs += Seconds([&] { ok = Objdump(file, Machine); });
    ours += Seconds([&] { lines = Lines(Data, Mode); });
    if (!ok) State.SkipWithError("objdump did not run");
  }
  std::remove(file.c_str());
  State.counters["lines"] = static_cast<double>(lines);
  State.counters["ours_s"] = ours / static_cast<double>(State.iterations());
  State.counters["objdump_s"] = theirs / static_cast<double>(State.iterations());
  State.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

void BM_RandomBytes(benchmark::State& State) {
  static const std::vector<uint8_t> data = RandomBytes();
  Run(State, data, 32, "i386");
}
BENCHMARK(BM_RandomBytes)->Iterations(1)->Unit(benchmark::kSecond);

void BM_Libraries(benchmark::State& State) {
  static const std::vector<uint8_t> data = LibraryBytes();
  Run(State, data, 64, "i386:x86-64");
}
BENCHMARK(BM_Libraries)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
