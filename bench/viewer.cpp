// The file viewer over a 1 GB text file of numbered 64-byte lines: its find
// of an absent text over the whole file, case-sensitive against
// `grep -c -F` (target: at most 2) and ignoring case against
// `grep -c -i -F` (target: at most 1.5); and the file opened, its end
// shown and 200 pages up on a view of 200 x 50 cells against `less -n`
// given +G and then "b" 200 times on a pseudo-terminal of that size
// (target: at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/pty.h"
#include "bench/reference.h"
#include "bench/seconds.h"
#include "core/codepage.h"
#include "core/objects.h"
#include "editor/search.h"
#include "viewers/text/fileviewer.h"

namespace {

using qor::bench::Compare;
using qor::bench::RunQuiet;
using qor::bench::Seconds;

constexpr int64_t kSize = int64_t{1} << 30;
constexpr int64_t kLine = 64;
constexpr int64_t kLines = kSize / kLine;
constexpr int32_t kCols = 200, kRows = 50, kPages = 200;
constexpr const char* kAbsent = "Qz7#Absent";

const std::string& DataFile() {
  static std::string name;
  if (!name.empty()) return name;
  name = qor::bench::RunDir() + "/data.txt";
  std::ofstream out(name, std::ios::binary);
  std::string block;
  char line[kLine + 8];
  for (int64_t i = 0; i < kLines; ++i) {
    std::snprintf(line, sizeof line, "%010lld the quick brown fox jumps over the lazy dog row %04d\n",
                  static_cast<long long>(i), static_cast<int>(i % 10000));
    block.append(line, static_cast<std::size_t>(kLine));
    if (block.size() >= (1u << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  if (!out) std::abort();
  return name;
}

qor::TFileViewer* Open() {
  DataFile();
  auto* v = new qor::TFileViewer(qor::TRect(0, 0, kCols, kRows), "P:\\data.txt", true);
  if (!v->IsValid || v->FileSize != kSize) std::abort();
  return v;
}

void Find(uint32_t Options) {
  qor::Owned<qor::TFileViewer> v(Open());
  // As a replace that finds nothing: the same search, without the
  // message (and so without the language file) at its end.
  qor::SearchSettings.FindText = kAbsent;
  qor::SearchSettings.ReplaceText = kAbsent;
  qor::SearchSettings.ReplaceMode = 1;
  qor::SearchSettings.ReplaceAll = 0;
  qor::SearchSettings.SearchOptions = Options;
  qor::SearchSettings.SearchDirection = 0;
  v->FoundPos = 0;
  v->FindAgain(false);
  if (v->Modified) std::abort();
}

void BM_ViewerFindCase(benchmark::State& State) {
  qor::InitXlatTables();
  Compare(
      State, [] { return Seconds([] { RunQuiet({"grep", "-c", "-F", kAbsent, DataFile().c_str()}, true); }); },
      [] { return Seconds([] { Find(qor::kSearchCase); }); });
}
BENCHMARK(BM_ViewerFindCase)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_ViewerFindAnyCase(benchmark::State& State) {
  qor::InitXlatTables();
  Compare(
      State, [] { return Seconds([] { RunQuiet({"grep", "-c", "-i", "-F", kAbsent, DataFile().c_str()}, true); }); },
      [] { return Seconds([] { Find(0); }); });
}
BENCHMARK(BM_ViewerFindAnyCase)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// less shows the last 49 lines under its prompt, then goes back 200
// windows of 49 lines: the top line is then this one.
std::string LessTopLine() {
  char b[16];
  std::snprintf(b, sizeof b, "%010lld", static_cast<long long>(kLines - (kRows - 1) * (kPages + 1)));
  return b;
}

void BM_ViewerEndAndPagesUp(benchmark::State& State) {
  Compare(
      State,
      [] {
        DataFile();
        return Seconds([] {
          bench::Pty less({"/usr/bin/less", "-n", "+G", DataFile()}, {"TERM=xterm", "LESS="},
                          bench::PtyShape{kCols, kRows, false});
          if (!less.WaitFor("(END)", 0, 120)) std::abort();
          for (int32_t i = 0; i < kPages; ++i) less.Send("b");
          if (!less.WaitFor(LessTopLine(), 0, 120)) std::abort();
          less.Send("q");
        });
      },
      [] {
        return Seconds([] {
          qor::Owned<qor::TFileViewer> v(Open());
          v->GoToFileEnd();
          v->Draw();
          for (int32_t i = 0; i < kPages; ++i) {
            v->MoveUp(kRows - 1);
            v->Draw();
          }
        });
      });
}
BENCHMARK(BM_ViewerEndAndPagesUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
