/*
 * Draws buttons and frames as boxes of line characters and follows the mouse over a framed button.
 * Each Draw takes its colours from its palette and hands them, with eight frame characters, to
 * DrawBox, which writes the view row by row; a button then writes its title over the blank inside.
 * Down links the two halves of TFramedButton: HandleEvent sets it while the mouse is over the
 * button, and Draw and GetFrameChars read it.
 */
#include "ui/controls/framed.h"

#include <algorithm>
#include <cstring>

#include "core/streams.h"
#include "ui/keys/keyconv.h"

namespace qor {

namespace {

constexpr std::string_view kFramedPalette = "\x2B\x2C\x2D\x2E\x2F\x30\x31\x32";
// Differs from kFramedPalette in entries 2 and 6 alone, the pair that Draw takes for the title of
// a default button.
constexpr std::string_view kPlainFramedPalette = "\x2B\x06\x2D\x2E\x2F\x06\x31\x32";
constexpr std::string_view kFramedHistoryPalette = "\x16\x17\x28";
constexpr std::string_view kControlFramePalette = "\x29\x2A";

// Indexes into TFrameChars, so the order must stay that of kSingleFrame and kDoubleFrame.
enum : int { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kLeft, kRight, kTop, kBottom };

uint8_t Low(uint16_t Pair) { return static_cast<uint8_t>(Pair); }
uint8_t High(uint16_t Pair) { return static_cast<uint8_t>(Pair >> 8); }

void Put(TDrawCell* B, char C, uint8_t Attr) { MoveChar(B, static_cast<uint8_t>(C), Attr, 1); }

// A box of W x H in the frame characters F: the top and left edges in
// Light, the bottom and right edges in Dark, the inside blank in Light
// unless Hollow.
void DrawBox(TView& V, const TFrameChars& F, uint8_t Light, uint8_t Dark, bool Hollow) {
  const int32_t w = V.Size.X, h = V.Size.Y;
  if (w <= 0 || h <= 0) return;
  TDrawBuffer b(w);
  for (int32_t y = 0; y < h; ++y) {
    // A view one row high counts as top only; without h > 1 the row would claim both edges.
    const bool top = y == 0, bottom = y == h - 1 && h > 1;
    if (top || bottom) {
      // The edge fills the whole row first and the corners then overwrite its ends. At width 1
      // only the left corner is put.
      MoveChar(b.Data(), static_cast<uint8_t>(top ? F[kTop] : F[kBottom]), top ? Light : Dark, w);
      Put(b.Data(), top ? F[kTopLeft] : F[kBottomLeft], Light);
      if (w > 1) Put(b.Data() + w - 1, top ? F[kTopRight] : F[kBottomRight], Dark);
      V.WriteLine(0, y, w, 1, b.Data());
      continue;
    }
    // Hollow writes just the two edge cells of a middle row, so whatever another view shows
    // between them stays.
    if (Hollow) {
      Put(b.Data(), F[kLeft], Light);
      V.WriteLine(0, y, 1, 1, b.Data());
      if (w > 1) {
        Put(b.Data(), F[kRight], Dark);
        V.WriteLine(w - 1, y, 1, 1, b.Data());
      }
      continue;
    }
    MoveChar(b.Data(), ' ', Light, w);
    Put(b.Data(), F[kLeft], Light);
    if (w > 1) Put(b.Data() + w - 1, F[kRight], Dark);
    V.WriteLine(0, y, w, 1, b.Data());
  }
}

}  // namespace

// ---------------------------------------------------------------- framed buttons

void TFramedButton::Load(TStream& S) {
  TButton::Load(S);
  // Down is not in the stream, so a loaded button starts released.
  Down = 0;
}

TPalette TFramedButton::GetPalette() { return kFramedPalette; }

void TFramedButton::GetFrameChars(TFrameChars& Chars) {
  std::memcpy(Chars, Down || !(State & sfSelected) ? kSingleFrame : kDoubleFrame, sizeof Chars);
}

void TFramedButton::DrawTitle(int32_t Row, uint16_t Colors, std::string_view Text) {
  const int32_t w = Size.X - 2;
  if (w <= 0) return;
  // With Size.X 12 and a title of 4 visible characters, w is 10 and x is 3, so the text starts in
  // column 4 of the view. A title wider than w starts at 0.
  const int32_t x = (Flags & bfLeftJust) ? 0 : std::max((w - HotKeyTextLength(Text)) / 2, 0);
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), ' ', Low(Colors), w);
  MoveCStr(b.Data() + x, Text, Colors);
  WriteLine(1, Row, w, 1, b.Data());
}

void TFramedButton::Draw() {
  TFrameChars chars;
  GetFrameChars(chars);
  uint16_t title;
  if (State & sfDisabled) title = GetColor(0x0404);
  else if (State & sfSelected) title = GetColor(0x0703);
  else if (AmDefault) title = GetColor(0x0602);
  else title = GetColor(0x0501);
  // Entry 4 lights the top and left edges and entry 8 darkens the others; Down swaps the two,
  // which makes the button look sunk.
  const uint16_t frame = GetColor(Down ? 0x0804 : 0x0408);
  DrawBox(*this, chars, High(frame), Low(frame), false);
  const std::string_view text = PStrView(Title);
  if (const std::size_t cr = text.find('\r'); cr != std::string_view::npos) {
    // At height 4 the two lines land on rows 1 and 2, between the frame rows 0 and 3.
    const int32_t row = (Size.Y - 1) / 2;
    DrawTitle(row, title, text.substr(0, cr));
    DrawTitle(row + 1, title, text.substr(cr + 1));
  } else {
    DrawTitle(Size.Y / 2, title, text);
  }
}

void TFramedButton::HandleEvent(TEvent& E) {
  if (E.What == evMouseDown) {
    TPoint m;
    MakeLocal(E.Mouse.Where, m);
    if (!GetExtent().Contains(m)) {
      ClearEvent(E);
      return;
    }
    if (Flags & bfGrabFocus) TView::HandleEvent(E);
    // The base handler may have used up the click while taking the focus; then there is nothing to
    // track.
    if (E.What != evMouseDown) return;
    // A greyed button follows the mouse but never presses.
    Down = 0;
    do {
      MakeLocal(E.Mouse.Where, m);
      // Redraws only when the mouse crosses the button's edge, not at each move.
      if (const uint8_t in = GetExtent().Contains(m); in != Down) {
        Down = in;
        DrawView();
      }
    } while (MouseEvent(E, evMouseMove));
    MakeLocal(E.Mouse.Where, m);
    Down = GetExtent().Contains(m);
    if (Down) {
      // Cleared before Press, so a redraw during the command already shows the button released.
      Down = 0;
      if (!(State & sfDisabled)) Press();
      DrawView();
    }
    ClearEvent(E);
    return;
  }
  TButton::HandleEvent(E);
}

TPalette TPlainFramedButton::GetPalette() { return kPlainFramedPalette; }

void TPlainFramedButton::GetFrameChars(TFrameChars& Chars) { std::memcpy(Chars, kSingleFrame, sizeof Chars); }

// ---------------------------------------------------------------- the framed history button

TPalette TFramedHistoryButton::GetPalette() { return kFramedHistoryPalette; }

void TFramedHistoryButton::Draw() {
  const uint16_t frame = GetColor(0x0203);
  DrawBox(*this, kSingleFrame, High(frame), Low(frame), false);
  // The arrow stands at cell (1, 1), the middle of a 3 x 3 button; a view of one row or column has
  // no such cell.
  if (Size.Y > 1 && Size.X > 1) WriteChar(1, 1, '\x19', 1, 1);
}

// ---------------------------------------------------------------- the control frame

TControlFrame::TControlFrame(const TRect& Bounds) : TView(TRect(Bounds.A.X - 1, Bounds.A.Y - 1, Bounds.B.X + 1, Bounds.B.Y + 1)) {}

TPalette TControlFrame::GetPalette() { return kControlFramePalette; }

void TControlFrame::GetFrameChars(TFrameChars& Chars) { std::memcpy(Chars, kSingleFrame, sizeof Chars); }

void TControlFrame::Draw() {
  TFrameChars chars;
  GetFrameChars(chars);
  // Drawn hollow because the inside belongs to the control that the frame surrounds.
  DrawBox(*this, chars, static_cast<uint8_t>(GetColor(2)), static_cast<uint8_t>(GetColor(1)), true);
}

}  // namespace qor
