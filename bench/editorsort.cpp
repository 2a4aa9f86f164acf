// The editor's long block commands on big texts, against a reference
// measured in the same rounds:
//   BM_SortLines: a block of 1,000,000 lines of random words sorted with
//     its undo step recorded, against `LC_ALL=C sort` of the same lines
//     (target: "ratio" at most 2);
//   BM_FormatParagraph: a paragraph of 10,000 lines justified as one
//     block, against copying its lines into a new list (target: "ratio"
//     at most 3).
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/reference.h"
#include "bench/seconds.h"
#include "core/arrays.h"
#include "editor/blockcmds.h"
#include "editor/editor.h"
#include "editor/load.h"
#include "editor/paragraph.h"
#include "editor/undo.h"
#include "platform/console_headless.h"
#include "shell/startup.h"

namespace {

using qor::bench::Compare;
using qor::bench::RunQuiet;
using qor::bench::Seconds;

constexpr int kSortLines = 1000000;
constexpr int kParagraphLines = 10000;

// The framework on a headless console: the sort's message window needs
// one.
void Framework() {
  static bool started = [] {
    static qor::os::HeadlessConsole console(80, 25);
    console.OnExhausted = [] {};
    console.Install();
    qor::StartFramework();
    return true;
  }();
  (void)started;
}

std::string Word(std::mt19937& Random) {
  std::string w;
  for (int i = 0, n = 3 + static_cast<int>(Random() % 6); i < n; ++i) w += static_cast<char>('a' + Random() % 26);
  return w;
}

const std::vector<std::string>& SortText() {
  static const std::vector<std::string> lines = [] {
    std::mt19937 random(116);
    std::vector<std::string> v;
    v.reserve(kSortLines);
    for (int i = 0; i < kSortLines; ++i) {
      std::string l = Word(random);
      for (int k = 0, n = static_cast<int>(random() % 4); k < n; ++k) l += ' ' + Word(random);
      v.push_back(std::move(l));
    }
    return v;
  }();
  return lines;
}

const std::string& SortFile() {
  static const std::string file = [] {
    std::string name = qor::bench::RunDir() + "/words.txt";
    std::ofstream out(name, std::ios::binary);
    for (const std::string& l : SortText()) out << l << '\n';
    if (!out) std::abort();
    return name;
  }();
  return file;
}

// A view of Lines with every line in the block, as a character block
// from the first line's start to the end of the last.
qor::TEditor* Text(const std::vector<std::string>& Lines) {
  auto* e = new qor::TEditor(qor::TRect(0, 0, 80, 24), nullptr, nullptr, "P:\\words.txt");
  qor::FreeObject(e->Lines);
  e->Lines = qor::NewLineStore(static_cast<int64_t>(Lines.size()) * 24);
  for (const std::string& l : Lines) e->Lines->Append(l.data(), static_cast<int32_t>(l.size()));
  e->BlockStart = {0, 0};
  e->BlockEnd = {0, e->LineCount()};
  e->BlockVisible = 1;
  return e;
}

void BM_SortLines(benchmark::State& State) {
  Framework();
  const std::string& file = SortFile();
  Compare(
      State, [&] { return Seconds([&] { RunQuiet({"sort", file.c_str(), "-o", "/dev/null"}, true); }); },
      [&] {
        qor::Owned<qor::TEditor> e(Text(SortText()));
        const double t = Seconds([&] { qor::SortLines(*e, false, false, false); });
        if (e->GetLineText(0) > e->GetLineText(1) || !qor::HasItems(e->UndoList)) State.SkipWithError("not sorted");
        return t;
      });
}
BENCHMARK(BM_SortLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

const std::vector<std::string>& ParagraphText() {
  static const std::vector<std::string> lines = [] {
    std::mt19937 random(117);
    std::vector<std::string> v;
    for (int i = 0; i < kParagraphLines; ++i) {
      std::string l;
      while (l.size() < 60) l += (l.empty() ? "" : " ") + Word(random);
      v.push_back(std::move(l));
    }
    return v;
  }();
  return lines;
}

void BM_FormatParagraph(benchmark::State& State) {
  Framework();
  const std::vector<std::string>& text = ParagraphText();
  qor::Owned<qor::TEditor> source(Text(text));
  Compare(
      State,
      [&] {
        return Seconds([&] {
          qor::Owned<qor::TStreamList> copy(qor::NewStreamList());
          for (int32_t i = 0; i < source->LineCount(); ++i) copy->InsertStr(source->GetLineText(i), -1);
          benchmark::DoNotOptimize(copy->Count);
        });
      },
      [&] {
        qor::Owned<qor::TEditor> e(Text(text));
        e->RMargin = 70;
        const double t = Seconds([&] { qor::FormatBlock(*e, 123); });
        if (e->LineCount() < kParagraphLines / 2 || e->GetLineText(0).empty()) State.SkipWithError("not formatted");
        return t;
      });
}
BENCHMARK(BM_FormatParagraph)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
