// The multi-line tracker: nesting states, strings against comments, the
// full scan after loading against the scans while editing, line inserts
// and deletes, and the colours of lines inside a comment or a string that
// began above them.
#include <gtest/gtest.h>

#include <array>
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

// A definition of comment and quote delimiters drawn at random: pairs,
// line and column markers of letters and of punctuation, sometimes more
// first characters than the scan compares at once, in both cases.
std::string RandomDelimiters(std::mt19937& Rng, bool CaseSensitive) {
  const auto chance = [&](int Percent) { return std::uniform_int_distribution<int>(0, 99)(Rng) < Percent; };
  const auto number = [&](int From, int To) {
    return std::to_string(std::uniform_int_distribution<int>(From, To)(Rng));
  };
  const auto some = [&](const std::vector<std::string_view>& Pool, std::string_view Glue) {
    std::string out;
    for (std::string_view item : Pool)
      if (chance(40)) out += (out.empty() ? "" : std::string(Glue)) + std::string(item);
    return out.empty() ? std::string(Pool.front()) : out;
  };
  std::string d = "GENERALFLAGS " + std::to_string((CaseSensitive ? 1 : 0) | (chance(15) ? 8 : 0)) +
                  "\nSTRINGFLAGS " + number(0, 127) + "\nMULTILINECOMMENT " + number(1, 2) + "\n";
  if (chance(50)) d += "MULTILINESTRING 1\n";
  d += "COMMENT " + some({"/* */", "(* *)", "{ }", "<!-- -->", "BEGIN END", "% %"}, ", ") + "\n";
  if (chance(60))
    d += "COMMENTSTRING " + some({"//", "--", "REM", "#", "!", "a", "b", "c", "d", "e", "f"}, ",") + "\n";
  if (chance(25)) d += "COMMENTSTART " + some({"*", "C"}, ",") + "\nCOMMENTSTARTPOS " + number(0, 2) + "\n";
  return d;
}

std::string RandomDelimitedLine(std::mt19937& Rng) {
  static constexpr std::string_view kPieces[] = {"/*",    "*/",    "(*",  "*)",  "{",  "}",  "<!--", "-->",
                                                 "BEGIN", "begin", "END", "end", "%",  "//", "--",   "REM",
                                                 "rem",   "#",     "!",   "'",   "\"", "\\", "x",    " ",
                                                 "  ",    "*",     "C",   "a",   "B",  "e",  "F",    "<"};
  std::string s;
  const int len = std::uniform_int_distribution<int>(0, 4)(Rng) == 0 ? 200 : 40;
  for (int n = std::uniform_int_distribution<int>(0, len)(Rng); n > 0; n -= 2)
    s += kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(Rng)];
  return s;
}

// The occurrences of one line as the step-by-step walk of FindDelimiter
// records them: "text@column" for a pair's start, "text<column" for its
// end, "text'column" for a quote.
std::vector<std::string> WalkLine(TDelimiterCollection& D, std::string_view S, uint8_t CommentStartPos,
                                  std::array<int32_t, TMultiLineTracker::kCountedGroups>* Depths) {
  std::vector<std::string> out;
  const auto len = static_cast<int32_t>(S.size());
  D.SetText(S.data(), len);
  bool recorded = false, commented = false;
  int32_t index = 0;
  for (int32_t column = 0, skip = 0; len - column > skip;) {
    column += skip;
    if (!D.FindDelimiter(skip, index)) {
      skip = 1;
      continue;
    }
    skip = 0;
    const TDelimiter& d = *D.DelimiterAt(index);
    const std::string at = std::to_string(column);
    column += d.Len;
    if (d.Kind == kDelimLine) {
      if (!recorded) commented = true;
    } else if (d.Kind == kDelimColumn) {
      if (column - d.Len == CommentStartPos) commented = true;
    } else if (d.IsQuote()) {
      if (d.Escapable() && column - d.Len > 0 && S[column - d.Len - 1] == '\\') continue;
      out.push_back(d.Text.str() + "'" + at);
      recorded = true;
    } else if (!(commented && d.IsStart)) {
      if (Depths && d.Group < TMultiLineTracker::kCountedGroups) {
        int32_t& open = (*Depths)[d.Group];
        if (!d.IsStart && open <= 0) continue;
        open += d.IsStart ? 1 : -1;
      }
      out.push_back(d.Text.str() + (d.IsStart ? "@" : "<") + at);
      recorded = true;
    }
  }
  return out;
}

std::vector<std::string> TrackedLine(TMultiLineTracker& T, int32_t Line) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < T.Count; ++i) {
    const TOccurrence& o = T.Occ(i);
    if (o.Line == Line)
      out.push_back(o.Text.str() + (o.IsQuote ? "'" : o.IsStart ? "@" : "<") + std::to_string(o.Column));
  }
  return out;
}

// The scan passes over the characters that begin no delimiter many at a
// time; it records what the walk from character to character records,
// after loading (depth counted) and while editing.
TEST_F(Tracker, TheScanRecordsWhatAWalkRecords) {
  std::mt19937 rng(7124);
  for (int round = 0; round < 40; ++round) {
    const std::string definition = RandomDelimiters(rng, round % 2 == 0);
    SCOPED_TRACE(definition);
    std::vector<std::string> lines;
    for (int i = 0; i < 25; ++i) lines.push_back(RandomDelimitedLine(rng));
    Track(definition, lines);
    std::array<int32_t, TMultiLineTracker::kCountedGroups> depths{};
    for (int32_t y = 0; y < static_cast<int32_t>(lines.size()); ++y) {
      const std::string& line = lines[static_cast<std::size_t>(y)];
      ASSERT_EQ(TrackedLine(*Rec.Tracker, y), WalkLine(*Rec.Delimiters, line, Rec.CommentStartPos, &depths))
          << "loaded line " << y << ": " << line;
      Rec.Tracker->ScanLine(line, static_cast<int32_t>(line.size()), y, *Rec.Delimiters, true, false);
      ASSERT_EQ(TrackedLine(*Rec.Tracker, y), WalkLine(*Rec.Delimiters, line, Rec.CommentStartPos, nullptr))
          << "edited line " << y << ": " << line;
    }
  }
}

// The colouring asks once how far no comment or string lies around a
// token's start; every position before that answer is outside both, the
// position answered itself inside one, also after edits.
TEST_F(Tracker, QuietStretchesAgreeWithTheQueries) {
  std::mt19937 rng(7122);
  for (int round = 0; round < 30; ++round) {
    const std::string definition = RandomDelimiters(rng, round % 2 == 0);
    SCOPED_TRACE(definition);
    std::vector<std::string> lines;
    for (int i = 0; i < 20; ++i) lines.push_back(RandomDelimitedLine(rng));
    Track(definition, lines);
    for (int edit = 0; edit < 2; ++edit) {
      const bool strings = Rec.Tracker->StringsSpanLines && !(Rec.GeneralFlags & kHgNoStrings);
      for (int32_t y = 0; y < static_cast<int32_t>(lines.size()); ++y) {
        const auto len = static_cast<int32_t>(lines[static_cast<std::size_t>(y)].size());
        for (int32_t x = 0; x <= len; ++x) {
          const int32_t until = Rec.Tracker->OutsideUntil(y, x, true, strings);
          int32_t n = 0;
          const auto inside = [&](int32_t X) {
            return Rec.Tracker->CommentStateAt(n, X, y) || (strings && Rec.Tracker->StringStateAt(n, X, y));
          };
          ASSERT_GE(until, x);
          if (until == x) {
            ASSERT_TRUE(inside(x)) << y << "," << x;
          }
          for (int32_t z = x; z < until && z <= len; ++z)
            ASSERT_FALSE(inside(z)) << y << "," << z << " before " << until;
        }
      }
      // Rewritten, inserted and deleted lines.
      for (int k = 0; k < 6; ++k) {
        const auto at =
            std::uniform_int_distribution<int32_t>(0, static_cast<int32_t>(lines.size()) - 1)(rng);
        std::string& s = lines[static_cast<std::size_t>(at)];
        s = RandomDelimitedLine(rng);
        Rec.Tracker->ScanLine(s, static_cast<int32_t>(s.size()), at, *Rec.Delimiters, true, false);
      }
      lines.insert(lines.begin() + 3, RandomDelimitedLine(rng));
      Rec.Tracker->InsertLineScan(lines[3], 3, *Rec.Delimiters, true, false);
      lines.erase(lines.begin() + 7);
      Rec.Tracker->DeleteLineScan(7);
    }
  }
}

}  // namespace
}  // namespace qor
