// The search and replace over a small text, the settings' stored form,
// and the cursor moves by words, quotes, separators, numbers and line and
// column numbers.
#include <gtest/gtest.h>

#include <deque>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/regexp.h"
#include "core/seams.h"
#include "editor/commands.h"
#include "editor/moves.h"
#include "editor/search.h"
#include "editor/tests/editorkit.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "shell/windows/savedstate.h"
#include "ui/views/callbackview.h"
#include "ui/views/commands.h"
#include "ui/views/operations.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using test::NewEditor;

struct TBox {
  uint32_t Options;
  int64_t Param;
};
// Boxes and Answers are shared by the test body and the message box function that SetUp installs.
// They outlive a test, so SetUp empties both; leftover answers would steer the next test.
std::vector<TBox>& Boxes() {
  static std::vector<TBox> boxes;
  return boxes;
}
std::deque<int32_t>& Answers() {
  static std::deque<int32_t> answers;
  return answers;
}

// The settings, the message box seam and RegExpOptions are global, while E belongs to the fixture
// and is freed by Make or TearDown. A test that gives E to another owner has to set it to null.
class Search : public testing::Test {
 protected:
  void SetUp() override {
    InitXlatTables();
    ResetSearchSettings();
    Boxes().clear();
    Answers().clear();
    SavedOptions_ = RegExpOptions;
    // Answers are taken from the front, one for each box. Once the queue is empty a box gets
    // kCmOK, so a run that asks more often than planned goes on and shows in the number of boxes.
    CoreSeams.Ui.MessageBox = [](std::string_view, std::span<const FmtArg> Params, uint32_t Options) -> int32_t {
      Boxes().push_back({Options, Params.empty() ? -1 : Params[0].number()});
      if (Answers().empty()) return kCmOK;
      const int32_t a = Answers().front();
      Answers().pop_front();
      return a;
    };
  }
  void TearDown() override {
    FreeObject(E);
    ResetSearchSettings();
    RegExpOptions = SavedOptions_;
  }
  // Each call frees the former editor, so pointers to it end here. The search settings are not
  // touched: LastMatch and the replace flags carry over from the run before.
  void Make(const std::vector<std::string>& Lines) {
    FreeObject(E);
    E = NewEditor(Lines);
    E->TrimBlanks = 0;
  }
  // Sets text, options and direction only; scope, line filter, replace flags and LastMatch keep
  // their values. The compiled expression is dropped because it belongs to the former text. The
  // options are overwritten, so a test that sets them directly does so after this call.
  void Find(std::string_view Text, uint32_t Options, bool Backward = false) {
    SearchSettings.FindText = Text;
    SearchSettings.SearchOptions = Options;
    SearchSettings.SearchDirection = Backward ? kSearchBackward : 0;
    FreeAndClear(SearchSettings.SearchRegExp);
  }
  std::vector<std::string> Text() {
    E->SetCurrentLine(-1);
    return test::LinesOf(*E);
  }
  TEditor* E = nullptr;
  uint32_t SavedOptions_ = 0;
};

TEST_F(Search, FindsByDirectionCaseWordsAndExpressions) {
  struct Case {
    const char* What;
    uint32_t Options;
    bool Backward;
    TPoint From;
    TPoint Want;  // {-1, -1}: not found
  };
  // A forward hit leaves the cursor behind the match, a backward one at its start. In "alphabeta
  // beta" the first "beta" covers columns 5 to 8, giving {9, 0}; as a whole word the one at 10 to
  // 13 counts, giving {14, 0}. Backwards, "a$" passes the lines ending in "s" and "y" and stops at
  // column 9 of "beta gamma".
  const Case cases[] = {
      {"beta", 0, false, {0, 0}, {9, 0}},   // inside "alphabeta" too
      {"BETA", 0, false, {0, 0}, {9, 0}},
      {"BETA", kSearchCase, false, {0, 0}, {-1, -1}},
      {"beta", 0, false, {15, 0}, {4, 1}},          // on in the next lines
      {"beta", 0, true, {0, 3}, {3, 2}},            // backwards: the start of the match
      {"beta", kSearchWords, false, {0, 0}, {14, 0}},  // "alphabeta" is no word of its own
      {"beta", kSearchWords, false, {5, 1}, {7, 2}},  // "(beta)," counts
      {"gam", kSearchWords, false, {0, 0}, {-1, -1}},
      {"b[e]t+a", kSearchRegExp, false, {0, 0}, {9, 0}},
      {"^beta", kSearchRegExp, false, {0, 0}, {4, 1}},
      {"a$", kSearchRegExp, true, {20, 3}, {9, 1}},
  };
  for (const Case& c : cases) {
    Make({"alphabeta beta", "beta gamma", "x (beta), y", "gammas"});
    Find(c.What, c.Options, c.Backward);
    E->CurPos = c.From;
    Boxes().clear();
    const bool found = RunSearch(*E);
    const bool want = c.Want.X >= 0;
    EXPECT_EQ(found, want) << c.What;
    if (want) {
      EXPECT_EQ(E->CurPos, c.Want) << c.What;
      EXPECT_TRUE(Boxes().empty()) << c.What;
    } else {
      EXPECT_EQ(E->CurPos, c.From) << c.What;
      ASSERT_EQ(Boxes().size(), 1u) << c.What;
      EXPECT_EQ(Boxes()[0].Options, kErrorOK) << c.What;
    }
  }
}

TEST_F(Search, FindAgainGoesOnAndTheLineFilterLimitsTheLines) {
  Make({"one two", "two", "a two b"});
  Find("two", 0);
  std::vector<TPoint> seen;
  while (RunSearch(*E)) seen.push_back(E->CurPos);
  EXPECT_EQ(seen, (std::vector<TPoint>{{7, 0}, {3, 1}, {5, 2}}));
  E->CurPos = {0, 0};
  SearchSettings.LineFilter = "a ";
  EXPECT_TRUE(RunSearch(*E));
  EXPECT_EQ(E->CurPos, (TPoint{5, 2}));
}

TEST_F(Search, AColumnBlockLimitsTheMatches) {
  Make({"abc abc abc", "abc abc abc", "abc"});
  E->ColumnBlocks = 1;
  E->BlockStart = {3, 0};
  E->BlockEnd = {9, 1};
  E->BlockVisible = 1;
  // Find leaves the scope alone, so it can be set first. The block's end column is exclusive:
  // "abc" at 4 to 6 fits, while those at 0 to 2 and 8 to 10 stick out.
  SearchSettings.SearchScope = kSearchInBlock;
  Find("abc", 0);
  std::vector<TPoint> seen;
  while (RunSearch(*E)) seen.push_back(E->CurPos);
  // Only the middle ones lie wholly inside columns 3 to 8.
  EXPECT_EQ(seen, (std::vector<TPoint>{{7, 0}, {7, 1}}));
  EXPECT_EQ(E->BlockStart, (TPoint{3, 0}));
  EXPECT_EQ(E->BlockEnd, (TPoint{9, 1}));
}

TEST_F(Search, TheAnyCodePageSearchFindsAWindowsWordTypedInDos) {
  // "привет" as code page 1251 bytes in the text, typed in code page 866.
  Make({"xx \xEF\xF0\xE8\xE2\xE5\xF2 yy"});
  Find("\xAF\xE0\xA8\xA2\xA5\xE2", 0);
  EXPECT_FALSE(RunSearch(*E));
  Find("\xAF\xE0\xA8\xA2\xA5\xE2", kSearchAnyCodePage);
  E->CurPos = {0, 0};
  EXPECT_TRUE(RunSearch(*E));
  EXPECT_EQ(E->CurPos, (TPoint{9, 0}));
}

TEST_F(Search, ReplaceAllCountsAndLeavesTheCursorAfterTheLast) {
  // The undo steps checked below show the order of work: the second "cat" stood at column 8 but is
  // recorded at 10, because the first replacement had already made the line two characters longer.
  // The 5 is the length of "tiger".
  test::RecordUndoSteps();
  EditorDefaults.OptionsE |= 1u << 5;  // the cursor stays where the run ended
  Make({"cat and cat", "dog"});
  Find("cat", 0);
  SearchSettings.ReplaceText = "tiger";
  SearchSettings.ReplaceMode = SearchSettings.ReplaceAll = 1;
  EXPECT_TRUE(RunSearch(*E));
  EXPECT_EQ(Text(), (std::vector<std::string>{"tiger and tiger", "dog"}));
  EXPECT_EQ(E->CurPos, (TPoint{15, 0}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Options, kInformationOK);
  EXPECT_EQ(Boxes()[0].Param, 2);
  // Each replacement is a step of its own.
  EXPECT_EQ(test::RecordedSteps(), (std::vector<std::string>{"13 0,0 cat #5", "13 0,10 cat #5"}));
  // Without the option the cursor goes back to where the run began.
  EditorDefaults.OptionsE &= ~(1u << 5);
  Make({"cat cat"});
  E->CurPos = {1, 0};
  // The last match is a global setting and survives Make, so a position from the earlier text is
  // cleared here. The cursor at column 1 is past the start of the first "cat", which is why only
  // the second is replaced.
  SearchSettings.LastMatch = {-1, -1};
  EXPECT_TRUE(RunSearch(*E));
  EXPECT_EQ(Text(), (std::vector<std::string>{"cat tiger"}));
  EXPECT_EQ(E->CurPos, (TPoint{1, 0}));
}

TEST_F(Search, TheQuestionDecidesEachReplacement) {
  Make({"a a a a"});
  Find("a", 0);
  SearchSettings.ReplaceText = "b";
  SearchSettings.SearchOptions = kSearchAsk;
  SearchSettings.ReplaceMode = SearchSettings.ReplaceAll = 1;
  // Yes, no, all: the rest without a question; the count is of those.
  Answers() = {kCmYes, kCmNo, kCmOK};
  EXPECT_TRUE(RunSearch(*E));
  EXPECT_EQ(Text(), (std::vector<std::string>{"b a b b"}));
  // Three questions and the closing report. Three letters are replaced in all, but only the fourth
  // "a" without a question of its own, so the report's number is 1.
  ASSERT_EQ(Boxes().size(), 4u);
  EXPECT_EQ(Boxes()[0].Options, kReplaceQuestionOptions);
  EXPECT_EQ(Boxes()[3].Param, 1);
  // Cancel ends it at once; no without "all" after the first.
  for (const int32_t answer : {kCmCancel, kCmNo}) {
    Make({"a a"});
    SearchSettings.ReplaceAll = 0;
    Answers() = {answer};
    Boxes().clear();
    RunSearch(*E);
    EXPECT_EQ(Text(), (std::vector<std::string>{"a a"})) << answer;
    EXPECT_EQ(Boxes().size(), 1u) << answer;
  }
}

TEST_F(Search, TheRunHoldsItsWindowAndTheWatchCheck) {
  auto* w = new TWindow(TRect(0, 0, 60, 20), "T", 1);
  Make({"a a"});
  w->Insert(E);
  static TWindow* window;
  static std::vector<bool> held;
  window = w;
  held.clear();
  CoreSeams.Ui.MessageBox = [](std::string_view, std::span<const FmtArg>, uint32_t) -> int32_t {
    // Checked inside the box, where the test gets control while the run is still going. The window
    // has to count as busy and refuse cmClose, or it could be freed under the search; the watch
    // check is held, so that a timer tick does nothing meanwhile.
    held.push_back(IsBusyView(window) && WatchCheckRunning() && !window->Valid(cmClose));
    return kCmYes;
  };
  Find("a", kSearchAsk);
  SearchSettings.ReplaceText = "b";
  SearchSettings.ReplaceMode = 1;
  RunSearch(*E);
  EXPECT_EQ(held, (std::vector<bool>{true}));
  EXPECT_FALSE(IsBusyView(w));
  EXPECT_FALSE(WatchCheckRunning());
  FreeObject(w);
  // The window has freed the editor it held; with E still set, TearDown would free it a second
  // time.
  E = nullptr;
}

TEST_F(Search, AnEmptyMatchAtTheLastPlaceIsNotFoundAgain) {
  RegExpOptions &= ~kReNotEmpty;
  Make({"one", "two"});
  Find("^", kSearchRegExp);
  E->CurPos = {0, 0};
  EXPECT_TRUE(RunSearch(*E));
  EXPECT_EQ(E->CurPos, (TPoint{0, 0}));
  EXPECT_TRUE(RunSearch(*E));
  EXPECT_EQ(E->CurPos, (TPoint{0, 1}));
}

TEST_F(Search, ReplacingEmptyMatchesComesToAnEnd) {
  RegExpOptions &= ~kReNotEmpty;
  struct Case {
    const char* Pattern;
    const char* With;
    std::vector<std::string> Want;
  };
  // An empty match at the end of a line is not replaced: "x*" matches before "a" and before "b",
  // giving "-a-b" with nothing behind it, and an empty line, which has only its end, stays empty.
  // With an empty replacement the text does not change, yet the run still has to move on.
  const Case cases[] = {
      {"^", "> ", {"> ab", "", "> c"}},
      {"x*", "", {"ab", "", "c"}},
      {"x*", "-", {"-a-b", "", "-c"}},
  };
  for (const Case& c : cases) {
    Make({"ab", "", "c"});
    Find(c.Pattern, kSearchRegExp);
    SearchSettings.ReplaceText = c.With;
    SearchSettings.ReplaceMode = SearchSettings.ReplaceAll = 1;
    SearchSettings.LastMatch = {-1, -1};
    RunSearch(*E);
    EXPECT_EQ(Text(), c.Want) << c.Pattern << " " << c.With;
  }
}

TEST_F(Search, AnExpressionsReplacementIsKeptWhole) {
  Make({std::string(100, 'a') + "!"});
  Find("(a+)", kSearchRegExp);
  // Three times the group's 100 characters make 300, more than a one-byte length can count, so a
  // result cut to such a length would fail here.
  SearchSettings.ReplaceText = "$1$1$1";
  SearchSettings.ReplaceMode = 1;
  EXPECT_TRUE(RunSearch(*E));
  EXPECT_EQ(Text()[0], std::string(300, 'a') + "!");
  EXPECT_EQ(E->CurPos, (TPoint{300, 0}));
}

TEST_F(Search, TheStoredFormIsFixed) {
  SearchSettings.SearchOptions = 0x0B;
  SearchSettings.SearchDirection = 1;
  SearchSettings.LineFilter = "f";
  SearchSettings.SearchScope = 1;
  SearchSettings.SearchOrigin = 1;
  SearchSettings.FindText = "find";
  SearchSettings.ReplaceText = "rep";
  SearchSettings.MatchText = "match";
  SearchSettings.ReplaceMode = 1;
  SearchSettings.ReplaceAll = 1;
  SearchSettings.SearchRegExp = NewRegExp("find", false);
  SearchSettings.LastMatch = {3, 4};
  std::array<uint8_t, kStoredSearchSize> block;
  // Filled with a value other than zero, so that a byte StoreSearchSettings leaves unwritten
  // differs from the zeros in the expected block.
  block.fill(0xEE);
  StoreSearchSettings(block);
  std::array<uint8_t, kStoredSearchSize> want{};
  // The calls below spell out the layout: four-byte numbers with the low byte first, texts as a
  // length byte and characters in a field of fixed size, then two one-byte flags. The match text,
  // the expression and the last match leave no trace in the block.
  auto put = [&](std::size_t At, std::initializer_list<uint8_t> Bytes) {
    for (uint8_t b : Bytes) want[At++] = b;
  };
  put(0, {0x0B, 0, 0, 0, 1, 0, 0, 0, 1, 'f'});
  // The line filter's length byte is at 8 and its field ends before 259, which leaves room for 250
  // characters. That is the size to which the length of 255, put in further down, has to be cut on
  // loading.
  put(259, {1, 0, 0, 0, 1, 0, 0, 0, 4, 'f', 'i', 'n', 'd'});
  put(518, {3, 'r', 'e', 'p'});
  put(773, {1, 1});
  EXPECT_EQ(block, want);
  // Back: the expression is made again on use, the match position stays.
  ResetSearchSettings();
  SearchSettings.LastMatch = {3, 4};
  block[8] = 255;  // a length beyond the field's room
  LoadSearchSettings(block);
  EXPECT_EQ(SearchSettings.FindText.view(), "find");
  EXPECT_EQ(SearchSettings.LineFilter.size(), 250u);
  EXPECT_EQ(SearchSettings.ReplaceAll, 1);
  const uint32_t origin = SearchSettings.SearchOrigin;  // a packed field: read, not bound
  EXPECT_EQ(origin, 1u);
  EXPECT_EQ(SearchSettings.SearchRegExp, nullptr);
  EXPECT_EQ(SearchSettings.LastMatch, (TPoint{3, 4}));
}

TEST_F(Search, TheQuestionStandsAwayFromTheMatch) {
  // The box is 50 by 8 and centred: (80 - 50) / 2 = 15. For a match on row 3 it goes low, ending
  // at 21, two short of the height; for row 15 it goes to the top.
  EXPECT_EQ(ReplaceQuestionBounds({80, 23}, 3), TRect(15, 13, 65, 21));
  EXPECT_EQ(ReplaceQuestionBounds({80, 23}, 15), TRect(15, 1, 65, 9));
}

// ---------------------------------------------------------------- the moves

class Moves : public Search {
 protected:
  void SetUp() override {
    Search::SetUp();
    InstallEditorMoves();
  }
  void Cmd(uint32_t Command, int32_t Info = 0) {
    TEvent ev;
    ev.What = evCommand;
    ev.Message.Command = Command;
    ev.Message.InfoInt = Info;
    HandleEditorEvent(*E, ev);
  }
};

TEST_F(Moves, WordsQuotesSeparatorsAndNumbers) {
  struct Case {
    uint32_t Command;
    TPoint From;
    TPoint Want;
  };
  const std::vector<std::string> text = {"  one, two;", "", "x=0x1F 'z' 12;", "last"};
  const Case cases[] = {
      {12111, {0, 0}, {2, 0}},   {12111, {2, 0}, {7, 0}},   {12111, {7, 0}, {0, 2}},   // word right
      {12111, {1, 3}, {4, 3}},                                                          // the end of the last line
      {12110, {9, 0}, {7, 0}},   {12110, {7, 0}, {2, 0}},   {12110, {2, 0}, {0, 0}},   // word left
      {12110, {0, 2}, {7, 0}},                                                          // from the line above
      {12109, {2, 0}, {5, 0}},   {12109, {5, 0}, {10, 0}},                              // word end
      {17102, {0, 0}, {7, 2}},   {17102, {7, 2}, {9, 2}},   {17103, {9, 2}, {7, 2}},   // quotes
      {17102, {10, 2}, {10, 2}},                                                        // none later: stays
      {17110, {0, 0}, {10, 0}},  {17110, {10, 0}, {13, 2}}, {17111, {13, 2}, {10, 0}}, // separators
      {17110, {13, 2}, {13, 2}},
      {12237, {0, 2}, {2, 2}},   {12237, {2, 2}, {11, 2}},  {12236, {11, 2}, {2, 2}},  // numbers
      {12237, {11, 2}, {4, 3}},  {12236, {2, 2}, {0, 0}},
  };
  for (const Case& c : cases) {
    Make(text);
    E->CurPos = c.From;
    Cmd(c.Command);
    EXPECT_EQ(E->CurPos, c.Want) << c.Command << " from " << c.From.X << "," << c.From.Y;
  }
  // The number and its notation.
  Make(text);
  E->CurPos = {0, 2};
  long double value = 0;
  int32_t notation = -2;
  EXPECT_TRUE(NumberMove(*E, true, value, notation));
  EXPECT_EQ(value, 31.0L);
  EXPECT_EQ(notation, 1);
}

TEST_F(Moves, MarkWordAndTheWordAtTheCursor) {
  struct Case {
    bool Blanks;
    int32_t X;
    TPoint Start, End;
  };
  // The block's end is the column behind the word: "foo" covers 4 to 6 and ends at 7. A cursor on
  // the blank at 7 still takes "foo".
  const Case cases[] = {
      {false, 5, {4, 0}, {7, 0}},   // inside "foo"
      {false, 4, {4, 0}, {7, 0}},   // at its start
      {false, 7, {4, 0}, {7, 0}},   // just behind it
      {false, 8, {8, 0}, {11, 0}},  // at "bar"
      {true, 9, {8, 0}, {15, 0}},   // "bar.baz" when only blanks part words
  };
  for (const Case& c : cases) {
    Make({"    foo bar.baz"});
    E->CurPos = {c.X, 0};
    MarkWord(*E, c.Blanks);
    EXPECT_EQ(E->BlockStart, c.Start) << c.X;
    EXPECT_EQ(E->BlockEnd, c.End) << c.X;
    EXPECT_EQ(E->CurPos, c.End) << c.X;
    EXPECT_EQ(E->BlockVisible, 1) << c.X;
  }
  EXPECT_TRUE(WordDelimiters.Has('.'));
  Make({"    foo bar.baz"});
  String word = "old";
  E->CurPos = {9, 0};
  WordAtCursor(*E, &word);
  EXPECT_EQ(word.view(), "bar");
  E->CurPos = {3, 0};
  WordAtCursor(*E, &word);
  EXPECT_EQ(word.view(), "");
  WordAtCursor(*E, nullptr);
}

TEST_F(Moves, GoToLineAndColumnKeepToTheText) {
  std::vector<std::string> lines(30, "x");
  Make(lines);
  Cmd(12198, 0);
  EXPECT_EQ(E->CurPos, (TPoint{0, 0}));
  E->CurPos = {4, 10};
  // The command counts lines from 1 and CurPos from 0, so 5 gives Y 4. The column goes back to 0
  // and the line becomes the top one in view.
  Cmd(12198, 5);
  EXPECT_EQ(E->CurPos, (TPoint{0, 4}));
  EXPECT_EQ(E->Delta, (TPoint{0, 4}));
  GotoLine(*E, 99);
  EXPECT_EQ(E->CurPos, (TPoint{0, 29}));
  // A negative number leaves the cursor where it is, unlike one beyond the end, which is held to
  // the last of the 30 lines.
  GotoLine(*E, -5);
  EXPECT_EQ(E->CurPos, (TPoint{0, 29}));
}

TEST_F(Moves, DoubleClicksMarkTheWordThenTheLineThenNothing) {
  Make({"alpha beta", "next"});
  E->CurPos = {1, 0};
  TEvent ev;
  ev.What = evMouseDown;
  ev.Mouse.Buttons = mbLeftButton;
  ev.Mouse.Double = 1;
  // The same double click is sent three times, so the different results come from what the click
  // before left behind: first columns 0 to 5, then the line up to the start of the next, then no
  // block.
  EditorMouse(*E, ev);
  EXPECT_EQ(E->BlockStart, (TPoint{0, 0}));
  EXPECT_EQ(E->BlockEnd, (TPoint{5, 0}));
  EditorMouse(*E, ev);
  EXPECT_EQ(E->BlockStart, (TPoint{0, 0}));
  EXPECT_EQ(E->BlockEnd, (TPoint{0, 1}));
  EXPECT_EQ(E->BlockVisible, 1);
  EditorMouse(*E, ev);
  EXPECT_EQ(E->BlockVisible, 0);
  // The right button alone shows the rulers.
  static int rulers;
  rulers = 0;
  ShellSeams.Tools.ShowMouseRulers = [](TEvent&) { ++rulers; };
  ev.Mouse.Buttons = mbRightButton;
  ev.Mouse.Double = 0;
  EditorMouse(*E, ev);
  EXPECT_EQ(rulers, 1);
}

TEST_F(Moves, CompletionTakesTheWordsOfTheText) {
  InterfaceSetup.Options |= 1u << 3;
  Make({"foobar baz", "x fo"});
  E->CurPos = {4, 1};
  // "fo" before the cursor is completed from "foobar" on the other line, and the cursor goes
  // behind the whole word: 2 + 6 = 8.
  Cmd(14006);
  EXPECT_EQ(Text()[1], "x foobar");
  EXPECT_EQ(E->CurPos, (TPoint{8, 1}));
  // The unfinished word alone is no candidate.
  Make({"x qu"});
  E->CurPos = {4, 0};
  Cmd(14006);
  EXPECT_EQ(Text()[0], "x qu");
}

TEST_F(Moves, TheBarsFollowUpExtendsADragAndEndsASelection) {
  Make({"alpha beta", "gamma"});
  E->PersistentBlocks = 0;
  E->TextChanged = 1;
  E->LineSelect = 1;
  E->CurPos = {4, 1};
  ScrollBarFollow(*E);
  EXPECT_EQ(E->Selecting, 1);
  EXPECT_EQ(E->SelPoint, (TPoint{4, 1}));
  // Without a drag or Shift the selection ends and a moved cursor
  // unmarks the block.
  E->LineSelect = 0;
  E->BlockStart = {0, 0};
  E->BlockEnd = {3, 0};
  E->CursorMoved = 1;
  ScrollBarFollow(*E);
  EXPECT_EQ(E->Selecting, 0);
  EXPECT_FALSE(E->IsBlockMarked());
}

TEST_F(Moves, TheWordSwapMarksBothWords) {
  Make({"one two three"});
  E->CurPos = {1, 0};
  Cmd(19031);
  EXPECT_EQ(Text()[0], "two one three");
}

TEST_F(Moves, FindAgainRunsBothWays) {
  Make({"ab ab ab"});
  Find("ab", 0);
  E->CurPos = {3, 0};
  Cmd(10609);
  EXPECT_EQ(E->CurPos, (TPoint{5, 0}));
  // Backwards from column 5 the match just passed is met again, this time with the cursor at its
  // start, 3. The command must leave the stored direction as it was, or the next find again would
  // turn round.
  Cmd(3552);
  EXPECT_EQ(E->CurPos, (TPoint{3, 0}));
  const uint32_t direction = SearchSettings.SearchDirection;
  EXPECT_EQ(direction, 0u);
}

}  // namespace
}  // namespace qor
