// The text-line list: stepping round its lines with the keys, the mouse
// and its scroll bar, the counter in its dialog's frame, and its stream
// form, which keeps its lines and its scroll bar.
#include <gtest/gtest.h>

#include <string>

#include "ui/controls/sitems.h"
#include "ui/controls/textlines.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/scrollbars.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

class TextLines : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    D = new TDialog(TRect(0, 0, 40, 8), "Lines");
    Desk->Insert(D);
    Bar = new TScrollBar(TRect(30, 2, 31, 5));
    D->Insert(Bar);
    List = new TTextLineList(TRect(2, 2, 30, 3), NewSItem("one", NewSItem("two", NewSItem("three", nullptr))), Bar);
    D->Insert(List);
    List->Select();
  }
  std::string Shown() { return List->GetText().str(); }

  TDialog* D = nullptr;
  TScrollBar* Bar = nullptr;
  TTextLineList* List = nullptr;
};

TEST_F(TextLines, TheKeysStepRoundTheLinesAndTheDialogShowsTheCounter) {
  EXPECT_EQ(Bar->Max, 2);
  EXPECT_EQ(Bar->PgStep, 3);
  struct Step {
    uint32_t Key;
    std::string Shown;
  };
  const Step steps[] = {{os::kbEnd, "three"},  {os::kbDown, "one"}, {os::kbUp, "three"}, {os::kbPgUp, "two"},
                        {os::kbHome, "one"},   {os::kbSpace, "two"}, {os::kbPgDn, "three"}};
  for (const Step& s : steps) {
    EXPECT_TRUE(Key(List, s.Key));
    EXPECT_EQ(Shown(), s.Shown);
    EXPECT_EQ(Bar->Value, List->Current - 1);
  }
  Key(List, os::kbDown);
  EXPECT_EQ(PStrView(D->Info), "1 / 3");
  EXPECT_EQ(Glyphs(2, 3, 5), "one  ");
  // A key the list has no use for is left alone.
  EXPECT_FALSE(Key(List, os::kbLeft));
}

TEST_F(TextLines, TheScrollBarAndTheMouseMoveIt) {
  Bar->SetValue(2);  // the bar tells its owner (broadcast 53)
  EXPECT_EQ(Shown(), "three");
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Buttons = mbLeftButton;
  e.Mouse.Where = {3, 3};
  List->HandleEvent(e);
  EXPECT_EQ(Shown(), "one");
  List->SetCurrent(3);  // outside: nothing
  EXPECT_EQ(Shown(), "one");
}

TEST_F(TextLines, StoredWithItsLinesAndScrollBar) {
  List->SetCurrent(2);
  Owned<TBaseObject> back = StoredAndLoaded(D);
  auto* d = dynamic_cast<TDialog*>(back.get());
  ASSERT_NE(d, nullptr);
  TTextLineList* list = nullptr;
  d->ForEach([&](TView* P) {
    if (auto* l = dynamic_cast<TTextLineList*>(P)) list = l;
  });
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->ScrollBar, nullptr);
  EXPECT_EQ(list->Lines.Count, 3);
  EXPECT_EQ(list->Current, 1);  // the current line is not kept
  EXPECT_EQ(list->ScrollBar->Max, 2);
  EXPECT_EQ(list->GetText(), "one");
}

}  // namespace
}  // namespace qor
