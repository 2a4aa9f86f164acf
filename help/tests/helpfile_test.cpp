// The own help file through its writer and its reader: the wrap rule at
// its edges and against a plain walk of its own, the index, packed files
// and paragraphs, files that are no help files, and topics that cannot be
// read.
#include "help/format/helpfile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/packed.h"
#include "help/tests/helpkit.h"
#include "testkit/lzmapack.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using test::HelpFileBytes;
using test::HelpPara;
using test::HelpTopicSpec;
using test::OpenHelpBytes;
using test::TopicLines;

// Most tests here build the bytes of a help file from paragraph and reference lists, open them
// with the reader, and check topics through the calls a viewer makes: set a width, then ask for
// lines and positions. The base fixture collects message boxes in Boxes(), so a test can also tell
// a silent fallback from a reported one.
class HelpFileTest : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    RegisterHelpTypes();
  }
  // The topic of Context in a file of one topic of Paragraphs.
  Owned<THelpTopic> Topic(const std::vector<HelpPara>& Paragraphs, std::vector<THelpCrossRef> Refs = {}) {
    // The file object is gone when this returns while the topic lives on, so tests using this
    // helper also need a topic that does not depend on its file.
    Owned<TNativeHelpFile> f = OpenHelpBytes(HelpFileBytes({{{2}, Paragraphs, std::move(Refs)}}));
    return Owned<THelpTopic>(f->GetTopic(2));
  }
};

TEST_F(HelpFileTest, LinesAtTheEdgesOfTheWrapRule) {
  // With 300 characters and no CR, the first line takes 256 and shows 255, which leaves 44 for the
  // second. The 600 at width 300 are cut at 255, 255 and 90.
  const std::string longRun(300, 'x'), words(600, 'a');
  struct Case {
    const char* Name;
    HelpPara Paragraph;
    int32_t Width;
    std::vector<std::string> Lines;
  } cases[] = {
      {"no CR within 256 bytes, not wrapped: 255 shown, the 256th dropped", {longRun, false}, 80,
       {std::string(255, 'x'), std::string(44, 'x')}},
      {"a word longer than the width is cut hard", {"abcdefghij klm", true}, 4, {"abcd", "efgh", "ij ", "klm"}},
      {"a width above 255 wraps at 255", {words, true}, 300,
       {std::string(255, 'a'), std::string(255, 'a'), std::string(90, 'a')}},
      {"CR ends lines, an empty one too", {"one\r\rtwo", false}, 80, {"one", "", "two"}},
      {"LF is a place to break", {"aa\nbb cc", true}, 4, {"aa\n", "bb ", "cc"}},
      {"a width below 1 counts as 1", {"ab", true}, 0, {"a", "b"}},
      {"an empty paragraph has no line", {"", true}, 10, {}},
  };
  for (const Case& c : cases) {
    Owned<THelpTopic> t = Topic({c.Paragraph});
    t->SetWidth(c.Width);
    EXPECT_EQ(TopicLines(*t), c.Lines) << c.Name;
    // A line number past the last one gives an empty string, not an error.
    EXPECT_EQ(t->GetLine(t->NumLines() + 1), "") << c.Name;
  }
}

TEST_F(HelpFileTest, TheIndexAnswersForSharedAndMissingKeys) {
  Owned<TNativeHelpFile> f = OpenHelpBytes(
      HelpFileBytes({{{7, 5}, {{"shared", false}}, {}}, {{-3}, {{"negative", false}}, {}}, {{9}, {{"nine", false}}, {}}}));
  const THelpTopicIndex& index = *f->Index;
  // Used counts keys, not topics: 7 and 5 share one topic, so three topics make four entries.
  EXPECT_EQ(index.Used, 4);
  EXPECT_GT(index.Position(5), 0);
  EXPECT_EQ(index.Position(5), index.Position(7));
  EXPECT_NE(index.Position(9), index.Position(5));
  // Position 0 means the key is missing. The values tried lie between, below and above the stored
  // keys, and at both ends of the integer range.
  for (int32_t missing : {0, 6, 8, 10, -4, INT32_MAX, INT32_MIN}) EXPECT_EQ(index.Position(missing), 0) << missing;
  // Entries are in ascending signed order, so -3 comes first although it was added after 7 and 5.
  // Past the end the answer is -1, which could also be a real key, so callers should keep to
  // indices below Used.
  EXPECT_EQ(index.KeyAt(0), -3);
  EXPECT_EQ(index.KeyAt(4), -1);
  EXPECT_EQ(index.PositionAt(-1), -1);
  EXPECT_EQ(index.PositionAt(4), -1);
  Owned<THelpTopic> t(f->GetTopic(7));
  t->SetWidth(20);
  EXPECT_EQ(TopicLines(*t), std::vector<std::string>{"shared"});
  EXPECT_EQ(f->CurrentTopic, 7);

  // An index without entries answers 0 for every key: the no-help topic.
  Owned<TNativeHelpFile> empty = OpenHelpBytes(HelpFileBytes({}));
  EXPECT_EQ(empty->Index->Used, 0);
  Owned<THelpTopic> none(empty->GetTopic(2));
  ASSERT_NE(none->Paragraphs, nullptr);
  EXPECT_EQ(none->Paragraphs->Size, 36);
  EXPECT_EQ(none->Paragraphs->Wrap, 0);
  none->SetWidth(80);
  EXPECT_EQ(TopicLines(*none), (std::vector<std::string>{"", " No help available in this context."}));
  EXPECT_EQ(empty->CurrentTopic, -1);
  // A key that is not in the index is an ordinary case and raises no message; only a topic that is
  // indexed but unreadable does.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(HelpFileTest, OnlyLinksMakeATopicHaveLinks) {
  // Targets such as 0xFFF0 and 0xFFFF mark coloured text and lead nowhere, so a topic with only
  // those has references but no links.
  struct Case {
    const char* Name;
    std::vector<THelpCrossRef> Refs;
    bool HasLinks;
  } cases[] = {
      {"no references", {}, false},
      {"colour marks only", {{0xFFF0, 1, 2}, {0xFFFF, 4, 2}}, false},
      {"one link among marks", {{0xFFFF, 1, 2}, {12, 4, 2}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(Topic({{"abcdefgh", true}}, c.Refs)->HasLinks(), c.HasLinks) << c.Name;
}

TEST_F(HelpFileTest, ReferencesAreSortedByOffsetAndThoseOutsideTheTextDropped) {
  // Stored by hand: the writer keeps its references in order.
  Local<TMemoryStream> m;
  // The record in order: type number, one paragraph, its two sizes, a byte, the text, the
  // reference count, the references. A first size of 0 means the text is stored unpacked, with its
  // length, 10, in the second.
  m.WriteNum<int32_t>(THelpTopic::TypeNumber);
  m.WriteNum<uint16_t>(1);
  m.WriteNum<uint16_t>(0);
  m.WriteNum<uint16_t>(10);
  m.WriteNum<uint8_t>(0);
  m.Write("0123456789", 10);
  // Offsets count from 1 and the text has 10 characters. Target 11 would cover 9 to 11 and is
  // dropped, as are 12 at offset 0 and 13 at offset 11, while 14 just fits on the last character.
  // Targets 10 and 20 share offset 2 and must keep their stored order.
  const THelpCrossRef refs[] = {{30, 8, 2}, {10, 2, 1}, {11, 9, 3}, {20, 2, 4}, {12, 0, 1}, {13, 11, 0}, {14, 10, 1}};
  m.WriteNum<int32_t>(7);
  m.Write(refs, sizeof refs);
  m.Seek(0);
  Owned<THelpTopic> t(m.GetAs<THelpTopic>());
  ASSERT_NE(t, nullptr);
  std::vector<int32_t> targets;
  for (const THelpCrossRef& r : t->CrossRefs) targets.push_back(int32_t{r.Target});
  EXPECT_EQ(targets, (std::vector<int32_t>{10, 20, 30, 14}));
}

// The wrap rule as a plain walk: each line's paragraph, start and length
// (its CR included).
struct PlainLine {
  // Borrowed from the topic, and compared by address with the paragraph the topic returns.
  const THelpParagraph* Paragraph;
  int32_t Start;
  // Can be 256 when no CR is found, one more than GetLine shows.
  int32_t Length;
};
// W must be at least 1: with 0 a line could get length 0 and the walk would not end. Widths above
// 255 are not clamped here, unlike in the topic, so callers stay within that range.
std::vector<PlainLine> PlainWrap(const THelpTopic& T, int32_t W) {
  std::vector<PlainLine> out;
  for (const THelpParagraph* p = T.Paragraphs; p; p = p->Next) {
    const std::string_view text = p->View();
    for (std::size_t at = 0; at < text.size();) {
      const std::string_view window = text.substr(at, 256);
      const std::size_t cr = window.find('\r');
      std::size_t n = cr == std::string_view::npos ? window.size() : cr + 1;
      if (p->Wrap && n >= static_cast<std::size_t>(W)) {
        // No more than W characters are left, so the line ends the paragraph. This also keeps the
        // search below inside the text.
        if (at + W >= text.size()) {
          n = text.size() - at;
        } else {
          // The last blank, CR or LF at or before column W + 1, if any.
          const std::size_t brk = text.substr(at + 1, static_cast<std::size_t>(W)).find_last_of(" \r\n");
          // brk counts from the line's second character, so adding 2 gives a length that includes
          // the break. For "abcdefghij klm" at width 4, the line starting at 8 searches "j kl",
          // finds 1 and takes 3 characters, "ij ". A blank in column W + 1 makes the line W + 1
          // long.
          n = brk == std::string_view::npos ? static_cast<std::size_t>(W) : brk + 2;
        }
      }
      out.push_back({p, static_cast<int32_t>(at), static_cast<int32_t>(n)});
      at += n;
    }
  }
  return out;
}

TEST_F(HelpFileTest, EveryColumnOfEveryLineMapsBackToItself) {
  // The fixed seed gives the same paragraphs on each run, so a failure can be repeated.
  std::mt19937 rng(20240611);
  const char pieces[] = "abc de  fghij\r\n   klmnopqrstuvwxyz-";
  std::vector<HelpPara> paragraphs;
  for (int i = 0; i < 8; ++i) {
    std::string text;
    const std::size_t size = rng() % 600;
    while (text.size() < size) {
      // About one run in 40 is 300 equal characters, longer than the 256-character window and than
      // the widths tried, to force hard cuts.
      const std::size_t run = rng() % 40 == 0 ? 300 : 1 + rng() % 6;
      text.append(run, pieces[rng() % (sizeof pieces - 1)]);
    }
    paragraphs.push_back({text.substr(0, size), rng() % 3 != 0});
  }
  Owned<THelpTopic> t = Topic(paragraphs);
  for (int32_t w = 1; w <= 255; w += (w < 40 ? 1 : 7)) {
    t->SetWidth(w);
    const std::vector<PlainLine> plain = PlainWrap(*t, w);
    // Must stop the test on a mismatch, since the loop below takes the plain lines and the topic's
    // lines by the same index.
    ASSERT_EQ(t->NumLines(), static_cast<int32_t>(plain.size())) << "width " << w;
    for (std::size_t k = 0; k < plain.size(); ++k) {
      const int32_t line = static_cast<int32_t>(k + 1);
      const PlainLine& pl = plain[k];
      // The cut to 255 comes before the CR is removed: in a line of 256 ending in CR, the cut has
      // already dropped it.
      std::string_view shown = pl.Paragraph->View().substr(static_cast<std::size_t>(pl.Start),
                                                           std::min(static_cast<std::size_t>(pl.Length), std::size_t{255}));
      if (shown.ends_with('\r')) shown.remove_suffix(1);
      ASSERT_EQ(t->GetLine(line).view(), shown) << "width " << w << " line " << line;
      // Goes over the full length, so the CR and an undisplayed 256th character have positions
      // too. LineToTextPos takes line and column from 1, while TextPosToLine returns both from 0,
      // hence the - 1 in the checks.
      for (int32_t col = 1; col <= pl.Length; ++col) {
        THelpParagraph* p = nullptr;
        int32_t offset = -1, backLine = -1, backCol = -1;
        t->LineToTextPos(line, col, p, offset);
        ASSERT_EQ(p, pl.Paragraph);
        ASSERT_EQ(offset, pl.Start + col - 1) << "width " << w << " line " << line << " column " << col;
        t->TextPosToLine(p, offset, backLine, backCol);
        ASSERT_EQ(backLine, line - 1) << "width " << w << " line " << line << " column " << col;
        ASSERT_EQ(backCol, col - 1) << "width " << w << " line " << line << " column " << col;
      }
    }
    // Lines asked for backwards start the walk again.
    if (!plain.empty()) {
      EXPECT_EQ(t->GetLine(1).view(), TopicLines(*t).front());
    }
  }
  THelpParagraph* p = nullptr;
  int32_t offset = 5;
  // Beyond the last line both outputs are overwritten: the paragraph becomes null and the offset
  // 0.
  t->LineToTextPos(100000, 1, p, offset);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(offset, 0);
  int32_t line = 9, col = 9;
  THelpParagraph* stranger = THelpParagraph::New("x", false);
  // For a paragraph that is not in the topic only the line is set, to 0; the column keeps its old
  // value, so callers must test the line first.
  t->TextPosToLine(stranger, 0, line, col);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(col, 9);
  // The paragraph never joined the topic, so the test has to free it.
  THelpParagraph::Free(stranger);
}

TEST_F(HelpFileTest, PackedFilesAndPackedParagraphsReadAsThePlainOnes) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "packed words " + std::to_string(i) + " ";
  const std::vector<HelpTopicSpec> topics = {
      {{2}, {{"short", false}, {text, true}, {"tail\r", false}}, {{3, 7, 6}}},
      {{3}, {{text.substr(0, 1000), false}}, {}},
  };
  const std::string plain = HelpFileBytes(topics);
  const std::string packedParagraphs = HelpFileBytes(topics, PackLzmaBody, 256);
  // Shows that the packer was really used; otherwise the comparison below would only set plain
  // paragraphs against plain ones.
  EXPECT_LT(packedParagraphs.size(), plain.size() - 1000);
  const std::vector<uint8_t> container = QpckContainer(plain);
  const std::string whole(container.begin(), container.end());
  for (const std::string* bytes : {&plain, &packedParagraphs, &whole}) {
    Owned<TNativeHelpFile> f = OpenHelpBytes(*bytes);
    EXPECT_EQ(f->Stream->Status, stOk);
    for (int32_t context : {2, 3}) {
      Owned<THelpTopic> t(f->GetTopic(context));
      t->SetWidth(70);
      Owned<TNativeHelpFile> reference = OpenHelpBytes(plain);
      Owned<THelpTopic> r(reference->GetTopic(context));
      r->SetWidth(70);
      EXPECT_EQ(TopicLines(*t), TopicLines(*r)) << context;
      EXPECT_EQ(t->NumCrossRefs(), r->NumCrossRefs());
    }
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(HelpFileTest, TheHeaderIsWrittenLastWithTheSizeAndTheIndexPosition) {
  const std::string bytes = HelpFileBytes({{{2}, {{"text", false}}, {}}});
  // Guards the raw copies from the header, which has 44 bytes of signature and then two 4-byte
  // numbers, 52 in all.
  ASSERT_GT(bytes.size(), 52u);
  EXPECT_EQ(bytes.substr(0, 44), kHelpSignature);
  int32_t size = 0, index = 0;
  std::memcpy(&size, bytes.data() + 44, 4);
  std::memcpy(&index, bytes.data() + 48, 4);
  // The stored size leaves out the first 40 bytes, so a file of 100 bytes holds 60 here.
  EXPECT_EQ(size, static_cast<int32_t>(bytes.size()) - 40);
  EXPECT_GT(index, kNewHelpIndexPos);
  int32_t type = 0;
  std::memcpy(&type, bytes.data() + index, 4);
  EXPECT_EQ(type, THelpTopicIndex::TypeNumber);
  // The first topic stands where the index of a new file would be, and the index follows the
  // topics.
  std::memcpy(&type, bytes.data() + kNewHelpIndexPos, 4);
  EXPECT_EQ(type, THelpTopic::TypeNumber);
}

TEST_F(HelpFileTest, AFileThatIsNoHelpFile) {
  const std::string good = HelpFileBytes({{{2}, {{"text", false}}, {}}});
  std::string wrong = good;
  wrong[5] = 'X';
  std::string jc = good;
  jc[0] = 'J';
  jc[1] = 'C';
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Message;
  } cases[] = {
      {"a wrong signature", wrong, true},
      {"a JC container, read as it is", jc, true},
      {"44 bytes: an empty help file", good.substr(0, 44), false},
      {"nothing at all", "", false},
  };
  for (const Case& c : cases) {
    Boxes().clear();
    const std::string host = test::MakeTempDir("bad") + "/bad.hlp";
    test::WriteHostFile(host, c.Bytes);
    {
      // The inner block closes the file before its bytes are compared, so a write made on closing
      // would show up.
      Local<TNativeHelpFile> f(nullptr, test::ProgramPath(host), 1);
      // The cases that set this shared flag come first, so the later ones also check that opening
      // another file clears it.
      EXPECT_EQ(BadHelpFile, c.Message) << c.Name;
      EXPECT_EQ(Boxes(), c.Message ? std::vector<std::string>{"T1007|1025"} : std::vector<std::string>{}) << c.Name;
      EXPECT_EQ(f.Stream->Status, stOk) << c.Name;
      Owned<THelpTopic> t(f.GetTopic(2));
      t->SetWidth(80);
      EXPECT_EQ(t->GetLine(2), " No help available in this context.") << c.Name;
      EXPECT_EQ(f.Index->Used, 0);
    }
    // A file opened for reading is never written back.
    EXPECT_EQ(test::ReadHostFile(host), c.Bytes) << c.Name;
  }
  // A file that cannot be opened leaves its error in the stream status and does not count as a bad
  // help file.
  Local<TNativeHelpFile> missing(nullptr, "C:\\no\\such\\file.hlp", 0);
  EXPECT_NE(missing.Stream->Status, stOk);
  EXPECT_FALSE(BadHelpFile);
}

TEST_F(HelpFileTest, ATopicThatCannotBeReadGivesText1159AndTheNoHelpTopic) {
  const std::string good = HelpFileBytes({{{2}, {{"some text", false}}, {}}});
  int32_t index = 0;
  std::memcpy(&index, good.data() + 48, 4);
  Owned<TNativeHelpFile> f = OpenHelpBytes(good, "named.hlp");
  struct Case {
    const char* Name;
    int32_t Position;
  } cases[] = {
      {"the index record, not a topic", index},
      {"inside the topic's own record", kNewHelpIndexPos + 3},
      {"beyond the file", static_cast<int32_t>(good.size()) + 100},
      {"at the file's last byte", static_cast<int32_t>(good.size()) - 1},
  };
  for (const Case& c : cases) {
    Boxes().clear();
    // The file has the single key 2, so entry 0 is the one GetTopic looks up.
    f->Index->Positions[0] = c.Position;
    Owned<THelpTopic> t(f->GetTopic(2));
    t->SetWidth(80);
    EXPECT_EQ(t->GetLine(2), " No help available in this context.") << c.Name;
    EXPECT_EQ(f->CurrentTopic, -1) << c.Name;
    EXPECT_EQ(Boxes(), std::vector<std::string>{"T1159%s.|0|1025"}) << c.Name;
    // The cases share one open file, so a failed read has to leave the stream usable for the next
    // topic.
    EXPECT_EQ(f->Stream->Status, stOk) << c.Name;
  }
}

}  // namespace
}  // namespace qor
