// The hex viewer over a 100 MB file of fixed-seed random bytes: its rows
// laid out and drawn for the whole file (mode Hex, 16 bytes a row in a
// view of 80 x 50 cells, PgDn from the start to the end, every screen
// through Relayout and Draw) against `xxd FILE > /dev/null` (target: at
// most 1), and the find of an absent 8-byte text over the same file
// against `grep -c -F` of it (target: at most 2).
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>

#include "bench/reference.h"
#include "bench/seconds.h"
#include "core/codepage.h"
#include "core/objects.h"
#include "platform/keycodes.h"
#include "viewers/hex/hexviewer.h"

namespace {

using qor::bench::Compare;
using qor::bench::RunQuiet;
using qor::bench::Seconds;

constexpr int64_t kSize = int64_t{100} << 20;
constexpr const char* kAbsent = "Q7#zX!k%";

const std::string& DataFile() {
  static std::string name;
  if (!name.empty()) return name;
  name = qor::bench::RunDir() + "/data.bin";
  std::ofstream out(name, std::ios::binary);
  std::mt19937_64 random(58);
  std::string block(1 << 20, '\0');
  for (int64_t written = 0; written < kSize; written += static_cast<int64_t>(block.size())) {
    for (std::size_t i = 0; i < block.size(); i += 8) {
      const uint64_t v = random();
      for (int k = 0; k < 8; ++k) block[i + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  if (!out) std::abort();
  return name;
}

qor::THexViewer* Open() {
  DataFile();
  qor::THexViewer* v = qor::THexViewer::New(qor::TRect(0, 0, 80, 50), qor::hmHex, "P:\\data.bin");
  if (!v || v->FileSize != kSize || v->BytesPerLine != 16) std::abort();
  return v;
}

void PageThrough(qor::THexViewer& V) {
  for (int64_t last = -1; V.BufFilePos + V.TopOffset != last;) {
    last = V.BufFilePos + V.TopOffset;
    V.HandleKey(qor::os::kbPgDn);
    V.Relayout();
    V.Draw();
  }
}

void BM_HexRows(benchmark::State& State) {
  Compare(
      State, [] { return Seconds([] { RunQuiet({"sh", "-c", ("xxd '" + DataFile() + "' > /dev/null").c_str()}); }); },
      [] {
        qor::Owned<qor::THexViewer> v(Open());
        return Seconds([&] { PageThrough(*v); });
      });
}
BENCHMARK(BM_HexRows)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_HexFind(benchmark::State& State) {
  qor::InitXlatTables();
  Compare(
      State, [] { return Seconds([] { RunQuiet({"grep", "-c", "-F", kAbsent, DataFile().c_str()}, true); }); },
      [] {
        qor::Owned<qor::THexViewer> v(Open());
        return Seconds([&] {
          bool stopped = false;
          if (v->FindText(kAbsent, 1, false, 0, stopped) != -1) std::abort();
        });
      });
}
BENCHMARK(BM_HexFind)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
