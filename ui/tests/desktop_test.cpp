#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/tests/deskkit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using test::DeskTest;
using test::Probe;

class Desktop : public DeskTest {
 protected:
  // The stand-ins of the two-panel window and the user-screen window.
  class PanelWindow : public TWindow {
   public:
    using TWindow::TWindow;
  };
  class UserScreenWindow : public TWindow {
   public:
    using TWindow::TWindow;
  };
  void SetUp() override {
    DeskTest::SetUp();
    UiSeams.Panels.IsPanelWindow = [](const TView* V) { return dynamic_cast<const PanelWindow*>(V) != nullptr; };
    UiSeams.Shell.IsUserScreenWindow = [](const TView* V) { return dynamic_cast<const UserScreenWindow*>(V) != nullptr; };
  }
  template <class W = TWindow>
  W* OpenAs(const TRect& R, const char* Title) {
    auto* w = new W(R, Title, wnNoNumber);
    Desk->Insert(w);
    return w;
  }
  void Command(uint32_t C) { Message(Desk, evCommand, C, nullptr); }
  std::string CurrentTitle() {
    auto* w = dynamic_cast<TWindow*>(Desk->Current);
    return w ? std::string(PStrView(w->Title)) : std::string("-");
  }
};

// ---------------------------------------------------------------- arranging

TEST_F(Desktop, TileLaysOutOneToSevenViewsInBothColumnOrders) {
  struct Case {
    int N;
    bool ColumnsFirst;
    std::vector<TRect> FrontToBack;
  };
  const Case cases[] = {
      {1, false, {{0, 0, 12, 12}}},
      {2, false, {{0, 6, 12, 12}, {0, 0, 12, 6}}},
      {2, true, {{6, 0, 12, 12}, {0, 0, 6, 12}}},
      {3, false, {{0, 8, 12, 12}, {0, 4, 12, 8}, {0, 0, 12, 4}}},
      {3, true, {{8, 0, 12, 12}, {4, 0, 8, 12}, {0, 0, 4, 12}}},
      {4, false, {{6, 6, 12, 12}, {6, 0, 12, 6}, {0, 6, 6, 12}, {0, 0, 6, 6}}},
      // The last column takes the view left over.
      {5, false, {{6, 8, 12, 12}, {6, 4, 12, 8}, {6, 0, 12, 4}, {0, 6, 6, 12}, {0, 0, 6, 6}}},
      {5, true, {{6, 8, 12, 12}, {6, 4, 12, 8}, {6, 0, 12, 4}, {0, 6, 6, 12}, {0, 0, 6, 6}}},
      {6, false, {{6, 8, 12, 12}, {6, 4, 12, 8}, {6, 0, 12, 4}, {0, 8, 6, 12}, {0, 4, 6, 8}, {0, 0, 6, 4}}},
      {6, true, {{8, 6, 12, 12}, {8, 0, 12, 6}, {4, 6, 8, 12}, {4, 0, 8, 6}, {0, 6, 4, 12}, {0, 0, 4, 6}}},
      {7, false,
       {{6, 9, 12, 12}, {6, 6, 12, 9}, {6, 3, 12, 6}, {6, 0, 12, 3}, {0, 8, 6, 12}, {0, 4, 6, 8}, {0, 0, 6, 4}}},
      {7, true,
       {{8, 8, 12, 12}, {8, 4, 12, 8}, {8, 0, 12, 4}, {4, 6, 8, 12}, {4, 0, 8, 6}, {0, 6, 4, 12}, {0, 0, 4, 6}}},
  };
  for (const Case& c : cases) {
    std::vector<Probe*> views;
    for (int i = 0; i < c.N; ++i) {
      auto* p = new Probe(TRect(30, 10, 31, 11), 'v');
      p->Options |= ofTileable;
      Desk->Insert(p);
      views.insert(views.begin(), p);  // the last inserted is in front
    }
    auto* hidden = new Probe(TRect(40, 10, 41, 11), 'h');
    hidden->Options |= ofTileable;
    hidden->Hide();
    Desk->Insert(hidden);
    Desk->ColumnsFirst = c.ColumnsFirst;
    Desk->Tile(TRect(0, 0, 12, 12));
    for (int i = 0; i < c.N; ++i)
      EXPECT_EQ(views[static_cast<std::size_t>(i)]->GetBounds(), c.FrontToBack[static_cast<std::size_t>(i)])
          << c.N << (c.ColumnsFirst ? " columns first, view " : ", view ") << i;
    EXPECT_EQ(hidden->GetBounds(), TRect(40, 10, 41, 11));
    for (Probe* p : views) FreeObject(p);
    FreeObject(hidden);
  }
}

TEST_F(Desktop, CascadeAndTileLeaveEverythingWhenItDoesNotFit) {
  struct Counting : TDesktop {
    using TDesktop::TDesktop;
    void TileError() override { ++Errors; }
    int Errors = 0;
  };
  auto* desk = Put(new Counting(TRect(0, 1, 80, 24)));
  Framework.Desktop = desk;
  std::vector<TWindow*> w;
  for (int i = 0; i < 3; ++i) {
    w.push_back(new TWindow(TRect(i, i, 30 + i, 10 + i), "W", wnNoNumber));
    w.back()->Options |= ofTileable;
    desk->Insert(w.back());
  }
  // 18 - 3 columns is below the windows' minimum width of 16.
  desk->Cascade(TRect(0, 0, 18, 20));
  EXPECT_EQ(desk->Errors, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w[static_cast<std::size_t>(i)]->GetBounds(), TRect(i, i, 30 + i, 10 + i));
  desk->ColumnsFirst = 1;
  desk->Tile(TRect(0, 0, 2, 20));
  EXPECT_EQ(desk->Errors, 2);
  EXPECT_EQ(w[0]->GetBounds(), TRect(0, 0, 30, 10));
  // Room enough: the front window gets the largest offset.
  desk->Cascade(TRect(0, 0, 40, 20));
  EXPECT_EQ(w[2]->GetBounds(), TRect(2, 2, 40, 20));
  EXPECT_EQ(w[1]->GetBounds(), TRect(1, 1, 40, 20));
  EXPECT_EQ(w[0]->GetBounds(), TRect(0, 0, 40, 20));
}

// ---------------------------------------------------------------- closing

TEST_F(Desktop, TheLastTwoPanelWindowStaysOpen) {
  auto* left = OpenAs<PanelWindow>(TRect(0, 0, 40, 20), "left");
  OpenAs(TRect(10, 5, 50, 15), "editor");
  left->Select();
  Command(cmClose);
  EXPECT_TRUE(OnDesk(left));
  auto* right = OpenAs<PanelWindow>(TRect(40, 0, 80, 20), "right");
  // With two of them either may close; then the other one is the last.
  Command(cmClose);
  EXPECT_FALSE(OnDesk(right));
  left->Select();
  Command(cmClose);
  EXPECT_TRUE(OnDesk(left));
  // The setting lets the last one go too.
  UiSettings.FileManagerOptions |= 0x40000000;
  Command(cmClose);
  EXPECT_FALSE(OnDesk(left));
}

TEST_F(Desktop, CloseAllClosesEveryWindowAndItsIconLine) {
  for (int i = 0; i < 4; ++i) OpenAs(TRect(i, i, 30 + i, 10 + i), "W");
  Message(Desk->Current, evCommand, cmMinimize, nullptr);
  Desk->CloseAll();
  EXPECT_EQ(Desk->First(), Desk->Background);
  EXPECT_EQ(Desk->Last, Desk->Background);
}

// ---------------------------------------------------------------- cycling

TEST_F(Desktop, NextAndPreviousCycleAndLeavingTheUserScreenRemovesIt) {
  static TView* commandLine = nullptr;
  commandLine = new Probe(TRect(0, 22, 80, 23), '>');
  Desk->Insert(commandLine);
  UiSeams.Shell.CommandLine = [] { return commandLine; };
  OpenAs(TRect(0, 0, 30, 10), "a");
  OpenAs(TRect(5, 2, 35, 12), "b");
  OpenAs(TRect(10, 4, 40, 14), "c");
  EXPECT_EQ(CurrentTitle(), "c");
  Command(cmNext);
  EXPECT_EQ(CurrentTitle(), "a");
  Command(cmNext);
  EXPECT_EQ(CurrentTitle(), "b");
  // Previous: the window left goes to the back, but stays in front of the
  // background, where it can be seen.
  TView* left = Desk->Current;
  Command(cmPrev);
  EXPECT_EQ(CurrentTitle(), "a");
  EXPECT_EQ(left->Next, Desk->Background);
  EXPECT_TRUE(left->Exposed());
  OpenAs<UserScreenWindow>(Desk->GetExtent(), "");
  ASSERT_TRUE(UiSeams.Shell.IsUserScreenWindow(Desk->Current));
  Command(cmNext);
  EXPECT_FALSE(Desk->FirstThat([](TView* V) { return UiSeams.Shell.IsUserScreenWindow(V); }));
  EXPECT_EQ(commandLine->Next, Desk->Background);  // the command line just in front of the background
  EXPECT_NE(CurrentTitle(), "-");
}

TEST_F(Desktop, CyclingByKindSkipsTheOtherWindows) {
  UiSettings.InterfaceOptions |= 0x8000;
  OpenAs<PanelWindow>(TRect(0, 0, 40, 20), "panels 1");
  OpenAs(TRect(10, 2, 40, 12), "editor 1");
  OpenAs<PanelWindow>(TRect(40, 0, 80, 20), "panels 2");
  OpenAs(TRect(20, 4, 50, 14), "editor 2");
  Command(cmNext);
  EXPECT_EQ(CurrentTitle(), "panels 1");
  Command(cmNext);
  EXPECT_EQ(CurrentTitle(), "panels 2");
  // 12197 without Shift: the next window that is not a two-panel window.
  ShiftState = 0;
  Command(cmSwitchWindow2);
  EXPECT_EQ(CurrentTitle().substr(0, 6), "editor");
  const std::string from = CurrentTitle();
  Command(cmSwitchWindow2);
  EXPECT_EQ(CurrentTitle().substr(0, 6), "editor");
  EXPECT_NE(CurrentTitle(), from);
}

// ---------------------------------------------------------------- background

// The background shows the saved screen while the user screen is in use
// (its window, the blank screen), once it holds something; otherwise,
// whatever Interface Setup AdvOptions 0x04 says, its own pattern, in the
// colour of its palette entry (the identity palette's 1 here, then the
// colour a changed palette gives it).
TEST_F(Desktop, BackgroundShowsTheUserScreenOnlyWhileInUseAndOnceItHoldsSomething) {
  ASSERT_TRUE(UiSettings.InterfaceAdvOptions & 0x04);
  UiSeams.Shell.UserScreenInUse = [] { return true; };
  // Saved blank, as a terminal's is at the start: the pattern.
  SavedScreen.assign(static_cast<std::size_t>(80 * 25), 0x0720);
  SavedScreenWidth = 80;
  Desk->Background->DrawView();
  EXPECT_EQ(Glyphs(0, 1, 1), "░");
  EXPECT_EQ(Con.AttrAt(0, 1), 0x01);
  // Captured: the saved rows over black; the desktop is lower than the
  // application, so the first saved row is skipped.
  const std::string text = "C:\\>dir";
  for (std::size_t i = 0; i < text.size(); ++i) SavedScreen[80 + i] = static_cast<TDrawCell>(0x0700 | static_cast<uint8_t>(text[i]));
  SavedScreen.resize(80 * 3);
  Desk->Background->DrawView();
  EXPECT_EQ(Glyphs(0, 1, 8), "C:\\>dir ");
  EXPECT_EQ(Con.AttrAt(0, 1), 0x07);
  EXPECT_EQ(Glyphs(0, 3, 1), "░");  // beyond the saved rows: pattern, black on black
  EXPECT_EQ(Con.AttrAt(0, 3), 0x00);
  // The user screen no longer in use: the pattern again, with the bit set
  // or clear.
  UiSeams.Shell.UserScreenInUse = [] { return false; };
  for (const bool bit : {true, false}) {
    if (!bit) UiSettings.InterfaceAdvOptions &= ~0x04u;
    Desk->Background->DrawView();
    EXPECT_EQ(Glyphs(0, 1, 1), "░") << bit;
    EXPECT_EQ(Con.AttrAt(0, 1), 0x01) << bit;
  }
  App->Palette[0] = '\x1E';
  Desk->Background->DrawView();
  EXPECT_EQ(Con.AttrAt(0, 1), 0x1E);
}

// ---------------------------------------------------------------- the screen's size

// Notes the broadcast of a changed screen and the old extent it carries.
class ScreenWatch : public TView {
 public:
  ScreenWatch() : TView(TRect(0, 0, 0, 0)) { EventMask |= evBroadcast; }
  void HandleEvent(TEvent& E) override {
    if (E.What == evBroadcast && E.Message.Command == cmScreenChanged) Old.push_back(*static_cast<TRect*>(E.Message.InfoPtr));
    TView::HandleEvent(E);
  }
  std::vector<TRect> Old;
};

TEST_F(Desktop, AResizedScreenIsTakenByTheApplicationAndDrawnWhole) {
  SavedScreen.assign(static_cast<std::size_t>(80 * 25), 0x0720);
  auto* watch = Put(new ScreenWatch);
  struct SizeCase {
    int Cols, Rows;
  };
  TRect before(0, 0, 80, 25);
  for (const SizeCase& c : {SizeCase{100, 30}, SizeCase{60, 20}, SizeCase{60, 40}}) {
    Con.Resize(c.Cols, c.Rows);
    TEvent e;
    App->GetEvent(e);  // the application's fetch notices it
    EXPECT_EQ(App->Size, (TPoint{c.Cols, c.Rows}));
    EXPECT_EQ(Desk->GetBounds(), TRect(0, 1, c.Cols, c.Rows - 1));
    ASSERT_FALSE(watch->Old.empty());
    EXPECT_EQ(watch->Old.back(), before);
    // Every row of the new screen is drawn, the last ones too.
    for (int y = 1; y < c.Rows - 1; ++y) EXPECT_EQ(Con.CharAt(c.Cols - 1, y), 0xB0) << c.Cols << "x" << c.Rows << " row " << y;
    before = TRect(0, 0, c.Cols, c.Rows);
  }
  EXPECT_EQ(watch->Old.size(), 3u);
  TEvent e;
  App->GetEvent(e);  // no change: nothing more
  EXPECT_EQ(watch->Old.size(), 3u);
}

}  // namespace
}  // namespace qor
