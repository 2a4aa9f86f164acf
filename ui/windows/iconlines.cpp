/*
 * Stands in for a minimised window with a one-row view that draws its number and title and turns
 * keys, mouse presses and commands into restoring, moving or closing it. The base class draws and
 * drags; the derived one adds the keys, the menu and the traffic with the window. Window and line
 * point at each other, so whichever goes first must clear the other's pointer.
 */
#include "ui/windows/iconlines.h"

#include <algorithm>

#include "core/strtypes.h"
#include "platform/keycodes.h"
#include "ui/screen/palette.h"
#include "ui/views/animation.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

// On an 80 x 25 desktop this gives rows 23 to 24, that is row 23 alone. Without a desktop the line
// has no width until Draw fits it to an owner.
TRect LineBounds() {
  const TGroup* d = Framework.Desktop;
  return d ? TRect(0, d->Size.Y - 2, d->Size.X, d->Size.Y - 1) : TRect(0, 0, 0, 1);
}

}  // namespace

// ---------------------------------------------------------------- TIconLine

TIconLine::TIconLine(TWindow* AWindow) : TView(LineBounds()), Window(AWindow) {
  // The line is not stored: a window read from a stream makes a new one in AttachIconLine.
  Options |= ofSelectable | ofTopSelect | ofNotStored;
  GrowMode = gfGrowAll;
}

TIconLine::TIconLine(LoadTag) : TView(kLoadTag) {}

void TIconLine::Done(bool Free) {
  // The test leaves the window alone if it already points at another line. It must come before
  // TView::Done, which may release this object.
  if (Window && Window->IconLine == this) Window->IconLine = nullptr;
  Window = nullptr;
  TView::Done(Free);
}

TPalette TIconLine::GetPalette() { return WindowPalettes[1]; }

void TIconLine::SizeLimits(TPoint& Min, TPoint& Max) {
  // Equal limits allow a single size, the owner's width by one row.
  Min = Max = TPoint{Owner ? Owner->Size.X : Size.X, 1};
}

void TIconLine::Draw() {
  if (Owner && (Origin.X != 0 || Size.X != Owner->Size.X)) {
    TRect r(0, Origin.Y, Owner->Size.X, Origin.Y + 1);
    Locate(r);  // draws again at the owner's width
    return;
  }
  const uint16_t color = (State & sfDragging) ? 3 : (State & sfSelected) ? 2 : 1;
  String title;
  if (Window) Message(Window, evCommand, cmGetTitle, &title);
  String text;
  if (Window && Window->Number >= 1 && Window->Number <= 9) {
    text.push_back('#');
    text.push_back(static_cast<char>('0' + Window->Number));
    text.push_back(' ');
  }
  text += title;
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), ' ', static_cast<uint8_t>(GetColor(color)), Size.X);
  // The text starts at column 2 and leaves the last column to the bracket: at width 80, up to 77
  // characters fill columns 2 to 78. The width test also keeps the length from going negative
  // before the cast.
  if (Size.X > 3) MoveStr(b.Data() + 2, text.view().substr(0, static_cast<std::size_t>(Size.X - 3)),
                          static_cast<uint8_t>(GetColor(color)));
  const auto edge = static_cast<uint8_t>(GetColor(2));
  MoveChar(b.Data(), '[', edge, 1);
  if (Size.X > 1) MoveChar(b.Data() + Size.X - 1, ']', edge, 1);
  WriteLine(0, 0, Size.X, 1, b.Data());
}

void TIconLine::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What == evMouseDown || (E.What == evCommand && E.Message.Command == cmResize)) {
    // Passing Size as both limits lets the drag move the line but not resize it.
    if (Owner) DragView(E, dmDragMove | dmLimitAll, Owner->GetExtent(), Size, Size);
    ClearEvent(E);
  }
}

void TIconLine::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  if (AState & (sfSelected | sfFocused | sfActive | sfDragging)) DrawView();
}

// ---------------------------------------------------------------- TWindowIconLine

int32_t TWindowIconLine::GetMouseShape(TEvent&) { return GetState(sfActive | sfFocused) ? 0x1D : 0; }

bool TWindowIconLine::Valid(uint32_t) { return true; }

void TWindowIconLine::SetState(uint32_t AState, bool Enable) {
  TIconLine::SetState(AState, Enable);
  if (AState == sfSelected) {
    TCommandBits line;
    for (uint8_t c : {cmClose, cmResize, cmNext, cmPrev, cmCompanion}) line.Add(static_cast<uint8_t>(c));
    if (Enable) EnableCommands(line);
    else DisableCommands(line);
  }
  // This comes after the block above because losing the selection has just disabled cmCompanion,
  // which must stay available while the window is minimised.
  if (Window && Window->Minimized()) {
    TCommandBits restore;
    restore.Add(cmCompanion);
    restore.Add(195);
    EnableCommands(restore);
  }
}

void TWindowIconLine::Restore() {
  TWindow* w = Window;
  if (!w) return;
  if (w->GrowMode & gfAnimated) Explode(w);
  w->Show();
  // Cleared before Select, since selecting a window that still counts as minimised leads back to
  // its line.
  w->SetState(sfLinked, false);
  w->Select();
  Hide();
}

void TWindowIconLine::HandleEvent(TEvent& E) {
  switch (E.What) {
    case evKeyDown: {
      const uint32_t key = E.Key.KeyCode;
      if (key == os::kbSpace) {
        Restore();
        ClearEvent(E);
        return;
      }
      if (key == os::kbAltMinus) {
        ClearEvent(E);
        PopupIconMenu(this, false);
        return;
      }
      if (!Owner) break;
      TPoint p = Origin;
      const TPoint room = Owner->Size - Size;
      if (key == os::kbLeft) --p.X;
      else if (key == os::kbRight) ++p.X;
      else if (key == os::kbCtrlLeft) p.X -= 8;
      else if (key == os::kbCtrlRight) p.X += 8;
      else if (key == os::kbUp) --p.Y;
      else if (key == os::kbDown) ++p.Y;
      else if (key == os::kbHome) p.X = 0;
      else if (key == os::kbEnd) p.X = room.X;
      else if (key == os::kbPgUp) p.Y = 0;
      else if (key == os::kbPgDn) p.Y = room.Y;
      else break;
      // The largest origin is the owner's size less the line's. A full-width line has room.X = 0,
      // so the horizontal keys leave it at column 0. The inner max keeps clamp's bounds in order
      // when the owner is smaller than the line.
      MoveTo(std::clamp(p.X, 0, std::max(room.X, 0)), std::clamp(p.Y, 0, std::max(room.Y, 0)));
      ClearEvent(E);
      return;
    }
    case evCommand: {
      void* const info = E.Message.InfoPtr;
      switch (E.Message.Command) {
        case cmCompanion:
          Restore();
          ClearEvent(E);
          return;
        case cmWindowMenu:
          ClearEvent(E);
          PopupIconMenu(this, false);
          return;
        case cmClose:
          if (info != nullptr && info != this) break;
          if (TWindow* w = Window) {
            ClearEvent(E);
            // The window is named as info because a minimised window ignores a cmClose without it.
            Message(w, evCommand, cmClose, w);  // the window's closing may destroy this line
            return;
          }
          break;
        case cmWindowClosing:
          if (info != nullptr && info != this && info != Window) break;
          // Both links are cut before the line frees itself, so neither Done reaches for the other
          // object.
          if (Window) Window->IconLine = nullptr;
          Window = nullptr;
          ClearEvent(E);
          FreeObject(this);
          return;
        default:
          break;
      }
      break;
    }
    case evMouseDown:
      if (E.Mouse.Double) {
        Restore();
        ClearEvent(E);
        return;
      }
      if (E.Mouse.Buttons & mbRightButton) {
        ClearEvent(E);
        PopupIconMenu(this, true);
        return;
      }
      break;
    default:
      break;
  }
  TIconLine::HandleEvent(E);
}

}  // namespace qor
