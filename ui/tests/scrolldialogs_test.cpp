// Scrolling dialogs and windows: the focused control brought into view
// and every marked control moved with it, the bars' ranges, fitting to a
// large desktop when loaded, the stream forms, the clipboard commands
// handed to the application.
#include <gtest/gtest.h>

#include <vector>

#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/controls/inputline.h"
#include "ui/controls/statictext.h"
#include "ui/dialogs/scrolldialogs.h"
#include "ui/lists/scrollbars.h"
#include "ui/tests/dialogkit.h"
#include "ui/views/commands.h"

namespace qor {
namespace {

class ScrollDialogs : public test::DialogTest {
 protected:
  // A 30 x 10 dialog with a vertical bar (its interior 28 x 8) and input
  // lines at the virtual rows 0, 3, 6 and 12; the virtual height 16.
  TScrollDialog* Make(uint32_t Options = ofVScrollBar) {
    auto* d = new TScrollDialog(TRect(0, 0, 30, 10), "Scroll", Options, false);
    for (int i = 0; i < 4; ++i) {
      const int y = i < 3 ? 3 * i : 12;
      Lines[i] = new TInputLine(TRect(2, y, 20, y + 1), 10);
      d->InsertControl(Lines[i]);
    }
    d->SetVirtualSize(30, 16);
    d->ScrollGroup->SelectNext(false);
    return d;
  }
  std::vector<int32_t> Rows() const {
    std::vector<int32_t> rows;
    for (TInputLine* l : Lines) rows.push_back(l->Origin.Y);
    return rows;
  }
  TInputLine* Lines[4] = {};
};

TEST_F(ScrollDialogs, TabToAControlOutOfSightScrollsEveryMarkedControl) {
  TScrollDialog* d = Make();
  Desk->Insert(d);
  ASSERT_NE(d->VScrollBar, nullptr);
  EXPECT_EQ(d->HScrollBar, nullptr);
  EXPECT_EQ(d->VScrollBar->GetBounds(), TRect(29, 1, 30, 9));
  EXPECT_EQ(d->ScrollGroup->GetBounds(), TRect(1, 1, 29, 9));
  EXPECT_EQ(d->VScrollBar->Max, 6);  // 16 less the dialog's 10
  EXPECT_EQ(d->VScrollBar->PgStep, 9);
  TView* bg = d->ScrollGroup->Background;
  ASSERT_NE(bg, nullptr);
  EXPECT_TRUE(bg->State & sfDisabled);
  EXPECT_FALSE(bg->Options & ofSelectable);
  EXPECT_EQ(d->ScrollGroup->Current, Lines[0]);

  Keys(d, {os::kbTab, os::kbTab});
  EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 3, 6, 12}));  // all in sight so far
  Key(d, os::kbTab);
  // The last line ends at row 13; the group is 8 rows: every line moves up 5.
  EXPECT_EQ(d->ScrollGroup->Current, Lines[3]);
  EXPECT_EQ(d->VScrollBar->Value, 5);
  EXPECT_EQ(d->ScrollGroup->Delta, TPoint(0, 5));
  EXPECT_EQ(Rows(), (std::vector<int32_t>{-5, -2, 1, 7}));
  EXPECT_EQ(d->ScrollGroup->HomeOrigin(Lines[3]), TPoint(2, 12));
  EXPECT_EQ(bg->Origin, TPoint(0, 0));
  // Round to the first again (Tab stays within the group), and back.
  Key(d, os::kbTab);
  EXPECT_EQ(d->ScrollGroup->Current, Lines[0]);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 3, 6, 12}));
  Key(d, os::kbShiftTab);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{-5, -2, 1, 7}));
  // Focusing a line from elsewhere (a label, a click) brings it in too.
  Lines[0]->Focus();
  EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 3, 6, 12}));
  EXPECT_EQ(d->VScrollBar->Value, 0);
}

TEST_F(ScrollDialogs, DraggingTheBarToItsEndShowsTheLastVirtualRowOnTheLastInteriorRow) {
  auto* d = new TScrollDialog(TRect(0, 0, 30, 10), "Scroll", ofVScrollBar, false);
  d->InsertControl(new TStaticText(TRect(2, 0, 12, 1), "FIRST"));
  d->InsertControl(new TStaticText(TRect(2, 17, 12, 18), "LAST"));
  d->SetVirtualSize(30, 20);  // 18 rows of controls and the frame
  Desk->Insert(d);
  // The bar is column 29, screen rows 2-9; its thumb starts on row 3.
  const int64_t at = Con.Now();
  Con.Mouse(at + 10, 29, 3, os::kMouB1);
  Con.Mouse(at + 30, 29, 6, os::kMouB1Move);
  Con.Mouse(at + 50, 29, 9, os::kMouB1Move);
  Con.Mouse(at + 70, 29, 9, 0);
  RunApp();
  EXPECT_EQ(d->VScrollBar->Value, d->VScrollBar->Max);
  EXPECT_EQ(d->VScrollBar->Max, 10);
  EXPECT_EQ(d->ScrollGroup->Delta, TPoint(0, 10));
  // The interior's last row is screen row 1 + 8.
  EXPECT_EQ(Glyphs(3, 9, 4), "LAST");
  EXPECT_EQ(Glyphs(3, 2, 5), "     ");
  // And back at the top, the first row shows again.
  d->VScrollBar->SetValue(0);
  EXPECT_EQ(Glyphs(3, 2, 5), "FIRST");
}

TEST_F(ScrollDialogs, ABarsWidthAndTheWideBar) {
  struct Case {
    bool Wide;
    TRect Bar;
  };
  for (const Case& c : {Case{false, TRect(2, 9, 28, 10)}, Case{true, TRect(1, 9, 29, 10)}}) {
    Local<TScrollDialog> d(TRect(0, 0, 30, 10), "", ofHScrollBar | ofVScrollBar, c.Wide);
    ASSERT_NE(d.HScrollBar, nullptr);
    EXPECT_EQ(d.HScrollBar->GetBounds(), c.Bar);
    EXPECT_TRUE(d.HScrollBar->Options & ofPostProcess);
    EXPECT_TRUE(d.VScrollBar->Options & ofPostProcess);
    d.SetVirtualSize(50, 10);
    EXPECT_EQ(d.HScrollBar->Max, 20);
    EXPECT_EQ(d.VScrollBar->Max, 0);
  }
}

TEST_F(ScrollDialogs, StoredAndLoadedTheyScrollAsBefore) {
  TScrollDialog* d = Make();
  Desk->Insert(d);
  Keys(d, {os::kbTab, os::kbTab, os::kbTab});
  Owned<TBaseObject> back = StoredAndLoaded(d);
  auto* l = dynamic_cast<TScrollDialog*>(back.get());
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->ScrollGroup, nullptr);
  ASSERT_NE(l->VScrollBar, nullptr);
  EXPECT_EQ(l->ScrollGroup->VScrollBar, l->VScrollBar);
  EXPECT_EQ(l->ScrollGroup->HScrollBar, nullptr);
  EXPECT_EQ(l->ScrollGroup->Delta, TPoint(0, 5));
  EXPECT_EQ(l->ScrollGroup->AutoScroll, 1);
  ASSERT_NE(l->ScrollGroup->Background, nullptr);
  EXPECT_EQ(l->ScrollGroup->Background->Owner, l->ScrollGroup);
  EXPECT_EQ(l->VirtualWidth, 30);
  EXPECT_EQ(l->VirtualHeight, 16);
  EXPECT_EQ(l->VScrollBar->Value, 5);
  // Back to the first line: every line back in its unscrolled place.
  Desk->Insert(l);
  back.release();
  Key(l, os::kbTab);
  std::vector<int32_t> rows;
  l->ScrollGroup->ForEach([&](TView* P) {
    if (P->GrowMode & gfScrolls) rows.push_back(P->Origin.Y);
  });
  EXPECT_EQ(rows, (std::vector<int32_t>{12, 6, 3, 0}));
}

TEST_F(ScrollDialogs, FittedToALargeDesktopWhenLoadedItShowsNoBars) {
  auto* d = new TScrollDialog(TRect(0, 0, 40, 12), "Fit", ofVScrollBar | ofHScrollBar | ofFitToDesktop, false);
  d->InsertControl(new TInputLine(TRect(2, 2, 20, 3), 10));
  d->InsertControl(new TInputLine(TRect(2, 37, 20, 38), 10));
  d->SetVirtualSize(100, 40);
  Local<TMemoryStream> m;
  m.Put(d);
  FreeObject(d);
  // On a 132 x 48 desktop: 101 x 41, centred, no bars.
  Local<TGroup> large(TRect(0, 0, 132, 48));
  Framework.Desktop = &large;
  m.Seek(0);
  Owned<TBaseObject> fitted(m.Get());
  auto* f = dynamic_cast<TScrollDialog*>(fitted.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetBounds(), TRect(15, 3, 116, 44));
  EXPECT_EQ(f->ScrollGroup->GetBounds(), TRect(1, 1, 100, 40));
  EXPECT_EQ(f->ScrollGroup->Background->GetBounds(), TRect(0, 0, 99, 39));
  EXPECT_FALSE(f->VScrollBar->State & sfVisible);
  EXPECT_FALSE(f->HScrollBar->State & sfVisible);
  // On the 80 x 23 desktop it stays as it was and scrolls.
  Framework.Desktop = Desk;
  m.Seek(0);
  auto* s = dynamic_cast<TScrollDialog*>(m.Get());
  ASSERT_NE(s, nullptr);
  Desk->Insert(s);
  EXPECT_EQ(s->Size, TPoint(40, 12));
  EXPECT_TRUE(s->VScrollBar->State & sfVisible);
  EXPECT_EQ(s->VScrollBar->Max, 28);
  s->ScrollGroup->SelectNext(false);
  Key(s, os::kbTab);
  EXPECT_EQ(s->VScrollBar->Value, 28);
}

TEST_F(ScrollDialogs, TheClipboardCommandsGoToTheApplication) {
  TScrollDialog* d = Make();
  Desk->Insert(d);
  App->Clipboard = {"pasted"};
  // The application hands a command down its views again: it reaches the
  // group a second time while the first is still under way.
  String line;
  EXPECT_TRUE(Command(d->ScrollGroup, cmClipboardGet, &line));
  EXPECT_EQ(line.view(), "pasted");
  String copied("copied");
  EXPECT_TRUE(Command(d->ScrollGroup, cmClipboardPut, &copied));
  EXPECT_EQ(App->Clipboard, std::vector<std::string>{"copied"});
}

TEST_F(ScrollDialogs, AScrollWindowsBarsFollowItsSizeWithinTheFrame) {
  auto* w = new TScrollWindow(TRect(0, 0, 30, 10), "Window", wnNoNumber);
  ASSERT_NE(w->ScrollGroup, nullptr);
  EXPECT_EQ(w->ScrollGroup->GetBounds(), TRect(1, 1, 29, 9));
  w->VScrollBar = w->StandardScrollBar(sbVertical);
  w->HScrollBar = w->StandardScrollBar(sbHorizontal);
  w->ScrollGroup->VScrollBar = w->VScrollBar;
  w->VirtualWidth = 60;
  w->VirtualHeight = 20;
  Desk->Insert(w);
  w->ChangeBounds(TRect(0, 0, 40, 12));
  EXPECT_EQ(w->HScrollBar->Max, 22);
  EXPECT_EQ(w->VScrollBar->Max, 10);
  EXPECT_EQ(w->ScrollGroup->Size, TPoint(38, 10));
  Owned<TBaseObject> back = StoredAndLoaded(w);
  auto* l = dynamic_cast<TScrollWindow*>(back.get());
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->ScrollGroup, nullptr);
  EXPECT_EQ(l->ScrollGroup->Owner, l);
  EXPECT_NE(l->ScrollGroup->VScrollBar, nullptr);
}

}  // namespace
}  // namespace qor
