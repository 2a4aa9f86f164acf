// The multi-line tracker: nesting states, strings against comments, the
// full scan after loading against the scans while editing, line inserts
// and deletes, and the colours of lines inside a comment or a string that
// began above them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "highlight/tests/hglkit.h"
#include "highlight/tracker.h"

namespace qor {
namespace {

using test::HighlightFixture;

class Tracker : public HighlightFixture {
 protected:
  // Loads Definition and scans Lines as after loading a file.
  void Track(std::string_view Definition, const std::vector<std::string>& Lines) {
    Load("FILES *.C\n" + std::string(Definition) + "\n");
    ASSERT_NE(Rec.Tracker, nullptr);
    Lines_ = Lines;
    TrackWholeText(Rec, static_cast<int32_t>(Lines_.size()), [&](int32_t I) { return std::string_view(Lines_[I]); });
  }
  // The states of the occurrences, in order, as "text:state".
  std::vector<std::string> States() {
    Rec.Tracker->Recompute();
    std::vector<std::string> out;
    for (int32_t i = 0; i < Rec.Tracker->Count; ++i) {
      const TOccurrence* o = Rec.Tracker->OccurrenceAt(i);
      out.push_back(o->Text.str() + ":" + std::to_string(o->State));
    }
    return out;
  }
  std::string Line(int32_t Y) { return Colour(Lines_[static_cast<std::size_t>(Y)], 0, -1, Y); }

  std::vector<std::string> Lines_;
};

using V = std::vector<std::string>;

TEST_F(Tracker, NestingDepth) {
  const std::string text = "/* a /* b */ c */";
  Track("COMMENT /* */\nMULTILINECOMMENT 1", {text});
  EXPECT_EQ(States(), (V{"/*:1", "/*:-1", "*/:1", "*/:0"}));
  EXPECT_EQ(Line(0), "CCCCCCCCCCCC.n...");
  int32_t len = 0;
  EXPECT_FALSE(Rec.Tracker->CommentStateAt(len, 13, 0));
  Track("COMMENT /* */\nMULTILINECOMMENT 2", {text});
  EXPECT_EQ(States(), (V{"/*:1", "/*:2", "*/:2", "*/:1"}));
  EXPECT_EQ(Line(0), std::string(text.size(), 'C'));
  EXPECT_TRUE(Rec.Tracker->CommentStateAt(len, 13, 0));
  EXPECT_EQ(len, 4);
}

TEST_F(Tracker, QuotesAndCommentsExcludeEachOther) {
  Track("COMMENT /* */\nMULTILINECOMMENT 1\nMULTILINESTRING 1", {"/* it's */ x = \"a /* b\";"});
  EXPECT_EQ(States(), (V{"/*:1", "':-1", "*/:1", "\":1", "/*:0", "\":1"}));
  EXPECT_EQ(Line(0), "CCCCCCCCCC.n...SSSSSSSS.");
  int32_t len = 0;
  EXPECT_TRUE(Rec.Tracker->StringStateAt(len, 15, 0));
  EXPECT_EQ(len, 8);
  EXPECT_FALSE(Rec.Tracker->StringStateAt(len, 5, 0)) << "the quote inside the comment opens no string";
}

TEST_F(Tracker, CommentsAndStringsOverLines) {
  Track("COMMENT /* */\nMULTILINECOMMENT 1\nMULTILINESTRING 1\nSTRINGFLAGS 1",
        {"x /* start", "inside", "end */ y", "s = \"one", "two \\\" more", "three\" + 1"});
  EXPECT_EQ(Line(0), "n.CCCCCCCC");
  EXPECT_EQ(Line(1), "CCCCCC");
  EXPECT_EQ(Line(2), "CCCCCC.n");
  EXPECT_EQ(Line(3), "n...SSSS");
  EXPECT_EQ(Line(4), "SSSSSSSSSSS") << "the escaped quote does not close the string";
  EXPECT_EQ(Line(5), "SSSSSS...N");
  // Without strings over lines a quote closes nothing on the next line.
  Track("COMMENT /* */\nMULTILINECOMMENT 1", {"s = \"one", "two\" x"});
  EXPECT_EQ(Line(1), "nnnSSS");
}

TEST_F(Tracker, DeletingTheLineOfAStartEndsTheComment) {
  Track("COMMENT /* */\nMULTILINECOMMENT 1", {"x /* start", "inside", "end */ y"});
  EXPECT_EQ(Line(1), "CCCCCC");
  Rec.Tracker->DeleteLineScan(0);
  Lines_.erase(Lines_.begin());
  EXPECT_EQ(Line(0), "nnnnnn");
  EXPECT_EQ(Line(1), "nnn....n");
  // Inserting it again brings the comment back.
  Lines_.insert(Lines_.begin() + 1, "/*");
  Rec.Tracker->InsertLineScan(Lines_[1], 1, *Rec.Delimiters, true, false);
  EXPECT_EQ(Line(2), "CCCCCC.n");
}

TEST_F(Tracker, AStrayEndIsRecordedOnlyWhileEditing) {
  Track("COMMENT /* */\nMULTILINECOMMENT 1", {"a */ b", "/* c */"});
  EXPECT_EQ(States(), (V{"/*:1", "*/:1"}));
  Rec.Tracker->ScanLine("a */ b", 6, 0, *Rec.Delimiters, true, false);
  EXPECT_EQ(States(), (V{"*/:0", "/*:1", "*/:1"}));
  EXPECT_EQ(Line(0), "n....n");
}

TEST_F(Tracker, ALineCommentHidesTheStartsAfterIt) {
  Track("COMMENT /* */\nCOMMENTSTRING //\nMULTILINECOMMENT 1\nMULTILINESTRING 1",
        {"// a /* b ' c", "x /* // y */", "z"});
  // The quote after the marker is recorded all the same; the start after
  // it is not, so the pair on the next line lies inside that string.
  EXPECT_EQ(States(), (V{"':1", "/*:0", "*/:0"}));
  // Once something is recorded on the line, the marker hides nothing.
  Rec.Tracker->ScanLine("/* // */ x", 10, 0, *Rec.Delimiters, true, false);
  EXPECT_EQ(States(), (V{"/*:1", "*/:1", "/*:1", "*/:1"}));
}

TEST_F(Tracker, GroupsAbove15AreNotCounted) {
  uint8_t column = 0;
  TDelimiterCollection d(&column);
  for (char c = 'a'; c <= 'q'; ++c) d.AddDelimiter(kDelimLine, std::string{'<', c, '\r', c, '>'});
  ASSERT_EQ(d.NextGroup, 17);
  TMultiLineTracker t(1, false, &column);
  t.ScanLine("b> q>", 5, 0, d, false, true);
  ASSERT_EQ(t.Count, 1);
  EXPECT_EQ(t.OccurrenceAt(0)->Text.str(), "q>");
  d.Done(false);
  t.Done(false);
}

// Edits applied to a text and to its tracker; after each batch the
// tracker answers as one built afresh from the text does.
TEST_F(Tracker, EditsAnswerAsAFreshScan) {
  constexpr std::string_view definition =
      "FILES *.C\nCOMMENT /* */, (* *)\nCOMMENTSTRING //\nMULTILINECOMMENT 2\nMULTILINESTRING 1\nSTRINGFLAGS 1\n";
  Load(definition);
  std::mt19937 rng(1949);
  static constexpr std::string_view kPieces[] = {"a", " ", "/*", "*/", "(*", "*)", "//", "\"", "'", "\\", "xy"};
  const auto randomLine = [&] {
    std::string s;
    for (int n = std::uniform_int_distribution<int>(0, 8)(rng); n > 0; --n)
      s += kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(rng)];
    return s;
  };
  std::vector<std::string> text;
  const auto pick = [&](int32_t Extra) {
    return std::uniform_int_distribution<int32_t>(0, static_cast<int32_t>(text.size()) - 1 + Extra)(rng);
  };
  for (int batch = 0; batch < 12; ++batch) {
    for (int step = 0; step < 15; ++step) {
      const int kind = text.empty() ? 0 : std::uniform_int_distribution<int>(0, 2)(rng);
      if (kind == 0) {
        const int32_t at = pick(1);
        text.insert(text.begin() + at, randomLine());
        Rec.Tracker->InsertLineScan(text[static_cast<std::size_t>(at)], at, *Rec.Delimiters, true, false);
      } else if (kind == 1) {
        const int32_t at = pick(0);
        text.erase(text.begin() + at);
        Rec.Tracker->DeleteLineScan(at);
      } else {
        const int32_t at = pick(0);
        std::string& s = text[static_cast<std::size_t>(at)];
        s = randomLine();
        Rec.Tracker->ScanLine(s, static_cast<int32_t>(s.size()), at, *Rec.Delimiters, true, false);
      }
    }
    THighlightRec fresh;
    ASSERT_TRUE(LoadHighlight(Define(definition), "a.c", fresh, nullptr, nullptr, {}));
    for (int32_t y = 0; y < static_cast<int32_t>(text.size()); ++y)
      fresh.Tracker->InsertLineScan(text[static_cast<std::size_t>(y)], y, *fresh.Delimiters, true, false);
    for (int32_t y = 0; y < static_cast<int32_t>(text.size()); ++y)
      for (int32_t x = 0; x <= static_cast<int32_t>(text[static_cast<std::size_t>(y)].size()); ++x) {
        int32_t a = 0, b = 0;
        ASSERT_EQ(Rec.Tracker->CommentStateAt(a, x, y), fresh.Tracker->CommentStateAt(b, x, y)) << y << "," << x;
        ASSERT_EQ(a, b) << y << "," << x;
        ASSERT_EQ(Rec.Tracker->StringStateAt(a, x, y), fresh.Tracker->StringStateAt(b, x, y)) << y << "," << x;
        ASSERT_EQ(a, b) << y << "," << x;
      }
    FreeHighlight(fresh);
  }
}

}  // namespace
}  // namespace qor
