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
  static constexpr std::string_view kPieces[] = {
      "int",   "x",    " ",  "  ",  "/*",   "*/",  "//",   "\"",   "'",   "\\",   "12",
      "0x1F",  "1.5",  "e",  "#13", "(",    ")",   ";",    "intx", "_",   "INT",  "\t",
      "a,b",   "(*",   "*)", "{",   "}",    "REM", "rem",  "R",    "15C", "^M",   "$FF",
      "&B101", "H'F'", "1E", "--",  "0FFH", "17Q", "10UL", "<<",   ">>",  "Blue", "LightRed/Blue",
      "int(",  "Int",  "if", "i1",  "ab1"};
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
    const std::vector<THighlightCell> literal = render(0, len + 1);
    EXPECT_EQ(literal, whole) << line << "\n"
                              << test::HighlightFixture::Classes(literal.data(), len) << "\n"
                              << test::HighlightFixture::Classes(whole.data(), len);
    Rec.CharKinds = kinds;
    for (int32_t k = 0; k < 4 && len > 0; ++k) {
      const int32_t first = std::uniform_int_distribution<int32_t>(0, len - 1)(Rng);
      const int32_t width = std::uniform_int_distribution<int32_t>(1, 12)(Rng);
      const std::vector<THighlightCell> part = render(first, width);
      // A line that is blank up to the column after the window draws
      // nothing there, though a comment from above colours its blanks.
      const auto looked = static_cast<std::size_t>(std::min(len, first + width + 1));
      const bool blank = line.find_first_not_of(" \t") >= looked;
      for (int32_t i = 0; i < width && first + i <= len; ++i)
        ASSERT_EQ(part[static_cast<std::size_t>(i)],
                  blank ? THighlightCell(test::kNormal << 8) : whole[static_cast<std::size_t>(first + i)])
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

// A definition of keys drawn at random, their pieces shared with the lines:
// keywords that hold separators or digits, comment markers that are
// letters or quotes, every number and string form, rules now and then.
std::string RandomDefinition(std::mt19937& Rng, bool CaseSensitive) {
  const auto chance = [&](int Percent) { return std::uniform_int_distribution<int>(0, 99)(Rng) < Percent; };
  const auto number = [&](int From, int To) {
    return std::to_string(std::uniform_int_distribution<int>(From, To)(Rng));
  };
  const auto pick = [&](const std::vector<std::string_view>& Pool) {
    return std::string(Pool[std::uniform_int_distribution<std::size_t>(0, Pool.size() - 1)(Rng)]);
  };
  uint32_t general = CaseSensitive ? 1 : 0;
  for (uint32_t bit = 2; bit <= 0x100; bit <<= 1)
    if (chance(35)) general |= bit;
  std::string d = "GENERALFLAGS " + std::to_string(general) + "\nSTRINGFLAGS " + number(0, 255) + "\n";
  for (std::string_view key : {"HEXNUMFLAGS ", "DECNUMFLAGS ", "OCTQNUMFLAGS ", "BINNUMFLAGS "})
    if (chance(25)) d += std::string(key) + number(1, 31) + "\n";
  static const std::vector<std::string_view> kWords = {
      "int", "INT", "x", "e", "intx", "if", "a\\,b", "int(", "1", "_", "12", "REM", "R", "Int", "i1", "ab1"};
  for (int group = 1; group <= 3; ++group)
    if (chance(60)) {
      d += "KEYWORDS" + std::to_string(group);
      for (int n = std::uniform_int_distribution<int>(1, 6)(Rng); n > 0; --n) d += " " + pick(kWords);
      d += "\n";
    }
  if (chance(60)) d += "COMMENT " + pick({"/* */", "(* *)", "{ }", "/* */, (* *)", "<< >>"}) + "\n";
  if (chance(50)) d += "COMMENTSTRING " + pick({"//", ";", "REM", "--", "'", "R"}) + "\n";
  if (chance(20)) d += "COMMENTSTART *\nCOMMENTSTARTPOS " + number(0, 3) + "\n";
  if (chance(50)) d += "MULTILINECOMMENT " + number(1, 2) + "\n";
  if (chance(30)) d += "MULTILINESTRING 1\n";
  if (chance(20)) d += "COLORKEYWORDS yes\n";
  if (chance(15)) d += "REGKEYWORDS1 " + pick({"[0-9]+x", "in+t", "x*", "/\\*a*", "#[0-9]+"}) + "\n";
  return d;
}

TEST_F(HighlightFixture, ShortcutsChangeNoCellOfRandomDefinitions) {
  std::mt19937 rng(4949);
  for (int round = 0; round < 48; ++round) {
    const std::string definition = RandomDefinition(rng, round % 2 == 0);
    Load("FILES *.C\n" + definition);
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i) lines.push_back(RandomLine(rng, i % 10 == 0 ? 700 : 50));
    TrackWholeText(Rec, static_cast<int32_t>(lines.size()),
                   [&](int32_t I) { return std::string_view(lines[I]); });
    SCOPED_TRACE(definition);
    ExpectShortcutsChangeNothing(Rec, lines, rng);
    if (HasFailure()) return;
  }
}

// Lines built around the 64 columns the scans for delimiters take at a
// time and the sixteen characters they compare at once: tokens across
// those edges, lines of about sixteen characters, and windows that start
// inside them or end a few cells after a token's start colour as the
// colouring that takes no shortcut does.
TEST_F(HighlightFixture, TheBlocksOfALineChangeNoCell) {
  const std::string pad62(62, 'x'), pad63 = " " + std::string(62, ' ');
  const std::vector<std::string> lines = {
      "if",
      "int x = 0;",
      "/* 15 chars */x",
      "\"sixteen chars\"",
      "int y = 1; // 17",
      "x/*",
      std::string(15, ' ') + "'",
      pad62 + " int volatile;",            // a keyword across column 64
      pad62 + "/* runs on */ int",         // a comment starting at 63
      pad63 + "\"a " + std::string(70, '.') + "\" int",  // a string from 64 to past 128
      std::string(63, ' ') + "x",          // blanks to the first block's end
      std::string(64, 'a') + " int",       // a word of the first block's length
      std::string(64, 'x') + "if int",     // a word going on into the second block
      std::string(63, 'x') + " if",        // a keyword at the second block's start
      pad62 + "0x1F 1.5e3 100UL 3;",       // numbers across the edge
      std::string(130, '/'),
      "for (int i = 0; i < 10; ++i) s += \"a\\\"b\" + 'c'; /* " + std::string(100, 'z') + " */ return",
  };
  for (std::string_view definition :
       {"GENERALFLAGS 337\nSTRINGFLAGS 3\nCOMMENT /* */\nCOMMENTSTRING //\nMULTILINECOMMENT 1\n"
        "KEYWORDS1 if int for return volatile\nKEYWORDS2 x",
        "GENERALFLAGS 336\nCOMMENT /* */\nKEYWORDS1 IF INT FOR\nSTRINGFLAGS 1"}) {
    Load("FILES *.C\n" + std::string(definition) + "\n");
    TrackWholeText(Rec, static_cast<int32_t>(lines.size()),
                   [&](int32_t I) { return std::string_view(lines[static_cast<std::size_t>(I)]); });
    const std::array<uint8_t, 256> kinds = Rec.CharKinds;
    for (int32_t y = 0; y < static_cast<int32_t>(lines.size()); ++y) {
      const std::string& line = lines[static_cast<std::size_t>(y)];
      const auto len = static_cast<int32_t>(line.size());
      for (const int32_t first : {0, 1, 13, 16, 60, 63, 64, 65, 127, 129}) {
        if (first > len) continue;
        for (const int32_t width : {1, 3, 7, 8, 9, 17, 70, 200}) {
          Rec.CharKinds = AnyCharKinds();
          const std::string literal = Colour(line, first, width, y);
          Rec.CharKinds = kinds;
          ASSERT_EQ(Colour(line, first, width, y), literal)
              << definition << "\nline " << y << ": " << line << "\nwindow from " << first << ", " << width
              << " wide";
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor
