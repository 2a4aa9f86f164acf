// The mail packet viewer's list over a 50 MB packet of 100,000 messages
// against `grep -c -a -F` of a text the packet does not hold (one pass over
// the same file; target: at most 2). Each round measures the reference and
// the list in turn, taking turns to go first; "ratio" is the list's time
// over the reference's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/reference.h"
#include "bench/seconds.h"
#include "core/objects.h"
#include "viewers/fido/packet.h"

namespace {

using qor::bench::Compare;
using qor::bench::RunQuiet;
using qor::bench::Seconds;

constexpr int kMessages = 100000;
std::string gDir;

void Put16(std::string& S, uint32_t V) {
  S += static_cast<char>(V & 0xFF);
  S += static_cast<char>(V >> 8);
}

// The packet, about 500 bytes a message, in a directory mapped as drive P.
void MakePacket() {
  if (!gDir.empty()) return;
  gDir = qor::bench::RunDir();
  std::mt19937 random(60);
  std::string p;
  for (uint32_t v : {1u, 2u, 2024u, 0u, 5u, 9u, 8u, 7u, 0u, 2u, 5020u, 5030u}) Put16(p, v);
  p.append(34, '\0');
  std::string text;
  for (int i = 0; i < kMessages; ++i) {
    for (uint32_t v : {2u, 1u, 2u, 5020u, 5030u, 0u, 0u}) Put16(p, v);
    p += std::string("05 Jan 24  09:08:07") + '\0';
    p += "Addressee " + std::to_string(i % 977) + '\0';
    p += "Sender of message " + std::to_string(i) + '\0';
    p += "Subject number " + std::to_string(random() % 100000) + '\0';
    text.assign(380 + random() % 60, 'x');
    for (std::size_t k = 60; k < text.size(); k += 61) text[k] = '\r';
    p += "\x01MSGID: 2:5020/1 " + std::to_string(i) + "\r" + text + '\0';
  }
  p.append(2, '\0');
  FILE* f = std::fopen((gDir + "/mail.pkt").c_str(), "wb");
  if (!f || std::fwrite(p.data(), 1, p.size(), f) != p.size() || std::fclose(f) != 0) std::abort();
}

double GrepAbsent() {
  const std::string file = gDir + "/mail.pkt";
  return Seconds([&] { RunQuiet({"grep", "-c", "-a", "-F", "no such text here", file.c_str()}, true); });
}

void BM_PacketList(benchmark::State& State) {
  MakePacket();
  Compare(State, GrepAbsent, [&] {
    qor::viewers::TFidoPktList* list = nullptr;
    const double t = Seconds([&] { list = new qor::viewers::TFidoPktList("P:\\mail.pkt"); });
    const int32_t count = list->Count;
    qor::FreeObject(list);
    if (count != kMessages) State.SkipWithError("wrong count");
    return t;
  });
}
BENCHMARK(BM_PacketList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
