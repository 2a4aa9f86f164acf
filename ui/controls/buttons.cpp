/*
 * Draws push buttons and turns clicks, keys and broadcasts into presses. HandleEvent decides
 * whether an event counts as a press and calls Press, which issues Command as a queued key, a
 * broadcast to the owner or a queued command, depending on Flags. DrawState paints the face raised
 * or pushed in, from the view's State, AmDefault and the flat-style option. Focus drives the
 * default role: SetState calls MakeDefault, whose broadcasts make the bfDefault buttons of the
 * same owner drop or resume the role. FollowCommand keeps the disabled state in step with the
 * command set, except for key buttons.
 */
#include "ui/controls/buttons.h"

#include <algorithm>

#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/keys/keyconv.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// Normal, default and selected text, disabled text, the three hot
// letters, the shadow.
constexpr std::string_view kButtonPalette = "\x0A\x0B\x0C\x0D\x0E\x22\x21\x0F";

// Interface Setup Options: the flat style of the controls.
constexpr uint32_t kFlatStyle = 0x100000;
// The owner's help context under which buttons leave its hint alone.
constexpr uint16_t kKeepHintContext = 16553;

// Top is for the first row of the right-hand shadow, side for the rows below it, bottom for the
// last row; the flat style draws none of them.
constexpr char kShadowTop = '\xDC', kShadowSide = '\xDB', kShadowBottom = '\xDF';
constexpr char kMarkLeft = '\x10', kMarkRight = '\x11';

void PutChar(TDrawCell* B, char C) { MoveChar(B, static_cast<uint8_t>(C), 0, 1); }

}  // namespace

// The pre- and post-process options let the button see keys while another view has the focus,
// which its hot key needs. Broadcasts are switched on for the default role and for changes of the
// command set.
TButton::TButton(const TRect& Bounds, std::string_view ATitle, uint32_t ACommand, uint8_t AFlags)
    : TView(Bounds), Title(NewStr(ATitle)), Command(ACommand), Flags(AFlags), AmDefault(AFlags & bfDefault) {
  Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  EventMask |= evBroadcast;
  FollowCommand();
}

TButton::TButton(LoadTag) : TView(kLoadTag) {}

void TButton::Done(bool Free) {
  // The button owns its title, a heap string from NewStr or ReadStr, and gives it up before the
  // base part is torn down.
  DisposeStr(Title);
  Title = nullptr;
  TView::Done(Free);
}

// The fields are read in the order in which Store writes them; a change to one needs the same
// change in the other.
void TButton::Load(TStream& S) {
  TView::Load(S);
  Title = S.ReadStr();
  Command = S.ReadNum<uint32_t>();
  Flags = S.ReadNum<uint8_t>();
  AmDefault = S.ReadNum<uint8_t>();
  // The disabled state is worked out anew, since the commands enabled now may differ from those
  // enabled when the button was stored.
  FollowCommand();
}

void TButton::Store(TStream& S) {
  TView::Store(S);
  S.WriteStr(Title);
  S.WriteNum(Command);
  S.WriteNum(Flags);
  S.WriteNum(AmDefault);
}

void TButton::FollowCommand() {
  // Command holds a key code here, so looking it up among the commands would mean nothing.
  if (Flags & bfKey) return;
  if (CommandEnabled(Command)) State &= ~sfDisabled;
  else State |= sfDisabled;
}

TPalette TButton::GetPalette() { return kButtonPalette; }

void TButton::Draw() { DrawState(false); }

void TButton::DrawState(bool Down) {
  if (Size.X <= 0 || Size.Y <= 0) return;
  // Each pair holds two palette entries: the low byte for the text, the high byte for the hot
  // letter. 0x0404 gives a disabled button the same colour for both, so its hot letter does not
  // stand out.
  uint16_t pair = 0x0404;
  if (!(State & sfDisabled)) {
    pair = 0x0501;
    // Selected and default colours appear only while the owner is active; in an inactive dialog an
    // enabled button looks normal.
    if (Owner && (Owner->State & sfActive)) {
      if (State & sfSelected) pair = 0x0703;
      else if (AmDefault) pair = 0x0602;
    }
  }
  const uint16_t colors = GetColor(pair);
  const auto body = static_cast<uint8_t>(colors);
  const auto shadow = static_cast<uint8_t>(GetColor(8));
  const bool flat = UiSettings.InterfaceOptions & kFlatStyle;
  const bool selected = State & sfSelected;
  // s is the last column and t the title's row within the face, which leaves out the bottom shadow
  // row: heights 2 and 3 give row 0, height 4 gives row 1.
  const int32_t s = Size.X - 1, t = Size.Y / 2 - 1;
  const std::string_view title = PStrView(Title);
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y <= Size.Y - 2; ++y) {
    MoveChar(b.Data(), ' ', body, Size.X);
    FillAttr(b.Data(), 1, shadow);
    int32_t start;
    if (!Down) {
      FillAttr(b.Data() + s, 1, shadow);
      if (!flat) PutChar(b.Data() + s, y == 0 ? kShadowTop : kShadowSide);
      start = 1;
    } else {
      // Pushed in, the face moves one column right: column 1 takes the shadow colour too, the
      // right-hand shadow is left out and the title starts from column 2.
      if (s >= 1) FillAttr(b.Data() + 1, 1, shadow);
      start = 2;
    }
    if (y == t && Title) {
      // Centres the title on the face. With a width of 12, s is 11 and a title of 4 characters
      // gets l = 3; raised, it begins at column 1 + 3 = 4, with 3 free columns on either side.
      const int32_t l = (Flags & bfLeftJust) ? 1 : std::max((s - CStrLen(title) - 1) / 2, 1);
      MoveCStr(b.Data() + start + l, title, colors);
      if (flat && !Down) {
        const char left = selected ? '>' : AmDefault ? kMarkLeft : ' ';
        const char right = selected ? '<' : AmDefault ? kMarkRight : ' ';
        PutChar(b.Data(), left);
        PutChar(b.Data() + s, right);
      }
      if (!flat && (selected || AmDefault) && !HideMarkers && s >= 2) {
        PutChar(b.Data() + start, kMarkLeft);
        PutChar(b.Data() + (Down ? s : s - 1), kMarkRight);
      }
      if (flat && !Down && s >= 2) {
        PutChar(b.Data() + 1, '[');
        PutChar(b.Data() + s - 1, ']');
      }
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
  // The bottom row is 2 blank cells and s - 1 shadow cells, together Size.X. The blanks set the
  // shadow off to the right of the face.
  MoveChar(b.Data(), ' ', shadow, std::min(2, Size.X));
  MoveChar(b.Data() + 2, (!Down && !flat) ? kShadowBottom : ' ', shadow, s - 1);
  WriteLine(0, Size.Y - 1, Size.X, 1, b.Data());
}

void TButton::HandleEvent(TEvent& E) {
  // The face of the button, without its shadow.
  TRect click = GetExtent();
  // A button of 12 by 2 keeps columns 1 to 10 of row 0 as its face.
  ++click.A.X;
  --click.B.X;
  --click.B.Y;
  if (E.What == evMouseDown) {
    TPoint m;
    MakeLocal(E.Mouse.Where, m);
    // A click on the shadow is used up here, before the base handler can see it.
    if (!click.Contains(m)) {
      ClearEvent(E);
      return;
    }
  }
  // Events reach the base handler only with bfGrabFocus, so a click on any other button leaves the
  // focus where it was.
  if (Flags & bfGrabFocus) TView::HandleEvent(E);
  switch (E.What) {
    case evMouseDown: {
      if (!(State & sfDisabled)) {
        // Once the press has begun, the row below the face counts as inside too.
        ++click.B.Y;
        bool down = false;
        do {
          TPoint m;
          MakeLocal(E.Mouse.Where, m);
          // Repaints only when the pointer crosses the edge, not on each move.
          if (const bool in = click.Contains(m); in != down) {
            DrawState(in);
            down = in;
          }
        } while (MouseEvent(E, evMouseMove));
        // The press counts only if the mouse is released over the button; dragging off it first
        // cancels the press.
        if (down) {
          Press();
          DrawState(false);
        }
      }
      ClearEvent(E);
      break;
    }
    case evKeyDown: {
      const uint32_t code = E.Key.KeyCode;
      if (code == os::kbCtrlIns && (State & sfFocused)) {
        String title = PStrView(Title);
        // The message carries a pointer to a local string, so the receiver has to copy the text
        // before this call returns.
        if (Framework.Application) Message(Framework.Application, evCommand, cmClipboardPut, &title);
        ClearEvent(E);
        break;
      }
      // Press puts its own key with Source 0, so this test keeps a key button from being pressed
      // again by the key it has just issued.
      if (E.Source != 1) break;
      const char hot = HotKeyChar(PStrView(Title));
      const auto ch = static_cast<char>(E.Key.CharCode());
      const char alt = AltCodeToChar(code);
      const bool byHotKey = hot != 0 && code == CharToAltCode(hot);
      // A bare letter counts only in the post-process phase, after the focused view had its chance
      // at it; otherwise typing into an input line would press buttons. The Alt form needs no such
      // wait.
      const bool byLetter = hot != 0 && Owner && Owner->Phase == phPostProcess &&
                            ((ch != 0 && UpCaseChar(ch) == hot) || (alt != 0 && UpCaseChar(alt) == hot));
      const bool bySelf = (State & sfSelected) && (code == os::kbSpace || code == os::kbEnter || code == os::kbKpEnter);
      if (byHotKey || byLetter || bySelf) {
        Press();
        ClearEvent(E);
      }
      break;
    }
    case evBroadcast:
      switch (E.Message.Command) {
        case cmDefault:
          // A greyed default button stays unpressed.
          if (AmDefault && !(State & sfDisabled)) {
            Press();
            // Clearing the event ends the broadcast, so one Enter presses one button.
            ClearEvent(E);
          }
          break;
        case cmGrabDefault:
        case cmReleaseDefault:
          if (Flags & bfDefault) {
            // Another button's grab turns the role off here and its release turns it on again. The
            // sender has no bfDefault and so ignores its own broadcast.
            AmDefault = E.Message.Command == cmReleaseDefault;
            DrawView();
          }
          break;
        case cmCommandSetChanged:
          if (!(Flags & bfKey)) {
            FollowCommand();
            DrawView();
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void TButton::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  if (AState & (sfSelected | sfActive)) DrawView();
  if (AState & sfFocused) MakeDefault(Enable);
  // The status line shows the hint of the focused button.
  if (AState == sfFocused && Enable && HintCtx && Owner && Owner->HelpCtx != kKeepHintContext)
    Owner->HintCtx = HintCtx;
}

void TButton::MakeDefault(bool Enable) {
  // A button with bfDefault has no need to take the role by focus; it changes only on the
  // broadcasts of the others.
  if (Flags & bfDefault) return;
  Message(Owner, evBroadcast, Enable ? cmGrabDefault : cmReleaseDefault, this);
  AmDefault = Enable;
  DrawView();
}

// A broadcast is delivered before Press returns, whereas a key or command is put back as an event
// and handled later, after the current one.
void TButton::Press() {
  TEvent e;
  if (Flags & bfKey) {
    e.What = evKeyDown;
    e.Key.KeyCode = Command;
    e.Source = 0;
    PutEvent(e);
  } else if (Flags & bfBroadcast) {
    Message(Owner, evBroadcast, Command, this);
  } else {
    e.What = evCommand;
    e.Message.Command = Command;
    e.Message.InfoPtr = this;
    PutEvent(e);
  }
}

}  // namespace qor
