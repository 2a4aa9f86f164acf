/*
 * Exercises the string library from heap cells and trimming up to word movement, list cutting and
 * file conversion, mostly through tables of input and expected output. Many routines come in two
 * forms, one for String, which holds at most 255 characters, and one for std::string, and the long
 * inputs check where the first cuts and the second does not. Positions in search results and
 * selections count from 1, with 0 for not found, while the word deletion and movement tests use a
 * cursor that counts the characters to its left. The case tables, delimiters, random source and
 * environment are global, so the hook resets them around the tests.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include "core/random.h"
#include "platform/environ.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] {
                       ResetCaseTables();
                       WordDelimiters = DefaultWordDelimiters();
                       SetRandomSource(nullptr);
                       os::SetEnvironment(nullptr);
                     }),
                     true);

TEST(HeapStr, NewDisposeAndSet) {
  EXPECT_EQ(NewStr(""), nullptr);
  EXPECT_EQ(PStrValue(nullptr), "");
  DisposeStr(nullptr);
  // Unlike NewStr, which answers null for empty text, this allocates a real cell that must be
  // disposed.
  PString e = NewStrKeepEmpty("");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->size(), 0u);
  DisposeStr(e);

  PString p = nullptr;
  // Trailing blanks and tabs are cut before storing, so the cell holds 3 characters. That is what
  // makes "xyz" below a same-length store, and what turns a text of blanks into a null pointer,
  // leaving nothing to dispose at the end.
  SetPStr("abc  \t", p);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(PStrView(p), "abc");
  const PString same = p;
  SetPStr("xyz", p);  // same length: overwritten in place
  EXPECT_EQ(p, same);
  EXPECT_EQ(PStrView(p), "xyz");
  SetPStr("longer", p);
  EXPECT_EQ(PStrView(p), "longer");
  SetPStr("   ", p);
  EXPECT_EQ(p, nullptr);
}

TEST(HeapStr, AnsiCells) {
  PAnsiStr a = NewAnsiStr("");
  PAnsiStr b = NewAnsiStr("");
  EXPECT_EQ(a, b);  // the one shared empty cell
  // Disposing of the shared cell through one pointer must leave it readable through the other.
  DisposeAnsiStr(a);
  EXPECT_EQ(PAnsiStrValue(b), "");
  PAnsiStr c = NewAnsiStr(std::string(300, 'x'));
  EXPECT_EQ(PAnsiStrValue(c).size(), 300u);
  c->clear();
  DisposeAnsiStr(c);  // an emptied cell is still freed (the leak check would see it)
  EXPECT_EQ(PAnsiStrValue(nullptr), "");
}

TEST(ChangeTextCase, WholeTextAndSelection) {
  // Pos and SelEnd are both inclusive: 7 to 11 covers "world". With SelEnd 0 the whole text is
  // changed, and Pos 0 counts as 1. Squeezing sees only the selection, so in "a  b  c" from 3 the
  // blank at 2 is not joined with the one at 3. Modes 0 and 11 lie outside the known range and
  // change nothing.
  struct Case {
    std::string_view S;
    int32_t Pos, SelEnd, Mode;
    std::string_view Expect;
  } cases[] = {
      {"hello World", 1, 0, kCaseUpper, "HELLO WORLD"},
      {"hello World", 1, 0, kCaseLower, "hello world"},
      {"hello wORLD", 1, 0, kCaseCapitalize, "Hello World"},
      {"hello wORLD", 1, 0, kCaseSentence, "Hello world"},
      {"Hello", 1, 0, kCaseToggle, "hELLO"},
      {"abc", 1, 0, kCaseReverse, "cba"},
      {"a   b \t c", 1, 0, kCaseSqueezeSpaces, "a b \t c"},
      {" a b ", 1, 0, kCaseDelSpaces, "ab"},
      {"a b 'c d' \"e ' f\" g", 1, 0, kCaseDelUnquotedSpaces, "ab'c d'\"e ' f\"g"},
      {"hello world", 7, 11, kCaseUpper, "hello WORLD"},
      {"hello world", 0, 3, kCaseUpper, "HELlo world"},
      {"a  b  c", 3, 7, kCaseSqueezeSpaces, "a  b c"},
      {"hello", 4, 2, kCaseUpper, "hello"},  // an empty selection
      {"hello", 1, 0, 0, "hello"},
      {"hello", 1, 0, 11, "hello"},
      {"", 1, 0, kCaseUpper, ""},
  };
  for (const auto& c : cases) {
    std::string r;
    ChangeTextCase(r, c.S, c.Pos, c.SelEnd, c.Mode, false);
    EXPECT_EQ(r, c.Expect) << c.S << " mode " << c.Mode;
  }
}

TEST(ChangeTextCase, WordOnly) {
  // Here Pos only picks the word, and the rest of the text must come through unchanged. A Pos
  // beyond the end picks the last word.
  struct Case {
    std::string_view S;
    int32_t Pos, Mode;
    std::string_view Expect;
  } cases[] = {
      {"one two three", 6, kCaseUpper, "one TWO three"},
      {"one two three", 5, kCaseUpper, "one TWO three"},  // the word's first character
      {"one two three", 4, kCaseUpper, "ONE two three"},  // a delimiter: the word before it
      {"one tWO three", 6, kCaseCapitalize, "one Two three"},
      {"one tWO three", 6, kCaseSentence, "one Two three"},
      {"one two three", 6, kCaseReverse, "one owt three"},
      {"one two", 99, kCaseUpper, "one TWO"},
      {"a  b", 2, kCaseSqueezeSpaces, "a  b"},  // 7-9 change nothing
  };
  for (const auto& c : cases) {
    std::string r;
    ChangeTextCase(r, c.S, c.Pos, 0, c.Mode, true);
    EXPECT_EQ(r, c.Expect) << c.S << " at " << c.Pos << " mode " << c.Mode;
  }
}

TEST(ChangeTextCase, RandomModesUseTheInjectedSource) {
  // Random(2) gives 0, 1, 0, 1 ...
  ScriptedRandom r({0, 0x80000000u});
  // The source is a local object that the library keeps using through this pointer, so it must be
  // unhooked before another test draws from it.
  SetRandomSource(&r);
  std::string out;
  ChangeTextCase(out, "abcd", 1, 0, kCaseRandom, false);
  EXPECT_EQ(out, "aBcD");
  // The draws have to start at 0 again. Starting at 1 would toggle 'a' and 'c' instead of 'B' and
  // 'D' and give "x ABCD".
  r.Seed(0);
  ChangeTextCase(out, "x aBcD", 3, 0, kCaseRandom, true);  // toggled on 1
  EXPECT_EQ(out, "x abcd");
}

TEST(Trim, ShortLongAndInPlace) {
  String s(" \t a b \t");
  Trim(s);
  EXPECT_EQ(s, "a b");
  s = "  x  ";
  TrimLeft(s);
  EXPECT_EQ(s, "x  ");
  TrimRight(s);
  EXPECT_EQ(s, "x");
  EXPECT_EQ(TrimAnsi("\t z \t"), "z");
  EXPECT_EQ(TrimLeftAnsi("  z "), "z ");
  EXPECT_EQ(TrimRightAnsi("  z "), "  z");
  // At 604 characters this is far beyond what a String can hold, so it covers the std::string path
  // on its own.
  std::string l = std::string(300, ' ') + "long" + std::string(300, '\t');
  TrimAnsiVar(l);
  EXPECT_EQ(l, "long");
  // TrimSpaces cuts blanks only and stops at the tab, while the Trim family takes both.
  EXPECT_EQ(TrimSpaces(" \tx\t "), "\tx\t");
  EXPECT_EQ(TrimChar("--a-b--", '-'), "a-b");
  EXPECT_EQ(TrimChar("----", '-'), "");
  EXPECT_EQ(DelBlanks(" a\tb c "), "abc");
  EXPECT_EQ(DelChar("a.b.c", '.'), "abc");
  s = "a1b2c3";
  DelCharsInSet(s, TCharSet{'1', '2', '3'});
  EXPECT_EQ(s, "abc");
  s = "";
  DelFirstChar(s);
  EXPECT_EQ(s, "");
  EXPECT_EQ(DelFirstCharAnsi("xy"), "y");
  s = "abcdef";
  TruncStr(s, 3);
  EXPECT_EQ(s, "abc");
  // A negative length counts as zero and empties the text.
  TruncStr(s, -1);
  EXPECT_EQ(s, "");
}

TEST(Fill, PadAndCenter) {
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  EXPECT_EQ(PadRight("abcde", 4), "abcde");
  EXPECT_EQ(PadRightCh("ab", '.', 5), "ab...");
  // Tildes do not count towards the width: "~O~k" shows 2 characters, so 2 blanks are added and
  // the result is 6 bytes long.
  EXPECT_EQ(PadRightTilde("~O~k", 4), "~O~k  ");
  EXPECT_EQ(PadRightTilde("Ok", 4), "Ok  ");
  EXPECT_EQ(PadLeft("7", 3), "  7");
  EXPECT_EQ(PadLeftChAnsi("7", '0', 3), "007");
  EXPECT_EQ(PadLeftChAnsi("1234", '0', 3), "1234");
  EXPECT_EQ(PadRight("x", 300).size(), 255u);
  String v("5");
  // The width comes before the fill character here, the reverse of PadLeftChAnsi. Both are plain
  // numbers to the compiler, so swapped arguments would still compile.
  PadLeftChVar(v, 2, '0');
  EXPECT_EQ(v, "05");
  // The text replaces the middle of the background: 10 - 2 leaves 4 characters on either side.
  // Text wider than the background is cut to its width.
  EXPECT_EQ(CenterOver("----------", "ab"), "----ab----");
  EXPECT_EQ(CenterOver("-----", "abc"), "-abc-");
  EXPECT_EQ(CenterOver("---", "abcdef"), "abc");
  EXPECT_EQ(StrOfCharAnsi('x', 3), "xxx");
  EXPECT_EQ(StrOfCharAnsi('x', -2), "");
  String full(std::string(255, 'a'));
  AddChar(full, 'b');
  EXPECT_EQ(full.size(), 255u);
  EXPECT_EQ(full.back(), 'a');
  String few("ab");
  AddChars(few, '-', 3);
  EXPECT_EQ(few, "ab---");
  uint16_t cells[3] = {};
  FillWord(cells, 3, 0x0720);
  EXPECT_EQ(cells[2], 0x0720);
}

TEST(Fill, CutMiddle) {
  const std::string path = "C:\\LONG\\DIRECTORY\\NAME.TXT";
  const std::string cut = CutMiddleAnsi(path, 20);
  // 20 places less 3 for the dots leave 17, or 8 for each end; the odd one goes unused, hence a
  // length of 19. At a width of 5 the text is simply cut, without dots.
  EXPECT_EQ(cut, "C:\\LONG\\...NAME.TXT");
  EXPECT_EQ(cut.size(), 19u);
  EXPECT_EQ(CutMiddleAnsi(path, 26), path);
  EXPECT_EQ(CutMiddleAnsi(path, 5), "C:\\LO");
  EXPECT_EQ(CutMiddleAnsi(path, -1), "");
}

TEST(Search, PositionsAndEmptyPatterns) {
  EXPECT_EQ(PosFrom("ab", "xabab", 1), 2);
  // The result counts from the start of the text, not from the starting position. A start below 1
  // is taken as 1.
  EXPECT_EQ(PosFrom("ab", "xabab", 3), 4);
  EXPECT_EQ(PosFrom("ab", "xabab", 5), 0);
  EXPECT_EQ(PosFrom("ab", "xabab", -4), 2);
  EXPECT_EQ(PosFrom("", "abc", 1), 0);
  EXPECT_EQ(LastPos("ab", "xabab"), 4);
  EXPECT_EQ(LastPosAnsi("q", "xabab"), 0);
  EXPECT_EQ(LastPos("", "abc"), 0);
  EXPECT_EQ(FindUnescapedChar("a\\;b;c", ';', 1, true, false), 5);
  EXPECT_EQ(FindUnescapedChar("a\\;b;c", ';', 1, false, false), 3);
  EXPECT_EQ(FindUnescapedChar("a\\\\;b", ';', 1, true, false), 0);  // one backslash is looked at
  // The last argument changes the answer for a missing character from 0 to the length plus one,
  // here 3 + 1, so a caller can treat the end of the text as a separator.
  EXPECT_EQ(FindUnescapedChar("abc", ';', 1, true, true), 4);
  EXPECT_EQ(FindUnescapedChar(";bc;", ';', 2, false, false), 4);
}

TEST(Replace, AllForwardRescanAndDelete) {
  std::string s = "banana";
  // Replacements are not searched again; otherwise the pattern inside its own replacement would
  // never run out.
  EXPECT_TRUE(ReplaceAllAnsi("a", "aa", s));
  EXPECT_EQ(s, "baanaanaa");
  String sh("banana");
  EXPECT_TRUE(ReplaceAll("an", "", sh));
  EXPECT_EQ(sh, "ba");
  EXPECT_FALSE(ReplaceAll("", "x", sh));
  EXPECT_FALSE(ReplaceAll("q", "x", sh));
  EXPECT_EQ(sh, "ba");
  String grow(std::string(200, 'a'));
  ReplaceAll("a", "bb", grow);
  EXPECT_EQ(grow, String(std::string(255, 'b')));

  EXPECT_EQ(ReplaceForwardAnsi("a", "x", "abca"), "xbca");
  EXPECT_EQ(ReplaceForwardAnsi("ab", "x", "abab"), "xx");
  EXPECT_EQ(ReplaceForwardAnsi("a", "x", ""), "");

  // Here each replacement is searched again together with its surroundings: "aaaa" shrinks to
  // "aaa", "aa" and then "a".
  EXPECT_EQ(ReplaceRescanAnsi("aaaa", "aa", "a"), "a");
  EXPECT_EQ(ReplaceRescanAnsi("a    b  c", "  ", " "), "a b c");
  EXPECT_EQ(ReplaceRescanAnsi("xaabby", "ab", ""), "xy");  // new occurrences to the left
  EXPECT_EQ(ReplaceRescanAnsi("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceRescanAnsi("aXa", "a", "aa"), "aaXaa");  // would never end: one pass

  String d("xaby");
  // Each match costs only its first character, not the whole pattern, so "xaby" becomes "xby".
  // With a pattern of two blanks this squeezes every run down to one.
  DelAllSub("ab", d);
  EXPECT_EQ(d, "xby");
  std::string b = "a   b    c";
  DelAllSubAnsi("  ", b);
  EXPECT_EQ(b, "a b c");
  DelAllSubAnsi(" ", b);
  EXPECT_EQ(b, "abc");
  DelAllSubAnsi("", b);
  EXPECT_EQ(b, "abc");

  EXPECT_EQ(ReplaceCharSet("a/b\\c", TCharSet{'/', '\\'}, '_'), "a_b_c");
  // An empty set does not mean no characters: blanks are replaced instead.
  EXPECT_EQ(ReplaceCharSet("a b c", TCharSet{}, '_'), "a_b_c");
}

TEST(Replace, RescanIsLinearOnLongText) {
  // Nothing here measures time. A method that moved the tail for each of the 199,999 replacements
  // would shift about 20 billion bytes, which would show only as a very long run.
  std::string big(200'000, ' ');
  big += 'x';
  EXPECT_EQ(ReplaceRescanAnsi(big, "  ", " "), " x");
}

TEST(Cut, TokensWordsAndLists) {
  String s("a,,b");
  // The position is purely an output, so its starting value does not matter. It tells where the
  // separator stood in the text before the cut: 2 in "a,,b", then 1 in ",b", then 0 once none is
  // left. Only this 0 tells the last token from an empty one in the middle.
  int32_t p = -1;
  EXPECT_EQ(CutToken(s, ',', p, false), "a");
  EXPECT_EQ(p, 2);
  EXPECT_EQ(CutToken(s, ',', p, false), "");
  EXPECT_EQ(p, 1);
  EXPECT_EQ(CutToken(s, ',', p, false), "b");
  EXPECT_EQ(p, 0);
  EXPECT_EQ(s, "");
  EXPECT_EQ(CutToken(s, ',', p, false), "");
  EXPECT_EQ(p, 0);

  s = "  copy   a.txt ";
  EXPECT_EQ(CutWord(s, p), "copy");
  EXPECT_EQ(CutWord(s, p), "a.txt");
  // The blank after "a.txt" does not count as a further word, so the position is already 0.
  EXPECT_EQ(p, 0);

  // Semicolon and comma both separate items, even mixed in one list.
  s = "a;b,c";
  EXPECT_EQ(CutListItem(s, p, false), "a");
  EXPECT_EQ(CutListItem(s, p, false), "b");
  EXPECT_EQ(CutListItem(s, p, false), "c");
  EXPECT_EQ(p, 0);
}

std::vector<std::string> AllItems(std::string_view List) {
  String s(List);
  std::vector<std::string> items;
  int32_t p = 1;
  // The position must start out nonzero for the first cut to happen. The guard keeps a variable
  // that refers to itself from hanging the test; results below 100 items show that the expansion
  // ended by itself.
  for (int guard = 0; p != 0 && guard < 100; ++guard) items.push_back(CutListItemEnv(s, p, true, true).str());
  return items;
}

TEST(Cut, ListItemsExpandVariables) {
  os::MapEnvironment env({{"PATH", "C:\\OS2; C:\\BIN"},
                          {"NESTED", "%PATH%;D:\\"},
                          {"EMPTY", ""},
                          {"SELF", "%SELF%"},
                          {"LOOP", "x;%LOOP%"},
                          {"PING", "%PONG%"},
                          {"PONG", "y;%PING%"},
                          {"DRIVE", "E:"}});
  os::SetEnvironment(&env);
  using V = std::vector<std::string>;
  // A variable's value is put back into the list and cut like the rest, so one item can yield
  // several. Nested variables are expanded in the same way, and the blank after the semicolon in
  // PATH is dropped.
  EXPECT_EQ(AllItems("%PATH%;A:\\"), (V{"C:\\OS2", "C:\\BIN", "A:\\"}));
  EXPECT_EQ(AllItems("%NESTED%"), (V{"C:\\OS2", "C:\\BIN", "D:\\"}));
  // An empty or unset variable still yields one empty item rather than vanishing from the list.
  EXPECT_EQ(AllItems("a;%EMPTY%;%UNSET%;b"), (V{"a", "", "", "b"}));
  EXPECT_EQ(AllItems("%%;%X"), (V{"%%", "%X"}));  // not %NAME% items
  EXPECT_EQ(AllItems("%DRIVE%x"), (V{"%DRIVE%x"}));
  // Variables that lead back to themselves end.
  EXPECT_EQ(AllItems("%SELF%;z"), (V{"", "z"}));
  EXPECT_EQ(AllItems("%LOOP%").front(), "x");
  EXPECT_LT(AllItems("%LOOP%").size(), 100u);
  EXPECT_LT(AllItems("%PING%;z").size(), 100u);
  EXPECT_EQ(AllItems("%PING%;z").back(), "z");
  // Without ExpandEnv an item stays as written.
  String s("%PATH%");
  int32_t p = 0;
  EXPECT_EQ(CutListItemEnv(s, p, true, false), "%PATH%");
}

TEST(Environment, ExpandAndGet) {
  os::MapEnvironment env({{"HOME", "C:\\HOME"}, {"SP", " a b "}});
  os::SetEnvironment(&env);
  // Percent signs are paired from left to right. In "%HOME%%HOME%" the second one closes the first
  // name, so the two in the middle are not read as an escaped percent sign.
  struct Case {
    std::string_view S, Expect;
  } cases[] = {
      {"%HOME%\\x", "C:\\HOME\\x"},
      {"a%%b", "a%b"},
      {"%UNSET%x", "x"},
      {"ab%HOME", "abHOME"},  // an unclosed % is dropped
      {"%H", "%H"},           // shorter than 3
      {"%HOME%%HOME%", "C:\\HOMEC:\\HOME"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandEnvVars(c.S), c.Expect) << c.S;
  EXPECT_EQ(GetEnvStr("SP", false), " a b ");
  // The flag removes every blank, including the one between the letters, not just those at the
  // ends.
  EXPECT_EQ(GetEnvStr("SP", true), "ab");
  EXPECT_EQ(GetEnvStr("NONE", true), "");
}

TEST(Quoted, Extract) {
  // A doubled quote inside stands for one quote, and text outside the quotes is ignored. A missing
  // closing quote lets the text run to the end. No quotes and an empty pair both give "", so the
  // result cannot tell them apart.
  EXPECT_EQ(ExtractQuoted("x \"a \"\"b\"\" c\" y"), "a \"b\" c");
  EXPECT_EQ(ExtractQuoted("\"open"), "open");
  EXPECT_EQ(ExtractQuoted("none"), "");
  EXPECT_EQ(ExtractQuoted("\"\""), "");
}

TEST(Words, GetWordBounds) {
  // The set lists the characters that form a word, not the delimiters between words.
  const TCharSet word = [] {
    TCharSet s;
    s.AddRange('a', 'z');
    return s;
  }();
  // Start and End are the position and end values after the call, with End one past the word:
  // "one" gives 1 and 4. An End of -1 marks rows where only an unchanged position is checked. Not
  // being found can still move the position, as "one two" from 6 in mode 2 ends at 8.
  struct Case {
    std::string_view S;
    int32_t Pos, Mode;
    bool Found;
    int32_t Start, End;
  } cases[] = {
      {"one two", 5, 0, true, 1, 4},    // left of Pos is the blank: the word before it
      {"one two", 6, 0, true, 5, 8},    // inside "two"
      {"one two", 99, 0, true, 5, 8},   // beyond the text: the last character
      {"one two", 1, 0, false, 1, -1},  // nothing left of Pos
      {"  ..", 4, 0, false, 1, 1},      // no word before
      {"one two", 2, 2, true, 5, 8},    // the next word
      {"one two", 4, 2, true, 5, 8},   {"one two", 6, 2, false, 8, 8},  // no word after
      {"", 1, 0, false, 1, -1},
  };
  for (const auto& c : cases) {
    int32_t pos = c.Pos, end = -1;
    EXPECT_EQ(GetWordBounds(c.S, pos, &end, c.Mode, word), c.Found) << c.S << " " << c.Pos;
    if (c.End >= 0) {
      EXPECT_EQ(pos, c.Start) << c.S << " " << c.Pos;
      EXPECT_EQ(end, c.End) << c.S << " " << c.Pos;
    } else {
      EXPECT_EQ(pos, c.Pos);
    }
  }
}

TEST(Words, DeleteWord) {
  // Pos 11 in "copy  a.txt" is the end of the text. Modes 0 and 1 delete to the left and move the
  // cursor back, while 2 and 3 delete to the right and leave it in place. Mode 0 takes a run of
  // blanks whole but other delimiters one at a time; mode 1 takes the whole run.
  struct Case {
    std::string_view S;
    int32_t Pos, Mode;
    std::string_view Expect;
    int32_t PosAfter;
  } cases[] = {
      {"copy  a.txt", 11, 0, "copy  a.", 8},   // non-delimiters left of the cursor
      {"copy  a.txt", 6, 0, "copya.txt", 4},   // a run of blanks
      {"copy  a.txt", 8, 0, "copy  atxt", 7},  // one delimiter alone
      {"a.,;b", 4, 1, "ab", 1},                // a run of delimiters
      {"ab.,;b", 2, 1, ".,;b", 0},
      {"copy  a.txt", 0, 2, "  a.txt", 0},  // right of the cursor
      {"copy  a.txt", 4, 2, "copya.txt", 4},
      {"copy  a.txt", 7, 3, "copy  atxt", 7},
      {"copy", 4, 2, "copy", 4},  // nothing on that side
      {"copy", 0, 0, "copy", 0},
  };
  for (const auto& c : cases) {
    std::string s(c.S);
    int32_t pos = c.Pos;
    EXPECT_EQ(DeleteWord(&s, nullptr, pos, nullptr, nullptr, c.Mode), c.Expect) << c.S << " " << c.Mode;
    EXPECT_EQ(pos, c.PosAfter) << c.S << " " << c.Mode;
  }
  String sh("one two");
  int32_t pos = 7;
  // The text comes in through one of the two pointers, with the other null, and is changed in
  // place as well as returned.
  EXPECT_EQ(DeleteWord(nullptr, &sh, pos, nullptr, nullptr, 0), "one ");
  EXPECT_EQ(sh, "one ");
  // A step of the caller's own moves instead of deleting.
  std::string s = "one two";
  pos = 7;
  int steps = 0;
  DeleteWord(
      &s, nullptr, pos, [&](int32_t& P) { --P, ++steps; }, nullptr, 0);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(s, "one two");
}

TEST(Words, MoveByWordWalksTheWordAndItsGap) {
  // Unlike deletion, one move covers a word and the gap beside it: going right from 0 in "one
  // two" ends at 5, where deleting would stop after "one". Going left from 5 crosses the gap and
  // then the word, to 0.
  struct Case {
    const char* S;
    int32_t Pos, Mode, Expect;
  };
  const Case cases[] = {
      {"one  two", 0, 2, 5},  {"one  two", 1, 2, 5}, {"one, two", 0, 3, 5}, {"one, two", 3, 3, 5},
      {"one  two", 8, 0, 5},  {"one  two", 5, 0, 0}, {"a.b c", 3, 1, 2},    {"one", 3, 2, 3},
  };
  for (const Case& c : cases) {
    int32_t pos = c.Pos;
    MoveByWord(c.S, pos, nullptr, nullptr, c.Mode);
    EXPECT_EQ(pos, c.Expect) << c.S << " " << c.Pos << " " << c.Mode;
  }
  // A step of the caller's own runs once per character instead.
  int32_t pos = 0, steps = 0;
  // The step leaves the position at 0 and is still called 4 times, 2 for the word and 2 for the
  // gap, so the walk must not depend on the callback moving anything.
  EXPECT_EQ(MoveByWord("ab  c", pos, [&](int32_t&) { ++steps; }, nullptr, 2), 4);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(pos, 0);
}

TEST(Transform, SmallTransformations) {
  EXPECT_EQ(ReverseAnsi("abc"), "cba");
  char buf[] = {'1', '2', '3'};
  ReverseBuf(3, buf);
  EXPECT_EQ(std::string(buf, 3), "321");
  const std::string big(300, 'q');
  EXPECT_EQ(BufToStr(big.size(), big.data()).size(), 255u);
  EXPECT_EQ(BufToAnsi(big.size(), big.data()), big);
  EXPECT_EQ(FlattenText("\x03Title\rline"), "Title line");
  // The explicit length keeps the bytes after the first NUL. The single NUL becomes a CR, while
  // the pair shrinks to one NUL that stays, so 6 bytes become 5.
  String z(std::string_view("a\0b\0\0c", 6));
  EXPECT_EQ(NulToCr(z), 5);
  EXPECT_EQ(z, String(std::string_view("a\rb\0c", 5)));
  EXPECT_TRUE(IsBlankStr(""));
  EXPECT_TRUE(IsBlankStr("   "));
  EXPECT_FALSE(IsBlankStr(" \t "));
  // The callback edits the buffer in place and returns the new length, so only the first 2 of its
  // 6 bytes survive.
  EXPECT_EQ(TransformBufAnsi("abcdef",
                             [](char* B, std::size_t) {
                               B[0] = 'X';
                               return std::size_t{2};
                             }),
            "Xb");
}

TEST(Transform, Tabs) {
  // A tab fills up to the next multiple of the width, and at a multiple already it adds a full
  // step: after "abcd" with width 4 it becomes 4 blanks. Width 0 turns the conversion off.
  struct Case {
    std::string_view S;
    int32_t Tab;
    std::string_view Expect;
  } expand[] = {
      {"a\tb", 4, "a   b"},      {"\t", 8, "        "}, {"abcd\tx", 4, "abcd    x"},
      {"ab\t\tc", 3, "ab    c"}, {"a\tb", 0, "a\tb"},
  };
  for (const auto& c : expand) EXPECT_EQ(ExpandTabs(c.S, c.Tab), c.Expect) << c.S;
  // Column 250 would be filled up to 256, one more than a String holds.
  EXPECT_EQ(ExpandTabs(std::string(250, 'x') + "\t", 8).size(), 255u);

  // In the first row the blanks run from column 2 to column 8, which takes one tab to 4 and
  // another to 8. Quoted blanks are kept but still count as columns, so the last tab in the row
  // with double quotes spans columns 10 to 12.
  Case compress[] = {
      {"ab      c", 4, "ab\t\tc"},
      {"abc d   ", 4, "abc d"},                   // trailing blanks cut
      {"abc d", 4, "abc d"},                      // a single space stays
      {"'a      'b", 4, "'a      'b"},            // inside quotes
      {"\"x'     \"y  z", 4, "\"x'     \"y\tz"},  // an apostrophe inside double quotes
      {"ab      c", 0, "ab      c"},
  };
  for (const auto& c : compress) {
    std::string s(c.S);
    SpacesToTabsAnsi(c.Tab, s);
    EXPECT_EQ(s, c.Expect) << c.S;
  }
}

TEST(Transform, ConvertLineEnds) {
  const std::string dir = test::MakeTempDir("lineends");
  const std::string src = dir + "/src.txt";
  // Every kind of line end, and a CR as the very last byte.
  std::string text = "a\r\nb\nc\rd\n\re\r\rf";
  text += std::string(5000, 'x') + "\r";  // the pair check crosses a buffer border
  text += "\ng\r";
  test::WriteHostFile(src, text);
  // The index is the conversion kind. LF CR counts as one line end just like CR LF, whereas CR CR
  // counts as two, which is why the expected text has an empty line after "e".
  const char* expect[] = {"\r\n", "\r", "\n"};
  for (int kind = 0; kind < 3; ++kind) {
    const std::string dst = dir + "/dst" + std::to_string(kind);
    ASSERT_TRUE(ConvertLineEnds(src, dst, kind));
    const std::string e = expect[kind];
    EXPECT_EQ(test::ReadHostFile(dst), "a" + e + "b" + e + "c" + e + "d" + e + "e" + e + e + "f" +
                                           std::string(5000, 'x') + e + "g" + e);
  }
  EXPECT_FALSE(ConvertLineEnds(dir + "/missing", dir + "/out", 0));
  // Using the source as its own target must be refused before anything is written, as the next
  // check confirms.
  EXPECT_FALSE(ConvertLineEnds(src, src, 2));
  EXPECT_EQ(test::ReadHostFile(src), text);
}

TEST(Transform, CountTextWords) {
  const std::string text = "Hello, hello world!\r\n";
  TTextStats st;
  std::vector<std::string> words;
  // Returning true takes over the word, so the callback must dispose of it or keep it. After false
  // it still belongs to CountTextWords, and disposing of it here would free it twice.
  auto insert = [&](PString W) {
    if (std::find(words.begin(), words.end(), PStrView(W)) != words.end()) return false;
    words.emplace_back(PStrView(W));
    DisposeStr(W);  // this list keeps copies
    return true;
  };
  EXPECT_EQ(CountTextWords(text.data(), text.size(), &st, insert), 3u);
  EXPECT_EQ(st.Chars, text.size());
  EXPECT_EQ(st.Words, 3u);
  EXPECT_EQ(st.Counts[static_cast<uint8_t>('l')], 5u);
  EXPECT_EQ(st.Counts[static_cast<uint8_t>('\r')], 1u);
  EXPECT_EQ(words, (std::vector<std::string>{"Hello", "hello", "world"}));
  // A refused word is freed (the sanitizer build checks for the leak).
  EXPECT_EQ(CountTextWords("a a", 3, nullptr, [](PString) { return false; }), 2u);
  EXPECT_EQ(CountTextWords("", 0, &st, nullptr), 0u);
  // An empty buffer leaves the statistics as they were, so the earlier total is still there.
  EXPECT_EQ(st.Chars, text.size());
}

}  // namespace
}  // namespace qor
