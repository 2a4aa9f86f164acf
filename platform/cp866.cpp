/*
 * Converts between code page 866 bytes, Unicode characters and UTF-8. A glyph table built at
 * compile time gives the way out, and a map derived from it on first use gives the way back, so
 * both directions follow one source. Text going out passes byte by byte through Cp866ToUnicode and
 * the UTF-8 encoder; text coming in passes through DecodeUtf8 and UnicodeToCp866, with '?' for
 * what fails. The desktop pair adds line-end handling, while ClipboardEscape works on finished
 * UTF-8 and uses no table.
 */
#include "platform/cp866.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace qor::os {
namespace {

constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed from byte 0xB0, the block that separates the two halves of the lower-case Cyrillic
// letters.
constexpr char32_t kBox[48] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};

// Indexed from byte 0xF0. The first eight are letter pairs, upper case on the even byte and lower
// case on the odd one after it; Cp866UpCase relies on that order.
constexpr char32_t kTail[16] = {
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// The ranges together fill all 256 entries. Lower-case Cyrillic comes in two runs, so 0xAF is
// U+043F but the next letter, U+0440, is at 0xE0.
constexpr std::array<char32_t, 256> BuildGlyphs() {
  std::array<char32_t, 256> t{};
  for (int i = 0; i < 32; ++i) t[i] = kLow[i];
  for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
  t[127] = 0x2302;
  for (int i = 0; i < 32; ++i) t[0x80 + i] = 0x0410 + i;  // А..Я
  for (int i = 0; i < 16; ++i) t[0xA0 + i] = 0x0430 + i;  // а..п
  for (int i = 0; i < 48; ++i) t[0xB0 + i] = kBox[i];
  for (int i = 0; i < 16; ++i) t[0xE0 + i] = 0x0440 + i;  // р..я
  for (int i = 0; i < 16; ++i) t[0xF0 + i] = kTail[i];
  return t;
}

constexpr std::array<char32_t, 256> kGlyphs = BuildGlyphs();

const std::unordered_map<char32_t, uint8_t>& Reverse() {
  static const std::unordered_map<char32_t, uint8_t> map = [] {
    std::unordered_map<char32_t, uint8_t> m;
    // emplace keeps the first byte for a repeated character. U+0020 stands at 0x00 and 0x20, but
    // UnicodeToCp866 answers codes below 0x80 without this map, so a space stays 0x20.
    for (int i = 0; i < 256; ++i) m.emplace(kGlyphs[i], static_cast<uint8_t>(i));
    for (int i = 0; i < 32; ++i) m[static_cast<char32_t>(i)] = static_cast<uint8_t>(i);
    m[0x7F] = 0x7F;
    return m;
  }();
  return map;
}

}  // namespace

char32_t Cp866Glyph(uint8_t Byte) { return kGlyphs[Byte]; }

char32_t Cp866ToUnicode(uint8_t Byte) {
  // Keeps CR, LF and tab as real controls in converted text instead of turning them into pictures.
  if (Byte < 0x20 || Byte == 0x7F) return Byte;
  return kGlyphs[Byte];
}

int UnicodeToCp866(char32_t Ch) {
  if (Ch < 0x80) return static_cast<int>(Ch);
  const auto& m = Reverse();
  auto it = m.find(Ch);
  return it == m.end() ? -1 : it->second;
}

namespace {

// The base letters of U+00C0-U+017F ('?' where a letter has none).
constexpr std::string_view kLatinBases =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUY?s"  // U+00C0
    "aaaaaaaceeeeiiiidnooooo?ouuuuy?y"  // U+00E0
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"  // U+0100
    "GgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"  // U+0120
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSs"  // U+0140
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";  // U+0160
// One letter per code point; a missing or extra one would shift all later answers or let the index
// run past the end.
static_assert(kLatinBases.size() == 0x180 - 0xC0);

}  // namespace

// An exact match wins, so the substitutes apply only to characters the code page lacks. For U+0141
// the table index is 0x81, which holds 'L'.
uint8_t NearestCp866(char32_t Ch) {
  if (const int b = UnicodeToCp866(Ch); b >= 0) return static_cast<uint8_t>(b);
  if (Ch >= 0xC0 && Ch < 0x180) return static_cast<uint8_t>(kLatinBases[Ch - 0xC0]);
  if ((Ch >= 0x2000 && Ch <= 0x200A) || Ch == 0x202F || Ch == 0x205F || Ch == 0x3000) return ' ';
  if (Ch >= 0x2010 && Ch <= 0x2015) return '-';
  if ((Ch >= 0x2018 && Ch <= 0x201B) || Ch == 0x2032) return '\'';
  if ((Ch >= 0x201C && Ch <= 0x201F) || Ch == 0xAB || Ch == 0xBB || Ch == 0x2033) return '"';
  // The answer is a single byte, so an ellipsis shrinks to one dot.
  if (Ch == 0x2026) return '.';
  switch (Ch) {
    case 0x0406: return 'I';   // І
    case 0x0456: return 'i';   // і
    case 0x0408: return 'J';   // Ј
    case 0x0458: return 'j';   // ј
    case 0x0490: return 0x83;  // Ґ as Г
    case 0x0491: return 0xA3;  // ґ as г
    default: return '?';
  }
}

// Two Cyrillic offsets are needed because the lower-case letters are split while the capitals are
// not: 0xAF goes to 0x8F, and 0xE0 to 0x90.
uint8_t Cp866UpCase(uint8_t Byte) {
  if (Byte >= 'a' && Byte <= 'z') return static_cast<uint8_t>(Byte - 0x20);
  if (Byte >= 0xA0 && Byte <= 0xAF) return static_cast<uint8_t>(Byte - 0x20);  // а..п
  if (Byte >= 0xE0 && Byte <= 0xEF) return static_cast<uint8_t>(Byte - 0x50);  // р..я
  if (Byte >= 0xF0 && Byte <= 0xF7 && (Byte & 1)) return static_cast<uint8_t>(Byte - 1);  // ё є ї ў
  return Byte;
}

// Ch is not checked, so the caller must pass a valid code point. U+0416 takes two bytes: 0xC0 |
// 0x10 gives D0, and 0x80 | 0x16 gives 96.
std::size_t EncodeUtf8(char32_t Ch, char* Out) {
  if (Ch < 0x80) {
    Out[0] = static_cast<char>(Ch);
    return 1;
  }
  if (Ch < 0x800) {
    Out[0] = static_cast<char>(0xC0 | (Ch >> 6));
    Out[1] = static_cast<char>(0x80 | (Ch & 0x3F));
    return 2;
  }
  if (Ch < 0x10000) {
    Out[0] = static_cast<char>(0xE0 | (Ch >> 12));
    Out[1] = static_cast<char>(0x80 | ((Ch >> 6) & 0x3F));
    Out[2] = static_cast<char>(0x80 | (Ch & 0x3F));
    return 3;
  }
  Out[0] = static_cast<char>(0xF0 | (Ch >> 18));
  Out[1] = static_cast<char>(0x80 | ((Ch >> 12) & 0x3F));
  Out[2] = static_cast<char>(0x80 | ((Ch >> 6) & 0x3F));
  Out[3] = static_cast<char>(0x80 | (Ch & 0x3F));
  return 4;
}

void AppendUtf8(std::string& Out, char32_t Ch) {
  char u[4];
  Out.append(u, EncodeUtf8(Ch, u));
}

// Pos must lie inside S, as the first byte is read unchecked. A bad sequence costs one byte, so
// decoding picks up again at the next good character: E2 82 41 yields -1, -1, then 'A'.
int32_t DecodeUtf8(std::string_view S, std::size_t& Pos) {
  const auto b0 = static_cast<uint8_t>(S[Pos]);
  int need;
  char32_t ch;
  char32_t min;
  if (b0 < 0x80) {
    ++Pos;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    // min is the smallest code that needs this length; it exposes overlong forms such as C0 80,
    // which would otherwise decode to 0.
    need = 1, ch = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 2, ch = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 3, ch = b0 & 0x07, min = 0x10000;
  } else {
    ++Pos;
    return -1;
  }
  for (int i = 1; i <= need; ++i) {
    // The text ends inside the sequence.
    if (Pos + static_cast<std::size_t>(i) >= S.size()) {
      ++Pos;
      return -1;
    }
    const auto b = static_cast<uint8_t>(S[Pos + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) {
      ++Pos;
      return -1;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  // Surrogates and values above 0x10FFFF are not characters, even when the bytes are well formed.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    ++Pos;
    return -1;
  }
  Pos += static_cast<std::size_t>(need) + 1;
  return static_cast<int32_t>(ch);
}

std::string Cp866ToUtf8(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative.
  for (char c : S) AppendUtf8(out, Cp866ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string Utf8ToCp866(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  std::size_t pos = 0;
  while (pos < S.size()) {
    const int32_t ch = DecodeUtf8(S, pos);
    const int b = ch < 0 ? -1 : UnicodeToCp866(static_cast<char32_t>(ch));
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::string ToDesktopText(std::string_view Cp866) {
  std::string out;
  out.reserve(Cp866.size());
  for (std::size_t i = 0; i < Cp866.size(); ++i) {
    const auto b = static_cast<uint8_t>(Cp866[i]);
    // A CR goes only when LF follows directly, so a lone CR survives: "a\r\nb\r" becomes "a\nb\r".
    if (b == 0 || (b == '\r' && i + 1 < Cp866.size() && Cp866[i + 1] == '\n')) continue;
    AppendUtf8(out, Cp866ToUnicode(b));
  }
  return out;
}

std::string FromDesktopText(std::string_view Utf8) {
  std::string out;
  out.reserve(Utf8.size() + Utf8.size() / 16);
  bool afterCr = false;
  for (std::size_t pos = 0; pos < Utf8.size();) {
    const int32_t ch = DecodeUtf8(Utf8, pos);
    // Skipped before afterCr is updated, so a zero between CR and LF does not cause a second CR.
    if (ch == 0) continue;
    // Only a bare LF gains a CR; text that already has CR LF passes unchanged: "a\nb\r\n" becomes
    // "a\r\nb\r\n".
    if (ch == '\n' && !afterCr) out += '\r';
    afterCr = ch == '\r';
    const int b = ch < 0 ? -1 : UnicodeToCp866(static_cast<char32_t>(ch));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string ClipboardEscape(std::string_view Utf8) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\x1b]52;c;";
  // Four digits for every started group of three bytes, plus two for the closing sequence.
  out.reserve(out.size() + (Utf8.size() + 2) / 3 * 4 + 2);
  for (std::size_t i = 0; i < Utf8.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, Utf8.size() - i);
    uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<uint8_t>(Utf8[i + k]) : 0);
    // n input bytes give n + 1 digits, and '=' fills the rest. "Hi" packs into 0x486900, whose
    // six-bit groups 18, 6 and 36 give "SGk", then one '='.
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out + "\x1b\\";
}

}  // namespace qor::os
