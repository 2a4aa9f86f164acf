/*
 * Edits text through a mask and converts it for number records. The typed characters live in Data
 * without the mask's literals. ApplyMask lays them back into the mask for drawing and for the
 * dialog record, and SetData picks them out again. Keys pass from the most derived HandleEvent
 * down to HandleKey, and EndKey then scrolls and redraws. CurPos counts in the mask and DataPos in
 * Data, so code that moves one must move the other. The number lines read Data through GetValue,
 * which leaves its error position in ValError for the range check.
 */
#include "ui/controls/masklines.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/controls/statictext.h"
#include "ui/keys/keyconv.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

using os::KeyCodeOf;
using os::PcKey;

constexpr std::string_view kPlaceholders = "9#@&XULaul";
constexpr char kRightArrow = '\x10', kLeftArrow = '\x11';

// The shifted editing keys carry codes of their own, so HandleKey lists them beside the plain ones
// and treats both alike.
constexpr uint32_t kShiftHome = KeyCodeOf(PcKey::Home, os::kModShift);
constexpr uint32_t kShiftEnd = KeyCodeOf(PcKey::End, os::kModShift);
constexpr uint32_t kShiftBack = KeyCodeOf(PcKey::Backspace, os::kModShift);
constexpr uint32_t kShiftDel = KeyCodeOf(PcKey::Delete, os::kModShift);
constexpr uint32_t kShiftIns = KeyCodeOf(PcKey::Insert, os::kModShift);
constexpr uint32_t kCtrlY = KeyCodeOf(PcKey::Y, os::kModCtrl);
static_assert(kShiftBack == 0x30E08 && kShiftIns == 0x35200 && kCtrlY == 0x41519);

// "В поле \"" and "\" должны быть данные!" in code page 866.
constexpr std::string_view kRequiredHead = "\x82 \xAF\xAE\xAB\xA5 \"";
constexpr std::string_view kRequiredTail = "\" \xA4\xAE\xAB\xA6\xAD\xEB \xA1\xEB\xE2\xEC \xA4\xA0\xAD\xAD\xEB\xA5!";

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsLatin(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
// Returns -1 for a character that is no hexadecimal digit; both Accepts and ValLong rely on that
// value.
int32_t HexValue(char C) {
  if (IsDigit(C)) return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// Signed, so it mixes with the int32_t positions without unsigned wrap-around.
int32_t Len(const String& S) { return static_cast<int32_t>(S.size()); }

// S as a signed 32-bit number, leading blanks skipped, a sign, "$" for
// hexadecimal (its eight digits are the value's bits); Code := the 1-based
// position where the conversion failed, 0 when it did not.
int32_t ValLong(std::string_view S, int32_t& Code) {
  std::size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  bool negative = false;
  if (i < S.size() && (S[i] == '-' || S[i] == '+')) negative = S[i++] == '-';
  const bool hex = i < S.size() && S[i] == '$';
  if (hex) ++i;
  const std::size_t first = i;
  int64_t v = 0;
  for (; i < S.size(); ++i) {
    const int32_t d = hex ? HexValue(S[i]) : IsDigit(S[i]) ? S[i] - '0' : -1;
    if (d < 0) break;
    v = v * (hex ? 16 : 10) + d;
    // Stopping at the limit keeps v far below 64-bit overflow before the next multiplication. It
    // also leaves i on the digit that went too far: "99999999999" stops at its tenth digit, so
    // Code is 10.
    if (v > (hex ? int64_t{0xFFFFFFFF} : int64_t{0x80000000})) break;
  }
  // i == first catches an empty text and a lone sign or "$"; i < S.size() catches a wrong
  // character or a number that is too large. For "-" i is 1, so Code is 2.
  if (i == first || i < S.size()) {
    Code = static_cast<int32_t>(i) + 1;
    return 0;
  }
  // Eight hexadecimal digits are taken as a bit pattern: "$FFFFFFFF" gives -1.
  if (hex) v = static_cast<int32_t>(static_cast<uint32_t>(v));
  if (negative) v = -v;
  // The loop lets 2147483648 through so that "-2147483648" converts. Without the minus sign it
  // does not fit and is refused here, with Code 10, the length of the text.
  if (!hex && v > 0x7FFFFFFF) {
    Code = static_cast<int32_t>(S.size());
    return 0;
  }
  Code = 0;
  return static_cast<int32_t>(v);
}

// S as a real number (leading blanks, a sign, digits with a point and an
// exponent); Code as above.
double ValReal(std::string_view S, int32_t& Code) {
  std::size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < S.size() && (S[i] == '-' || S[i] == '+')) ++i;
  // from_chars would also take words such as "inf" and "nan"; asking for a digit or a point first
  // keeps them out.
  if (i >= S.size() || !(IsDigit(S[i]) || S[i] == '.')) {
    Code = static_cast<int32_t>(i) + 1;
    return 0.0;
  }
  std::size_t from = start;
  // from_chars understands a leading "-" but not "+", so a plus sign is stepped over.
  if (S[start] == '+') ++from;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(S.data() + from, S.data() + S.size(), v, std::chars_format::general);
  const auto used = static_cast<std::size_t>(end - S.data());
  // Characters left over are an error too: "1.5x" uses three characters, so Code is 4. When
  // from_chars itself fails, Code points at the first character after the sign.
  if (ec != std::errc() || used < S.size()) {
    Code = static_cast<int32_t>(ec != std::errc() ? i : used) + 1;
    return 0.0;
  }
  Code = 0;
  return v;
}

// V with Decimals decimals, no blanks.
String FixedText(double V, int32_t Decimals) {
  // The first call only measures. The buffer gets one byte more for the terminating zero, which
  // the returned text leaves out.
  const int n = std::snprintf(nullptr, 0, "%.*f", Decimals, V);
  if (n <= 0) return String();
  std::vector<char> buf(static_cast<std::size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), "%.*f", Decimals, V);
  return String(std::string_view(buf.data(), static_cast<std::size_t>(n)));
}

}  // namespace

// ---------------------------------------------------------------- the mask line

bool TMaskInputLine::IsPlaceholder(char P) { return P != 0 && kPlaceholders.find(P) != std::string_view::npos; }

// May change C to the case the placeholder asks for, so callers must insert the changed character
// and not the key's own. Control characters are refused for every placeholder, "X" included.
bool TMaskInputLine::Accepts(char P, char& C) {
  if (static_cast<uint8_t>(C) < 0x20) return false;
  switch (P) {
    case '9': return IsDigit(C);
    case '#': return IsDigit(C) || C == '-';
    case '@': return IsDigit(C) || C == ' ';
    case '&': return HexValue(C) >= 0 || C == '$';
    case 'X': return true;
    case 'U': C = UpCaseChar(C); return true;
    case 'L': C = LoCaseChar(C); return true;
    case 'a':
    case 'u':
    case 'l': {
      // Works on a copy, so a refused character comes back to the caller unchanged.
      const char c = P == 'u' ? UpCaseChar(C) : P == 'l' ? LoCaseChar(C) : C;
      if (c != ' ' && !IsDigit(c) && !IsLatin(c)) return false;
      C = c;
      return true;
    }
    default: return false;
  }
}

TMaskInputLine::TMaskInputLine(const TRect& Bounds, int32_t AMaxLen, std::string_view AMask)
    : TInputLine(Bounds, AMaxLen) {
  // The tags' broadcasts, and the spin button's for the spin line.
  EventMask |= evBroadcast;
  // At most 255 characters are kept, so that a length fits the single length byte of the dialog
  // record.
  Mask = NewStr(AMask.substr(0, 255));
  FirstSlot = NextSlot(0);
  CurPos = FirstSlot;
  FirstPos = SelStart = SelEnd = 1;
  // Gives 1 when the mask has a placeholder and 0 when it has none.
  DataPos = SlotIndex(CurPos);
}

TMaskInputLine::TMaskInputLine(LoadTag) : TInputLine(kLoadTag) {}

// Mask is owned and freed here; Link belongs to someone else and is just forgotten.
void TMaskInputLine::Done(bool Free) {
  DisposeStr(Mask);
  Mask = nullptr;
  Link = nullptr;
  TInputLine::Done(Free);
}

// The reads must keep the order and widths of Store, or everything after the first difference is
// misread. The clamping comes last because it needs both Mask and the Data that TInputLine::Load
// has read.
void TMaskInputLine::Load(TStream& S) {
  TInputLine::Load(S);
  PadChar = static_cast<char>(S.ReadNum<uint8_t>());
  DataPos = S.ReadNum<uint8_t>();
  FirstSlot = S.ReadNum<uint8_t>();
  Mask = S.ReadStr();
  Tag = S.ReadNum<uint8_t>();
  GetPeerViewPtr(S, Link);
  MaskOptions = S.ReadNum<uint32_t>();
  // The stored positions count in the mask: the cursor starts on the first
  // placeholder, within the mask and the text.
  FirstSlot = std::clamp(FirstSlot, 1, MaskLength() + 1);
  DataPos = std::clamp(DataPos, 0, Len(Data) + 1);
  CurPos = FirstSlot;
  FirstPos = SelStart = SelEnd = 1;
}

void TMaskInputLine::Store(TStream& S) {
  TInputLine::Store(S);
  S.WriteNum(static_cast<uint8_t>(PadChar));
  // The positions go out as single bytes, and the clamp prevents wrapping: a mask of 255 literals
  // has FirstSlot 256, which is written as 255 and not as 0.
  S.WriteNum(static_cast<uint8_t>(std::clamp(DataPos, 0, 255)));
  S.WriteNum(static_cast<uint8_t>(std::clamp(FirstSlot, 0, 255)));
  S.WriteStr(Mask);
  S.WriteNum(static_cast<uint8_t>(Tag));
  PutPeerViewPtr(S, Link);
  S.WriteNum(MaskOptions);
}

int32_t TMaskInputLine::MaskLength() const { return static_cast<int32_t>(PStrView(Mask).size()); }

char TMaskInputLine::MaskAt(int32_t P) const {
  const std::string_view m = PStrView(Mask);
  return P >= 1 && P <= static_cast<int32_t>(m.size()) ? m[static_cast<std::size_t>(P - 1)] : '\0';
}

// In the mask "99-99" the third placeholder stands at position 4, so SlotPos(3) is 4.
int32_t TMaskInputLine::SlotPos(int32_t N) const {
  if (N <= 0) return 0;
  const int32_t len = MaskLength();
  for (int32_t i = 1, k = 0; i <= len; ++i)
    if (IsPlaceholder(MaskAt(i)) && ++k == N) return i;
  return len;
}

// The reverse of SlotPos on a placeholder: in "99-99" SlotIndex(4) is 3. On a literal it gives the
// number of the placeholder before it, so SlotIndex(3) is 2. P may lie past the mask; the count
// stops at its end.
int32_t TMaskInputLine::SlotIndex(int32_t P) const {
  int32_t k = 0;
  for (int32_t i = 1; i <= std::min(P, MaskLength()); ++i) k += IsPlaceholder(MaskAt(i));
  return k;
}

// P may be 0 or negative, and the search then starts at position 1. The result for no further
// placeholder, one past the mask, is where the cursor rests behind a full text; MaskAt gives 0
// there, so nothing can be typed.
int32_t TMaskInputLine::NextSlot(int32_t P) {
  const int32_t len = MaskLength();
  for (int32_t i = std::max(P + 1, 1); i <= len; ++i)
    if (IsPlaceholder(MaskAt(i))) return i;
  return len + 1;
}

int32_t TMaskInputLine::PrevSlot(int32_t P) {
  for (int32_t i = std::min(P - 1, MaskLength()); i >= 1; --i)
    if (IsPlaceholder(MaskAt(i))) return i;
  return P;
}

int32_t TMaskInputLine::FirstSlotPos() { return FirstSlot; }

int32_t TMaskInputLine::GetTag() { return Tag; }

bool TMaskInputLine::IsEmpty() { return IsBlankStr(Data); }

// The cast yields null both for a missing Link and for one that is not a static text, and either
// way the name is empty.
String TMaskInputLine::GetFieldName() {
  auto* text = dynamic_cast<TStaticText*>(Link);
  if (!text) return String();
  String s = text->GetText();
  DelCharsInSet(s, TCharSet{'~'});
  return s;
}

void TMaskInputLine::SetMaskOption(bool Enable, uint32_t Bits) {
  // A password line is a masked line: no history keeps its text.
  if (Bits & moPassword) Options = Enable ? Options | ofMasked : Options & ~ofMasked;
  if (!Enable) {
    // Switching options off leaves ofValidate as it is; switching moRequired or moValidated on
    // sets it.
    MaskOptions &= ~Bits;
    return;
  }
  MaskOptions |= Bits;
  if (Bits & (moRequired | moValidated)) Options |= ofValidate;
}

// Literals are copied whether or not Data reaches them, and placeholders beyond the end of Data
// show PadChar. With mask "99-99", Data "123" and a blank PadChar the result is "12-3 ". Without
// Formatting the text is exactly as long as the mask, so a character's index follows from its mask
// position.
String TMaskInputLine::ApplyMask(bool Formatting) {
  String s;
  std::size_t k = 0;
  for (int32_t i = 1; i <= MaskLength(); ++i) {
    const char c = MaskAt(i);
    if (!IsPlaceholder(c)) s += c;
    else if (k < Data.size()) s += (MaskOptions & moPassword) ? '*' : Data[k++];
    else s += PadChar;
  }
  if (!Formatting) return s;
  // When several alignment options are set, right goes before left and left before trimmed.
  // Right-aligned with MaxLen 6, "12-3 " becomes "  12-3".
  if (MaskOptions & moRightAligned) {
    TrimCharVar(s, PadChar);
    PadLeftChVar(s, MaxLen, PadChar);
  } else if (MaskOptions & moLeftAligned) {
    TrimCharVar(s, PadChar);
    PadRightChVar(s, MaxLen, PadChar);
  } else if (MaskOptions & moTrimmed) {
    TrimCharVar(s, PadChar);
  } else {
    PadRightChVar(s, MaxLen, PadChar);
  }
  return s;
}

// One length byte and a character for each mask position; GetData and SetData use this layout.
uint32_t TMaskInputLine::DataSize() { return static_cast<uint32_t>(MaskLength()) + 1; }

void TMaskInputLine::GetData(void* Rec) {
  const uint32_t options = MaskOptions;
  // The record must receive the real characters, so the password option is lifted while ApplyMask
  // runs and then put back.
  MaskOptions &= ~moPassword;
  const String s = ApplyMask(true);
  MaskOptions = options;
  // Padded beyond the mask, the text would not fit the record.
  const auto n = std::min<std::size_t>(s.size(), DataSize() - 1);
  auto* p = static_cast<uint8_t*>(Rec);
  // The whole record is cleared first, so the bytes behind a short text are zero and do not keep
  // what the record held before.
  std::memset(p, 0, DataSize());
  p[0] = static_cast<uint8_t>(n);
  std::memcpy(p + 1, s.data(), n);
}

// Characters are taken by position: those standing at literals are skipped without being compared.
// With mask "99-99" the record text "12-34" leaves "1234" in Data.
void TMaskInputLine::SetData(const void* Rec) {
  const auto* p = static_cast<const uint8_t*>(Rec);
  // The record's text goes no further than the record and the mask.
  const int32_t n = std::min({static_cast<int32_t>(p[0]), static_cast<int32_t>(DataSize()) - 1, MaskLength()});
  String typed;
  for (int32_t i = 1; i <= n; ++i)
    if (IsPlaceholder(MaskAt(i))) typed += static_cast<char>(p[i]);
  Data = TrimChar(typed, PadChar);
  TruncStr(Data, MaxLen);
  ResetPosition(true);
}

// Goes straight to TView, passing over whatever TInputLine does for this call.
bool TMaskInputLine::DataDiffers(const void* Rec) { return TView::DataDiffers(Rec); }

// Puts the cursor on the first placeholder and scrolls back to the start. With SelectAll the
// selection spans the mask, literals included; an empty text gets none.
void TMaskInputLine::ResetPosition(bool SelectAll) {
  CurPos = FirstSlotPos();
  // (A stored first slot may lie past the text.)
  DataPos = std::min(SlotIndex(CurPos), Len(Data) + 1);
  FirstPos = 1;
  SelStart = 1;
  SelEnd = SelectAll && !Data.empty() ? MaskLength() : 1;
  DrawView();
}

void TMaskInputLine::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  // Becoming selected, or having the window become active around a selected line, marks the whole
  // text; the opposite change drops the mark. Both return the cursor to the start. Otherwise, a
  // change of sfDisabled is passed on to the label, so the two look alike.
  if (AState == sfSelected || (AState == sfActive && (State & sfSelected))) ResetPosition(Enable);
  else if ((AState & sfDisabled) && Link) Link->SetState(sfDisabled, Enable);
}

// Message gives a non-null result when some view has answered. The broadcast carries a pointer to
// a local copy, so a receiver may alter the text without changing Reason, but must not keep the
// pointer after the call.
void TMaskInputLine::ReportRefusal(const String& Reason, bool SelectFirst) {
  if (SelectFirst) Select();
  String text = Reason;
  const bool answered = Message(Owner, evBroadcast, cmMaskLineError, &text) != nullptr;
  if (!SelectFirst) Select();
  if (!answered) ShowMessageBox(Reason, {}, kErrorOK);
}

bool TMaskInputLine::Valid(uint32_t Command) {
  // cmValid and cmCancel skip the check, so a dialog can be cancelled while a required line is
  // still empty.
  if (Command != cmValid && Command != cmCancel && (MaskOptions & moRequired) && IsEmpty()) {
    String text = kRequiredHead;
    text += GetFieldName();
    text += kRequiredTail;
    ReportRefusal(text, false);
    return false;
  }
  return TInputLine::Valid(Command);
}

// ---------------------------------------------------------------- drawing

bool TMaskInputLine::CanScroll(bool Left) const {
  if (MaskOptions & moRightAligned) return false;
  // Two columns are kept for the arrows, leaving Size.X - 2 for text. With Size.X 10 and a mask of
  // 12, FirstPos 1 has 8 < 12, so the line can scroll right; from FirstPos 5 on it cannot.
  return Left ? FirstPos > 1 : Size.X - 2 < MaskLength() - FirstPos + 1;
}

void TMaskInputLine::Draw() {
  const bool selected = State & sfSelected;
  // A selected line is drawn without alignment, because cursor and selection are mask positions
  // and padding would shift the text away from them.
  const String s = ApplyMask(!selected);
  const auto color = static_cast<uint8_t>(GetColor((State & sfFocused) ? 2 : 1));
  const auto arrows = static_cast<uint8_t>(GetColor(4));
  const int32_t first = std::max(FirstPos, 1);
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), ' ', color, Size.X);
  const int32_t shown = std::clamp(Len(s) - (first - 1), 0, std::max(Size.X - 2, 0));
  // Text begins in column 1, so mask position P is drawn in column P - first + 1. The selection
  // and the cursor below use the same formula.
  if (shown > 0) MoveBuf(b.Data() + 1, s.data() + (first - 1), color, shown);
  if (Size.X > 0 && CanScroll(false)) MoveChar(b.Data() + Size.X - 1, kRightArrow, arrows, 1);
  if (selected) {
    if (Size.X > 0 && CanScroll(true)) MoveChar(b.Data(), kLeftArrow, arrows, 1);
    const int32_t a = std::max(SelStart - first + 1, 1), z = std::min(SelEnd - first + 1, Size.X - 1);
    if (a < z) FillAttr(b.Data() + a, z - a + 1, static_cast<uint8_t>(GetColor(3)));
  }
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
  SetCursor(CurPos - first + 1, 0);
}

// ---------------------------------------------------------------- editing

void TMaskInputLine::DeleteAt(int32_t P) {
  if (P >= 1 && P <= Len(Data)) Data.erase(static_cast<std::size_t>(P - 1), 1);
}

void TMaskInputLine::DeleteSelection() {
  if (SelStart == SelEnd) {
    // With no selection, a number line loses its leading zeros, so typing 5 over "0" gives "5" and
    // not "05". DataPos is not adjusted here; InsertChar clamps the place of insertion for that
    // reason.
    if (ReplacesZero()) {
      std::size_t n = 0;
      while (n < Data.size() && Data[n] == '0') ++n;
      Data.erase(0, n);
    }
    return;
  }
  // The selection's mask positions become data positions, cut to the text. With mask "99-99", Data
  // "1234" and selection 2 to 4, characters 2 to 3 go and "14" remains, with the cursor on the
  // second placeholder.
  const int32_t from = std::max(SlotIndex(SelStart), 1), to = std::min(SlotIndex(SelEnd), Len(Data));
  if (from <= to) Data.erase(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  DataPos = std::max(SlotIndex(SelStart), 1);
  CurPos = SlotPos(DataPos);
}

void TMaskInputLine::InsertChar(char Ch) {
  // With sfCursorIns set the character under the cursor is replaced; otherwise the selection is
  // removed first. Either must happen before the length test, or a full line could not be
  // overtyped.
  if (State & sfCursorIns) DeleteAt(DataPos);
  else DeleteSelection();
  if (Len(Data) >= MaxLen) return;
  FirstPos = std::min(FirstPos, CurPos);
  const int32_t at = std::clamp(DataPos - 1, 0, Len(Data));
  Data.insert(static_cast<std::size_t>(at), std::string_view(&Ch, 1));
  if (DataPos <= MaxLen) {
    ++DataPos;
    // NextSlot steps over literals: in "99-99" typing at position 2 moves CurPos to 4 while
    // DataPos goes from 2 to 3.
    CurPos = NextSlot(CurPos);
  }
}

void TMaskInputLine::EndKey(TEvent& E) {
  // A key drops the selection, so this must run after HandleKey, which still needs it for deleting
  // and inserting.
  SelStart = SelEnd = 1;
  // A right-aligned line never scrolls.
  if (MaskOptions & moRightAligned) {
    FirstPos = 1;
  } else {
    if (CurPos < FirstPos) FirstPos = CurPos == FirstSlotPos() ? 1 : CurPos;
    // Scrolls just far enough for the cursor to stay in the view: with Size.X 10 and CurPos 12,
    // FirstPos becomes at least 4.
    FirstPos = std::max({FirstPos, CurPos - Size.X + 2, 1});
  }
  DrawView();
  ClearEvent(E);
}

bool TMaskInputLine::HandleKey(uint32_t Code, char Ch) {
  const int32_t len = Len(Data);
  switch (Code) {
    case os::kbLeft:
    case os::kbShiftLeft:
      if (DataPos > 1) {
        --DataPos;
        CurPos = PrevSlot(CurPos);
      }
      return true;
    case os::kbRight:
    case os::kbShiftRight:
      if (DataPos <= len && DataPos <= MaxLen) {
        ++DataPos;
        CurPos = NextSlot(CurPos);
      }
      return true;
    case os::kbHome:
    case kShiftHome:
      DataPos = 1;
      CurPos = FirstSlotPos();
      return true;
    case os::kbEnd:
    case kShiftEnd:
      // For an empty text SlotPos(0) is 0, and NextSlot(0) then finds the first placeholder.
      CurPos = NextSlot(SlotPos(len));
      DataPos = len + 1;
      return true;
    case os::kbBack:
    case kShiftBack:
      if (DataPos > 1) {
        // The cursor steps back first, so DeleteAt removes the character that stood before it.
        --DataPos;
        CurPos = PrevSlot(CurPos);
        DeleteAt(DataPos);
        if (FirstPos > 1) --FirstPos;
      }
      return true;
    case os::kbDel:
    case kShiftDel:
      if (SelStart == SelEnd) DeleteAt(DataPos);
      else DeleteSelection();
      return true;
    case os::kbIns:
    case kShiftIns:
      SetState(sfCursorIns, !(State & sfCursorIns));
      return true;
    default:
      break;
  }
  if (Code == kCtrlY || Ch == '\x19') {
    Data.clear();
    DataPos = 1;
    CurPos = FirstSlotPos();
    return true;
  }
  // Remaining control characters are left to others: false keeps the event uncleared.
  if (static_cast<uint8_t>(Ch) < 0x20) return false;
  char c = Ch;
  const char p = MaskAt(CurPos);
  if (IsPlaceholder(p) && Accepts(p, c)) InsertChar(c);
  // A printable character counts as handled even when the mask refuses it, so it does not travel
  // on to other views.
  return true;
}

// ---------------------------------------------------------------- the mouse

int32_t TMaskInputLine::MousePos(const TEvent& E) {
  TPoint m;
  MakeLocal(E.Mouse.Where, m);
  int32_t p = FirstSlotPos();
  // Column 1 shows position FirstPos. The result is held to the last filled placeholder, so a
  // click behind the text lands on its last character.
  if (!Data.empty()) p = std::clamp(std::max(m.X, 1) + FirstPos - 1, 1, std::max(SlotPos(Len(Data)), 1));
  if (!IsPlaceholder(MaskAt(p))) {
    // On a literal the next placeholder is taken, or the one before when none follows.
    p = NextSlot(p);
    if (!IsPlaceholder(MaskAt(p))) p = PrevSlot(p);
  }
  return p;
}

// View, cursor and data position move by one step together, so the cursor keeps up with the
// scrolled text.
void TMaskInputLine::ScrollStep(bool Left) {
  if (!CanScroll(Left)) return;
  const int32_t step = Left ? -1 : 1;
  DataPos = std::clamp(DataPos + step, 1, Len(Data) + 1);
  FirstPos += step;
  CurPos = Left ? PrevSlot(CurPos) : NextSlot(CurPos);
}

void TMaskInputLine::HandleMouse(TEvent& E) {
  auto inMargin = [this](const TEvent& Ev, bool& Left) {
    TPoint m;
    MakeLocal(Ev.Mouse.Where, m);
    Left = m.X < 1;
    return Left || m.X >= Size.X - 1;
  };
  bool left = false;
  // A press in an arrow column scrolls for as long as the button is held; a double click marks
  // everything; any other press starts a drag.
  if (inMargin(E, left)) {
    do {
      ScrollStep(left);
      DrawView();
    } while (MouseEvent(E, evMouseAuto));
  } else if (E.Mouse.Double) {
    ResetPosition(true);
  } else {
    // The anchor stays put while CurPos follows the mouse, and sorting the two keeps SelStart <=
    // SelEnd when dragging left. A click without movement leaves them equal, which means no
    // selection.
    const int32_t anchor = MousePos(E);
    do {
      if (E.What == evMouseAuto && inMargin(E, left)) {
        ScrollStep(left);
      } else {
        CurPos = MousePos(E);
        DataPos = SlotIndex(CurPos);
      }
      SelStart = std::min(anchor, CurPos);
      SelEnd = std::max(anchor, CurPos);
      DrawView();
    } while (MouseEvent(E, evMouseMove | evMouseAuto));
  }
  ClearEvent(E);
}

void TMaskInputLine::HandleEvent(TEvent& E) {
  // Calls TView directly, so TInputLine's own handling of keys and mouse does not run beside
  // HandleKey and HandleMouse.
  TView::HandleEvent(E);
  switch (E.What) {
    case evMouseDown:
      if (State & sfSelected) HandleMouse(E);
      else ClearEvent(E);
      break;
    case evKeyDown:
      if (HandleKey(MapCtrlCursorKey(E.Key.KeyCode), static_cast<char>(E.Key.CharCode()))) EndKey(E);
      break;
    case evBroadcast:
      // Any masked line that gets cmSetMaskTag takes the tag, while cmFindMaskTag is answered only
      // by a line whose tag matches. Clearing the event is the answer.
      if (E.Message.Command == cmSetMaskTag) {
        Tag = E.Message.InfoInt;
        ClearEvent(E);
      } else if (E.Message.Command == cmFindMaskTag && E.Message.InfoInt == Tag) {
        ClearEvent(E);
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- the number lines

void TNumericInputLine::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown && E.Key.CharCode() >= 0x20) {
    char c = static_cast<char>(E.Key.CharCode());
    const char p = MaskAt(CurPos);
    // Refuses printable keys at placeholders other than these three, and behind the end of the
    // mask, where MaskAt gives 0. The key is used up either way.
    if ((p != '9' && p != '#' && p != '&') || !Accepts(p, c)) {
      ClearEvent(E);
      return;
    }
    // A sign or "$" toggles at the front of a text.
    if ((c == '-' || c == '$') && !Data.empty()) {
      if (Data[0] == c) {
        Data.erase(0, 1);
        CurPos = PrevSlot(CurPos);
      } else if (Len(Data) < MaxLen) {
        Data.insert(0, std::string_view(&c, 1));
        CurPos = NextSlot(CurPos);
      }
      DataPos = SlotIndex(CurPos);
      DrawView();
      ClearEvent(E);
      return;
    }
  }
  TMaskInputLine::HandleEvent(E);
}

bool TNumericInputLine::Valid(uint32_t Command) {
  if (Command != cmValid && Command != cmCancel && OutOfRange()) {
    String text = GetFieldName();
    text += '\r';
    text += RangeError();
    // The line is selected before the broadcast, so it already has the focus when the owner hears
    // the reason; the required check in the base class does it the other way round.
    ReportRefusal(text, true);
    return false;
  }
  return TMaskInputLine::Valid(Command);
}

TLongInputLine::TLongInputLine(const TRect& Bounds, int32_t AMaxLen, std::string_view AMask, int32_t AMin,
                               int32_t AMax)
    : TNumericInputLine(Bounds, AMaxLen, AMask), Min(AMin), Max(AMax) {}

void TLongInputLine::Load(TStream& S) {
  TNumericInputLine::Load(S);
  Min = S.ReadNum<int32_t>();
  Max = S.ReadNum<int32_t>();
}

void TLongInputLine::Store(TStream& S) {
  TNumericInputLine::Store(S);
  S.WriteNum(Min);
  S.WriteNum(Max);
}

int32_t TLongInputLine::GetValue() {
  // Rewrites Data itself, so even GetData or a range check can turn an empty line into "0".
  if (Data.empty() || Data == "-" || Data == "$") Data = "0";
  const int32_t v = ValLong(Data, ValError);
  return ValError ? 0 : v;
}

uint32_t TLongInputLine::DataSize() { return 4; }

void TLongInputLine::GetData(void* Rec) {
  const int32_t v = GetValue();
  std::memcpy(Rec, &v, sizeof v);
}

void TLongInputLine::SetValueText(int32_t V) {
  if (HasRange()) V = std::max(std::min(V, Max), Min);
  Data = IntToStr(V);
  TruncStr(Data, MaxLen);
  ResetPosition(true);
}

void TLongInputLine::SetData(const void* Rec) {
  int32_t v;
  // memcpy is used because Rec need not be aligned for a 32-bit value.
  std::memcpy(&v, Rec, sizeof v);
  if (HasRange()) {
    v = std::max(std::min(v, Max), Min);
    // The record's owner sees the value the line holds.
    std::memcpy(const_cast<void*>(Rec), &v, sizeof v);
  }
  SetValueText(v);
}

bool TLongInputLine::OutOfRange() {
  if (!HasRange()) return false;
  // GetValue must run before ValError is read, because it sets it.
  const int32_t v = GetValue();
  return ValError == 0 && (v < Min || v > Max);
}

String TLongInputLine::RangeError() {
  String s = "Valid Range is ";
  s += IntToStr(Min);
  s += " to ";
  s += IntToStr(Max);
  return s;
}

uint32_t TWordInputLine::DataSize() { return 2; }

void TWordInputLine::GetData(void* Rec) {
  // Keeps the low 16 bits: 70000 is handed over as 4464.
  const auto v = static_cast<uint16_t>(GetValue());
  std::memcpy(Rec, &v, sizeof v);
}

void TWordInputLine::SetData(const void* Rec) {
  uint16_t v;
  std::memcpy(&v, Rec, sizeof v);
  SetValueText(v);
}

uint32_t TByteInputLine::DataSize() { return 1; }

void TByteInputLine::GetData(void* Rec) { *static_cast<uint8_t*>(Rec) = static_cast<uint8_t>(GetValue()); }

void TByteInputLine::SetData(const void* Rec) { SetValueText(*static_cast<const uint8_t*>(Rec)); }

void THexInputLine::SetData(const void* Rec) {
  int32_t v;
  std::memcpy(&v, Rec, sizeof v);
  String s = "$";
  // Leading zeros are dropped one at a time until the text fits: for 31 and MaxLen 4, "$0000001F"
  // shrinks to "$01F". GetValue reads the result back through the "$" branch of ValLong.
  s += HexLong(static_cast<uint32_t>(v));
  while (Len(s) > MaxLen && s.size() >= 2 && s[1] == '0') s.erase(1, 1);
  TruncStr(s, MaxLen);
  Data = s;
  ResetPosition(true);
}

String THexInputLine::RangeError() {
  String s = "Range is $";
  s += HexLong(static_cast<uint32_t>(Min));
  s += " to ";
  s += "$";
  s += HexLong(static_cast<uint32_t>(Max));
  return s;
}

// ---------------------------------------------------------------- the real line

TRealInputLine::TRealInputLine(const TRect& Bounds, int32_t AMaxLen, std::string_view AMask, uint8_t ADecimals,
                               double AMin, double AMax)
    : TNumericInputLine(Bounds, AMaxLen, AMask), Decimals(ADecimals), Min(AMin), Max(AMax) {}

// The limits are doubles in memory but 10-byte reals in the stream, matching what Store writes.
void TRealInputLine::Load(TStream& S) {
  TNumericInputLine::Load(S);
  Decimals = S.ReadNum<uint8_t>();
  TReal80 r;
  S.Read(r.Bytes, sizeof r.Bytes);
  Min = Real80ToDouble(r);
  S.Read(r.Bytes, sizeof r.Bytes);
  Max = Real80ToDouble(r);
}

void TRealInputLine::Store(TStream& S) {
  TNumericInputLine::Store(S);
  S.WriteNum(Decimals);
  S.Write(DoubleToReal80(Min).Bytes, 10);
  S.Write(DoubleToReal80(Max).Bytes, 10);
}

double TRealInputLine::GetValue() {
  // "$" is removed because TNumericInputLine lets it be typed at "&" placeholders, while ValReal
  // would stop at it.
  String s;
  for (char c : Data)
    if (c != '$') s += c;
  Data = s;
  if (Data.empty() || Data == "-") Data = "0";
  const double v = ValReal(Data, ValError);
  return ValError ? 0.0 : v;
}

uint32_t TRealInputLine::DataSize() { return sizeof(TReal80); }

void TRealInputLine::GetData(void* Rec) {
  const TReal80 r = DoubleToReal80(GetValue());
  std::memcpy(Rec, r.Bytes, sizeof r.Bytes);
}

void TRealInputLine::SetData(const void* Rec) {
  TReal80 r;
  std::memcpy(r.Bytes, Rec, sizeof r.Bytes);
  double v = Real80ToDouble(r);
  if (Min != 0 || Max != 0) {
    v = std::max(std::min(v, Max), Min);
    std::memcpy(const_cast<void*>(Rec), DoubleToReal80(v).Bytes, sizeof r.Bytes);
  }
  Data = FixedText(v, Decimals);
  TruncStr(Data, MaxLen);
  ResetPosition(true);
}

bool TRealInputLine::OutOfRange() {
  if (Min == 0 && Max == 0) return false;
  const double v = GetValue();
  return ValError == 0 && (v < Min || v > Max);
}

String TRealInputLine::RangeError() {
  String s = "Valid Range is ";
  s += FixedText(Min, Decimals);
  s += " to ";
  s += FixedText(Max, Decimals);
  return s;
}

bool TRealInputLine::HandlePoint(TEvent& E) {
  const uint32_t code = MapCtrlCursorKey(E.Key.KeyCode);
  const char ch = static_cast<char>(E.Key.CharCode());
  const std::size_t at = Data.view().find('.');
  const bool hasPoint = at != std::string_view::npos;
  // point is the 1-based data position of the first point, 0 when there is none; "12.50" has it at
  // 3.
  const int32_t point = hasPoint ? static_cast<int32_t>(at) + 1 : 0, len = Len(Data);
  // The point stays under Backspace and Del.
  if ((code == os::kbBack || code == kShiftBack) && DataPos >= 2 && DataPos - 1 <= len &&
      Data[static_cast<std::size_t>(DataPos - 2)] == '.') {
    ClearEvent(E);
    return true;
  }
  if ((code == os::kbDel || code == kShiftDel) && DataPos >= 1 && DataPos <= len &&
      Data[static_cast<std::size_t>(DataPos - 1)] == '.') {
    ClearEvent(E);
    return true;
  }
  if (ch == '.') {
    if (Decimals == 0) {
      ClearEvent(E);
      return true;
    }
    // A second point takes the cursor behind the first.
    if (hasPoint) {
      // In "12.50" this leaves DataPos at 4, on the 5, with CurPos on the placeholder that belongs
      // to it.
      DataPos = point;
      CurPos = NextSlot(SlotPos(DataPos));
      ++DataPos;
    } else {
      // Inserted without asking Accepts, since none of the placeholders allowed for number lines
      // takes a point.
      InsertChar('.');
    }
    EndKey(E);
    return true;
  }
  // Once the decimals are complete, further digits behind the point are swallowed: "12.50" with
  // Decimals 2 has 5 - 3 = 2. Digits before the point still go in.
  if (IsDigit(ch) && Decimals > 0 && hasPoint && DataPos > point && len - point == Decimals) {
    ClearEvent(E);
    return true;
  }
  return false;
}

void TRealInputLine::HandleEvent(TEvent& E) {
  // HandlePoint must see the key first, because TNumericInputLine would discard the point.
  if (E.What == evKeyDown && HandlePoint(E)) return;
  TNumericInputLine::HandleEvent(E);
}

// ---------------------------------------------------------------- spinning

TSpinButton::TSpinButton(const TRect& Bounds, TLongInputLine* ALink) : TScrollBar(Bounds), Link(ALink) {}

void TSpinButton::Load(TStream& S) {
  TScrollBar::Load(S);
  GetPeerViewPtr(S, Link);
}

void TSpinButton::Store(TStream& S) {
  TScrollBar::Store(S);
  PutPeerViewPtr(S, Link);
}

void TSpinButton::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What != evMouseDown) return;
  int32_t v = 0;
  if (Link) {
    uint8_t buf[16] = {};
    // The linked line may deliver 4, 2 or 1 bytes. The buffer starts as zeros, so on a
    // little-endian machine a shorter value reads correctly as 32 bits.
    if (Link->DataSize() <= sizeof buf) Link->GetData(buf);
    std::memcpy(&v, buf, sizeof v);
  }
  // Stepping starts from what the line holds now, which may have been typed since the last press.
  Value = std::max(std::min(v, Max), Min);
  do {
    TPoint m;
    MakeLocal(E.Mouse.Where, m);
    int32_t step = 0;
    // A button one column wide steps up at its top cell and down at its bottom one; a button one
    // row high steps up at the right end and down at the left.
    if (Size.X == 1) step = m.Y == 0 ? ArStep : m.Y == Size.Y - 1 ? -ArStep : 0;
    else if (Size.Y == 1) step = m.X == Size.X - 1 ? ArStep : m.X == 0 ? -ArStep : 0;
    // The sum is formed in 64 bits and saturated, so stepping near the ends of the 32-bit range
    // cannot overflow.
    if (step != 0) SetValue(Saturate32(int64_t{Value} + step));
  } while (MouseEvent(E, evMouseAuto) && MouseInView(E.Mouse.Where));
  ClearEvent(E);
}

void TSpinInputLine::Load(TStream& S) {
  TLongInputLine::Load(S);
  GetPeerViewPtr(S, Spin);
}

void TSpinInputLine::Store(TStream& S) {
  TLongInputLine::Store(S);
  PutPeerViewPtr(S, Spin);
}

void TSpinInputLine::HandleEvent(TEvent& E) {
  // Other scroll bars send the same broadcast, so the sender is compared. The value goes through a
  // local variable because SetData may write to it.
  if (E.What == evBroadcast && E.Message.Command == cmScrollBarChanged && Spin && E.Message.InfoPtr == Spin) {
    int32_t v = Spin->Value;
    SetData(&v);
  }
  TLongInputLine::HandleEvent(E);
}

void TSpinInputLine::SetData(const void* Rec) {
  int32_t v, current;
  std::memcpy(&v, Rec, sizeof v);
  GetData(&current);
  // Ends the circle between line and button: a value set here goes to the button, and when the
  // button's broadcast brings it back, it equals the current one and nothing more happens.
  if (v == current) return;
  TLongInputLine::SetData(Rec);
  // Read again, because TLongInputLine::SetData may have clamped it in Rec; the button must get
  // the value the line shows.
  std::memcpy(&v, Rec, sizeof v);
  if (Spin) Spin->SetValue(v);
}

void TSpinInputLine::SetState(uint32_t AState, bool Enable) {
  TLongInputLine::SetState(AState, Enable);
  if ((AState & sfDisabled) && Spin) Spin->SetState(sfDisabled, Enable);
}

bool TSpinInputLine::Valid(uint32_t Command) {
  if (Command == cmValid || Command == cmCancel) return true;
  if (!Spin) return TLongInputLine::Valid(Command);
  int32_t v;
  GetData(&v);
  bool ok = true;
  // With a button range of 1 to 10, a typed 50 becomes 10 and this call returns false; the next
  // call finds 10 and passes.
  if (v < Spin->Min) {
    v = Spin->Min;
    ok = false;
  } else if (v > Spin->Max) {
    v = Spin->Max;
    ok = false;
  }
  SetData(&v);
  return ok;
}

}  // namespace qor
