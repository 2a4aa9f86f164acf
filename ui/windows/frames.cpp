/*
 * Draws a window's border with its titles and icons, and turns mouse presses on that border into
 * window commands or drags. Draw lets FrameLine build each row from join bits, then lays title,
 * icons and number over it, all taken from the owning window. HandleEvent tests the same columns
 * that Draw puts the icons in, so the two must change together. TrackIcon shares Pressed with
 * Draw: it sets the field and redraws while the button is held.
 */
#include "ui/windows/frames.h"

#include <string>
#include <vector>

#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

// Border glyphs by the joins of a cell: 0x01 up, 0x02 right, 0x04 down,
// 0x08 left; the second half for double lines.
constexpr char kFrameChars[32] = {
    ' ', ' ', ' ', '\xC0', ' ', '\xB3', '\xDA', '\xC3', ' ', '\xD9', '\xC4', '\xC1', '\xBF', '\xB4', '\xC2', '\xC5',
    ' ', ' ', ' ', '\xC8', ' ', '\xBA', '\xC9', '\xBA', ' ', '\xBC', '\xCD', '\xCD', '\xBB', '\xBA', '\xCD', ' '};
enum : uint8_t { jUp = 0x01, jRight = 0x02, jDown = 0x04, jLeft = 0x08 };

// The colour numbers in Draw count from 1 into these five entries; a two-byte number such as
// 0x0503 asks for a pair, the high byte being the highlight.
constexpr char kFramePalette[] = "\x01\x01\x02\x02\x03";

// An icon: the middle character highlighted between brackets.
std::string Icon(char Middle) { return std::string("[~") + Middle + "~]"; }

}  // namespace

TFrame::TFrame(const TRect& Bounds) : TView(Bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask |= evBroadcast;
}

TFrame::TFrame(LoadTag) : TView(kLoadTag) {}

// Nil when the owner is not a TWindow, so callers test the result before using it.
TWindow* TFrame::Window() const { return dynamic_cast<TWindow*>(Owner); }

TPalette TFrame::GetPalette() { return std::string_view(kFramePalette, 5); }

void TFrame::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  // Draw picks its colours and the single or double border from these two bits, so a change of
  // either needs a repaint.
  if (AState & (sfActive | sfDragging)) DrawView();
}

int32_t TFrame::GetMouseShape(TEvent& E) {
  const TWindow* w = Window();
  TPoint m;
  MakeLocal(E.Mouse.Where, m);
  // Only the top row of a window that may be moved gives a shape other than 0; its two end cells
  // differ from the rest.
  if (m.Y != 0 || !w || !(w->Flags & wfMove)) return 0;
  return m.X == 0 || m.X == Size.X - 1 ? 0x1D : 0x12;
}

void TFrame::FrameLine(TDrawCell* B, int32_t Y, bool Double, uint8_t Attr) {
  const int32_t w = Size.X;
  if (w <= 0) return;
  // One set of join bits per column. Bits are only added after the outer border is laid down, so
  // the order of the framed views does not matter.
  std::vector<uint8_t> mask(static_cast<std::size_t>(w));
  const bool top = Y == 0, bottom = Y == Size.Y - 1;
  const uint8_t inner = top || bottom ? (jLeft | jRight) : 0;
  for (int32_t x = 1; x < w - 1; ++x) mask[static_cast<std::size_t>(x)] = inner;
  mask.front() = top ? (jRight | jDown) : bottom ? (jUp | jRight) : (jUp | jDown);
  mask.back() = top ? (jLeft | jDown) : bottom ? (jUp | jLeft) : (jUp | jDown);
  auto join = [&](int32_t X, uint8_t Bits) {
    if (X >= 0 && X < w) mask[static_cast<std::size_t>(X)] |= Bits;
  };
  if (Owner) {
    Owner->ForEach([&](TView* V) {
      if (V == this || !(V->Options & ofFramed) || !(V->State & sfVisible)) return;
      // Coordinates relative to the frame; b is exclusive, so the border cells around the view are
      // a.X - 1 and b.X.
      const TPoint a = V->Origin - Origin, b = a + V->Size;
      // For a framed view starting at column 10, row 1, the top border has left and right at
      // column 9; adding right and down gives 0x0E, a join instead of a plain line.
      if (Y == a.Y - 1 || Y == b.Y) {
        const uint8_t end = Y == a.Y - 1 ? jDown : jUp;
        join(a.X - 1, jRight | end);
        for (int32_t x = a.X; x < b.X; ++x) join(x, jLeft | jRight);
        join(b.X, jLeft | end);
      } else if (Y >= a.Y && Y < b.Y) {
        join(a.X - 1, jUp | jDown);
        join(b.X, jUp | jDown);
      }
    });
  }
  // The four bits give 0 to 15, so with 16 added for double lines the index stays inside the 32
  // entries.
  for (int32_t x = 0; x < w; ++x)
    B[x] = static_cast<TDrawCell>(static_cast<uint8_t>(kFrameChars[mask[static_cast<std::size_t>(x)] + (Double ? 16 : 0)]) |
                                  (Attr << 8));
}

void TFrame::Draw() {
  TWindow* win = Window();
  uint16_t frameColor = 0x0503, titleColor = 4;
  bool doubled = true;
  // Dragging is tested first, so it decides the look whether or not the window is active.
  if (State & sfDragging) {
    frameColor = 0x0505, titleColor = 5, doubled = false;
  } else if (!(State & sfActive)) {
    frameColor = 0x0101, titleColor = 2, doubled = false;
  }
  const uint16_t frameAttrs = GetColor(frameColor);
  const auto frameAttr = static_cast<uint8_t>(frameAttrs);
  const auto titleAttr = static_cast<uint8_t>(GetColor(titleColor));
  const bool active = State & sfActive;
  const int32_t w = Size.X;
  // A text centred on a border row with a blank on each side.
  auto centre = [&](TDrawCell* B, std::string_view Text, int32_t Shown, uint16_t Attrs, bool Marked) {
    // With w 40 and 24 characters shown, the text starts at column 8 and the blanks go to columns
    // 7 and 32.
    const int32_t i = (w - Shown) / 2;
    MoveChar(B + i - 1, ' ', titleAttr, 1);
    if (Marked) MoveCStr(B + i, Text, Attrs);
    else MoveStr(B + i, Text, static_cast<uint8_t>(Attrs));
    MoveChar(B + i + Shown, ' ', titleAttr, 1);
  };
  TDrawBuffer b(w);
  // An icon where it fits.
  auto icon = [&](int32_t X, std::string_view Text) {
    if (X >= 0 && X + CStrLen(Text) <= w) MoveCStr(b.Data() + X, Text, frameAttrs);
  };
  for (int32_t y = 0; y < Size.Y; ++y) {
    FrameLine(b.Data(), y, doubled, frameAttr);
    if (win && y == 0) {
      const uint8_t flags = win->Flags;
      // Keeps the title clear of the corners and icons: a width of 40 with a close icon leaves 40
      // - 10 - 6 = 24 columns.
      const int32_t room = w - 10 - ((flags & (wfClose | wfZoom)) ? 6 : 0);
      if (room > 0) {
        const String title = win->GetTitle(room);
        if (!title.empty()) centre(b.Data(), title, static_cast<int32_t>(title.size()), titleAttr, false);
      }
      if (active) {
        if (flags & wfClose) icon(2, Icon(Pressed == fpClose ? '\x0F' : '\xFE'));
        if (flags & wfZoom) {
          TPoint min, max;
          // A window already at its largest size gets a different zoom character.
          win->SizeLimits(min, max);
          icon(w - 5, Icon(Pressed == fpZoom ? '\x0F' : win->Size == max ? '\x12' : '\x18'));
        }
        if (flags & wfMinimize) icon(w - ((flags & wfZoom) ? 8 : 5), Icon(Pressed == fpMinimize ? '\x0F' : '\x1F'));
      }
      // Column 3 is also the middle of the close icon, so the number, written later, replaces that
      // character.
      if (win->Number >= 1 && win->Number <= 9 && w > 4)
        MoveChar(b.Data() + 3, static_cast<uint8_t>('0' + win->Number), frameAttr, 1);
    }
    // The y > 0 test keeps a frame of one row from writing this text over its title.
    if (win && y == Size.Y - 1 && y > 0) {
      const String info = win->GetLongTitle(w - 5);
      if (!info.empty()) {
        // Tildes switch colours and take no cell, so marked text is measured with CStrLen instead
        // of its size.
        const bool marked = info.view().find('~') != std::string_view::npos;
        centre(b.Data(), info, marked ? CStrLen(info) : static_cast<int32_t>(info.size()),
               marked ? GetColor(0x0503) : titleAttr, marked);
      }
      // The resize corner in the frame's own line, so that a double frame
      // keeps its double corner.
      if (active && (win->Flags & wfGrow)) icon(w - 2, doubled ? "~\xCD\xBC~" : "~\xC4\xD9~");
    }
    WriteLine(0, y, w, 1, b.Data());
  }
  if (win && win->FrameControl1) win->FrameControl1->DrawView();
  if (win && win->FrameControl2) win->FrameControl2->DrawView();
}

bool TFrame::TrackIcon(TEvent& E, int32_t X, uint8_t Icon) {
  bool inside = false;
  auto look = [&] {
    TPoint m;
    MakeLocal(E.Mouse.Where, m);
    inside = m.Y == 0 && m.X >= X && m.X < X + 3;
  };
  // The first pass uses the press itself; later passes follow the mouse moves until MouseEvent
  // ends the loop. Redrawing only on a change avoids a repaint for every move.
  do {
    look();
    const uint8_t shown = inside ? Icon : uint8_t{fpNone};
    if (Pressed != shown) {
      Pressed = shown;
      DrawView();
    }
  } while (MouseEvent(E, evMouseMove));
  look();  // where it was released
  if (Pressed != fpNone) {
    Pressed = fpNone;
    DrawView();
  }
  // Letting go outside the three icon cells returns false, which cancels the command.
  return inside;
}

void TFrame::Post(uint32_t Command, void* Info) {
  TEvent e;
  e.What = evCommand;
  e.Message.Command = Command;
  e.Message.InfoPtr = Info;
  PutEvent(e);
}

void TFrame::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  TWindow* win = Window();
  // Tested after the base call, which may have cleared the event through its hook.
  if (E.What != evMouseDown || !win) return;
  TPoint m;
  MakeLocal(E.Mouse.Where, m);
  const uint8_t flags = win->Flags;
  const bool active = State & sfActive, right = E.Mouse.Buttons & mbRightButton;
  const bool onClose = m.X >= 2 && m.X <= 4;
  // Without a zoom icon the minimise icon moves into its place, as in Draw.
  const int32_t zoomAt = Size.X - 5, minimizeAt = (flags & wfZoom) ? Size.X - 8 : Size.X - 5;
  auto on = [&](int32_t X) { return m.X >= X && m.X < X + 3; };
  auto drag = [&](uint8_t Mode) {
    if (!win->Owner) return;
    TPoint min, max;
    win->SizeLimits(min, max);
    // The window's own DragMode supplies the limit bits, and Mode adds whether to move or grow.
    win->DragView(E, static_cast<uint8_t>(win->DragMode | Mode), win->Owner->GetExtent(), min, max);
  };
  // The order of these tests matters: a double click on the close icon counts as close, and moving
  // is tried only when no earlier case matched.
  if (m.Y == 0) {
    if (right && onClose && active && (flags & wfClose)) {
      Post(cmWindowMenu, win);
    } else if (right && active && m.X >= 5 && m.X < Size.X - 5) {
      Message(Framework.Desktop, evCommand, cmFrameTopRight, win);
    } else if (!right && onClose && active && (flags & wfClose)) {
      if (TrackIcon(E, 2, fpClose)) Post(cmClose, win);
    } else if (E.Mouse.Double && !(flags & wfZoom)) {
      Post(cmCenterWindow, win);
    } else if ((flags & wfZoom) && active && (E.Mouse.Double || (!right && on(zoomAt)))) {
      // A double click zooms at once, as the short circuit skips tracking the icon.
      if (E.Mouse.Double || TrackIcon(E, zoomAt, fpZoom)) Post(cmZoom, win);
    } else if ((flags & wfMinimize) && active && !right && on(minimizeAt)) {
      if (TrackIcon(E, minimizeAt, fpMinimize)) Post(cmMinimize, win->Owner);
    } else if (flags & wfMove) {
      drag(dmDragMove);
    } else {
      // Leaves the event uncleared, so other handlers can still take it.
      return;
    }
  } else if (m.Y == Size.Y - 1 && m.X >= Size.X - 2 && active && (flags & wfGrow)) {
    drag(dmDragGrow);
  } else {
    return;
  }
  ClearEvent(E);
}

}  // namespace qor
