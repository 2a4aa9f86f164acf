// The screen text grabber: a frozen copy of the screen with a highlighted
// rectangle that the keyboard or the mouse moves and sizes; on Enter (or a
// right click) the rectangle's characters, one line per row, replace the
// internal clipboard and are exported (UiSeams.Panels.ExportClipboard).
//
// Keys (with or without Ctrl, which makes the steps 8 columns and 4 rows):
// Home, End, PgUp, PgDn and the arrows move the rectangle, with Shift they
// move its right or bottom edge; Enter copies, Esc leaves the clipboard
// alone. A left press starts a new rectangle at its cell and the drag
// spans it.
//
// The grabber keeps its copy's width and height: a screen resized while it
// runs changes nothing it reads.
#pragma once

#include <cstdint>

#include "ui/screen/drivers.h"
#include "ui/views/views.h"

namespace qor {

// The grab's program-wide state: the rectangle of the last grab (B
// exclusive), a grab running, the hint shown.
struct TGrabState {
  TPoint A, B;
  bool Running = false;
  bool HintShown = false;
};
inline TGrabState GrabState;

class TScreenGrabber : public TView {
 public:
  // The kinds: run by the keyboard, or by a drag with the modifier held
  // from the cell Anchor on.
  enum class TKind : uint8_t { kKeyboard, kMouse };

  // A copy of the screen over the application's extent; nil when the
  // copy's memory cannot be had.
  static TScreenGrabber* Make(TKind Kind, TPoint Anchor = {});
  void Done(bool Free) override;

  void Draw() override;
  // Keyboard kind: until Enter, Esc or a right press; 10. Mouse kind:
  // while the button is down and the modifier held; copies when the
  // modifier is still held at the release; 11.
  uint32_t Execute() override;
  void HandleEvent(TEvent& Event) override;

  TPoint A, B;  // the rectangle, B exclusive
  bool Finished = false;
  int32_t CopyWidth() const { return CopyW_; }
  int32_t CopyHeight() const { return CopyH_; }

 private:
  TScreenGrabber(const TRect& Bounds, TKind Kind, TPoint Anchor);
  // The rectangle kept on the view and on the copy; it becomes the
  // remembered one.
  void Keep();
  bool Key(uint32_t KeyCode);
  void SpanTo(TPoint From, TPoint To);
  void CopyRows();

  TKind Kind_;
  TPoint Anchor_;
  TDrawCell* Copy_ = nullptr;
  int32_t CopyW_ = 0, CopyH_ = 0;
};

// The modifier bits of the shift byte that start a mouse grab (System
// Setup SysSetupOptions 1: Shift, 2: Ctrl); 0: no mouse grab.
uint8_t GrabModifierMask();
// The modifier of the mouse grab is held in ShiftByte (for Shift either
// key does).
bool GrabModifierHeld(uint8_t ShiftByte);

// The keyboard kind in the application, unless a grab runs; the hint
// (language text 544) before the first grab that asks for it.
void GrabScreen(bool WithHint);
// The mouse kind from the cell (X, Y).
void GrabScreenWithMouse(int32_t X, int32_t Y);

}  // namespace qor
