// Paragraphs: the margins' repairs, formatting in its four modes (the
// block and the cursor line), a shortage of memory that leaves the
// block, and finding and marking paragraphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory.h"
#include "editor/commands.h"
#include "editor/paragraph.h"
#include "editor/tests/editorkit.h"
#include "editor/undo.h"

namespace qor {
namespace {

using test::LinesOf;
using V = std::vector<std::string>;

void Cmd(TEditor& E, uint32_t Command) {
  EditorHooks.ParagraphCommand = RunParagraphCommand;
  TEvent ev;
  ev.What = evCommand;
  ev.Message.Command = Command;
  HandleEditorEvent(E, ev);
  E.SetCurrentLine(-1);
}

TEditor* Margined(const V& Text, int32_t L, int32_t R, int32_t P) {
  TEditor* e = test::NewEditor(Text);
  e->LMargin = L;
  e->RMargin = R;
  e->Paragraph = P;
  e->PersistentBlocks = 0;
  return e;
}

TEST(EditorParagraphs, MarginsAreRepaired) {
  const struct {
    int32_t L, R, P, WantL, WantR, WantP;
  } cases[] = {
      {10, 5, 0, 0, 5, 0}, {0, 1, 0, 0, 2, 0}, {3, 70, 80, 3, 70, 3}, {-2, 40, -1, 0, 40, 0}, {4, 60, 8, 4, 60, 8},
  };
  for (const auto& c : cases) {
    Owned<TEditor> e(Margined({"x"}, c.L, c.R, c.P));
    RepairMargins(*e);
    EXPECT_EQ((V{std::to_string(e->LMargin), std::to_string(e->RMargin), std::to_string(e->Paragraph)}),
              (V{std::to_string(c.WantL), std::to_string(c.WantR), std::to_string(c.WantP)}))
        << c.L << " " << c.R << " " << c.P;
  }
}

const V kWords = {"the quick brown fox jumps over", "the lazy dog and runs far away", "again and again", "tail"};

TEST(EditorParagraphs, FormattingModes) {
  const struct {
    uint32_t Command;
    int32_t L, R, P;
    V Want;
  } cases[] = {
      // Justified: the first line 16 wide after an indent of 4, the rest
      // 20 wide, the last one left as it is.
      {123, 0, 20, 4,
       {"    the  quick brown", "fox  jumps  over the", "lazy  dog  and  runs", "far  away  again and", "again", "tail"}},
      {125, 2, 20, 0, {"  the quick brown", "  fox jumps over the", "  lazy dog and runs", "  far away again and", "  again", "tail"}},
      {126, 0, 12, 0,
       {"   the quick", "   brown fox", "  jumps over", "the lazy dog", "and runs far", "  away again", "   and again", "tail"}},
      {124, 0, 10, 0,
       {"the quick", "brown fox", "jumps over", " the lazy", " dog and", " runs far", "   away", "again and", "  again", "tail"}},
  };
  for (const auto& c : cases) {
    Owned<TEditor> e(Margined(kWords, c.L, c.R, c.P));
    e->BlockStart = {0, 0};
    e->BlockEnd = {0, 3};
    e->BlockVisible = 1;
    Cmd(*e, c.Command);
    EXPECT_EQ(LinesOf(*e), c.Want) << c.Command;
    Undo(*e);
    e->SetCurrentLine(-1);
    EXPECT_EQ(LinesOf(*e), kWords) << c.Command;
  }
}

TEST(EditorParagraphs, TheCursorLineAndLongWords) {
  Owned<TEditor> e(Margined({"aaa bbb ccc ddd eee", "next"}, 0, 12, 2));
  e->CurPos = {3, 0};
  Cmd(*e, 12147);
  EXPECT_EQ(LinesOf(*e), (V{"  aaa    bbb", "ccc ddd eee", "next"}));
  // A word longer than the width stands alone; right alignment of a line
  // longer than the margin indents it by the left margin.
  Owned<TEditor> f(Margined({"ab averyveryverylongword cd", "x"}, 1, 10, 1));
  f->CurPos = {0, 0};
  Cmd(*f, 12149);
  EXPECT_EQ(LinesOf(*f), (V{" ab", " averyveryverylongword", " cd", "x"}));
  Owned<TEditor> g(Margined({"averyveryverylongword", "x"}, 3, 10, 3));
  Cmd(*g, 12150);
  EXPECT_EQ(LinesOf(*g), (V{"   averyveryverylongword", "x"}));
}

TEST(EditorParagraphs, AFormattingShortOfMemoryLeavesTheBlock) {
  V text(40, std::string(3000, 'w'));
  for (std::string& s : text) s[1000] = ' ';
  Owned<TEditor> e(Margined(text, 0, 70, 0));
  e->BlockStart = {0, 0};
  e->BlockEnd = {0, 40};
  e->BlockVisible = 1;
  SetMemoryBudget(MemoryInUse() + static_cast<int64_t>(ReserveSize) + 150000);
  FormatBlock(*e, 125);
  SetMemoryBudget(-1);
  e->SetCurrentLine(-1);
  EXPECT_EQ(LinesOf(*e), text);
}

// Under budgets from tight to ample the paragraph is either formatted
// whole or left as it was: never deleted and not put back.
TEST(EditorParagraphs, AFormattingIsWholeOrNothing) {
  V text(40, std::string(3000, 'w'));
  for (std::string& s : text) s[1000] = ' ';
  Owned<TEditor> model(Margined(text, 0, 70, 0));
  model->BlockStart = {0, 0};
  model->BlockEnd = {0, 40};
  model->BlockVisible = 1;
  FormatBlock(*model, 125);
  model->SetCurrentLine(-1);
  const V formatted = LinesOf(*model);
  bool whole = false, none = false;
  for (int64_t slack = 150000; slack <= 1500000; slack += 50000) {
    Owned<TEditor> e(Margined(text, 0, 70, 0));
    e->BlockStart = {0, 0};
    e->BlockEnd = {0, 40};
    e->BlockVisible = 1;
    SetMemoryBudget(MemoryInUse() + static_cast<int64_t>(ReserveSize) + slack);
    FormatBlock(*e, 125);
    SetMemoryBudget(-1);
    e->SetCurrentLine(-1);
    const V now = LinesOf(*e);
    EXPECT_TRUE(now == text || now == formatted) << slack;
    (now == formatted ? whole : none) = true;
  }
  EXPECT_TRUE(whole && none);
}

TEST(EditorParagraphs, FindingAndMarking) {
  const V text = {"p1", "p1", "", "  ", "p2", "p2", "", "p3", ""};
  const struct {
    int32_t Cursor;
    TPoint Marked;  // first line, line after
    int32_t Next, Previous;
  } cases[] = {
      {0, {0, 2}, 4, 0}, {1, {0, 2}, 4, 0},
      // Between two paragraphs the one below; after the last, the last.
      {3, {4, 6}, 4, 0}, {4, {4, 6}, 7, 0}, {8, {7, 8}, 7, 7},
  };
  for (const auto& c : cases) {
    Owned<TEditor> e(Margined(text, 0, 70, 0));
    e->CurPos = {0, c.Cursor};
    MarkParagraph(*e);
    EXPECT_EQ(e->BlockStart, (TPoint{0, c.Marked.X})) << c.Cursor;
    EXPECT_EQ(e->BlockEnd, (TPoint{0, c.Marked.Y})) << c.Cursor;
    ParagraphMove(*e, true);
    EXPECT_EQ(e->CurPos.Y, c.Next) << c.Cursor;
    e->CurPos = {0, c.Cursor};
    ParagraphMove(*e, false);
    EXPECT_EQ(e->CurPos.Y, c.Previous) << c.Cursor;
  }
}

}  // namespace
}  // namespace qor
