/*
 * Formats a text from parameter slots in the caller's record, and ties a caption to a control. For
 * the first, SetData keeps only the record's address, and each GetText scans the format for the
 * conversion letters, reads every slot by its letter and hands the result to FormatStr. For the
 * second, keys and clicks go through FocusLink to the linked view, and the focus broadcasts that
 * follow set Light, which Draw turns into colors.
 */
#include "ui/controls/labels.h"

#include <algorithm>
#include <vector>

#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "ui/keys/keyconv.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// Normal and highlighted text, normal and highlighted hot letter.
constexpr std::string_view kLabelPalette = "\x07\x08\x09\x09";
constexpr uint32_t kFlatStyle = 0x100000;

// The conversion letter that first reads parameter Index of Fmt (as
// FormatStr walks it, "#" included); 0 when none does.
std::vector<char> ParameterLetters(std::string_view Fmt, std::size_t Count) {
  // Walks the format once, with next as the parameter the coming conversion reads. For "%-5s %d"
  // and a Count of 2 the result is 's', 'd'; "%1#x" first sets next to 1, so the letter lands in
  // entry 1. "%%" matches no letter and uses up no parameter.
  std::vector<char> letters(Count, '\0');
  std::size_t next = 0;
  for (std::size_t i = 0; i < Fmt.size(); ++i) {
    if (Fmt[i] != '%' || i + 1 == Fmt.size()) continue;
    ++i;
    if (Fmt[i] == '-') ++i;
    std::size_t number = 0;
    // The cap at 255 keeps a long run of digits from overflowing number.
    for (; i < Fmt.size() && Fmt[i] >= '0' && Fmt[i] <= '9'; ++i) number = std::min<std::size_t>(number * 10 + (Fmt[i] - '0'), 255);
    if (i < Fmt.size() && Fmt[i] == '#') {
      next = number;
      ++i;
    }
    if (i >= Fmt.size()) break;
    const char letter = static_cast<char>(Fmt[i] | 0x20);
    if (std::string_view("cdlobxsqf").find(letter) == std::string_view::npos) continue;
    // The first conversion to read a parameter decides its type; parameters past Count are counted
    // but not recorded.
    if (next < Count && letters[next] == '\0') letters[next] = letter;
    ++next;
  }
  return letters;
}

}  // namespace

// ---------------------------------------------------------------- TParamText

TParamText::TParamText(const TRect& Bounds, std::string_view AText, int32_t AParamCount)
    : TStaticText(Bounds, AText), ParamCount(std::clamp(AParamCount, 0, kMaxParams)) {}

void TParamText::Load(TStream& S) {
  TStaticText::Load(S);
  // The stored count gets the constructor's limits, because DataSize and the vectors in GetText
  // grow with it.
  ParamCount = std::clamp(S.ReadNum<int32_t>(), 0, kMaxParams);
}

void TParamText::Store(TStream& S) {
  TStaticText::Store(S);
  S.WriteNum(ParamCount);
}

uint32_t TParamText::DataSize() { return static_cast<uint32_t>(ParamCount) * sizeof(ParamSlot); }

void TParamText::SetData(const void* Rec) {
  // GetText reads through this pointer at every call, so the record must outlive its use by the
  // view.
  ParamList = static_cast<const ParamSlot*>(Rec);
  DrawView();
}

bool TParamText::DataDiffers(const void*) { return false; }

String TParamText::GetText() {
  const std::string_view fmt = PStrView(Text);
  if (!ParamList || ParamCount == 0) return String(fmt);
  const auto count = static_cast<std::size_t>(ParamCount);
  // Each slot is read as the conversion that takes it asks.
  const std::vector<char> letters = ParameterLetters(fmt, count);
  std::vector<FmtArg> params;
  params.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    ParamSlot slot;
    // The slot is copied out bytewise because a packed record may hold it at an unaligned address.
    std::memcpy(&slot, ParamList + i, sizeof slot);
    const void* p = nullptr;
    std::memcpy(&p, &slot.Bits, sizeof p);
    switch (letters[i]) {
      case 's': params.emplace_back(static_cast<const String*>(p)); break;
      case 'q':
      case 'f': params.emplace_back(static_cast<const int64_t*>(p)); break;
      // A slot that no conversion reads also ends here as a number, so its bits are never followed
      // as a pointer.
      default: params.emplace_back(static_cast<int64_t>(slot.Bits)); break;
    }
  }
  String r;
  FormatStr(r, fmt, params);
  return r;
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(const TRect& Bounds, std::string_view AText, TView* ALink) : TStaticText(Bounds, AText), Link(ALink) {
  // Both phases are needed: they let the label see keys while another control has the focus.
  Options |= ofPreProcess | ofPostProcess;
  EventMask |= evBroadcast;
}

void TLabel::Load(TStream& S) {
  TStaticText::Load(S);
  GetPeerViewPtr(S, Link);
}

void TLabel::Store(TStream& S) {
  TStaticText::Store(S);
  PutPeerViewPtr(S, Link);
}

TPalette TLabel::GetPalette() { return kLabelPalette; }

void TLabel::Draw() {
  // The low byte picks the text color and the high byte the hot letter's: entries 1 and 3
  // normally, 2 and 4 when lit.
  const uint16_t colors = GetColor(Light ? 0x0402 : 0x0301);
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), ' ', static_cast<uint8_t>(colors), Size.X);
  if (Size.X > 1) MoveCStr(b.Data() + 1, PStrView(Text), colors);
  if (UiSettings.InterfaceOptions & kFlatStyle) MoveChar(b.Data(), Light ? '>' : ' ', 0, 1);
  WriteLine(0, 0, Size.X, 1, b.Data());
}

void TLabel::FocusLink(TEvent& E) {
  // A disabled control cannot take the focus: the event is only used up.
  if (Link && (Link->Options & ofSelectable) && !(Link->State & sfDisabled)) Link->Focus();
  ClearEvent(E);
}

void TLabel::HandleEvent(TEvent& E) {
  TStaticText::HandleEvent(E);
  if (E.What == evMouseDown) {
    FocusLink(E);
  } else if (E.What == evKeyDown) {
    const char hot = HotKeyChar(PStrView(Text));
    if (hot == 0) return;
    const uint32_t code = E.Key.KeyCode;
    const auto ch = static_cast<char>(E.Key.CharCode());
    const char alt = AltCodeToChar(code);
    // The plain letter counts only after the focused control has had its turn, so typing into an
    // input line doesn't jump away. With hot letter N, Alt+N works in either phase, but "n" only
    // in phPostProcess.
    const bool byLetter = Owner && Owner->Phase == phPostProcess &&
                          ((ch != 0 && UpCaseChar(ch) == hot) || (alt != 0 && UpCaseChar(alt) == hot));
    if (code == CharToAltCode(hot) || byLetter) FocusLink(E);
  } else if (E.What == evBroadcast &&
             (E.Message.Command == cmReceivedFocus || E.Message.Command == cmReleasedFocus)) {
    // Light comes from the link's own state, not from the message, so one line serves both
    // broadcasts and a label without a link stays unlit.
    Light = Link && (Link->State & sfFocused);
    DrawView();
  }
}

}  // namespace qor
