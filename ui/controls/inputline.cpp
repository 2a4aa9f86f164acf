#include "ui/controls/inputline.h"

#include <algorithm>
#include <cstring>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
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
String SqueezeRuns(std::string_view S, char C) {
  String r;
  for (char c : S)
    if (c != C || r.empty() || r.back() != C) r.push_back(c);
  return r;
}

// Every C removed; with KeepQuoted not between ' and ' or " and ".
String RemoveChars(std::string_view S, char C, bool KeepQuoted) {
  String r;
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

char SecurityChar() { return UiSettings.SecurityChar.empty() ? ' ' : UiSettings.SecurityChar[0]; }

// The dialog that owns V, when V's owner is one.
TWindow* OwnerDialog(const TView* V) {
  return V->Owner && V->Owner->GetKind() == kDialogTypeNumber ? dynamic_cast<TWindow*>(V->Owner) : nullptr;
}

// Text into the dialog's Info with its counter flag raised meanwhile, so
// the dialog's own text is not taken for it.
void SetCounterInfo(TWindow* W, std::string_view Text) {
  if (PStrView(W->Info) == Text) return;
  const uint8_t saved = W->CounterShown;
  W->CounterShown = 1;
  W->SetInfo(Text);
  W->CounterShown = saved;
}

// The line writes its counter into a dialog without an information text
// of its own, and into a paged dialog.
bool ShowsCounterIn(TWindow* W) { return W->OwnInfo.empty() || W->IsPagedDialog(); }

}  // namespace

// ---------------------------------------------------------------- life

TInputLine::TInputLine(const TRect& Bounds, int32_t AMaxLen) : TView(Bounds) {
  State |= sfCursorVis;
  if (UiSettings.InterfaceOptions & kBlockCursorOption) State |= sfCursorIns;
  // A line without area cannot be selected, but it transfers its data.
  Options |= Bounds.Empty() ? (ofCurrentLayout | ofFirstClick) : (ofCurrentLayout | ofFirstClick | ofSelectable);
  MaxLen = std::clamp(AMaxLen, 0, 255);
  Margin = 1;
}

TInputLine::TInputLine(LoadTag) : TView(kLoadTag) {}

void TInputLine::Done(bool Free) {
  DisposeStr(UndoCopy);
  UndoCopy = nullptr;
  FreeAndClear(Validator);
  HistoryButton = nullptr;
  TView::Done(Free);
}

void TInputLine::Load(TStream& S) {
  TView::Load(S);
  // The text and its bounds are outside input: the length stays within
  // 0..255 and the text within the length, before either is used.
  MaxLen = std::clamp(S.ReadNum<int32_t>(), 0, 255);
  CurPos = S.ReadNum<int32_t>();
  FirstPos = S.ReadNum<int32_t>();
  SelStart = S.ReadNum<int32_t>();
  SelEnd = S.ReadNum<int32_t>();
  Data = S.ReadString();
  TruncStr(Data, MaxLen);
  if (Options & (ofCurrentLayout | ofOlderLayout)) Validator = S.GetAs<TValidator>();
  Options |= ofCurrentLayout;
  if (UiSettings.InterfaceOptions & kBlockCursorOption) State |= sfCursorIns;
  else State &= ~sfCursorIns;
  Margin = 1;
  KeepOnText();
}

void TInputLine::Store(TStream& S) {
  TView::Store(S);
  S.WriteNum(MaxLen);
  S.WriteNum(CurPos);
  S.WriteNum(FirstPos);
  S.WriteNum(SelStart);
  S.WriteNum(SelEnd);
  S.WriteString(Data);
  if (Options & (ofCurrentLayout | ofOlderLayout)) S.Put(Validator);
}

// ---------------------------------------------------------------- data

uint32_t TInputLine::DataSize() {
  if (Validator)
    if (const uint32_t n = Validator->Transfer(Data, nullptr, TTransfer::Size)) return n;
  return static_cast<uint32_t>(MaxLen) + 1;
}

void TInputLine::GetData(void* Rec) {
  if (Validator && Validator->Transfer(Data, Rec, TTransfer::GetData) != 0) return;
  std::memset(Rec, 0, DataSize());
  std::memcpy(Rec, &Data, Data.size() + 1);
}

void TInputLine::SetData(const void* Rec) {
  if (!Validator || Validator->Transfer(Data, const_cast<void*>(Rec), TTransfer::SetData) == 0)
    std::memcpy(&Data, Rec, static_cast<std::size_t>(MaxLen) + 1);
  TruncStr(Data, MaxLen);
  SelectAll(true);
}

bool TInputLine::DataDiffers(const void* Rec) {
  if (Validator) return TView::DataDiffers(Rec);
  const auto* p = static_cast<const uint8_t*>(Rec);
  return p[0] > MaxLen || std::string_view(reinterpret_cast<const char*>(p + 1), p[0]) != Data.view();
}

void TInputLine::SetValidator(TValidator* AValidator) {
  FreeObject(Validator);
  Validator = AValidator;
}

void TInputLine::SelectAll(bool Enable) {
  CurPos = FirstPos = SelStart = 0;
  SelEnd = Enable ? Length() : 0;
  DrawView();
  Message(Owner, evBroadcast, cmLineMoved, this);
}

bool TInputLine::Valid(uint32_t Command) {
  if (!TView::Valid(Command)) return false;
  if (!Validator || (State & sfDisabled)) return true;
  if (Command == cmValid) return Validator->Status == 0;
  if (Command == cmCancel) return true;
  bool ok;
  String copy = Data;
  if ((Validator->Options & voOnAppend) && CurPos != Length() && !Validator->IsValidInput(copy, true)) {
    Validator->Error();
    ok = false;
  } else {
    ok = Validator->Valid(Data);
  }
  if (!ok) Select();
  return ok;
}

void TInputLine::SetState(uint32_t AState, bool Enable) {
  // While the completion's list shows, the line keeps the cursor.
  if (AState == sfFocused && !Enable && HistoryButton && HistoryButton->ListOpenedByCompletion()) return;
  TView::SetState(AState, Enable);
  if (AState == sfSelected) {
    SelectAll(Enable);
    // Leaving, the line takes its counter out of the dialog's frame.
    if (TWindow* w = OwnerDialog(this); w && !Enable && ShowsCounterIn(w)) SetCounterInfo(w, "");
  } else if (AState & (sfFocused | sfActive)) {
    DrawView();
  }
}

// ---------------------------------------------------------------- drawing

TPalette TInputLine::GetPalette() { return kInputLinePalette; }

void TInputLine::Draw() {
  if (!Margin) SelStart = SelEnd;
  const auto color = static_cast<uint8_t>(GetColor(Focused() ? 2 : 1));
  const auto arrows = static_cast<uint8_t>(GetColor(4));
  const int32_t room = std::max(Size.X - 2 * Margin, 0);
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), ' ', color, Size.X);
  const int32_t shown = std::clamp(Length() - FirstPos, 0, room);
  if (shown > 0) {
    if (Options & ofMasked) MoveChar(b.Data() + Margin, static_cast<uint8_t>(SecurityChar()), color, shown);
    else MoveBuf(b.Data() + Margin, Data.data() + FirstPos, color, shown);
  }
  if (Margin && Size.X > 0) {
    MoveChar(b.Data() + Size.X - 1, CanScroll(1) ? kRightArrow : ' ', arrows, 1);
    MoveChar(b.Data(), ' ', arrows, 1);
  }
  if ((State & sfSelected) || Marked) {
    if (FirstPos > 0 && Size.X > 0) MoveChar(b.Data(), kLeftArrow, arrows, 1);
    const int32_t l = std::max(SelStart - FirstPos, 0), r = std::min(SelEnd - FirstPos, room);
    if (l < r) FillAttr(b.Data() + Margin + l, r - l, static_cast<uint8_t>(GetColor(3)));
  }
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
  SetCursor(CurPos - FirstPos + Margin, 0);
  ShowCounter();
}

void TInputLine::ShowCounter() {
  if (!(State & sfSelected)) return;
  TWindow* w = OwnerDialog(this);
  if (!w || !ShowsCounterIn(w)) return;
  String text = "(~";
  text += IntToStr(Length());
  text += " : ";
  text += IntToStr(MaxLen);
  text += "~)";
  SetCounterInfo(w, text);
}

// ---------------------------------------------------------------- editing

bool TInputLine::Overwriting() const {
  const bool block = UiSettings.InterfaceOptions & kBlockCursorOption;
  return static_cast<bool>(State & sfCursorIns) != block;
}

void TInputLine::KeepOnText() {
  const int32_t len = Length();
  CurPos = std::clamp(CurPos, 0, len);
  FirstPos = std::clamp(FirstPos, 0, len);
  SelStart = std::clamp(SelStart, 0, len);
  SelEnd = std::clamp(SelEnd, SelStart, len);
}

void TInputLine::DeleteSelect() {
  if (SelStart >= SelEnd) return;
  Data.erase(static_cast<std::size_t>(SelStart), static_cast<std::size_t>(SelEnd - SelStart));
  CurPos = SelEnd = SelStart;
}

bool TInputLine::CanScroll(int32_t Delta) const {
  return Delta < 0 ? FirstPos > 0 : Length() - FirstPos + 2 > Size.X;
}

int32_t TInputLine::MousePos(const TEvent& E) {
  TPoint m;
  MakeLocal(E.Mouse.Where, m);
  return std::clamp(std::max<int32_t>(m.X, Margin) - Margin + FirstPos, 0, Length());
}

bool TInputLine::CheckValid(bool NoAutoFill) {
  if (!Validator) return true;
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
  if (CurPos >= old && Length() > old) CurPos = Length();
  return true;
}

void TInputLine::Notify(const String& Before) {
  Message(Owner, evBroadcast, cmLineMoved, this);
  if (Data != Before) Message(Owner, evBroadcast, cmLineChanged, this);
}

void TInputLine::InsertText(std::string_view S) {
  if (S.empty()) return;
  const String before = Data;
  DeleteSelect();
  SelStart = CurPos;
  SelEnd = CurPos + static_cast<int32_t>(S.size());
  Data.insert(static_cast<std::size_t>(CurPos), S);
  TruncStr(Data, MaxLen);
  FirstPos = std::min(FirstPos, CurPos);
  KeepOnText();
  DrawView();
  Notify(before);
}

void TInputLine::CopyOut(std::string_view Text) {
  if (!Framework.Application) return;
  String text = Text;
  Message(Framework.Application, evCommand, cmClipboardPut, &text);
}

void TInputLine::Assemble() {
  // Dialog 6 runs where the line's dialog runs.
  const bool inApplication = Owner && Owner->Owner && Owner->Owner == Framework.Application;
  TAssemblerRec& rec = Framework.AssemblerRec;
  if (UiSeams.Resources.ExecResourceDialog(kAssemblerDialog, &rec, inApplication) == cmCancel) return;
  const int32_t mode = rec.Mode == 0 ? 0x10 : rec.Mode == 1 ? 0x20 : 0x40;
  std::string code;
  String error;
  if (UiSeams.Viewers.AssembleInstruction(rec.Text, static_cast<uint32_t>(CurPos), mode, code, error)) {
    InsertText(std::string_view(code).substr(0, 255));
    return;
  }
  String text = "\x03";
  if (!error.empty()) error[0] = UpCaseChar(error[0]);
  text += error;
  text += ".";
  ShowMessageBox(text, {}, kErrorOK | kBoxInApplication);
}

void TInputLine::CommonEnd(bool Extend, int32_t Anchor, const String& Before) {
  if (Extend) {
    SelStart = std::min(Anchor, CurPos);
    SelEnd = std::max(Anchor, CurPos);
  } else {
    SelStart = SelEnd = CurPos;
  }
  FirstPos = std::min(FirstPos, CurPos);
  FirstPos = std::max({FirstPos, 0, CurPos - Size.X + 2 * Margin + 1});
  // A full line keeps the cursor on its last character; a line of no
  // length keeps it at 0.
  if (CurPos == MaxLen) CurPos = std::max(MaxLen - 1, 0);
  KeepOnText();
  DrawView();
  Notify(Before);
}

bool TInputLine::TypeChar(char Ch, bool FromModifier, const String& Before) {
  if (Overwriting()) {
    if (CurPos < Length()) Data.erase(static_cast<std::size_t>(CurPos), 1);
  } else {
    DeleteSelect();
  }
  bool ok = CheckValid(true);
  if (ok && Length() < MaxLen) {
    if (!FromModifier && (Options & ofUpperCase)) Ch = UpCaseChar(Ch);
    FirstPos = std::min(FirstPos, CurPos);
    Data.insert(static_cast<std::size_t>(CurPos), std::string_view(&Ch, 1));
    ++CurPos;
  }
  ok = ok && CheckValid(false);
  if (!ok) {
    DrawView();
    return true;
  }
  if (!FromModifier) {
    CommonEnd(false, 0, Before);
    return true;
  }
  FirstPos = std::max(FirstPos, CurPos - Size.X + 2 * Margin);
  SelStart = SelEnd = CurPos;
  KeepOnText();
  DrawView();
  Notify(Before);
  return true;
}

bool TInputLine::HandleKey(TEvent& E, const String& Before) {
  uint32_t code = E.Key.KeyCode;
  if (code == os::kbTab || code == os::kbShiftTab) return false;
  if (code != kAltBack && !Data.empty() && PStrView(UndoCopy) != Data.view()) {
    DisposeStr(UndoCopy);
    UndoCopy = NewStr(Data);
  }
  const auto ch = static_cast<char>(E.Key.CharCode());
  const uint8_t scan = E.Key.ScanCode();
  Saved_ = {Data, CurPos, FirstPos, SelStart, SelEnd};
  // A character made with Ctrl or Alt held (typed on the keypad, say).
  if (scan == 0 && ch != 0 && (E.Key.ShiftByte & (kbCtrlShift | kbAltShift))) return TypeChar(ch, true, Before);

  code = MapCtrlCursorKey(code);
  bool extend = false;
  int32_t anchor = 0;
  if (std::find(std::begin(kExtending), std::end(kExtending), code) != std::end(kExtending)) {
    extend = true;
    anchor = CurPos == SelEnd ? SelStart : SelEnd;
    code &= ~os::kbShiftBits;
  }

  if (UiSeams.Completion.IsNameCompletionKey(E)) {
    int32_t word = CurPos + 1, cursor = CurPos + 1;
    String done = UiSeams.Completion.CompleteFileName(Data, word, cursor);
    TruncStr(done, MaxLen);
    if (done != Data) {
      Data = done;
      SelStart = word - 1;
      SelEnd = cursor - 1;
      CurPos = SelEnd;
      KeepOnText();
    }
    DrawView();
    Notify(Before);
    return true;
  }

  // The characters 0x02 and 0x19 are Ctrl+B and Ctrl+Y unless the
  // character table sends them.
  const bool bare = scan == 0 && (ch == '\x02' || ch == '\x19');
  if (bare && !Framework.CharTableOpen) code = ch == '\x02' ? kCtrlB : kCtrlY;

  const int32_t len = Length();
  for (const TCaseKey& k : kCaseKeys) {
    const bool word = code == KeyCodeOf(k.Key, kCtrl), whole = code == KeyCodeOf(k.Key, kCtrl | kShift);
    if (!word && !whole) continue;
    std::string r;
    ChangeTextCase(r, Data, CurPos + 1, 0, k.Mode, word);
    Data = r;
    TruncStr(Data, MaxLen);
    CommonEnd(extend, anchor, Before);
    return true;
  }
  switch (code) {
    case kAltBack:
      if (UndoCopy) {
        Data = PStrView(UndoCopy);
        TruncStr(Data, MaxLen);
        DisposeStr(UndoCopy);
        UndoCopy = nullptr;
      }
      break;
    case os::kbCtrlEnter:
    case kCtrlShiftEnter:
      // Only a key that came twice quickly.
      if (E.Key.Double) InsertText(TrimView(CurrentDateOrTimeStr(code == kCtrlShiftEnter)));
      return true;
    case kCtrlKpDivide:
    case kCtrlShiftKpDivide:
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
    case kCtrlQ: Data.resize(static_cast<std::size_t>(CurPos)); break;
    case kCtrlT:
      if (CurPos < len) DeleteWord(nullptr, &Data, CurPos, {}, nullptr, 2);
      break;
    case kCtrlBack:
      if (CurPos > 0) DeleteWord(nullptr, &Data, CurPos, {}, nullptr, 0);
      break;
    case kAltF12: {
      const std::string shown = XlatRusToLatKeys(Data.view().substr(static_cast<std::size_t>(SelStart),
                                                                  static_cast<std::size_t>(SelEnd - SelStart)));
      String text = Data.view().substr(0, static_cast<std::size_t>(SelStart));
      text += shown;
      text += Data.view().substr(static_cast<std::size_t>(SelEnd));
      Data = text;
      TruncStr(Data, MaxLen);
      SelEnd = SelStart + static_cast<int32_t>(shown.size());
      KeepOnText();
      DrawView();
      Notify(Before);
      return true;
    }
    case os::kbCtrlIns:
      if (!(Options & ofMasked))
        CopyOut(SelStart < SelEnd ? Data.view().substr(static_cast<std::size_t>(SelStart),
                                                       static_cast<std::size_t>(SelEnd - SelStart))
                                  : Data.view());
      return true;
    case kShiftDel:
      if (!(Options & ofMasked) && SelStart < SelEnd)
        CopyOut(Data.view().substr(static_cast<std::size_t>(SelStart), static_cast<std::size_t>(SelEnd - SelStart)));
      DeleteSelect();
      KeepOnText();
      DrawView();
      Notify(Before);
      return true;
    case kAltShift0:
      if (Framework.Application) Message(Framework.Application, evCommand, cmQuickDirMenu, nullptr);
      break;
    case kShiftIns: {
      String text;
      if (Framework.Application) Message(Framework.Application, evCommand, cmClipboardGet, &text);
      InsertText(text);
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
      if (CurPos > 0) {
        Data.erase(static_cast<std::size_t>(CurPos - 1), 1);
        --CurPos;
        if (FirstPos > 0) --FirstPos;
        if (!CheckValid(true)) {
          DrawView();
          return true;
        }
      }
      break;
    case kCtrlDel:
      DeleteSelect();
      break;
    case os::kbDel:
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
      if (!Data.empty()) Data.clear();
      else Data = PStrView(UndoCopy);
      TruncStr(Data, MaxLen);
      CurPos = 0;
      break;
    case os::kbCtrlLeft: {
      int32_t p = CurPos;
      while (p > 0 && IsDelimiter(Data[static_cast<std::size_t>(p - 1)])) --p;
      while (p > 0 && !IsDelimiter(Data[static_cast<std::size_t>(p - 1)])) --p;
      CurPos = p;
      break;
    }
    case os::kbCtrlRight: {
      int32_t p = CurPos;
      while (p < len && !IsDelimiter(Data[static_cast<std::size_t>(p)])) ++p;
      while (p < len && IsDelimiter(Data[static_cast<std::size_t>(p)])) ++p;
      CurPos = p;
      break;
    }
    default: {
      if (const char digit = AltDigitChar(code); digit >= '1' && digit <= '9') {
        if (Framework.Desktop)
          Message(Framework.Desktop, evCommand, cmQuickDirFirst + static_cast<uint32_t>(digit - '1'), nullptr);
        break;
      }
      const auto c = static_cast<uint8_t>(ch);
      const bool typed = (c >= 0x20 && c <= 0xFE) || (scan == 0 && c >= 0x01 && c <= 0x1F);
      if (!typed) return false;
      return TypeChar(ch, false, Before);
    }
  }
  KeepOnText();
  CommonEnd(extend, anchor, Before);
  return true;
}

// ---------------------------------------------------------------- events

void TInputLine::HandleEvent(TEvent& E) {
  MapCtrlKeyEvent(E);
  TView::HandleEvent(E);
  if (E.What == evNothing) return;
  // The mark holds for the event being handled only.
  struct MarkScope {
    uint8_t& M;
    ~MarkScope() { M = 0; }
  } scope{Marked};
  Marked = (E.What & (evKeyDown | evCommand)) && E.Message.Reserved == kForwardedKeyMark;
  if (!(State & sfSelected) && !Marked) return;
  const String before = Data;
  switch (E.What) {
    case evCommand: {
      const uint32_t command = E.Message.Command;
      const uint32_t mark = Marked ? uint32_t{kForwardedKeyMark} : 0u;
      if (command == cmAssemble && E.Message.InfoPtr == this) {
        ClearEvent(E);
        Assemble();
      } else if (command == cmSelectAllToggle) {
        ClearEvent(E);
        SelectAll(!(SelStart == 0 && SelEnd == Length()));
      } else if (command == cmCopyKey || command == cmCutKey || command == cmPasteKey) {
        ClearEvent(E);
        const uint32_t key = command == cmCopyKey ? os::kbCtrlIns : command == cmCutKey ? kShiftDel : kShiftIns;
        MessageMarked(this, evKeyDown, key, nullptr, mark);
      } else if (command >= cmQuickDirFirst && command <= cmQuickDirLast) {
        ClearEvent(E);
        String path;
        if (UiSeams.Panels.GetQuickDir(static_cast<int32_t>(command - cmQuickDirFirst), path)) InsertText(path);
      } else if (command == cmToggleMasked) {
        ClearEvent(E);
        Options ^= ofMasked;
        DrawView();
        Notify(before);
      }
      break;
    }
    case evMouseDown: {
      TPoint m;
      MakeLocal(E.Mouse.Where, m);
      const int32_t toward = m.X < Margin ? -1 : m.X >= Size.X - Margin ? 1 : 0;
      if (toward != 0 && CanScroll(toward)) {
        do {
          if (CanScroll(toward)) {
            FirstPos += toward;
            DrawView();
          }
        } while (MouseEvent(E, evMouseAuto));
      } else if (E.Mouse.Double) {
        SelectAll(true);
      } else {
        const int32_t anchor = MousePos(E);
        do {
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
      Message(Owner, evBroadcast, cmLineMoved, this);
      ClearEvent(E);
      break;
    }
    case evKeyDown:
      if (HandleKey(E, before)) ClearEvent(E);
      break;
    default:
      break;
  }
}

}  // namespace qor
