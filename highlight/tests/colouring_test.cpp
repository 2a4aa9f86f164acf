// The colours of one line: the recognisers, their ties and word
// boundaries, the visible window, and the shortcuts the colouring takes
// (runs of word characters passed over at once, scans cut short beyond
// the window), which must not change a single cell.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "highlight/colouring.h"
#include "highlight/tests/hglkit.h"

namespace qor {
namespace {

using test::HighlightFixture;

TEST_F(HighlightFixture, TokensOfOneLine) {
  struct Case {
    std::string_view Definition;
    std::string_view Line;
    std::string_view Expect;
  } cases[] = {
      // A keyword starts and ends at a word boundary.
      {"KEYWORDS1 END", "END End end ending _end", "KKK.KKK.KKK.nnnnnn.nnnn"},
      {"GENERALFLAGS 16", "0x1Fz 0x1F;", "nnnnn.NNNN."},
      {"GENERALFLAGS 64", "1.5E+3 1. 1E", "NNNNNN.N..nn"},
      {"GENERALFLAGS 192", ".5 x.5", "NN.n.N"},
      {"GENERALFLAGS 272", "10UL 0x1Fu 5LL", "NNNN.NNNNN.nnn"},
      {"GENERALFLAGS 34", "$FF 12", ".nn.nn"},
      {"GENERALFLAGS 32", "$FF 12", "NNN.NN"},
      {"HEXNUMFLAGS 1", "0FFH FFH", "NNNN.nnn"},
      {"HEXNUMFLAGS 16", "H'FF' H'FF", "NNNNN.nSSS"},
      {"HEXNUMFLAGS 8", "H'FF", "NNNN"},
      {"BINNUMFLAGS 2\nOCTQNUMFLAGS 1", "&B101 17Q 19Q", "NNNNN.NNN.nnn"},
      // Escapes inside strings.
      {"STRINGFLAGS 1", "\"a\\\"b\" x", "SSSSSS.n"},
      {"STRINGFLAGS 0", "\"a\\\"b\" x", "SSSSnSSS"},
      {"STRINGFLAGS 2", "'a\\'b' \\'", "SSSSSS..S"},
      {"STRINGFLAGS 4", "'a'#13#10'b';", "SSSSSSSSSSSS."},
      {"STRINGFLAGS 4", "# x", "..n"},
      {"STRINGFLAGS 16", "15C 19C", "SSS.nnn"},
      {"STRINGFLAGS 8", "^M^a", "SSSS"},
      {"STRINGFLAGS 136", "^M ^Mx", "SS..nn"},
      {"STRINGFLAGS 96", "'a' \"b\"", ".n...n."},
      {"GENERALFLAGS 8", "'a'", ".n."},
      // A comment marker inside a string, a quote inside a comment.
      {"COMMENT /* */", "\"/* x\" y", "SSSSSS.n"},
      {"COMMENTSTRING //", "x // it's", "n.CCCCCCC"},
      {"COMMENT /* */\nGENERALFLAGS 64", "1/* 2 */3", "NCCCCCCCN"},
      {"COMMENT (* *)", "(* a (* b *) c *) d", "CCCCCCCCCCCCCCCCC.n"},
      {"COMMENTSTART *\nCOMMENTSTARTPOS 2", "a * b", "n.CCC"},
      {"COMMENTSTART *\nCOMMENTSTARTPOS 3", "a * b", "n...n"},
      // Blanks between tokens are symbols; leading ones stay normal.
      {"", "  a + b", "nnn...n"},
      {"GENERALFLAGS 4", "  a + b", "nnnnnnn"},
      // With rules the indentation is a token too, and an empty match
      // stops nothing.
      {"REGKEYWORDS1 x*\nGENERALFLAGS 0", "  12 xx", "..NN.KK"},
      {"REGKEYWORDS1 [0-9]+[a-z]", "9z 9", "KK.N"},
      // Keywords in the colours they were given.
      {"KEYWORDS COLOR COMMENT rem", "rem x", "CCC.n"},
      {"COLORKEYWORDS yes", "LightRed/Blue yellow", "<1C><1C><1C><1C><1C><1C><1C><1C><1C><1C><1C><1C><1C>.<0E><0E><0E><0E><0E><0E>"},
      {"GENERALFLAGS 1\nKEYWORDS1 End", "END End", "nnn.KKK"},
  };
  for (const Case& c : cases) {
    Load("FILES *.C\n" + std::string(c.Definition) + "\n");
    EXPECT_EQ(Colour(c.Line), c.Expect) << c.Definition << " | " << c.Line;
  }
}

TEST_F(HighlightFixture, TheVisibleWindow) {
  Load("FILES *.C\nCOMMENT /* */\nKEYWORDS1 int\n");
  // A token that starts left of First is painted from cell 0.
  EXPECT_EQ(Colour("/* abc */ x", 3, 5), "CCCCC");
  EXPECT_EQ(Colour("int x; /* c */", 1, 4), "KK.n");
  // A line shorter than First draws nothing.
  EXPECT_EQ(Colour("int", 5, 3), "nnn");
  // The window ends where the line ends; the cell after the width is
  // never written.
  EXPECT_EQ(Colour("int", 0, 6), "KKKnnn");
  EXPECT_EQ(Colour("x = int", 4, 2), "KK");
  // A whole-line comment at column 0 colours the cells to the width.
  Load("FILES *.C\nCOMMENTSTRING ;\n");
  EXPECT_EQ(Colour("; note", 2, 3), "CCC");
  EXPECT_EQ(Colour("   ", 0, 3), "nnn");
}

// A comment that runs on far beyond the window is not followed to its end;
// a rule that is longer still must win all the same.
TEST_F(HighlightFixture, ATokenBeyondTheScanIsMeasuredWhenItMatters) {
  const std::string line = "/*" + std::string(600, 'a') + "*/" + std::string(300, 'b');
  Load("FILES *.C\nGENERALFLAGS 1\nCOMMENT /* */\nREGKEYWORDS1 /\\*a+\\*/b+\n");
  EXPECT_EQ(Colour(line, 0, 10), "KKKKKKKKKK");
  Load("FILES *.C\nGENERALFLAGS 1\nCOMMENT /* */\nREGKEYWORDS1 /\\*a+\n");
  EXPECT_EQ(Colour(line, 0, 10), "CCCCCCCCCC");
  EXPECT_EQ(Colour(line, 603, 4), "Cnnn");
}

// Lines of a small alphabet that holds every kind of token.
std::string RandomLine(std::mt19937& Rng, int32_t MaxLen) {
  static constexpr std::string_view kPieces[] = {"int", "x", " ", "  ", "/*", "*/", "//", "\"", "'", "\\", "12",
                                                 "0x1F", "1.5", "e", "#13", "(", ")", ";", "intx", "_", "INT", "\t"};
  std::string s;
  const int32_t len = std::uniform_int_distribution<int32_t>(0, MaxLen)(Rng);
  while (static_cast<int32_t>(s.size()) < len)
    s += kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(Rng)];
  return s;
}

// Every line coloured three ways: whole, in narrow windows, and whole
// asking every recogniser at every token (no character kinds); the cells
// agree.
void ExpectShortcutsChangeNothing(THighlightRec& Rec, const std::vector<std::string>& Lines, std::mt19937& Rng) {
  const std::array<uint8_t, 256> kinds = Rec.CharKinds;
  for (int32_t y = 0; y < static_cast<int32_t>(Lines.size()); ++y) {
    const std::string& line = Lines[static_cast<std::size_t>(y)];
    const auto len = static_cast<int32_t>(line.size());
    const auto render = [&](int32_t First, int32_t Width) {
      std::vector<THighlightCell> cells(static_cast<std::size_t>(Width), THighlightCell(test::kNormal << 8));
      HighlightLine(cells.data(), y, First, Width, len, line, Rec);
      return cells;
    };
    const std::vector<THighlightCell> whole = render(0, len + 1);
    Rec.CharKinds = AnyCharKinds();
    EXPECT_EQ(render(0, len + 1), whole) << line;
    Rec.CharKinds = kinds;
    for (int32_t k = 0; k < 4 && len > 0; ++k) {
      const int32_t first = std::uniform_int_distribution<int32_t>(0, len - 1)(Rng);
      const int32_t width = std::uniform_int_distribution<int32_t>(1, 12)(Rng);
      const std::vector<THighlightCell> part = render(first, width);
      for (int32_t i = 0; i < width && first + i <= len; ++i)
        ASSERT_EQ(part[static_cast<std::size_t>(i)], whole[static_cast<std::size_t>(first + i)])
            << line << " at " << first + i << " in the window from " << first;
    }
  }
}

TEST_F(HighlightFixture, ShortcutsChangeNoCell) {
  std::mt19937 rng(49);
  for (std::string_view definition :
       {"GENERALFLAGS 81\nCOMMENT /* */\nCOMMENTSTRING //\nKEYWORDS1 int\nSTRINGFLAGS 5",
        "COMMENT /* */\nKEYWORDS1 int\nSTRINGFLAGS 1\nMULTILINECOMMENT 2\nMULTILINESTRING 1",
        "COMMENT /* */\nMULTILINECOMMENT 1\nGENERALFLAGS 64"}) {
    Load("FILES *.C\n" + std::string(definition) + "\n");
    std::vector<std::string> lines;
    // Long lines make the scans beyond the window stop short.
    for (int i = 0; i < 120; ++i) lines.push_back(RandomLine(rng, i % 4 == 0 ? 900 : 60));
    TrackWholeText(Rec, static_cast<int32_t>(lines.size()), [&](int32_t I) { return std::string_view(lines[I]); });
    ExpectShortcutsChangeNothing(Rec, lines, rng);
  }
}

}  // namespace
}  // namespace qor
