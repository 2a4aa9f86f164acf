// The editor's reading and saving of a 100 MB text of about 2.5 million
// lines (ASCII, with a Windows-1251 line now and then): LoadTextFile in
// block mode into a line store, finding the line end and the code page,
// against `wc -l` of the same file (target: at most 2), with the resident
// memory the store adds over the file's size ("memory", target: at most
// 1.5); and the text saved unchanged with Force against `cp` of the file
// (target: at most 2), and against `cp` with `sync` of the copy, since a
// save syncs its file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/procstat.h"
#include "bench/reference.h"
#include "bench/seconds.h"
#include "bench/textfile.h"
#include "core/arrays.h"
#include "core/codepage.h"
#include "editor/editor.h"
#include "editor/load.h"
#include "editor/save.h"
#include "shell/config/config.h"

namespace {

using qor::bench::Compare;
using qor::bench::RunQuiet;
using qor::bench::ResidentBytes;
using qor::bench::Seconds;

constexpr int64_t kSize = qor::bench::kTextFileSize;
std::string gText;

const std::string& TextFile() {
  if (gText.empty()) gText = qor::bench::MakeTextFile("text.txt");
  return gText;
}

// The file read as the editor reads it in block mode, the line end and
// the code page found out.
qor::TStreamList* Load() {
  qor::EditorDefaults.OptionsE &= ~(1u << 12);
  qor::TLoadTextParams p;
  p.Lines = qor::NewLineStore(kSize);
  p.FileName = "P:\\text.txt";
  p.ExpandTabs = 1;
  LoadTextFile(p, true, false);
  if (!p.Loaded || p.LineEnd != 1 || p.CodePage != qor::kCpDos) std::abort();
  return p.Lines;
}

double WordCount() {
  const std::string& file = TextFile();
  return Seconds([&] { RunQuiet({"wc", "-l", file.c_str()}, true); });
}

void BM_LoadText(benchmark::State& State) {
  TextFile();
  bool first = true;
  Compare(State, WordCount, [&] {
    const int64_t before = ResidentBytes();
    qor::TStreamList* lines = nullptr;
    const double t = Seconds([&] { lines = Load(); });
    if (first) State.counters["memory"] = static_cast<double>(ResidentBytes() - before) / kSize;
    first = false;
    qor::FreeObject(lines);
    return t;
  });
}
BENCHMARK(BM_LoadText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_SaveText(benchmark::State& State) {
  const std::string& file = TextFile();
  const std::string copy = qor::bench::RunDir() + "/copy.txt";
  qor::Owned<qor::TEditor> e(new qor::TEditor(qor::TRect(0, 0, 80, 25), nullptr, nullptr, "P:\\text.txt"));
  qor::FreeObject(e->Lines);
  e->Lines = Load();
  e->LineEnd = 1;
  double synced = 0;
  Compare(
      State,
      [&] {
        const double t = Seconds([&] { RunQuiet({"cp", file.c_str(), copy.c_str()}, true); });
        // The save syncs its file to the disk, which cp leaves to the
        // system: the copy synced too, for a second ratio.
        synced += t + Seconds([&] { RunQuiet({"sync", copy.c_str()}, true); });
        return t;
      },
      [&] {
        uint32_t r = 0;
        const double t = Seconds([&] { r = qor::SaveEditorFile(*e, true, true, false, false); });
        if (r != 10) State.SkipWithError("not saved");
        return t;
      });
  State.counters["ratio_to_synced_copy"] =
      State.counters["ratio"] * State.counters["reference_ms"] * static_cast<double>(State.iterations()) / 1e3 / synced;
}
BENCHMARK(BM_SaveText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
