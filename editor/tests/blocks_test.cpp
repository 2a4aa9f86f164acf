// The block: copying it out, inserting lines at the cursor and deleting
// it, as streams and as columns, in insert and overwrite mode, with the
// undo steps they record and the shortage of memory they meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/collect.h"
#include "core/memory.h"
#include "editor/editor.h"
#include "editor/tests/editorkit.h"
#include "shell/config/config.h"
#include "ui/lists/scrollbars.h"

namespace qor {
namespace {

using test::LinesOf;
using test::NewEditor;
using V = std::vector<std::string>;

V Items(TStreamList* L) {
  V out;
  for (int32_t i = 0; L && i < L->Count; ++i) out.push_back(L->GetStr(i));
  return out;
}

TStreamList* ListOf(const V& Items) {
  TStreamList* l = NewStreamList();
  for (const std::string& s : Items) l->InsertStr(s, -1);
  return l;
}

// A view of Text with the block from S to E shown.
TEditor* WithBlock(const V& Text, TPoint S, TPoint E, bool Column) {
  TEditor* e = NewEditor(Text);
  e->ColumnBlocks = Column ? 1 : 0;
  e->BlockStart = S;
  e->BlockEnd = E;
  e->BlockVisible = 1;
  e->PersistentBlocks = 0;
  return e;
}

const V kText = {"0123456789", "abcdefgh", "ABCDEFGH", "xyz", "last"};

TEST(EditorBlocks, CopyingTheBlockOut) {
  const struct {
    TPoint S, E;
    bool Column;
    V Expect;
  } cases[] = {
      // From line 2 column 3 to line 4 column 0: the rest, a whole line
      // and an empty piece.
      {{3, 2}, {0, 4}, false, {"DEFGH", "xyz", ""}},
      {{1, 0}, {4, 0}, false, {"123"}},
      {{6, 2}, {9, 3}, false, {"GH", "xyz"}},
      // Columns: every piece the block's width, short lines filled.
      {{2, 1}, {5, 3}, true, {"cde", "CDE", "z  "}},
      {{6, 3}, {8, 4}, true, {"  ", "  "}},
      {{2, 0}, {4, 0}, true, {"23"}},
  };
  for (const auto& c : cases) {
    Owned<TEditor> e(WithBlock(kText, c.S, c.E, c.Column));
    Owned<TStreamList> got(e->GetBlock(nullptr));
    EXPECT_EQ(Items(got.get()), c.Expect) << c.S.X << "," << c.S.Y;
  }
  // Appended to a list: joined to a last item that is not empty, in place
  // of an empty one.
  Owned<TEditor> e(WithBlock(kText, {7, 0}, {2, 1}, false));
  Owned<TStreamList> dest(ListOf({"one", "two"}));
  EXPECT_EQ(e->GetBlock(dest.get()), dest.get());
  EXPECT_EQ(Items(dest.get()), (V{"one", "two789", "ab"}));
  dest.reset(ListOf({"one", ""}));
  e->GetBlock(dest.get());
  EXPECT_EQ(Items(dest.get()), (V{"one", "789", "ab"}));
  // A working copy counts as its line.
  e->SetCurrentLine(1);
  e->EditLine = "AB";
  Owned<TStreamList> mine(e->GetBlock(nullptr));
  EXPECT_EQ(Items(mine.get()), (V{"789", "AB"}));
}

TEST(EditorBlocks, NoBlockNoCopy) {
  Owned<TEditor> e(WithBlock(kText, {2, 1}, {2, 1}, false));
  EXPECT_EQ(e->GetBlock(nullptr), nullptr);
  EXPECT_EQ(e->BlockFetchFailed, 1);
  e->BlockEnd = {3, 1};
  e->BlockVisible = 0;
  EXPECT_EQ(e->GetBlock(nullptr), nullptr);
  e->BlockVisible = 1;
  SetMemoryBudget(MemoryInUse());
  EXPECT_EQ(e->GetBlock(nullptr), nullptr);
  EXPECT_EQ(e->BlockFetchFailed, 1);
}

// Lines long enough that a copy of a few of them meets a tight budget.
V LongLines() {
  V text;
  for (char c : {'a', 'b', 'c', 'd'}) text.push_back(std::string(20000, c));
  return text;
}

TEST(EditorBlocks, ACopyThatRunsShortOfMemoryGivesNothing) {
  Owned<TEditor> e(WithBlock(LongLines(), {0, 0}, {0, 3}, false));
  Owned<TStreamList> dest(ListOf({"kept"}));
  SetMemoryBudget(MemoryInUse() + static_cast<int64_t>(ReserveSize) + 30000);
  EXPECT_EQ(e->GetBlock(nullptr), nullptr);
  EXPECT_EQ(e->BlockFetchFailed, 0);
  // The caller's list stays the caller's.
  EXPECT_EQ(e->GetBlock(dest.get()), nullptr);
  SetMemoryBudget(-1);
}

// Deleting four long lines and putting them back under a tight budget:
// whatever the store cannot take, no line is lost or emptied; an insertion
// without room changes nothing and says so.
TEST(EditorBlocks, AShortStoreLosesNoLine) {
  for (int32_t slack : {30000, 90000, 400000}) {
    Owned<TEditor> e(WithBlock(LongLines(), {0, 0}, {0, 3}, false));
    e->SetCurrentLine(0);
    Owned<TStreamList> block(e->GetBlock(nullptr));
    ASSERT_NE(block, nullptr);
    SetMemoryBudget(MemoryInUse() + static_cast<int64_t>(ReserveSize) + slack);
    e->DeleteBlock();
    const V afterDelete = LinesOf(*e);
    e->CurPos = {0, 0};
    const bool inserted = e->InsertBlock(block.get(), false, false);
    SetMemoryBudget(-1);
    const V now = LinesOf(*e);
    EXPECT_EQ(inserted, slack > 100000) << slack;
    if (inserted) {
      EXPECT_EQ(now, LongLines()) << slack;
    } else {
      EXPECT_EQ(now, afterDelete) << slack;
      EXPECT_TRUE(e->Lines->StatusOk()) << "the store takes lines again";
    }
    // The store is whole either way: every line reads back.
    for (const std::string& l : now) EXPECT_TRUE(l.empty() || l.size() == 20000u) << slack;
  }
}

TEST(EditorBlocks, DeletingGivesTheUndoHistoryUpOnceForRoom) {
  test::RecordUndoSteps();
  for (bool history : {true, false}) {
    Owned<TEditor> e(WithBlock(LongLines(), {0, 0}, {0, 3}, false));
    if (history) {
      // What the undo history holds, counted against the budget.
      e->UndoList = new TCollection(4, 4);
      TStreamList* held = NewStreamList();
      held->InsertStr(std::string(200000, 'u'), -1);
      e->UndoList->Insert(held);
    }
    SetMemoryBudget(MemoryInUse() + static_cast<int64_t>(ReserveSize) + 30000);
    e->DeleteBlock();
    SetMemoryBudget(-1);
    EXPECT_EQ(e->UndoList, nullptr);
    if (history) {
      EXPECT_EQ(LinesOf(*e), V{std::string(20000, 'd')});
    } else {
      EXPECT_EQ(e->LineCount(), 4) << "without room the block stays";
      EXPECT_EQ(e->BlockVisible, 1);
    }
  }
  // The deletion and the unmarking after it, once.
  ASSERT_EQ(test::RecordedSteps().size(), 2u);
  EXPECT_EQ(test::RecordedSteps()[0].substr(0, 6), "5 0,0 ");
  EXPECT_EQ(test::RecordedSteps()[1], "22 0,0 ");
}

TEST(EditorBlocks, InsertingColumns) {
  test::RecordUndoSteps();
  // Two lines of 1 and 2 characters at column 5 of a one-line text.
  Owned<TEditor> e(NewEditor({"ab"}));
  e->ColumnBlocks = 1;
  e->CurPos = {5, 0};
  e->InsertBlock(ListOf({"x", "yz"}), true, true);
  EXPECT_EQ(LinesOf(*e), (V{"ab   x", "     yz"}));
  EXPECT_EQ(e->BlockStart, (TPoint{5, 0}));
  EXPECT_EQ(e->BlockEnd, (TPoint{7, 1}));
  EXPECT_EQ(e->BlockVisible, 1);
  EXPECT_EQ(e->EditLineIndex, 0);
  // Overwriting: the old segments are recorded.
  Owned<TEditor> o(NewEditor({"abcdefgh", "12345678"}));
  o->ColumnBlocks = 1;
  o->InsertMode = 0;
  o->CurPos = {2, 0};
  o->InsertBlock(ListOf({"XY", "Z"}), true, true);
  EXPECT_EQ(LinesOf(*o), (V{"abXYefgh", "12Z 5678"}));
  EXPECT_EQ(test::RecordedSteps(), (V{"12 0,5  #131074", "15 0,2 |cd|34"}));
}

TEST(EditorBlocks, InsertingStreams) {
  const struct {
    V Text;
    TPoint Cursor;
    bool Insert;
    V Items;
    V Expect;
    TPoint End;
    const char* Undo;
  } cases[] = {
      // At column 3 of a 6-character line, two one-character lines.
      {{"abcdef"}, {3, 0}, true, {"X", "Y"}, {"abcX", "Ydef"}, {1, 1}, "6 0,3 abcdef #2"},
      {{"abcdef"}, {3, 0}, true, {"XY"}, {"abcXYdef"}, {5, 0}, "6 0,3 abcdef #1"},
      {{"ab", "next"}, {4, 0}, true, {"X", "", "Y"}, {"ab  X", "", "Y", "next"}, {1, 2}, "6 0,4 ab #3"},
      {{"abcdef", "123456"}, {2, 0}, false, {"XY", "Z"}, {"abXY", "Z23456"}, {1, 1}, "21 0,2 |abcdef|123456"},
      {{"abcdef"}, {2, 0}, false, {"XY"}, {"abXYef"}, {4, 0}, "21 0,2 |abcdef"},
      // Lines missing at the end are added first.
      {{"abc"}, {1, 0}, false, {"X", "Y", "Z"}, {"aX", "Y", "Z"}, {1, 2}, "21 0,1 |abc||"},
  };
  for (const auto& c : cases) {
    test::RecordedSteps().clear();
    test::RecordUndoSteps();
    Owned<TEditor> e(NewEditor(c.Text));
    e->CurPos = c.Cursor;
    e->InsertMode = c.Insert ? 1 : 0;
    e->InsertBlock(ListOf(c.Items), true, true);
    EXPECT_EQ(LinesOf(*e), c.Expect) << c.Undo;
    EXPECT_EQ(e->BlockStart, c.Cursor) << c.Undo;
    EXPECT_EQ(e->BlockEnd, c.End) << c.Undo;
    EXPECT_EQ(test::RecordedSteps(), V{c.Undo});
  }
}

TEST(EditorBlocks, InsertingUnmarkedAndScrolledTo) {
  TScrollBar* v = new TScrollBar(TRect(60, 0, 61, 20));
  Owned<TScrollBar> bar(v);
  Owned<TEditor> e(new TEditor(TRect(0, 0, 60, 20), nullptr, v, "T:\\A.TXT"));
  e->InsertMode = 1;
  e->KeepPasteUnmarked = 1;
  for (int i = 0; i < 40; ++i) e->InsertLine(-1, "l");
  EditorDefaults.OptionsE |= 1u << 10;
  Owned<TStreamList> kept(ListOf({"a", "b", "c"}));
  e->CurPos = {0, 30};
  e->InsertBlock(kept.get(), false, false);
  EXPECT_EQ(e->BlockVisible, 0);
  EXPECT_EQ(v->Value, 32);
  EXPECT_EQ(e->TextChanged, 1);
  EXPECT_EQ(kept->Count, 3) << "the caller keeps the lines";
  e->InsertBlock(nullptr, true, true);
  e->InsertBlock(NewStreamList(), true, true);
  EXPECT_EQ(e->LineCount(), 42);
}

TEST(EditorBlocks, DeletingColumns) {
  const V text = {"abcdefgh", "abc", "abcdefgh"};
  for (bool trim : {true, false}) {
    Owned<TEditor> o(WithBlock(text, {2, 0}, {5, 2}, true));
    o->InsertMode = 0;
    o->TrimBlanks = trim;
    o->DeleteBlock();
    // Overwriting: blanks in place of the columns, lengths as they were.
    EXPECT_EQ(LinesOf(*o), (V{"ab   fgh", trim ? "ab" : "ab ", "ab   fgh"}));
    EXPECT_EQ(o->CurPos, (TPoint{2, 0}));
    EXPECT_FALSE(o->IsBlockMarked());
  }
  test::RecordUndoSteps();
  Owned<TEditor> e(WithBlock(text, {2, 0}, {5, 2}, true));
  e->DeleteBlock();
  EXPECT_EQ(LinesOf(*e), (V{"abfgh", "ab", "abfgh"}));
  EXPECT_EQ(test::RecordedSteps(), (V{"5 0,2 |cde|c  |cde", "22 0,0 "}));
  EXPECT_EQ(e->TextChanged, 1);
  EXPECT_EQ(e->BlockVisible, 0);
}

TEST(EditorBlocks, DeletingStreams) {
  const struct {
    V Text;
    TPoint S, E;
    bool Insert;
    V Expect;
  } cases[] = {
      {{"hello world", "middle", "last line"}, {6, 0}, {4, 2}, true, {"hello  line", }},
      {{"hello world"}, {1, 0}, {5, 0}, true, {"h world"}},
      {{"ab", "cd"}, {5, 0}, {1, 1}, true, {"abd"}},
      {{"hello world", "middle", "last line"}, {6, 0}, {4, 2}, false, {"hello      ", "      ", "     line"}},
      {{"hello world"}, {1, 0}, {5, 0}, false, {"h     world"}},
      // A block ending beyond its last line blanks what is there.
      {{"abcdef", "xy"}, {3, 0}, {5, 1}, false, {"abc   ", "  "}},
  };
  for (const auto& c : cases) {
    Owned<TEditor> e(WithBlock(c.Text, c.S, c.E, false));
    e->InsertMode = c.Insert ? 1 : 0;
    e->TrimBlanks = 0;
    e->DeleteBlock();
    EXPECT_EQ(LinesOf(*e), c.Expect) << c.Expect.front();
    EXPECT_EQ(e->CurPos, c.S);
    EXPECT_EQ(e->BlockStart, e->BlockEnd);
  }
  // A persistent block keeps its end, where the empty block now lies.
  Owned<TEditor> e(WithBlock({"abcdef"}, {1, 0}, {3, 0}, false));
  e->PersistentBlocks = 1;
  e->DeleteBlock();
  EXPECT_EQ(LinesOf(*e), V{"adef"});
  EXPECT_EQ(e->BlockStart, (TPoint{3, 0}));
  EXPECT_EQ(e->CurPos, (TPoint{1, 0}));
}

TEST(EditorBlocks, BlankingNeverLengthensALine) {
  Owned<TEditor> e(NewEditor({"abcdef"}));
  e->TrimBlanks = 0;
  e->BlankRange(0, 5, 10);
  EXPECT_EQ(e->GetLineText(0), "abcd  ");
  e->BlankRange(0, 1, 2);
  EXPECT_EQ(e->GetLineText(0), "  cd  ");
  e->BlankRange(0, 9, 3);
  e->BlankRange(0, 0, 2);
  EXPECT_EQ(e->GetLineText(0), "  cd  ");
  e->BlankRange(3, 1, 1);
  EXPECT_EQ(e->LineCount(), 1);
}

}  // namespace
}  // namespace qor
