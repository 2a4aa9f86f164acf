/*
 * Shows two rulers that start at the mouse and follow it. ShowMouseRulers runs its own event loop,
 * moves both views with Place and returns only when an event ends the measuring; each TRulerView
 * draws its digits in the unit held by RulerHex.
 */
#include "tools/calculator/rulers.h"

#include "ui/screen/drivers.h"
#include "ui/views/groups.h"
#include "ui/views/framework.h"

namespace qor::tools {

namespace {

// Entries 64 (a cell) and 66 (a marked cell) of the application's palette.
constexpr char kPalette[] = "\x40\x42";

// Both rulers keep the full screen length wherever they start, so the numbers always begin with 1
// at the mouse.
void Place(TRulerView& Row, TRulerView& Column, TPoint At, TPoint Screen) {
  TRect r(At.X, At.Y, At.X + Screen.X, At.Y + 1);
  Row.Locate(r);
  r = TRect(At.X, At.Y, At.X + 1, At.Y + Screen.Y);
  Column.Locate(r);
}

}  // namespace

TRulerView::TRulerView(const TRect& Bounds, bool AVertical) : TView(Bounds), Vertical(AVertical ? 1 : 0) {}

TPalette TRulerView::GetPalette() { return TPalette(std::string_view(kPalette, 2)); }

void TRulerView::Draw() {
  const int32_t length = Vertical ? Size.Y : Size.X;
  if (length <= 0 || Size.X <= 0 || Size.Y <= 0) return;
  const auto plain = static_cast<uint8_t>(GetColor(1));
  const auto marked = static_cast<uint8_t>(GetColor(2));
  TDrawBuffer b(length);
  for (int32_t i = 1; i <= length; ++i) {
    char ch = 0;
    bool mark = false;
    if (RulerHex) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      // Only the low byte counts: 26 shows A, 32 a marked 2 and 256 a marked 0.
      const int32_t low = i & 0xFF;
      mark = i % 16 == 0;
      ch = kHex[mark ? low >> 4 : low & 0xF];
    } else {
      mark = i % 10 == 0;
      // 37 shows 7, 40 a marked 4 and 120 a marked 2, the hundreds being dropped.
      ch = static_cast<char>('0' + (mark ? i / 10 % 10 : i % 10));
    }
    MoveChar(&b[i - 1], static_cast<uint8_t>(ch), mark ? marked : plain, 1);
  }
  if (Vertical) {
    // WriteLine writes along a row, so a column goes out one cell at a time.
    for (int32_t y = 0; y < length; ++y) WriteLine(0, y, 1, 1, &b[y]);
  } else {
    WriteLine(0, 0, length, 1, b.Data());
  }
}

void ShowMouseRulers(TEvent& Event) {
  TGroup* app = Framework.Application;
  if (!app) return;
  if (Event.Mouse.Double) RulerHex = !RulerHex;
  SetMouseShape(0);
  const TPoint screen = app->Size;
  // Remembered to tell a different button from a repeated report of the one that is held.
  const uint8_t buttons = Event.Mouse.Buttons;
  TPoint at = Event.Mouse.Where;
  auto* row = new TRulerView(TRect(at.X, at.Y, at.X + screen.X, at.Y + 1), false);
  auto* column = new TRulerView(TRect(at.X, at.Y, at.X + 1, at.Y + screen.Y), true);
  app->Insert(row);
  app->Insert(column);
  for (;;) {
    Place(*row, *column, at, screen);
    TEvent e;
    row->GetEvent(e);
    // Some terminals never report the release (the wheel, a lost focus):
    // a key or another button ends the rulers as well.
    if (e.What & (evMouseUp | evKeyDown)) break;
    if (e.What == evMouseDown && e.Mouse.Buttons != buttons) break;
    if (e.What & (evMouseMove | evMouseAuto | evMouseDown)) at = e.Mouse.Where;
  }
  FreeObject(row);
  FreeObject(column);
  PendingPointerMove = true;
}

}  // namespace qor::tools
