// Scrolling dialogs and windows: their controls live in an inner group, the
// scroll group, that may be larger than what shows; the dialog's scroll
// bars move it, and the focused control is always brought into view. The
// controls that scroll carry the grow-mode bit gfScrolls; their unscrolled
// origin is their origin plus the group's Delta.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/dialogs/dialogs.h"
#include "ui/windows/windows.h"

namespace qor {

class TScrollBar;

// The grow-mode bit of a control that moves with its scroll group.
inline constexpr uint8_t gfScrolls = 0x40;

// Options of scrolling dialogs: the vertical and the horizontal bar; the
// dialog takes its virtual size when it is loaded and the desktop has room.
enum : uint32_t {
  ofVScrollBar = 0x40000,
  ofHScrollBar = 0x80000,
  ofFitToDesktop = 0x800000,
};

class TScrollGroup : public TGroup {
 public:
  static constexpr int32_t TypeNumber = 28014;
  // Bars of the owner (siblings of the group), either may be nil.
  TScrollBar* VScrollBar = nullptr;
  TScrollBar* HScrollBar = nullptr;
  // The scroll offset applied so far.
  TPoint Delta;
  uint8_t AutoScroll = 1;
  // The plain view that fills the group (a subview).
  TView* Background = nullptr;

  TScrollGroup(const TRect& Bounds, TScrollBar* AVScrollBar, TScrollBar* AHScrollBar);
  explicit TScrollGroup(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void HandleEvent(TEvent& E) override;

  // The bars' values follow the focused subview until it shows whole (as
  // far as their ranges go); the offset that brings, (0, 0) for none.
  TPoint ScrollToCurrent();
  // Every subview with gfScrolls moves by D; then the group is drawn.
  void MoveControls(TPoint D);
  // The origin of V when nothing is scrolled.
  TPoint HomeOrigin(const TView* V) const { return V->Origin + Delta; }

 private:
  void ScrollAndMove();
};

class TScrollDialog : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 28015;
  // The size of the area the controls occupy, the frame included.
  int32_t VirtualWidth = 0;
  int32_t VirtualHeight = 0;
  TScrollBar* VScrollBar = nullptr;
  TScrollBar* HScrollBar = nullptr;
  TScrollGroup* ScrollGroup = nullptr;

  // The dialog with the bars AOptions asks for (ofVScrollBar on the right
  // edge, ofHScrollBar on the bottom edge, from column 2, or 1 when
  // WideBar), the scroll group over the interior and its background
  // (MakeBackground; the constructor reaches this class's own).
  TScrollDialog(const TRect& Bounds, std::string_view ATitle, uint32_t AOptions, bool WideBar);
  explicit TScrollDialog(LoadTag);
  // Ends with FitToDesktop.
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // A plain view over the group's extent, disabled and not selectable.
  virtual TView* MakeBackground();

  // View goes into the scroll group, taken as placed in unscrolled
  // coordinates, and moves with it.
  void InsertControl(TView* View);
  // The virtual size; the bars' ranges follow it, their values stay.
  void SetVirtualSize(int32_t Width, int32_t Height);
  // With ofFitToDesktop and a desktop at least one more than the virtual
  // size each way: the dialog takes that size, centred, without bars.
  void FitToDesktop();
};

class TScrollWindow : public TWindow {
 public:
  static constexpr int32_t TypeNumber = 28016;
  int32_t VirtualWidth = 0;
  int32_t VirtualHeight = 0;
  // Set by the window's user, as the virtual size; not stored.
  TScrollBar* VScrollBar = nullptr;
  TScrollBar* HScrollBar = nullptr;
  TScrollGroup* ScrollGroup = nullptr;

  // The window with the scroll group over its interior and its background.
  TScrollWindow(const TRect& Bounds, std::string_view ATitle, int32_t ANumber);
  explicit TScrollWindow(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // The group's re-layout, then the bars' ranges by the virtual size
  // within the frame.
  void ChangeBounds(const TRect& Bounds) override;
  virtual TView* MakeBackground();
};

}  // namespace qor
