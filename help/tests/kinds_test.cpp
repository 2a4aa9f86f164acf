// The help-file kinds: the topic records, the topic cache of a file and
// its trimming to ten rendered topics, the list of kinds, and the marker
// kind, which takes its files and yields nothing.
#include "help/kinds/kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/kinds/topics.h"
#include "help/kinds/winhelp.h"
#include "help/tests/helpkit.h"
#include "help/tests/testkind.h"
#include "platform/clock.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

using test::TestTopic;
using test::TTestHelpFile;

// Title, Text, Links and Data of the source are changed after the clone is made, so a clone that
// shared a buffer with it would show the change. Each entry is freed by itself, and FreeTopicEntry
// must also take a null pointer.
TEST(HelpTopicEntry, CloneCopiesEveryPartAndTheTextsJoin) {
  const uint8_t data[] = {1, 2, 3};
  TTopicEntry* e = NewTopicEntry(7, -5, 99, std::string(300, 'T'), data);
  EXPECT_EQ(e->Title.size(), 255u);
  EXPECT_FALSE(e->HasText);
  const std::string lines[] = {"one", "", "three"};
  SetTopicLines(*e, lines);
  // Each line is followed by a zero byte and an empty line leaves just that zero: 3 + 1, 0 + 1 and
  // 5 + 1 make 11 bytes. The length is given because the literal holds zeros.
  EXPECT_EQ(e->Text, std::string("one\0\0three\0", 11));
  EXPECT_EQ(e->TextLen(), 11u);
  AddTopicLink(*e, 3, 40);
  AddTopicLink(*e, 4, -1);
  TTopicEntry* c = CloneTopicEntry(*e);
  e->Text[0] = 'X';
  e->Links[0].TopicId = 0;
  e->Data[0] = 9;
  e->Title[0] = 'x';
  EXPECT_EQ(c->Text.substr(0, 3), "one");
  ASSERT_EQ(c->LinkCount(), 2u);
  EXPECT_EQ(c->Links[0].FileNo, 3);
  EXPECT_EQ(c->Links[0].TopicId, 40);
  EXPECT_EQ(c->Links[1].TopicId, -1);
  EXPECT_EQ(c->Data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(c->Title[0], 'T');
  EXPECT_EQ(c->FileNo, 7);
  EXPECT_EQ(c->TopicId, -5);
  EXPECT_EQ(c->Locator, 99);
  // The literal is split because "c" is a hex digit and would otherwise be read into the \x02
  // escape. SetTopicText replaces the earlier lines and, unlike SetTopicLines, puts no zero
  // between its chunks.
  const std::string_view chunks[] = {"ab", "", "\x02" "c\x02"};
  SetTopicText(*c, chunks);
  EXPECT_EQ(c->Text, "ab\x02" "c\x02");
  FreeTopicEntry(e);
  FreeTopicEntry(c);
  FreeTopicEntry(nullptr);
}

// The first chunk alone passes the limit by 10 bytes, so the length must stop exactly at
// kMaxTopicMarkup and the second chunk must add nothing.
TEST(HelpTopicEntry, ATextBeyondSixteenMegabytesIsCut) {
  TTopicEntry* e = NewTopicEntry(1, 1, 0, "");
  const std::string big(kMaxTopicMarkup + 10, 'a');
  const std::string_view chunks[] = {big, "tail"};
  SetTopicText(*e, chunks);
  EXPECT_EQ(e->TextLen(), kMaxTopicMarkup);
  FreeTopicEntry(e);
}

// The cache judges a topic's age by the clock, so the fixture puts in a virtual one that moves
// when a test moves it.
class HelpKindTest : public testing::Test {
 protected:
  void SetUp() override { os::SetClock(&Clock); }
  // Clock is a member of the fixture, so its address must be withdrawn before the fixture is
  // destroyed.
  void TearDown() override { os::SetClock(nullptr); }
  // A test file of topics 1 .. N, each "text <n>", opened as file 1.
  Owned<THelpFile> Open(int32_t N) {
    std::vector<TestTopic> topics;
    for (int32_t i = 1; i <= N; ++i) topics.push_back({i, "title " + std::to_string(i), "text " + std::to_string(i), {}});
    Owned<THelpFile> f(TTestHelpFile::Open(test::WriteTestHelp(topics, {}), {}, 1));
    // Opening checks the signature and no more; LoadKeywords is what enters the topics in the
    // cache that the tests look into.
    EXPECT_TRUE(f && f->LoadKeywords());
    return f;
  }
  // Trimming drops a topic's text but keeps its entry, so Count says nothing about how many are
  // rendered and each entry has to be asked.
  static int32_t RenderedCount(THelpFile& F) {
    int32_t n = 0;
    for (int32_t i = 0; i < F.TopicCache->Count; ++i) n += F.TopicCache->Entry(i)->Rendered();
    return n;
  }
  // A copy of a topic, its text checked and freed.
  void Fetch(THelpFile& F, int32_t Id) {
    // Gives each fetch a time of its own; with equal times there would be no oldest topic to name.
    // The copy is the caller's to free, which leaves the cached text in place.
    Clock.Advance(100);
    TTopicEntry* e = F.GetTopic(Id);
    ASSERT_TRUE(e) << Id;
    EXPECT_EQ(e->Text, "text " + std::to_string(Id));
    FreeTopicEntry(e);
  }
  os::VirtualClock Clock;
};

// Renders starts at 0 for each test. Topics 1 to 10 make 10 renders, topic 1 again comes from the
// cache, topic 11 makes 11 and pushes out topic 2, and topic 2 anew makes 12 and pushes out topic
// 3.
TEST_F(HelpKindTest, TheEleventhRenderedTopicFreesTheOneFetchedLongestAgo) {
  Owned<THelpFile> f = Open(12);
  for (int32_t i = 1; i <= 10; ++i) Fetch(*f, i);
  // Topic 1 fetched again is the newest: topic 2 is then the oldest.
  Fetch(*f, 1);
  EXPECT_EQ(TTestHelpFile::Renders, 10);
  Fetch(*f, 11);
  EXPECT_EQ(RenderedCount(*f), 10);
  EXPECT_FALSE(f->FindCachedTopic(2)->Rendered());
  EXPECT_TRUE(f->FindCachedTopic(1)->Rendered());
  // Fetched again, topic 2 is rendered anew and topic 3 gives way.
  Fetch(*f, 2);
  EXPECT_EQ(TTestHelpFile::Renders, 12);
  EXPECT_FALSE(f->FindCachedTopic(3)->Rendered());
  EXPECT_EQ(RenderedCount(*f), 10);
}

TEST_F(HelpKindTest, AnUnknownOrUnreadableTopicGivesNil) {
  Owned<THelpFile> f = Open(2);
  EXPECT_EQ(f->GetTopic(3), nullptr);
  // A locator that no longer leads to its topic's line.
  f->FindCachedTopic(2)->Locator = 0;
  // Position 0 holds the signature line, which does not begin with "t", so LoadTopicText fails.
  // The entry stays unrendered, and topic 1 can still be read afterwards.
  EXPECT_EQ(f->GetTopic(2), nullptr);
  EXPECT_FALSE(f->FindCachedTopic(2)->Rendered());
  Fetch(*f, 1);
}

// Entries are kept in signed order of their ids, so -3 comes before 5 although it was added later.
// The second AddTopic of 5 changes neither the locator nor the title, and both topics and keywords
// take the file's number.
TEST_F(HelpKindTest, AnExistingTopicIdKeepsItsEntry) {
  Owned<THelpFile> f = Open(0);
  f->AddTopic(5, 10, "first");
  f->AddTopic(-3, 11, "negative");
  f->AddTopic(5, 20, "second");
  ASSERT_EQ(f->TopicCache->Count, 2);
  EXPECT_EQ(f->TopicCache->Entry(0)->TopicId, -3);
  EXPECT_EQ(f->FindCachedTopic(5)->Locator, 10);
  EXPECT_EQ(f->FindCachedTopic(5)->Title, "first");
  EXPECT_EQ(f->FindCachedTopic(5)->FileNo, 1);
  f->AddKeyword(std::string(300, 'k'), 5);
  EXPECT_EQ(f->Keywords[0].Name.size(), 255u);
  EXPECT_EQ(f->Keywords[0].FileNo, 1);
}

// A kind's index is its place in the order of registration: one of the test's own plus two of the
// program's make 3, and the repeated call adds none. An index outside the list gives null.
TEST(HelpKinds, TheProgramsKindsComeOnceAfterTheTestsOwn) {
  RegisterHelpKind(&TTestHelpFile::Open);
  RegisterHelpKinds();
  RegisterHelpKinds();
  ASSERT_EQ(HelpKindCount(), 3);
  EXPECT_EQ(GetHelpKind(0), &TTestHelpFile::Open);
  EXPECT_EQ(GetHelpKind(1), &TWinHelpFile::Open);
  EXPECT_EQ(GetHelpKind(2), &TMarkerHelpFile::Open);
  EXPECT_EQ(GetHelpKind(3), nullptr);
  EXPECT_EQ(GetHelpKind(-1), nullptr);
  ResetHelpKinds();
  EXPECT_EQ(HelpKindCount(), 0);
}

// A marker file: N, M, the tables and the markers as given.
std::string MarkerBytes(uint8_t N, uint16_t M, uint8_t First = 0xFE, uint8_t Second = 0xFE) {
  // The size is 3 bytes of counts, 4 for the markers with "xy" between them, and both tables: N =
  // 2 and M = 3 give 7 + 8 + 9 = 24. M is stored low byte first.
  std::string s;
  s += static_cast<char>(N);
  s += static_cast<char>(M & 0xFF);
  s += static_cast<char>(M >> 8);
  s += std::string(std::size_t{N} * 4, 'a');
  s += static_cast<char>(First);
  s += "xy";
  s += static_cast<char>(Second);
  s += std::string(std::size_t{M} * 3, 'b');
  return s;
}

// The cut case keeps 12 of 23 bytes: 3 of counts, 4 of table A, 4 of markers and a single byte of
// table B. The cases beyond the file announce tables far longer than the bytes that follow.
TEST(HelpMarkerKind, ItTakesItsFilesAndYieldsNothing) {
  const struct {
    const char* Name;
    std::string Bytes;
    bool Taken;
  } cases[] = {
      {"empty tables", MarkerBytes(0, 0), true},
      {"both tables", MarkerBytes(2, 3), true},
      {"data after the tables", MarkerBytes(1, 1) + "data", true},
      {"the first marker wrong", MarkerBytes(1, 1, 0xFD), false},
      {"the second marker wrong", MarkerBytes(1, 1, 0xFE, 0), false},
      {"table B cut", MarkerBytes(1, 4).substr(0, 12), false},
      {"table A beyond the file", std::string("\xFF\x00\x00", 3), false},
      {"M beyond the file", MarkerBytes(0, 0).substr(0, 1) + std::string("\xFF\xFF", 2) + "\xFE" "ab\xFE", false},
      {"two bytes", "\x01\x02", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    const std::string host = test::MakeTempDir("marker") + "/file.bin";
    test::WriteHostFile(host, c.Bytes);
    Owned<THelpFile> f(TMarkerHelpFile::Open(test::ProgramPath(host), {}, 4));
    ASSERT_EQ(f != nullptr, c.Taken) << c.Name;
    if (!f) continue;
    auto* m = static_cast<TMarkerHelpFile*>(f.get());
    EXPECT_EQ(m->TableA.size(), std::size_t{m->N} * 4) << c.Name;
    EXPECT_EQ(m->TableB.size(), std::size_t{m->M} * 3) << c.Name;
    // The 7 stands for the counts and the markers; with N = 1 and M = 1 the data starts at 7 + 4 +
    // 3 = 14.
    EXPECT_EQ(m->DataStart, static_cast<int64_t>(7 + m->TableA.size() + m->TableB.size())) << c.Name;
    // A file can be taken and still fail to load keywords, so success of Open promises no topics.
    EXPECT_FALSE(f->LoadKeywords()) << c.Name;
    EXPECT_TRUE(f->Keywords.empty()) << c.Name;
    EXPECT_EQ(f->GetTopic(0), nullptr) << c.Name;
    EXPECT_EQ(f->FileNo, 4) << c.Name;
  }
  EXPECT_EQ(TMarkerHelpFile::Open(test::ProgramPath(test::MakeTempDir("marker") + "/absent"), {}, 1), nullptr);
}

}  // namespace
}  // namespace qor
