#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/screen/seams.h"
#include "ui/tests/deskkit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/frames.h"
#include "ui/windows/iconlines.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using test::DeskTest;
using test::Probe;

class Windows : public DeskTest {
 protected:
  void Key(TView* To, uint32_t Code) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = Code;
    To->HandleEvent(e);
  }
  int IconLines() {
    int n = 0;
    Desk->ForEach([&](TView* V) { n += dynamic_cast<TIconLine*>(V) != nullptr; });
    return n;
  }
};

// ---------------------------------------------------------------- numbers

TEST_F(Windows, NumbersComeFromOneMaskAndTheTenthGetsNone) {
  std::vector<TWindow*> w;
  for (int i = 0; i < 10; ++i) w.push_back(Open(TRect(i, 0, i + 20, 8), "W", 0));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(w[static_cast<std::size_t>(i)]->Number, i + 1);
  EXPECT_EQ(w[9]->Number, 0);
  // The tenth window's frame shows no digit where the others show theirs.
  EXPECT_EQ(Glyphs(9 + 3, 1, 2), "■]");  // its close icon, untouched
  // A freed number is the next one given; 255 takes none.
  FreeObject(w[3]);
  EXPECT_EQ(Open(TRect(0, 0, 20, 8), "W", 0)->Number, 4);
  EXPECT_EQ(Open(TRect(0, 0, 20, 8), "W", wnNoNumber)->Number, 0);
  EXPECT_EQ(AllocWindowNumber(), 0);
}

// ---------------------------------------------------------------- the frame

TEST_F(Windows, FrameDrawsTitleNumberIconsAndLinesByState) {
  Open(TRect(50, 12, 70, 18), "one", 0);
  TWindow* other = Open(TRect(50, 12, 70, 18), "two", 0);
  TWindow* w = Open(TRect(10, 2, 40, 8), "Title", 0);
  ASSERT_EQ(w->Number, 3);
  auto* framed = new Probe(TRect(1, 1, 29, 3), '.');
  framed->Options |= ofFramed;
  w->Insert(framed);
  w->SetInfo("3 / 17");
  const int top = 3;  // the desktop starts on screen row 1
  // Active: double lines, the icons, the resize corner (in the frame's
  // double line, never a single corner on a double frame), the line under
  // the framed view drawn in the same style.
  EXPECT_EQ(Glyphs(10, top, 30), "╔═[3]══════ Title ════[▼][↑]═╗");
  EXPECT_EQ(Glyphs(10, top + 1, 30), "║............................║");
  EXPECT_EQ(Glyphs(10, top + 3, 30), "║════════════════════════════║");
  EXPECT_EQ(Glyphs(10, top + 4, 30), "║                            ║");
  EXPECT_EQ(Glyphs(10, top + 5, 30), "╚══════════ 3 / 17 ══════════╝");
  // Frame, icon and title colours of an active window (window palette 0).
  EXPECT_EQ(Con.AttrAt(10, top), 0x09);
  EXPECT_EQ(Con.AttrAt(13, top), 0x09);      // the number
  EXPECT_EQ(Con.AttrAt(21, top), 0x09);      // the title
  EXPECT_EQ(Con.AttrAt(33, top), 0x0A);      // the minimise icon's arrow
  EXPECT_EQ(Con.AttrAt(32, top), 0x09);
  EXPECT_EQ(Con.AttrAt(39, top + 5), 0x0A);  // the resize corner
  // Inactive: single lines joined with the framed view, no icons.
  other->Select();
  EXPECT_EQ(Glyphs(10, top, 30), "┌──3─────── Title ───────────┐");
  EXPECT_EQ(Glyphs(10, top + 3, 30), "├────────────────────────────┤");
  EXPECT_EQ(Glyphs(10, top + 5, 30), "└────────── 3 / 17 ──────────┘");
  EXPECT_EQ(Con.AttrAt(10, top), 0x08);
  // A window at its largest size shows the restore form of the zoom icon.
  w->Select();
  w->Zoom();
  EXPECT_EQ(Glyphs(80 - 4, 1, 1), "↕");
  // Narrower than its icons need: they stay inside the border.
  Open(TRect(0, 15, 6, 18), "narrow", 0);
  EXPECT_EQ(Glyphs(0, 16, 1), "╔");
  EXPECT_EQ(Glyphs(5, 16, 1), "╗");
}

// ---------------------------------------------------------------- mouse

TEST_F(Windows, CloseIconClosesOnlyWhenReleasedOnIt) {
  TWindow* w = Open(TRect(10, 2, 40, 8));
  // Pressed on the icon, moved off it, released: nothing.
  Con.Mouse(10, 13, 3, os::kMouB1);
  Con.Mouse(20, 20, 3, os::kMouB1Move);
  Con.Mouse(30, 20, 3, 0);
  RunApp();
  EXPECT_TRUE(OnDesk(w));
  EXPECT_EQ(w->Frame->Pressed, fpNone);
  Click(1000, 13, 3);
  RunApp();
  EXPECT_FALSE(OnDesk(w));
  EXPECT_EQ(IconLines(), 0);  // the icon line went with the window
}

// A dialog stand-in: the commands that end a dialog end its modal run.
class EndsOnCancel : public TWindow {
 public:
  using TWindow::TWindow;
  void HandleEvent(TEvent& E) override {
    TWindow::HandleEvent(E);
    if (E.What == evCommand && E.Message.Command == cmCancel && (State & sfModal)) {
      EndModal(cmCancel);
      ClearEvent(E);
    }
  }
};

TEST_F(Windows, CloseIconOfAModalWindowEndsItWithCancel) {
  auto* d = new EndsOnCancel(TRect(10, 2, 40, 8), "Dialog", wnNoNumber);
  Click(10, 13, 3);
  EXPECT_EQ(Desk->ExecView(d), cmCancel);
  EXPECT_EQ(d->Owner, nullptr);  // not destroyed: back to its creator
  FreeObject(d);
}

TEST_F(Windows, DoubleClickOnTheTopRowZoomsAndRestores) {
  TWindow* w = Open(TRect(10, 2, 40, 8));
  Click(10, 20, 3);
  Click(30, 20, 3);
  RunApp();
  EXPECT_EQ(w->GetBounds(), TRect(0, 0, 80, 23));
  Click(1000, 20, 1);
  Click(1020, 20, 1);
  RunApp();
  EXPECT_EQ(w->GetBounds(), TRect(10, 2, 40, 8));
  // Without the zoom flag a double click centres instead.
  w->Flags &= ~wfZoom;
  Click(2000, 20, 3);
  Click(2020, 20, 3);
  RunApp();
  EXPECT_EQ(w->GetBounds(), TRect(25, 8, 55, 14));
}

// ---------------------------------------------------------------- keys

TEST_F(Windows, MoveCommandDragsWithTheKeys) {
  TWindow* w = Open(TRect(10, 2, 40, 8));
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmResize;
  App->PutEvent(e);
  Con.Key(10, os::PcKey::Right);
  Con.Key(400, os::PcKey::Down);
  Con.Key(800, os::PcKey::Enter);
  RunApp();
  EXPECT_EQ(w->GetBounds(), TRect(11, 3, 41, 9));
  EXPECT_EQ(Glyphs(11, 4, 1), "╔");
}

TEST_F(Windows, MinimiseShowsTheIconLineAndSpaceRestores) {
  Open(TRect(50, 12, 70, 18), "one", 0);
  Open(TRect(50, 12, 70, 18), "two", 0);
  TWindow* w = Open(TRect(10, 2, 40, 8), "Title", 0);
  // The key as the texts write it and as the driver gives it.
  for (uint32_t code : {os::kbCtrlShiftMWritten, os::kbCtrlShiftM}) {
    Key(Desk, code);
    RunApp();
    ASSERT_TRUE(w->Minimized()) << std::hex << code;
    EXPECT_FALSE(w->GetState(sfVisible | sfActive));
    EXPECT_TRUE(CommandEnabled(cmCompanion));
    EXPECT_TRUE(CommandEnabled(195));
    // The second-last row of the desktop (screen row 22).
    EXPECT_EQ(Glyphs(0, 22, 12), "[ #3 Title  ");
    EXPECT_EQ(Con.CharAt(79, 22), ']');
    EXPECT_EQ(Desk->Current, w->IconLine);
    Key(Desk, os::kbSpace);
    EXPECT_FALSE(w->Minimized());
    EXPECT_TRUE(w->GetState(sfVisible | sfSelected | sfActive));
    EXPECT_FALSE(w->IconLine->GetState(sfVisible));
    EXPECT_EQ(Glyphs(10, 3, 3), "╔═[");
  }
}

TEST_F(Windows, TheIconLineClosesItsMinimisedWindow) {
  TWindow* w = Open(TRect(10, 2, 40, 8));
  TIconLine* line = w->IconLine;
  Message(w, evCommand, cmMinimize, nullptr);
  ASSERT_TRUE(w->Minimized());
  // A close command without info does not reach a minimised window ...
  Message(w, evCommand, cmClose, nullptr);
  EXPECT_TRUE(OnDesk(w));
  // ... the line closes it by name, and goes with it.
  Message(line, evCommand, cmClose, nullptr);
  EXPECT_FALSE(OnDesk(w));
  EXPECT_EQ(IconLines(), 0);
}

TEST_F(Windows, TitleReachesTheSystemWithoutControlCharacters) {
  static std::vector<std::string> titles;
  titles.clear();
  UiSeams.Bridge.WindowTitle = [](std::string_view T) { titles.emplace_back(T); };
  Open(TRect(0, 0, 30, 8), "a\x07name\x1B[2J.txt\x7F", 0);
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back(), "aname[2J.txt");
}

// The window menu comes from the resource loader: a stand-in that answers
// the zoom command and notes where it was placed and what it was told.
class MenuStandIn : public TView {
 public:
  explicit MenuStandIn(const TRect& R) : TView(R) {}
  uint32_t Execute() override {
    Placed = GetBounds();
    return cmZoom;
  }
  void HandleEvent(TEvent& E) override {
    if (E.What == evBroadcast && E.Message.Command == cmCommandSetChanged) Refreshed = true;
  }
  static inline TRect Placed;
  static inline bool Refreshed = false;
};

TEST_F(Windows, WindowMenuIsPlacedOnTheDesktopAndItsCommandGoesToTheWindow) {
  static int32_t asked = 0;
  UiSeams.Resources.LoadMenuBox = [](int32_t Index) -> TView* {
    asked = Index;
    return new MenuStandIn(TRect(0, 0, 1, 1));
  };
  TWindow* w = Open(TRect(70, 18, 100, 24));
  Key(Desk, os::kbAltMinus);
  RunApp();
  EXPECT_EQ(asked, kWindowMenu);
  EXPECT_TRUE(MenuStandIn::Refreshed);
  EXPECT_EQ(MenuStandIn::Placed, TRect(53, 12, 80, 23));  // 27 x 11, pulled onto the desktop
  EXPECT_EQ(w->GetBounds(), TRect(0, 0, 80, 23));        // the chosen command: zoom
}

// ---------------------------------------------------------------- streams

TEST_F(Windows, StoreAndLoadKeepTheWindowAndDropOneWithoutFrame) {
  TWindow* w = Open(TRect(5, 3, 45, 13), "Stored", 0);
  w->SetInfo("info");
  w->Flags = wfMove | wfClose | wfMinimize;
  w->Palette = 2;
  Local<TMemoryStream> s;
  s.Put(w);
  auto* frameless = new TWindow(TRect(0, 0, 20, 8), "gone", wnNoNumber);
  TView* frame = frameless->Frame;
  frameless->Delete(frame);
  FreeObject(frame);
  frameless->Frame = nullptr;
  s.Put(frameless);
  Local<TView> next(TRect(0, 0, 7, 1));
  s.Put(&next);  // what follows must still be read
  FreeObject(frameless);
  const int16_t number = w->Number;
  FreeObject(w);
  EXPECT_EQ(Framework.WindowNumbers, 0);
  s.Seek(0);
  auto* back = dynamic_cast<TWindow*>(s.Get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(PStrValue(back->Title), "Stored");
  EXPECT_EQ(PStrValue(back->Info), "info");
  EXPECT_EQ(back->Flags, wfMove | wfClose | wfMinimize);
  EXPECT_EQ(back->Palette, 2);
  EXPECT_EQ(back->Number, number);
  EXPECT_EQ(Framework.WindowNumbers, 1u << number);
  ASSERT_NE(back->Frame, nullptr);
  EXPECT_EQ(back->Frame->Owner, back);
  ASSERT_NE(back->IconLine, nullptr);
  EXPECT_TRUE(OnDesk(back->IconLine));
  EXPECT_EQ(s.Get(), nullptr);
  EXPECT_EQ(s.Status, stOk);
  TBaseObject* after = s.Get();
  ASSERT_NE(dynamic_cast<TView*>(after), nullptr);
  EXPECT_EQ(static_cast<TView*>(after)->Size.X, 7);
  FreeObject(after);
  FreeObject(back);
}

// ---------------------------------------------------------------- frame menu window

class FrameMenuWindows : public DeskTest {};

TEST_F(FrameMenuWindows, MenuStaysOnTheDesktopAndCancelSendsNothing) {
  struct Logging : TFrameMenuWindow {
    using TFrameMenuWindow::TFrameMenuWindow;
    void HandleEvent(TEvent& E) override {
      if (E.What == evCommand) Commands.push_back(E.Message.Command);
      TFrameMenuWindow::HandleEvent(E);
    }
    std::vector<uint32_t> Commands;
  };
  static TRect placed;
  static uint32_t answer;
  UiSeams.Menus.ExecMenuBox = [](const TRect& R, const TFrameMenu& Items) -> uint32_t {
    placed = R;
    EXPECT_EQ(Items.size(), 5u);
    EXPECT_EQ(Items[0].Name, "~S~ize/move");
    EXPECT_EQ(Items[4].Command, cmClose);
    return answer;
  };
  auto* w = new Logging(TRect(20, 5, 50, 15), "Doc", wnNoNumber);
  EXPECT_EQ(w->GrowMode, gfGrowHiX | gfGrowHiY | gfAnimated);
  Desk->Insert(w);
  struct Case {
    TPoint Origin;
    TRect Want;
  };
  const Case cases[] = {
      {{-3, -2}, {0, 0, 15, 7}},
      {{20, 5}, {20, 5, 35, 12}},
      {{70, 20}, {65, 16, 80, 23}},
  };
  answer = cmCancel;
  for (const Case& c : cases) {
    w->Origin = c.Origin;
    w->PopupFrameMenu();
    EXPECT_EQ(placed, c.Want);
  }
  EXPECT_TRUE(w->Commands.empty());
  answer = cmZoom;
  w->PopupFrameMenu();
  EXPECT_EQ(w->Commands, std::vector<uint32_t>{cmZoom});
}

TEST_F(FrameMenuWindows, ACollapsedViewGetsNoEventsUntilExpanded) {
  std::vector<test::Logged> log;
  auto* v = new Probe(TRect(0, 0, 12, 5), 'v', 0x1F, &log, "v");
  v->Options |= ofPreProcess;
  Put(v);
  int32_t width = 0;
  CollapseView(*v, width);
  EXPECT_EQ(width, 12);
  EXPECT_EQ(v->Size, (TPoint{0, 5}));
  for (uint32_t what : {evKeyDown, evCommand, evBroadcast}) {
    TEvent e;
    e.What = what;
    App->HandleEvent(e);
  }
  EXPECT_TRUE(log.empty());
  ExpandView(*v);
  TEvent e;
  e.What = evBroadcast;
  App->HandleEvent(e);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_TRUE(v->GetState(sfVisible));
  FreeObject(v);  // before the log goes
}

}  // namespace
}  // namespace qor
