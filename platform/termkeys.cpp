#include "platform/internal/termkeys.h"

#include <array>
#include <charconv>
#include <cstring>

#include "platform/cp866.h"

namespace qor::os {
namespace {

constexpr std::string_view kPasteEnd = "\x1b[201~";
// A control sequence longer than this is garbage, not a sequence.
constexpr std::size_t kMaxSequence = 96;
// A control string (OSC, DCS, APC, PM, SOS) not ended within this many
// bytes is not one.
constexpr std::size_t kMaxControlString = 2048;

// Splits S at Sep; answers the field Index ("" when missing).
std::string_view Field(std::string_view S, char Sep, int Index) {
  for (int i = 0; i < Index; ++i) {
    const auto p = S.find(Sep);
    if (p == std::string_view::npos) return {};
    S.remove_prefix(p + 1);
  }
  return S.substr(0, S.find(Sep));
}

int Num(std::string_view S, int Default) {
  int v = 0;
  const auto r = std::from_chars(S.data(), S.data() + S.size(), v);
  return r.ec == std::errc() && !S.empty() ? v : Default;
}

// xterm's modifier parameter (1 + bits: Shift 1, Alt 2, Ctrl 4, Meta 8).
uint8_t XtermMods(int Param) {
  if (Param <= 1) return 0;
  const int b = Param - 1;
  uint8_t m = 0;
  if (b & 1) m |= kModShift;
  if (b & (2 | 8)) m |= kModAlt;
  if (b & 4) m |= kModCtrl;
  return m;
}

// The keys of "CSI n ~" (and the rxvt finals $ ^ @). rxvt and the Linux
// console send Shift+F3 to Shift+F10 as the numbers after F12.
PcKey TildeKey(int N, uint8_t& Mods) {
  static constexpr PcKey kShiftedF[] = {PcKey::F3, PcKey::F4, PcKey::None, PcKey::F5, PcKey::F6,
                                        PcKey::None, PcKey::F7, PcKey::F8, PcKey::F9, PcKey::F10};
  if (N >= 25 && N <= 34) {
    Mods |= kModShift;
    return kShiftedF[N - 25];
  }
  switch (N) {
    case 1: case 7: return PcKey::Home;
    case 2: return PcKey::Insert;
    case 3: return PcKey::Delete;
    case 4: case 8: return PcKey::End;
    case 5: return PcKey::PgUp;
    case 6: return PcKey::PgDn;
    case 11: return PcKey::F1;
    case 12: return PcKey::F2;
    case 13: return PcKey::F3;
    case 14: return PcKey::F4;
    case 15: return PcKey::F5;
    case 17: return PcKey::F6;
    case 18: return PcKey::F7;
    case 19: return PcKey::F8;
    case 20: return PcKey::F9;
    case 21: return PcKey::F10;
    case 23: return PcKey::F11;
    case 24: return PcKey::F12;
    default: return PcKey::None;
  }
}

// The keys of "CSI 1;m X" and "SS3 X".
PcKey LetterKey(char F) {
  switch (F) {
    case 'A': return PcKey::Up;
    case 'B': return PcKey::Down;
    case 'C': return PcKey::Right;
    case 'D': return PcKey::Left;
    case 'H': return PcKey::Home;
    case 'F': return PcKey::End;
    case 'E': case 'G': return PcKey::Kp5;  // the keypad's middle key (G: the Linux console)
    case 'P': return PcKey::F1;
    case 'Q': return PcKey::F2;
    case 'R': return PcKey::F3;
    case 'S': return PcKey::F4;
    default: return PcKey::None;
  }
}

// The kitty protocol's codes of keys that have no character.
PcKey KittyFunctional(int Code) {
  if (Code >= 57399 && Code <= 57408) return static_cast<PcKey>(static_cast<int>(PcKey::Kp0) + Code - 57399);
  switch (Code) {
    case 27: return PcKey::Esc;
    case 13: return PcKey::Enter;
    case 9: return PcKey::Tab;
    case 8: case 127: return PcKey::Backspace;
    case 57409: return PcKey::KpPeriod;
    case 57410: return PcKey::KpDivide;
    case 57411: return PcKey::KpMultiply;
    case 57412: return PcKey::KpMinus;
    case 57413: return PcKey::KpPlus;
    case 57414: return PcKey::KpEnter;
    case 57417: return PcKey::Left;
    case 57418: return PcKey::Right;
    case 57419: return PcKey::Up;
    case 57420: return PcKey::Down;
    case 57421: return PcKey::PgUp;
    case 57422: return PcKey::PgDn;
    case 57423: return PcKey::Home;
    case 57424: return PcKey::End;
    case 57425: return PcKey::Insert;
    case 57426: return PcKey::Delete;
    case 57427: return PcKey::Kp5;  // KP_BEGIN: keypad 5 without Num Lock
    case 57361: return PcKey::PrintScreen;
    default: return PcKey::None;
  }
}

// The shift-word bits of the kitty protocol's modifier keys (0: none).
uint16_t KittyModifierKey(int Code) {
  switch (Code) {
    case 57441: return kShLeftShift;
    case 57447: return kShRightShift;
    case 57442: return kShCtrl | kShLeftCtrlDown;
    case 57448: return kShCtrl | kShRightCtrlDown;
    case 57443: return kShAlt | kShLeftAltDown;
    case 57449: return kShAlt | kShRightAltDown;
    default: return 0;
  }
}

bool IsFinal(uint8_t B) { return B >= 0x40 && B <= 0x7E; }
bool IsParameter(uint8_t B) { return B >= 0x30 && B <= 0x3F; }
bool IsIntermediate(uint8_t B) { return B >= 0x20 && B <= 0x2F; }
bool AllDigits(std::string_view S) {
  return !S.empty() && S.find_first_not_of("0123456789") == std::string_view::npos;
}

// The introducers of the control strings: OSC, DCS, APC, PM, SOS.
bool IsStringIntroducer(uint8_t B) { return B == ']' || B == 'P' || B == '_' || B == '^' || B == 'X'; }

// The length of the complete control string at the start of S (ESC and
// its introducer first): ended by ST (ESC \\), an OSC also by BEL. 0: not
// complete yet; npos: not a control string (a control byte or an ESC
// inside, or longer than any).
std::size_t ControlStringLength(std::string_view S) {
  const bool osc = S[1] == ']';
  for (std::size_t j = 2; j < S.size() && j < kMaxControlString; ++j) {
    const auto c = static_cast<uint8_t>(S[j]);
    if (c == 0x07 && osc) return j + 1;
    if (c == 0x1B) {
      if (j + 1 == S.size()) return 0;
      return S[j + 1] == '\\' ? j + 2 : std::string_view::npos;
    }
    if (c < 0x20 || c == 0x7F) return std::string_view::npos;
  }
  return S.size() < kMaxControlString ? 0 : std::string_view::npos;
}

}  // namespace

void TermDecoder::Feed(std::string_view Bytes, std::vector<TermEvent>& Out) {
  Pending_.append(Bytes);
  std::size_t pos = 0;
  while (pos < Pending_.size()) {
    const std::string_view rest = std::string_view(Pending_).substr(pos);
    const std::size_t used = Paste_ ? StepPaste(rest, false, Out) : Step(rest, false, Out);
    if (used == 0) break;
    pos += used;
  }
  Pending_.erase(0, pos);
}

void TermDecoder::Timeout(std::vector<TermEvent>& Out) {
  if (Pending_.empty()) return;
  std::string bytes;
  bytes.swap(Pending_);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::string_view rest = std::string_view(bytes).substr(pos);
    std::size_t used = Paste_ ? StepPaste(rest, true, Out) : Step(rest, true, Out);
    if (used == 0) used = rest.size();
    pos += used;
  }
}

void TermDecoder::Emit(const KeyPacket& P, std::vector<TermEvent>& Out) {
  TermEvent e;
  e.What = TermEvent::kKey;
  e.Key = P;
  e.Key.Shift = static_cast<uint16_t>(P.Shift | Locks_);
  e.Shift = ShiftState();
  Out.push_back(e);
}

void TermDecoder::SetReportedMods(uint8_t Mods) {
  // Keep the side already known when the report agrees with it.
  uint16_t s = Shift_;
  if (!(Mods & kModShift)) s &= static_cast<uint16_t>(~(kShLeftShift | kShRightShift));
  else if (!(s & (kShLeftShift | kShRightShift))) s |= kShLeftShift;
  if (!(Mods & kModCtrl)) s &= static_cast<uint16_t>(~(kShCtrl | kShLeftCtrlDown | kShRightCtrlDown));
  else if (!(s & kShCtrl)) s |= kShCtrl | kShLeftCtrlDown;
  if (!(Mods & kModAlt)) s &= static_cast<uint16_t>(~(kShAlt | kShLeftAltDown | kShRightAltDown));
  else if (!(s & kShAlt)) s |= kShAlt | kShLeftAltDown;
  Shift_ = s;
}

void TermDecoder::Key(PcKey K, uint8_t Mods, std::vector<TermEvent>& Out) {
  if (K == PcKey::None) return;
  Mods |= ExtraMods_;
  SetReportedMods(Mods);
  KeyPacket p = MakeKeyPacket(K, Mods);
  p.Shift = Shift_;
  Emit(p, Out);
}

void TermDecoder::Text(char32_t Ch, uint8_t Mods, std::vector<TermEvent>& Out) {
  const int b = UnicodeToCp866(Ch);
  if (b < 0) return;
  Mods |= ExtraMods_;
  const auto c = static_cast<uint8_t>(b);
  bool shifted = false;
  const PcKey k = KeyOfChar(c, shifted);
  if (k != PcKey::None) {
    const uint8_t mods = static_cast<uint8_t>(Mods | (shifted ? kModShift : 0));
    SetReportedMods(mods);
    KeyPacket p = MakeKeyPacket(k, mods);
    if (!(mods & (kModAlt | kModCtrl))) p.Char = c;  // the case as typed (Caps Lock)
    p.Shift = Shift_;
    Emit(p, Out);
    return;
  }
  // A character no US key types (national letters): no scan code.
  SetReportedMods(Mods);
  KeyPacket p;
  p.Char = c;
  p.Status = kKeyFinal;
  p.Shift = Shift_;
  Emit(p, Out);
}

std::size_t TermDecoder::StepPaste(std::string_view S, bool AtEnd, std::vector<TermEvent>& Out) {
  if (S.substr(0, kPasteEnd.size()) == kPasteEnd) {
    Paste_ = false;
    PasteCr_ = false;
    return kPasteEnd.size();
  }
  if (S[0] == '\x1b' && !AtEnd && kPasteEnd.substr(0, S.size()) == S) return 0;  // the end marker, cut
  std::size_t pos = 0;
  const int32_t ch = DecodeUtf8(S, pos);
  if (ch < 0 && !AtEnd && S.size() < 4 && static_cast<uint8_t>(S[0]) >= 0xC0) return 0;  // cut character
  // Pasted text arrives as characters without scan codes, so a pasted line
  // break or Tab is a character, never the Enter or Tab key.
  const bool lf = ch == '\n';
  const bool afterCr = PasteCr_;
  PasteCr_ = ch == '\r';
  if (lf && afterCr) return pos;
  if (ch >= 0) {
    const int b = lf ? 0x0D : UnicodeToCp866(static_cast<char32_t>(ch));
    if (b >= 0) {
      KeyPacket p;
      p.Char = static_cast<uint8_t>(b);
      p.Status = kKeyFinal;
      Emit(p, Out);
    }
  }
  return pos;
}

std::size_t TermDecoder::Step(std::string_view S, bool AtEnd, std::vector<TermEvent>& Out) {
  const auto b0 = static_cast<uint8_t>(S[0]);
  if (b0 == 0x1B) {
    if (S.size() == 1) {
      if (!AtEnd) return 0;
      Key(PcKey::Esc, 0, Out);
      return 1;
    }
    const auto b1 = static_cast<uint8_t>(S[1]);
    if (b1 == '[') {
      // CSI: private prefix, parameters, intermediates, final byte. The
      // Linux console's F1-F5 are "CSI [ A" to "CSI [ E".
      if (S.size() >= 3 && S[2] == '[') {
        if (S.size() < 4) return AtEnd ? 1 : 0;
        const char f = S[3];
        if (f >= 'A' && f <= 'E') Key(static_cast<PcKey>(static_cast<int>(PcKey::F1) + (f - 'A')), 0, Out);
        return 4;
      }
      std::size_t i = 2;
      while (i < S.size() && i < kMaxSequence && IsParameter(static_cast<uint8_t>(S[i]))) ++i;
      std::string_view params = S.substr(2, i - 2);
      // rxvt ends its shifted keys with "$" after a lone number; elsewhere
      // "$" is an intermediate byte (mode reports).
      const bool rxvtShift = i < S.size() && S[i] == '$' && AllDigits(params);
      std::size_t f = i;
      if (!rxvtShift)
        while (f < S.size() && f < kMaxSequence && IsIntermediate(static_cast<uint8_t>(S[f]))) ++f;
      if (f >= S.size() && f < kMaxSequence && !AtEnd) return 0;  // cut: wait for the rest
      if (f >= S.size() || (!IsFinal(static_cast<uint8_t>(S[f])) && !rxvtShift)) return 1;  // no sequence: drop the ESC
      const auto fb = static_cast<uint8_t>(S[f]);
      // A sequence with intermediate bytes is an answer, never a key.
      if (f > i) return f + 1;
      // An X10 mouse report: three raw bytes follow "CSI M".
      if (fb == 'M' && params.empty()) {
        if (S.size() < f + 4) return AtEnd ? S.size() : 0;
        return f + 4;
      }
      char prefix = 0;
      if (!params.empty() && (params[0] == '<' || params[0] == '?' || params[0] == '>' || params[0] == '=')) {
        prefix = params[0];
        params.remove_prefix(1);
      }
      Csi(params, static_cast<char>(fb), prefix, Out);
      return f + 1;
    }
    if (b1 == 'O') {
      // SS3, with xterm's modifier parameter before the final byte
      // ("ESC O 5 j", also "ESC O 1 ; 5 j").
      std::size_t f = 2;
      while (f < S.size() && f < kMaxSequence && IsParameter(static_cast<uint8_t>(S[f]))) ++f;
      if (f >= S.size() && !AtEnd) return 0;
      if (f >= S.size() || !IsFinal(static_cast<uint8_t>(S[f]))) {
        Text('O', kModAlt, Out);
        return 2;
      }
      const std::string_view params = S.substr(2, f - 2);
      const std::string_view mod = params.find(';') == std::string_view::npos ? params : Field(params, ';', 1);
      Ss3(S[f], XtermMods(Num(mod, 1)), Out);
      return f + 1;
    }
    if (b1 == 0x1B) {
      // rxvt sends Alt with a cursor or function key as ESC before the
      // key's own sequence: ESC ESC [ A is Alt+Up.
      if (S.size() == 2 && !AtEnd) return 0;
      if (S.size() >= 3 && (S[2] == '[' || S[2] == 'O')) {
        ExtraMods_ = kModAlt;
        const std::size_t used = Step(S.substr(1), AtEnd, Out);
        ExtraMods_ = 0;
        return used == 0 ? 0 : used + 1;
      }
      Key(PcKey::Esc, 0, Out);
      return 1;
    }
    if (IsStringIntroducer(b1)) {
      // An answer nobody asked for (colours, versions, settings): swallowed
      // whole once complete; what never ends as one is keys after all.
      const std::size_t n = ControlStringLength(S);
      if (n == 0 && !AtEnd) return 0;
      if (n != 0 && n != std::string_view::npos) return n;
    }
    if (b1 == '\t' && (HasHostShift_ ? (HostShift_ & (kShLeftShift | kShRightShift)) && !(HostShift_ & kShAlt)
                                      : LinuxBackTab_)) {
      // The Linux console sends Shift+Tab as it sends Alt+Tab; the shift
      // state read with the bytes tells them apart, and without it the
      // console's own name for the bytes is Shift+Tab.
      Key(PcKey::Tab, kModShift, Out);
      return 2;
    }
    // Meta sends ESC before the key: Alt with the next key.
    ExtraMods_ = kModAlt;
    const std::size_t used = Step(S.substr(1), AtEnd, Out);
    ExtraMods_ = 0;
    return used == 0 ? 0 : used + 1;
  }
  if (b0 < 0x20 || b0 == 0x7F) {
    switch (b0) {
      case 0x00: Key(PcKey::Space, kModCtrl, Out); break;
      case 0x08: Key(PcKey::Backspace, kModCtrl, Out); break;
      case 0x09: Key(PcKey::Tab, 0, Out); break;
      case 0x0A: Key(PcKey::Enter, kModCtrl, Out); break;
      case 0x0D: Key(PcKey::Enter, 0, Out); break;
      case 0x1C: Key(PcKey::Backslash, kModCtrl, Out); break;
      case 0x1D: Key(PcKey::RBracket, kModCtrl, Out); break;
      case 0x1E: Key(PcKey::D6, kModCtrl, Out); break;
      case 0x1F: Key(PcKey::Minus, kModCtrl, Out); break;
      case 0x7F: Key(PcKey::Backspace, 0, Out); break;
      default: {
        bool shifted = false;
        Key(KeyOfChar(static_cast<uint8_t>('a' + b0 - 1), shifted), kModCtrl, Out);
      }
    }
    return 1;
  }
  std::size_t pos = 0;
  const int32_t ch = DecodeUtf8(S, pos);
  if (ch < 0) {
    if (!AtEnd && S.size() < 4 && b0 >= 0xC0) {
      // A character cut at the end of the read: wait for the rest.
      const std::size_t need = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
      bool cont = true;
      for (std::size_t i = 1; i < S.size(); ++i) cont = cont && (static_cast<uint8_t>(S[i]) & 0xC0) == 0x80;
      if (cont && S.size() < need) return 0;
    }
    return pos;
  }
  Text(static_cast<char32_t>(ch), 0, Out);
  return pos;
}

void TermDecoder::Ss3(char Final, uint8_t Mods, std::vector<TermEvent>& Out) {
  if (const PcKey k = LetterKey(Final); k != PcKey::None) return Key(k, Mods, Out);
  if (Final >= 'p' && Final <= 'y') return Key(static_cast<PcKey>(static_cast<int>(PcKey::Kp0) + (Final - 'p')), Mods, Out);
  switch (Final) {
    case 'M': return Key(PcKey::KpEnter, Mods, Out);
    case 'j': return Key(PcKey::KpMultiply, Mods, Out);
    case 'k': return Key(PcKey::KpPlus, Mods, Out);
    case 'm': return Key(PcKey::KpMinus, Mods, Out);
    case 'n': return Key(PcKey::KpPeriod, Mods, Out);
    case 'o': return Key(PcKey::KpDivide, Mods, Out);
    default: break;
  }
  // rxvt: Ctrl with the arrows.
  if (Final >= 'a' && Final <= 'd') return Key(LetterKey(static_cast<char>(Final - 'a' + 'A')), kModCtrl, Out);
}

void TermDecoder::Csi(std::string_view Params, char Final, char Prefix, std::vector<TermEvent>& Out) {
  if (Prefix == '<') {
    if (Final == 'M' || Final == 'm') Mouse(Params, Final == 'm', Out);
    return;
  }
  if (Prefix == '?') {
    TermEvent e;
    if (Final == 'u') e.What = TermEvent::kKittyReply;
    else if (Final == 'c') e.What = TermEvent::kDeviceReply;
    else return;
    e.Shift = ShiftState();
    Out.push_back(e);
    return;
  }
  if (Prefix) return;
  const std::string_view p1 = Field(Params, ';', 0);
  const std::string_view p2 = Field(Params, ';', 1);
  uint8_t mods = XtermMods(Num(Field(p2, ':', 0), 1));
  if (Final == 'u') return KittyKey(Params, Out);
  if (Num(Field(p2, ':', 1), 1) == 3) return;  // the release of a key
  if (Final != '~' && Final != '$' && Final != '^' && Final != '@') {
    // Keys with a letter final send no number or 1 before the modifier;
    // anything else (a cursor position report) is an answer. F3 comes so
    // only with a modifier: "CSI 1;1R" is a report too.
    if ((!p1.empty() && p1 != "1") || !Field(Params, ';', 2).empty()) return;
    if (Final == 'R' && !p2.empty() && Num(Field(p2, ':', 0), 1) <= 1) return;
  }
  switch (Final) {
    case '~': {
      const int n = Num(p1, 0);
      if (n == 200) {
        Paste_ = true;
        PasteCr_ = false;
        return;
      }
      if (n == 27) {  // modifyOtherKeys: CSI 27 ; mods ; code ~
        std::string s = std::string(Field(Params, ';', 2)) + ";" + std::string(p2);
        return KittyKey(s, Out);
      }
      const PcKey k = TildeKey(n, mods);
      return Key(k, mods, Out);
    }
    case '$': case '^': case '@': {
      mods = Final == '$' ? kModShift : Final == '^' ? kModCtrl : kModCtrl | kModShift;
      const PcKey k = TildeKey(Num(p1, 0), mods);
      return Key(k, mods, Out);
    }
    case 'Z': return Key(PcKey::Tab, static_cast<uint8_t>(mods | kModShift), Out);
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift with the arrows
      return Key(LetterKey(static_cast<char>(Final - 'a' + 'A')), static_cast<uint8_t>(mods | kModShift), Out);
    default:
      return Key(LetterKey(Final), mods, Out);
  }
}

void TermDecoder::KittyKey(std::string_view Params, std::vector<TermEvent>& Out) {
  // code[:shifted[:base]] ; mods[:event] ; text
  const std::string_view keyField = Field(Params, ';', 0);
  const std::string_view modField = Field(Params, ';', 1);
  const std::string_view textField = Field(Params, ';', 2);
  const int code = Num(Field(keyField, ':', 0), 0);
  const int shiftedCode = Num(Field(keyField, ':', 1), 0);
  const int baseCode = Num(Field(keyField, ':', 2), 0);
  const int modParam = Num(Field(modField, ':', 0), 1);
  const int event = Num(Field(modField, ':', 1), 1);
  const int bits = modParam > 1 ? modParam - 1 : 0;
  uint16_t locks = Locks_ & static_cast<uint16_t>(~(kShCapsLock | kShNumLock));
  if (bits & 64) locks |= kShCapsLock;
  if (bits & 128) locks |= kShNumLock;
  if (modParam > 0 && !modField.empty()) Locks_ = locks;

  if (const uint16_t m = KittyModifierKey(code)) {
    // Press and release of the modifier keys themselves: the exact state.
    uint16_t s = Shift_;
    if (event == 3) {
      s &= static_cast<uint16_t>(~m);
      if (m & kShCtrl) {
        if (s & (kShLeftCtrlDown | kShRightCtrlDown)) s |= kShCtrl;
      }
      if (m & kShAlt) {
        if (s & (kShLeftAltDown | kShRightAltDown)) s |= kShAlt;
      }
    } else {
      s |= m;
    }
    Shift_ = s;
    TermEvent e;
    e.What = TermEvent::kShift;
    e.Shift = ShiftState();
    Out.push_back(e);
    return;
  }
  if (event == 3) return;
  const uint8_t mods = XtermMods(modParam);
  if (const PcKey k = KittyFunctional(code); k != PcKey::None) {
    if (k >= PcKey::Kp0 && k <= PcKey::KpPeriod && !(Locks_ & kShNumLock) && !(mods & (kModAlt | kModCtrl))) {
      // The keypad without Num Lock: its cursor keys.
      static constexpr PcKey kNav[] = {PcKey::Insert, PcKey::End, PcKey::Down, PcKey::PgDn, PcKey::Left,
                                       PcKey::Kp5,    PcKey::Right, PcKey::Home, PcKey::Up, PcKey::PgUp,
                                       PcKey::Delete};
      const PcKey nav = kNav[static_cast<int>(k) - static_cast<int>(PcKey::Kp0)];
      if (nav != PcKey::Kp5) return Key(nav, mods, Out);
    }
    return Key(k, mods, Out);
  }
  if (code < 32 && code != 0) return;
  // A key with a character: the text it types, else its shifted or plain
  // code; the base-layout key gives the scan code of national letters.
  char32_t typed = 0;
  if (!textField.empty()) typed = static_cast<char32_t>(Num(Field(textField, ':', 0), 0));
  if (!typed) typed = static_cast<char32_t>((mods & kModShift) && shiftedCode ? shiftedCode : code);
  const int b = UnicodeToCp866(typed);
  if (b < 0) return;
  const int ascii = code < 0x80 ? code : (baseCode > 0 && baseCode < 0x80 ? baseCode : 0);
  bool shifted = false;
  const PcKey k = ascii ? KeyOfChar(static_cast<uint8_t>(ascii), shifted) : PcKey::None;
  if (k != PcKey::None && (b >= 0x80 || (mods & (kModAlt | kModCtrl)))) {
    // Ctrl and Alt keys are the key itself, whatever it types; a national
    // letter keeps its character with the scan code of its key.
    SetReportedMods(mods);
    KeyPacket p = MakeKeyPacket(k, mods);
    if (!(mods & (kModAlt | kModCtrl))) p.Char = static_cast<uint8_t>(b);
    p.Shift = Shift_;
    return Emit(p, Out);
  }
  Text(typed, 0, Out);
  // The terminal knows the modifiers better than the character does.
  if (!Out.empty() && Out.back().What == TermEvent::kKey) {
    SetReportedMods(mods);
    Out.back().Key.Shift = static_cast<uint16_t>(Shift_ | Locks_);
    Out.back().Shift = ShiftState();
  }
}

void TermDecoder::Mouse(std::string_view Params, bool Release, std::vector<TermEvent>& Out) {
  const int b = Num(Field(Params, ';', 0), 0);
  const int x = Num(Field(Params, ';', 1), 1);
  const int y = Num(Field(Params, ';', 2), 1);
  uint8_t mods = 0;
  if (b & 4) mods |= kModShift;
  if (b & 8) mods |= kModAlt;
  if (b & 16) mods |= kModCtrl;
  SetReportedMods(mods);
  const bool motion = (b & 32) != 0;
  const bool wheel = (b & 64) != 0;
  static constexpr uint8_t kBit[4] = {1, 4, 2, 0};  // left, middle, right, none
  const uint8_t bit = kBit[b & 3];
  if (!wheel) {
    if (Release) Buttons_ = static_cast<uint8_t>(Buttons_ & ~bit);
    else if (bit) Buttons_ |= bit;
  }
  MouseEventInfo m;
  m.Col = static_cast<int16_t>(x - 1);
  m.Row = static_cast<int16_t>(y - 1);
  if (Buttons_ & 1) m.State |= motion ? kMouB1Move : kMouB1;
  if (Buttons_ & 2) m.State |= motion ? kMouB2Move : kMouB2;
  if (Buttons_ & 4) m.State |= motion ? kMouB3Move : kMouB3;
  if (!Buttons_ && motion) m.State |= kMouMove;
  if (wheel) m.State |= (b & 1) ? kMouWheelFwd : kMouWheelBack;
  TermEvent e;
  e.What = TermEvent::kMouse;
  e.Mouse = m;
  e.Shift = ShiftState();
  Out.push_back(e);
}

// ---------------------------------------------------------------- input order

void TermInput::Add(const TermEvent& E, uint32_t Time) {
  if (E.What != TermEvent::kKey && E.What != TermEvent::kShift) return;
  Item it;
  it.IsKey = E.What == TermEvent::kKey;
  it.Key = E.Key;
  it.Key.Time = Time;
  it.Shift = E.Shift;
  Items_.push_back(it);
}

bool TermInput::TakeShiftChange(bool Due) {
  if (Items_.empty() || Items_.front().IsKey || !Due) return false;
  Shift_ = Items_.front().Shift;
  Items_.pop_front();
  Seen_ = Passed_ = false;
  return true;
}

bool TermInput::ReadKey(KeyPacket& K) {
  // A read that takes a shift change gives no key, so the change is seen
  // before the key behind it. A change whose state before was not read
  // yet waits one read (reads alone still get through).
  if (TakeShiftChange(Seen_ || Passed_) || Items_.empty()) return false;
  if (!Items_.front().IsKey) {
    Passed_ = true;
    return false;
  }
  K = Items_.front().Key;
  Shift_ = Items_.front().Shift;
  Items_.pop_front();
  Seen_ = Passed_ = false;
  return true;
}

bool TermInput::PeekKey(KeyPacket& K) const {
  for (const Item& it : Items_) {
    if (!it.IsKey) continue;
    K = it.Key;
    return true;
  }
  return false;
}

uint16_t TermInput::ShiftState(uint16_t Latest) {
  TakeShiftChange(Seen_);
  if (Items_.empty()) Shift_ = Latest;
  // A key waits that nobody reads while the state is read again and
  // again: the present state, so a wait for a modifier's release ends.
  const bool keyWaits = !Items_.empty() && Items_.front().IsKey && Seen_;
  Seen_ = true;
  return keyWaits ? Latest : Shift_;
}

// ---------------------------------------------------------------- encoder

namespace {

struct GlyphTable {
  std::array<char, 4> Bytes[256]{};
  uint8_t Len[256]{};
  GlyphTable() {
    for (int i = 0; i < 256; ++i) {
      std::string s;
      AppendUtf8(s, Cp866Glyph(static_cast<uint8_t>(i)));
      Len[i] = static_cast<uint8_t>(s.size());
      for (std::size_t k = 0; k < s.size(); ++k) Bytes[i][k] = s[k];
    }
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable t;
  return t;
}

void AppendNum(std::string& Out, int V) {
  char buf[12];
  const auto r = std::to_chars(buf, buf + sizeof buf, V);
  Out.append(buf, r.ptr);
}

void MoveTo(int Row, int Col, TermScreenState& St, std::string& Out) {
  if (St.Row == Row && St.Col == Col) return;
  Out += "\x1b[";
  AppendNum(Out, Row + 1);
  if (Col > 0) {
    Out += ';';
    AppendNum(Out, Col + 1);
  }
  Out += 'H';
  St.Row = Row;
  St.Col = Col;
}

}  // namespace

int AnsiColor(int C) {
  static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[C & 7];
}

void EncodeAttr(uint8_t Attr, bool Blink, std::string& Out) {
  const int fg = Attr & 0x0F;
  const int bg = (Attr >> 4) & 0x07;
  const bool hi = (Attr & 0x80) != 0;
  Out += "\x1b[0;";
  AppendNum(Out, (fg & 8 ? 90 : 30) + AnsiColor(fg));
  Out += ';';
  AppendNum(Out, (hi && !Blink ? 100 : 40) + AnsiColor(bg));
  if (hi && Blink) Out += ";5";
  Out += 'm';
}

void EncodeCells(const uint8_t* Want, uint8_t* Shown, int Stride, int Rows, int Cols, int VisRows,
                 TermScreenState& St, std::string& Out) {
  const GlyphTable& g = Glyphs();
  const int cols = Cols < Stride ? Cols : Stride;
  const int rows = VisRows < Rows ? VisRows : Rows;
  for (int r = 0; r < rows; ++r) {
    const std::size_t rowOff = static_cast<std::size_t>(r) * static_cast<std::size_t>(Stride) * 2;
    const uint8_t* w = Want + rowOff;
    uint8_t* s = Shown + rowOff;
    if (std::memcmp(w, s, static_cast<std::size_t>(cols) * 2) == 0) continue;
    for (int c = 0; c < cols; ++c) {
      const uint8_t ch = w[2 * c];
      const uint8_t at = w[2 * c + 1];
      if (s[2 * c] == ch && s[2 * c + 1] == at) continue;
      // Reaching a cell a short way ahead on the same row: rewrite the
      // unchanged cells between when they share the colours (cheaper than
      // a cursor move).
      if (St.Row == r && St.Col >= 0 && St.Col < c && c - St.Col <= 4) {
        bool same = true;
        for (int k = St.Col; k < c && same; ++k) same = w[2 * k + 1] == St.Attr;
        if (same) {
          for (int k = St.Col; k < c; ++k) Out.append(g.Bytes[w[2 * k]].data(), g.Len[w[2 * k]]);
          St.Col = c;
        }
      }
      MoveTo(r, c, St, Out);
      if (St.Attr != at) {
        EncodeAttr(at, St.Blink, Out);
        St.Attr = at;
      }
      Out.append(g.Bytes[ch].data(), g.Len[ch]);
      s[2 * c] = ch;
      s[2 * c + 1] = at;
      // Autowrap is off; the last column keeps the cursor where a further
      // character would go, which terminals treat differently: forget it.
      St.Col = c + 1 < Cols ? c + 1 : -1;
    }
  }
}

void EncodeCursor(int Row, int Col, int Shape, TermScreenState& St, std::string& Out) {
  if (Shape == 0) {
    if (St.CursorShape != 0) Out += "\x1b[?25l";
    St.CursorShape = 0;
    return;
  }
  MoveTo(Row, Col, St, Out);
  if (St.CursorShape != Shape) {
    Out += Shape == 2 ? "\x1b[2 q" : "\x1b[4 q";
    if (St.CursorShape <= 0) Out += "\x1b[?25h";
    St.CursorShape = Shape;
  }
}

void EncodePaletteEntry(PaletteKind Kind, int Index, uint8_t R, uint8_t G, uint8_t B, std::string& Out) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto hex2 = [&](uint8_t V) {
    const int v = (V & 0x3F) * 255 / 63;
    Out += kHex[v >> 4];
    Out += kHex[v & 15];
  };
  if (Kind == PaletteKind::kXterm) {
    Out += "\x1b]4;";
    AppendNum(Out, Index);
    Out += ";rgb:";
    hex2(R);
    Out += '/';
    hex2(G);
    Out += '/';
    hex2(B);
    Out += "\x1b\\";
  } else if (Kind == PaletteKind::kLinux) {
    Out += "\x1b]P";
    Out += kHex[Index & 15];
    hex2(R);
    hex2(G);
    hex2(B);
  }
}

void EncodePaletteReset(PaletteKind Kind, std::string& Out) {
  if (Kind == PaletteKind::kXterm) Out += "\x1b]104\x1b\\";
  else if (Kind == PaletteKind::kLinux) Out += "\x1b]R";
}

void EncodeTitle(std::string_view Title, std::string& Out) {
  Out += "\x1b]2;";
  for (char c : Title) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) continue;
    AppendUtf8(Out, Cp866ToUnicode(b));
  }
  Out += "\x1b\\";
}

}  // namespace qor::os
