// The HTML viewer's load of a 20 MB page (paragraphs with links and
// entities, nested lists, a table every 200 lines): LoadDocument at width
// 126 into the page view's line store, against `w3m -dump -cols 126` of
// the same file (target: at most 1). Without w3m on the PATH the
// benchmark says so and measures the load alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "bench/reference.h"
#include "bench/seconds.h"
#include "ui/screen/screen.h"
#include "viewers/html/htmlview.h"

namespace {

using qor::bench::Compare;
using qor::bench::RunQuiet;
using qor::bench::Seconds;

constexpr int64_t kSize = int64_t{20} << 20;
std::string gPage;

const std::string& PageFile() {
  if (!gPage.empty()) return gPage;
  gPage = qor::bench::RunDir() + "/page.html";
  std::ofstream out(gPage, std::ios::binary);
  std::mt19937 random(120);
  static const char* const kWords[] = {"the", "viewer", "lays", "out", "pages", "of", "text", "with", "their",
                                       "links", "and", "lists", "&amp;", "&copy;", "tables", "&lt;tags&gt;", "fast"};
  std::string s = "<HTML><HEAD><TITLE>Benchmark page</TITLE></HEAD><BODY>\n";
  int64_t lines = 0;
  while (static_cast<int64_t>(s.size()) < kSize) {
    if (++lines % 200 == 0) {
      s += "<TABLE><CAPTION>Table</CAPTION>";
      for (int r = 0; r < 4; ++r) {
        s += "<TR>";
        for (int c = 0; c < 4; ++c) s += "<TD>cell <A HREF=\"t.html\">" + std::to_string(r * 4 + c) + "</A>";
      }
      s += "</TABLE>\n";
    } else if (lines % 50 == 0) {
      s += "<UL><LI>one<LI>two<OL><LI>inner<LI>inner two</OL><LI>three</UL>\n";
    } else {
      s += "<P>";
      for (int i = 0, n = 20 + static_cast<int>(random() % 40); i < n; ++i) {
        if (random() % 12 == 0) s += "<A HREF=\"page" + std::to_string(random() % 100) + ".html#a\">";
        s += kWords[random() % std::size(kWords)];
        if (random() % 12 == 0) s += "</A>";
        s += ' ';
      }
      s += "</P>\n";
    }
  }
  s += "</BODY></HTML>\n";
  out.write(s.data(), static_cast<std::streamsize>(s.size()));
  if (!out) std::abort();
  return gPage;
}

bool HaveW3m() { return std::system("command -v w3m >/dev/null 2>&1") == 0; }

double Load() {
  qor::ScreenWidth = 129;
  qor::Owned<qor::THtmlView> v(new qor::THtmlView(qor::TRect(0, 0, 126, 40), nullptr, nullptr));
  const double t = Seconds([&] { v->LoadDocument("P:\\page.html"); });
  if (v->LineCount() < 100000) std::abort();
  return t;
}

void BM_LoadHtml(benchmark::State& State) {
  const std::string& file = PageFile();
  if (!HaveW3m()) {
    State.SetLabel("w3m is not installed: the load alone");
    for (auto _ : State) State.SetIterationTime(Load());
    return;
  }
  Compare(State, [&] { return Seconds([&] { RunQuiet({"w3m", "-dump", "-cols", "126", file.c_str()}, true); }); },
          Load);
}
BENCHMARK(BM_LoadHtml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
