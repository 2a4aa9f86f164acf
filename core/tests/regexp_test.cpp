/*
 * Drives TRegExp, its replacement templates, its error report and the pattern cache through their
 * public calls. A test builds a pattern, runs Match, Exec or ExecAt, and then hands the same
 * subject to the text getters, which cut their result out of it by the positions the last match
 * left. RegExpOptions, the memory budget and the CoreSeams hooks are shared by the whole process.
 * A registered callback resets the first two between tests, while the test that swaps the hooks
 * puts them back itself.
 */
#include "core/regexp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/runerror.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

// The comma expression registers the callback during static initialization and leaves the constant
// true. EmptyMatchesAdvance changes RegExpOptions without restoring it, so tests that count on the
// default word need this reset.
const bool kReset = (test::OnEachTest([] {
                       RegExpOptions = kReMultiline | kReNotEmpty | kReNoUtf8Check;
                       SetMemoryBudget(-1);
                     }),
                     true);

// The default argument is evaluated at each call, so a test that has just changed RegExpOptions
// gets the new word here.
Owned<TRegExp> Re(std::string_view Pattern, uint32_t Options = RegExpOptions) {
  return Owned<TRegExp>(new TRegExp(Pattern, Options));
}

// Offsets are zero-based and Count includes the whole match as pair 0: "a(b)c" in "xabcy" gives
// two pairs, with the match at 1 and 3 long.
TEST(RegExp, MatchPartsOfTheSubject) {
  auto re = Re("a(b)c");
  ASSERT_FALSE(re->Failed);
  ASSERT_TRUE(re->Match("xabcy"));
  EXPECT_EQ(re->Count, 2);
  EXPECT_EQ(re->PreMatch("xabcy"), "x");
  EXPECT_EQ(re->MatchText("xabcy"), "abc");
  EXPECT_EQ(re->GroupText("xabcy", 1), "b");
  EXPECT_EQ(re->PostMatch("xabcy"), "y");
  // Seeded with a value no match can give, so the checks prove that GetMatch wrote both.
  int32_t start = -5, len = -5;
  EXPECT_TRUE(re->GetMatch(start, len));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(len, 3);
  EXPECT_FALSE(re->GetGroup(2, start, len));
  EXPECT_EQ(start, 1);  // untouched
  ASSERT_TRUE(re->Match("abc"));
  EXPECT_EQ(re->PreMatch("abc"), "");
  EXPECT_EQ(re->PostMatch("abc"), "");
  // A failed match also drops the earlier result, so the getter gives an empty text and not the
  // old "abc".
  EXPECT_FALSE(re->Match("xyz"));
  EXPECT_EQ(re->MatchText("xyz"), "");
}

// Negative group numbers count back from the number of pairs. "(a)(b)" has three pairs, so -1
// means group 2, -3 means pair 0, the whole match, and -4 falls outside and reads as empty.
TEST(RegExp, GroupsCountFromTheEndAndMayNotTakePart) {
  auto re = Re("(a)(x)?(c)");
  ASSERT_TRUE(re->Match("ac"));
  int32_t start = 0, len = 0;
  ASSERT_TRUE(re->GetGroup(-1, start, len));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(re->GroupText("ac", 2), "");
  // An optional group that took no part still lies within the range, so GetGroup succeeds and
  // marks it with start -1. A number out of range makes it return false instead.
  ASSERT_TRUE(re->GetGroup(2, start, len));
  EXPECT_EQ(start, -1);
  auto two = Re("(a)(b)");
  ASSERT_TRUE(two->Match("ab"));
  EXPECT_EQ(two->GroupText("ab", -1), "b");
  EXPECT_EQ(two->GroupText("ab", -3), "ab");
  EXPECT_EQ(two->GroupText("ab", -4), "");
}

// Exec goes on from where the previous match ended, so the object carries state between calls and
// the loop ends at the first failure.
TEST(RegExp, RepeatedExecWalksThroughTheSubject) {
  auto re = Re("\\d+");
  const std::string s = "a1 b22 c333";
  std::vector<std::string> found;
  while (re->Exec(s)) found.push_back(re->MatchText(s).str());
  EXPECT_EQ(found, (std::vector<std::string>{"1", "22", "333"}));
  // After the failed match the next one starts at 0 again.
  ASSERT_TRUE(re->Exec(s));
  EXPECT_EQ(re->MatchText(s), "1");
  // Offset 4 is the first digit of "22". A start beyond the end of the subject is simply no match.
  ASSERT_TRUE(re->ExecAt(s, 4));
  EXPECT_EQ(re->MatchText(s), "22");
  EXPECT_FALSE(re->ExecAt(s, 100));
}

// After an empty match the next Exec has to step forward, or it would report the same place again
// without end; the guard keeps such a loop finite. In "axxb" the pattern finds nothing before the
// a, "xx" at 1, nothing before the b at 3 and nothing at the end, 4.
TEST(RegExp, EmptyMatchesAdvance) {
  RegExpOptions = kReMultiline;  // empty matches allowed
  auto re = Re("x*", RegExpOptions);
  const std::string s = "axxb";
  std::vector<std::pair<int32_t, int32_t>> found;
  for (int guard = 0; guard < 20 && re->Exec(s); ++guard) {
    int32_t start = 0, len = 0;
    re->GetMatch(start, len);
    found.emplace_back(start, len);
  }
  const std::vector<std::pair<int32_t, int32_t>> want = {{0, 0}, {1, 2}, {3, 0}, {4, 0}};
  EXPECT_EQ(found, want);
}

// 35 groups need 36 pairs with the whole match, more than kMaxPairs. The match still succeeds, and
// pairs beyond the last one kept, number 29, read as empty.
TEST(RegExp, ManyGroupsReportTheOnesThatFit) {
  std::string pattern;
  for (int i = 0; i < 35; ++i) pattern += "(.)";
  const std::string s(35, 'q');
  auto re = Re(pattern);
  ASSERT_TRUE(re->Match(s));
  EXPECT_EQ(re->Count, TRegExp::kMaxPairs);
  EXPECT_EQ(re->MatchText(s), s);
  EXPECT_EQ(re->GroupText(s, 29), "q");
  EXPECT_EQ(re->GroupText(s, 30), "");
}

// Nested repeats make a backtracking matcher try an exponential number of splits of the 64
// letters. Match has to give up and return false with a negative Count; the time limit covers the
// three patterns together.
TEST(RegExp, CatastrophicPatternEndsAsNoMatch) {
  const std::string s = std::string(64, 'a') + "b";
  const auto t0 = std::chrono::steady_clock::now();
  for (const char* p : {"(a+)+$", "(a|aa)+c", "((a*)*)*[bc]c"}) {
    auto re = Re(p);
    EXPECT_FALSE(re->Match(s)) << p;
    EXPECT_LT(re->Count, 0) << p;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

TEST(RegExp, OptionWordsAreTheProgramsOwn) {
  // Pins the numeric value of the default word, so renumbering the option constants shows up here.
  EXPECT_EQ(RegExpOptions, 0x2402u);
  Owned<TRegExp> caseless(NewRegExp("abc", false));
  EXPECT_TRUE(caseless->Match("xABC"));
  Owned<TRegExp> exact(NewRegExp("abc", true));
  EXPECT_FALSE(exact->Match("xABC"));
  auto lineStart = Re("^b");
  EXPECT_TRUE(lineStart->Match("a\nb"));  // multi-line by default
  EXPECT_FALSE(lineStart->Match("a\rb"));
  auto cr = Re("^b", RegExpOptions | kReNewlineCr);
  EXPECT_TRUE(cr->Match("a\rb"));
  auto anchored = Re("^a");
  anchored->ExecOptions = kReNotBol;
  EXPECT_FALSE(anchored->Match("ab"));
  // The option is passed alone because in multi-line mode $ would match before the line break
  // anyway.
  auto dollar = Re("a$", kReDollarEndOnly);
  EXPECT_FALSE(dollar->Match("a\n"));
  auto partial = Re("abc");
  // "xab" ends where "abc" could still go on. That does not count as a match, but Partial tells it
  // apart from a plain failure.
  partial->ExecOptions = kRePartial;
  EXPECT_FALSE(partial->Match("xab"));
  EXPECT_TRUE(partial->Partial);
  // Options outside the compile mask (here "not empty") do not reach the
  // compiler: an empty pattern compiles and finds only in a match.
  auto empty = Re("", kReNotEmpty);
  EXPECT_FALSE(empty->Failed);
}

TEST(RegExp, ReplaceTemplates) {
  struct Case {
    const char* Pattern;
    const char* Subject;
    const char* Template;
    const char* Want;
  };
  // Groups that do not exist or took no part become empty, while most malformed references are
  // copied as they stand: "$9$" gives "$" and "$x" stays "$x". A backslash before an ordinary
  // character is dropped, so "\\n" gives the letter n and not a line break. "$+" is the last
  // group, or the whole match if the pattern has none.
  const Case cases[] = {
      {"a(b)c", "xabcy", "[$1|\\U1|$&|$$|\\n]", "[b|B|abc|$|n]"},
      {"a(b)c", "xabcy", "$x", "$x"},
      {"a(b)c", "xabcy", "(a)", "(a)"},
      {"a(b)c", "xabcy", "end$", "end$"},
      {"a(b)c", "xabcy", "end\\", "end\\"},
      {"a(b)c", "xabcy", "<$?>", "<>"},
      {"a(b)c", "xabcy", "$`|\\'|$_|$+|\\&", "x|y|xabcy|b|abc"},
      {"abc", "xabcy", "$+", "abc"},
      {"a(b)c", "xabcy", "$9$", "$"},
      {"(?<w>\\w+) (?<n>\\d+)", "go 42", "${n}-$<w>-\\k<w>-\\k{n}-\\k'w'", "42-go-go-42-go"},
      {"(?<w>\\w+) (?<n>\\d+)", "go 42", "\\g{2}\\g<w>\\g1\\g-1\\g'n'", "42gogo4242"},
      {"(?<w>\\w+) (?<n>\\d+)", "go 42", "(?P=w):(?P=n)", "go:42"},
      {"(?<w>\\w+) (?<n>\\d+)", "go 42", "[(?x][(?P=w][(?Px]", "[x][][x]"},
      {"(?<w>\\w+) (?<n>\\d+)", "go 42", "${-1}${zz}${1}", "42go"},
      {"(?<w>\\w+) (?<n>\\d+)", "go 42", "\\k \\kx \\g \\g{} $k $g", "\\k \\kx \\g \\g{} $k $g"},
      {"(\\w+) (\\w+)", "hello WORLD", "\\U1 \\L2 \\I2 \\T1", "HELLO world World Hello"},
      {"(?<w>\\w+)", "mixed", "\\U<w>\\L{w}\\U'w'", "MIXEDmixedMIXED"},
      {"(\\w+)", "x", "\\Ux $U $l \\\\ \\q \\$", "Ux U l \\ q $"},
      {"(a)(x)?", "a", "[$2|\\2|\\U2]", "[||]"},
      {"a(b)c", "xyz", "[$&|$1|$`]", "[||]"},
  };
  for (const Case& c : cases) {
    auto re = Re(c.Pattern);
    ASSERT_FALSE(re->Failed) << c.Pattern;
    // The result is not checked because the last row must fail to match: Replace then still copies
    // the literal text and leaves the references empty.
    re->Match(c.Subject);
    EXPECT_EQ(re->Replace(c.Subject, c.Template), c.Want) << c.Pattern << " / " << c.Template;
  }
  auto re = Re("(.*)");
  // Two copies of the group would make 600 characters; the result is cut at 255.
  const std::string long300(300, 'z');
  re->Match(long300);
  EXPECT_EQ(re->Replace(long300, "$1$1").size(), 255u);
}

// Supplies the two texts around the quoted library message, 1052 before it and 1053 after it.
String LangTexts(int32_t N) { return N == 1052 ? "Bad expression " : N == 1053 ? " at %d." : ""; }

struct BoxCall {
  std::string Text;
  std::vector<int64_t> Numbers;
  uint32_t Options = 0;
};
std::vector<BoxCall> gBoxes;

// Keeps the text with its %d unfilled and the numbers apart, so the test can check both, and
// answers as if OK had been pressed.
int32_t RecordBox(std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
  BoxCall b{std::string(Text), {}, Options};
  for (const FmtArg& p : Params) b.Numbers.push_back(p.number());
  gBoxes.push_back(b);
  return kCmOK;
}

TEST(RegExp, BadPatternIsReportedOnce) {
  gBoxes.clear();
  // exchange installs the hook and returns the earlier one, which the end of the test puts back.
  const auto savedTexts = std::exchange(CoreSeams.Ui.LangText, &LangTexts);
  const auto savedBox = std::exchange(CoreSeams.Ui.MessageBox, &RecordBox);
  TRegExp* re = NewRegExp("ab(", true);
  ASSERT_NE(re, nullptr);
  EXPECT_TRUE(re->Failed);
  EXPECT_FALSE(re->Match("ab("));
  const std::string error = re->ErrorMessage().str();
  EXPECT_NE(error.find("missing closing parenthesis"), std::string::npos) << error;
  // RegExpFailed takes the pointer by reference, shows the box and sets it to null, which is why
  // the message was read before.
  EXPECT_TRUE(RegExpFailed(re));
  EXPECT_EQ(re, nullptr);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].Text, "Bad expression \"" + error + "\" at %d.");
  // The missing parenthesis is noticed at the end of "ab(", offset 3.
  EXPECT_EQ(gBoxes[0].Numbers, std::vector<int64_t>{3});
  EXPECT_EQ(gBoxes[0].Options, 0x403u);
  EXPECT_TRUE(RegExpFailed(re));  // nil: no second box
  TRegExp* good = NewRegExp("ab", true);
  // A good pattern is left with the caller, who still has to free it.
  EXPECT_FALSE(RegExpFailed(good));
  FreeObject(good);
  EXPECT_EQ(gBoxes.size(), 1u);
  CoreSeams.Ui.LangText = savedTexts;
  CoreSeams.Ui.MessageBox = savedBox;
}

TEST(RegExp, OutOfMemoryInsideTheLibraryIsError203) {
  auto re = Re("(\\w)+x");
  // A budget equal to the present use leaves no room for a new allocation. The first pattern was
  // compiled before, so it runs short while matching, the second while compiling.
  SetMemoryBudget(MemoryInUse());
  EXPECT_RUN_ERROR(203, re->Match(std::string(5000, 'w')));
  EXPECT_RUN_ERROR(203, Re("(a|b)*c"));
  SetMemoryBudget(-1);
  // The failed match must leave the object usable.
  EXPECT_TRUE(re->Match("wwx"));
}

TEST(RegExpCache, ReplaceThroughTheBoundedCache) {
  TRegExpCache& cache = RegExpCache();
  cache.FreeAll();
  // The result is the filled-in template alone; "mail" and "now" around the match do not appear in
  // it.
  EXPECT_EQ(RegExpReplace("(\\w+)@(\\w+)", "mail ME@HOST now", "$2:\\L1"), "HOST:me");
  EXPECT_EQ(RegExpReplace("x(", "x(", "$&"), "");  // does not compile: cached, never matches
  EXPECT_EQ(RegExpReplace("nothing", "here", "$&"), "");
  EXPECT_EQ(RegExpReplace("ME", "me", "$&"), "me");  // always caseless
  EXPECT_EQ(cache.Count, 4);
  TRegExp* first = cache.Get("ME");
  EXPECT_EQ(cache.Get("ME"), first);
  cache.FreeAll();
  // Newest first: the 65th pattern drops the alphabetically first one,
  // which is the one added last before it.
  for (int i = 64; i >= 0; --i) RegExpReplace("p" + std::to_string(100 + i), "", "");
  EXPECT_EQ(cache.Count, 64);
  TRegExp* re = nullptr;
  // p164 down to p101 fill the 64 places and p100 then pushes out p101. Find does not compile a
  // missing pattern, it returns false and leaves null.
  EXPECT_FALSE(cache.Find("p101", re));
  EXPECT_EQ(re, nullptr);
  EXPECT_TRUE(cache.Find("p100", re));
  EXPECT_EQ(re->Pattern, "p100");
  EXPECT_TRUE(cache.Find("p164", re));
  cache.FreeAll();
}

TEST(RegExp, VersionText) { EXPECT_EQ(PcreVersionStr().view().substr(0, 3), "10."); }

}  // namespace
}  // namespace qor
