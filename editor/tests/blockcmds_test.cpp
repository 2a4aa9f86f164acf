// The block commands through the dispatcher: each on fixture texts in both
// block shapes, and each taken back by one Undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/memory.h"
#include "editor/blockcmds.h"
#include "editor/commands.h"
#include "editor/moves.h"
#include "editor/seams.h"
#include "editor/tests/editorkit.h"
#include "editor/undo.h"
#include "editor/watch.h"
#include "highlight/matchers.h"
#include "panels/clipboard.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "shell/tests/appkit.h"
#include "ui/screen/drivers.h"
#include "testkit/testkit.h"
#include "ui/views/callbackview.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using test::LinesOf;
using V = std::vector<std::string>;

void Cmd(TEditor& E, uint32_t Command) {
  EditorHooks.BlockCommand = RunBlockCommand;
  TEvent ev;
  ev.What = evCommand;
  ev.Message.Command = Command;
  HandleEditorEvent(E, ev);
  E.SetCurrentLine(-1);
}

TEditor* WithBlock(const V& Text, TPoint S, TPoint End, bool Column = false) {
  TEditor* e = test::NewEditor(Text);
  e->ColumnBlocks = Column ? 1 : 0;
  e->BlockStart = S;
  e->BlockEnd = End;
  e->BlockVisible = 1;
  e->PersistentBlocks = 0;
  return e;
}

// Runs Command on the block and compares; one Undo gives Text back.
void Expect(const V& Text, TPoint S, TPoint End, bool Column, uint32_t Command, const V& After) {
  Owned<TEditor> e(WithBlock(Text, S, End, Column));
  Cmd(*e, Command);
  EXPECT_EQ(LinesOf(*e), After) << "command " << Command;
  Undo(*e);
  e->SetCurrentLine(-1);
  EXPECT_EQ(LinesOf(*e), Text) << "undo of " << Command;
}

V Numbered(const V& Tail) {
  V t;
  for (int i = 0; i < 10; ++i) t.push_back("line" + std::to_string(i));
  t.insert(t.end(), Tail.begin(), Tail.end());
  return t;
}

TEST(EditorBlockCommands, SortShuffleReverse) {
  const V tail = {"xxc1", "yya3", "zzb2", "aaa0", "end"};
  Expect(Numbered(tail), {0, 10}, {0, 13}, false, 127, Numbered({"xxc1", "yya3", "zzb2", "aaa0", "end"}));
  // From column 0 to column 0: lines 10 to 12 only.
  Expect(Numbered({"c", "a", "b", "0", "end"}), {0, 10}, {0, 13}, false, 127, Numbered({"a", "b", "c", "0", "end"}));
  // From column 2: the key starts there and line 13 takes part.
  Expect(Numbered(tail), {2, 10}, {0, 13}, false, 127, Numbered({"aaa0", "yya3", "zzb2", "xxc1", "end"}));
  Expect(Numbered(tail), {2, 10}, {0, 13}, false, 149, Numbered({"xxc1", "zzb2", "yya3", "aaa0", "end"}));
  // A column block's key is its columns.
  Expect({"b2", "a3", "c1"}, {1, 0}, {2, 2}, true, 127, {"c1", "b2", "a3"});
  // Case-blind, and descending.
  Expect({"b", "A", "c", "D"}, {0, 0}, {1, 3}, true, 17098, {"A", "b", "c", "D"});
  Expect({"b", "a", "C", "x"}, {0, 0}, {0, 3}, false, 17099, {"C", "b", "a", "x"});
  Expect({"one", "two", "x"}, {0, 0}, {0, 2}, false, 17081, {"one", "two", "x"});
  Expect({"1", "2", "3", "4", "5", "x"}, {0, 0}, {0, 5}, false, 17084, {"5", "4", "3", "2", "1", "x"});
}

TEST(EditorBlockCommands, TheSortKeepsToItsStackOnCraftedOrders) {
  // Keys that put the pivot's worst case everywhere: all equal, sorted,
  // reversed, and organ pipes.
  for (int kind = 0; kind < 4; ++kind) {
    std::vector<std::string> store;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
      int v = kind == 0 ? 7 : kind == 1 ? i : kind == 2 ? n - i : (i < n / 2 ? i : n - i);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%08d", v);
      store.push_back(buf);
    }
    std::vector<std::string_view> keys(store.begin(), store.end());
    std::vector<int32_t> order(keys.size());
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    SortKeys(keys, order, false, false, nullptr, nullptr);
    for (int i = 1; i < n; ++i)
      ASSERT_LE(keys[static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)])],
                keys[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])]);
  }
}

TEST(EditorBlockCommands, LineCommands) {
  Expect({"a", "b", "a", "A", "b", "x"}, {0, 0}, {0, 5}, false, 12238, {"a", "b", "A", "x"});
  Expect({"a", "", " ", "", "b"}, {0, 0}, {1, 4}, false, 12229, {"a", " ", "b"});
  Expect({"ab  \tc", "x   y"}, {2, 0}, {3, 1}, true, 12239, {"abc", "x y"});
  Expect({" a", "", "  b", "c"}, {0, 0}, {0, 3}, false, 136, {"a", "", " b", "c"});
  // A line that does not begin with a blank keeps the block where it is.
  Expect({" a", "b"}, {0, 0}, {1, 1}, false, 136, {" a", "b"});
  Expect({"a", "", "b"}, {0, 0}, {0, 2}, false, 135, {" a", "", "b"});
  // Up and down a line, the block with them.
  Expect({"1", "2", "3", "4"}, {0, 1}, {0, 3}, false, 14000, {"2", "3", "1", "4"});
  Expect({"1", "2", "3", "4"}, {0, 1}, {0, 3}, false, 14001, {"1", "4", "2", "3", ""});
  Expect({"1", "2", "3"}, {0, 1}, {0, 3}, false, 14001, {"1", "2", "3"});
}

TEST(EditorBlockCommands, CommentingWithTheDefinitionsTexts) {
  for (bool pair : {false, true}) {
    Owned<TEditor> e(WithBlock({"one  ", "two", "three"}, {1, 0}, {2, 2}));
    auto* d = new TDelimiterCollection(nullptr);
    d->FirstPairStart = pair ? "/*" : "//";
    d->FirstPairEnd = pair ? "*/" : "";
    d->PreferBlock = pair;
    e->Highlight.Delimiters = d;
    e->TrimBlanks = 0;
    const V commented = pair ? V{"/*one  ", "two", "three*/"} : V{"//one  ", "//two", "//three"};
    Cmd(*e, 14004);
    EXPECT_EQ(LinesOf(*e), commented);
    e->BlockStart = {0, 0};
    e->BlockEnd = {0, 3};
    e->BlockVisible = 1;
    Cmd(*e, 14005);
    EXPECT_EQ(LinesOf(*e), (V{"one  ", "two", "three"}));
    // Without a block: the cursor line.
    e->UnmarkBlock();
    e->CurPos = {0, 1};
    Cmd(*e, 14004);
    EXPECT_EQ(LinesOf(*e)[1], pair ? "/*two*/" : "//two");
    Undo(*e);
    e->SetCurrentLine(-1);
    EXPECT_EQ(LinesOf(*e)[1], "two");
  }
}

TEST(EditorBlockCommands, CaseWidensToWordsUnlessExact) {
  Expect({"hello world", "abc"}, {2, 0}, {8, 0}, false, 132, {"HELLO WORLD", "abc"});
  Owned<TEditor> e(WithBlock({"hello world"}, {2, 0}, {8, 0}));
  e->ExactBlockCase = 1;
  Cmd(*e, 132);
  EXPECT_EQ(LinesOf(*e), V{"heLLO WOrld"});
  // A column block, line by line.
  Expect({"abcd", "efgh"}, {1, 0}, {3, 1}, true, 240, {"dcba", "hgfe"});
}

TEST(EditorBlockCommands, CopyAndMoveInBothShapes) {
  const V text = {"0123", "abcd", "wxyz"};
  {
    Owned<TEditor> e(WithBlock(text, {0, 0}, {0, 1}));
    e->CurPos = {0, 3};
    Cmd(*e, 129);
    EXPECT_EQ(LinesOf(*e), (V{"0123", "abcd", "wxyz", "0123", ""}));
  }
  {
    // A move down: the block's lines vanish above the target.
    Owned<TEditor> e(WithBlock(text, {0, 0}, {0, 1}));
    e->CurPos = {0, 2};
    Cmd(*e, 130);
    EXPECT_EQ(LinesOf(*e), (V{"abcd", "0123", "wxyz"}));
    Undo(*e);
    e->SetCurrentLine(-1);
    EXPECT_EQ(LinesOf(*e), text);
  }
  {
    // Onto itself: the text stays.
    Owned<TEditor> e(WithBlock(text, {1, 1}, {3, 1}));
    e->CurPos = {1, 1};
    Cmd(*e, 130);
    EXPECT_EQ(LinesOf(*e), text);
  }
  {
    Owned<TEditor> e(WithBlock(text, {1, 0}, {3, 1}, true));
    e->CurPos = {0, 2};
    Cmd(*e, 130);
    EXPECT_EQ(LinesOf(*e), (V{"03", "ad", "12wxyz", "bc"}));
  }
}

class EditorClipboardTest : public test::AppTest {};

TEST_F(EditorClipboardTest, CutThenPasteGivesTheTextBack) {
  const V text = {"0123", "abcd", "wxyz"};
  Owned<TEditor> e(WithBlock(text, {2, 0}, {1, 2}));
  Cmd(*e, 20);
  EXPECT_EQ(LinesOf(*e), (V{"01xyz"}));
  ASSERT_NE(InternalClipboard, nullptr);
  Cmd(*e, 22);
  EXPECT_EQ(LinesOf(*e), text);
  // Shift appends to what the clipboard holds.
  e->BlockStart = {0, 1};
  e->BlockEnd = {2, 1};
  e->BlockVisible = 1;
  ASSERT_TRUE(CopyToClipboard(*e, false, true));
  EXPECT_EQ(InternalClipboard->Count, 3);
  EXPECT_EQ(InternalClipboard->GetStr(2), "wab");
}

TEST_F(EditorClipboardTest, AMoveWithoutRoomForTheBlockKeepsTheText) {
  V text;
  for (char c : {'a', 'b', 'c', 'd'}) text.push_back(std::string(20000, c));
  Owned<TEditor> e(WithBlock(text, {0, 0}, {0, 1}));
  e->CurPos = {0, 3};
  // No room for the block's copy: the clipboard cannot take it either,
  // and the move stops with the text whole and the clipboard as it was.
  PutClipboardText("held");
  AnswerBoxes();
  SetMemoryBudget(MemoryInUse());
  Cmd(*e, 130);
  SetMemoryBudget(-1);
  EXPECT_TRUE(LinesOf(*e) == text);
  EXPECT_EQ(InternalClipboard->GetStr(0), "held");
  EXPECT_EQ(BoxTexts.size(), 1u) << "and it says so";
}

// A move of long lines under budgets from too tight to enough: the text
// is either moved whole or as it was, never cut.
TEST_F(EditorClipboardTest, AMoveIsWholeOrNothing) {
  V text;
  for (char c : {'a', 'b', 'c', 'd'}) text.push_back(std::string(20000, c));
  const V moved = {text[2], text[0], text[1], text[3]};
  bool some = false, none = false;
  for (int64_t slack = 20000; slack <= 300000; slack += 40000) {
    AnswerBoxes();
    Owned<TEditor> e(WithBlock(text, {0, 0}, {0, 2}));
    e->CurPos = {0, 3};
    SetMemoryBudget(MemoryInUse() + static_cast<int64_t>(ReserveSize) + slack);
    Cmd(*e, 130);
    SetMemoryBudget(-1);
    const V now = LinesOf(*e);
    EXPECT_TRUE(now == text || now == moved) << slack;
    (now == moved ? some : none) = true;
    // A move that did not happen said why.
    EXPECT_EQ(BoxTexts.size(), now == moved ? 0u : 1u) << slack;
  }
  EXPECT_TRUE(some && none) << "both outcomes met";
}

// 12221: the counts of the block, else of the whole text, in the box;
// Next turns to the other half of the character table and back.
TEST_F(EditorClipboardTest, CountingWords) {
  const V text = {"one two", "", "three, four!"};
  std::vector<std::string> shown;
  int boxes = 0;
  // The first box is answered Next, the second Next again, the third Esc.
  Con.OnWait = [&] {
    TView* box = Framework.TopView;
    if (!box || box == App || !Con.ScriptDone()) return;
    TPoint at;
    box->MakeGlobal(TPoint{0, 0}, at);
    shown.push_back(Glyphs(at.X, at.Y + 2, box->Size.X) + "|" + Glyphs(at.X, at.Y + 4, box->Size.X));
    Con.Key(Con.Now() + 1, ++boxes < 3 ? os::PcKey::Enter : os::PcKey::Esc);
  };
  Owned<TEditor> e(test::NewEditor(text));
  e->BlockVisible = 0;
  Cmd(*e, 12221);
  ASSERT_EQ(shown.size(), 3u);
  // The words from column 2, the characters ending two columns before
  // the frame's right edge.
  EXPECT_NE(shown[0].find("║ 4 Word(s) "), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find(" 19 Character(s) ║|"), std::string::npos) << shown[0];
  // Row 4 holds the first character of each column, 9 cells apart: 32 (two
  // blanks), 48 ("0"), 64 ("@").
  EXPECT_NE(shown[0].find(" 2      0 0      @ 0 "), std::string::npos) << shown[0];
  EXPECT_EQ(shown[2], shown[0]);
  EXPECT_NE(shown[1], shown[0]);
  // The block alone: "two" and "thr".
  shown.clear();
  boxes = 2;
  Owned<TEditor> b(WithBlock(text, {4, 0}, {3, 2}));
  Cmd(*b, 12221);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(" 2 Word(s) "), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find(" 6 Character(s) "), std::string::npos) << shown[0];
}

// 12230-12235 through a formatter that writes the notation it was asked
// for and the value: the number at the cursor is replaced, the block ends
// after it, the cursor stands before it, one Undo takes it back.
TEST_F(EditorClipboardTest, ConvertingTheNumberAtTheCursor) {
  EditorSeams.CalcFormatNumber = [](long double Value, int32_t Notation) {
    return "<" + std::to_string(Notation) + ":" + std::to_string(static_cast<long long>(Value)) + ">";
  };
  EditorHooks.MarkWord = MarkWord;
  const struct {
    const char* Line;
    int32_t X;
    uint32_t Command;
    const char* Expect;
  } cases[] = {
      {"x = 255;", 5, 12230, "x = <1:255>;"},      // decimal turns to hexadecimal
      {"x = $ff;", 4, 12230, "x = <2:255>;"},      // hexadecimal to binary, lower case read
      {"x = 1E3;", 6, 12230, "x = <0:1000>;"},     // the exponent form back to decimal
      {"(377o)", 2, 12235, "(<4:255>)"},           // 12235: the exponent form
      {"a=11111111B", 3, 12231, "a=<0:255>"},      // 12231: decimal
      {"see (abc)", 6, 12232, "see (abc)"},        // no number: nothing
  };
  for (const auto& c : cases) {
    Owned<TEditor> e(test::NewEditor({c.Line}));
    e->CurPos = {c.X, 0};
    Cmd(*e, c.Command);
    EXPECT_EQ(LinesOf(*e), V{c.Expect}) << c.Line;
    if (std::string_view(c.Line) == c.Expect) continue;
    const int32_t start = static_cast<int32_t>(std::string_view(c.Expect).find('<'));
    EXPECT_EQ(e->BlockStart, (TPoint{start, 0})) << c.Line;
    EXPECT_EQ(e->BlockEnd, (TPoint{static_cast<int32_t>(std::string_view(c.Expect).find('>')) + 1, 0})) << c.Line;
    EXPECT_EQ(e->CurPos, (TPoint{start - 1, 0})) << c.Line;
    Undo(*e);
    e->SetCurrentLine(-1);
    EXPECT_EQ(LinesOf(*e), V{c.Line}) << c.Line;
  }
  EXPECT_EQ(WordDelimiters.Has(' '), true) << "the delimiters are put back";
  EXPECT_EQ(WordDelimiters.Has('.'), true);
  EditorSeams = TEditorSeams();
}

// An editor that writes down the watch list's notices instead of reloading.
class Noticing : public TEditor {
 public:
  explicit Noticing(std::string_view Name) : TEditor(TRect(0, 0, 60, 20), nullptr, nullptr, Name) {}
  void HandleEvent(TEvent& Ev) override {
    if (Ev.What == evCommand && Ev.Message.Command == cmWatchedFileChanged) {
      ++Notices;
      Ev.What = evNothing;
      return;
    }
    TEditor::HandleEvent(Ev);
  }
  int Notices = 0;
};

// A clock that runs on a millisecond every time it is read, so that the
// sort's timer expires while it compares.
class TickingClock : public os::ClockSource {
 public:
  explicit TickingClock(os::VirtualClock& ABase) : Base(ABase) {}
  int64_t MonotonicMs() override {
    Base.Advance(1);
    return Base.MonotonicMs();
  }
  os::LocalDateTime Now() override { return Base.Now(); }
  void Sleep(int64_t Ms) override { Base.Sleep(Ms); }
  os::VirtualClock& Base;
};

// The file changes while its text is sorted and the watch list's timer
// ticks in the sort's idle work: the sort finishes, and the notice comes
// with the first tick after it.
TEST_F(EditorClipboardTest, AWatchTickDuringASortWaitsForIt) {
  const std::string dir = test::MakeTempDir("sortwatch");
  test::MapDrive('T', dir);
  V text;
  for (int i = 0; i < 20000; ++i) text.push_back("k" + std::to_string((i * 7919) % 20000 + 100000));
  std::string bytes;
  for (const std::string& l : text) bytes += l + "\r\n";
  test::WriteHostFile(dir + "/W.TXT", bytes);
  InitWatchList(2);
  Owned<Noticing> e(new Noticing("T:\\W.TXT"));
  for (const std::string& l : text) e->InsertLine(-1, l);
  WatchFile(e.get(), "T:\\W.TXT");
  e->BlockStart = {0, 0};
  e->BlockEnd = {0, static_cast<int32_t>(text.size())};
  e->BlockVisible = 1;
  int ticksInSort = 0;
  Watch([&] {
    if (!WatchCheckRunning()) return;
    if (ticksInSort++ == 0) test::WriteHostFile(dir + "/W.TXT", bytes + "more\r\n");
    WatchTick();
  });
  TickingClock ticking(Con.Clock());
  os::SetClock(&ticking);
  Cmd(*e, 127);
  os::SetClock(&Con.Clock());
  EXPECT_GT(ticksInSort, 0) << "the idle work ran during the sort";
  EXPECT_EQ(e->Notices, 0);
  V sorted = text;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(LinesOf(*e) == sorted);
  WatchTick();
  EXPECT_EQ(e->Notices, 1);
  UnwatchView(e.get());
}

TEST_F(EditorClipboardTest, CalculatingTheBlock) {
  // A calculator that knows one expression.
  EditorSeams.CalcEvaluate = [](std::string_view S, long double& Value) {
    if (S != "2*(3+4)") return false;
    Value = 14;
    return true;
  };
  Owned<TEditor> e(WithBlock({"x = 2 * (3 + 4)", "1.5", "2", "abc"}, {4, 0}, {15, 0}));
  Cmd(*e, 128);
  EXPECT_EQ(InternalClipboard->GetStr(0), "14");
  e->ColumnBlocks = 1;
  e->BlockStart = {0, 1};
  e->BlockEnd = {3, 3};
  Cmd(*e, 128);
  EXPECT_EQ(InternalClipboard->GetStr(0), "3.5");
  EXPECT_EQ(CalcResultText(1180591620717411303424.0L), "1180591620717411303424");  // 2^70, every digit
  EXPECT_EQ(CalcResultText(-0.25L), "-0.25");
}

TEST_F(EditorClipboardTest, TheLineFilters) {
  const V text = {"apple", "banana", "cherry", "x"};
  LineFilterText = "an";
  AnswerBoxes(os::PcKey::Enter);
  Expect(text, {0, 0}, {0, 3}, false, 62015, {"banana", "x"});
  LineFilterText = "an";
  AnswerBoxes(os::PcKey::Enter);
  Expect(text, {0, 0}, {0, 3}, false, 62014, {"apple", "cherry", "x"});
}

}  // namespace
}  // namespace qor
