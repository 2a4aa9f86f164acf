/*
 * Edits one list field in place, in a modal loop that runs until a key ends the edit. The
 * HandleEvent methods ask ExitKeyOf about each event and record the key in ExitKey; RunCell,
 * called by Execute, watches that field by reference and turns it into the result. The number line
 * filters what is typed and reads Value anew from the text after each event, while GetData and
 * SetData force it into the range. The in-place line changes some keys before the common handling
 * and paints itself in colours set by its creator.
 */
#include "ui/controls/celllines.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/numfmt.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"

namespace qor {

namespace {

static_assert(os::kbEnter == 0x1C0D && os::kbKpEnter == 0xE00D && os::kbEsc == 0x011B);

constexpr char kRightArrow = '\x10', kLeftArrow = '\x11';
constexpr char kMaskedChar = '\xFE';
// Backspace at this position moves left instead (behind a name's 8
// characters and its point).
constexpr int32_t kBackStopPos = 9;

bool IsDigit(uint8_t C) { return C >= '0' && C <= '9'; }

// Counts decimal digits by repeated division: 250 goes to 25 and then 2, which makes 3. Anything
// below 10 counts as 1.
int32_t Digits(int64_t N) {
  int32_t d = 1;
  while (N >= 10) {
    N /= 10;
    ++d;
  }
  return d;
}

// A range of 1..250 gives 3 + 1 = 4 characters. For -50..0 the larger magnitude, 50, gives 2 + 1 =
// 3, enough for the minus sign. The magnitudes are taken in 64 bits because the lowest 32-bit
// number has no positive counterpart in 32 bits.
int32_t NumberWidth(int32_t AMin, int32_t AMax) {
  if (AMax >= 1) return Digits(AMax) + 1;
  return Digits(std::max({std::llabs(AMin), std::llabs(AMax), 1LL})) + 1;
}

// The key that ends a cell's edit, 0 for none.
uint32_t ExitKeyOf(const TEvent& E, int32_t CurPos, int32_t Length) {
  if (E.What != evKeyDown) return 0;
  const uint32_t code = E.Key.KeyCode;
  switch (code) {
    case os::kbEnter:
    case os::kbKpEnter:
    case os::kbEsc:
    case os::kbUp:
    case os::kbDown:
      return code;
    case os::kbLeft:
      // Left and Right leave the cell only when the cursor has nowhere further to go in the text.
      return CurPos == 0 ? code : 0;
    case os::kbRight:
      return CurPos == Length ? code : 0;
    default:
      return 0;
  }
}

// The modal loop of a cell line: events until an exit key.
uint32_t RunCell(TView& V, const uint32_t& ExitKey) {
  // ExitKey is a reference to the line's own field, which V.HandleEvent sets; a copy would never
  // change and the loop would not end.
  TEvent e;
  do {
    V.GetEvent(e);
    V.HandleEvent(e);
  } while (ExitKey == 0);
  // The key that ended the edit is used up; the caller learns of it from the result alone.
  V.ClearEvent(e);
  if (ExitKey == os::kbEnter || ExitKey == os::kbKpEnter) return cmOK;
  if (ExitKey == os::kbEsc) return cmCancel;
  return ExitKey;
}

}  // namespace

// ---------------------------------------------------------------- the number

TCellNumberLine::TCellNumberLine(const TRect& Bounds, int32_t AMin, int32_t AMax)
    : TInputLine(Bounds, NumberWidth(AMin, AMax)), Min(AMin), Max(AMax) {}

uint32_t TCellNumberLine::DataSize() { return sizeof Value; }

uint32_t TCellNumberLine::Execute() { return RunCell(*this, ExitKey); }

// A value on either side of the range becomes Min, not the nearer limit: with 1..250 a typed 300
// comes out as 1. Value itself is corrected along with the record.
void TCellNumberLine::GetData(void* Rec) {
  if (Value < Min || Value > Max) Value = Min;
  std::memcpy(Rec, &Value, sizeof Value);
}

void TCellNumberLine::SetData(const void* Rec) {
  std::memcpy(&Value, Rec, sizeof Value);
  if (Value < Min || Value > Max) Value = Min;
  Data = IntToStr(Value);
  TruncStr(Data, MaxLen);
  KeepOnText();
  DrawView();
}

void TCellNumberLine::HandleEvent(TEvent& E) {
  SelStart = SelEnd;
  if (E.What == evKeyDown) {
    // Tested before the base class moves the cursor, so Left from position 1 only reaches the
    // start and the next Left ends the edit.
    if (const uint32_t key = ExitKeyOf(E, CurPos, Length())) ExitKey = key;
    const uint8_t ch = E.Key.CharCode();
    // Other characters are dropped. Enter and Esc carry characters too, so they act through
    // ExitKey only and do not reach the input line.
    if (ch == 0 || ch == '\b' || ch == 0x19 || IsDigit(ch)) {
      // A digit typed into a full text before its end pushes the last one out.
      if (IsDigit(ch) && Length() == MaxLen && CurPos < MaxLen) Data.erase(Data.size() - 1, 1);
      TInputLine::HandleEvent(E);
    }
  } else if (E.What == evMouseDown) {
    TInputLine::HandleEvent(E);
  }
  int32_t v = 0;
  const std::string_view text = Data.view();
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be a number that fits 32 bits. An empty text, a lone minus sign or an
  // overflow gives Max, whereas a number merely outside Min..Max is kept as typed until GetData.
  Value = ec == std::errc() && end == text.data() + text.size() ? v : Max;
}

// ---------------------------------------------------------------- the text

uint32_t TCellInputLine::Execute() {
  // A key left from an earlier run would end this one after its first event.
  ExitKey = 0;
  return RunCell(*this, ExitKey);
}

void TCellInputLine::HandleEvent(TEvent& E) {
  if (const uint32_t key = ExitKeyOf(E, CurPos, Length())) ExitKey = key;
  TInputLine::HandleEvent(E);
}

void TInPlaceEditLine::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown) {
    const uint32_t code = E.Key.KeyCode;
    if ((code == os::kbLeft && CurPos == 0) || (code == os::kbRight && CurPos == Length())) {
      // The cleared event is no longer a key press, so the inherited handler finds no exit key in
      // it and the edit goes on.
      ClearEvent(E);
    } else if (E.Key.CharCode() == '\b' && CurPos == kBackStopPos) {
      // The key is rewritten, not cleared, so the inherited handler moves the cursor left and
      // deletes nothing.
      E.Key.KeyCode = os::kbLeft;
    } else if (E.Key.CharCode() == '>') {
      ClearEvent(E);
      // The last point counts: in "a.b.txt" it is at index 3 and the cursor goes to 4. Without a
      // point it goes to the start.
      const std::size_t dot = Data.view().rfind('.');
      CurPos = dot == std::string_view::npos ? 0 : static_cast<int32_t>(dot) + 1;
      DrawView();
    }
  }
  TCellInputLine::HandleEvent(E);
}

void TInPlaceEditLine::Draw() {
  const auto color = static_cast<uint8_t>((State & sfFocused) ? FocusedAttr : NormalAttr);
  const int32_t room = std::max(Size.X - 2 * Margin, 0);
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), ' ', color, Size.X);
  const int32_t shown = std::clamp(Length() - FirstPos, 0, room);
  if (shown > 0) {
    if (Options & ofMasked) MoveChar(b.Data() + Margin, static_cast<uint8_t>(kMaskedChar), color, shown);
    else MoveBuf(b.Data() + Margin, Data.data() + FirstPos, color, shown);
  }
  if (Margin && Size.X > 0) {
    // The arrow shows that text continues beyond the right edge.
    MoveChar(b.Data() + Size.X - 1, Length() - FirstPos > room ? kRightArrow : RightChar,
             static_cast<uint8_t>(RightAttr), 1);
    MoveChar(b.Data(), LeftChar, static_cast<uint8_t>(LeftAttr), 1);
  }
  if (State & sfSelected) {
    if (Size.X > 0)
      MoveChar(b.Data(), Margin && FirstPos > 0 ? kLeftArrow : LeftChar, static_cast<uint8_t>(LeftAttr), 1);
    // Clips the selection to the visible part. With FirstPos 3, a selection of 5 to 20 and 10
    // columns of room, l is 2 and r is 10, so 8 cells are coloured.
    const int32_t l = std::max(SelStart - FirstPos, 0), r = std::min(SelEnd - FirstPos, room);
    if (l < r) FillAttr(b.Data() + 1 + l, r - l, static_cast<uint8_t>(SelectedAttr));
  }
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
  SetCursor(CurPos - FirstPos + Margin, 0);
}

}  // namespace qor
