// The help window's search through a help file of 5,000 topics of about
// 2 KB each for a word that is not there (every topic read, wrapped at the
// window's width and searched, case ignored), against `grep -c` of the
// same texts written out as one plain file. The two take turns in each
// round; "ratio" is the search's time over grep's. Target: at most 3.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/runquiet.h"
#include "bench/seconds.h"
#include "core/registry.h"
#include "core/streams.h"
#include "help/format/helpfile.h"
#include "help/topicview.h"
#include "platform/console_headless.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "ui/registry.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"

namespace {

using qor::bench::Seconds;

constexpr int kTopics = 5000;
constexpr std::size_t kTopicSize = 2048;
constexpr const char* kAbsent = "absentword";

struct Files {
  std::string Help;   // program path
  std::string Plain;  // host path
};

// The texts of the topics: words of a small vocabulary, a line break now
// and then.
const Files& Made() {
  static const Files f = [] {
    char dir[] = "/tmp/qor-helpsearch-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    Files out;
    out.Plain = std::string(dir) + "/topics.txt";
    if (qor::os::HostToProgramPath(std::string(dir) + "/bench.hlp", out.Help) != 0) std::abort();
    const char* words[] = {"the",   "panel", "shows", "files",  "of",     "directory", "window", "menu",
                           "press", "key",   "help",  "topic",  "select", "command",   "line",   "options"};
    std::mt19937 rng(7);
    std::ofstream plain(out.Plain, std::ios::binary);
    auto* file = new qor::TNativeHelpFile(new qor::TBufFileStream(out.Help, qor::stCreate, 65536), out.Help, 1, true);
    for (int t = 0; t < kTopics; ++t) {
      std::string text = "\r  Topic " + std::to_string(t) + "  \r";
      while (text.size() < kTopicSize) {
        text += words[rng() % 16];
        text += rng() % 12 == 0 ? '\r' : ' ';
      }
      qor::Owned<qor::THelpTopic> topic(new qor::THelpTopic);
      topic->AddParagraph(qor::THelpParagraph::New(text, true));
      const int32_t context = 1000 + t;
      file->AddTopic(*topic, std::span<const int32_t>(&context, 1));
      for (char& c : text)
        if (c == '\r') c = '\n';
      plain << text;
    }
    qor::FreeObject(file);
    return out;
  }();
  return f;
}

void Grep(const std::string& File) { qor::bench::RunQuiet({"grep", "-c", kAbsent, File.c_str()}); }

void BM_HelpSearchAllTopics(benchmark::State& State) {
  static qor::os::HeadlessConsole console(80, 25);
  console.OnExhausted = [] {};
  console.Install();
  qor::ResetFramework();
  qor::RegisterCoreTypes();
  qor::RegisterUiTypes();
  qor::RegisterHelpTypes();
  qor::os::Environment().Set("QORDLG", QOR_RES_FILES);
  const Files& f = Made();
  auto* view = new qor::THelpTopicView(qor::TRect(0, 0, 70, 19), nullptr, nullptr,
                                       new qor::TNativeHelpFile(nullptr, f.Help, 1), 1000);
  double searched = 0, reference = 0;
  int round = 0;
  for (auto _ : State) {
    double s = 0, g = 0;
    if (round++ % 2 == 0) {
      g = Seconds([&] { Grep(f.Plain); });
      s = Seconds([&] { view->Search(0, kAbsent); });
    } else {
      s = Seconds([&] { view->Search(0, kAbsent); });
      g = Seconds([&] { Grep(f.Plain); });
    }
    if (view->CurrentContext != 1000) State.SkipWithError("the search moved");
    State.SetIterationTime(s);
    searched += s;
    reference += g;
  }
  qor::FreeObject(view);
  qor::DoneResources();
  State.counters["reference_ms"] = reference * 1e3 / static_cast<double>(State.iterations());
  State.counters["ratio"] = searched / reference;
}
BENCHMARK(BM_HelpSearchAllTopics)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
