/*
 * Freezes the screen's cells in a private copy, lets the user mark a rectangle on it and exports
 * the marked characters as lines of text. Make takes the copy before the view is inserted, and
 * Execute then runs the view's own event loop until a key, a button or the released modifier ends
 * it. Keys and drags may push the rectangle past the edges; Keep, called by Draw and CopyRows,
 * brings it back and stores it in GrabState, where the next keyboard grab starts from it.
 */
#include "shell/gadgets/grabber.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/memory.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr uint16_t hcScreenGrabber = 11025;
constexpr int32_t kGrabHintText = 544;

// The keys that move the rectangle, in the order Key handles them.
constexpr os::PcKey kMoveKeys[] = {os::PcKey::Home, os::PcKey::End,   os::PcKey::PgUp,  os::PcKey::PgDn,
                                   os::PcKey::Right, os::PcKey::Left, os::PcKey::Down, os::PcKey::Up};

// Inverted colours without blink; black on black shows as light grey.
uint8_t Inverted(uint8_t Attr) {
  // 0x1F gives 0x60; 0x7F would give 0, so it becomes 0x07. The blink bit is masked off last, so
  // 0x9F gives 0x60 too.
  const auto a = static_cast<uint8_t>((Attr ^ 0x7F) & 0x7F);
  return a ? a : 0x07;
}

}  // namespace

uint8_t GrabModifierMask() {
  switch (MiscSetup.SysSetupOptions) {
    case 1: return kbLeftShift | kbRightShift;
    case 2: return kbCtrlShift;
    default: return 0;
  }
}

bool GrabModifierHeld(uint8_t ShiftByte) {
  const uint8_t mask = GrabModifierMask();
  const uint8_t mods = ShiftByte & 0x0F;
  // With no mask the comparison at the end would hold whenever no modifier is down, so this case
  // must leave first.
  if (mask == 0) return false;
  // The match is exact: Shift together with Ctrl is not accepted for either setting, while both
  // Shift keys together count as Shift.
  if (mask == (kbLeftShift | kbRightShift)) return mods == kbLeftShift || mods == kbRightShift || mods == mask;
  return mods == mask;
}

TScreenGrabber::TScreenGrabber(const TRect& Bounds, TKind Kind, TPoint Anchor)
    : TView(Bounds), Kind_(Kind), Anchor_(Anchor) {
  Options |= ofSelectable | ofTopSelect;
  GrowMode = gfGrowHiX | gfGrowHiY;
  HelpCtx = hcScreenGrabber;
  A = GrabState.A;
  B = GrabState.B;
}

TScreenGrabber* TScreenGrabber::Make(TKind Kind, TPoint Anchor) {
  TGroup* app = Framework.Application;
  if (!app || !ScreenBuffer) return nullptr;
  const int32_t w = ScreenWidth, h = ScreenHeight;
  auto* copy = static_cast<TDrawCell*>(SafeGetMem(sizeof(TDrawCell) * static_cast<std::size_t>(std::max(w * h, 1))));
  if (!copy) return nullptr;
  // The pointer drawn into the buffer stays out of the copy.
  HideMouse();
  std::copy(ScreenBuffer, ScreenBuffer + static_cast<std::size_t>(w) * static_cast<std::size_t>(h), copy);
  ShowMouse();
  auto* g = new TScreenGrabber(app->GetExtent(), Kind, Anchor);
  g->Copy_ = copy;
  g->CopyW_ = w;
  g->CopyH_ = h;
  return g;
}

void TScreenGrabber::Done(bool Free) {
  FreeMem(Copy_);
  Copy_ = nullptr;
  // Zero sizes keep Draw and CopyRows from reading through the null copy.
  CopyW_ = CopyH_ = 0;
  TView::Done(Free);
}

void TScreenGrabber::Keep() {
  const int32_t w = std::max(std::min(Size.X, CopyW_), 1);
  const int32_t h = std::max(std::min(Size.Y, CopyH_), 1);
  // Moves a span back inside 0 to Limit and keeps its length where it fits: with Limit 80, -3..7
  // becomes 0..10 and 75..85 becomes 70..80. A longer span is cut to the limit, and an empty one
  // such as 0..0 becomes the single cell 0..1.
  const auto keep = [](int32_t& Lo, int32_t& Hi, int32_t Limit) {
    if (Lo < 0) {
      Hi -= Lo;
      Lo = 0;
    }
    if (Hi > Limit) {
      Lo = std::max(Lo - (Hi - Limit), 0);
      Hi = Limit;
    }
    if (Lo >= Limit) Lo = Limit - 1;
    if (Hi <= Lo) Hi = Lo + 1;
  };
  keep(A.X, B.X, w);
  keep(A.Y, B.Y, h);
  // This runs with each draw, so the rectangle is remembered even when the grab ends with Esc.
  GrabState.A = A;
  GrabState.B = B;
}

void TScreenGrabber::Draw() {
  Keep();
  for (int32_t y = 0; y < Size.Y; ++y) {
    TDrawBuffer b(Size.X);
    MoveChar(b.Data(), ' ', 0x07, Size.X);
    if (y < CopyH_) {
      const TDrawCell* row = Copy_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(CopyW_);
      const int32_t n = std::min(Size.X, CopyW_);
      for (int32_t x = 0; x < n; ++x) {
        TDrawCell c = row[x];
        if (y >= A.Y && y < B.Y && x >= A.X && x < B.X)
          c = static_cast<TDrawCell>((c & 0x00FF) | (Inverted(static_cast<uint8_t>(c >> 8)) << 8));
        b[x] = c;
      }
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

void TScreenGrabber::CopyRows() {
  Keep();
  std::vector<std::string> lines;
  for (int32_t y = A.Y; y < B.Y && y < CopyH_; ++y) {
    std::string line;
    const TDrawCell* row = Copy_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(CopyW_);
    // The low byte of a cell is its character, the high byte its colours. Trailing blanks stay in
    // the line.
    for (int32_t x = A.X; x < B.X && x < CopyW_; ++x) line.push_back(static_cast<char>(row[x] & 0xFF));
    lines.push_back(std::move(line));
  }
  UiSeams.Panels.ExportClipboard(lines);
}

void TScreenGrabber::SpanTo(TPoint From, TPoint To) {
  // The corners may come in either order, and the + 1 makes B exclusive: from (5,3) to (2,4) gives
  // A (2,3) and B (6,5).
  A = {std::min(From.X, To.X), std::min(From.Y, To.Y)};
  B = {std::max(From.X, To.X) + 1, std::max(From.Y, To.Y) + 1};
}

bool TScreenGrabber::Key(uint32_t KeyCode) {
  if (KeyCode == os::kbEsc) {
    Finished = true;
    return true;
  }
  if (KeyCode == os::kbEnter || KeyCode == os::kbKpEnter || KeyCode == os::kbShiftEnter ||
      KeyCode == os::KeyCodeOf(os::PcKey::KpEnter, os::kModShift)) {
    Finished = true;
    CopyRows();
    return true;
  }
  const int32_t w = std::max(std::min(Size.X, CopyW_), 1);
  const int32_t h = std::max(std::min(Size.Y, CopyH_), 1);
  for (uint8_t mods : {uint8_t{0}, uint8_t{os::kModCtrl}, uint8_t{os::kModShift}, uint8_t{os::kModShift | os::kModCtrl}}) {
    for (std::size_t k = 0; k < std::size(kMoveKeys); ++k) {
      if (KeyCode != os::KeyCodeOf(kMoveKeys[k], mods)) continue;
      const int32_t step = (mods & os::kModCtrl) ? 8 : 1;
      const int32_t vstep = (mods & os::kModCtrl) ? 4 : 1;
      const int32_t width = B.X - A.X, height = B.Y - A.Y;
      if (mods & os::kModShift) {
        // Sizing moves B alone and is limited here, at least one cell and at most the edge. A B
        // past the edge would make Keep shift A as well.
        switch (k) {
          case 0: B.X = A.X + 1; break;
          case 1: B.X = w; break;
          case 2: B.Y = A.Y + 1; break;
          case 3: B.Y = h; break;
          case 4: B.X = std::min(B.X + step, w); break;
          case 5: B.X = std::max(B.X - step, A.X + 1); break;
          case 6: B.Y = std::min(B.Y + vstep, h); break;
          default: B.Y = std::max(B.Y - vstep, A.Y + 1); break;
        }
      } else {
        int32_t dx = 0, dy = 0;
        switch (k) {
          case 0: dx = -A.X; break;
          case 1: dx = w - B.X; break;
          case 2: dy = -A.Y; break;
          case 3: dy = h - B.Y; break;
          case 4: dx = step; break;
          case 5: dx = -step; break;
          case 6: dy = vstep; break;
          default: dy = -vstep; break;
        }
        // The size was taken before the move, so B follows A. There is no limit here: at width 80
        // a step of 8 from B.X 78 gives 86, and Keep slides the rectangle back to 80.
        A.X += dx, B.X = A.X + width;
        A.Y += dy, B.Y = A.Y + height;
      }
      return true;
    }
  }
  return false;
}

void TScreenGrabber::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  // The mouse kind is driven by the loop in Execute, which reads the events itself.
  if (Kind_ != TKind::kKeyboard) return;
  switch (Event.What) {
    case evKeyDown:
      if (!Key(Event.Key.KeyCode)) return;
      break;
    case evMouseDown:
      if (Event.Mouse.Buttons & mbRightButton) {
        Finished = true;
        CopyRows();
        break;
      }
      if (!(Event.Mouse.Buttons & mbLeftButton)) return;
      {
        TPoint start;
        MakeLocal(Event.Mouse.Where, start);
        // The body runs before the first wait, so a click without a drag still marks its one cell.
        do {
          TPoint p;
          MakeLocal(Event.Mouse.Where, p);
          SpanTo(start, p);
          DrawView();
        } while (MouseEvent(Event, evMouseMove | evMouseAuto));
      }
      break;
    default:
      return;
  }
  ClearEvent(Event);
  DrawView();
}

uint32_t TScreenGrabber::Execute() {
  Finished = false;
  if (Kind_ == TKind::kMouse) {
    SpanTo(Anchor_, Anchor_);
    DrawView();
    TEvent e;
    bool held = true;
    do {
      GetEvent(e);
      // The modifier is sampled with each event: letting it go ends the loop without a copy, and a
      // release of the button copies if it is still down then.
      held = GrabModifierHeld(ShiftState);
      if (e.What & (evMouseMove | evMouseAuto | evMouseDown)) {
        TPoint p;
        MakeLocal(e.Mouse.Where, p);
        SpanTo(Anchor_, p);
        DrawView();
      }
    } while (held && e.What != evMouseUp);
    if (held) CopyRows();
    return cmCancel;
  }
  DrawView();
  while (!Finished) {
    TEvent e;
    GetEvent(e);
    HandleEvent(e);
  }
  return cmOK;
}

void GrabScreen(bool WithHint) {
  if (GrabState.Running) return;
  // Set before the hint box opens, so a second call made while the box is up returns at once.
  GrabState.Running = true;
  if (WithHint && !GrabState.HintShown) {
    ShowMessageBox(GetString(kGrabHintText).view(), {}, kInformationOK);
    GrabState.HintShown = true;
  }
  const bool inApplication = Framework.BoxInApplication;
  Framework.BoxInApplication = false;
  if (TScreenGrabber* g = TScreenGrabber::Make(TScreenGrabber::TKind::kKeyboard)) {
    Framework.Application->ExecView(g);
    FreeObject(g);
  }
  Framework.BoxInApplication = inApplication;
  GrabState.Running = false;
}

void GrabScreenWithMouse(int32_t X, int32_t Y) {
  // The constructor takes its rectangle from here, so the first draw marks the pressed cell and
  // not the last grab.
  GrabState.A = {X, Y};
  GrabState.B = {X + 1, Y + 1};
  const bool inApplication = Framework.BoxInApplication;
  Framework.BoxInApplication = false;
  if (TScreenGrabber* g = TScreenGrabber::Make(TScreenGrabber::TKind::kMouse, {X, Y})) {
    Framework.Application->ExecView(g);
    FreeObject(g);
  }
  Framework.BoxInApplication = inApplication;
}

}  // namespace qor
