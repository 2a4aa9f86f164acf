/*
 * Maps a value between Min and Max onto a strip of cells and back again, and turns presses, drags,
 * wheel turns and cursor keys into new values. Input ends in SetParams, which clamps the value,
 * redraws, and tells the owner when the value differs. GetPos and ValueAt are the two directions
 * of the mapping, so a descendant that changes the thumb's length must override them together, as
 * TLightScrollBar does. Drawing goes through the virtual DrawPos into DrawBar, which lets a drag
 * show a thumb position that is not yet the value.
 */
#include "ui/lists/scrollbars.h"

#include <algorithm>
#include <cmath>

#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

// DrawBar uses entries 0, 1, 2 and 4 by position; the thumb is passed to it separately, entry 3
// for the plain bar and entry 4 for the light one.
constexpr char kVerticalChars[] = {'\x1E', '\x1F', '\xB1', '\xFE', '\xB2'};
constexpr char kHorizontalChars[] = {'\x11', '\x10', '\xB1', '\xFE', '\xB2'};
constexpr char kLightVerticalChars[] = {'\x1E', '\x1F', '\xB0', '\xFE', '\xB2'};
constexpr char kLightHorizontalChars[] = {'\x11', '\x10', '\xB0', '\xFE', '\xB2'};

constexpr char kScrollBarPalette[] = "\x04\x05\x05";

// (A * B + Round) div D in 64 bits.
int64_t MulDiv(int64_t A, int64_t B, int64_t Round, int64_t D) { return (A * B + Round) / D; }

// The rule every bar keeps, live and loaded: Max not below Min, Value
// inside Min .. Max.
void KeepInRange(int32_t& Value, int32_t Min, int32_t& Max) {
  // Max is raised first because std::clamp needs Min <= Max. Value 7 with Min 3 and Max 1 becomes
  // Max 3, Value 3.
  Max = std::max(Max, Min);
  Value = std::clamp(Value, Min, Max);
}

}  // namespace

// ---------------------------------------------------------------- TScrollBar

TScrollBar::TScrollBar(const TRect& Bounds) : TView(Bounds) {
  // A vertical bar moves with the owner's right edge and stretches in height; a horizontal one
  // moves with the bottom edge and stretches in width.
  GrowMode = Vertical() ? (gfGrowLoX | gfGrowHiX | gfGrowHiY) : (gfGrowLoY | gfGrowHiX | gfGrowHiY);
  // During this constructor the virtual GlyphsFor is still TScrollBar's own, which is why the
  // light bar's constructor chooses again.
  ChooseChars();
}

TScrollBar::TScrollBar(LoadTag) : TView(kLoadTag) {}

// Reads the fields in the order Store writes them. TView::Load comes first, since ChooseChars
// needs the loaded size to know the orientation.
void TScrollBar::Load(TStream& S) {
  TView::Load(S);
  Value = S.ReadNum<int32_t>();
  Min = S.ReadNum<int32_t>();
  Max = S.ReadNum<int32_t>();
  PgStep = S.ReadNum<int32_t>();
  ArStep = S.ReadNum<int32_t>();
  KeepInRange(Value, Min, Max);
  ChooseChars();
}

void TScrollBar::Store(TStream& S) {
  TView::Store(S);
  S.WriteNum(Value);
  S.WriteNum(Min);
  S.WriteNum(Max);
  S.WriteNum(PgStep);
  S.WriteNum(ArStep);
}

const char* TScrollBar::GlyphsFor(bool AVertical) const { return AVertical ? kVerticalChars : kHorizontalChars; }

TPalette TScrollBar::GetPalette() { return std::string_view(kScrollBarPalette, 3); }

// The floor of 2 leaves room for both arrows and keeps the track length L - 2 in DrawBar from
// going negative.
int32_t TScrollBar::GetSize() const {
  const int32_t l = Vertical() ? Size.Y : Size.X;
  return l < 3 ? 2 : l;
}

// Scales Value to the L - 3 steps between the first and last track cell, rounding to the nearest.
// With L 10, Min 0, Max 100 and Value 50 this is (50 * 7 + 50) / 100 + 1 = 5. Max equal to Min
// returns early, as the range is the divisor.
int32_t TScrollBar::GetPos() {
  if (Max == Min) return 1;
  const int32_t l = GetSize();
  const int64_t p = MulDiv(int64_t{Value} - Min, l - 3, (int64_t{Max} - Min) >> 1, int64_t{Max} - Min) + 1;
  return p < 0 || p > l - 3 ? l - 2 : static_cast<int32_t>(p);
}

int32_t TScrollBar::ThumbLength() { return 1; }

// With L 10 and a range of 0 to 100, cell 1 gives 0, cell 8 gives 100 and cell 5 gives (4 * 100 +
// 3) / 7 = 57, which GetPos puts back on cell 5. At L 3 or less there is no travel to divide by,
// so Value stays.
int32_t TScrollBar::ValueAt(int32_t Pos) {
  const int32_t l = GetSize();
  if (l <= 3) return Value;
  return Saturate32(MulDiv(Pos - 1, int64_t{Max} - Min, (l - 3) >> 1, l - 3) + Min);
}

void TScrollBar::Draw() { DrawPos(GetPos()); }

void TScrollBar::DrawPos(int32_t Pos) {
  // With a single track cell the thumb could not move, so none is drawn.
  const bool thumb = Max != Min && GetSize() > 3;
  DrawBar(Pos, thumb ? 1 : 0, Chars[3], Chars, static_cast<uint8_t>(GetColor(1)), static_cast<uint8_t>(GetColor(2)));
}

void TScrollBar::DrawBar(int32_t Pos, int32_t Length, char Thumb, const char* Glyphs, uint8_t TrackAttr,
                         uint8_t ArrowAttr) {
  const int32_t l = GetSize();
  TDrawBuffer b(l);
  MoveChar(b.Data(), static_cast<uint8_t>(Glyphs[0]), ArrowAttr, 1);
  MoveChar(b.Data() + 1, static_cast<uint8_t>(Max == Min ? Glyphs[4] : Glyphs[2]), TrackAttr, l - 2);
  // The thumb stays on the track, cells 1 .. L - 2.
  Pos = std::clamp(Pos, 1, std::max(l - 2, 1));
  // Cuts the thumb so that its last cell is at most L - 2, before the far arrow.
  Length = std::min(Length, l - 1 - Pos);
  if (Length > 0) MoveChar(b.Data() + Pos, static_cast<uint8_t>(Thumb), TrackAttr, Length);
  MoveChar(b.Data() + l - 1, static_cast<uint8_t>(Glyphs[1]), ArrowAttr, 1);
  // The buffer holds the bar as one row, so a vertical bar is written cell by cell down its
  // column.
  if (Vertical()) {
    for (int32_t i = 0; i < l; ++i) WriteBuf(0, i, 1, 1, b.Data() + i);
  } else {
    WriteBuf(0, 0, l, 1, b.Data());
  }
}

// Sends this as the info pointer, by which an owner's other views, such as TScroller, tell which
// bar changed.
void TScrollBar::ScrollDraw() { Message(Owner, evBroadcast, cmScrollBarChanged, this); }

// Bit 2 of a part picks the page step and bit 1 the forward direction. sbPageUp (6) gives -PgStep
// and sbDownArrow (5) gives +ArStep.
int32_t TScrollBar::ScrollStep(int32_t Part) {
  const int64_t step = (Part & 2) ? PgStep : ArStep;
  return Saturate32((Part & 1) ? step : -step);
}

// All five fields are set before drawing and broadcasting, so a handler that reads the bar sees
// the new state. A change of range alone redraws without a broadcast; a change of steps alone does
// neither.
void TScrollBar::SetParams(int32_t AValue, int32_t AMin, int32_t AMax, int32_t APgStep, int32_t AArStep) {
  KeepInRange(AValue, AMin, AMax);
  const int32_t oldValue = Value;
  const bool redraw = oldValue != AValue || Min != AMin || Max != AMax;
  Value = AValue;
  Min = AMin;
  Max = AMax;
  PgStep = APgStep;
  ArStep = AArStep;
  if (redraw) DrawView();
  if (oldValue != AValue) ScrollDraw();
}

void TScrollBar::SetRange(int32_t AMin, int32_t AMax) { SetParams(Value, AMin, AMax, PgStep, ArStep); }
void TScrollBar::SetStep(int32_t APgStep, int32_t AArStep) { SetParams(Value, Min, Max, APgStep, AArStep); }
void TScrollBar::SetValue(int32_t AValue) { SetParams(AValue, Min, Max, PgStep, ArStep); }

// The thumb is tested first, then the cells around it. Area may reach one cell past the bar, so
// cell -1 counts as the first arrow and cell L as the last.
int32_t TScrollBar::PartAt(TPoint Local, const TRect& Area) {
  if (!Area.Contains(Local)) return sbOutside;
  const int32_t m = Vertical() ? Local.Y : Local.X;
  const int32_t p = GetPos(), l = GetSize();
  int32_t part;
  if (m >= p && m < p + ThumbLength()) return sbIndicator;
  if (m < 1) part = sbLeftArrow;
  else if (m < p) part = sbPageLeft;
  else if (m < l - 1) part = sbPageRight;
  else part = sbRightArrow;
  // Adding 4 gives the vertical codes and leaves the two low bits that ScrollStep reads unchanged.
  return Vertical() ? part + 4 : part;
}

// Follows the mouse by redrawing only; Value is set once, on release, so the owner gets at most
// one change broadcast per drag. While the mouse is outside Area the thumb is shown back at its
// old place, and a release there keeps the value.
void TScrollBar::TrackThumb(TEvent& E, const TRect& Area) {
  const int32_t last = std::max(GetSize() - ThumbLength() - 1, 1);
  auto along = [&](TPoint P) { return Vertical() ? P.Y : P.X; };
  TPoint m;
  MakeLocal(E.Mouse.Where, m);
  // The distance from the thumb's start to the pressed cell, kept through the drag so that a long
  // thumb does not jump to the mouse.
  const int32_t grab = along(m) - GetPos();
  bool inside = false;
  int32_t at = 1;
  auto look = [&] {
    MakeLocal(E.Mouse.Where, m);
    inside = Area.Contains(m);
    at = std::clamp(along(m) - grab, 1, last);
  };
  do {
    look();
    DrawPos(inside ? at : GetPos());
  } while (MouseEvent(E, evMouseMove));
  look();  // where it was released
  if (inside) SetValue(ValueAt(at));
  // Needed even when SetValue changed nothing, because the last DrawPos may have left the thumb
  // between values.
  DrawView();
}

void TScrollBar::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  switch (E.What) {
    case evMouseDown: {
      if (E.Mouse.Double) return;
      Message(Owner, evBroadcast, cmScrollBarClicked, this);
      TRect area = GetExtent();
      area.Grow(1, 1);
      TPoint m;
      MakeLocal(E.Mouse.Where, m);
      const int32_t part = PartAt(m, area);
      if (part == sbOutside) break;
      if (part == sbIndicator) {
        TrackThumb(E, area);
      } else if ((E.Mouse.Buttons & mbRightButton) && (part & 2)) {
        // A right press on the track jumps instead of paging. The cells next to the arrows give
        // exactly Min and Max; between them, Min 0, Max 100 and L 11 make cell 5 give 5 * (100 /
        // 10) = 50.
        const int32_t i = Vertical() ? m.Y : m.X, l = GetSize(), d = std::max(l - 1, 1);
        if (i == 1) SetValue(Min);
        else if (i == l - 2) SetValue(Max);
        else SetValue(Saturate32(std::min<int64_t>(int64_t{i} * std::max(Max / d, Min), Max)));
      } else {
        // Steps once at the press and again on each auto-repeat, but only while the mouse is on
        // the part first pressed. Paging therefore stops when the thumb arrives under the mouse.
        do {
          MakeLocal(E.Mouse.Where, m);
          if (PartAt(m, area) == part) SetValue(Saturate32(int64_t{Value} + ScrollStep(part)));
        } while (MouseEvent(E, evMouseAuto));
      }
      ClearEvent(E);
      break;
    }
    // A wheel turn becomes a cursor key and falls through, so it shares the key branch's
    // visibility test, broadcast and step.
    case evMouseWheel: {
      const bool back = E.Mouse.Buttons & mbWheelBack;
      const uint32_t key = Vertical() ? (back ? os::kbUp : os::kbDown) : (back ? os::kbLeft : os::kbRight);
      E.What = evKeyDown;
      E.Key = TKeyEventData{};
      E.Key.KeyCode = key;
      [[fallthrough]];
    }
    case evKeyDown: {
      if (!(State & sfVisible)) break;
      const uint32_t key = UiSeams.Keys.MapCtrlCursorKey(E.Key.KeyCode);
      // sbOutside here means that no part was chosen and that the value in to applies. Keys of the
      // other orientation break out before the broadcast and stay uncleared.
      int32_t part = sbOutside, to = Value;
      if (!Vertical()) {
        if (key == os::kbLeft) part = sbLeftArrow;
        else if (key == os::kbRight) part = sbRightArrow;
        else if (key == os::kbCtrlLeft) part = sbPageLeft;
        else if (key == os::kbCtrlRight) part = sbPageRight;
        else if (key == os::kbHome) to = Min;
        else if (key == os::kbEnd) to = Max;
        else break;
      } else {
        if (key == os::kbUp) part = sbUpArrow;
        else if (key == os::kbDown) part = sbDownArrow;
        else if (key == os::kbPgUp) part = sbPageUp;
        else if (key == os::kbPgDn) part = sbPageDown;
        else if (key == os::kbCtrlPgUp) to = Min;
        else if (key == os::kbCtrlPgDn) to = Max;
        else break;
      }
      Message(Owner, evBroadcast, cmScrollBarClicked, this);
      SetValue(part == sbOutside ? to : Saturate32(int64_t{Value} + ScrollStep(part)));
      ClearEvent(E);
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------- TLightScrollBar

TLightScrollBar::TLightScrollBar(const TRect& Bounds) : TScrollBar(Bounds) { ChooseChars(); }

// Chars stays null until Load, which by then reaches this class's GlyphsFor.
TLightScrollBar::TLightScrollBar(LoadTag) : TScrollBar(kLoadTag) {}

const char* TLightScrollBar::GlyphsFor(bool AVertical) const {
  return AVertical ? kLightVerticalChars : kLightHorizontalChars;
}

// With L 20, Max 5 gives 20 - 5 - 2 = 13 cells, and Max 16 gives 20 / 2 - 1 = 9. In the first
// case, with Min 0, the thumb has 5 cells of travel, one for each step of the value.
int32_t TLightScrollBar::ThumbSize() {
  const int32_t l = GetSize();
  int64_t t;
  if (Max == 0) t = 1;
  else if (Max < l / 2) t = int64_t{l} - Max - 2;
  else t = std::lround(l / std::pow(static_cast<double>(Max), 0.25)) - 1;
  // Never longer than the track between the arrows.
  return static_cast<int32_t>(std::clamp<int64_t>(t, 1, std::max(l - 2, 1)));
}

int32_t TLightScrollBar::ThumbLength() { return std::min(ThumbSize(), Size.Y); }

// Like the plain bar's, but the travel is L - T - 2 cells. With L 20, Min 0, Max 5 and T 13, Value
// 5 starts the thumb at cell 6, and it ends on cell 18, the last of the track.
int32_t TLightScrollBar::GetPos() {
  if (Max == Min) return 1;
  const int32_t l = GetSize(), t = ThumbSize();
  const int64_t p =
      MulDiv(int64_t{Value} - Min, l - t - 2, (int64_t{Max} - Min) >> 1, int64_t{Max} - Min) + 1;
  return p < 0 || p > l - 2 ? l - t - 1 : static_cast<int32_t>(p);
}

int32_t TLightScrollBar::ValueAt(int32_t Pos) {
  // The span is zero when the thumb fills the track; Value is then kept rather than dividing by
  // it.
  const int32_t span = GetSize() - ThumbSize() - 2;
  if (span <= 0) return Value;
  return Saturate32(MulDiv(Pos - 1, int64_t{Max} - Min, span >> 1, span) + Min);
}

void TLightScrollBar::DrawPos(int32_t Pos) {
  DrawBar(Pos, Max != Min ? ThumbLength() : 0, Chars[4], Chars, static_cast<uint8_t>(GetColor(1)),
          static_cast<uint8_t>(GetColor(2)));
}

// ---------------------------------------------------------------- TPanelScrollBar

void TPanelScrollBar::HandleEvent(TEvent& E) {
  // The filter sees a wheel event as such, before TScrollBar::HandleEvent turns it into a key.
  if (UiSeams.Panels.ScrollBarLeaves(E)) return;
  if ((UiSettings.InterfaceOptions & 0x1000) || E.What != evMouseDown) TLightScrollBar::HandleEvent(E);
}

void TPanelScrollBar::DrawPos(int32_t Pos) {
  if (UiSettings.InterfaceOptions & 0x1000) {
    TLightScrollBar::DrawPos(Pos);
    return;
  }
  const TView* frameOf = Owner ? static_cast<const TView*>(Owner) : this;
  // The frame state comes from the owner, and so does the colour. Thumb, arrows and track all get
  // the same line character, double only when active and not dragged, so the bar looks like a
  // plain border.
  const bool dragged = frameOf->State & sfDragging, active = frameOf->State & sfActive;
  const uint16_t color = dragged ? 3 : active ? 2 : 1;
  const auto attr = static_cast<uint8_t>(Owner ? Owner->GetColor(color) : GetColor(color));
  const char line = active && !dragged ? '\xBA' : '\xB3';
  const char glyphs[5] = {line, line, line, line, line};
  DrawBar(Pos, Max != Min ? ThumbLength() : 0, line, glyphs, attr, attr);
}

// ---------------------------------------------------------------- the window's bars

// A member of TWindow, defined here beside the bar it makes: the windows
// room lies below the lists room and does not include it.
TScrollBar* TWindow::StandardScrollBar(uint32_t AOptions) {
  // In an 80 by 25 window the vertical bar takes column 79, rows 1 to 23, and the horizontal one
  // row 24, columns 2 to 77, leaving the corners to the frame.
  const TRect r = (AOptions & sbVertical) ? TRect(Size.X - 1, 1, Size.X, Size.Y - 1)
                                          : TRect(2, Size.Y - 1, Size.X - 2, Size.Y);
  auto* bar = new TScrollBar(r);
  Insert(bar);
  // Post-processing offers the bar the keys that the focused view did not use.
  if (AOptions & sbHandleKeyboard) bar->Options |= ofPostProcess;
  return bar;
}

}  // namespace qor
