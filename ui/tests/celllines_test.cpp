// The cell editing lines: the number line's width, its typing into a full
// text and its value; the keys that end an edit and what Execute answers;
// the in-place line's keys and its drawing with the list's edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/celllines.h"
#include "ui/dialogs/dialogs.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;

class CellLines : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    D = new TDialog(TRect(0, 0, 60, 10), "Cells");
    Desk->Insert(D);
  }
  template <class T>
  T* Put(T* L) {
    D->Insert(L);
    L->Select();
    return L;
  }
  static int32_t Value(TView* L) {
    int32_t v = 0;
    L->GetData(&v);
    return v;
  }
  TDialog* D = nullptr;
};

TEST_F(CellLines, TheNumberLineTakesItsWidthFromItsRange) {
  struct Case {
    int32_t Min, Max, MaxLen;
  };
  const Case cases[] = {{1, 31, 3},    {0, 9, 2},    {0, 10, 3},   {0, 1000, 5},
                        {-50, 0, 3},   {-100, -5, 4}, {0, 0, 2},   {INT32_MIN, 0, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Min) + ".." + std::to_string(c.Max));
    TCellNumberLine l(TRect(0, 0, 10, 1), c.Min, c.Max);
    EXPECT_EQ(l.MaxLen, c.MaxLen);
    l.Done(false);
  }
}

TEST_F(CellLines, TheNumberLineTypesDigitsAndKeepsItsValueInRange) {
  auto* l = Put(new TCellNumberLine(TRect(2, 2, 8, 3), 1, 31));
  Type(l, "123");
  EXPECT_EQ(l->Data.str(), "123");
  EXPECT_EQ(l->Value, 123);
  EXPECT_EQ(Value(l), 1);  // outside the range: Min
  // A digit into the full text before its end pushes the last one out.
  l->Value = 0;
  Key(l, os::kbHome);
  Type(l, "9");
  EXPECT_EQ(l->Data.str(), "912");
  // Other characters are not typed; an empty text gives Max.
  Type(l, "a-");
  EXPECT_EQ(l->Data.str(), "912");
  Key(l, KeyCodeOf(PcKey::Y, os::kModCtrl));
  EXPECT_EQ(l->Data.str(), "");
  EXPECT_EQ(l->Value, 31);
  const int32_t v = 40;
  l->SetData(&v);
  EXPECT_EQ(l->Data.str(), "1");
}

TEST_F(CellLines, ExecuteAnswersTheKeyThatEndedTheEdit) {
  struct Case {
    const char* What;
    bool InPlace;
    std::vector<test::ScriptKey> Keys;
    uint32_t Result;
  };
  const Case cases[] = {
      {"Enter", false, {{PcKey::D5}, {PcKey::Enter}}, cmOK},
      {"keypad Enter", true, {{PcKey::KpEnter}}, cmOK},
      {"Esc", false, {{PcKey::Esc}}, cmCancel},
      {"Up", true, {{PcKey::Up}}, os::kbUp},
      {"Down", false, {{PcKey::Down}}, os::kbDown},
      {"Left at the start ends the number line", false, {{PcKey::Left}}, os::kbLeft},
      {"Right at the end ends the number line", false, {{PcKey::D5}, {PcKey::Right}}, os::kbRight},
      {"Left at the start stays in the in-place line", true, {{PcKey::Left}, {PcKey::Esc}}, cmCancel},
      {"Right at the end stays in the in-place line", true, {{PcKey::A}, {PcKey::Right}, {PcKey::Enter}}, cmOK},
      {"Left within the text moves", false, {{PcKey::D5}, {PcKey::Left}, {PcKey::Left}}, os::kbLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TInputLine* l = c.InPlace ? static_cast<TInputLine*>(new TInPlaceEditLine(TRect(2, 2, 12, 3), 12))
                              : new TCellNumberLine(TRect(2, 2, 8, 3), 0, 99);
    D->Insert(l);
    Script(c.Keys);
    EXPECT_EQ(D->ExecView(l), c.Result);
    EXPECT_TRUE(Con.ScriptDone());
    FreeObject(l);
  }
}

TEST_F(CellLines, TheInPlaceLineJumpsToTheExtensionAndStopsBackspaceAtThePoint) {
  auto* l = Put(new TInPlaceEditLine(TRect(2, 2, 16, 3), 40));
  String text = "name.tar.gz";
  l->SetData(&text);
  Key(l, os::kbHome);
  Type(l, ">");
  EXPECT_EQ(l->CurPos, 9);
  EXPECT_EQ(l->Data.str(), "name.tar.gz");
  Key(l, os::kbBack);  // at 9 it moves left
  EXPECT_EQ(l->CurPos, 8);
  EXPECT_EQ(l->Data.str(), "name.tar.gz");
  Key(l, os::kbBack);  // elsewhere it deletes
  EXPECT_EQ(l->Data.str(), "name.ta.gz");
  EXPECT_EQ(l->CurPos, 7);
}

TEST_F(CellLines, TheInPlaceLineDrawsWithTheListsEdgesAndAttributes) {
  auto* l = new TInPlaceEditLine(TRect(2, 2, 10, 3), 40);
  l->LeftChar = '[';
  l->RightChar = ']';
  l->NormalAttr = 0x17;
  l->FocusedAttr = 0x1F;
  l->SelectedAttr = 0x2F;
  l->RightAttr = 0x30;
  l->LeftAttr = 0x40;
  D->Insert(l);
  String text = "abc";
  l->SetData(&text);  // selected and focused, all of it selected
  // The dialog at screen row 1: the line's row is row 3, from column 2.
  EXPECT_EQ(Glyphs(2, 3, 8), "[abc   ]");
  EXPECT_EQ(Con.AttrAt(2, 3), 0x40);
  EXPECT_EQ(Con.AttrAt(3, 3), 0x2F);  // the selection, one column on
  EXPECT_EQ(Con.AttrAt(5, 3), 0x2F);
  EXPECT_EQ(Con.AttrAt(6, 3), 0x1F);  // focused
  EXPECT_EQ(Con.AttrAt(9, 3), 0x30);
  // Another control current: the normal colour, no selection.
  auto* other = new TInputLine(TRect(2, 5, 10, 6), 4);
  D->Insert(other);
  other->Select();
  EXPECT_EQ(Con.AttrAt(3, 3), 0x17);
  EXPECT_EQ(Con.AttrAt(6, 3), 0x17);
  EXPECT_EQ(Glyphs(2, 3, 8), "[abc   ]");
  l->Select();
  // A long text scrolls: the arrows point outward.
  text = "abcdefghijklmnop";
  l->SetData(&text);
  Key(l, os::kbEnd);
  EXPECT_EQ(Glyphs(2, 3, 1), "◄");
  Key(l, os::kbHome);
  EXPECT_EQ(Glyphs(9, 3, 1), "►");
  // A masked line hides its characters.
  l->Options |= ofMasked;
  l->DrawView();
  EXPECT_EQ(Glyphs(3, 3, 3), "■■■");
}

}  // namespace
}  // namespace qor
