// Both lists of the file dialog for a directory of 100,000 files: the
// files of "*.*" and the directories, read and sorted, against the two
// directory searches alone over the same directory with the same
// attributes, in the same round (the two take turns to go first). "ratio"
// is the lists' time over the searches' (target: at most 1.3).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/seconds.h"
#include "core/fileapi.h"
#include "core/objects.h"
#include "platform/fs.h"
#include "ui/files/filelists.h"

namespace {

constexpr int kEntries = 100000;
std::string gDir;

int RemoveEntry(const char* Path, const struct stat*, int, struct FTW*) { return remove(Path); }
void RemoveDir() { nftw(gDir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

// kEntries empty files and a few directories, created out of name order,
// mapped as drive P.
void MakeBigDir() {
  if (!gDir.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  gDir = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-bench-XXXXXX";
  if (!mkdtemp(gDir.data())) std::abort();
  std::atexit(RemoveDir);
  for (int i = 0; i < kEntries; ++i) {
    char file[64];
    std::snprintf(file, sizeof file, "/File%06d.txt", (i * 7919) % kEntries);
    const int fd = open((gDir + file).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    close(fd);
  }
  for (int i = 0; i < 20; ++i) mkdir((gDir + "/Dir" + std::to_string(i)).c_str(), 0755);
  setenv("QORDRIVES", ("P=" + gDir).c_str(), 1);
  qor::os::ReloadDrives();
}

int Search(const std::string& Pattern, uint32_t Attr) {
  int n = 0;
  qor::LfnSearchRec sr;
  for (qor::LfnSearchFirst(Pattern, Attr, sr); qor::SearchError == 0; qor::LfnSearchNext(sr)) ++n;
  qor::LfnSearchClose(sr);
  return n;
}

using qor::bench::Seconds;

void BM_FileDialogLists(benchmark::State& state) {
  MakeBigDir();
  qor::Local<qor::TFileListBox> files(qor::TRect(0, 0, 20, 10), nullptr);
  qor::Local<qor::TDirListBox> dirs(qor::TRect(0, 0, 20, 10), nullptr);
  const uint32_t attr = qor::FileListAttributes();
  // The first read of the directory fills the attribute cache; it is not
  // measured.
  Search("P:\\*.*", attr | 0x10);
  double lists = 0, searches = 0;
  int round = 0;
  for (auto _ : state) {
    const auto read = [&] {
      return Seconds([&] {
        files.ReadFiles("P:\\*.*");
        dirs.ReadDirs("P:\\*.*");
      });
    };
    int found = 0;
    const auto search = [&] {
      return Seconds([&] { found = Search("P:\\*.*", attr) + Search("P:\\*.*", attr | 0x10); });
    };
    double l = 0, s = 0;
    if (round++ % 2 == 0) {
      s = search();
      l = read();
    } else {
      l = read();
      s = search();
    }
    if (files.Range != kEntries || found != 2 * kEntries + 20) state.SkipWithError("wrong count");
    state.SetIterationTime(l);
    lists += l;
    searches += s;
  }
  state.counters["reference_ms"] = searches * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = lists / searches;
}
BENCHMARK(BM_FileDialogLists)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
