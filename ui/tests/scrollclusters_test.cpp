// The scrolling clusters and the drop-down check list: the page that
// follows the current item and the scroll bar that follows both, the byte
// arrays and their bounds, the record of value bytes, the stream form with
// its scroll bar, and opening and closing the drop-down list.
#include <gtest/gtest.h>

#include <string>

#include "ui/controls/buttons.h"
#include "ui/controls/scrollclusters.h"
#include "ui/controls/sitems.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/scrollbars.h"
#include "ui/tests/dialogkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

TSItem* Items(int N, int From = 0) {
  return From >= N ? nullptr : NewSItem("~I~tem" + std::to_string(From), Items(N, From + 1));
}

class ScrollClusters : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    D = new TDialog(TRect(0, 0, 60, 20), "Scrolling");
    Desk->Insert(D);
  }
  TScrollCheckBoxes* CheckList(int N, int Rows = 8) {
    Bar = new TScrollBar(TRect(30, 2, 31, 2 + Rows));
    D->Insert(Bar);
    auto* c = new TScrollCheckBoxes(TRect(2, 2, 30, 2 + Rows), Items(N), Bar);
    D->Insert(c);
    c->Select();
    return c;
  }

  TDialog* D = nullptr;
  TScrollBar* Bar = nullptr;
};

TEST_F(ScrollClusters, ThePageAndTheScrollBarFollowTheCurrentItemAndTheBarMovesIt) {
  TScrollCheckBoxes* c = CheckList(40);
  EXPECT_EQ(c->PageSize, 8);
  EXPECT_EQ(c->BitsSize, 5);
  EXPECT_EQ(Bar->Max, 39);
  c->MovedTo(7);
  EXPECT_EQ(c->TopOffset, 0);
  Key(c, os::kbDown);
  EXPECT_EQ(c->Sel, 8);
  EXPECT_EQ(c->TopOffset, 1);
  EXPECT_EQ(Bar->Value, 8);
  // Dragging the bar: it reports its new value.
  Bar->SetValue(20);
  EXPECT_EQ(c->Sel, 20);
  EXPECT_EQ(c->TopOffset, 13);
  D->Redraw();
  EXPECT_EQ(Glyphs(3, 3, 10), "[ ] Item13");
  // One page only: where a second column would start, the row stays blank.
  EXPECT_EQ(Glyphs(15, 3, 10), std::string(10, ' '));
  Key(c, os::kbUp);
  Key(c, os::kbPgUp);
  EXPECT_EQ(c->Sel, 11);
  EXPECT_EQ(c->TopOffset, 8);  // the page of the item
  // Outside the list nothing moves.
  c->MovedTo(40);
  EXPECT_EQ(c->Sel, 11);
}

TEST_F(ScrollClusters, TheRecordIsTheValueBytesAndItemsBeyondThemAreDisabled) {
  TScrollCheckBoxes* c = CheckList(40);
  Key(c, os::kbSpace);
  uint8_t rec[8];
  std::fill(std::begin(rec), std::end(rec), 0xEE);
  c->GetData(rec);
  EXPECT_EQ(rec[0], 0x01);
  EXPECT_EQ(rec[4], 0x00);
  EXPECT_EQ(rec[5], 0xEE);  // BitsSize bytes exactly
  c->SetButtonState(39, false);
  EXPECT_FALSE(c->ButtonState(39));
  // An item the strings have but the arrays do not.
  PString extra = NewStr("extra");
  c->Strings.AtInsert(c->Count(), extra);
  EXPECT_FALSE(c->ButtonState(40));
  EXPECT_FALSE(c->Mark(40));
  c->Press(40);
  c->SetButtonState(40, true);
  EXPECT_FALSE(c->ButtonState(40));
  const uint8_t in[5] = {0xFF, 0, 0, 0, 0x80};
  c->SetData(in);
  EXPECT_TRUE(c->Mark(39));
  EXPECT_TRUE(c->Mark(7));
  EXPECT_FALSE(c->Mark(8));
}

TEST_F(ScrollClusters, SetAllClearsWhenAnyBitIsSetAndSetsAllOtherwise) {
  TScrollCheckBoxes* c = CheckList(64);
  ASSERT_EQ(c->DataSize(), 8u);
  c->Press(10);
  c->SetAll();
  EXPECT_EQ(c->ValueBits, std::vector<uint8_t>(8, 0));
  c->SetAll();
  EXPECT_EQ(c->ValueBits, std::vector<uint8_t>(8, 0xFF));
  c->InvertAll();
  EXPECT_EQ(c->ValueBits, std::vector<uint8_t>(8, 0));
  // A list with no enabled item cannot be selected.
  for (uint32_t i = 0; i < 64; ++i) c->SetButtonState(i, false);
  EXPECT_FALSE(c->Options & ofSelectable);
}

TEST_F(ScrollClusters, ScrollingRadioButtonsTakeTheirValueAsTheCurrentItem) {
  Bar = new TScrollBar(TRect(30, 2, 31, 6));
  D->Insert(Bar);
  auto* r = new TScrollRadioButtons(TRect(2, 2, 30, 6), Items(12), Bar);
  D->Insert(r);
  const uint32_t five = 5, far = 100;
  r->SetData(&five);
  EXPECT_EQ(r->Sel, 5);
  EXPECT_EQ(r->Value, 5u);
  EXPECT_EQ(Bar->Value, 5);
  EXPECT_EQ(r->TopOffset, 2);
  r->SetData(&far);
  EXPECT_EQ(r->Value, 5u);
  EXPECT_EQ(r->DataSize(), 4u);
}

TEST_F(ScrollClusters, StoredWithTheirArraysAndScrollBar) {
  TScrollCheckBoxes* c = CheckList(20, 4);
  c->Press(3);
  c->SetButtonState(5, false);
  c->MovedTo(9);
  Owned<TBaseObject> back = StoredAndLoaded(D);
  TScrollCheckBoxes* loaded = nullptr;
  dynamic_cast<TDialog*>(back.get())->ForEach([&](TView* P) {
    if (auto* l = dynamic_cast<TScrollCheckBoxes*>(P)) loaded = l;
  });
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->ScrollBar, nullptr);
  EXPECT_EQ(loaded->BitsSize, 3);
  EXPECT_TRUE(loaded->Mark(3));
  EXPECT_FALSE(loaded->ButtonState(5));
  EXPECT_EQ(loaded->PageSize, 4);
  EXPECT_EQ(loaded->TopOffset, 6);
  EXPECT_EQ(loaded->ScrollBar->Max, 19);
  EXPECT_EQ(loaded->ScrollBar->PgStep, 4);
}

class DropDowns : public ScrollClusters {
 protected:
  void SetUp() override {
    ScrollClusters::SetUp();
    Bar = new TScrollBar(TRect(29, 3, 30, 3));
    D->Insert(Bar);
    List = new TDropDownCheckBoxes(TRect(2, 2, 30, 3), Items(6), Bar, "Choose", 5);
    D->Insert(List);
    Other = new TButton(TRect(2, 10, 12, 12), "O~K~", cmOK, bfDefault);
    D->Insert(Other);
    List->Select();
  }

  TDropDownCheckBoxes* List = nullptr;
  TButton* Other = nullptr;
};

TEST_F(DropDowns, OpensOnDownAndF4AndClosesOnEscWithoutEndingTheDialog) {
  D->Redraw();
  EXPECT_EQ(Glyphs(2, 3, 8), " Choose ");
  EXPECT_EQ(Glyphs(29, 3, 1), "▼");
  EXPECT_TRUE(Key(List, os::kbDown));
  EXPECT_EQ(List->Expanded, 1);
  EXPECT_EQ(List->Size.Y, 5);
  EXPECT_EQ(List->PageSize, 5);
  EXPECT_EQ(Bar->Size.Y, 4);
  EXPECT_EQ(D->First(), Bar);  // both in front while open
  EXPECT_EQ(Glyphs(29, 3, 1), "▲");
  EXPECT_EQ(Glyphs(2, 4, 10), " [ ] Item1");
  EXPECT_TRUE(Key(List, os::kbEsc));
  EXPECT_EQ(List->Expanded, 0);
  EXPECT_EQ(List->Size.Y, 1);
  EXPECT_EQ(D->Current, List);
  // Back where they stood.
  EXPECT_EQ(D->First(), Other);
  EXPECT_EQ(Other->Next, List);
  EXPECT_EQ(List->Next, Bar);
  Key(List, os::kbF4);
  EXPECT_EQ(List->Expanded, 1);
  Key(List, os::kbF4);
  EXPECT_EQ(List->Expanded, 0);
  // The dialog's own Esc still ends it.
  EXPECT_EQ(Run(D, {{os::PcKey::F4}, {os::PcKey::Esc}, {os::PcKey::Esc}}), cmCancel);
  EXPECT_EQ(List->Expanded, 0);
}

TEST_F(DropDowns, AClickOpensItAndFocusingAnotherControlClosesIt) {
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Buttons = mbLeftButton;
  e.Mouse.Where = {5, 3};
  List->HandleEvent(e);
  EXPECT_EQ(List->Expanded, 1);
  // In the open list the arrow's columns close it.
  e.What = evMouseDown;
  e.Mouse.Where = {29, 3};
  List->HandleEvent(e);
  EXPECT_EQ(List->Expanded, 0);
  List->Open();
  Other->Select();
  EXPECT_EQ(List->Expanded, 0);
  EXPECT_EQ(List->Size.Y, 1);
}

TEST_F(DropDowns, TheRestoreKeyWaitsWhileTheListIsOpen) {
  UiSettings.InterfaceAdvOptions |= 0x01;
  D->Flags |= wfSavedData;
  const uint8_t saved = 0x01;
  D->SetData(&saved);
  List->Open();
  Keys(List, {os::kbDown, os::kbSpace});
  EXPECT_TRUE(List->Mark(1));
  Key(D, kbRestoreData);
  EXPECT_TRUE(List->Mark(1));
  List->Close();
  Key(D, kbRestoreData);
  EXPECT_FALSE(List->Mark(1));
  EXPECT_TRUE(List->Mark(0));
}

}  // namespace
}  // namespace qor
