/*
 * Shows the text of an input line as hexadecimal digits and edits it through them. HandleEvent
 * sends commands, clicks and the line's own keys to the line through Forward, and HandleKey and
 * TypeDigit do the rest on Line->Data directly. The cursor is CharPos plus LowDigit, and Draw
 * reconciles CharPos with the line's CurPos, so each change of either has to be followed by a
 * redraw. After a handled key both views are redrawn, and cmLineChanged is broadcast if the text
 * differs.
 */
#include "ui/controls/hexecho.h"

#include <algorithm>

#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/screen/drivers.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

using os::KeyCodeOf;
using os::PcKey;
constexpr uint8_t kCtrl = os::kModCtrl, kShift = os::kModShift, kAlt = os::kModAlt;

// The line's own editing keys, passed on as they are.
constexpr uint32_t kLineKeys[] = {
    KeyCodeOf(PcKey::Backquote, kCtrl),         KeyCodeOf(PcKey::Kp5, kCtrl),
    KeyCodeOf(PcKey::Backquote, kCtrl | kShift), KeyCodeOf(PcKey::Kp5, kCtrl | kShift),
    KeyCodeOf(PcKey::Backquote, kCtrl | kAlt | kShift), KeyCodeOf(PcKey::Kp5, kCtrl | kAlt | kShift),
    KeyCodeOf(PcKey::LBracket, kCtrl | kShift), KeyCodeOf(PcKey::RBracket, kCtrl | kShift),
    KeyCodeOf(PcKey::KpDivide, kCtrl | kShift), KeyCodeOf(PcKey::Backslash, kCtrl | kShift),
    KeyCodeOf(PcKey::LBracket, kCtrl),          KeyCodeOf(PcKey::RBracket, kCtrl),
    KeyCodeOf(PcKey::KpDivide, kCtrl),          KeyCodeOf(PcKey::Backslash, kCtrl),
    KeyCodeOf(PcKey::F12, kAlt),                os::kbCtrlLeft,
    os::kbCtrlRight,                            KeyCodeOf(PcKey::Q, kCtrl),
    KeyCodeOf(PcKey::T, kCtrl),                 KeyCodeOf(PcKey::Backspace, kCtrl),
    0x41E01,                                    KeyCodeOf(PcKey::Insert, kCtrl | kShift),
    os::kbCtrlIns,                              KeyCodeOf(PcKey::Insert, kShift),
};
// The list mixes computed codes with a literal one, so the build stops here if KeyCodeOf ever
// packs its parts differently.
static_assert(KeyCodeOf(PcKey::Backquote, kCtrl | kAlt | kShift) == 0xF2900 && KeyCodeOf(PcKey::T, kCtrl) == 0x41414);

// Left to the dialog.
constexpr uint32_t kDialogKeys[] = {os::kbTab, os::kbShiftTab, os::kbEsc, os::kbEnter, os::kbKpEnter};

template <std::size_t N>
bool Among(const uint32_t (&List)[N], uint32_t Code) {
  return std::find(std::begin(List), std::end(List), Code) != std::end(List);
}

bool AltDigitKey(uint32_t Code) {
  // One range test is enough as the codes rise from D1 to D9.
  return Code >= KeyCodeOf(PcKey::D1, kAlt) && Code <= KeyCodeOf(PcKey::D9, kAlt);
}

// The value of a hexadecimal digit, -1 for another character.
int32_t DigitValue(char C) {
  const char u = UpCaseChar(C);
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

constexpr char kLeftArrow = '\x10', kRightArrow = '\x11';

}  // namespace

THexEchoView::THexEchoView(const TRect& Bounds, TInputLine* ALine) : TView(Bounds), Line(ALine) {
  Options |= ofSelectable | ofPostProcess;
  // Takes every class of event, broadcasts included, since the line reports its cursor moves by
  // cmLineMoved.
  EventMask = 0xFFFF;
}

void THexEchoView::Load(TStream& S) {
  TView::Load(S);
  // Line is stored as a reference to a sibling, not as an object. The cursor fields are not
  // stored, so a loaded echo starts at the first digit.
  GetPeerViewPtr(S, Line);
}

void THexEchoView::Store(TStream& S) {
  TView::Store(S);
  PutPeerViewPtr(S, Line);
}

int32_t THexEchoView::Length() const { return Line ? static_cast<int32_t>(Line->Data.size()) : 0; }

void THexEchoView::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  // Selecting the echo marks the line's whole text; leaving it takes the mark away.
  if (AState == sfSelected && Line) {
    Line->Marked = 1;
    Line->SelectAll(Enable);
  }
}

void THexEchoView::Draw() {
  TDrawBuffer b(Size.X);
  if (!Line) {
    MoveChar(b.Data(), ' ', static_cast<uint8_t>(GetColor(1)), Size.X);
    WriteLine(0, 0, Size.X, Size.Y, b.Data());
    return;
  }
  // Three columns a character: a view 32 wide fits 10 characters and has room for 30 columns
  // between the two arrow columns.
  const int32_t len = Length(), fit = Size.X / 3;
  CharPos = std::clamp(CharPos, 0, len);
  // The line leads while it is selected, the echo otherwise.
  if (CharPos != Line->CurPos && (Line->State & sfSelected)) {
    CharPos = std::clamp(Line->CurPos, 0, len);
    LowDigit = 0;
  }
  FirstChar = std::clamp(FirstChar, 0, std::max(len - 1, 0));
  // Scrolls no further than needed to show the cursor. With fit 10, FirstChar 0 and CharPos 14 the
  // result is 5, which shows characters 5 to 14.
  FirstChar = std::max(std::min(FirstChar, CharPos), CharPos - fit + 1);
  FirstChar = std::max(FirstChar, 0);
  // Still unequal here means that the echo leads, so the line takes over its cursor and scroll
  // position.
  if (CharPos != Line->CurPos) {
    Line->CurPos = CharPos;
    Line->FirstPos = std::min(FirstChar, len);
    Line->DrawView();
  }
  MoveChar(b.Data(), ' ', static_cast<uint8_t>(Line->GetColor(1)), Size.X);
  // The digits of each character and a blank, from column 1, in pieces
  // of what one dump line holds.
  const int32_t room = std::max(Size.X - 2, 0);
  // One character more than fits whole, so that a width that is no multiple of three is filled
  // with a partial one; the substr below cuts it at room.
  const int32_t shown = std::min(len - FirstChar, room / 3 + 1);
  std::string digits;
  for (int32_t at = 0; at < shown; at += 60) {
    const int32_t n = std::min(60, shown - at);
    // The dump line's first ten columns are skipped and three columns a character kept, so a piece
    // of 2 characters gives columns 10 to 15.
    const String line = HexDumpLine(0, n, 0, Line->Data.data() + FirstChar + at);
    digits += line.view().substr(10, static_cast<std::size_t>(n) * 3);
  }
  MoveStr(b.Data() + 1, std::string_view(digits).substr(0, static_cast<std::size_t>(room)),
          static_cast<uint8_t>(Line->GetColor(1)));
  if ((Line->State & sfSelected) || (State & sfSelected)) {
    const int32_t start = std::max(0, Line->SelStart - FirstChar), end = Line->SelEnd - FirstChar;
    if (start < end) {
      // With FirstChar 0 and characters 2 and 3 selected, start is 2 and end is 4: the bar begins
      // in column 7 and covers 5 cells, leaving out the blank after the last digit. The second
      // bound keeps it off the right arrow's column.
      const int32_t from = 3 * start + 1;
      const int32_t cells = std::min(3 * (end - start) - 1, room - from + 1);
      if (cells > 0 && from < Size.X) FillAttr(b.Data() + from, cells, static_cast<uint8_t>(Line->GetColor(3)));
    }
  }
  if (Size.X > 0) {
    const auto arrows = static_cast<uint8_t>(Line->GetColor(4));
    if (FirstChar > 0) MoveChar(b.Data(), static_cast<uint8_t>(kLeftArrow), arrows, 1);
    if (FirstChar + fit < len) MoveChar(b.Data() + Size.X - 1, static_cast<uint8_t>(kRightArrow), arrows, 1);
  }
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
  // The third character shown with its second digit due gives 2 * 3 + 1 + 1, column 8.
  SetCursor((CharPos - FirstChar) * 3 + 1 + LowDigit, 0);
  ShowCursor();
}

void THexEchoView::Forward(TEvent& E) {
  // The mark lasts for this one call; it is taken off so that the event does not carry it any
  // further.
  E.Message.Reserved = kForwardedKeyMark;
  Line->HandleEvent(E);
  E.Message.Reserved = 0;
}

// Replaces one half of the character under the cursor. On 'A' (0x41) the digit 5 first gives 0x51
// and sets LowDigit; a 2 then gives 0x52 and moves on to the next character.
void THexEchoView::TypeDigit(uint8_t Digit) {
  // A selection goes first.
  if (Line->SelStart < Line->SelEnd) {
    Line->Data.erase(static_cast<std::size_t>(Line->SelStart), static_cast<std::size_t>(Line->SelEnd - Line->SelStart));
    CharPos = Line->CurPos = Line->SelStart;
  }
  Line->SelectAll(false);
  std::string text = Line->Data.str();
  CharPos = std::clamp(CharPos, 0, static_cast<int32_t>(text.size()));
  // At the end of the text a zero character is added to be filled in, so a first digit 4 there
  // makes 0x40 until the second one follows.
  if (CharPos == static_cast<int32_t>(text.size())) text.push_back('\0');
  char& ch = text[static_cast<std::size_t>(CharPos)];
  const auto c = static_cast<uint8_t>(ch);
  ch = static_cast<char>(LowDigit ? (c & 0xF0) | Digit : (c & 0x0F) | (Digit << 4));
  Line->Data = text;
  // On a full line the character just added is cut off again, which keeps the text within MaxLen.
  TruncStr(Line->Data, Line->MaxLen);
  if (CharPos == Line->MaxLen - 1 && LowDigit) {
    --CharPos;
    LowDigit = 0;
  } else if (!LowDigit) {
    LowDigit = 1;
  } else {
    LowDigit = 0;
    ++CharPos;
  }
}

bool THexEchoView::HandleKey(TEvent& E) {
  // Kept in a variable because the line may clear the event when it is forwarded.
  const uint32_t code = E.Key.KeyCode;
  const bool shift = ShiftState & (kbRightShift | kbLeftShift);
  const int32_t len = Length();
  if (Among(kLineKeys, code) || AltDigitKey(code)) {
    // CharPos is not touched here; while the echo is selected Draw would write it back over the
    // line's cursor.
    Forward(E);
  } else if (code == os::kbHome || code == KeyCodeOf(PcKey::Home, kShift)) {
    Forward(E);
    LowDigit = 0;
    CharPos = 0;
  } else if (code == os::kbEnd || code == KeyCodeOf(PcKey::End, kShift)) {
    Forward(E);
    LowDigit = 0;
    CharPos = len;
  } else if (code == os::kbBack || code == KeyCodeOf(PcKey::Backspace, kShift)) {
    Line->SelectAll(false);
    // On the second digit the character under the cursor goes, otherwise the one before it: at
    // CharPos 3 that is index 3 or index 2. At the start of the text at is -1 and nothing is
    // erased.
    const int32_t at = LowDigit ? CharPos : CharPos - 1;
    if (at >= 0 && at < len) {
      Line->Data.erase(static_cast<std::size_t>(at), 1);
      CharPos = at;
    }
    LowDigit = 0;
  } else if (code == os::kbDel || code == KeyCodeOf(PcKey::Delete, kShift)) {
    Forward(E);
    LowDigit = 0;
  } else if (code == os::kbLeft || code == os::kbShiftLeft) {
    if (CharPos > 0) {
      // Without Shift the cursor steps by digits, and the line moves only when a step crosses into
      // the character before. With Shift it steps by whole characters, because the line's
      // selection knows no halves.
      if (!shift) {
        Line->SelectAll(false);
        if (LowDigit) {
          LowDigit = 0;
        } else {
          Forward(E);
          --CharPos;
          LowDigit = 1;
        }
      } else {
        Forward(E);
        --CharPos;
        LowDigit = 0;
      }
    }
  } else if (code == os::kbRight || code == os::kbShiftRight) {
    if (CharPos < len) {
      if (!shift) {
        Line->SelectAll(false);
        // The mirror of Left: from the first digit to the second, then on to the next character,
        // where the line moves too. CharPos may reach len, the place where TypeDigit appends.
        if (!LowDigit) {
          LowDigit = 1;
        } else {
          Forward(E);
          ++CharPos;
          LowDigit = 0;
        }
      } else {
        Forward(E);
        ++CharPos;
        LowDigit = 0;
      }
    }
  } else if (Among(kDialogKeys, code)) {
    return false;
  } else if (const int32_t digit = DigitValue(static_cast<char>(E.Key.CharCode())); digit >= 0) {
    TypeDigit(static_cast<uint8_t>(digit));
  } else {
    return false;
  }
  return true;
}

void THexEchoView::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (!Line) return;
  // InfoPtr has a meaning only in message events, hence the test of the class first. It lets the
  // line's broadcasts in while the echo is not selected.
  const bool fromLine = (E.What & evMessage) && E.Message.InfoPtr == Line;
  if (!(State & sfSelected) && !fromLine) return;
  // A copy from before the key, compared at the end so that moving the cursor alone reports no
  // change.
  const String before = Line->Data;
  switch (E.What) {
    case evBroadcast:
      if (E.Message.Command == cmLineMoved && fromLine) {
        ClearEvent(E);
        DrawView();
      }
      return;
    case evCommand:
    case evMouseDown:
      Forward(E);
      return;
    case evKeyDown:
      break;
    default:
      return;
  }
  if (!HandleKey(E)) {
    // Any other character is typed in the line.
    if ((State & sfFocused) && E.Key.CharCode() != 0) {
      // The line steps over the character it inserts, so the echo's cursor steps with it.
      ++CharPos;
      LowDigit = 0;
      Forward(E);
      ClearEvent(E);
    }
    return;
  }
  ClearEvent(E);
  DrawView();
  Line->DrawView();
  if (Line->Data != before) Message(Owner, evBroadcast, cmLineChanged, Line);
}

void AddHexEchoView(TGroup* Group, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  // A null or different current view gives null here, and then nothing is inserted.
  auto* line = Group ? dynamic_cast<TInputLine*>(Group->Current) : nullptr;
  if (!line) return;
  TRect r = line->GetBounds();
  r.Move(X1, Y1);
  auto* echo = new THexEchoView(r, line);
  Group->InsertBefore(echo, line);
  const String text = LangText(kHexEchoLabelText);
  // r already stands at the echo, so the moves add up: a line at (10, 5) moved by (0, 2) and then
  // (0, -1) puts the echo at (10, 7) and the label at (10, 6).
  r.Move(X2, Y2);
  r.B = {r.A.X + CStrLen(text), r.A.Y + 1};
  Group->InsertBefore(new TLabel(r, text, echo), echo);
}

}  // namespace qor
