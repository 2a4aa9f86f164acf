// Clusters: the cursor keys over columns and pages, with and without
// wrapping and past disabled items; hot letters, Space and the bulk keys;
// the items beyond the value's 32 bits; the record with its kept bits; the
// help topics; the mouse; the drawing and the item's text in the dialog's
// frame; the two stream layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/streams.h"
#include "ui/controls/clusters.h"
#include "ui/controls/inputline.h"
#include "ui/controls/sitems.h"
#include "ui/dialogs/dialogs.h"
#include "ui/tests/dialogkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;

// The items "I0", "I1", ... as a chain.
TSItem* Items(int N, int From = 0) {
  return From >= N ? nullptr : NewSItem("I" + std::to_string(From), Items(N, From + 1));
}

// Counts the presses its clusters report.
class Listener : public TView {
 public:
  Listener() : TView(TRect(0, 0, 0, 0)) { EventMask |= evBroadcast; }
  void HandleEvent(TEvent& E) override {
    if (E.What == evBroadcast && E.Message.Command == cmClusterChanged) ++Presses;
  }
  int Presses = 0;
};

class Clusters : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    D = new TDialog(TRect(0, 0, 60, 16), "Clusters");
    Desk->Insert(D);
    D->Insert(L = new Listener);
  }
  template <class T>
  T* Put(T* C) {
    D->Insert(C);
    C->Select();
    return C;
  }
  // The press at column X of row 3 as the drivers saw it, and its release
  // at (ToX, ToY).
  void Script(int X, int ToX, int ToY) {
    Con.Mouse(Con.Now() + 5, X, 3, os::kMouB1);
    Con.Mouse(Con.Now() + 10, ToX, ToY, 0);
  }
  static TEvent Click(TPoint At, uint8_t Buttons = mbLeftButton) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = Buttons;
    e.Mouse.Where = At;
    return e;
  }

  TDialog* D = nullptr;
  Listener* L = nullptr;
};

TEST_F(Clusters, TheCursorKeysWalkColumnsPagesAndSkipDisabledItems) {
  struct Case {
    const char* What;
    uint32_t Disabled;  // mask of disabled items
    int32_t PageSize;
    bool NoWrap;
    int32_t From;
    uint32_t Key;
    int32_t To;
  };
  const Case cases[] = {
      {"right to the next column", 0, 0, false, 1, os::kbRight, 3},
      {"right past the end: (5 + 2 + 1) mod 2", 0, 0, false, 5, os::kbRight, 0},
      {"right past the end from row 0", 0, 0, false, 4, os::kbRight, 1},
      {"left to the column before", 0, 0, false, 3, os::kbLeft, 1},
      {"left from the first column", 0, 0, false, 1, os::kbLeft, 4},
      {"left from item 0", 0, 0, false, 0, os::kbLeft, 5},
      {"down wraps", 0, 0, false, 5, os::kbDown, 0},
      {"up wraps", 0, 0, false, 0, os::kbUp, 5},
      {"shift forms act the same", 0, 0, false, 0, os::kbShiftUp, 5},
      {"home", 0, 0, false, 4, os::kbHome, 0},
      {"end", 0, 0, false, 1, os::kbEnd, 5},
      {"one page: right within it", 0, 6, false, 1, os::kbRight, 3},
      {"one page: right from its last item", 0, 6, false, 5, os::kbRight, 0},
      {"no wrap: right on the last item", 0, 0, true, 5, os::kbRight, 5},
      {"no wrap: left on item 0", 0, 0, true, 0, os::kbLeft, 0},
      {"no wrap: down at the end", 0, 0, true, 5, os::kbDown, 5},
      {"no wrap: up at the start", 0, 0, true, 0, os::kbUp, 0},
      {"no wrap: right elsewhere", 0, 0, true, 1, os::kbRight, 3},
      {"down over disabled items", 0x0C, 0, false, 1, os::kbDown, 4},
      {"up over disabled items", 0x0C, 0, false, 4, os::kbUp, 1},
      {"right onto a disabled item goes on", 0x08, 0, false, 1, os::kbRight, 5},
      {"home takes a disabled item", 0x01, 0, false, 4, os::kbHome, 0},
      {"page down", 0, 2, false, 0, os::kbPgDn, 2},
      {"page up wraps to the last item", 0, 2, false, 0, os::kbPgUp, 5},
      {"page down over a disabled item", 0x04, 2, false, 0, os::kbPgDn, 4},
  };
  UiSettings.InterfaceOptions &= ~0x1000000u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto* k = Put(new TCheckBoxes(TRect(2, 2, 40, 4), Items(6)));
    k->SetButtonState(c.Disabled, false);
    k->PageSize = c.PageSize;
    k->Sel = c.From;
    if (c.NoWrap) UiSettings.InterfaceOptions |= 0x1000000;
    EXPECT_TRUE(Key(k, c.Key));
    EXPECT_EQ(k->Sel, c.To);
    if (c.PageSize > 0 && (c.Key == os::kbPgDn || c.Key == os::kbPgUp)) {
      EXPECT_EQ(k->TopOffset, c.To / 2 * 2);
    }
    UiSettings.InterfaceOptions &= ~0x1000000u;
    FreeObject(k);
  }
}

TEST_F(Clusters, RadioButtonsTakeTheirHotLetterAndFollowTheCurrentItem) {
  auto* r = Put(new TRadioButtons(TRect(2, 2, 20, 5), NewSItem("~A~lpha", NewSItem("~B~eta", NewSItem("~G~amma", nullptr)))));
  EXPECT_TRUE(Key(r, KeyCodeOf(PcKey::B, os::kModAlt)));
  EXPECT_EQ(r->Sel, 1);
  EXPECT_EQ(r->Value, 1u);
  EXPECT_EQ(L->Presses, 1);
  Keys(r, {os::kbDown, os::kbDown});
  EXPECT_EQ(r->Sel, 0);  // from the third to the first
  EXPECT_EQ(r->Value, 0u);
  // A disabled item's letter is left to others.
  r->SetButtonState(2, false);
  EXPECT_FALSE(Key(r, KeyCodeOf(PcKey::G, os::kModAlt)));
  EXPECT_EQ(r->Sel, 0);
  // The record sets the value and the current item with it.
  const uint32_t rec = 2;
  r->SetData(&rec);
  EXPECT_EQ(r->Sel, 2);
}

TEST_F(Clusters, SpaceTogglesOnlyEnabledBoxesWhileTheBulkKeysTakeAllBits) {
  auto* k = Put(new TCheckBoxes(TRect(2, 2, 40, 4), Items(4)));
  Key(k, os::kbSpace);
  EXPECT_EQ(k->Value, 1u);
  k->SetButtonState(0x2, false);
  k->Sel = 1;
  Key(k, os::kbSpace);
  TEvent e = Click({5, 4});  // item 1, on the dialog's row 3
  Script(4, 5, 4);
  k->HandleEvent(e);
  EXPECT_EQ(k->Value, 1u);
  // Some bit set: all cleared; none: all 32 set, disabled items included.
  Key(k, os::kbCtrlSpace);
  EXPECT_EQ(k->Value, 0u);
  Key(k, os::kbCtrlSpace);
  EXPECT_EQ(k->Value, 0xFFFFFFFFu);
  Key(k, KeyCodeOf(PcKey::Space, os::kModAlt));
  EXPECT_EQ(k->Value, 0u);
  // Every press is reported, a refused one too.
  EXPECT_EQ(L->Presses, 2);
}

TEST_F(Clusters, ItemsBeyondThirtyTwoBitsAreDisabledAndNeverChange) {
  auto* k = Put(new TCheckBoxes(TRect(2, 2, 58, 12), Items(41)));
  k->Value = 0x80000001;
  for (int32_t item : {32, 40}) {
    EXPECT_FALSE(k->Mark(item));
    EXPECT_FALSE(k->ButtonState(item));
    k->Press(item);
    EXPECT_EQ(k->Value, 0x80000001u);
  }
  EXPECT_TRUE(k->Mark(31));
  k->Sel = 40;
  D->Redraw();
  // More than 32 items: the selectable option stays whatever the states.
  k->SetButtonState(0xFFFFFFFF, false);
  EXPECT_TRUE(k->Options & ofSelectable);

  auto* m = Put(new TMultiCheckBoxes(TRect(2, 12, 40, 14), Items(20), 4, 0x0403, " abc"));
  m->Value = 0xFFFFFFFF;
  EXPECT_EQ(m->MultiMark(7), 3);
  EXPECT_EQ(m->MultiMark(8), 0);  // its bits would start at 32
  m->Press(8);
  EXPECT_EQ(m->Value, 0xFFFFFFFFu);
}

TEST_F(Clusters, AThreeStateBoxCyclesDownwards) {
  auto* m = Put(new TMultiCheckBoxes(TRect(2, 2, 40, 4), Items(2), 3, 0x0203, " -X"));
  m->Sel = 1;
  std::vector<uint32_t> values;
  for (int i = 0; i < 3; ++i) {
    Key(m, os::kbSpace);
    values.push_back(m->Value);
  }
  EXPECT_EQ(values, (std::vector<uint32_t>{0x8, 0x4, 0x0}));
  m->Value = 0x8;
  D->Redraw();
  EXPECT_EQ(Glyphs(3, 3, 6), "[ ] I0");
  EXPECT_EQ(Glyphs(3, 4, 6), "[X] I1");
}

TEST_F(Clusters, AClusterWithoutEnabledItemsIsSkippedByTab) {
  auto* first = new TInputLine(TRect(2, 1, 20, 2), 10);
  D->Insert(first);
  auto* k = new TCheckBoxes(TRect(2, 2, 20, 4), Items(2));
  D->Insert(k);
  auto* last = new TInputLine(TRect(2, 5, 20, 6), 10);
  D->Insert(last);
  k->SetButtonState(0x3, false);
  EXPECT_FALSE(k->Options & ofSelectable);
  first->Select();
  Key(D, os::kbTab);
  EXPECT_EQ(D->Current, last);
  k->SetButtonState(0x2, true);
  EXPECT_TRUE(k->Options & ofSelectable);
}

TEST_F(Clusters, TheRecordKeepsTheMaskedBitsAndEachItemHasItsHelpTopic) {
  auto* k = Put(new TCheckBoxes(TRect(2, 2, 40, 4), Items(4)));
  k->Value = 0x12345678;
  k->KeepMask = 0xFF00;
  const uint32_t rec = 0xAAAAAAAA;
  k->SetData(&rec);
  EXPECT_EQ(k->Value, 0xAAAA56AAu);
  uint32_t out = 0;
  k->GetData(&out);
  EXPECT_EQ(out, k->Value);
  k->HelpCtx = 1000;
  k->Sel = 2;
  EXPECT_EQ(k->GetHelpCtx(), 1002);
  k->HelpCtx = 0;
  EXPECT_EQ(k->GetHelpCtx(), 0);
  // A cluster without data takes and gives none.
  auto* plain = Put(new TCheckBoxes(TRect(2, 5, 40, 6), Items(2)));
  plain->Options |= ofPlainCluster;
  EXPECT_EQ(plain->DataSize(), 0u);
  plain->SetData(&rec);
  EXPECT_EQ(plain->Value, 0u);
}

TEST_F(Clusters, TheMousePressesOnReleaseOverTheSameItemAndTheWheelSteps) {
  auto* k = Put(new TCheckBoxes(TRect(2, 2, 40, 4), Items(4)));
  // Columns: items 0 and 1 at 0, items 2 and 3 at 8; the dialog is at (0, 1).
  TEvent e = Click({12, 4});
  Script(12, 12, 4);
  k->HandleEvent(e);
  EXPECT_EQ(k->Sel, 3);
  EXPECT_EQ(k->Value, 0x8u);
  // Released over another item: no press.
  e = Click({4, 3});
  Script(4, 12, 3);
  k->HandleEvent(e);
  EXPECT_EQ(k->Sel, 0);
  EXPECT_EQ(k->Value, 0x8u);
  e.What = evMouseWheel;
  e.Mouse.Buttons = 0;
  k->HandleEvent(e);
  EXPECT_EQ(k->Sel, 1);
}

TEST_F(Clusters, DrawsIconsMarksAndTheFlatStyleAndShowsTheItemInTheFrame) {
  UiSettings.InterfaceAdvOptions |= 0x20;
  auto* r = new TRadioButtons(TRect(2, 2, 40, 4), NewSItem("~O~ne", NewSItem("Two", NewSItem("Three  ", nullptr))));
  D->Insert(r);
  r->Select();
  EXPECT_EQ(PStrView(D->Info), "[~One~]");
  Key(r, os::kbRight);
  EXPECT_EQ(PStrView(D->Info), "[~Three~]");
  EXPECT_EQ(Glyphs(2, 3, 24), " ( ) One  (•) Three     ");
  EXPECT_EQ(Glyphs(2, 4, 10), " ( ) Two  ");
  UiSettings.InterfaceOptions |= 0x100000;
  D->Redraw();
  EXPECT_EQ(Glyphs(11, 3, 14), ">(•) Three  < ");
  // Leaving puts the dialog's own text back.
  D->SetInfo("own");
  auto* line = new TInputLine(TRect(2, 6, 20, 7), 5);
  D->Insert(line);
  line->Select();
  EXPECT_EQ(PStrView(D->Info), "own");
}

TEST_F(Clusters, BothStreamLayoutsLoad) {
  Local<TCheckBoxes> k(TRect(2, 2, 40, 4), Items(3));
  k.Value = 5;
  k.Sel = 2;
  k.SetButtonState(0x2, false);
  Owned<TBaseObject> back = StoredAndLoaded(&k);
  auto* c = dynamic_cast<TCheckBoxes*>(back.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Value, 5u);
  EXPECT_EQ(c->Sel, 2);
  EXPECT_EQ(c->EnableMask, 0xFFFFFFFDu);
  EXPECT_EQ(c->Count(), 3);

  // The older layout has no enable mask: all enabled, and the current
  // layout's option is added.
  k.Options &= ~ofCurrentLayout;
  Local<TMemoryStream> m;
  m.Put(&k);
  std::string bytes(static_cast<std::size_t>(m.GetSize()), '\0');
  m.Seek(0);
  m.Read(bytes.data(), bytes.size());
  Local<TView> plainView(TRect(2, 2, 40, 4));
  plainView.Options = k.Options;
  Local<TMemoryStream> v;
  v.Put(&plainView);
  bytes.erase(static_cast<std::size_t>(v.GetSize()) + 8, 4);
  Local<TMemoryStream> older;
  older.Write(bytes.data(), bytes.size());
  older.Seek(0);
  Owned<TBaseObject> old(older.Get());
  c = dynamic_cast<TCheckBoxes*>(old.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->EnableMask, 0xFFFFFFFFu);
  EXPECT_TRUE(c->Options & ofCurrentLayout);
  EXPECT_EQ(c->Count(), 3);
}

}  // namespace
}  // namespace qor
