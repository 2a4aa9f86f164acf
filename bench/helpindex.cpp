// The help index of the installed help files: BuildIndex over 20 files of
// 10,000 keywords each (200,000 in all, one or two words of a small
// vocabulary with a number, some of them twice), collected, sorted,
// numbered and laid out two a line, against `sort -f` of the same keywords
// written out one a line. The two take turns in each round; "ratio" is
// the index's time over sort's. Target: at most 2.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/runquiet.h"
#include "bench/seconds.h"
#include "help/kinds/catalog.h"

namespace {

using qor::bench::Seconds;

constexpr int kFiles = 20;
constexpr int kKeywordsPerFile = 10000;

// The keywords of every file, in the files' order.
const std::vector<std::vector<std::string>>& Keywords() {
  static const std::vector<std::vector<std::string>> all = [] {
    const char* words[] = {"Print",  "panel",  "Shows",   "files", "Directory", "window", "menu",  "Press",
                           "key",    "Help",   "topic",   "select", "Command",  "line",   "options", "drive",
                           "Editor", "search", "Archive", "copy",   "Move",     "delete", "tree",  "colours"};
    std::mt19937 rng(11);
    std::vector<std::vector<std::string>> files(kFiles);
    for (auto& f : files)
      for (int k = 0; k < kKeywordsPerFile; ++k) {
        std::string name = words[rng() % 24];
        if (rng() % 2) name += std::string(" ") + words[rng() % 24];
        // About one in eight has a twin in another file.
        name += " " + std::to_string(rng() % 8 == 0 ? rng() % 1000 : rng() % 100000);
        f.push_back(std::move(name));
      }
    return files;
  }();
  return all;
}

// A kind whose keywords are made in memory, as a reader leaves them once
// it has read its file.
class TBenchHelpFile : public qor::THelpFile {
 public:
  explicit TBenchHelpFile(uint16_t AFileNo) : THelpFile(AFileNo) {}
  static THelpFile* Open(std::string_view, std::string_view, uint16_t FileNo) { return new TBenchHelpFile(FileNo); }
  bool LoadKeywords() override {
    if (!Keywords.empty()) return true;
    int32_t topic = 0;
    for (const std::string& k : ::Keywords()[static_cast<std::size_t>(FileNo - 1)]) {
      AddTopic(++topic, 0, k);
      AddKeyword(k, topic);
    }
    return true;
  }
};

std::string PlainFile() {
  static const std::string name = [] {
    char dir[] = "/tmp/qor-helpindex-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    const std::string file = std::string(dir) + "/keywords.txt";
    std::ofstream out(file, std::ios::binary);
    for (const auto& f : Keywords())
      for (const std::string& k : f) out << k << '\n';
    return file;
  }();
  return name;
}

void Sort(const std::string& File) { qor::bench::RunQuiet({"sort", "-f", File.c_str()}); }

void BM_HelpIndexOf200000Keywords(benchmark::State& State) {
  qor::ResetHelpKinds();
  qor::RegisterHelpKind(&TBenchHelpFile::Open);
  qor::ReleaseHelpCatalog();
  qor::HelpCatalog = new qor::THelpCatalog;
  for (int i = 0; i < kFiles; ++i) qor::HelpCatalog->AddFile("bench" + std::to_string(i), {});
  // The files' keywords are read before, as the first index reads them.
  qor::FreeTopicEntry(qor::HelpCatalog->BuildIndex());
  const std::string plain = PlainFile();
  double built = 0, reference = 0;
  int round = 0;
  for (auto _ : State) {
    qor::TTopicEntry* index = nullptr;
    double b = 0, s = 0;
    if (round++ % 2 == 0) {
      s = Seconds([&] { Sort(plain); });
      b = Seconds([&] { index = qor::HelpCatalog->BuildIndex(); });
    } else {
      b = Seconds([&] { index = qor::HelpCatalog->BuildIndex(); });
      s = Seconds([&] { Sort(plain); });
    }
    if (index->LinkCount() != kFiles * kKeywordsPerFile) State.SkipWithError("keywords missing from the index");
    qor::FreeTopicEntry(index);
    State.SetIterationTime(b);
    built += b;
    reference += s;
  }
  qor::ReleaseHelpCatalog();
  qor::ResetHelpKinds();
  State.counters["reference_ms"] = reference * 1e3 / static_cast<double>(State.iterations());
  State.counters["ratio"] = built / reference;
}
BENCHMARK(BM_HelpIndexOf200000Keywords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
