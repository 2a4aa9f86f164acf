// Reading a directory of 100,000 entries through the directory search, next
// to a plain readdir loop and a readdir loop that also stats every entry.
// The first read of a directory also reads each entry's stored attribute
// bits; later reads take them from the cache while the entry is unchanged.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fs.h"

namespace {

constexpr int kEntries = 100000;

int RemoveEntry(const char* Path, const struct stat*, int, struct FTW*) { return remove(Path); }

// A directory with kEntries files mapped as drive Letter, made once per
// letter and removed at exit.
const std::string& BigDir(char Letter) {
  static std::string dirs[26];
  std::string& dir = dirs[Letter - 'A'];
  if (!dir.empty()) return dir;
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-bench-XXXXXX";
  if (!mkdtemp(name.data())) std::abort();
  for (int i = 0; i < kEntries; ++i) {
    char file[64];
    std::snprintf(file, sizeof file, "/File%06d.txt", (i * 7919) % kEntries);
    const int fd = open((name + file).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    close(fd);
  }
  if (std::all_of(std::begin(dirs), std::end(dirs), [](const std::string& D) { return D.empty(); })) {
    std::atexit([] {
      for (const auto& d : dirs) {
        if (!d.empty()) nftw(d.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
      }
    });
  }
  dir = name;
  const char* old = std::getenv("QORDRIVES");
  std::string mapping = old ? old : "";
  mapping += std::string(mapping.empty() ? "" : ";") + Letter + "=" + name;
  setenv("QORDRIVES", mapping.c_str(), 1);
  qor::os::ReloadDrives();
  return dir;
}

int ListDrive(char Letter) {
  int n = 0;
  qor::os::SearchHandle h;
  qor::os::FindEntry e;
  const std::string pattern = std::string(1, Letter) + ":\\*.*";
  for (int32_t rc = qor::os::FindFirst(pattern, 0x37, h, e); rc == 0; rc = qor::os::FindNext(h, e)) ++n;
  qor::os::FindClose(h);
  return n;
}

// The first read of a directory the program has not seen.
void BM_FindFirstNextFirstRead(benchmark::State& state) {
  BigDir('R');
  for (auto _ : state) {
    if (ListDrive('R') != kEntries) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_FindFirstNextFirstRead)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reading it again, as panels do after every change.
void BM_FindFirstNext(benchmark::State& state) {
  BigDir('Q');
  ListDrive('Q');
  for (auto _ : state) {
    if (ListDrive('Q') != kEntries) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_FindFirstNext)->Unit(benchmark::kMillisecond);

void BM_PlainReaddir(benchmark::State& state) {
  const std::string& dir = BigDir('Q');
  for (auto _ : state) {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (const dirent* e = readdir(d)) benchmark::DoNotOptimize(n += e->d_name[0] != '.');
    closedir(d);
    if (n != kEntries) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainReaddir)->Unit(benchmark::kMillisecond);

void BM_ReaddirAndStat(benchmark::State& state) {
  const std::string& dir = BigDir('Q');
  for (auto _ : state) {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (const dirent* e = readdir(d)) {
      struct stat st {};
      if (e->d_name[0] != '.' && fstatat(dirfd(d), e->d_name, &st, 0) == 0) ++n;
    }
    closedir(d);
    if (n != kEntries) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReaddirAndStat)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
