/*
 * Checks the searches in a memory buffer and the block-wise stream search, forwards and backwards.
 * Buffer searches return one-based positions with 0 for no match; SearchStream returns zero-based
 * offsets, -1 for no match and -2 when the user stops it. The pattern is passed by reference and
 * may be rewritten, by the matched text after a regular expression search or by its encoded form
 * after an any-code-page search, so tests fill it again before using it once more. The case and
 * translation tables, the memory budget and the status box hooks are shared by the whole process.
 */
#include "core/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/progutil.h"
#include "core/regexp.h"
#include "core/seams.h"
#include "core/streams.h"
#include "core/strings.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

// Rebuilds the tables that caseless comparison and code page translation rely on, and lifts the
// budget that the last test lowers.
const bool kReset = (test::OnEachTest([] {
                       ResetCaseTables();
                       InitXlatTables();
                       SetMemoryBudget(-1);
                     }),
                     true);

// Given as byte escapes so that the encoding of the source text cannot change them.
const std::string kPrivet = "\xAF\xE0\xA8\xA2\xA5\xE2";  // привет, code page 866
const std::string kPrivetUpper = "\x8F\x90\x88\x82\x85\x92";

// Takes the pattern by value because the search wants a string it may change; the change is
// dropped here.
int32_t Fwd(std::string Pattern, std::string_view Text, bool CaseSensitive = false) {
  return SearchBufFwd(Pattern, Text.data(), static_cast<int32_t>(Text.size()), CaseSensitive, false, nullptr);
}
int32_t Back(std::string Pattern, std::string_view Text, bool CaseSensitive = false) {
  return SearchBufBack(Pattern, Text.data(), static_cast<int32_t>(Text.size()), CaseSensitive, false, nullptr);
}

// Positions count from 1: "AB" in "xxABxab" is at 3 and "ab" at 6, so each direction and case
// setting has its own answer. An empty pattern finds nothing.
TEST(SearchBuf, PlainFirstAndLast) {
  EXPECT_EQ(Fwd("ab", "xxABxab"), 3);
  EXPECT_EQ(Fwd("ab", "xxABxab", true), 6);
  EXPECT_EQ(Back("ab", "xxABxab"), 6);
  EXPECT_EQ(Back("AB", "xxABxab", true), 3);
  // Case folding has to cover the Cyrillic letters of code page 866, not just ASCII.
  EXPECT_EQ(Fwd(kPrivet, "-" + kPrivetUpper), 2);
  EXPECT_EQ(Fwd("", "abc"), 0);
  EXPECT_EQ(Back("", "abc"), 0);
  EXPECT_EQ(Fwd("abcd", "abc"), 0);
  EXPECT_EQ(Back("abc", "abc"), 1);
  EXPECT_EQ(Fwd("a", ""), 0);
  // Only the first 255 characters of a pattern count.
  EXPECT_EQ(Fwd(std::string(255, 'q') + "zzz", "x" + std::string(255, 'q')), 2);
}

// The Horspool searchers agree with a naive search on many small cases.
TEST(SearchBuf, AgreesWithNaiveSearch) {
  // The fixed seed gives the same cases on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  auto fold = [](std::string S) {
    UpCaseAnsiVar(S);
    return S;
  };
  for (int round = 0; round < 3000; ++round) {
    // Texts are 0 to 39 long and patterns 1 to 5, so a pattern longer than its text comes up too.
    std::string text(rng() % 40, ' '), pat(1 + rng() % 5, ' ');
    // Six characters make full and near matches frequent, which tests the skip distances. A0 and
    // 80 are the small and capital forms of one Cyrillic letter in code page 866.
    for (char& c : text) c = "abAB\xA0\x80"[rng() % 6];
    for (char& c : pat) c = "abAB\xA0\x80"[rng() % 6];
    const bool cs = rng() % 2;
    // For a caseless search both sides are folded first, so the plain find below gives the
    // expected position.
    const std::string t = cs ? text : fold(text), p = cs ? pat : fold(pat);
    const std::size_t first = t.find(p), last = t.rfind(p);
    EXPECT_EQ(Fwd(pat, text, cs), first == std::string::npos ? 0 : int32_t(first) + 1) << text << "/" << pat;
    EXPECT_EQ(Back(pat, text, cs), last == std::string::npos ? 0 : int32_t(last) + 1) << text << "/" << pat;
  }
}

TEST(SearchBuf, RegularExpressionReturnsTheMatchedText) {
  Owned<TRegExp> re(NewRegExp("c[a-z]t", true));
  const std::string text = "a cat, a cot, a cut";
  std::string p = "c[a-z]t";
  EXPECT_EQ(SearchBufFwd(p, text.data(), int32_t(text.size()), true, true, re.get()), 3);
  EXPECT_EQ(p, "cat");
  p = "c[a-z]t";
  // The backward search gives the last match, at index 16 and thus position 17, and leaves the
  // expression object set to it, so MatchText works afterwards.
  EXPECT_EQ(SearchBufBack(p, text.data(), int32_t(text.size()), true, true, re.get()), 17);
  EXPECT_EQ(p, "cut");
  EXPECT_EQ(re->MatchText(text), "cut");
  p = "c[a-z]t";
  EXPECT_EQ(SearchBufFwd(p, "none", 4, true, true, re.get()), 0);
  // Without a match the pattern keeps its wording.
  EXPECT_EQ(p, "c[a-z]t");
}

TEST(SearchBuf, AnyCodePageFindsEachEncoding) {
  struct Case {
    std::string Text;
    std::string Form;
  };
  // The three dots put each match at position 4. In the first row the text is in capitals but the
  // expected form is in small letters: the pattern comes back in the encoding that was found, not
  // as a copy of the text.
  const Case cases[] = {
      {"..." + XlatDosToKoi(kPrivetUpper), XlatDosToKoi(kPrivet)},
      {"..." + XlatDosToWin(kPrivet), XlatDosToWin(kPrivet)},
      {"..." + kPrivetUpper, kPrivet},
  };
  for (const Case& c : cases) {
    std::string p = kPrivet;
    EXPECT_EQ(SearchFwdAnyCodePage(p, c.Text.data(), int32_t(c.Text.size()), false, false, nullptr), 4);
    EXPECT_EQ(p, c.Form);
  }
  // The nearest match wins, forwards and backwards.
  const std::string both = XlatDosToWin(kPrivet) + "  " + XlatDosToKoi(kPrivet);
  std::string p = kPrivet;
  EXPECT_EQ(SearchFwdAnyCodePage(p, both.data(), int32_t(both.size()), true, false, nullptr), 1);
  EXPECT_EQ(p, XlatDosToWin(kPrivet));
  p = kPrivet;
  // The Windows form takes 6 bytes and the spaces 2, so the KOI8-R form begins at position 9.
  EXPECT_EQ(SearchBackAnyCodePage(p, both.data(), int32_t(both.size()), true, false, nullptr), 9);
  EXPECT_EQ(p, XlatDosToKoi(kPrivet));
}

// ---- Streams -------------------------------------------------------------

std::string Filler(std::size_t N) {
  // Holds only dots and spaces, so a word can be found just where a test puts it.
  std::string s(N, '.');
  for (std::size_t i = 0; i < N; i += 61) s[i] = ' ';
  return s;
}

// Leaves the stream at position 7, which the searches must bring back whatever they read in
// between.
struct Stream {
  Local<TMemoryStream> S;
  explicit Stream(std::string_view Data) {
    S.Write(Data.data(), Data.size());
    S.Seek(7);
  }
};

// Fixes the arguments most tests share: caseless, without an expression, table, status box or
// reader. It also checks after each search that position and status are unchanged.
int64_t Search(std::string_view Data, std::string& Pattern, int64_t Start, bool Backward, bool WholeWords = false,
               bool AnyCodePage = false, int64_t Limit = -1) {
  Stream s(Data);
  const int64_t r = SearchStream(s.S, Pattern, Start, false, WholeWords, Backward, AnyCodePage, false, nullptr,
                                 nullptr, nullptr, false, nullptr, Limit);
  EXPECT_EQ(s.S.GetPos(), 7);
  EXPECT_EQ(s.S.Status, stOk);
  return r;
}

// For callers that do not need the pattern as the search left it.
int64_t Search(std::string_view Data, std::string_view Pattern, int64_t Start, bool Backward,
               bool WholeWords = false) {
  std::string p(Pattern);
  return Search(Data, p, Start, Backward, WholeWords);
}

// Every placement of a match around the block borders, both directions.
TEST(SearchStream, MatchesAcrossBlockBordersInBothDirections) {
  const std::string needle = "needle";
  const int64_t size = 100000;
  // Windows are 32768 bytes long and overlap by 7. A needle at 32765 is cut by the end of the
  // first window and is found whole in the second, which starts at 32761.
  const int64_t fwdBorders[] = {32768, 2 * 32768 - 7};  // the second window starts 7 bytes early
  // The same borders measured from the end, as the backward search starts there.
  const int64_t backBorders[] = {size - 32768, size - 2 * 32768 + 7};
  for (int64_t border : fwdBorders) {
    // Runs from a needle that ends one byte short of the border to one that starts just after it.
    for (int64_t at = border - 7; at <= border + 1; ++at) {
      std::string data = Filler(size);
      data.replace(static_cast<std::size_t>(at), needle.size(), needle);
      EXPECT_EQ(Search(data, needle, 0, false), at) << "forward " << at;
    }
  }
  for (int64_t border : backBorders) {
    for (int64_t at = border - 7; at <= border + 1; ++at) {
      std::string data = Filler(size);
      data.replace(static_cast<std::size_t>(at), needle.size(), needle);
      EXPECT_EQ(Search(data, needle, size, true), at) << "backward " << at;
    }
  }
}

TEST(SearchStream, FirstAndLastOccurrence) {
  std::string data = Filler(70000);
  for (std::size_t at : {10u, 40000u, 69990u}) data.replace(at, 3, "Key");
  EXPECT_EQ(Search(data, "KEY", 0, false), 10);
  EXPECT_EQ(Search(data, "key", 11, false), 40000);
  EXPECT_EQ(Search(data, "key", 70000, true), 69990);
  // A backward match must end at or before the start offset. The last key covers 69990 to 69992,
  // so starting at 69992 cuts off its final letter and the one at 40000 is found.
  EXPECT_EQ(Search(data, "key", 69992, true), 40000);
  EXPECT_EQ(Search(data, "key", 9, true), -1);
  EXPECT_EQ(Search(data, "absent", 0, false), -1);
  EXPECT_EQ(Search(data, "", 0, false), -1);
  EXPECT_EQ(Search("", "x", 0, false), -1);
  std::string p = "key";
  EXPECT_EQ(Search(data, p, 0, false, false, false, 40000), 10);
  EXPECT_EQ(Search(data, p, 11, false, false, false, 40002), -1);  // ends inside the range limit
  // The limit is the offset just past the range: the key at 40000 ends at 40003, so 40002 is one
  // too few.
  EXPECT_EQ(Search(data, p, 11, false, false, false, 40003), 40000);
}

TEST(SearchStream, WholeWords) {
  struct Case {
    std::string Data;
    int64_t Fwd, Back;
  };
  // Makes the "cat" of "category" end exactly at 32768. The letter after it lies outside the first
  // window, so the word test must look beyond the window. In the bobcat row the letter before the
  // match is the one outside. Among the plain rows, an underscore counts as part of a word and a
  // hyphen does not.
  const std::string big = Filler(32768 - 3);
  const Case cases[] = {
      {"concatenate", -1, -1},
      {"a cat.", 2, 2},
      {"the end: cat", 9, 9},
      {"cat", 0, 0},
      {"cats cat_ -cat-", 11, 11},
      {"cat concat cat", 0, 11},
      // A word that only looks whole at a block border.
      {big + "category cat", 32765 + 9, 32765 + 9},
      {Filler(10) + "bobcat" + Filler(32765), -1, -1},  // the first backward window starts at its "cat"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Search(c.Data, "cat", 0, false, true), c.Fwd) << c.Data.substr(c.Data.size() > 20 ? c.Data.size() - 20 : 0);
    EXPECT_EQ(Search(c.Data, "CAT", int64_t(c.Data.size()), true, true), c.Back)
        << c.Data.substr(c.Data.size() > 20 ? c.Data.size() - 20 : 0);
  }
}

// A text written in KOI8-R, searched with a pattern typed in code page 866.
TEST(SearchStream, AnyCodePageInKoi8Text) {
  // The space puts the capitals at 40001 and the small letters at 40009, so each direction has its
  // own answer.
  const std::string koi = Filler(40000) + XlatDosToKoi(" " + kPrivetUpper + ", " + kPrivet + "!") + Filler(100);
  std::string p = kPrivet;
  EXPECT_EQ(Search(koi, p, 0, false, true, true), 40001);
  EXPECT_EQ(p, XlatDosToKoi(kPrivet));
  p = kPrivet;
  EXPECT_EQ(Search(koi, p, int64_t(koi.size()), true, false, true), 40009);
  EXPECT_EQ(p, XlatDosToKoi(kPrivet));
  p = kPrivet;
  EXPECT_EQ(Search(koi, p, 0, false), -1);  // not without the any-code-page search
}

TEST(SearchStream, TranslationDecoderAndRegularExpression) {
  const std::string win = Filler(50000) + XlatDosToWin(kPrivet);
  Stream s(win);
  std::string p = kPrivetUpper;
  // The table turns the Windows bytes into code page 866 before the comparison, so the pattern
  // stays as typed, here in capitals.
  EXPECT_EQ(SearchStream(s.S, p, 0, false, false, false, false, false, nullptr, &WinToDosTable, nullptr, false,
                         nullptr, -1),
            50000);

  // The reader's blocks are searched, not the stream's bytes.
  struct Overlay : TSearchReader {
    void ReadBlock(TStream& S, int64_t Pos, void* Buf, std::size_t Count) override {
      S.Seek(Pos);
      S.Read(Buf, Count);
      for (std::size_t i = 0; i < Count; ++i)
        if (Pos + int64_t(i) == 45000) static_cast<char*>(Buf)[i] = '#';
    }
  } overlay;
  // The character exists only in what the reader delivers at offset 45000. The reader compares
  // absolute positions because it cannot know where a block starts.
  p = "#";
  EXPECT_EQ(SearchStream(s.S, p, 0, true, false, false, false, false, nullptr, nullptr, nullptr, false, &overlay, -1),
            45000);

  Owned<TRegExp> re(NewRegExp("[0-9]+x", true));
  std::string data = Filler(40000) + "12345x";
  Stream r(data);
  p = "[0-9]+x";
  EXPECT_EQ(SearchStream(r.S, p, 0, true, false, false, false, true, re.get(), nullptr, nullptr, false, nullptr, -1),
            40000);
  // The pattern now holds the matched text, as in the buffer search.
  EXPECT_EQ(p, "12345x");
}

struct BoxLog {
  std::vector<std::pair<int32_t, std::string>> Lines;
  int Checks = 0;
  // The counter never reaches -1, so the default does not stop a search.
  int StopAt = -1;
};
BoxLog gBox;

void RecordLine(TStatusBox&, int32_t Index, std::string_view Text) { gBox.Lines.emplace_back(Index, Text); }
// Counts first and compares then, so StopAt = 2 stops at the second call.
bool CheckStop(TStatusBox&, const String*) { return ++gBox.Checks == gBox.StopAt; }

TEST(SearchStream, ProgressAndStop) {
  gBox = {};
  CoreSeams.Ui.StatusBoxSetLine = &RecordLine;
  CoreSeams.Ui.StatusBoxCheckCancel = &CheckStop;
  // The recording hooks do not touch the box, so aligned storage is enough for a pointer that is
  // not null.
  alignas(std::max_align_t) char boxStorage[16];
  auto* box = reinterpret_cast<TStatusBox*>(boxStorage);
  const std::string data = Filler(100000);
  Stream s(data);
  std::string p = "absent";
  EXPECT_EQ(SearchStream(s.S, p, 0, false, false, false, false, false, nullptr, nullptr, box, false, nullptr, -1), -1);
  // Blocks start at 0, 32761, 65522 and 98283, 7 bytes before the end of the one before.
  EXPECT_EQ(gBox.Checks, 4);  // one per block
  ASSERT_GE(gBox.Lines.size(), 2u);
  EXPECT_EQ(gBox.Lines[0].first, 1);
  EXPECT_EQ(gBox.Lines[0].second, std::string(30, kBarMedium));
  EXPECT_EQ(gBox.Lines[1], std::make_pair(2, std::string("0%")));
  // Each report writes the bar and then the percentage, so entry 3 belongs to the second block,
  // about 32.8 percent of the way.
  EXPECT_EQ(gBox.Lines[3], std::make_pair(2, std::string("33%")));

  gBox = {};
  gBox.StopAt = 2;
  // A stop has its own result, -2, and the position is restored in that case as well.
  EXPECT_EQ(SearchStream(s.S, p, 0, false, false, false, false, false, nullptr, nullptr, box, false, nullptr, -1), -2);
  EXPECT_EQ(s.S.GetPos(), 7);
  EXPECT_EQ(gBox.Checks, 2);

  gBox = {};
  EXPECT_EQ(SearchStream(s.S, p, 0, false, false, false, false, false, nullptr, nullptr, box, true, nullptr, 1000), -1);
  ASSERT_EQ(gBox.Lines.size(), 2u);
  EXPECT_EQ(gBox.Lines[0], std::make_pair(4, std::string(50, kBarFull)));
  EXPECT_EQ(gBox.Lines[1].first, 5);
  EXPECT_EQ(gBox.Lines[1].second, "  0%");
  // Hooks that do nothing take over, so later searches no longer write to gBox.
  CoreSeams.Ui.StatusBoxSetLine = [](TStatusBox&, int32_t, std::string_view) {};
  CoreSeams.Ui.StatusBoxCheckCancel = [](TStatusBox&, const String*) { return false; };
}

TEST(SearchStream, TooLittleMemoryForABlock) {
  const std::string data = Filler(1000) + "x";
  Stream s(data);
  std::string p = "x";
  // 100 bytes are too few for a block. The search must then report no match and not end in a run
  // error; with the budget lifted, the same call finds the x at 1000.
  SetMemoryBudget(MemoryInUse() + 100);
  EXPECT_EQ(SearchStream(s.S, p, 0, false, false, false, false, false, nullptr, nullptr, nullptr, false, nullptr, -1),
            -1);
  SetMemoryBudget(-1);
  EXPECT_EQ(SearchStream(s.S, p, 0, false, false, false, false, false, nullptr, nullptr, nullptr, false, nullptr, -1),
            1000);
}

}  // namespace
}  // namespace qor
