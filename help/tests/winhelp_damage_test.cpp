// Damaged Windows Help files: three written files (plain blocks with
// |Phrases and trees of two levels, compressed blocks with |PhrIndex, and
// compressed ones with packed |Phrases) cut at every length, with bytes
// flipped at random places (a fixed seed) and with every count, size and
// offset field the writer noted set to the values that break readers.
// Each goes through the catalogue as the viewer uses it: the file opened,
// its keywords loaded and every topic fetched. Every call ends, nothing is
// allocated beyond the cap the sanitizers hold the test program to, the
// links of a topic are its link markers, and a topic that cannot be shown
// says text 1159.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "help/kinds/catalog.h"
#include "help/kinds/winhelp.h"
#include "help/tests/helpkit.h"
#include "help/tests/winhelpkit.h"
#include "testkit/testkit.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using namespace std::string_literals;
using test::CLong;
using test::CShort;
using test::CULong;
using test::CUShort;
using test::Le;
using test::WinHelpSpec;
using test::WinPhrases;
using test::WinRecord;
using test::WinText;
using test::WinTopicHeader;

#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kCutStep = 7;
constexpr int kFlips = 40;
#else
constexpr std::size_t kCutStep = 1;
constexpr int kFlips = 600;
#endif

struct Fixture {
  std::string Bytes;
  std::vector<test::WinField> Fields;
  std::vector<int32_t> Topics;
};

std::vector<Fixture> Fixtures() {
  const WinRecord jumps = WinText("\x82\xE3"s + Le(40, 4) + "\x86\x22" + CLong(3) + CShort(2) + "pic" + "\xC8" + Le(6, 2) +
                                      "mac" + "\xEA" + "abc" + Le(0x8000, 4) + "x" + "w" + '\0' + "f" + '\0' + "\x81",
                                  {"Start", "link", "picture", "macro", "far", "end"});
  WinRecord table;
  table.Type = 0x23;
  table.LinkData1 = CULong(9) + CUShort(3) + Le(2, 1) + Le(0, 1) + Le(100, 2) + Le(1, 2) + Le(2, 2) + Le(3, 2) +
                    Le(4, 2) + Le(0, 2) + Le(0, 2) + Le(0, 1) + Le(0, 1) + Le(0, 1) + Le(1, 2) + Le(0x0203, 2) +
                    CLong(7) + CShort(1) + CShort(2) + CUShort(1) + CUShort(20) + "\x83\x82";
  table.LinkData2 = "cell"s + '\0' + "next";
  WinRecord phrased = WinText("\x82", {});
  phrased.LinkData2 = "\x01\x02 and \x01\x01"s;
  phrased.DataLen2 = 40;
  WinRecord indexed = WinText("\x82", {});
  indexed.LinkData2 = "\x00\x13xyz\x07\x02\x05\x01"s;
  indexed.DataLen2 = 60;

  std::vector<WinHelpSpec> specs(3);
  WinHelpSpec& plain = specs[0];
  plain.Minor = 15;
  plain.TwoLevelDirectory = true;
  plain.PhraseForm = WinPhrases::Plain;
  plain.Phrases = {"help", "topic", "window"};
  plain.SystemRecords = {{1, "title"}};
  plain.Blocks = {{WinTopicHeader("First"), jumps, table, WinTopicHeader("Second"), phrased},
                  {WinTopicHeader("Far"), WinText("", {"away"})}};
  test::WinTree t;
  t.Levels = 2;
  t.PageSize = 64;
  t.Pages = {{false, {Le(30, 4), Le(0x8000, 4)}, {2, 3}, 1, 0},
             {true, {test::WinTitle(0, "First")}, {}, 0xFFFF, 2},
             {true, {test::WinTitle(41, "Second")}, {}, 1, 3},
             {true, {test::WinTitle(0x8000, "Far"), test::WinTitle(12, "")}, {}, 2, 0xFFFF}};
  plain.TitleTree = t;

  WinHelpSpec& image = specs[1];
  image.Flags = 4;
  image.PhraseForm = WinPhrases::PackedImage;
  image.Phrases = {"the help file", "the help topic", "Windows", std::string(20, 'w')};
  // One block each, which ends the file short of the block size.
  image.Titles = {{0, "First"}, {41, "Second"}};
  image.Blocks = {{WinTopicHeader("First"), jumps, table, WinTopicHeader("Second"), indexed}};

  WinHelpSpec& packed = specs[2];
  packed = plain;
  packed.Minor = 21;
  packed.Flags = 8;
  packed.TwoLevelDirectory = false;
  packed.PhraseForm = WinPhrases::Packed;
  packed.TitleTree.reset();
  packed.Titles = image.Titles;
  packed.Blocks.pop_back();

  std::vector<Fixture> out;
  for (const WinHelpSpec& s : specs) {
    test::WinHelpFileBytes b = test::WinHelpBytes(s);
    std::vector<int32_t> topics = {0, 41};
    if (s.Blocks.size() > 1) topics.push_back(0x8000);
    out.push_back({b.Bytes, b.Fields, topics});
  }
  return out;
}

class WinHelpDamage : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    RegisterHelpKinds();
    Host = test::MakeTempDir("winhelp-damage") + "/damaged.hlp";
    test::WriteHostFile(Host, "");
    Path = test::ProgramPath(Host);
  }

  // The link markers of a text, escaped bytes passed over.
  static std::size_t Markers(const std::string& Text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
      if (Text[i] == static_cast<char>(kMarkLiteral)) ++i;
      else if (Text[i] == static_cast<char>(kMarkLink)) ++n;
    }
    return n;
  }

  void Exercise(const std::string& Bytes, const std::vector<int32_t>& Topics, const std::string& What) {
    // A new file each time: rewriting one in place waits for the disk.
    std::remove(Host.c_str());
    test::WriteHostFile(Host, Bytes);
    Boxes().clear();
    Owned<THelpCatalog> cat(new THelpCatalog);
    THelpFile* f = cat->AddFile(Path, "");
    if (!f) return;
    int32_t file = 0, topic = 0;
    cat->FindKeyword("First", file, topic);
    std::set<int32_t> ids(Topics.begin(), Topics.end());
    for (const TKeywordEntry& k : f->Keywords) ids.insert(k.TopicId);
    std::size_t failed = 0;
    for (const int32_t id : ids) {
      const bool listed = f->FindCachedTopic(id) != nullptr;
      TTopicEntry* e = cat->GetTopic(f->FileNo, id);
      if (!e) {
        failed += listed;
        continue;
      }
      ASSERT_LE(e->Text.size(), kMaxTopicMarkup) << What;
      ASSERT_EQ(Markers(e->Text), 2 * e->Links.size()) << What;
      FreeTopicEntry(e);
    }
    std::size_t said = 0;
    for (const std::string& b : Boxes()) said += b.starts_with("T1159");
    // The keywords that could not be read are said once more.
    ASSERT_GE(said, failed) << What;
    ASSERT_LE(said, failed + 1) << What;
  }

  std::string Path, Host;
};

TEST_F(WinHelpDamage, CutFilesEndInAMessage) {
  for (const Fixture& good : Fixtures()) {
    for (std::size_t n = 0; n < good.Bytes.size(); n += kCutStep) Exercise(good.Bytes.substr(0, n), good.Topics, "cut");
  }
}

TEST_F(WinHelpDamage, FlippedBytesAndBrokenFieldsNeverCrashOrHang) {
  std::mt19937 rng(1125);
  for (const Fixture& good : Fixtures()) {
    for (int i = 0; i < kFlips; ++i) {
      std::string b = good.Bytes;
      for (uint32_t k = rng() % 4 + 1; k > 0; --k) b[rng() % b.size()] = static_cast<char>(rng());
      Exercise(b, good.Topics, "flip " + std::to_string(i));
    }
    const std::size_t size = good.Bytes.size();
    for (const test::WinField& field : good.Fields) {
      for (const uint64_t v : {uint64_t{0}, uint64_t{1}, uint64_t{0x7F}, uint64_t{0x7FFF}, uint64_t{0x7FFFFFFF},
                               uint64_t{0xFFFFFFFF}, uint64_t{size}, uint64_t{size + 1}}) {
        std::string b = good.Bytes;
        b.replace(field.At, static_cast<std::size_t>(field.Width), Le(v, field.Width));
        Exercise(b, good.Topics, "field at " + std::to_string(field.At) + " = " + std::to_string(v));
      }
    }
  }
}

TEST_F(WinHelpDamage, TheFixturesAreWhole) {
  for (const Fixture& good : Fixtures()) {
    Exercise(good.Bytes, good.Topics, "good");
    Owned<THelpCatalog> cat(new THelpCatalog);
    THelpFile* f = cat->AddFile(Path, "");
    ASSERT_TRUE(f && f->LoadKeywords());
    EXPECT_EQ(f->Keywords.size(), good.Topics.size());
    for (const int32_t id : good.Topics) {
      TTopicEntry* e = cat->GetTopic(f->FileNo, id);
      ASSERT_TRUE(e) << id;
      EXPECT_GT(e->Text.size(), 4u);
      FreeTopicEntry(e);
    }
    EXPECT_TRUE(Boxes().empty());
  }
}

}  // namespace
}  // namespace qor
