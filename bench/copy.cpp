// The copy engine beside cp, on the same file system, warm cache: one file
// of 1 GiB (target: ratio at most 1.05 against "cp"), and 5,000 files of
// 4 KiB in 50 directories (at most 1.5 against "cp -r"). The engine runs
// headless without its dialog, as another operation starts it; in each
// round the two take turns to go first and both copies are removed after.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/reference.h"
#include "bench/seconds.h"
#include "core/history.h"
#include "core/objects.h"
#include "core/registry.h"
#include "fileops/copyengine.h"
#include "panels/filerec.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "ui/registry.h"

namespace {

using qor::bench::RunDir;
using qor::bench::RunQuiet;

// FTW_DEPTH hands over a directory after its contents, so remove() finds it empty; FTW_PHYS keeps
// the walk from following symbolic links. The first entry that cannot be removed ends the walk,
// and the result is dropped.
void RemoveTree(const std::string& Dir) {
  nftw(Dir.c_str(), [](const char* Path, const struct stat*, int, struct FTW*) { return remove(Path); }, 16,
       FTW_DEPTH | FTW_PHYS);
}

void WriteFile(const std::string& Path, std::size_t Size) {
  const int fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> block(1 << 20);
  // The cast keeps bits 24 to 31 of the product: i = 1 gives 0x9E, i = 2 gives 0x3C.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 24);
  for (std::size_t done = 0; done < Size;) {
    const std::size_t n = std::min(block.size(), Size - done);
    // A short write ends the benchmark, and so does a failed open, as write then gets descriptor
    // -1 and returns -1.
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::abort();
    block[done % block.size()] ^= 1;
    done += n;
  }
  close(fd);
}

// The engine copies the entry Name of P:\src into P:\ours.
double EngineCopy(const std::string& Name) {
  auto* files = new qor::TFileCollection(1, 1);
  auto* r = new qor::TFileRec;
  r->Dir = qor::NewStr("P:\\src");
  r->Flags |= qor::kFrOwnsDir;
  r->Name = qor::NewStr(Name);
  r->SortName = r->Name;
  // Size, attributes and time come from the file on disk, so the same code serves the single file
  // and the directory; IsDir tells them apart.
  qor::os::FileStatus st;
  qor::os::QueryPathInfo("P:\\src\\" + Name, st);
  r->Size = st.Size;
  r->Attr = static_cast<uint16_t>(st.Attr);
  r->IsDir = (st.Attr & qor::kFaDirectory) ? 1 : 0;
  r->WriteTime = st.LastWrite;
  files->AtInsert(0, r);
  const double s = qor::bench::Seconds([&] {
    qor::CopyNoDialog = true;
    qor::CopyTargetOverride = "P:\\ours\\";
    qor::CopyFiles(files, nullptr, false, 0);
  });
  // The list is made and freed outside the timed part, which holds just the two settings and
  // CopyFiles.
  qor::FreeObject(files);
  return s;
}

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  qor::RegisterCoreTypes();
  qor::RegisterUiTypes();
  qor::InitHistoryStore();
  qor::os::Environment().Set("QORDLG", QOR_RES_FILES);
  RunDir();
}

// P:\src and P:\ours of the engine are src and ours under RunDir, so both copies read the same
// source.
void BM_OneLargeFile(benchmark::State& State) {
  Prepare();
  const std::string dir = RunDir();
  mkdir((dir + "/src").c_str(), 0755);
  WriteFile(dir + "/src/large.bin", std::size_t{1} << 30);
  qor::bench::Compare(
      State,
      [&] {
        const double s = qor::bench::Seconds(
            [&] { RunQuiet({"cp", (dir + "/src/large.bin").c_str(), (dir + "/cp.bin").c_str()}); });
        // Removed after the clock has stopped, so that each cp creates its target anew and
        // deleting costs neither side time.
        unlink((dir + "/cp.bin").c_str());
        return s;
      },
      [&] {
        // The target directory is made before the timing starts and is gone again after each
        // round.
        mkdir((dir + "/ours").c_str(), 0755);
        const double s = EngineCopy("large.bin");
        RemoveTree(dir + "/ours");
        return s;
      });
  RemoveTree(dir + "/src");
}
BENCHMARK(BM_OneLargeFile)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ManySmallFiles(benchmark::State& State) {
  Prepare();
  const std::string dir = RunDir();
  mkdir((dir + "/src").c_str(), 0755);
  mkdir((dir + "/src/tree").c_str(), 0755);
  // 50 directories of 100 files make 5,000 files, 20,480,000 bytes in all.
  for (int d = 0; d < 50; ++d) {
    const std::string sub = dir + "/src/tree/d" + std::to_string(d);
    mkdir(sub.c_str(), 0755);
    for (int f = 0; f < 100; ++f) WriteFile(sub + "/f" + std::to_string(f) + ".dat", 4096);
  }
  qor::bench::Compare(
      State,
      [&] {
        const double s = qor::bench::Seconds(
            [&] { RunQuiet({"cp", "-r", (dir + "/src/tree").c_str(), (dir + "/cp").c_str()}); });
        // This must go before the next round: with the directory still there, cp -r would copy
        // into cp/tree instead of creating cp.
        RemoveTree(dir + "/cp");
        return s;
      },
      [&] {
        mkdir((dir + "/ours").c_str(), 0755);
        const double s = EngineCopy("tree");
        RemoveTree(dir + "/ours");
        return s;
      });
  // The source goes too, since both benchmarks use the same src directory.
  RemoveTree(dir + "/src");
}
BENCHMARK(BM_ManySmallFiles)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
