// The word dictionary on a list of 200,000 distinct words in random order:
// importing it into an empty dictionary against `LC_ALL=C sort -u` of the
// list (target: at most 3), saving and loading the dictionary made against
// the same (at most 2 each), and the search "*a*" over it against
// `grep -c a` of the list (at most 2). Each round measures the reference
// and the dictionary in turn, taking turns to go first; "ratio" is the
// dictionary's time over the reference's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/reference.h"
#include "bench/seconds.h"
#include "core/masks.h"
#include "core/objects.h"
#include "core/textreader.h"
#include "tools/dictionary/search.h"
#include "tools/dictionary/words.h"

namespace {

using qor::bench::Compare;
using qor::bench::RunQuiet;
using qor::bench::Seconds;
namespace tools = qor::tools;

constexpr int kWords = 200000;
std::string gDir;

// The list, one word a line, in a directory mapped as drive P.
void MakeList() {
  if (!gDir.empty()) return;
  gDir = qor::bench::RunDir();
  std::mt19937 random(2000);
  std::set<std::string> seen;
  std::vector<std::string> words;
  while (words.size() < kWords) {
    std::string w(3 + random() % 10, ' ');
    for (char& c : w) c = static_cast<char>('a' + random() % 26);
    if (seen.insert(w).second) words.push_back(w);
  }
  std::string text;
  for (const std::string& w : words) text += w + "\n";
  FILE* f = std::fopen((gDir + "/words.txt").c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) std::abort();
}

double SortUnique() {
  const std::string list = gDir + "/words.txt";
  return Seconds([&] { RunQuiet({"sort", "-u", list.c_str()}, true); });
}

double GrepCount() {
  const std::string list = gDir + "/words.txt";
  return Seconds([&] { RunQuiet({"grep", "-c", "a", list.c_str()}, false); });
}

// The list imported into an empty English dictionary.
qor::TBaseObject* Import(int32_t& Added) {
  qor::tools::TDictHeader header;
  tools::TWordCollection* dict = tools::NewDictionary(tools::TDictLanguage::English, header);
  qor::Owned<qor::TBufferedFileReader> reader(qor::NewBufferedFileReader("P:\\words.txt"));
  if (!reader) std::abort();
  Added = tools::ImportWords(*reader, *dict, [](int64_t) { return true; });
  return dict;
}

void BM_ImportWordList(benchmark::State& State) {
  MakeList();
  Compare(State, SortUnique, [&] {
    int32_t added = 0;
    qor::TBaseObject* dict = nullptr;
    const double t = Seconds([&] { dict = Import(added); });
    qor::FreeObject(dict);
    if (added != kWords) State.SkipWithError("wrong count");
    return t;
  });
}
BENCHMARK(BM_ImportWordList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_SaveDictionary(benchmark::State& State) {
  MakeList();
  int32_t added = 0;
  qor::Owned<qor::TBaseObject> dict(Import(added));
  const tools::TDictHeader header = tools::DictHeader(tools::TDictLanguage::English);
  Compare(State, SortUnique, [&] {
    return Seconds([&] {
      if (!tools::WriteDictionaryFile("P:\\words.dic", header, *static_cast<tools::TWordCollection*>(dict.get())))
        State.SkipWithError("not written");
    });
  });
}
BENCHMARK(BM_SaveDictionary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_LoadDictionary(benchmark::State& State) {
  MakeList();
  {
    int32_t added = 0;
    qor::Owned<qor::TBaseObject> dict(Import(added));
    if (!tools::WriteDictionaryFile("P:\\words.dic", tools::DictHeader(tools::TDictLanguage::English),
                                    *static_cast<tools::TWordCollection*>(dict.get())))
      std::abort();
  }
  Compare(State, SortUnique, [&] {
    tools::TDictHeader header;
    tools::TWordCollection* words = nullptr;
    const double t = Seconds([&] { tools::ReadDictionaryFile("P:\\words.dic", header, words); });
    if (!words || words->Count != kWords) State.SkipWithError("not read");
    qor::FreeObject(words);
    return t;
  });
}
BENCHMARK(BM_LoadDictionary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_SearchStarAStar(benchmark::State& State) {
  MakeList();
  int32_t added = 0;
  qor::Owned<qor::TBaseObject> made(Import(added));
  tools::WriteDictionaryFile("P:\\words.dic", tools::DictHeader(tools::TDictLanguage::English), *static_cast<tools::TWordCollection*>(made.get()));
  tools::TDictHeader header;
  tools::TWordCollection* loaded = nullptr;
  tools::ReadDictionaryFile("P:\\words.dic", header, loaded);
  qor::Owned<qor::TBaseObject> dict(loaded);
  auto& words = *static_cast<tools::TWordCollection*>(dict.get());
  Compare(State, GrepCount, [&] {
    qor::Local<tools::TWordCollection> found(512, 512);
    found.KeepItems = 1;
    const qor::TNameMask mask("*a*");
    const double t = Seconds([&] {
      tools::ScanWords(words, found, [&](std::string_view W) { return mask.Fits(W); }, [] {}, 1024,
                       [](int32_t) { return true; });
    });
    if (found.Count == 0) State.SkipWithError("nothing found");
    return t;
  });
}
BENCHMARK(BM_SearchStarAStar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
