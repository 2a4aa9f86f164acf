// The user screen window: the console as the programs the shell ran have
// left it (the saved user screen, ui/screen/screen.h), shown inside the
// desktop, so that the user can look at a program's output without
// leaving the shell, scroll through it and go on typing on the command
// line, which stays in front of the window. At most one exists; it is
// stored in the desktop file like every window.
#pragma once

#include <cstdint>

#include "ui/lists/scrollers.h"
#include "ui/windows/windows.h"

namespace qor {

class TScrollBar;

// The commands the window's view answers and re-queues.
enum : uint32_t {
  cmUserScreenPanel1 = 203,  // enabled while the window is selected: put back as 19006
  cmUserScreenPanel2 = 204,  // ... and as 19007
  cmUserScreenQueued1 = 19006,
  cmUserScreenQueued2 = 19007,
  cmAfterProgram = 3038,     // sent after every external program: drawn again
  cmReadCurrentDir = 10005,  // to the command line: it reads the current directory again
};

// The saved user screen over the view's extent: row i shows saved row
// i + Delta.Y from column Delta.X on, padded with blanks; the background
// pattern alone when there is no saved screen, or when Interface Setup
// AdvOptions bit 0x04 is clear and the application is not showing the
// user screen.
class TUserScreenView : public TScroller {
 public:
  static constexpr int32_t TypeNumber = 6362;
  // The vertical position the view started at.
  int32_t StartY = 0;

  TUserScreenView(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar);
  explicit TUserScreenView(LoadTag);

  void Draw() override;
  // After the scroller: the limits follow the screen; the title query
  // answers none; 11015, 203 and 204 answer with the window while it is
  // not selected and close it while it is (203 and 204 are put back as
  // 19006 and 19007); 3038 draws again and has the command line read the
  // directory; keys go to the command line while the screen is as wide as
  // the view; a left press starts the screen text grabber on it, a right
  // press is 11015.
  void HandleEvent(TEvent& E) override;
};

class TUserScreenWindow : public TWindow {
 public:
  static constexpr int32_t TypeNumber = 6361;
  // The screen width the bounds were last computed for.
  int32_t BoundsScreenWidth = 0;

  // The window over the desktop's extent; nil while one exists or without
  // a desktop.
  static TUserScreenWindow* New();
  explicit TUserScreenWindow(LoadTag);
  // The window, then the width; the command line is made when missing.
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Done(bool Free) override;

  // A new screen width, or a window wider than the screen: the desktop's
  // extent.
  void CalcBounds(TRect& Bounds, TPoint Delta) override;
  // Selected: the view active, 203 and 204 enabled, the command line in
  // front of the window; deselected: 203 and 204 disabled, the command
  // line in front of the desktop's background.
  void SetState(uint32_t AState, bool Enable) override;

  TUserScreenView* Interior = nullptr;

 private:
  explicit TUserScreenWindow(const TRect& Bounds);
};

// The loader: a second user screen window read while one exists is freed
// and answers nil.
TBaseObject* LoadUserScreenWindow(TStream& S);

// Command 11015: the existing window selected, or a new one inserted; a
// selected one closes itself.
void ShowUserScreen();

// The framework's questions about the user screen (UiSeams.Shell).
bool IsUserScreenWindow(const TView* View);
bool UserScreenInUse();

}  // namespace qor
