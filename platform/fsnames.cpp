#include "platform/internal/fsnames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/cp866.h"
#include "platform/fs.h"

namespace qor::os {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kAliasAbove = 100;  // escaped names longer than this get an alias
// Any name longer than this gets one: a drive root's path ("X:\" and the
// name) could not hold it.
constexpr std::size_t kLongestName = kMaxPathLength - 3;
constexpr std::size_t kAliasPrefix = 48;  // characters of the escaped name an alias keeps
constexpr std::size_t kAliasExt = 24;     // longest escaped extension an alias keeps
constexpr std::size_t kAliasHashDigits = 16;
constexpr std::size_t kAliasTableMax = 65536;

// Aliases handed out, so that a name read from a listing converts back
// without a directory scan (a scan finds it too: listing encodes again).
std::unordered_map<std::string, std::string>& Aliases() {
  static std::unordered_map<std::string, std::string> table;
  return table;
}

bool Forbidden(uint8_t B) {
  return B < 0x20 || B == 0x7F || B == static_cast<uint8_t>(kNameEscape) ||
         (B < 0x80 && std::strchr("\"*/:<>?\\|", B) != nullptr);
}

// ASCII bytes that stand for themselves in a name: most names are only
// these and skip the character-by-character conversion.
const std::array<bool, 256> kPlainAscii = [] {
  std::array<bool, 256> t{};
  for (int b = 0; b < 0x80; ++b) t[static_cast<std::size_t>(b)] = !Forbidden(static_cast<uint8_t>(b));
  return t;
}();

const std::array<char, 256> kUpper = [] {
  std::array<char, 256> t{};
  for (int b = 0; b < 256; ++b)
    t[static_cast<std::size_t>(b)] = static_cast<char>(Cp866UpCase(static_cast<uint8_t>(b)));
  return t;
}();

// The code page 866 byte whose text meaning is Ch (not a glyph of a control
// byte), or -1.
int TextByte(char32_t Ch) {
  if (Ch < 0x80) return static_cast<int>(Ch);
  const int b = UnicodeToCp866(Ch);
  return b >= 0x80 ? b : -1;
}

void PutByteEscape(std::string& Out, uint8_t B) {
  Out += kNameEscape;
  Out += kHex[B >> 4];
  Out += kHex[B & 15];
}

void PutCharEscape(std::string& Out, char32_t Ch) {
  char digits[8];
  int n = 0;
  for (char32_t v = Ch; v != 0 || n < 4; v >>= 4) digits[n++] = kHex[v & 15];
  Out += kNameEscape;
  Out += '{';
  while (n > 0) Out += digits[--n];
  Out += '}';
}

bool IsHex(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F'); }
int HexValue(char C) { return C <= '9' ? C - '0' : C - 'A' + 10; }

// The escaped form without aliasing. FileName adds the rule for a final
// blank or dot.
std::string EncodePlain(std::string_view Host, bool FileName, bool& Escaped) {
  Escaped = false;
  const bool plain =
      std::all_of(Host.begin(), Host.end(), [](char C) { return kPlainAscii[static_cast<uint8_t>(C)]; });
  if (plain && !(FileName && !Host.empty() && (Host.back() == '.' || Host.back() == ' ')))
    return std::string(Host);
  std::string out;
  out.reserve(Host.size());
  std::size_t pos = 0;
  while (pos < Host.size()) {
    const std::size_t start = pos;
    const int32_t ch = DecodeUtf8(Host, pos);
    if (ch < 0) {
      PutByteEscape(out, static_cast<uint8_t>(Host[start]));
      Escaped = true;
      continue;
    }
    const int b = TextByte(static_cast<char32_t>(ch));
    if (b >= 0 && !Forbidden(static_cast<uint8_t>(b))) {
      out += static_cast<char>(b);
      continue;
    }
    if (ch < 0x80) {
      PutByteEscape(out, static_cast<uint8_t>(ch));
    } else {
      PutCharEscape(out, static_cast<char32_t>(ch));
    }
    Escaped = true;
  }
  if (FileName && !out.empty() && (out.back() == '.' || out.back() == ' ') && Host != "." && Host != "..") {
    const auto last = static_cast<uint8_t>(out.back());
    out.pop_back();
    PutByteEscape(out, last);
    Escaped = true;
  }
  return out;
}

// Length of the character or escape at Pos of an escaped name: ¤XX,
// ¤{...}, or an alias's ¤~ and its hash.
std::size_t UnitLength(std::string_view S, std::size_t Pos) {
  if (S[Pos] != kNameEscape) return 1;
  if (Pos + 1 < S.size() && S[Pos + 1] == '{') {
    const std::size_t close = S.find('}', Pos);
    return close == std::string_view::npos ? S.size() - Pos : close + 1 - Pos;
  }
  if (Pos + 1 < S.size() && S[Pos + 1] == '~') return std::min(2 + kAliasHashDigits, S.size() - Pos);
  return std::min<std::size_t>(3, S.size() - Pos);
}

uint64_t Fnv1a64(std::string_view S) {
  uint64_t h = 14695981039346656037ull;
  for (char c : S) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string MakeAlias(std::string_view Host, const std::string& Escaped) {
  std::size_t cut = 0;
  while (cut < Escaped.size()) {
    const std::size_t u = UnitLength(Escaped, cut);
    if (cut + u > kAliasPrefix) break;
    cut += u;
  }
  std::string alias = Escaped.substr(0, cut);
  alias += kNameEscape;
  alias += '~';
  const uint64_t h = Fnv1a64(Host);
  for (int shift = 4 * static_cast<int>(kAliasHashDigits) - 4; shift >= 0; shift -= 4) alias += kHex[(h >> shift) & 15];
  const std::size_t dot = Host.rfind('.');
  if (dot != std::string_view::npos && dot > 0 && dot + 1 < Host.size()) {
    bool escaped = false;
    std::string ext = EncodePlain(Host.substr(dot), true, escaped);
    if (ext.size() <= kAliasExt) alias += ext;
  }
  auto& table = Aliases();
  if (table.size() >= kAliasTableMax) table.clear();
  table.emplace(alias, std::string(Host));
  return alias;
}

// A host file name the escapes may give: no separator, no zero byte, not a
// directory's own "." or "..". No host name is otherwise, so none of these
// ever needs an escaped form.
bool FileNameAllowed(std::string_view Host) {
  return Host.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos && Host != "." &&
         Host != "..";
}
// An extended attribute's name may hold anything but a zero byte.
bool EaNameAllowed(std::string_view Host) { return Host.find('\0') == std::string_view::npos; }

// Reads the escapes of Program into Host; false when an escape is malformed.
bool DecodeEscapes(std::string_view Program, std::string& Host) {
  Host.clear();
  std::size_t i = 0;
  while (i < Program.size()) {
    const char c = Program[i];
    if (c != kNameEscape) {
      AppendUtf8(Host, Cp866ToUnicode(static_cast<uint8_t>(c)));
      ++i;
      continue;
    }
    if (i + 2 < Program.size() && IsHex(Program[i + 1]) && IsHex(Program[i + 2])) {
      Host += static_cast<char>(HexValue(Program[i + 1]) * 16 + HexValue(Program[i + 2]));
      i += 3;
      continue;
    }
    if (i + 1 >= Program.size() || Program[i + 1] != '{') return false;
    const std::size_t close = Program.find('}', i + 2);
    if (close == std::string_view::npos || close - (i + 2) < 4 || close - (i + 2) > 6) return false;
    char32_t ch = 0;
    for (std::size_t k = i + 2; k < close; ++k) {
      if (!IsHex(Program[k])) return false;
      ch = ch * 16 + static_cast<char32_t>(HexValue(Program[k]));
    }
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
    AppendUtf8(Host, ch);
    i = close + 1;
  }
  return true;
}

// ¤XX of an ASCII byte is a form of the file layer's: a control
// character, a character names may not hold (never '/'), and a final
// blank or dot, which the file layer escapes only at a name's end: before
// the end of the text or of the word.
bool CommandByteEscape(uint8_t B, std::string_view After) {
  if (B == 0) return false;
  if (B < 0x20 || B == 0x7F) return true;
  if (std::strchr("\"*:<>?\\|", B) != nullptr) return true;
  if (B != ' ' && B != '.') return false;
  return After.empty() || (After.front() != 0 && std::strchr(" \t\n/'\"`;&|<>()", After.front()) != nullptr);
}

// The command-text form of host bytes (HostTextToCommand).
void PutCommandText(std::string& Out, std::string_view Host) {
  std::size_t pos = 0;
  while (pos < Host.size()) {
    const std::size_t start = pos;
    const int32_t ch = DecodeUtf8(Host, pos);
    if (ch < 0 || ch < 0x20 || ch == 0x7F) {
      PutByteEscape(Out, static_cast<uint8_t>(Host[start]));
      continue;
    }
    const int b = TextByte(static_cast<char32_t>(ch));
    if (b >= 0 && b != static_cast<uint8_t>(kNameEscape)) Out += static_cast<char>(b);
    else PutCharEscape(Out, static_cast<char32_t>(ch));
  }
}

// The character an escape ¤{...} at Pos of S names when it is spelt
// exactly as the file layer spells it; its length, 0 for none.
std::size_t CharEscapeAt(std::string_view S, std::size_t Pos, char32_t& Ch) {
  if (Pos + 1 >= S.size() || S[Pos + 1] != '{') return 0;
  const std::size_t close = S.find('}', Pos + 2);
  if (close == std::string_view::npos || close - (Pos + 2) < 4 || close - (Pos + 2) > 6) return 0;
  Ch = 0;
  for (std::size_t k = Pos + 2; k < close; ++k) {
    if (!IsHex(S[k])) return 0;
    Ch = Ch * 16 + static_cast<char32_t>(HexValue(S[k]));
  }
  if (Ch < 0x80 || Ch > 0x10FFFF || (Ch >= 0xD800 && Ch <= 0xDFFF)) return 0;
  const int b = TextByte(Ch);
  if (b >= 0 && b != static_cast<uint8_t>(kNameEscape)) return 0;
  std::string spelt;
  PutCharEscape(spelt, Ch);
  return S.substr(Pos, close + 1 - Pos) == spelt ? close + 1 - Pos : 0;
}

bool ByteEscapeAt(std::string_view S, std::size_t Pos, uint8_t& B) {
  if (Pos + 2 >= S.size() || S[Pos] != kNameEscape || !IsHex(S[Pos + 1]) || !IsHex(S[Pos + 2])) return false;
  B = static_cast<uint8_t>(HexValue(S[Pos + 1]) * 16 + HexValue(S[Pos + 2]));
  return true;
}

}  // namespace

std::string HostNameToProgram(std::string_view Host) {
  bool escaped = false;
  std::string out = EncodePlain(Host, true, escaped);
  if ((escaped && out.size() > kAliasAbove) || out.size() > kLongestName) out = MakeAlias(Host, out);
  return out;
}

bool ProgramNameToHost(std::string_view Program, std::string& Host) {
  if (Program.find(std::string_view("\xFD~", 2)) != std::string_view::npos) {
    const auto& table = Aliases();
    if (auto it = table.find(std::string(Program)); it != table.end() && FileNameAllowed(it->second)) {
      Host = it->second;
      return true;
    }
  } else if (DecodeEscapes(Program, Host) && FileNameAllowed(Host) && HostNameToProgram(Host) == Program) {
    return true;
  }
  Host = Cp866ToUtf8(Program);
  return false;
}

std::string HostEaNameToProgram(std::string_view Host) {
  bool escaped = false;
  return EncodePlain(Host, false, escaped);
}

bool ProgramEaNameToHost(std::string_view Program, std::string& Host) {
  if (DecodeEscapes(Program, Host) && EaNameAllowed(Host) && HostEaNameToProgram(Host) == Program) return true;
  Host = Cp866ToUtf8(Program);
  return false;
}

std::string FoldName(std::string_view Name) {
  std::string out(Name);
  const bool escapes = out.find(kNameEscape) != std::string::npos;
  for (std::size_t i = 0; i < out.size();) {
    if (escapes && out[i] == kNameEscape) {
      i += UnitLength(out, i);  // an escape is spelt exactly
      continue;
    }
    out[i] = kUpper[static_cast<uint8_t>(out[i])];
    ++i;
  }
  return out;
}

std::string HostTextToCommand(std::string_view Host) {
  std::string out;
  out.reserve(Host.size());
  PutCommandText(out, Host);
  return out;
}

std::string CommandTextToHost(std::string_view Command) {
  std::string out;
  out.reserve(Command.size());
  std::size_t i = 0;
  while (i < Command.size()) {
    const char c = Command[i];
    if (c != kNameEscape) {
      AppendUtf8(out, Cp866ToUnicode(static_cast<uint8_t>(c)));
      ++i;
      continue;
    }
    char32_t ch = 0;
    if (const std::size_t n = CharEscapeAt(Command, i, ch)) {
      AppendUtf8(out, ch);
      i += n;
      continue;
    }
    uint8_t b = 0;
    if (ByteEscapeAt(Command, i, b) && b < 0x80) {
      if (CommandByteEscape(b, Command.substr(i + 3))) {
        out += static_cast<char>(b);
        i += 3;
        continue;
      }
    } else if (ByteEscapeAt(Command, i, b)) {
      // A run of bytes that are not UTF-8: the file layer escapes such a
      // byte only where it begins no character, so the run is taken when
      // it is exactly what the bytes give.
      std::string bytes;
      std::size_t end = i;
      while (ByteEscapeAt(Command, end, b) && b >= 0x80) {
        bytes += static_cast<char>(b);
        end += 3;
      }
      std::string spelt;
      PutCommandText(spelt, bytes);
      if (spelt == Command.substr(i, end - i)) {
        out += bytes;
        i = end;
        continue;
      }
      // Not such a run: each '¤' of it is itself.
      for (; i < end; i += 3) {
        AppendUtf8(out, Cp866ToUnicode(static_cast<uint8_t>(kNameEscape)));
        out.append(Command.substr(i + 1, 2));
      }
      continue;
    }
    AppendUtf8(out, Cp866ToUnicode(static_cast<uint8_t>(kNameEscape)));
    ++i;
  }
  return out;
}

}  // namespace qor::os
