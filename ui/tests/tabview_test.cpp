// The tab view: the strip's geometry and drawing, the pages' keys and
// clicks, the record over all pages, and the stream form with its
// page-item numbers resolved after all pages are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runerror.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "testkit/testkit.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/statictext.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/tabview.h"
#include "ui/tests/dialogkit.h"
#include "ui/tests/tabkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using test::AssembleTabView;

class TabView : public test::DialogTest {
 protected:
  // Three pages, "~D~isplay", "~C~olors" and "~K~eys" (7, 6 and 4
  // characters shown), in a 30 x 8 tab view at (0, 0) of a dialog at the
  // desktop's (0, 0); each page has an input line.
  TTabView* Make() {
    D = new TDialog(TRect(0, 0, 40, 12), "Tabs");
    for (int i = 0; i < 3; ++i) Lines[i] = new TInputLine(TRect(2, 4 + i, 20, 5 + i), 8);
    T = AssembleTabView(TRect(1, 1, 31, 9), {{"~D~isplay", 'D', {Lines[0]}, 0},
                                      {"~C~olors", 'C', {Lines[1]}, 0},
                                      {"~K~eys", 'K', {Lines[2]}, 0}});
    D->Insert(T);
    Desk->Insert(D);
    return T;
  }
  // Row Y of the tab view as shown (the dialog's interior starts on screen
  // row 2, column 1).
  std::string Row(int Y) { return Glyphs(1, 2 + Y, 30); }
  uint8_t AttrAt(int X, int Y) { return Con.AttrAt(1 + X, 2 + Y); }

  TDialog* D = nullptr;
  TTabView* T = nullptr;
  TInputLine* Lines[3] = {};
};

TEST_F(TabView, TheStripFollowsTheNamesWidths) {
  Make();
  EXPECT_EQ(T->CurrentPage, 0);
  EXPECT_EQ(T->PageCount, 3);
  T->SetState(sfFocused, false);
  T->DrawView();
  EXPECT_EQ(Row(0), "┌─────────┐────────┐──────┐   ");
  EXPECT_EQ(Row(1), "│ Display │ Colors │ Keys │   ");
  EXPECT_EQ(Row(2), "│         └──────────────────┐");
  EXPECT_EQ(Row(3), "│                            │");
  EXPECT_EQ(Row(7), "└────────────────────────────┘");
  // The dialog's colours 1 (lines), 7 with a dark foreground (names), 9
  // (hot keys), 8 (the current tab while focused): the application's
  // palette is the identity, a dialog's entry N is 31 + N.
  EXPECT_EQ(AttrAt(0, 1), 0x20);
  EXPECT_EQ(AttrAt(2, 1), 0x28);   // "D" of the current tab, not focused
  EXPECT_EQ(AttrAt(3, 1), 0x28);
  EXPECT_EQ(AttrAt(12, 1), 0x28);  // "C"
  EXPECT_EQ(AttrAt(13, 1), 0x28);
  T->SetState(sfFocused, true);
  T->DrawView();
  EXPECT_EQ(AttrAt(2, 1), 0x27);
  EXPECT_EQ(AttrAt(3, 1), 0x27);
  EXPECT_EQ(AttrAt(13, 1), 0x28);
  // The second page shown: the open bottom moves under it.
  Key(T, os::kbCtrlRight);
  EXPECT_EQ(Row(0), "┌─────────┌────────┐──────┐   ");
  EXPECT_EQ(Row(1), "│ Display │ Colors │ Keys │   ");
  EXPECT_EQ(Row(2), "┌─────────┘        └─────────┐");
}

TEST_F(TabView, AClickSelectsTheTabUnderItButNotOnASeparator) {
  Make();
  struct Case {
    int Column, Row, Page;
  };
  // Texts at 1-9, 11-18 and 20-25; separators at 10, 19 and 26.
  for (const Case& c : {Case{10, 1, 0}, Case{11, 1, 1}, Case{18, 0, 1}, Case{19, 1, 0}, Case{25, 2, 2}, Case{9, 1, 0},
                        Case{26, 1, 0}, Case{5, 3, 0}}) {
    SCOPED_TRACE("column " + std::to_string(c.Column) + " row " + std::to_string(c.Row));
    T->SelectPage(0);
    Click(Con.Now() + 10, 1 + c.Column, 2 + c.Row);
    RunApp();
    EXPECT_EQ(T->CurrentPage, c.Page);
  }
}

TEST_F(TabView, CtrlArrowsWrapAndAltHotKeysFocusThePage) {
  Make();
  T->Select();
  Key(T, os::kbCtrlLeft);
  EXPECT_EQ(T->CurrentPage, 2);
  EXPECT_EQ(Lines[2]->Owner, T);
  EXPECT_EQ(Lines[0]->Owner, nullptr);
  Key(T, os::kbCtrlShiftRight);
  EXPECT_EQ(T->CurrentPage, 0);
  Key(T, os::kbCtrlShiftLeft);
  Key(T, os::kbCtrlRight);
  EXPECT_EQ(T->CurrentPage, 0);
  // Alt+C: the second page, its line focused.
  EXPECT_TRUE(Key(D, os::KeyCodeOf(os::PcKey::C, os::kModAlt)));
  EXPECT_EQ(T->CurrentPage, 1);
  EXPECT_TRUE(Lines[1]->State & sfFocused);
  // Ctrl+Right past the last page; the page-change hook sees each change.
  static int changes;
  changes = 0;
  Framework.PageChangeHook = [](TTabView*) { ++changes; };
  Key(T, os::kbCtrlRight);
  Key(T, os::kbCtrlRight);
  EXPECT_EQ(T->CurrentPage, 0);
  EXPECT_EQ(changes, 2);
}

TEST_F(TabView, APageWithoutAHotKeyTakesNoTypedKeys) {
  Make();
  T->GetPage(1)->HotKey = 0;
  Lines[0]->Focus();
  Type(D, "xy");
  EXPECT_EQ(T->CurrentPage, 0);
  EXPECT_EQ(Lines[0]->Data.view(), "xy");
}

TEST_F(TabView, TabLeavesTheTabViewAtItsEnds) {
  D = new TDialog(TRect(0, 0, 40, 12), "Tabs");
  auto* before = new TInputLine(TRect(2, 10, 20, 11), 8);
  D->Insert(before);
  auto* a = new TInputLine(TRect(2, 4, 20, 5), 8);
  auto* b = new TInputLine(TRect(2, 5, 20, 6), 8);
  T = AssembleTabView(TRect(1, 1, 31, 9), {{"~O~ne", 'O', {a, b}, 0}});
  D->Insert(T);
  Desk->Insert(D);
  T->Focus();
  EXPECT_TRUE(a->State & sfFocused);  // the first in Tab order
  Key(D, os::kbTab);
  EXPECT_TRUE(b->State & sfFocused);
  Key(D, os::kbTab);
  EXPECT_TRUE(before->State & sfFocused);  // out, to the dialog's next
  T->Focus();
  Key(D, os::kbShiftTab);
  EXPECT_TRUE(before->State & sfFocused);
}

TEST_F(TabView, TheRecordSpansAllPagesInOrder) {
  Make();
  EXPECT_EQ(T->DataSize(), 3u * 9u);
  ShortStr<8> in[3] = {"one", "two", "three"};
  T->SetData(in);
  EXPECT_EQ(Lines[1]->Data.view(), "two");  // on a page not shown
  Lines[2]->Data = "drei";
  ShortStr<8> out[3];
  T->GetData(out);
  EXPECT_EQ(out[0].view(), "one");
  EXPECT_EQ(out[2].view(), "drei");
  EXPECT_TRUE(T->Valid(cmOK));
}

TEST_F(TabView, HiddenPagesAreStoredWholeAndTheirLinksResolvedAfterAllPages) {
  auto* shown = new TInputLine(TRect(2, 4, 20, 5), 8);
  auto* shownLabel = new TLabel(TRect(2, 3, 20, 4), "~S~hown", shown);
  auto* label = new TLabel(TRect(2, 3, 20, 4), "~L~ater", nullptr);
  auto* text = new TStaticText(TRect(2, 6, 20, 7), "hidden");
  auto* later = new TInputLine(TRect(2, 4, 20, 5), 8);
  TTabView* t = AssembleTabView(TRect(0, 0, 30, 9), {{"~A~", 'A', {shown, shownLabel}, 0},
                                              {"~B~", 'B', {label, text, nullptr}, -1},
                                              {"~C~", 'C', {later}, 0}});
  label->Link = later;  // a label on page 2 naming page 3's line
  t->ViewRefs[0] = later;
  t->ViewRefs[9] = text;
  EXPECT_EQ(t->ItemNumberOf(later), 6);
  EXPECT_EQ(t->ViewAt(5), nullptr);
  EXPECT_EQ(t->ViewAt(7), nullptr);
  EXPECT_EQ(t->ItemNumberOf(t), -1);
  Owned<TBaseObject> back = StoredAndLoaded(t);
  FreeObject(t);
  auto* l = dynamic_cast<TTabView*>(back.get());
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->CountPages(), 3);
  EXPECT_EQ(l->CurrentPage, 0);
  auto* lShown = dynamic_cast<TInputLine*>(l->ViewAt(1));
  auto* lShownLabel = dynamic_cast<TLabel*>(l->ViewAt(2));
  auto* lLabel = dynamic_cast<TLabel*>(l->ViewAt(3));
  auto* lText = dynamic_cast<TStaticText*>(l->ViewAt(4));
  auto* lLater = dynamic_cast<TInputLine*>(l->ViewAt(6));
  ASSERT_TRUE(lShown && lShownLabel && lLabel && lText && lLater);
  EXPECT_EQ(lShown->Owner, l);
  EXPECT_EQ(lShownLabel->Link, lShown);
  EXPECT_EQ(lLabel->Owner, nullptr);  // outside the group
  EXPECT_EQ(PStrView(lText->Text), "hidden");
  EXPECT_EQ(lLabel->Link, lLater);
  EXPECT_EQ(l->ViewRefs[0], lLater);
  EXPECT_EQ(l->ViewRefs[9], lText);
  EXPECT_EQ(l->GetPage(0)->FocusView, lShown);
  EXPECT_EQ(l->GetPage(1)->FocusView, nullptr);
  EXPECT_EQ(PStrView(l->GetPage(2)->Name), "~C~");
  EXPECT_EQ(l->GetPage(2)->HotKey, 'C');
  l->SelectPage(1);
  EXPECT_EQ(lLabel->Owner, l);
  EXPECT_EQ(lShown->Owner, nullptr);
  EXPECT_EQ(l->GetPage(3), nullptr);
  EXPECT_RUN_ERROR(kReNoSuchTabPage, l->GetPage(4));
}

// The stored form of a one-page tab view with a static text stored whole,
// from the page count on; the group's part before it.
std::string TabTail(int32_t Pages, int32_t Current, const std::string& Refs) {
  Local<TMemoryStream> m;
  m.WriteNum(Pages);
  m.WriteNum(Current);
  for (int32_t p = 0; p < std::max(Pages, 1); ++p) {
    m.WriteStr(nullptr);
    m.WriteNum(uint8_t{'P'});
    m.WriteNum(int32_t{0});
    m.WriteNum(int32_t{1});
    m.WriteNum(int32_t{0});
    Local<TStaticText> text(TRect(0, 0, 5, 1), "x");
    m.Put(&text);
  }
  std::string out(static_cast<std::size_t>(m.GetSize()), '\0');
  m.Seek(0);
  m.Read(out.data(), out.size());
  return out + Refs;
}

TEST_F(TabView, DamagedStreamsAreRefused) {
  // The group's part: a group of no subviews, stored as a tab view.
  Local<TMemoryStream> g;
  Local<TGroup> group(TRect(0, 0, 20, 6));
  group.Store(g);
  std::string head(static_cast<std::size_t>(g.GetSize()), '\0');
  g.Seek(0);
  g.Read(head.data(), head.size());
  const std::string refs = std::string("\x0B\x01\x00\x00\x00\x01\x01\x00\x00\x00\x00", 11);
  struct Case {
    const char* What;
    std::string Tail;
    bool Good;
  };
  for (const Case& c : {Case{"a page", TabTail(1, 0, refs), true}, Case{"no pages", TabTail(0, -1, ""), false},
                        Case{"shown page beyond", TabTail(1, 1, refs), false},
                        Case{"shown page below -1", TabTail(1, -2, refs), false},
                        Case{"references unended", TabTail(1, 0, refs.substr(0, 5)), false}}) {
    SCOPED_TRACE(c.What);
    Local<TMemoryStream> m;
    m.WriteNum(TTabView::TypeNumber);
    m.Write(head.data(), head.size());
    m.Write(c.Tail.data(), c.Tail.size());
    m.Seek(0);
    Owned<TBaseObject> o(m.Get());
    EXPECT_EQ(m.Status == stOk, c.Good);
    if (!c.Good) continue;
    auto* t = dynamic_cast<TTabView*>(o.get());
    ASSERT_NE(t, nullptr);
    // Reference 11 is read and dropped; reference 1 after it is the text.
    EXPECT_EQ(t->ViewRefs[0], t->ViewAt(1));
    EXPECT_NE(t->ViewRefs[0], nullptr);
  }
}

}  // namespace
}  // namespace qor
