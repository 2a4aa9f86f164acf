// Damaged help files: the compiled ones and a small one with packed
// paragraphs and references, cut at every length, with bytes flipped at
// random places (a fixed seed, a bounded number), and with every count,
// size and offset field set to the values that break readers. Each goes
// through the reader as the help window uses it: every call ends, nothing
// is allocated beyond the cap, and a topic either reads whole or is the
// no-help topic with text 1159.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "help/format/helpfile.h"
#include "help/tests/helpkit.h"
#include "testkit/lzmapack.h"
#include "ui/tests/dialogkit.h"

// Under the sanitizers an allocation beyond this many megabytes fails the
// test: no damaged size may make the reader ask for more.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=64"; }

namespace qor {
namespace {

// One field of the file: where it is, how wide, and the position of the
// topic that holds it (0: the header or the index).
struct Field {
  std::size_t At;
  int Width;
  uint32_t Topic = 0;
};

uint32_t Read(const std::string& B, std::size_t At, int Width) {
  uint32_t v = 0;
  for (int i = Width - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(B[At + static_cast<std::size_t>(i)]);
  return v;
}

// The counts, sizes and offsets of a well-formed file.
std::vector<Field> FieldsOf(const std::string& B) {
  std::vector<Field> out = {{kHelpIndexPosField, 4}};
  const std::size_t index = Read(B, kHelpIndexPosField, 4) + 4;
  const uint32_t capacity = Read(B, index + 4, 4);
  out.push_back({index, 4});
  out.push_back({index + 4, 4});
  std::set<uint32_t> topics;
  for (uint32_t i = 0; i < capacity; ++i) {
    const std::size_t at = index + 8 + 4 * (capacity + i);
    out.push_back({at, 4});
    topics.insert(Read(B, at, 4));
  }
  for (uint32_t pos : topics) {
    std::size_t q = pos + 4;
    const uint32_t count = Read(B, q, 2);
    out.push_back({q, 2, pos});
    q += 2;
    for (uint32_t p = 0; p < count; ++p) {
      const uint32_t a = Read(B, q, 2), b = Read(B, q + 2, 2);
      out.push_back({q, 2, pos});
      out.push_back({q + 2, 2, pos});
      q += 5 + (a == 0 || b < a ? b : a);
    }
    const uint32_t n = Read(B, q, 4);
    out.push_back({q, 4, pos});
    q += 4;
    for (uint32_t r = 0; r < n; ++r, q += 9) {
      out.push_back({q + 4, 4, pos});
      out.push_back({q + 8, 1, pos});
    }
  }
  return out;
}

class HelpDamage : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    RegisterHelpTypes();
  }

  // Bytes through the reader: every key the good file had and every key
  // the damaged index has, their lines at three widths.
  void Exercise(const std::string& Bytes, const std::vector<int32_t>& Keys, const char* What, int32_t MoreKeys = 200) {
    Boxes().clear();
    Owned<TNativeHelpFile> f = test::OpenHelpBytes(Bytes);
    std::vector<int32_t> keys = Keys;
    for (int32_t i = 0; i < std::min(f->Index->Used, MoreKeys); ++i) keys.push_back(f->Index->KeyAt(i));
    std::size_t refused = 0;
    for (int32_t key : keys) {
      const bool indexed = f->Index->Position(key) > 0 && f->Stream->Status == stOk;
      Owned<THelpTopic> t(f->GetTopic(key));
      ASSERT_NE(t, nullptr) << What;
      if (indexed && f->CurrentTopic == -1) ++refused;
      for (int32_t w : {1, 20, 255}) {
        t->SetWidth(w);
        const int32_t lines = t->NumLines();
        for (int32_t l = 1; l <= std::min(lines, 200); ++l) ASSERT_LE(t->GetLine(l).size(), 255u);
        t->GetLine(lines);
        THelpParagraph* p = nullptr;
        int32_t offset = 0, line = 0, col = 0;
        t->LineToTextPos(lines, 300, p, offset);
        if (p) t->TextPosToLine(p, offset, line, col);
      }
    }
    std::size_t messages = 0;
    for (const std::string& b : Boxes()) messages += b.starts_with("T1159");
    EXPECT_EQ(messages, refused) << What;
  }

  // The keys of the file; with Topic only those of the topic at that
  // position.
  static std::vector<int32_t> KeysOf(const std::string& Bytes, uint32_t Topic = 0) {
    Owned<TNativeHelpFile> f = test::OpenHelpBytes(Bytes);
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < f->Index->Used; ++i)
      if (!Topic || static_cast<uint32_t>(f->Index->PositionAt(i)) == Topic) keys.push_back(f->Index->KeyAt(i));
    return keys;
  }
};

std::vector<std::string> Samples() {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "word" + std::to_string(i) + (i % 9 == 0 ? "\r" : " ");
  const std::string small = test::HelpFileBytes(
      {{{2, 3}, {{"\r  Title  \r", false}, {text, true}}, {{0xFFFF, 4, 5}, {7, 20, 6}}},
       {{7}, {{text.substr(0, 300), false}, {"tail", true}}, {{2, 1, 4}}}},
      PackLzmaBody, 64);
  std::vector<std::string> out = {small};
  for (const char* name : {"/english.hlp", "/russian.hlp"}) out.push_back(test::ReadHostFile(QOR_RES_FILES + std::string(name)));
  return out;
}

TEST_F(HelpDamage, CutFilesEndInTheNoHelpTopic) {
  for (const std::string& good : Samples()) {
    ASSERT_GT(good.size(), 52u);
    const std::vector<int32_t> keys = KeysOf(good);
    // Every length of the small file; a fixed share of the large ones.
    const std::size_t step = good.size() < 4096 ? 1 : 7;
    for (std::size_t n = 0; n < good.size(); n += step) Exercise(good.substr(0, n), keys, "cut");
  }
}

TEST_F(HelpDamage, FlippedBytesNeverShowHalfATopic) {
  std::mt19937 rng(1163);
  for (const std::string& good : Samples()) {
    const std::vector<int32_t> keys = KeysOf(good);
    for (int round = 0; round < 150; ++round) {
      std::string bad = good;
      for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k)
        bad[rng() % bad.size()] ^= static_cast<char>(1 + rng() % 255);
      Exercise(bad, keys, "flipped");
    }
  }
}

TEST_F(HelpDamage, CountsSizesAndOffsetsSetToBreakingValues) {
  for (const std::string& good : Samples()) {
    const std::vector<int32_t> all = KeysOf(good);
    const std::vector<int32_t> few(all.begin(), all.begin() + std::min<std::ptrdiff_t>(4, std::ssize(all)));
    std::map<uint32_t, std::vector<int32_t>> byTopic;
    for (const Field& f : FieldsOf(good))
      if (f.Topic && !byTopic.contains(f.Topic)) byTopic[f.Topic] = KeysOf(good, f.Topic);
    for (const Field& f : FieldsOf(good)) {
      // A topic's field concerns that topic's keys; the header's and the
      // index's a few keys and those the damaged index names.
      const std::vector<int32_t>& keys = f.Topic ? byTopic[f.Topic] : few;
      const uint32_t top = f.Width == 4 ? 0xFFFFFFFFu : f.Width == 2 ? 0xFFFFu : 0xFFu;
      const uint32_t past = static_cast<uint32_t>(std::min<std::size_t>(good.size() + 1, top));
      for (uint32_t v : {0u, 1u, top >> 1, top, past}) {
        std::string bad = good;
        for (int i = 0; i < f.Width; ++i) bad[f.At + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
        Exercise(bad, keys, "field", 8);
      }
    }
  }
}

}  // namespace
}  // namespace qor
