/*
 * One editing engine serves two input lines: a short one of at most 255 characters with an
 * optional validator, and a long one on std::string. HandleEvent copies the text, then passes
 * commands, mouse and keys on to their handlers. Most keys change only the text and the cursor and
 * leave the selection, scrolling, drawing and broadcasts to CommonEnd. Positions count from 0, and
 * KeepOnText brings them back onto the text after each change that could leave them beyond it.
 * With a validator, SaveState must run before a key edits anything, because CheckValid goes back
 * to that state when the input is refused.
 */
#include "ui/controls/inputline.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/numfmt.h"
#include "core/runerror.h"
#include "core/streams.h"
#include "core/strings.h"
#include "x86/assemble.h"
#include "platform/keycodes.h"
#include "ui/controls/validators.h"
#include "ui/keys/keyconv.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

using os::KeyCodeOf;
using os::PcKey;

constexpr uint8_t kCtrl = os::kModCtrl, kShift = os::kModShift, kAlt = os::kModAlt;

// Draw takes color 1 for the text of an unfocused line, 2 for a focused one, 3 for the selection
// and 4 for the arrows. The first two entries are equal, so focus alone does not recolor the text.
constexpr std::string_view kInputLinePalette = "\x13\x13\x14\x15";
constexpr char kLeftArrow = '\x10', kRightArrow = '\x11';

// Interface Setup Options: the block cursor is the insert cursor.
constexpr uint32_t kBlockCursorOption = 0x08;
// Editor Defaults OptionsE: pasting leaves the cursor behind the text.
constexpr uint32_t kPasteCursorAfter = 0x20000;

constexpr uint32_t kAltBack = KeyCodeOf(PcKey::Backspace, kAlt);
constexpr uint32_t kCtrlShiftEnter = KeyCodeOf(PcKey::Enter, kCtrl | kShift);
constexpr uint32_t kCtrlKpDivide = KeyCodeOf(PcKey::KpDivide, kCtrl);
constexpr uint32_t kCtrlShiftKpDivide = KeyCodeOf(PcKey::KpDivide, kCtrl | kShift);
constexpr uint32_t kCtrlBackquote = KeyCodeOf(PcKey::Backquote, kCtrl);
constexpr uint32_t kCtrlKp5 = KeyCodeOf(PcKey::Kp5, kCtrl);
constexpr uint32_t kCtrlShiftBackquote = KeyCodeOf(PcKey::Backquote, kCtrl | kShift);
constexpr uint32_t kCtrlShiftKp5 = KeyCodeOf(PcKey::Kp5, kCtrl | kShift);
constexpr uint32_t kCtrlAltShiftBackquote = KeyCodeOf(PcKey::Backquote, kCtrl | kAlt | kShift);
constexpr uint32_t kCtrlAltShiftKp5 = KeyCodeOf(PcKey::Kp5, kCtrl | kAlt | kShift);
constexpr uint32_t kCtrlAltLeft = KeyCodeOf(PcKey::Left, kCtrl | kAlt);
constexpr uint32_t kCtrlAltRight = KeyCodeOf(PcKey::Right, kCtrl | kAlt);
constexpr uint32_t kCtrlQ = KeyCodeOf(PcKey::Q, kCtrl), kCtrlT = KeyCodeOf(PcKey::T, kCtrl);
constexpr uint32_t kCtrlB = KeyCodeOf(PcKey::B, kCtrl), kCtrlY = KeyCodeOf(PcKey::Y, kCtrl);
constexpr uint32_t kCtrlBack = KeyCodeOf(PcKey::Backspace, kCtrl);
constexpr uint32_t kShiftBack = KeyCodeOf(PcKey::Backspace, kShift);
constexpr uint32_t kAltF12 = KeyCodeOf(PcKey::F12, kAlt);
constexpr uint32_t kShiftDel = KeyCodeOf(PcKey::Delete, kShift);
constexpr uint32_t kShiftIns = KeyCodeOf(PcKey::Insert, kShift);
constexpr uint32_t kCtrlDel = KeyCodeOf(PcKey::Delete, kCtrl);
constexpr uint32_t kAltShift0 = KeyCodeOf(PcKey::D0, kAlt | kShift);
// These pin the key code layout: if the modifier bits or key numbers move, the build stops here.
static_assert(kCtrlKp5 == 0x44C00 && kCtrlAltShiftBackquote == 0xF2900 && kAltShift0 == 0xB8100);

// The keys whose Shift form extends the selection.
constexpr uint32_t kExtending[] = {
    KeyCodeOf(PcKey::Home, kShift),          KeyCodeOf(PcKey::Left, kShift),
    KeyCodeOf(PcKey::Right, kShift),         KeyCodeOf(PcKey::End, kShift),
    KeyCodeOf(PcKey::Left, kCtrl | kShift),  KeyCodeOf(PcKey::Right, kCtrl | kShift),
};

// The case keys and their modes of ChangeTextCase; with Shift as well
// they change the whole text.
struct TCaseKey {
  PcKey Key;
  int32_t Mode;
};
constexpr TCaseKey kCaseKeys[] = {
    {PcKey::LBracket, kCaseUpper},  {PcKey::RBracket, kCaseLower}, {PcKey::Backslash, kCaseCapitalize},
    {PcKey::Quote, kCaseToggle},    {PcKey::Semicolon, kCaseReverse}, {PcKey::Period, kCaseRandom},
};

bool IsDelimiter(char C) { return WordDelimiters.Has(C); }

// Every run of C reduced to one C.
std::string SqueezeRuns(std::string_view S, char C) {
  std::string r;
  // A run at the start also leaves one character: with a blank, "  a   b" becomes " a b". The test
  // for an empty result must come before back(), which needs at least one character.
  for (char c : S)
    if (c != C || r.empty() || r.back() != C) r.push_back(c);
  return r;
}

// Every C removed; with KeepQuoted not between ' and ' or " and ".
std::string RemoveChars(std::string_view S, char C, bool KeepQuoted) {
  std::string r;
  // The open quote character, or 0 outside quotes. Only the same character closes it, so a "
  // between two ' is plain text, and an unclosed quote keeps the rest as it is. Removing blanks
  // from a b 'c d' e gives ab'c d'e.
  char quote = 0;
  for (char c : S) {
    if (KeepQuoted && quote) {
      if (c == quote) quote = 0;
    } else if (KeepQuoted && (c == '\'' || c == '"')) {
      quote = c;
    } else if (c == C) {
      continue;
    }
    r.push_back(c);
  }
  return r;
}

// An empty setting masks with blanks.
char SecurityChar() { return UiSettings.SecurityChar.empty() ? ' ' : UiSettings.SecurityChar[0]; }

// Text cut to Max characters.
template <class TText>
void CutTo(TText& Text, int32_t Max) {
  // Never lengthens the text; a negative Max empties it.
  if (Max < static_cast<int32_t>(Text.size())) Text.resize(static_cast<std::size_t>(std::max(Max, 0)));
}

}  // namespace

// ---------------------------------------------------------------- life

std::string TLineView::LineText() { Abstract(); }

void TLineView::TakeText(std::string_view) { Abstract(); }

template <class TText>
TLineEditor<TText>::TLineEditor(const TRect& Bounds, int32_t AMaxLen, int32_t Limit) : TLineView(Bounds) {
  // Together with the next line this makes a new line start in insert mode under either cursor
  // setting, see Overwriting.
  State |= sfCursorVis;
  if (UiSettings.InterfaceOptions & kBlockCursorOption) State |= sfCursorIns;
  // A line without area cannot be selected, but it transfers its data.
  Options |= Bounds.Empty() ? (ofCurrentLayout | ofFirstClick) : (ofCurrentLayout | ofFirstClick | ofSelectable);
  // A negative length becomes 0, a line that takes no characters.
  MaxLen = std::clamp(AMaxLen, 0, Limit);
  // One column at each side, kept for the scroll arrows. Draw, MousePos and CommonEnd all reckon
  // with it.
  Margin = 1;
}

template <class TText>
TLineEditor<TText>::TLineEditor(LoadTag) : TLineView(kLoadTag) {}

template <class TText>
void TLineEditor<TText>::LoadPositions(TStream& S, int32_t Limit) {
  // The text and its bounds are outside input: the length stays within
  // the kind's limit, and the text (read next) within the length.
  MaxLen = std::clamp(S.ReadNum<int32_t>(), 0, Limit);
  // The four positions are taken as they come, since the text they refer to is not read yet.
  // AfterLoading puts them in range.
  CurPos = S.ReadNum<int32_t>();
  FirstPos = S.ReadNum<int32_t>();
  SelStart = S.ReadNum<int32_t>();
  SelEnd = S.ReadNum<int32_t>();
}

template <class TText>
void TLineEditor<TText>::StorePositions(TStream& S) {
  // LoadPositions reads these in the same order, so the two must change together.
  S.WriteNum(MaxLen);
  S.WriteNum(CurPos);
  S.WriteNum(FirstPos);
  S.WriteNum(SelStart);
  S.WriteNum(SelEnd);
}

template <class TText>
void TLineEditor<TText>::AfterLoading() {
  // The cut comes before KeepOnText, which measures the positions against the final length.
  CutTo(Data, MaxLen);
  Options |= ofCurrentLayout;
  // The cursor shape follows the present setting, not the one in force when the line was stored.
  if (UiSettings.InterfaceOptions & kBlockCursorOption) State |= sfCursorIns;
  else State &= ~sfCursorIns;
  Margin = 1;
  KeepOnText();
}

template <class TText>
std::string TLineEditor<TText>::LineText() {
  return std::string(Data);
}

template <class TText>
void TLineEditor<TText>::TakeText(std::string_view Text) {
  // The owner hears only cmLineMoved from SelectAll, not cmLineChanged, though the text is new.
  Data = TText(Text);
  CutTo(Data, MaxLen);
  SelectAll(true);
}

template <class TText>
void TLineEditor<TText>::SelectAll(bool Enable) {
  // The cursor goes to the start even when everything is selected, so a long text shows its
  // beginning.
  CurPos = FirstPos = SelStart = 0;
  SelEnd = Enable ? Length() : 0;
  DrawView();
  Message(Owner, evBroadcast, cmLineMoved, this);
}

template <class TText>
void TLineEditor<TText>::SetState(uint32_t AState, bool Enable) {
  // The base class goes first, so that the drawing below sees the new state.
  TView::SetState(AState, Enable);
  if (AState == sfSelected) {
    // Entering the line selects its whole text, so in insert mode the first character typed
    // replaces it; leaving drops the selection.
    SelectAll(Enable);
    // Leaving, the line takes its counter out of the dialog's frame.
    if (TWindow* w = OwnerDialog(this); w && !Enable && ShowsCounterIn(w)) w->SetCounterInfo("");
  } else if (AState & (sfFocused | sfActive)) {
    DrawView();
  }
}

// ---------------------------------------------------------------- drawing

template <class TText>
TPalette TLineEditor<TText>::GetPalette() {
  return kInputLinePalette;
}

template <class TText>
void TLineEditor<TText>::Draw() {
  // A line without margins shows no selection, and drawing it drops the one it had.
  if (!Margin) SelStart = SelEnd;
  const auto color = static_cast<uint8_t>(GetColor(Focused() ? 2 : 1));
  const auto arrows = static_cast<uint8_t>(GetColor(4));
  // The columns between the margins: a width of 10 with Margin 1 leaves 8.
  const int32_t room = std::max(Size.X - 2 * Margin, 0);
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), ' ', color, Size.X);
  const int32_t shown = std::clamp(Length() - FirstPos, 0, room);
  if (shown > 0) {
    // One mask character stands for each character of the text, so cursor and selection columns
    // stay right.
    if (Options & ofMasked) MoveChar(b.Data() + Margin, static_cast<uint8_t>(SecurityChar()), color, shown);
    else MoveBuf(b.Data() + Margin, Data.data() + FirstPos, color, shown);
  }
  if (Margin && Size.X > 0) {
    // The right arrow shows in an unselected line too; the left one below needs the line selected
    // or marked.
    MoveChar(b.Data() + Size.X - 1, CanScroll(1) ? kRightArrow : ' ', arrows, 1);
    MoveChar(b.Data(), ' ', arrows, 1);
  }
  if ((State & sfSelected) || Marked) {
    if (FirstPos > 0 && Size.X > 0) MoveChar(b.Data(), kLeftArrow, arrows, 1);
    // The selection in columns, cut to the visible part. With FirstPos 5, a selection from 3 to 9
    // and room 8, l is 0 and r is 4, so four columns are colored.
    const int32_t l = std::max(SelStart - FirstPos, 0), r = std::min(SelEnd - FirstPos, room);
    if (l < r) FillAttr(b.Data() + Margin + l, r - l, static_cast<uint8_t>(GetColor(3)));
  }
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
  SetCursor(CurPos - FirstPos + Margin, 0);
  ShowCounter();
}

template <class TText>
bool TLineEditor<TText>::ShowsCounterIn(TWindow* W) {
  // A window with information of its own keeps it.
  return W->OwnInfo.empty();
}

template <class TText>
void TLineEditor<TText>::ShowCounter() {
  // Only the selected line writes the counter, as the lines of a dialog share one place in the
  // frame. Three characters in a line of 80 give "(~3 : 80~)".
  if (!(State & sfSelected)) return;
  TWindow* w = OwnerDialog(this);
  if (!w || !ShowsCounterIn(w)) return;
  String text = "(~";
  text += IntToStr(Length());
  text += " : ";
  text += IntToStr(MaxLen);
  text += "~)";
  w->SetCounterInfo(text);
}

// ---------------------------------------------------------------- editing

template <class TText>
bool TLineEditor<TText>::Overwriting() const {
  const bool block = UiSettings.InterfaceOptions & kBlockCursorOption;
  // The cursor bit changes its meaning with the setting. With the block cursor option a set bit
  // means inserting, without it a set bit means overwriting.
  return static_cast<bool>(State & sfCursorIns) != block;
}

template <class TText>
void TLineEditor<TText>::KeepOnText() {
  const int32_t len = Length();
  // The order matters: SelStart has to be within the text before it serves as the lower bound for
  // SelEnd, because std::clamp needs ordered bounds. A selection from 5 to 9 on a text cut to 3
  // becomes 3 to 3, which is empty.
  CurPos = std::clamp(CurPos, 0, len);
  FirstPos = std::clamp(FirstPos, 0, len);
  SelStart = std::clamp(SelStart, 0, len);
  SelEnd = std::clamp(SelEnd, SelStart, len);
}

template <class TText>
void TLineEditor<TText>::DeleteSelect() {
  // Without a selection nothing happens. Otherwise the cursor ends where the removed text began;
  // scrolling, drawing and notifying are left to the caller.
  if (SelStart >= SelEnd) return;
  Data.erase(static_cast<std::size_t>(SelStart), static_cast<std::size_t>(SelEnd - SelStart));
  CurPos = SelEnd = SelStart;
}

template <class TText>
bool TLineEditor<TText>::CanScroll(int32_t Delta) const {
  // To the right there must be text beyond the columns between the two margins. At width 10 and
  // FirstPos 0, 8 characters fit (10 > 10 fails) and 9 do not (11 > 10).
  return Delta < 0 ? FirstPos > 0 : Length() - FirstPos + 2 > Size.X;
}

template <class TText>
int32_t TLineEditor<TText>::MousePos(const TEvent& E) {
  TPoint m;
  MakeLocal(E.Mouse.Where, m);
  // A click on the left margin counts as the first visible character, one behind the text as its
  // end. With Margin 1 and FirstPos 5, column 3 gives position 7.
  return std::clamp(std::max<int32_t>(m.X, Margin) - Margin + FirstPos, 0, Length());
}

template <class TText>
bool TLineEditor<TText>::CheckValid(bool) {
  // Without a validator any text passes; the short line overrides this.
  return true;
}

template <class TText>
void TLineEditor<TText>::Notify(const TText& Before) {
  // The owner is told of a move after every handled edit, but of a change only when the text
  // really differs from the copy taken before it.
  Message(Owner, evBroadcast, cmLineMoved, this);
  if (Data != Before) Message(Owner, evBroadcast, cmLineChanged, this);
}

template <class TText>
void TLineEditor<TText>::InsertText(std::string_view S) {
  // Returning here keeps the selection when there is nothing to insert, such as an empty
  // clipboard.
  if (S.empty()) return;
  const TText before = Data;
  DeleteSelect();
  // The inserted text becomes the selection and the cursor stays at its start.
  SelStart = CurPos;
  SelEnd = CurPos + static_cast<int32_t>(std::min<std::size_t>(S.size(), std::numeric_limits<int32_t>::max()));
  Data.insert(static_cast<std::size_t>(CurPos), S);
  // What no longer fits is lost at the end of the line, not from the insertion point. With MaxLen
  // 5, inserting "XY" at 2 into "abcd" gives "abXYc".
  CutTo(Data, MaxLen);
  FirstPos = std::min(FirstPos, CurPos);
  KeepOnText();
  DrawView();
  Notify(before);
}

// The short line hands its text to the application as a short string,
// the long one as a long text; a masked line hands over nothing.
template <class TText>
void TLineEditor<TText>::CopyOut(std::string_view Text) {
  if (!Framework.Application || (Options & ofMasked)) return;
  TText text(Text);
  // The receiver gets the address of a local, so it has to copy the text before it returns.
  Message(Framework.Application, evCommand, kLongText ? cmClipboardPutLong : cmClipboardPut, &text);
}

// The short line asks the application for the clipboard's first line; the
// long one fills the internal clipboard and reads its first line itself.
template <class TText>
std::string TLineEditor<TText>::PasteText() {
  std::string line;
  if constexpr (kLongText) {
    UiSeams.Panels.ImportClipboard();
    // A failed read gives no text, whatever it left in the string.
    if (!UiSeams.Panels.ClipboardFirstLine(line)) line.clear();
  } else {
    String text;
    if (Framework.Application) Message(Framework.Application, evCommand, cmClipboardGet, &text);
    line = text.str();
  }
  return line;
}

template <class TText>
void TLineEditor<TText>::CommonEnd(bool Extend, int32_t Anchor, const TText& Before) {
  if (Extend) {
    // Anchor is the end of the selection that stays put, so the cursor may cross it and the bounds
    // still come out in order.
    SelStart = std::min(Anchor, CurPos);
    SelEnd = std::max(Anchor, CurPos);
  } else {
    SelStart = SelEnd = CurPos;
  }
  FirstPos = std::min(FirstPos, CurPos);
  // Scrolls just far enough to show the cursor in the last text column. With width 10, Margin 1
  // and CurPos 20, FirstPos becomes at least 13, and columns 1 to 8 show positions 13 to 20.
  FirstPos = std::max({FirstPos, 0, CurPos - Size.X + 2 * Margin + 1});
  // A full line keeps the cursor on its last character; a line of no
  // length keeps it at 0.
  if (CurPos == MaxLen) CurPos = std::max(MaxLen - 1, 0);
  KeepOnText();
  DrawView();
  Notify(Before);
}

template <class TText>
bool TLineEditor<TText>::TypeChar(char Ch, bool FromModifier, const TText& Before) {
  // Overwriting replaces the character at the cursor and leaves selected text standing; inserting
  // replaces the selection.
  if (Overwriting()) {
    if (CurPos < Length()) Data.erase(static_cast<std::size_t>(CurPos), 1);
  } else {
    DeleteSelect();
  }
  // The first check sees the text after the removal and before the new character, with auto-fill
  // off.
  bool ok = CheckValid(true);
  // A full line drops the character. Overwriting has already made room by its removal, so it still
  // works there.
  if (ok && Length() < MaxLen) {
    if (!FromModifier && (Options & ofUpperCase)) Ch = UpCaseChar(Ch);
    FirstPos = std::min(FirstPos, CurPos);
    Data.insert(static_cast<std::size_t>(CurPos), std::string_view(&Ch, 1));
    ++CurPos;
  }
  // The second check sees the new character and lets the validator fill in what follows it.
  ok = ok && CheckValid(false);
  // A refusal has already put the old state back, so a redraw is enough. The key still counts as
  // used.
  if (!ok) {
    DrawView();
    return true;
  }
  if (!FromModifier) {
    CommonEnd(false, 0, Before);
    return true;
  }
  // This path scrolls one column later than CommonEnd: with width 10 and CurPos 20 it gives
  // FirstPos 12, not 13. It also leaves the cursor behind the last character of a full line.
  FirstPos = std::max(FirstPos, CurPos - Size.X + 2 * Margin);
  SelStart = SelEnd = CurPos;
  KeepOnText();
  DrawView();
  Notify(Before);
  return true;
}

template <class TText>
bool TLineEditor<TText>::HandleKey(TEvent& E, const TText& Before) {
  uint32_t code = E.Key.KeyCode;
  // The completion key comes first: it may be a double Tab.
  const bool completes = UiSeams.Completion.IsNameCompletionKey(E);
  // Tab keys that do not complete a name go on to the owner.
  if (!completes && (code == os::kbTab || code == os::kbShiftTab)) return false;
  // The undo copy is the text as this key finds it. Alt+Backspace is left out, since it would
  // replace the copy with the very text it is to undo. An empty text does not replace it either,
  // so a cleared line can come back.
  if (code != kAltBack && !Data.empty() && std::string_view(UndoCopy) != std::string_view(Data)) UndoCopy = Data;
  const auto ch = static_cast<char>(E.Key.CharCode());
  const uint8_t scan = E.Key.ScanCode();
  // This has to precede every edit below.
  SaveState();
  // A character made with Ctrl or Alt held (typed on the keypad, say).
  if (scan == 0 && ch != 0 && (E.Key.ShiftByte & (kbCtrlShift | kbAltShift))) return TypeChar(ch, true, Before);

  code = MapCtrlCursorKey(code);
  bool extend = false;
  int32_t anchor = 0;
  if (std::find(std::begin(kExtending), std::end(kExtending), code) != std::end(kExtending)) {
    extend = true;
    // The anchor is the end where the cursor is not. With 3 to 7 selected and the cursor at 7,
    // Shift+Left moves the cursor to 6 and leaves 3 to 6 selected.
    anchor = CurPos == SelEnd ? SelStart : SelEnd;
    // Without its Shift bits the key runs through the plain cursor cases of the switch; only the
    // extend flag remembers them.
    code &= ~os::kbShiftBits;
  }

  if (completes) {
    // The completion sees the first 255 characters. The short line takes
    // its result cut to MaxLen; in the long line it replaces those
    // characters and the rest follows (GetData cuts to MaxLen).
    const std::string_view head = std::string_view(Data).substr(0, 255);
    // The completion counts positions from 1, so CurPos 4 goes in as 5, and both results are
    // lowered by 1 below.
    int32_t word = CurPos + 1, cursor = CurPos + 1;
    String done = UiSeams.Completion.CompleteFileName(head, word, cursor);
    TText text;
    if constexpr (kLongText) {
      text = done.str();
      text += std::string_view(Data).substr(head.size());
    } else {
      text = done;
      TruncStr(text, MaxLen);
    }
    // When the completion changes nothing, cursor and selection stay as they were.
    if (text != Data) {
      Data = text;
      SelStart = word - 1;
      SelEnd = cursor - 1;
      CurPos = SelEnd;
      KeepOnText();
    }
    DrawView();
    Notify(Before);
    return true;
  }

  // The characters 0x02 and 0x19 are Ctrl+B and Ctrl+Y, except that the
  // short line types them while the character table sends them.
  const bool bare = scan == 0 && (ch == '\x02' || ch == '\x19');
  if (bare && (kLongText || !Framework.CharTableOpen)) code = ch == '\x02' ? kCtrlB : kCtrlY;

  const int32_t len = Length();
  for (const TCaseKey& k : kCaseKeys) {
    const bool word = code == KeyCodeOf(k.Key, kCtrl), whole = code == KeyCodeOf(k.Key, kCtrl | kShift);
    if (!word && !whole) continue;
    std::string r;
    // The position counts from 1 here too, and the last argument limits the change to the word at
    // the cursor.
    ChangeTextCase(r, Data, CurPos + 1, 0, k.Mode, word);
    Data = r;
    CutTo(Data, MaxLen);
    CommonEnd(extend, anchor, Before);
    return true;
  }
  // A case that breaks gets its selection, scrolling, drawing and broadcasts from the common end
  // below. One that returns true has done what it needs itself, and one that returns false leaves
  // the key to others.
  switch (code) {
    case kAltBack:
      // One step only: the copy is used up, so a second Alt+Backspace finds nothing to restore.
      if (!UndoCopy.empty()) {
        Data = UndoCopy;
        CutTo(Data, MaxLen);
        UndoCopy.clear();
      }
      break;
    case os::kbCtrlEnter:
    case kCtrlShiftEnter:
      // Only a key that came twice quickly.
      if (E.Key.Double) InsertText(TrimView(CurrentDateOrTimeStr(code == kCtrlShiftEnter)));
      return true;
    case kCtrlKpDivide:
    case kCtrlShiftKpDivide:
      // Toggles the case of the character at the cursor and steps on, so repeating the key works
      // along the text.
      if (CurPos < len) {
        Data[static_cast<std::size_t>(CurPos)] = ToggleCaseChar(Data[static_cast<std::size_t>(CurPos)]);
        ++CurPos;
      }
      break;
    case kCtrlBackquote: Data = SqueezeRuns(Data, '\0'); break;
    case kCtrlKp5: Data = SqueezeRuns(Data, ' '); break;
    case kCtrlShiftBackquote: Data = RemoveChars(Data, '\0', false); break;
    case kCtrlShiftKp5: Data = RemoveChars(Data, ' ', false); break;
    case kCtrlAltShiftBackquote: Data = RemoveChars(Data, '\0', true); break;
    case kCtrlAltShiftKp5: Data = RemoveChars(Data, ' ', true); break;
    case kCtrlAltLeft:
      // Text and cursor move together, so the cursor keeps its column until the text reaches its
      // end; then the cursor moves alone.
      if (FirstPos > 0) {
        --FirstPos;
        CurPos = std::max(CurPos - 1, 0);
      } else if (CurPos > 0) {
        --CurPos;
      }
      break;
    case kCtrlAltRight:
      if (CanScroll(1)) {
        ++FirstPos;
        CurPos = std::min(CurPos + 1, len);
      } else if (CurPos < len) {
        ++CurPos;
      }
      break;
    // Drops everything from the cursor on. CurPos must not lie beyond the text here, or resize
    // would lengthen it.
    case kCtrlQ: Data.resize(static_cast<std::size_t>(CurPos)); break;
    // The word deletions are the short line's; the long one leaves them
    // to its owner.
    case kCtrlT:
      if constexpr (kLongText) {
        return false;
      } else if (CurPos < len) {
        DeleteWord(nullptr, &Data, CurPos, {}, nullptr, 2);
      }
      break;
    case kCtrlBack:
      if constexpr (kLongText) {
        return false;
      } else if (CurPos > 0) {
        DeleteWord(nullptr, &Data, CurPos, {}, nullptr, 0);
      }
      break;
    case kCtrlDel:
      if constexpr (kLongText) return false;
      DeleteSelect();
      break;
    case kAltF12: {
      // Only the selection is translated. Its length may change, so the text is rebuilt from three
      // parts and SelEnd is taken from the new length; without a selection the text stays the
      // same.
      const auto at = static_cast<std::size_t>(SelStart), n = static_cast<std::size_t>(SelEnd - SelStart);
      const std::string shown = XlatRusToLatKeys(std::string_view(Data).substr(at, n));
      std::string text(std::string_view(Data).substr(0, at));
      text += shown;
      text += std::string_view(Data).substr(at + n);
      Data = text;
      CutTo(Data, MaxLen);
      SelEnd = SelStart + static_cast<int32_t>(shown.size());
      KeepOnText();
      DrawView();
      Notify(Before);
      return true;
    }
    // Without a selection the whole text is copied, while Shift+Del below needs a selection to
    // copy or remove anything.
    case os::kbCtrlIns:
      CopyOut(SelStart < SelEnd ? std::string_view(Data).substr(static_cast<std::size_t>(SelStart),
                                                                 static_cast<std::size_t>(SelEnd - SelStart))
                                : std::string_view(Data));
      return true;
    case kShiftDel:
      if (SelStart < SelEnd)
        CopyOut(std::string_view(Data).substr(static_cast<std::size_t>(SelStart),
                                              static_cast<std::size_t>(SelEnd - SelStart)));
      DeleteSelect();
      KeepOnText();
      DrawView();
      Notify(Before);
      return true;
    case kAltShift0:
      if (Framework.Application) Message(Framework.Application, evCommand, cmQuickDirMenu, nullptr);
      break;
    case kShiftIns: {
      InsertText(PasteText());
      // InsertText leaves the cursor in front of the pasted text with that text selected; this
      // option puts it behind and drops the selection.
      if (UiSettings.EditorOptionsE & kPasteCursorAfter) {
        CurPos = SelStart = SelEnd;
        DrawView();
        Message(Owner, evBroadcast, cmLineMoved, this);
      }
      return true;
    }
    case os::kbLeft:
      if (CurPos > 0) --CurPos;
      break;
    case os::kbRight:
      if (CurPos < len) ++CurPos;
      break;
    case os::kbHome:
      CurPos = FirstPos = 0;
      break;
    case os::kbEnd:
      CurPos = len;
      break;
    case os::kbBack:
    case kShiftBack:
      // Backspace removes the character before the cursor even when text is selected.
      if (CurPos > 0) {
        Data.erase(static_cast<std::size_t>(CurPos - 1), 1);
        --CurPos;
        // Scrolling back by one keeps the cursor in its column.
        if (FirstPos > 0) --FirstPos;
        // Auto-fill is off, so that the validator does not put back what was just deleted.
        if (!CheckValid(true)) {
          DrawView();
          return true;
        }
      }
      break;
    case os::kbDel:
      // Without a selection the character at the cursor becomes one, so a single removal serves
      // both cases. At the end of the text nothing is removed.
      if (SelStart == SelEnd && CurPos < len) {
        SelStart = CurPos;
        SelEnd = CurPos + 1;
      }
      DeleteSelect();
      if (!CheckValid(true)) {
        DrawView();
        return true;
      }
      break;
    case os::kbIns:
      SetState(sfCursorIns, !(State & sfCursorIns));
      break;
    case kCtrlB:
      UiSeams.Tools.CharTableDialog();
      break;
    case kCtrlY:
      // Pressed twice, Ctrl+Y brings the text back. The first press saves "abc" as the undo copy
      // and clears the line; the second finds it empty, so the copy still holds "abc".
      if (!Data.empty()) Data.clear();
      else Data = UndoCopy;
      CutTo(Data, MaxLen);
      CurPos = 0;
      break;
    // Goes back over delimiters first and then over the word, landing on its first character. With
    // the blank as a delimiter, "one two" takes the cursor from 7 to 4 and then to 0.
    case os::kbCtrlLeft: {
      int32_t p = CurPos;
      while (p > 0 && IsDelimiter(Data[static_cast<std::size_t>(p - 1)])) --p;
      while (p > 0 && !IsDelimiter(Data[static_cast<std::size_t>(p - 1)])) --p;
      CurPos = p;
      break;
    }
    // Goes over the rest of the word and then the delimiters, landing on the next word: in "one
    // two" from 0 to 4, then to the end at 7.
    case os::kbCtrlRight: {
      int32_t p = CurPos;
      while (p < len && !IsDelimiter(Data[static_cast<std::size_t>(p)])) ++p;
      while (p < len && IsDelimiter(Data[static_cast<std::size_t>(p)])) ++p;
      CurPos = p;
      break;
    }
    default: {
      // Alt+1 sends cmQuickDirFirst and Alt+9 the command eight above it.
      if (const char digit = AltDigitChar(code); digit >= '1' && digit <= '9') {
        if (Framework.Desktop)
          Message(Framework.Desktop, evCommand, cmQuickDirFirst + static_cast<uint32_t>(digit - '1'), nullptr);
        break;
      }
      const auto c = static_cast<uint8_t>(ch);
      // A control character is typed only when it comes without a scan code; one from a key of its
      // own is left to the owner, as are 0 and 0xFF.
      const bool typed = (c >= 0x20 && c <= 0xFE) || (scan == 0 && c >= 0x01 && c <= 0x1F);
      if (!typed) return false;
      return TypeChar(ch, false, Before);
    }
  }
  // The case may have shortened the text under the cursor, and CommonEnd builds the selection from
  // CurPos.
  KeepOnText();
  CommonEnd(extend, anchor, Before);
  return true;
}

// ---------------------------------------------------------------- events

template <class TText>
bool TLineEditor<TText>::HandleOwnCommand(TEvent&, const TText&) {
  return false;
}

template <class TText>
void TLineEditor<TText>::HandleMouse(TEvent& E) {
  TPoint m;
  MakeLocal(E.Mouse.Where, m);
  // -1 on the left margin, 1 on the right one, 0 on the text. At width 10 with Margin 1 these are
  // column 0, column 9 and the columns between.
  const int32_t toward = m.X < Margin ? -1 : m.X >= Size.X - Margin ? 1 : 0;
  if (toward != 0 && CanScroll(toward)) {
    do {
      // Tested again on each round, since the text may reach its end while the button is held.
      // Only the view scrolls; the cursor stays at its position.
      if (CanScroll(toward)) {
        FirstPos += toward;
        DrawView();
      }
    } while (MouseEvent(E, evMouseAuto));
  } else if (E.Mouse.Double) {
    SelectAll(true);
  } else {
    // The position of the press stays fixed while the other end of the selection follows the
    // mouse.
    const int32_t anchor = MousePos(E);
    do {
      // Holding the button on a margin scrolls by one for each auto event, so a selection can grow
      // beyond the visible part.
      if (E.What == evMouseAuto) {
        MakeLocal(E.Mouse.Where, m);
        if (m.X < Margin && CanScroll(-1)) --FirstPos;
        else if (m.X >= Size.X - Margin && CanScroll(1)) ++FirstPos;
      }
      CurPos = MousePos(E);
      SelStart = std::min(anchor, CurPos);
      SelEnd = std::max(anchor, CurPos);
      DrawView();
    } while (MouseEvent(E, evMouseMove | evMouseAuto));
  }
  // The mouse does not change the text, so a move is all there is to report.
  Message(Owner, evBroadcast, cmLineMoved, this);
  ClearEvent(E);
}

template <class TText>
void TLineEditor<TText>::HandleEvent(TEvent& E) {
  MapCtrlKeyEvent(E);
  TView::HandleEvent(E);
  if (E.What == evNothing) return;
  // The mark holds for the event being handled only.
  struct MarkScope {
    // A reference to the line's field, so that every return from HandleEvent clears it.
    uint8_t& M;
    ~MarkScope() { M = 0; }
  } scope{Marked};
  // A forwarded key or command works on a line that is not selected; without the mark such a line
  // ignores it.
  Marked = (E.What & (evKeyDown | evCommand)) && E.Message.Reserved == kForwardedKeyMark;
  if (!(State & sfSelected) && !Marked) return;
  // Taken before any handler runs, so that Notify can tell a real change from a mere move.
  const TText before = Data;
  switch (E.What) {
    case evCommand: {
      const uint32_t command = E.Message.Command;
      if (command == cmSelectAllToggle) {
        ClearEvent(E);
        // Drops the selection if it covers the whole text, else selects everything.
        SelectAll(!(SelStart == 0 && SelEnd == Length()));
      } else if (command == cmCopyKey || command == cmCutKey || command == cmPasteKey) {
        ClearEvent(E);
        const uint32_t key = command == cmCopyKey ? os::kbCtrlIns : command == cmCutKey ? kShiftDel : kShiftIns;
        // The clipboard commands come back as keys through HandleEvent. The mark has to go along,
        // or an unselected line would drop the key.
        MessageMarked(this, evKeyDown, key, nullptr, Marked ? uint32_t{kForwardedKeyMark} : 0u);
      } else {
        HandleOwnCommand(E, before);
      }
      break;
    }
    case evMouseDown:
      HandleMouse(E);
      break;
    case evKeyDown:
      if (HandleKey(E, before)) ClearEvent(E);
      break;
    default:
      break;
  }
}

// The bodies of the template are in this source, so these two kinds are the ones other code can
// link with.
template class TLineEditor<String>;
template class TLineEditor<std::string>;

// ---------------------------------------------------------------- the short line

TInputLine::TInputLine(const TRect& Bounds, int32_t AMaxLen) : TLineEditor(Bounds, AMaxLen, 255) {}

TInputLine::TInputLine(LoadTag) : TLineEditor(kLoadTag) {}

void TInputLine::Done(bool Free) {
  UndoCopy.clear();
  // The line owns its validator and frees it; the history button is only referred to.
  FreeAndClear(Validator);
  HistoryButton = nullptr;
  TView::Done(Free);
}

void TInputLine::Load(TStream& S) {
  TView::Load(S);
  LoadPositions(S, 255);
  Data = S.ReadString();
  // The layout options tell whether a validator follows the text. AfterLoading then sets the
  // current one, so a line from a stream without either stores its validator next time.
  if (Options & (ofCurrentLayout | ofOlderLayout)) Validator = S.GetAs<TValidator>();
  AfterLoading();
}

void TInputLine::Store(TStream& S) {
  TView::Store(S);
  StorePositions(S);
  S.WriteString(Data);
  if (Options & (ofCurrentLayout | ofOlderLayout)) S.Put(Validator);
}

uint32_t TInputLine::DataSize() {
  // A validator may have a record format of its own; a size of 0 means it leaves the transfer to
  // the line.
  if (Validator)
    if (const uint32_t n = Validator->Transfer(Data, nullptr, TTransfer::Size)) return n;
  // A length byte and room for MaxLen characters: 81 bytes for a line of 80.
  return static_cast<uint32_t>(MaxLen) + 1;
}

void TInputLine::GetData(void* Rec) {
  if (Validator && Validator->Transfer(Data, Rec, TTransfer::GetData) != 0) return;
  // Clearing first leaves no old bytes behind a shorter text. With MaxLen 10, "abc" gives the
  // length 3, its three characters and seven zeros.
  std::memset(Rec, 0, DataSize());
  std::memcpy(Rec, &Data, Data.size() + 1);
}

void TInputLine::SetData(const void* Rec) {
  if (!Validator || Validator->Transfer(Data, const_cast<void*>(Rec), TTransfer::SetData) == 0)
    std::memcpy(&Data, Rec, static_cast<std::size_t>(MaxLen) + 1);
  // The length byte came from the record and may exceed MaxLen, so the text is cut before it is
  // used.
  TruncStr(Data, MaxLen);
  SelectAll(true);
}

bool TInputLine::DataDiffers(const void* Rec) {
  // With a validator the record need not hold text, so the general comparison does it.
  if (Validator) return TView::DataDiffers(Rec);
  const auto* p = static_cast<const uint8_t*>(Rec);
  // Only the length and the characters count, not the bytes behind them. A length above MaxLen is
  // a difference by itself, and the record is not read further.
  return p[0] > MaxLen || std::string_view(reinterpret_cast<const char*>(p + 1), p[0]) != Data.view();
}

void TInputLine::SetValidator(TValidator* AValidator) {
  FreeObject(Validator);
  // The line takes over the new validator; null leaves it without one.
  Validator = AValidator;
}

bool TInputLine::Valid(uint32_t Command) {
  if (!TView::Valid(Command)) return false;
  if (!Validator || (State & sfDisabled)) return true;
  // cmValid asks only whether the validator itself was set up properly, not about the text.
  if (Command == cmValid) return Validator->Status == 0;
  if (Command == cmCancel) return true;
  bool ok;
  // IsValidInput may alter the text it is given, so it gets a copy.
  String copy = Data;
  if ((Validator->Options & voOnAppend) && CurPos != Length() && !Validator->IsValidInput(copy, true)) {
    Validator->Error();
    ok = false;
  } else {
    ok = Validator->Valid(Data);
  }
  // The refused line is selected, which takes the user to the text to be corrected.
  if (!ok) Select();
  return ok;
}

void TInputLine::SetState(uint32_t AState, bool Enable) {
  // While the completion's list shows, the line keeps the cursor.
  if (AState == sfFocused && !Enable && HistoryButton && HistoryButton->ListOpenedByCompletion()) return;
  TLineEditor::SetState(AState, Enable);
}

bool TInputLine::ShowsCounterIn(TWindow* W) { return TLineEditor::ShowsCounterIn(W) || W->IsPagedDialog(); }

void TInputLine::SaveState() {
  // Without a validator nothing is ever refused, so the copy is spared.
  if (Validator) Saved_ = {Data, CurPos, FirstPos, SelStart, SelEnd};
}

bool TInputLine::CheckValid(bool NoAutoFill) {
  if (!Validator) return true;
  // The validator may fill in characters. They go into the copy and reach the line only if the
  // input is accepted.
  String copy = Data;
  if (!Validator->IsValidInput(copy, NoAutoFill)) {
    // A refused key has no effect at all.
    Data = Saved_.Data;
    CurPos = Saved_.CurPos;
    FirstPos = Saved_.FirstPos;
    SelStart = Saved_.SelStart;
    SelEnd = Saved_.SelEnd;
    return false;
  }
  const int32_t old = Length();
  TruncStr(copy, MaxLen);
  Data = copy;
  // A cursor at the end follows filled-in characters: "12" with the cursor at 2, filled to "12/",
  // puts it at 3. A cursor inside the text stays.
  if (CurPos >= old && Length() > old) CurPos = Length();
  return true;
}

void TInputLine::Assemble() {
  // Dialog 6 runs where the line's dialog runs.
  const bool inApplication = Owner && Owner->Owner && Owner->Owner == Framework.Application;
  TAssemblerRec& rec = Framework.AssemblerRec;
  if (UiSeams.Resources.ExecResourceDialog(kAssemblerDialog, &rec, inApplication) == cmCancel) return;
  const uint8_t mode = rec.Mode == 0 ? 16 : rec.Mode == 1 ? 32 : 64;
  if (AssembleLine(mode, static_cast<uint32_t>(CurPos), rec.Text)) {
    // The machine code goes in as characters in place of the selection, at most the 255 a short
    // line can hold.
    InsertText(std::string_view(reinterpret_cast<const char*>(AsmCode), std::min<uint32_t>(AsmCount, 255)));
    return;
  }
  // The message gets a capital and a period in a copy; AsmMessage stays as it is.
  String error = AsmMessage;
  String text = "\x03";
  if (!error.empty()) error[0] = UpCaseChar(error[0]);
  text += error;
  text += ".";
  ShowMessageBox(text, {}, kErrorOK | kBoxInApplication);
}

bool TInputLine::HandleOwnCommand(TEvent& E, const String& Before) {
  const uint32_t command = E.Message.Command;
  // The command names its line in InfoPtr, so one meant for another line is left alone.
  if (command == cmAssemble && E.Message.InfoPtr == this) {
    ClearEvent(E);
    Assemble();
  } else if (command >= cmQuickDirFirst && command <= cmQuickDirLast) {
    ClearEvent(E);
    String path;
    // The first command of the range asks for directory 0. If there is no path, the text and the
    // selection stay.
    if (UiSeams.Panels.GetQuickDir(static_cast<int32_t>(command - cmQuickDirFirst), path)) InsertText(path);
  } else if (command == cmToggleMasked) {
    ClearEvent(E);
    Options ^= ofMasked;
    DrawView();
    // The text is the same, so the owner hears only cmLineMoved.
    Notify(Before);
  } else {
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the long line

TExtInputLine::TExtInputLine(const TRect& Bounds, int32_t AMaxLen)
    : TLineEditor(Bounds, AMaxLen, std::numeric_limits<int32_t>::max()) {}

TExtInputLine::TExtInputLine(LoadTag) : TLineEditor(kLoadTag) {}

void TExtInputLine::Load(TStream& S) {
  TView::Load(S);
  LoadPositions(S, std::numeric_limits<int32_t>::max());
  Data = S.ReadLongString();
  AfterLoading();
}

void TExtInputLine::Store(TStream& S) {
  TView::Store(S);
  StorePositions(S);
  S.WriteLongString(Data);
}

// The record holds a slot pointing to a string, not the characters, so its size does not depend on
// MaxLen.
uint32_t TExtInputLine::DataSize() { return sizeof(TLongStrSlot); }

void TExtInputLine::GetData(void* Rec) {
  TLongStrSlot slot;
  // Copying the slot out works at any alignment of Rec.
  std::memcpy(&slot, Rec, sizeof slot);
  // The text goes into the string the slot points to. It is cut here because a name completion can
  // leave more than MaxLen characters in the line. A null slot receives nothing.
  if (slot.Text) slot.Text->assign(Data, 0, static_cast<std::size_t>(MaxLen));
}

void TExtInputLine::SetData(const void* Rec) {
  TLongStrSlot slot;
  std::memcpy(&slot, Rec, sizeof slot);
  // A null slot empties the line.
  if (slot.Text) Data.assign(*slot.Text, 0, static_cast<std::size_t>(MaxLen));
  else Data.clear();
  // Unlike the short line, this one keeps its cursor and selection as far as the new text reaches,
  // and sends no broadcast.
  KeepOnText();
  DrawView();
}

int32_t TExtInputLine::GetKind() { return TypeNumber; }

}  // namespace qor
