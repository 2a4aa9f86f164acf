// The highlighting of a 10 MB C-like text: every line coloured once, and
// the multi-line tracker's scan of the whole text after loading, each
// against a reference in the same round: a bare loop that copies the same
// lines into the same cell buffers (what drawing does before it colours).
// "ratio" is the colouring pass over the reference (target: at most 3),
// "scan_ratio" the tracker's scan over it (target: at most 2).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/seconds.h"
#include "highlight/colouring.h"
#include "highlight/definitions.h"

namespace {

using qor::bench::Seconds;

constexpr std::size_t kTextSize = 10 << 20;

constexpr const char* kDefinition =
    "FILES *.C;*.H\n"
    "GENERALFLAGS 337\n"
    "STRINGFLAGS 3\n"
    "COMMENT /* */\n"
    "COMMENTSTRING //\n"
    "MULTILINECOMMENT 1\n"
    "KEYWORDS1 auto break case char const continue default do double else enum extern float for goto if\n"
    "KEYWORDS1 int long register return short signed sizeof static struct switch typedef union unsigned\n"
    "KEYWORDS2 void volatile while\n"
    "KEYWORDS3 NULL EOF stdin stdout\n";

// The first two lines form one comment that stays open across a line end, so the tracker has state
// to carry from line to line. The rest mixes directives, escaped quotes, numbers and a line
// comment.
constexpr const char* kSource[] = {
    "/* A table of the parts, kept sorted by",
    "   their numbers; see parts.h. */",
    "#include <stdio.h>",
    "",
    "static const struct part parts[] = {",
    "    {0x1F, \"first part\", 1.5e3, 'a'},",
    "    {0x20, \"second \\\"part\\\"\", 2.25, '\\n'},",
    "};",
    "",
    "int count_parts(const struct part *p, unsigned long n) {",
    "  int total = 0;  // the parts seen so far",
    "  for (unsigned long i = 0; i < n; ++i) {",
    "    if (p[i].weight > 100UL && p[i].name != NULL) total += p[i].count * 3;",
    "    else printf(\"skipped %s at %lu\\n\", p[i].name, i);",
    "  }",
    "  return total;",
    "}",
};

struct TText {
  std::vector<std::string> Lines;
  qor::THighlightRec Rec;
  // Length of the longest line, from which the cell buffer is sized.
  std::size_t Width = 0;
};

// Built on the first call; a non-empty Lines marks it as done. Callers share the one static
// object, so a Scan changes the tracker that later colouring uses.
TText& Text() {
  static TText t;
  if (!t.Lines.empty()) return t;
  // The size is tested only between whole copies of kSource, so the text ends with a complete copy
  // and may pass kTextSize by less than one copy.
  for (std::size_t size = 0; size < kTextSize;)
    for (const char* l : kSource) {
      t.Lines.emplace_back(l);
      // The 2 stands for a line end, which counts towards the size but is not stored in Lines.
      size += t.Lines.back().size() + 2;
      t.Width = std::max(t.Width, t.Lines.back().size());
    }
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-bench-XXXXXX";
  if (!mkdtemp(dir.data())) std::abort();
  const std::string file = dir + "/qor.hgl";
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) std::abort();
  std::fputs(kDefinition, f);
  std::fclose(f);
  if (!qor::LoadHighlight(file, "a.c", t.Rec, nullptr, nullptr, {})) std::abort();
  // The file goes first because rmdir removes only an empty directory.
  std::remove(file.c_str());
  rmdir(dir.c_str());
  t.Rec.Colors.fill(0x1F);
  // Gives each highlight colour its own value, index 3 becoming 0x13; entries past
  // kHighlightColours keep 0x1F.
  for (uint8_t i = 0; i < qor::kHighlightColours; ++i) t.Rec.Colors[i] = static_cast<uint8_t>(0x10 + i);
  return t;
}

// The reference: every line into the cells in the normal colour.
void Copy(TText& T, std::vector<qor::THighlightCell>& Cells) {
  for (const std::string& l : T.Lines) {
    const auto attr = static_cast<qor::THighlightCell>(T.Rec.Colors[0] << 8);
    // Colour in the high byte, character in the low: colour 0x10 and 'A' (0x41) give 0x1041. The
    // uint8_t cast stops a negative char from spreading its sign bits over the colour.
    for (std::size_t i = 0; i < l.size(); ++i) Cells[i] = static_cast<qor::THighlightCell>(attr | static_cast<uint8_t>(l[i]));
    benchmark::DoNotOptimize(Cells.data());
  }
}

void Scan(TText& T) {
  // Clearing the tracker and its depths first makes each round's scan start from the same state.
  T.Rec.Tracker->FreeAll();
  T.Rec.Tracker->Depths.fill(0);
  qor::TrackWholeText(T.Rec, static_cast<int32_t>(T.Lines.size()),
                      [&](int32_t I) { return std::string_view(T.Lines[static_cast<std::size_t>(I)]); });
}

void BM_HighlightText(benchmark::State& State) {
  TText& t = Text();
  std::vector<qor::THighlightCell> cells(t.Width + 1);
  // Fills the tracker before the first colouring pass; later rounds use what the previous round's
  // scan left.
  Scan(t);
  double reference = 0, colouring = 0, scan = 0;
  for (auto _ : State) {
    const double r = Seconds([&] { Copy(t, cells); });
    const double c = Seconds([&] {
      for (std::size_t y = 0; y < t.Lines.size(); ++y) {
        const std::string& l = t.Lines[y];
        const auto attr = static_cast<qor::THighlightCell>(t.Rec.Colors[0] << 8);
        // The same copy as the reference is part of the timed pass, so a ratio of 3 means that the
        // colouring itself took about twice the copy's time.
        for (std::size_t i = 0; i < l.size(); ++i)
          cells[i] = static_cast<qor::THighlightCell>(attr | static_cast<uint8_t>(l[i]));
        qor::HighlightLine(cells.data(), static_cast<int32_t>(y), 0, static_cast<int32_t>(l.size()),
                           static_cast<int32_t>(l.size()), l, t.Rec);
        benchmark::DoNotOptimize(cells.data());
      }
    });
    const double s = Seconds([&] { Scan(t); });
    State.SetIterationTime(c);
    reference += r;
    colouring += c;
    scan += s;
  }
  State.counters["reference_ms"] = reference * 1e3 / static_cast<double>(State.iterations());
  // Ratio of the summed times, not the mean of the rounds' ratios, so a slower round weighs more.
  State.counters["ratio"] = colouring / reference;
  State.counters["scan_ratio"] = scan / reference;
  State.counters["occurrences"] = t.Rec.Tracker->Count;
}
BENCHMARK(BM_HighlightText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
