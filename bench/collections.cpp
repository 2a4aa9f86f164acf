// Sorted insertion and sorting of string collections.
//
// Insert finds its place by binary search and shifts the items after it, so
// keys arriving in order cost a search each, while keys in random order
// also move half the array each time; for large unordered input, appending
// and SortCollection is the fast way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/collect.h"

namespace {

using qor::PString;

// N distinct 12-letter strings in random order, made once per size.
const std::vector<PString>& Strings(std::size_t N) {
  static std::vector<PString> all;
  if (all.size() < N) {
    std::mt19937 rng(42);
    while (all.size() < N) {
      std::string s(12, ' ');
      for (char& c : s) c = static_cast<char>('a' + rng() % 26);
      all.push_back(qor::NewStr(s));
    }
  }
  return all;
}

std::vector<PString> Keys(std::size_t N, bool Ascending) {
  std::vector<PString> v(Strings(N).begin(), Strings(N).begin() + static_cast<std::ptrdiff_t>(N));
  if (Ascending)
    std::sort(v.begin(), v.end(), [](PString A, PString B) { return A->view() < B->view(); });
  return v;
}

void InsertSorted(benchmark::State& State, bool Ascending) {
  const auto keys = Keys(static_cast<std::size_t>(State.range(0)), Ascending);
  for (auto _ : State) {
    qor::Owned<qor::TStringCollection> c(new qor::TStringCollection(16, 16));
    c->KeepItems = 1;
    c->Duplicates = 1;
    for (PString p : keys) c->Insert(p);
    benchmark::DoNotOptimize(c->Count);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_InsertSortedAscending(benchmark::State& State) { InsertSorted(State, true); }
BENCHMARK(BM_InsertSortedAscending)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_InsertSortedRandom(benchmark::State& State) { InsertSorted(State, false); }
BENCHMARK(BM_InsertSortedRandom)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void Sort(benchmark::State& State, bool EqualKeys) {
  const auto n = static_cast<std::size_t>(State.range(0));
  std::vector<PString> keys = Keys(n, false);
  if (EqualKeys) std::fill(keys.begin(), keys.end(), keys.front());
  for (auto _ : State) {
    State.PauseTiming();
    qor::Owned<qor::TStringCollection> c(new qor::TStringCollection(static_cast<int32_t>(n), 0));
    c->KeepItems = 1;
    for (PString p : keys) c->AtInsert(c->Count, p);
    State.ResumeTiming();
    qor::SortCollection(c.get());
    benchmark::DoNotOptimize(c->Items);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SortRandom(benchmark::State& State) { Sort(State, false); }
BENCHMARK(BM_SortRandom)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SortEqualKeys(benchmark::State& State) { Sort(State, true); }
BENCHMARK(BM_SortEqualKeys)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
