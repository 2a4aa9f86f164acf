/*
 * Pins down single-byte case conversion: first the two lookup tables as they start out, then as
 * BuildCaseTables rebuilds them from the UpCaseTbl array, then the string routines and comparisons
 * built around them. The tables and UpCaseTbl are shared state, so a test that edits them relies
 * on the reset hook to bring back the built-in contents for the others.
 */
#include <gtest/gtest.h>

#include "core/strings.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

// The comma expression registers the hook during static initialization; the constant exists only
// to give that call a place to run.
const bool kReset = (test::OnEachTest([] { ResetCaseTables(); }), true);

TEST(CaseTables, BuiltInPairsAsciiAndCyrillic) {
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(UpCaseChar(static_cast<char>('a' + i)), 'A' + i);
    EXPECT_EQ(LoCaseChar(static_cast<char>('A' + i)), 'a' + i);
  }
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(UpCaseTable[0xA0 + i], 0x80 + i);
    EXPECT_EQ(UpCaseTable[0xE0 + i], 0x90 + i);
    EXPECT_EQ(LoCaseTable[0x80 + i], 0xA0 + i);
    EXPECT_EQ(LoCaseTable[0x90 + i], 0xE0 + i);
  }
  EXPECT_EQ(UpCaseTable[0xF1], 0xF0);
  EXPECT_EQ(LoCaseTable[0xF0], 0xF1);
  // Box-drawing characters and the rest of the upper half have no case.
  for (int c : {0xB0, 0xC4, 0xDB, 0xF2, 0xFF}) {
    EXPECT_EQ(UpCaseTable[c], c);
    EXPECT_EQ(LoCaseTable[c], c);
  }
}

TEST(CaseTables, BuildFromDefaultNationalTableDropsYo) {
  // Rebuilding is not neutral even with UpCaseTbl untouched: 0xF1 and 0xF0 lose the pairing the
  // built-in tables give them and map to themselves.
  BuildCaseTables();
  EXPECT_EQ(UpCaseChar('\xF1'), '\xF1');
  EXPECT_EQ(LoCaseChar('\xF0'), '\xF0');
  EXPECT_EQ(UpCaseChar('\xA5'), '\x85');
  EXPECT_EQ(LoCaseChar('\x9F'), '\xEF');
  EXPECT_EQ(UpCaseChar('q'), 'Q');  // the lower half is never touched
}

TEST(CaseTables, BuildFromConfiguredTable) {
  // UpCaseTbl starts at byte 0x80, so 0xF1 sits at index 0x71. The rebuild derives lower-casing
  // from these entries, but only for capitals in the upper half: 0xF2 gains 0xF3, while 'U' keeps
  // 'u' and does not turn into 0xF7.
  UpCaseTbl[0xF1 - 0x80] = 0xF0;
  UpCaseTbl[0xF3 - 0x80] = 0xF2;
  UpCaseTbl[0xF7 - 0x80] = 'U';  // a small letter with a plain ASCII capital
  BuildCaseTables();
  EXPECT_EQ(UpCaseChar('\xF3'), '\xF2');
  EXPECT_EQ(LoCaseChar('\xF2'), '\xF3');
  EXPECT_EQ(LoCaseChar('\xF0'), '\xF1');
  EXPECT_EQ(UpCaseChar('\xF7'), 'U');
  EXPECT_EQ(LoCaseChar('\xF7'), '\xF7');
  EXPECT_EQ(LoCaseChar('U'), 'u');
}

TEST(WordDelimitersSet, ExactMembers) {
  std::string members;
  for (int c = 0; c < 256; ++c)
    if (WordDelimiters.Has(static_cast<uint8_t>(c))) members += static_cast<char>(c);
  // The loop gathers members in byte order, so the literal has to be in that order too.
  EXPECT_EQ(members, std::string("\t\n\f\r\x1A !\"#$%&'()*+,-./:;<=>?[\\]^`{|}"));
}

TEST(CaseRoutines, Conversions) {
  const std::string cyr = "\xA0\xAF\xE0\xEF\xF1 z";  // а п р я ё
  EXPECT_EQ(UpStrAnsi(cyr), "\x80\x8F\x90\x9F\xF0 Z");
  EXPECT_EQ(LoStrAnsi("\x80\x8F\x90\x9F\xF0 Z"), cyr);
  EXPECT_EQ(UpStr("abc\xA1"), "ABC\x81");
  EXPECT_EQ(LoStr("ABC\x81"), "abc\xA1");
  EXPECT_EQ(UpCaseLatin("ab\xA1"), "AB\xA1");
  // Without the tables, so even a rebuilt table does not change it.
  UpCaseTbl[0xA1 - 0x80] = 0xA1;
  BuildCaseTables();
  EXPECT_EQ(UpCaseCyrAnsi("az\xA1\xE5\xF1"), "AZ\x81\x95\xF1");
  EXPECT_EQ(ToggleCaseAnsi("aB1\x80"), "Ab1\xA0");
  EXPECT_EQ(ToggleCaseChar('a'), 'A');
  EXPECT_EQ(ToggleCaseChar('1'), '1');
  String s("hello");
  UpCaseStrVar(s);
  EXPECT_EQ(s, "HELLO");
  ShortStr<8> small("MiXeD");
  LoCaseStrVar(small);
  EXPECT_EQ(small, "mixed");
}

TEST(CaseRoutines, CapitalizeWordsAndMixedCase) {
  EXPECT_EQ(CapitalizeWordsAnsi("hELLO wORLD"), "Hello World");
  // Digits end a run of letters.
  EXPECT_EQ(CapitalizeWordsAnsi("1st-class x2y"), "1St-Class X2Y");
  EXPECT_EQ(CapitalizeWordsAnsi("\x8F\x90\x88\x82\x85\x92 \xAC\xA8\xE0"),
            "\x8F\xE0\xA8\xA2\xA5\xE2 \x8C\xA8\xE0");
  EXPECT_EQ(CapitalizeWordsAnsi(""), "");
  EXPECT_TRUE(IsMixedCase("Ab"));
  EXPECT_FALSE(IsMixedCase("AB1"));
  EXPECT_FALSE(IsMixedCase("ab1"));
  EXPECT_FALSE(IsMixedCase("12"));
  EXPECT_FALSE(IsMixedCase(""));
}

TEST(Compare, CompareStrAnsi) {
  // Expect is the exact result, not just its sign: the difference of the first unequal bytes, else
  // of the lengths. Folding goes to capitals, which decides the order around the underscore: '_' -
  // 'A' is 30, but '_' - 'a' would be -2.
  struct Case {
    std::string_view A, B;
    bool IgnoreCase;
    int32_t Expect;
  } cases[] = {
      {"abc", "abc", false, 0},         {"abc", "abd", false, 'c' - 'd'}, {"abc", "ab", false, 1},
      {"", "abc", false, -3},           {"abc", "ABC", false, 'a' - 'A'}, {"abc", "ABC", true, 0},
      {"abc", "ABD", true, 'C' - 'D'},  {"\xA0", "\x80", true, 0},  // Cyrillic through the table
      {"\xFF", "a", false, 0xFF - 'a'},                             // bytes compare unsigned
      {"a_", "aa", true, '_' - 'A'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareStrAnsi(c.A, c.B, c.IgnoreCase), c.Expect) << c.A << " / " << c.B;
}

TEST(Compare, CompareMem) {
  EXPECT_TRUE(CompareMem("abc", "abd", 2));
  EXPECT_FALSE(CompareMem("abc", "abd", 3));
  EXPECT_TRUE(CompareMem(nullptr, nullptr, 0));
}

}  // namespace
}  // namespace qor
