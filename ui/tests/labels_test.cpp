// Parameter texts, labels and list boxes: parameters from 8-byte slots,
// a label's highlight and focus, moving list items, a record that hands
// the shown list back, and restoring a dialog's data without its lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collect.h"
#include "core/streams.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/scrollbars.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using os::PcKey;

TCollection* Strings(std::initializer_list<const char*> Items) {
  auto* c = new TUnsortedStringCollection(8, 8);
  for (const char* s : Items) c->Insert(NewStr(s));
  return c;
}

std::vector<std::string> Items(TCollection* C) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < C->Count; ++i) out.emplace_back(PStrView(static_cast<PString>(C->At(i))));
  return out;
}

class Labels : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    D = new TDialog(TRect(0, 0, 50, 14), "Texts");
    Desk->Insert(D);
  }
  TDialog* D = nullptr;
};

TEST_F(Labels, AParameterTextReadsItsSlotsAsItsConversionsAsk) {
  auto* t = new TParamText(TRect(1, 1, 40, 2), "%d files, %s, %q, %x", 4);
  D->Insert(t);
  EXPECT_EQ(t->DataSize(), 32u);
  const String name = "name";
  const int64_t size = 1234567;
  const ParamSlot slots[] = {ParamSlot::Number(-3), ParamSlot::Text(&name), ParamSlot::Size(&size),
                             ParamSlot::Number(0x1FF)};
  t->SetData(slots);
  EXPECT_EQ(t->GetText(), "-3 files, name, " + FormatSizeFit(size, 10).str() + ", 1FF");
  EXPECT_EQ(Glyphs(1, 2, 12), "-3 files, na");
  // A nil text is empty, a nil size 0; a slot read by "#" twice keeps the
  // kind of its first conversion.
  const ParamSlot none[] = {ParamSlot::Number(5), ParamSlot::Text(nullptr), ParamSlot::Size(nullptr),
                            ParamSlot::Number(0)};
  t->SetData(none);
  EXPECT_EQ(t->GetText(), "5 files, , " + FormatSizeFit(0, 10).str() + ", 0");
  auto* twice = new TParamText(TRect(1, 2, 40, 3), "[%s] [%0#d]", 1);
  D->Insert(twice);
  const ParamSlot one[] = {ParamSlot::Text(&name)};
  twice->SetData(one);
  EXPECT_EQ(twice->GetText(), "[name] []");
  // Its parameters are never a change of the dialog's data.
  EXPECT_FALSE(t->DataDiffers(none));
}

TEST_F(Labels, ALabelLightsWithItsControlAndFocusesIt) {
  auto* line = new TInputLine(TRect(10, 2, 30, 3), 10);
  D->Insert(line);
  auto* label = new TLabel(TRect(1, 2, 9, 3), "~N~ame", line);
  D->Insert(label);
  auto* other = new TInputLine(TRect(10, 4, 30, 5), 10);
  D->Insert(other);
  other->Focus();
  EXPECT_EQ(label->Light, 0);
  EXPECT_EQ(Glyphs(1, 3, 5), " Name");
  // Alt+N from anywhere, a click on it: the line has the focus, the label lights.
  Key(D, os::KeyCodeOf(PcKey::N, os::kModAlt));
  EXPECT_TRUE(line->GetState(sfFocused));
  EXPECT_EQ(label->Light, 1);
  other->Focus();
  Click(Con.Now() + 10, 3, 3);
  RunApp();
  EXPECT_TRUE(line->GetState(sfFocused));
  // A disabled control takes no focus: the click is only used up.
  other->Focus();
  line->SetState(sfDisabled, true);
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Buttons = mbLeftButton;
  e.Mouse.Where = {3, 3};
  D->HandleEvent(e);
  EXPECT_EQ(e.What, evNothing);
  EXPECT_TRUE(other->GetState(sfFocused));
  // The flat style marks the lit label.
  UiSettings.InterfaceOptions |= 0x100000;
  line->SetState(sfDisabled, false);
  line->Focus();
  EXPECT_EQ(Glyphs(1, 3, 5), ">Name");
}

TEST_F(Labels, ListItemsMoveWithCtrlUpAndDownButNotOffTheEnds) {
  auto* bar = new TScrollBar(TRect(20, 1, 21, 6));
  D->Insert(bar);
  auto* box = new TListBox(TRect(1, 1, 20, 6), 1, bar);
  box->Options |= ofMovesItems;
  D->Insert(box);
  TListBoxRec rec{Strings({"a", "b", "c", "d"}), 3};
  box->SetData(&rec);
  EXPECT_EQ(box->Focused, 3);
  EXPECT_FALSE(Key(box, os::kbCtrlDown));  // the last one stays
  EXPECT_TRUE(Key(box, os::kbCtrlUp));
  EXPECT_EQ(Items(box->List), (std::vector<std::string>{"a", "b", "d", "c"}));
  EXPECT_EQ(box->Focused, 2);
  box->FocusItem(0);
  EXPECT_FALSE(MoveListItem(true, box->List, box));
  EXPECT_TRUE(MoveListItem(false, box->List, box));
  EXPECT_EQ(Items(box->List), (std::vector<std::string>{"b", "a", "d", "c"}));
  // Without the option the keys are the list viewer's.
  box->Options &= ~ofMovesItems;
  Key(box, os::kbCtrlUp);
  EXPECT_EQ(Items(box->List), (std::vector<std::string>{"b", "a", "d", "c"}));
}

TEST_F(Labels, AListBoxKeepsTheListItIsGivenBackAndOnRestoring) {
  auto* box = new TListBox(TRect(1, 1, 20, 6), 1, nullptr);
  D->Insert(box);
  D->Flags |= wfSavedData;
  TCollection* list = Strings({"x", "y", "z"});
  TListBoxRec rec{list, 1};
  D->SetData(&rec);
  // What GetData gave is set again: the same list stays (no use after free).
  TListBoxRec again;
  box->GetData(&again);
  ASSERT_EQ(again.List, list);
  box->SetData(&again);
  EXPECT_EQ(box->List, list);
  EXPECT_EQ(Items(box->List), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(box->Focused, 1);
  EXPECT_EQ(Glyphs(2, 3, 1), "y");
  // A focus off the list stays on it.
  again.Focused = 40;
  box->SetData(&again);
  EXPECT_EQ(box->Focused, 2);
  // Restoring the saved record keeps the list and its focus goes back.
  box->FocusItem(0);
  Key(D, kbRestoreData);
  EXPECT_EQ(box->List, list);
  EXPECT_EQ(box->Focused, 1);
  // A list box's data is not compared: the mark stays.
  EXPECT_FALSE(D->DataChanged());
  // A new list replaces (and frees) the old one.
  TListBoxRec fresh{Strings({"new"}), 0};
  box->SetData(&fresh);
  EXPECT_EQ(Items(box->List), std::vector<std::string>{"new"});
  EXPECT_EQ(box->GetText(5, 10), "");
}

TEST_F(Labels, StoredListsAreStringsOrTheBoxIsRefused) {
  Local<TListBox> box(TRect(0, 0, 10, 4), 1, nullptr);
  box.List = Strings({"one", "two"});
  Owned<TBaseObject> back = StoredAndLoaded(&box);
  auto* l = dynamic_cast<TListBox*>(back.get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(Items(l->List), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(l->Range, 2);
  // A collection of objects where the strings should be.
  Local<TListBox> objects(TRect(0, 0, 10, 4), 1, nullptr);
  auto* c = new TCollection(2, 2);
  c->Insert(new TView(TRect()));
  objects.List = c;
  Local<TMemoryStream> m2;
  m2.Put(&objects);
  m2.Seek(0);
  EXPECT_EQ(m2.GetAs<TView>(), nullptr);
  EXPECT_NE(m2.Status, stOk);
}

}  // namespace
}  // namespace qor
