// The stream search over text without a match: plain, case-folded in every
// code page, whole words (a pattern that matches everywhere but never as a
// word), backwards, and a regular expression. Each block of 32 KB is read
// once and searched with a shift table made once per search, so the time
// grows with the size of the stream.
#include <benchmark/benchmark.h>

#include <string>

#include "core/codepage.h"
#include "core/regexp.h"
#include "core/search.h"
#include "core/streams.h"

namespace {

qor::TMemoryStream& Text(int64_t Size) {
  static qor::Local<qor::TMemoryStream> s;
  if (s.GetSize() != Size) {
    s.Seek(0);
    s.Truncate();
    const std::string line = "the panel shows the selected files of the directory\r\n";
    for (int64_t n = 0; n < Size; n += static_cast<int64_t>(line.size())) s.Write(line.data(), line.size());
    s.Seek(Size);
    s.Truncate();
  }
  return s;
}

enum Kind { kPlain, kAnyCodePage, kWholeWords, kBackward, kRegex };

void BM_SearchStream(benchmark::State& State) {
  qor::InitXlatTables();
  const int64_t size = State.range(0) << 20;
  const auto kind = static_cast<Kind>(State.range(1));
  qor::TMemoryStream& s = Text(size);
  qor::Owned<qor::TRegExp> re(qor::NewRegExp("dir[0-9]+ory", false));
  for (auto _ : State) {
    std::string pattern = kind == kWholeWords ? "e" : kind == kRegex ? "dir[0-9]+ory" : "absent text";
    const int64_t r = qor::SearchStream(s, pattern, kind == kBackward ? size : 0, false, kind == kWholeWords,
                                        kind == kBackward, kind == kAnyCodePage, kind == kRegex, re.get(), nullptr,
                                        nullptr, false, nullptr, -1);
    benchmark::DoNotOptimize(r);
  }
  State.SetBytesProcessed(State.iterations() * size);
}

BENCHMARK(BM_SearchStream)
    ->ArgsProduct({{4, 16}, {kPlain, kAnyCodePage, kWholeWords, kBackward, kRegex}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
