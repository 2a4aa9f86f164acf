/*
 * Shows the saved screen of outside programs in a desktop window that can be scrolled.
 * ShowUserScreen broadcasts cmUserScreen: an unselected window answers with itself and is
 * selected, a selected one queues its own closing, and with no answer a new window is made.
 * AppState.UserScreenExists keeps it to one window, so constructing, loading, selecting and
 * closing all have to maintain it. Selecting the window also switches the panel commands on and
 * brings the command line in front of it; deselecting undoes both.
 */
#include "shell/windows/userscreen.h"

#include <algorithm>

#include "core/streams.h"
#include "shell/app/app.h"
#include "shell/base/commands.h"
#include "shell/gadgets/grabber.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"

namespace qor {
namespace {

constexpr TDrawCell kBlankCell = 0x0720;

TUserScreenWindow* WindowOf(TView* View) { return dynamic_cast<TUserScreenWindow*>(View ? View->Owner : nullptr); }

void SwitchWindowCommands(bool Enable) {
  TCommandBits c;
  c.Add(cmUserScreenPanel1);
  c.Add(cmUserScreenPanel2);
  if (Enable) EnableCommands(c);
  else DisableCommands(c);
}

// The command line made when there is none, and put in front of Target
// (a view of the same group).
void CommandLineInFrontOf(TView* Target, bool Make) {
  if (Make)
    if (TShellApp* a = Application()) a->InitCommandLine();
  TView* line = AppState.CmdLine;
  // Order exists only among views of one group, so a window that is not yet in the desktop leaves
  // the command line where it is.
  if (line && Target && line->Owner && line->Owner == Target->Owner) line->PutInFrontOf(Target);
}

}  // namespace

// ---------------------------------------------------------------- the view

TUserScreenView::TUserScreenView(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar)
    : TScroller(Bounds, AHScrollBar, AVScrollBar) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask = 0xFFFF;
  Options |= ofSelectable;
  SetLimit(ScreenWidth, ScreenHeight);
  // Past the menu bar's row, and the command line's.
  const TView* line = AppState.CmdLine;
  // Example: with bit 0x01 clear and a visible command line StartY is 2, so the view's top line
  // shows row 2 of the saved screen.
  StartY = ((UiSettings.InterfaceOptions & 0x01) ? 0 : 1) + (line && (line->State & sfVisible) ? 1 : 0);
  ScrollTo(0, StartY);
  // Not in its window yet, the view does not hear its bars: it takes their
  // values itself.
  ScrollDraw();
}

TUserScreenView::TUserScreenView(LoadTag) : TScroller(kLoadTag) {}

void TUserScreenView::Draw() {
  TDrawBuffer b(Size.X);
  const bool shown = SavedScreenShowsSomething() &&
                     ((UiSettings.InterfaceAdvOptions & 0x04) || AppState.UserScreenShown);
  if (!shown) {
    const auto* desk = dynamic_cast<const TDesktop*>(Framework.Desktop);
    const char pattern = desk && desk->Background ? desk->Background->Pattern : kBackgroundPattern;
    MoveChar(b.Data(), static_cast<uint8_t>(pattern), 0x07, Size.X);
    WriteLine(0, 0, Size.X, Size.Y, b.Data());
    return;
  }
  const int32_t width = SavedScreenWidth;
  // The saved cells lie row after row: 2000 cells at width 80 are 25 rows. The width must not be
  // zero here; a screen with nothing to show has returned above.
  const auto rows = static_cast<int32_t>(SavedScreen.size() / static_cast<std::size_t>(width));
  for (int32_t y = 0; y < Size.Y; ++y) {
    std::fill(b.Data(), b.Data() + Size.X, kBlankCell);
    const int32_t row = y + Delta.Y;
    // Lines outside the saved picture stay blank. With width 80, Delta.X 10 and a view 80 wide, 70
    // cells are copied and the last 10 stay blank.
    if (row >= 0 && row < rows && Delta.X >= 0 && Delta.X < width) {
      const TDrawCell* saved = SavedScreen.data() + static_cast<std::size_t>(row) * width + Delta.X;
      std::copy(saved, saved + std::min(Size.X, width - Delta.X), b.Data());
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

void TUserScreenView::HandleEvent(TEvent& E) {
  TScroller::HandleEvent(E);
  // The screen size may have changed since the last event, so the scroll range is set anew each
  // time.
  SetLimit(ScreenWidth, ScreenHeight);
  TUserScreenWindow* window = WindowOf(this);
  switch (E.What) {
    case evCommand:
      switch (E.Message.Command) {
        case cmGetTitle:
          E.Message.InfoPtr = nullptr;
          break;
        case cmUserScreen:
        case cmUserScreenPanel1:
        case cmUserScreenPanel2: {
          if (E.Message.Command != cmUserScreen)
            PutAppCommand(E.Message.Command == cmUserScreenPanel1 ? cmUserScreenQueued1 : cmUserScreenQueued2);
          // The event is cleared before the answer is set, so that clearing cannot overwrite
          // InfoPtr. ShowUserScreen compares that pointer with the desktop's windows to choose
          // between selecting and leaving things alone.
          ClearEvent(E);
          if (!window) break;
          if (!(window->State & sfSelected)) {
            E.Message.InfoPtr = window;
            break;
          }
          // The window closes once this event is over (closing frees this
          // view).
          AppState.UserScreenExists = false;
          // The flag is already down, so the window counts as gone before the queued close
          // arrives.
          PutAppCommand(cmClose, window);
          break;
        }
        case cmAfterProgram:
          DrawView();
          Message(AppState.CmdLine, evCommand, cmReadCurrentDir, nullptr);
          break;
        default:
          break;
      }
      break;
    case evKeyDown:
      // Keys reach the command line only while the view is as wide as the screen; in a narrower
      // window they stay here.
      if (ScreenWidth == Size.X && AppState.CmdLine) AppState.CmdLine->HandleEvent(E);
      break;
    case evMouseDown:
      if (E.Mouse.Buttons & mbLeftButton) {
        // The press is queued again before it is cleared, so that the grabber can still read it as
        // its starting point.
        PutAppEvent(E);
        ClearEvent(E);
        GrabScreen(false);
      } else if (E.Mouse.Buttons & mbRightButton) {
        ClearEvent(E);
        // The right button takes the same path as the command: a selected window closes.
        Message(this, evCommand, cmUserScreen, nullptr);
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- the window

TUserScreenWindow* TUserScreenWindow::New() {
  if (AppState.UserScreenExists || !Framework.Desktop) return nullptr;
  return new TUserScreenWindow(Framework.Desktop->GetExtent());
}

TUserScreenWindow::TUserScreenWindow(const TRect& Bounds) : TWindow(Bounds, "", wnNoNumber, DeferParts{}) {
  Flags = wfClose;
  // The parts were deferred so that Flags is already wfClose when they are made.
  InitParts();
  BoundsScreenWidth = ScreenWidth;
  TScrollBar* h = StandardScrollBar(sbHorizontal);
  TScrollBar* v = StandardScrollBar(sbVertical);
  // Post-processing lets the bars see keys that the focused view did not use.
  h->Options |= ofPostProcess;
  v->Options |= ofPostProcess;
  Interior = new TUserScreenView(GetExtent(), h, v);
  Insert(Interior);
  State &= ~sfShadow;
  AppState.UserScreenExists = true;
}

TUserScreenWindow::TUserScreenWindow(LoadTag) : TWindow(kLoadTag) {}

void TUserScreenWindow::Load(TStream& S) {
  TWindow::Load(S);
  BoundsScreenWidth = S.ReadNum<int32_t>();
  // The pointer is not stored; it is found again by type among the loaded subviews.
  Interior = nullptr;
  ForEach([&](TView* V) {
    if (auto* view = dynamic_cast<TUserScreenView*>(V)) Interior = view;
  });
  AppState.UserScreenExists = true;
  // The window is not in the desktop yet: the command line goes in front
  // of it when it is selected there.
  CommandLineInFrontOf(this, true);
}

void TUserScreenWindow::Store(TStream& S) {
  TWindow::Store(S);
  S.WriteNum<int32_t>(BoundsScreenWidth);
}

void TUserScreenWindow::Done(bool Free) {
  AppState.UserScreenExists = false;
  // Set to nil before the subviews go, so that a SetState during the teardown does not touch a
  // freed view.
  Interior = nullptr;
  TWindow::Done(Free);
}

void TUserScreenWindow::CalcBounds(TRect& Bounds, TPoint Delta) {
  // When the screen changes from 80 to 132 columns, the window takes its owner's whole extent
  // instead of growing by the difference, and remembers 132. At an unchanged width the usual rule
  // applies.
  if ((BoundsScreenWidth != ScreenWidth || Size.X > ScreenWidth) && Owner) {
    Bounds = Owner->GetExtent();
    BoundsScreenWidth = ScreenWidth;
    return;
  }
  TWindow::CalcBounds(Bounds, Delta);
}

void TUserScreenWindow::SetState(uint32_t AState, bool Enable) {
  TGroup* owner = Owner;
  // The owner is locked over the whole change, so that selecting and reordering are drawn together
  // at the unlock.
  if (owner) owner->Lock();
  TWindow::SetState(AState, Enable);
  if (AState == sfSelected) {
    if (Interior) Interior->SetState(sfActive, Enable);
    SwitchWindowCommands(Enable);
    if (Enable) {
      AppState.UserScreenExists = true;
      CommandLineInFrontOf(this, true);
    } else if (auto* desk = dynamic_cast<TDesktop*>(owner)) {
      // The command line goes back to just above the background, behind the other windows, and is
      // not created for this.
      CommandLineInFrontOf(desk->Background, false);
    }
  }
  if (owner) owner->Unlock();
}

TBaseObject* LoadUserScreenWindow(TStream& S) {
  // Loading a window sets the flag itself, so the earlier value has to be read first.
  const bool existed = AppState.UserScreenExists;
  TBaseObject* loaded = LoadWindow<TUserScreenWindow>(S);
  if (loaded && existed) {
    FreeObject(loaded);
    // Freeing the second window cleared the flag in its Done, though the first window is still
    // there.
    AppState.UserScreenExists = true;
    return nullptr;
  }
  return loaded;
}

// ---------------------------------------------------------------- the command

void ShowUserScreen() {
  void* answer = AppCommand(cmUserScreen, nullptr);
  TGroup* desk = Framework.Desktop;
  if (!desk) return;
  // The answer is an untyped pointer, so it is only compared with the desktop's own views and is
  // not followed until one matches.
  if (TView* window = desk->FirstThat([&](TView* V) { return V == answer && IsUserScreenWindow(V); })) {
    window->Select();
    return;
  }
  // The selected window answered by closing itself.
  if (answer) return;
  if (TUserScreenWindow* window = TUserScreenWindow::New()) desk->Insert(window);
}

// The exact type is required; a class derived from the window does not count.
bool IsUserScreenWindow(const TView* View) { return View && IsExactly<TUserScreenWindow>(View); }

bool UserScreenInUse() { return AppState.UserScreenExists || AppState.UserScreenShown; }

}  // namespace qor
