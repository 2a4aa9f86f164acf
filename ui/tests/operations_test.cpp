// The busy rule: while an operation runs under its guard, the windows it
// uses refuse to close (also through the desktop's close-all) and the
// program to quit; afterwards everything is as before.
#include "ui/views/operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/screen/seams.h"
#include "ui/tests/deskkit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

class BusyRule : public test::DeskTest {};

TEST_F(BusyRule, TheWindowsAnOperationUsesStayUntilItEnds) {
  struct Case {
    const char* Name;
    // What is tried; whether the busy window (and the other) is still there.
    std::function<void(TWindow* Busy, TWindow* Other)> Try;
    bool BusyStaysDuring, OtherStaysDuring;
  };
  const Case cases[] = {
      {"close the busy window", [](TWindow* B, TWindow*) { Message(B, evCommand, cmClose, nullptr); }, true, true},
      {"close another window", [](TWindow*, TWindow* O) { Message(O, evCommand, cmClose, nullptr); }, true, false},
      {"close them all", [this](TWindow*, TWindow*) { Desk->CloseAll(); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWindow* busy = Open(TRect(0, 0, 30, 10), "Busy");
    TWindow* other = Open(TRect(30, 0, 60, 10), "Other");
    const std::size_t beeps = Con.Beeps.size();
    {
      TOperationGuard guard{busy};
      EXPECT_EQ(UiSeams.Shell.OperationDepth(), 1);
      EXPECT_FALSE(App->Valid(cmQuit));
      c.Try(busy, other);
      EXPECT_EQ(OnDesk(busy), c.BusyStaysDuring);
      EXPECT_EQ(OnDesk(other), c.OtherStaysDuring);
      EXPECT_GT(Con.Beeps.size(), beeps);
    }
    EXPECT_EQ(UiSeams.Shell.OperationDepth(), 0);
    EXPECT_TRUE(App->Valid(cmQuit));
    // Once the guard ended the same works.
    Desk->CloseAll();
    EXPECT_FALSE(OnDesk(busy));
    EXPECT_FALSE(OnDesk(other));
  }
}

// The marks drop with the guard however the operation leaves, each guard
// its own: nested operations on one window keep it until the outer ends.
TEST_F(BusyRule, MarksDropOnEveryWayOut) {
  TWindow* w = Open(TRect(0, 0, 30, 10));
  auto operation = [&](bool EarlyReturn) {
    TOperationGuard guard;
    guard.MarkBusy(w);
    guard.MarkBusy(nullptr);
    if (EarlyReturn) return;
    EXPECT_TRUE(IsBusyView(w));
  };
  operation(true);
  EXPECT_FALSE(IsBusyView(w));
  operation(false);
  EXPECT_FALSE(IsBusyView(w));
  {
    TOperationGuard outer{w};
    {
      TOperationGuard inner{w};
      EXPECT_EQ(Framework.OperationDepth, 2);
    }
    EXPECT_TRUE(IsBusyView(w));
    EXPECT_FALSE(w->Valid(cmClose));
    EXPECT_TRUE(w->Valid(cmOK));
    // A window freed all the same takes its marks along.
    FreeObject(w);
    EXPECT_TRUE(Framework.BusyViews.empty());
  }
  EXPECT_EQ(Framework.OperationDepth, 0);
}

}  // namespace
}  // namespace qor
