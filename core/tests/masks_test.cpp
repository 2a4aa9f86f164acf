/*
 * Checks file name masks: two wildcard matchers, the mask lists, the patterns that make a new name
 * from an old one, and the mask that quick search builds key by key. Many tests walk a table of
 * inputs and expected answers. The full matcher is also compared, on random text from fixed seeds,
 * with a short recursive matcher written here, and prepared masks are compared with the full
 * matcher. A hook resets the case tables and the two settings that tests replace.
 */
#include "core/masks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/random.h"
#include "core/seams.h"
#include "core/strings.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

// The comma expression registers the hook while the program's globals are initialised and gives
// the constant its value. Without the hook, a setting replaced in one test would still hold in the
// next.
const bool kReset = (test::OnEachTest([] {
                       ResetCaseTables();
                       CoreSeams.Shell.QuickSearchByName = [] { return uint16_t{0}; };
                       CoreSeams.Shell.SystemAdvanced = [] { return uint16_t{0}; };
                     }),
                     true);

struct MatchCase {
  std::string_view Name;
  std::string_view Mask;
  bool Expect;
};

TEST(Masks, NameFitsMask) {
  // A final dot in the mask asks for a name without any dot, and under it '?' refuses a dot as
  // well, so "N?M?." takes NAME but not N.ME. Each '<' needs a digit of its own, which DATA1 lacks
  // for the second one. Blanks and tabs at the end of a mask do not count.
  const MatchCase cases[] = {
      {"README", "*.*", true},      {"A.B.C", "*.*", true},       {"", "*", true},
      {"README", "*.", true},       {"READ.ME", "*.", false},     {"TXT", "*.TXT", false},
      {"A.TXT", "*.TXT", true},     {"x.tar.txt", "*.TXT", true}, {"", "*B*", false},
      {"A", "A?", false},           {"AB", "A?", true},           {"DATA12", "DATA<<", true},
      {"DATA1", "DATA<<", false},   {"DATAX1", "DATA<<", false},  {"readme.txt", "READ*.TXT  \t", true},
      {"a.b", "A\"B", false},       {"axb", "A\"B", true},        {"a.b", "A?B", true},
      {"NAME", "N?M?.", true},      {"N.ME", "N?M?.", false},     {"BAC", "*A*", true},
      {"ABAB", "*B*B", true},       {"ABA", "*B*B", false},       {"A.B", "*|", true},
  };
  for (const auto& c : cases) EXPECT_EQ(NameFitsMask(c.Name, c.Mask), c.Expect) << c.Name << " ~ " << c.Mask;
}

TEST(Masks, CaseIsFoldedOnlyWhereAsked) {
  EXPECT_TRUE(NameFitsMask("readme.txt", "*.TXT"));
  EXPECT_FALSE(MatchMaskRaw("readme.txt", "*.TXT"));
  EXPECT_FALSE(MatchMask("readme.txt", "*.TXT"));
  EXPECT_TRUE(MatchMaskRaw("README.TXT", "*.TXT"));
  // Code page 866: small a (0xA0) and capital A (0x80) fold through the table.
  EXPECT_TRUE(NameFitsMask("\xA0\xA1.txt", "\x80\x81.*"));
  EXPECT_TRUE(NameFitsMaskAnsi(std::string(300, 'x') + ".TXT", "*.txt"));
}

// The rules of the full matcher that plain wildcard matching does not
// have: "*.*" also takes a dotless run; a star placed by a search loop may
// not leave the other side empty; a '|' that hands over needs the whole
// rest free of dots.
TEST(Masks, FullMatcherRules) {
  // Plain matching would take AX.B for A|?B, with '|' as X and '?' as the dot. Here it fails,
  // because a dot remains in the rest when '|' hands over. A** likewise refuses A, although two
  // empty runs would do.
  const MatchCase cases[] = {
      {"AXB", "A*.*B", true},  {"AX.YB", "A*.*B", true}, {"AB", "*.*B", true},   {"A", "A*.*", true},
      {"A", "A**", false},     {"AB", "A**", true},      {"", "**", false},      {"X", "**X", false},
      {"AB", "A**B", false},   {"AXB", "A**B", true},    {"AX.B", "A|?B", false}, {"AXYB", "A|?B", true},
      {"X.AYB", "|.A|B", false}, {"AB.C", "AB|", false}, {"ABC", "AB|", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchMaskRaw(c.Name, c.Mask), c.Expect) << c.Name << " ~ " << c.Mask;
}

TEST(Masks, HalvesReportWhereTheWalkStopped) {
  int32_t end = -1;
  // The fourth argument lets the walk succeed with part of the name left over, and the fifth folds
  // case. The end is a position counted from 1: forward, AB uses up two characters and stops at 3;
  // backward, CD leaves it at 2.
  EXPECT_TRUE(MatchMaskForward("ABCD", "AB", end, true, false));
  EXPECT_EQ(end, 3);
  EXPECT_FALSE(MatchMaskForward("ABCD", "AB", end, false, false));
  EXPECT_TRUE(MatchMaskBackward("ABCD", "CD", end, true, false));
  EXPECT_EQ(end, 2);
  EXPECT_TRUE(MatchMaskBackward("ABCD", "*D", end, false, false));
  EXPECT_EQ(end, 0);  // the leading star decided
  EXPECT_TRUE(MatchMaskForward("abcd", "AB*", end, false, true));
  EXPECT_EQ(end, 4);
}

TEST(Masks, SimpleMatcher) {
  // Unlike the full matcher, this one lets '?' and '<' stand for nothing once the name has run
  // out, so DATA fits DATA<<. A quote is an ordinary character here and matches only itself.
  const MatchCase cases[] = {
      {"A", "A?", true},          {"DATA1", "DATA<<", true},    {"DATA", "DATA<<", true},
      {"DATAX", "DATA<<", false}, {"A.B.TXT", "*.TXT", true},   {"A.TXT.B", "*.TXT", false},
      {"ABC", "*.*", true},       {"README", "*.", true},       {"A.B", "*.B", true},
      {"AB", "A\"", false},       {"A\"", "A\"", true},         {"A", "A.", true},
      {"README.TXT", "R*.B*", false}, {"README.TXT", "*.T*", true}, {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchMask(c.Name, c.Mask), c.Expect) << c.Name << " ~ " << c.Mask;
}

TEST(Masks, StripMaskDot) {
  int32_t len = 4;
  // Dropping the final dot turns '*' into '|' and '?' into '"', the forms that refuse a dot, so
  // the shorter mask still asks for a name without one. A mask with no final dot comes back
  // unchanged.
  EXPECT_EQ(StripMaskDot(len, "*A?."), "|A\"");
  EXPECT_EQ(len, 3);
  len = 4;
  EXPECT_EQ(StripMaskDot(len, "*A?B"), "*A?B");
  EXPECT_EQ(len, 4);
}

TEST(Masks, MaskLists) {
  // The last mask that fits decides, and a leading minus makes it exclude: A.TXT is refused when
  // -A* comes after *.TXT and taken when it comes before.
  EXPECT_FALSE(MatchMaskSet("A.TXT", "*.TXT;-A*"));
  EXPECT_TRUE(MatchMaskSet("A.TXT", "-A*;*.TXT"));
  EXPECT_FALSE(MatchMaskSet("README.TXT", "*.TXT;-README.TXT"));
  EXPECT_TRUE(MatchMaskSet("other.txt", "*.TXT;-README.TXT"));
  EXPECT_TRUE(MatchMaskSet("ANY", ""));
  EXPECT_TRUE(MatchMaskSet("b.c", " *.c ;;; -"));
  EXPECT_FALSE(MatchMaskSet("b.d", "*.c;"));
  // No mask fits b.d, but the function passed in accepts the name, and that is enough.
  EXPECT_TRUE(MatchMaskSet("b.d", "*.c", [](std::string_view N) { return N == "b.d"; }));

  // An empty list takes nothing here, whereas the same list takes any name in the set above.
  EXPECT_FALSE(MatchQuotedMaskList("ANY", ""));
  EXPECT_FALSE(MatchQuotedMaskList("A", "; A"));
  EXPECT_TRUE(MatchQuotedMaskList("B.TXT", "*.c, *.txt"));
  EXPECT_FALSE(MatchQuotedMaskList("B.TXT", "*.txt,-b*"));
  // The quotes keep A;B together, and stay in the mask (each matches one
  // character that is not a dot).
  EXPECT_TRUE(MatchQuotedMaskList("xA;By", "\"A;B\""));
  EXPECT_FALSE(MatchQuotedMaskList("B", "\"A;B\""));
}

// Plain wildcard matching, written the obvious way: '*' any run, '|' a run
// without dots, '?' one character, '"' one that is not a dot, '.' a dot,
// '<' a digit, anything else itself (upper-cased).
bool ReferenceMatch(std::string_view N, std::string_view M) {
  if (M.empty()) return N.empty();
  const char c = M[0];
  if (c == '*' || c == '|') {
    for (std::size_t k = 0; k <= N.size(); ++k) {
      if (ReferenceMatch(N.substr(k), M.substr(1))) return true;
      // The dot is looked at only after the rest has been tried at k, since a dotless run may end
      // right in front of it.
      if (c == '|' && k < N.size() && N[k] == '.') return false;
    }
    return false;
  }
  if (N.empty()) return false;
  const char x = N[0];
  const bool fits = c == '?'    ? true
                    : c == '"'  ? x != '.'
                    : c == '.'  ? x == '.'
                    : c == '<'  ? x >= '0' && x <= '9'
                                : UpCaseChar(c) == UpCaseChar(x);
  return fits && ReferenceMatch(N.substr(1), M.substr(1));
}

std::string RandomText(LinearRandom& R, std::string_view Alphabet, std::size_t MaxLen) {
  // Scales a 32-bit random number to 0 up to N - 1 by keeping the high half of the product:
  // 0x80000000 with N = 10 gives 5. A character that appears twice in the alphabet is picked twice
  // as often.
  const auto pick = [&R](std::size_t N) { return static_cast<std::size_t>((uint64_t{R.Next()} * N) >> 32); };
  std::string s(pick(MaxLen + 1), ' ');
  for (char& c : s) c = Alphabet[pick(Alphabet.size())];
  return s;
}

// Away from the full matcher's own rules (no "**", no "*.*", and '|' only
// where no mask character can stand for a dot) it is plain wildcard
// matching.
TEST(Masks, FullMatcherAgreesWithPlainMatching) {
  struct Kind {
    std::string_view MaskChars;
    uint32_t Seed;
  } kinds[] = {{"**?\".<ab1", 1}, {"||\"<ab1", 2}};
  for (const auto& kind : kinds) {
    LinearRandom r;
    r.Seed(kind.Seed);
    int compared = 0;
    while (compared < 20000) {
      const std::string mask = RandomText(r, kind.MaskChars, 10);
      const std::string name = RandomText(r, "aAb.1", 10);
      // Masks under the special rules are skipped without being counted, so each kind still gets
      // its full 20000 comparisons.
      if (mask.find("**") != std::string::npos || mask.find("*.*") != std::string::npos ||
          mask.find("||") != std::string::npos || (!mask.empty() && mask.back() == '.'))
        continue;
      ++compared;
      ASSERT_EQ(NameFitsMask(name, mask), ReferenceMatch(name, mask)) << name << " ~ " << mask;
    }
  }
}

// A prepared mask answers as NameFitsMask does, on the masks its plain
// scan takes (letters and single stars) and on every other one.
TEST(Masks, APreparedMaskAnswersAsNameFitsMask) {
  const MatchCase cases[] = {
      {"bAc", "*a*", true},  {"", "*", true},        {"ab", "a*b", true},   {"a", "a*a", false},
      {"ab", "*ab*ab", false}, {"xaxb", "*A*B*", true}, {"abc", "ABC  ", true}, {"abcd", "abc", false},
      {"a.b", "*.*", true},  {"ab", "a?", true},     {"", "", true},        {"x", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TNameMask(c.Mask).Fits(c.Name), c.Expect) << c.Name << " ~ " << c.Mask;
    EXPECT_EQ(NameFitsMask(c.Name, c.Mask), c.Expect) << c.Name << " ~ " << c.Mask;
  }
  // The first alphabet yields mostly letters and stars, the second mixes in the other mask
  // characters and blanks. Each prepared mask is tried on four names, so an answer must not depend
  // on the one before.
  for (std::string_view chars : {"**aAbB", "**?\".<|ab1 "}) {
    LinearRandom r;
    r.Seed(static_cast<uint32_t>(chars.size()));
    for (int n = 0; n < 20000; ++n) {
      const std::string mask = RandomText(r, chars, 8);
      const TNameMask prepared(mask);
      for (int k = 0; k < 4; ++k) {
        const std::string name = RandomText(r, "aAbB.1", 9);
        ASSERT_EQ(prepared.Fits(name), NameFitsMask(name, mask)) << name << " ~ " << mask;
      }
    }
  }
}

TEST(Masks, StarRichMasksStayFast) {
  // Without memoised search loops each of these takes exponential time.
  const std::string name(255, 'a');
  // The name has no B or C, so these masks can fail only once every way of sharing out the letters
  // among the stars is ruled out.
  for (std::string_view mask : {"*****B*A****", "*A*C*A*", "A*A*A*A*C*A*A*A*A", "*A*A*A*A*A*A*A*A*C*"})
    EXPECT_FALSE(NameFitsMask(name, mask)) << mask;
  EXPECT_TRUE(NameFitsMask(name, "*a*a*a*a*a*a*a*a*a*a*"));
}

TEST(Masks, TargetMasks) {
  struct Case {
    std::string_view Mask, Source, Expect;
  } plain[] = {
      {"*.BAK", "README.TXT", "README.BAK"}, {"?????1.*", "README.TXT", "READM1.TXT"},
      {"*.BAK", "MAKEFILE", "MAKEFILE.BAK"}, {"*.*.OLD", "A.TXT", "A.TXT.OLD"},
      {"*.*", "A.B.C", "A.B.C"},             {"*1.*", "READ.ME", "READ.ME"},
      {"C:\\T\\*.*", "D:\\S\\X.Y", "X.Y"},   {"NEW?", "AB", "NEW"},
  };
  for (const auto& c : plain) EXPECT_EQ(ApplyTargetMask(c.Mask, c.Source), c.Expect) << c.Mask << " " << c.Source;

  // With this value, text after a star is added to the copied part, so *1.* now turns READ.ME into
  // READ1.ME.
  CoreSeams.Shell.SystemAdvanced = [] { return uint16_t{0x40}; };
  const Case stars[] = {
      {"*1.*", "READ.ME", "READ1.ME"}, {"*.BAK", "README.TXT", "README.BAK"}, {"X*.*", "AB", "XAB"},
      {"*.?A?", "F.TXT", "F.TAT"},
  };
  for (const auto& c : stars) EXPECT_EQ(ApplyTargetMask(c.Mask, c.Source), c.Expect) << c.Mask << " " << c.Source;
}

TEST(Masks, NamePatterns) {
  // The question marks are escaped because two of them before '>' would form a trigraph. In that
  // pattern ABCD is copied, '>' steps back, and the last '?' takes D again. In A<? the '?' yields
  // Z, so '<' has passed over a source character.
  struct Case {
    std::string_view Pattern, Source, Expect;
  } cases[] = {
      {"*.001", "BIGFILE.DAT", "BIGFILE.001"}, {"?\?\?\?>?.*", "ABCDEF.TXT", "ABCDD.TXT"},
      {"A<?", "XYZ", "AZ"},                    {"*X?", "NAME", "NAMEX"},
      {"*.", "NAME.TXT", "NAME."},             {"??????", "AB", "AB"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyNamePattern(c.Pattern, c.Source), c.Expect) << c.Pattern << " " << c.Source;
}

TEST(Masks, QuickSearchKeys) {
  QuickSearchMask q;
  // A key is typed first so that the reset has something to clear.
  ApplyQuickSearchKey('x', q);
  InitQuickSearch(q);
  EXPECT_EQ(q.Mask, "*");
  // The steps build on each other, so their order matters. Typed characters go in front of the
  // closing star, and 0x0E08 takes the last one back but leaves a bare star alone. A second '*' in
  // a row changes nothing, while '|' takes the place of the one just added.
  struct Step {
    uint32_t Key;
    std::string_view Mask;
    int32_t Dots, Tail;
  } steps[] = {
      {0x0E08, "*", 0, 0},   {'A', "A*", 0, 1},       {'B', "AB*", 0, 2},     {'.', "AB*.*", 1, 0},
      {'T', "AB*.T*", 1, 1}, {0x0E08, "AB*.*", 1, 0}, {0x5300, "AB**", 0, 0}, {'C', "AB*C*", 0, 1},
      {'D', "AB*CD*", 0, 2}, {'"', "AB*C", 0, 0},     {'X', "AB*CX*", 0, 1},  {'*', "AB*CX**", 0, 2},
      {'*', "AB*CX**", 0, 2}, {'|', "AB*CX*|", 0, 2}, {'E', "AB*CX*E*", 0, 3},
  };
  for (const auto& s : steps) {
    ApplyQuickSearchKey(s.Key, q);
    EXPECT_EQ(q.Mask, s.Mask) << "after key " << s.Key;
    EXPECT_EQ(q.DotCount, s.Dots) << "after key " << s.Key;
    EXPECT_EQ(q.TailLen, s.Tail) << "after key " << s.Key;
  }

  // With this setting a typed dot replaces the closing star, giving AB.* where the steps above
  // gave AB*.*.
  CoreSeams.Shell.QuickSearchByName = [] { return uint16_t{1}; };
  q = QuickSearchMask{"AB*", 0, 2};
  ApplyQuickSearchKey('.', q);
  EXPECT_EQ(q.Mask, "AB.*");
}

TEST(Masks, QuickSearchColumn) {
  const QuickSearchMask name{"AB*", 0, 2};
  const QuickSearchMask ext{"AB*.T*", 1, 1};
  // The answer is the column after the last matched character, counted from 1: ab gives 3, and
  // abcd.t gives 7. A name that does not fit gives 0.
  EXPECT_EQ(QuickSearchColumn(name, "abcd.txt", 12, 0, 9), 3);
  EXPECT_EQ(QuickSearchColumn(name, "xbcd.txt", 12, 0, 9), 0);
  EXPECT_EQ(QuickSearchColumn(ext, "abcd.txt", 12, 0, 9), 7);
  // With the fourth argument at 1 the column no longer follows from the text alone: the same mask
  // and name give 11 instead of 7, and a width of 10 gives 10.
  EXPECT_EQ(QuickSearchColumn(ext, "abcd.txt", 12, 1, 9), 11);
  EXPECT_EQ(QuickSearchColumn(ext, "abcd.txt", 10, 1, 9), 10);
  EXPECT_EQ(QuickSearchColumn(name, "abcd.txt", 12, 1, 1), 2);
}

}  // namespace
}  // namespace qor
