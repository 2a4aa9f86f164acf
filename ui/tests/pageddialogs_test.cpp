// Animated and paged dialogs: the zoom's steps and pauses on the virtual
// clock, small dialogs that end their zoom, and pages: their keys and
// commands, the counter, the record over all pages, what counts as a
// change, and storing a shown dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/streams.h"
#include "platform/clock.h"
#include "ui/controls/buttons.h"
#include "ui/controls/inputline.h"
#include "ui/controls/listbox.h"
#include "ui/dialogs/animated.h"
#include "ui/screen/seams.h"
#include "ui/tests/dialogkit.h"
#include "ui/views/animation.h"

namespace qor {
namespace {

using os::PcKey;

// The clock, noting each pause with the dialog's bounds at that moment.
class ZoomLog : public os::ClockSource {
 public:
  explicit ZoomLog(os::VirtualClock& C) : Inner(C) {}
  int64_t MonotonicMs() override { return Inner.MonotonicMs(); }
  os::LocalDateTime Now() override { return Inner.Now(); }
  void Sleep(int64_t Ms) override {
    Pauses.push_back(Ms);
    Bounds.push_back(Watched ? Watched->GetBounds() : TRect());
    Inner.Sleep(Ms);
  }
  os::VirtualClock& Inner;
  TView* Watched = nullptr;
  std::vector<int64_t> Pauses;
  std::vector<TRect> Bounds;
};

bool Within(const TRect& Inner, const TRect& Outer) {
  return Inner.A.X >= Outer.A.X && Inner.A.Y >= Outer.A.Y && Inner.B.X <= Outer.B.X && Inner.B.Y <= Outer.B.Y;
}

class Animated : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Log = std::make_unique<ZoomLog>(Con.Clock());
    os::SetClock(Log.get());
    UiSettings.ExtExplodeValue = 1;
    UiSettings.WinExplodeDelay = 2;  // the generic animation would pause too
  }
  void TearDown() override {
    os::SetClock(&Con.Clock());
    DialogTest::TearDown();
  }
  std::unique_ptr<ZoomLog> Log;
};

TEST_F(Animated, ZoomsInStepByStepAndOutWhenClosed) {
  const TRect r(10, 3, 30, 11);
  auto* d = new TAnimatedDialog(r, "Zoom");
  ASSERT_TRUE(UiSeams.Dialogs.ZoomsItself(d));
  Log->Watched = d;
  Desk->Insert(d);
  // From the 4 x 2 box at (20, 7) each edge moves out one cell a step:
  // ten steps for the left edge, 15 ms each; the generic box never shows.
  EXPECT_EQ(Log->Pauses, std::vector<int64_t>(10, 15));
  EXPECT_EQ(Log->Bounds.front(), TRect(20, 7, 24, 9));
  for (std::size_t i = 1; i < Log->Bounds.size(); ++i) EXPECT_TRUE(Within(Log->Bounds[i - 1], Log->Bounds[i])) << i;
  EXPECT_EQ(d->GetBounds(), r);
  EXPECT_EQ(d->ZoomPhase, 0);
  EXPECT_EQ(Glyphs(10, 4, 3), "╔═[");  // drawn whole at the end
  EXPECT_EQ(Desk->First(), d);
  // Closing shrinks it back to the box, then it goes.
  Log->Pauses.clear();
  Log->Bounds.clear();
  d->Close();
  EXPECT_EQ(Log->Pauses, std::vector<int64_t>(10, 15));
  EXPECT_EQ(Log->Bounds.front(), r);
  EXPECT_NE(Desk->First(), static_cast<TView*>(nullptr));
  EXPECT_EQ(dynamic_cast<TAnimatedDialog*>(Desk->First()), nullptr);
}

TEST_F(Animated, SmallDialogsEndTheirZoomAndAHiddenOneComesBackWhole) {
  for (const TRect& r : {TRect(5, 5, 7, 6), TRect(5, 5, 9, 7), TRect(5, 5, 5, 8)}) {
    SCOPED_TRACE(std::to_string(r.B.X - r.A.X) + " x " + std::to_string(r.B.Y - r.A.Y));
    Log->Pauses.clear();
    auto* d = new TAnimatedDialog(r, "");
    Desk->Insert(d);
    EXPECT_LE(Log->Pauses.size(), 2u);
    EXPECT_EQ(d->GetBounds(), r);
    FreeObject(d);
  }
  // Hidden, it zooms out; its bounds are its own again for the next show,
  // which zooms in once more.
  const TRect r(10, 3, 30, 11);
  auto* d = new TAnimatedDialog(r, "Again");
  Desk->Insert(d);
  d->Hide();
  EXPECT_EQ(d->GetBounds(), r);
  EXPECT_EQ(d->AnimateShow, 1);
  Log->Pauses.clear();
  d->Show();
  EXPECT_EQ(Log->Pauses.size(), 10u);
  EXPECT_EQ(d->GetBounds(), r);
}

class Paged : public test::DialogTest {
 protected:
  // Three pages and the last item, a line of 5 on each of the three; an
  // OK button and a line of its own on the dialog.
  TPagedDialog* Make() {
    auto* d = new TPagedDialog(TRect(0, 0, 40, 12), "Pages");
    Own = new TInputLine(TRect(2, 9, 12, 10), 5);
    d->Insert(Own);
    Ok = new TButton(TRect(20, 8, 30, 10), "O~K~", cmOK, bfDefault);
    d->Insert(Ok);
    d->FirstPageCommand = 500;
    for (int i = 0; i < 4; ++i) {
      TGroup* page = d->NewPage();
      if (i < 3) {
        PageLines[i] = new TInputLine(TRect(2, 2 + i, 12, 3 + i), 5);
        page->Insert(PageLines[i]);
      }
    }
    d->SelectNext(false);
    return d;
  }
  TInputLine* Own = nullptr;
  TButton* Ok = nullptr;
  TInputLine* PageLines[3] = {};
};

#pragma pack(push, 1)
struct TPagedRec {
  ShortStr<5> Own;
  ShortStr<5> Pages[3];
};
#pragma pack(pop)

TEST_F(Paged, KeysCommandsAndTheCounterChangeThePage) {
  TPagedDialog* d = Make();
  Desk->Insert(d);
  EXPECT_TRUE(d->IsPagedDialog());
  EXPECT_EQ(d->CurrentPage, 0);
  // The dialog's own line shows its counter even over the page's.
  EXPECT_EQ(PStrView(d->Info), "(~0 : 5~)");
  EXPECT_EQ(PageLines[0]->Owner, d);
  EXPECT_EQ(PageLines[1]->Owner, d->Page(1));
  Ok->Focus();
  EXPECT_EQ(PStrView(d->Info), "");
  EXPECT_TRUE(Key(d, os::kbCtrlLeft));  // from the first page to the third
  EXPECT_EQ(d->CurrentPage, 2);
  EXPECT_EQ(PStrView(d->Info), "3 / 3");
  EXPECT_EQ(PageLines[2]->Owner, d);
  EXPECT_EQ(PageLines[0]->Owner, d->Page(0));
  Key(d, os::KeyCodeOf(PcKey::Right, os::kModCtrl | os::kModShift));  // and round to the first
  EXPECT_EQ(d->CurrentPage, 0);
  // The page commands, the last item included; none beyond.
  EXPECT_TRUE(Command(d, 503));
  EXPECT_EQ(d->CurrentPage, 3);
  EXPECT_FALSE(Command(d, 504));
  EXPECT_EQ(d->CurrentPage, 3);
  Key(d, os::kbCtrlRight);
  EXPECT_EQ(d->CurrentPage, 0);
  // A control of a page that goes is current no more.
  PageLines[0]->Focus();
  Command(d, 501);
  EXPECT_NE(d->Current, PageLines[0]);
  EXPECT_EQ(d->Current->Owner, d);
}

TEST_F(Paged, PagesNotShownFollowAResizeAsTheShownOneDoes) {
  TPagedDialog* d = Make();
  for (TInputLine* l : PageLines) l->GrowMode = gfGrowHiX | gfGrowLoY | gfGrowHiY;
  Desk->Insert(d);
  TRect r = d->GetBounds();
  r.B.X += 10, r.B.Y += 3;
  d->Locate(r);
  // Shown or not, each page's line grew by ten columns and moved three
  // rows down, and keeps that when its page shows.
  for (int i = 0; i < 3; ++i) {
    Command(d, 500 + i);
    EXPECT_EQ(PageLines[i]->GetBounds(), TRect(2, 5 + i, 22, 6 + i)) << i;
    EXPECT_EQ(d->Page(i)->Size, d->Size) << i;
  }
  // And back, from another page.
  r.B.X -= 10, r.B.Y -= 3;
  d->Locate(r);
  Command(d, 500);
  EXPECT_EQ(PageLines[0]->GetBounds(), TRect(2, 2, 12, 3));
}

TEST_F(Paged, ASelectorChoosesThePageAndFewerThanTwoPagesHaveNoKeys) {
  TPagedDialog* d = Make();
  auto* box = new TListBox(TRect(20, 1, 30, 5), 1, nullptr);
  d->Insert(box);
  d->Selector = box;
  Desk->Insert(d);
  box->FocusItem(2);
  Message(d, evBroadcast, cmListItemSelected, box);
  EXPECT_EQ(d->CurrentPage, 2);
  Message(d, evBroadcast, cmListItemSelected, Ok);  // not the selector
  EXPECT_EQ(d->CurrentPage, 2);

  auto* single = new TPagedDialog(TRect(0, 0, 30, 8), "One");
  single->NewPage()->Insert(new TButton(TRect(2, 2, 12, 4), "B", cmOK, 0));
  Desk->Insert(single);
  EXPECT_FALSE(Key(single, os::kbCtrlLeft));
  EXPECT_FALSE(Key(single, os::kbCtrlRight));
  EXPECT_EQ(single->CurrentPage, 0);
}

TEST_F(Paged, TheRecordSpansThePagesAndOnlyTheirDataCountsAsAChange) {
  TPagedDialog* d = Make();
  d->Flags |= wfSavedData;
  ASSERT_EQ(d->DataSize(), sizeof(TPagedRec));
  TPagedRec rec{"own", {"one", "two", "three"}};
  d->SetData(&rec);
  Desk->Insert(d);
  EXPECT_EQ(PageLines[1]->Data, "two");
  TPagedRec back{};
  d->GetData(&back);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&back), sizeof back),
            std::string(reinterpret_cast<const char*>(&rec), sizeof rec));
  EXPECT_FALSE(d->DataChanged());
  EXPECT_EQ(PageLines[0]->Owner, d);  // the page is shown again after the comparison
  Own->Data = "other";
  EXPECT_FALSE(d->DataChanged());
  PageLines[2]->Data = "3";
  EXPECT_TRUE(d->DataChanged());
  // Restoring puts the pages' data back and shows the page again.
  Key(d, kbRestoreData);
  EXPECT_EQ(PageLines[2]->Data, "three");
  EXPECT_EQ(PageLines[0]->Owner, d);
}

TEST_F(Paged, AListOnAPageKeepsItsListWhenTheDataIsRestored) {
  auto* d = new TPagedDialog(TRect(0, 0, 40, 12), "Lists");
  d->Flags |= wfSavedData;
  d->NewPage();
  auto* box = new TListBox(TRect(2, 2, 20, 6), 1, nullptr);
  d->NewPage()->Insert(box);
  d->NewPage();
  auto* list = new TUnsortedStringCollection(4, 4);
  for (const char* t : {"a", "b", "c"}) list->Insert(NewStr(t));
  TListBoxRec rec{list, 2};
  d->SetData(&rec);
  Desk->Insert(d);
  box->FocusItem(0);
  Key(d, kbRestoreData);
  EXPECT_EQ(box->List, list);
  EXPECT_EQ(box->Focused, 2);
}

TEST_F(Paged, StoringAShownDialogLeavesItAsItWasAndLoadsBackTheSame) {
  TPagedDialog* d = Make();
  Desk->Insert(d);
  Command(d, 501);
  const std::string before = Glyphs(0, 1, 40) + Glyphs(0, 4, 40);
  auto bytes = [](TBaseObject* P) {
    Local<TMemoryStream> m;
    m.Put(P);
    std::string b(static_cast<std::size_t>(m.GetSize()), '\0');
    m.Seek(0);
    m.Read(b.data(), b.size());
    return b;
  };
  const std::string first = bytes(d);
  EXPECT_EQ(PageLines[1]->Owner, d);
  EXPECT_EQ(Glyphs(0, 1, 40) + Glyphs(0, 4, 40), before);
  EXPECT_EQ(bytes(d), first);  // stored twice: the page is never taken out twice
  Local<TMemoryStream> m;
  m.Write(first.data(), first.size());
  m.Seek(0);
  Owned<TBaseObject> loaded(m.GetAs<TView>());
  auto* l = dynamic_cast<TPagedDialog*>(loaded.get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->PageCount(), 4);
  EXPECT_EQ(l->FirstPageCommand, 500);
  EXPECT_EQ(bytes(l), first);
}

}  // namespace
}  // namespace qor
