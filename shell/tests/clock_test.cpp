// The clock on the menu row and the trash can.
#include <gtest/gtest.h>

#include "core/memory.h"
#include "core/numfmt.h"
#include "platform/keycodes.h"
#include "shell/base/commands.h"
#include "shell/config/config.h"
#include "shell/gadgets/clock.h"
#include "shell/gadgets/trashcan.h"
#include "shell/tests/appkit.h"
#include "ui/views/commands.h"

namespace qor {
namespace {

using test::AppTest;

class ClockTest : public AppTest {
 protected:
  // The clock's cells on row 0.
  std::string Shown() { return Glyphs(App->Clock->Origin.X, 0, App->Clock->Size.X); }
  void HoldShift(uint16_t Word) { Con.Shift(Con.Now() + 1, Word); }
};

TEST_F(ClockTest, ShowsTheTimeWithABlinkingSeparator) {
  Run(500);
  const std::string first = Shown();
  EXPECT_TRUE(first == " 12:34:56 " || first == " 12 34:56 ") << first;
  Run(1000);
  const std::string second = Shown();
  EXPECT_NE(second.substr(3, 1), first.substr(3, 1));
  EXPECT_EQ(second.substr(4), "34:57 ");
  ClockOpts |= 0x2;
  Run(2000);
  EXPECT_EQ(Shown(), " 12:34:59 ");
}

TEST_F(ClockTest, CtrlShowsTheDateAndShiftTheFreeMemory) {
  SetMemoryBudget(2000000 + MemoryInUse());
  Run(500);
  HoldShift(os::kShCtrl | os::kShLeftCtrlDown);
  Run(1000);
  EXPECT_EQ(Shown(), " Tu  5-03-2024 ");  // ClockOpts 0x0D: the weekday, four-digit years
  EXPECT_EQ(App->Clock->GetBounds().B.X, 80);
  ClockOpts &= ~(0x8 | 0x4);
  Run(1000);
  EXPECT_EQ(Shown(), "  5-03-24 ");
  HoldShift(os::kShLeftShift);
  Run(1000);
  EXPECT_EQ(Shown(), " " + FormatSize9(FreeMemory()).str() + " ");
  HoldShift(0);
  Run(1000);
  EXPECT_EQ(Shown().substr(4), "35:00 ");
  EXPECT_EQ(App->Clock->GetBounds().B.X, 80);
  SetMemoryBudget(-1);
}

TEST_F(ClockTest, MarksARecordedOrPlayedMacro) {
  SystemSetup.Options |= 0x10;
  Run(500);
  Key(1, os::PcKey::D1, os::kModAlt | os::kModShift);
  Run(1000);
  EXPECT_EQ(Shown(), ">MACRO<");
  const uint8_t a = Con.AttrAt(App->Clock->Origin.X, 0);
  Run(1000);
  EXPECT_NE(Con.AttrAt(App->Clock->Origin.X, 0), a);  // it blinks
  Key(1, os::PcKey::A);
  Key(2, os::PcKey::D1, os::kModAlt | os::kModShift);
  Key(3, os::PcKey::D1, os::kModAlt | os::kModCtrl);
  // The played key goes to the clock at once.
  Run(5);
  EXPECT_EQ(Shown(), "<MACRO>");
  Run(2000);
  EXPECT_EQ(Shown().size(), std::string(" 12:34:59 ").size());
}

// Dragged to the middle of the row, the clock keeps its proportional place
// when the screen grows; at its default place it stays at the right end.
TEST_F(ClockTest, ADraggedClockKeepsItsProportionalPlace) {
  Run(500);
  const int x = App->Clock->Origin.X;
  Press(1, x + 1, 0);
  Con.Mouse(Con.Now() + 20, 36, 0, os::kMouB1Move);
  Con.Mouse(Con.Now() + 40, 36, 0, 0);
  Run(100);
  ASSERT_EQ(App->Clock->Origin.X, 35);
  EXPECT_EQ(App->Clock->HomeX, -1);
  Con.Resize(132, 25);
  Run(100);
  EXPECT_EQ(App->Clock->Origin.X, 58);  // 35 x 132 / 80, rounded
  EXPECT_EQ(App->Clock->Origin.Y, 0);
  TRect r = Framework.Desktop->GetExtent();
  App->Clock->PlaceClock(true, true, r);
  Con.Resize(80, 25);
  Run(100);
  EXPECT_EQ(App->Clock->GetBounds().B.X, 80);
}

TEST_F(ClockTest, IsNotShownWithoutTheSetting) {
  ClockOpts &= ~0x1;
  FreeObject(App);
  App = new TShellApp;
  EXPECT_FALSE(App->Clock->State & sfVisible);
  Run(500);
  EXPECT_EQ(Glyphs(70, 0, 10), "          ");
}

// ---------------------------------------------------------------- trash can

// A panel's view the dropped files came from: the erase command it gets,
// and the confirmations in force then.
struct DropSource : TView {
  DropSource() : TView(TRect()) {}
  void HandleEvent(TEvent& E) override {
    if (E.What != evCommand || E.Message.Command != cmEraseDragged) return;
    Info = E.Message.InfoPtr;
    Confirm = MiscSetup.ConfirmOptions;
    ClearEvent(E);
  }
  void* Info = nullptr;
  int32_t Confirm = -1;
};

TEST_F(AppTest, TheTrashCanErasesTheDroppedFilesAndPutsTheConfirmationsBack) {
  ASSERT_TRUE(TrashCan);
  EXPECT_FALSE(TrashCan->State & sfVisible);
  EXPECT_TRUE(TrashCan->GetBounds().Equals(TRect(74, 18, 79, 21)));
  TrashCan->Show();
  Run(50);
  EXPECT_EQ(Glyphs(74, 19, 5), "╤╤╪╤╤");  // the desktop begins on row 1
  EXPECT_EQ(Glyphs(74, 20, 5), "Trash");
  EXPECT_EQ(Glyphs(74, 21, 5), "└┴┴┴┘");
  int marker = 0;
  for (uint16_t confirm : {uint16_t(0x7C4F), uint16_t(0x7C6F)}) {
    SCOPED_TRACE(confirm);
    MiscSetup.ConfirmOptions = confirm;
    Local<DropSource> source;
    TTrashDrop drop{&marker, &source};
    Message(TrashCan, evBroadcast, cmTrashDrop, &drop);
    EXPECT_EQ(source.Info, &marker);
    EXPECT_EQ(source.Confirm, confirm & 0x20 ? confirm : 0);
    EXPECT_EQ(MiscSetup.ConfirmOptions, confirm);
  }
}

}  // namespace
}  // namespace qor
