// Reading a directory of 100,000 entries through the directory search, next
// to a plain readdir loop and a readdir loop that also stats every entry.
// The entries of a directory that no stored attribute bits were written
// into are not asked for them (docs/files.md); where they are, later reads
// take them from the cache while the entry is unchanged.
//
// BM_FirstListing is the measure of the first read: in each round a new
// directory is listed through the core's long-name search and by the bare
// readdir + fstatat loop, the two taking turns to go first; "ratio" is the
// listing's wall time over the loop's (helper threads read the status of a
// large listing), "cpu_ratio" its CPU time (all threads) over the loop's.
// BM_FirstListingOnOneCpu does the same with the process held to one CPU,
// where the helpers cannot hide any work. Targets: ratio on one CPU at most
// 1.3, cpu_ratio at most 1.5.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/procstat.h"
#include "bench/seconds.h"
#include "core/fileapi.h"
#include "platform/fs.h"

namespace {

constexpr int kEntries = 100000;

int RemoveEntry(const char* Path, const struct stat*, int, struct FTW*) { return remove(Path); }

void RemoveDir(const std::string& Dir) { nftw(Dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

std::map<char, std::string> gMapped;  // the directories mapped as drives, by letter

void RemoveMapped() {
  for (const auto& [letter, dir] : gMapped) RemoveDir(dir);
}

// A new empty directory under the temporary directory.
std::string MakeEmptyDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-bench-XXXXXX";
  if (!mkdtemp(name.data())) std::abort();
  return name;
}

// A new directory with kEntries empty files, created out of name order.
std::string MakeBigDir() {
  const std::string name = MakeEmptyDir();
  for (int i = 0; i < kEntries; ++i) {
    char file[64];
    std::snprintf(file, sizeof file, "/File%06d.txt", (i * 7919) % kEntries);
    const int fd = open((name + file).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    close(fd);
  }
  return name;
}

// Maps Dir as drive Letter; the directory it replaces is removed, the
// last ones at exit.
void MapDrive(char Letter, const std::string& Dir) {
  if (gMapped.empty()) std::atexit(RemoveMapped);
  if (auto it = gMapped.find(Letter); it != gMapped.end() && it->second != Dir) RemoveDir(it->second);
  gMapped[Letter] = Dir;
  std::string mapping;
  for (const auto& [letter, dir] : gMapped) {
    mapping += std::string(mapping.empty() ? "" : ";") + letter + "=" + dir;
  }
  setenv("QORDRIVES", mapping.c_str(), 1);
  qor::os::ReloadDrives();
}

// A directory with kEntries files mapped as drive Letter, made once per letter.
const std::string& BigDir(char Letter) {
  if (!gMapped.count(Letter)) MapDrive(Letter, MakeBigDir());
  return gMapped[Letter];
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

int LfnListDrive(char Letter) {
  int n = 0;
  qor::LfnSearchRec sr;
  const std::string pattern = std::string(1, Letter) + ":\\*.*";
  for (qor::LfnSearchFirst(pattern, 0x37, sr); qor::SearchError == 0; qor::LfnSearchNext(sr)) ++n;
  qor::LfnSearchClose(sr);
  return n;
}

using qor::bench::ReaddirAndStat;
using qor::bench::Seconds;

// The CPU seconds of the process so far, all its threads.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Holds the process to the CPU it runs on while it lives (OnOne), and
// gives it back its CPUs at the end.
class OneCpu {
 public:
  explicit OneCpu(bool OnOne) : on_(OnOne) {
    if (!on_ || sched_getaffinity(0, sizeof all_, &all_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCpu() {
    if (on_) sched_setaffinity(0, sizeof all_, &all_);
  }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;

 private:
  bool on_;
  cpu_set_t all_{};
};

// The first read of a directory the program has not seen, against the
// reference loop over the same directory in the same round.
void FirstListing(benchmark::State& state, bool OnOneCpu) {
  double listing = 0, reference = 0, listingCpu = 0, referenceCpu = 0;
  int round = 0;
  for (auto _ : state) {
    const std::string dir = MakeBigDir();
    MapDrive('P', dir);
    const OneCpu pinned(OnOneCpu);
    int listed = 0, statted = 0;
    const auto timed = [](double& Cpu, auto&& Run) {
      const double cpu = CpuSeconds();
      const double wall = Seconds(Run);
      Cpu += CpuSeconds() - cpu;
      return wall;
    };
    const auto list = [&] { return timed(listingCpu, [&] { listed = LfnListDrive('P'); }); };
    const auto loop = [&] { return timed(referenceCpu, [&] { statted = ReaddirAndStat(dir); }); };
    double l = 0, r = 0;
    if (round++ % 2 == 0) {
      r = loop();
      l = list();
    } else {
      l = list();
      r = loop();
    }
    if (listed != kEntries || statted != kEntries) state.SkipWithError("wrong count");
    state.SetIterationTime(l);
    listing += l;
    reference += r;
  }
  state.counters["reference_ms"] = reference * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = listing / reference;
  state.counters["cpu_ratio"] = referenceCpu > 0 ? listingCpu / referenceCpu : 0;
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_FirstListing(benchmark::State& state) { FirstListing(state, false); }
BENCHMARK(BM_FirstListing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_FirstListingOnOneCpu(benchmark::State& state) { FirstListing(state, true); }
BENCHMARK(BM_FirstListingOnOneCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// Creating files one by one in a new directory through the file layer and
// listing them, for N and for 4N files in the same round: "ratio" is the
// time per file at 4N over the time per file at N (1 is linear growth).
void BM_CreateInOneDirectory(benchmark::State& state) {
  constexpr int kSmall = 1500, kLarge = 4 * kSmall;
  double small = 0, large = 0;
  int round = 0;
  const auto fill = [](char Letter, int N) {
    return Seconds([&] {
      for (int i = 0; i < N; ++i) {
        qor::os::FileHandle h;
        if (qor::os::CreateNewFile(std::string(1, Letter) + ":\\File" + std::to_string(i), h) != 0) std::abort();
        qor::os::CloseFile(h);
      }
      if (ListDrive(Letter) != N) std::abort();
    });
  };
  for (auto _ : state) {
    MapDrive('S', MakeEmptyDir());
    MapDrive('T', MakeEmptyDir());
    if (round++ % 2 == 0) {
      small += fill('S', kSmall);
      large += fill('T', kLarge);
    } else {
      large += fill('T', kLarge);
      small += fill('S', kSmall);
    }
    state.SetIterationTime(large);
  }
  state.counters["reference_ms"] = small * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = (large / kLarge) / (small / kSmall);
}
BENCHMARK(BM_CreateInOneDirectory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The first read through the platform's search alone.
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

// The same through the core's search records, as the panels read.
void BM_LfnSearch(benchmark::State& state) {
  BigDir('Q');
  ListDrive('Q');
  for (auto _ : state) {
    if (LfnListDrive('Q') != kEntries) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LfnSearch)->Unit(benchmark::kMillisecond);

// Existence tests of names in that directory, spelt in another case.
void BM_FileExistsInBigDir(benchmark::State& state) {
  BigDir('Q');
  ListDrive('Q');
  int i = 0;
  for (auto _ : state) {
    char name[64];
    std::snprintf(name, sizeof name, "Q:\\FILE%06d.TXT", i++ % kEntries);
    if (!qor::FileExists(name)) state.SkipWithError("not found");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileExistsInBigDir);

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
    if (ReaddirAndStat(dir) != kEntries) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReaddirAndStat)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
