#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "ui/tests/deskkit.h"
#include "ui/views/animation.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using test::DeskTest;
using test::Probe;

// The console's clock, noting each pause with the animation box and whether
// the window showed at that moment.
class PauseLog : public os::ClockSource {
 public:
  PauseLog(os::VirtualClock& C, TGroup* D) : Inner(C), Desk(D) {}
  int64_t MonotonicMs() override { return Inner.MonotonicMs(); }
  os::LocalDateTime Now() override { return Inner.Now(); }
  void Sleep(int64_t Ms) override {
    Pauses.push_back(Ms);
    auto* box = dynamic_cast<TAnimFrame*>(Desk->First());
    Boxes.push_back(box ? box->GetBounds() : TRect());
    Shown.push_back(Watched && Watched->GetState(sfVisible));
    Inner.Sleep(Ms);
  }

  os::VirtualClock& Inner;
  TGroup* Desk;
  TView* Watched = nullptr;
  std::vector<int64_t> Pauses;
  std::vector<TRect> Boxes;
  std::vector<bool> Shown;
};

class Animation : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    Log = std::make_unique<PauseLog>(Con.Clock(), Desk);
    os::SetClock(Log.get());
  }
  void TearDown() override {
    os::SetClock(&Con.Clock());
    DeskTest::TearDown();
  }
  std::unique_ptr<PauseLog> Log;
};

bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.A.X >= Outer.A.X && Inner.A.Y >= Outer.A.Y && Inner.B.X <= Outer.B.X && Inner.B.Y <= Outer.B.Y;
}

TEST_F(Animation, WindowGrowsFromItsCentreAndShrinksBack) {
  UiSettings.WinExplodeDelay = 2;
  const TRect r(20, 5, 60, 15);
  const TRect centre(39, 9, 41, 11);
  auto* w = new TWindow(r, "Grow", wnNoNumber);
  Log->Watched = w;
  Desk->Insert(w);
  // 40 x 10: 25 steps, each (40 + 12) div 25 x (2 - 1) = 2 ms, and one
  // pause before the first.
  ASSERT_EQ(Log->Pauses, std::vector<int64_t>(26, 2));
  EXPECT_EQ(Log->Boxes.front(), centre);
  EXPECT_EQ(Log->Boxes.back(), r);
  for (std::size_t i = 1; i < Log->Boxes.size(); ++i) {
    EXPECT_TRUE(Inside(Log->Boxes[i - 1], Log->Boxes[i])) << i;
    EXPECT_FALSE(Log->Shown[i]);
  }
  EXPECT_EQ(Desk->First(), w);  // the box is gone, the window shown
  EXPECT_TRUE(w->GetState(sfVisible | sfActive));
  // Closing: hidden first, then the box shrinks to the centre.
  Log->Pauses.clear();
  Log->Boxes.clear();
  Log->Shown.clear();
  w->Close();
  ASSERT_EQ(Log->Pauses.size(), 26u);
  EXPECT_EQ(Log->Boxes.back(), centre);
  for (std::size_t i = 1; i < Log->Boxes.size(); ++i) EXPECT_TRUE(Inside(Log->Boxes[i], Log->Boxes[i - 1])) << i;
  EXPECT_FALSE(Log->Shown.front());
  EXPECT_EQ(Desk->First(), Desk->Background);
}

TEST_F(Animation, DelayOneAnimatesWithoutPausesAndZeroNotAtAll) {
  for (uint16_t delay : {1, 0}) {
    UiSettings.WinExplodeDelay = delay;
    const int64_t before = Con.Now();
    auto* w = new TWindow(TRect(10, 2, 50, 12), "W", wnNoNumber);
    Desk->Insert(w);
    w->Close();
    EXPECT_TRUE(Log->Pauses.empty()) << delay;
    EXPECT_EQ(Con.Now(), before);
    EXPECT_EQ(Desk->First(), Desk->Background);
  }
  // A view too small for a single step still pauses once, without dividing
  // by its zero steps.
  UiSettings.WinExplodeDelay = 3;
  auto* tiny = new Probe(TRect(5, 5, 6, 6), 't');
  tiny->GrowMode = gfAnimated;
  Desk->Insert(tiny);
  EXPECT_EQ(Log->Pauses, std::vector<int64_t>{(40 + 12) * 2});
}

}  // namespace
}  // namespace qor
