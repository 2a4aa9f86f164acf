/*
 * Converts settings between their in-memory form and the text kept under configuration keys.
 * Nearly all of it rests on one pair: HexBytesText turns bytes into digit pairs and DecodeHexBytes
 * turns them back, bounded by its destination, so the palette, flag and layout routines mainly
 * choose which bytes belong to which key. The upper-case table routines work on shared state
 * instead: one reads the global case tables, the other changes and rebuilds them.
 */
#include "shell/config/configcodec.h"

#include <algorithm>

#include "core/numfmt.h"
#include "core/strings.h"

namespace qor {

namespace {

uint8_t HexValue(char C) {
  if (C >= '0' && C <= '9') return static_cast<uint8_t>(C - '0');
  if (C >= 'A' && C <= 'F') return static_cast<uint8_t>(C - 'A' + 10);
  if (C >= 'a' && C <= 'f') return static_cast<uint8_t>(C - 'a' + 10);
  return 0;
}

// Entries 1-85, 86-170, 171 on.
constexpr std::size_t kPaletteKeyStart[3] = {1, 86, 171};
constexpr std::size_t kPaletteKeyEntries = 85;

std::span<const uint8_t> Bytes(std::string_view S) {
  return {reinterpret_cast<const uint8_t*>(S.data()), S.size()};
}

}  // namespace

std::string HexBytesText(std::span<const uint8_t> Bytes) {
  std::string out;
  out.reserve(Bytes.size() * 2);
  for (uint8_t b : Bytes) {
    out += HexDigit(b >> 4);
    // HexDigit gets the whole byte here, so it has to use the low four bits alone: 0x3A gives
    // "3A".
    out += HexDigit(b);
  }
  return out;
}

std::size_t DecodeHexBytes(std::string_view Digits, std::span<uint8_t> Dest) {
  // An odd count rounds down: five digits fill two bytes. Bytes of Dest past n keep their values.
  const std::size_t n = std::min(Digits.size() / 2, Dest.size());
  for (std::size_t i = 0; i < n; ++i)
    Dest[i] = static_cast<uint8_t>(HexValue(Digits[2 * i]) << 4 | HexValue(Digits[2 * i + 1]));
  return n;
}

void EncodePaletteKeys(const String& Palette, String (&Keys)[3]) {
  // Entry N of the palette is character N - 1.
  for (int k = 0; k < 3; ++k) {
    const std::size_t from = kPaletteKeyStart[k] - 1;
    const std::size_t count = k < 2 ? kPaletteKeyEntries : String::capacity();
    // substr throws when its start lies past the end, so the start is held to the palette's size;
    // a short palette then gives empty keys.
    Keys[k] = HexBytesText(Bytes(Palette.view().substr(std::min(from, Palette.size()), count)));
  }
}

void DecodePaletteKeys(const String (&Keys)[3], String& Palette) {
  auto* data = reinterpret_cast<uint8_t*>(Palette.data());
  for (int k = 0; k < 3; ++k) {
    const std::size_t from = kPaletteKeyStart[k] - 1;
    if (from >= Palette.size()) break;
    // The span reaches to the palette's end, so digits past a key's 85 entries run on into the
    // next key's entries, and that key is decoded over them. A short key leaves its remaining
    // entries unchanged.
    DecodeHexBytes(Keys[k].view(), std::span<uint8_t>(data + from, Palette.size() - from));
  }
}

void EncodeVgaPalette(const TScreenPalette& Pal, String& Red, String& Green, String& Blue) {
  String* keys[3] = {&Red, &Green, &Blue};
  // Pal holds three runs of 16 bytes: red from 0, green from 16, blue from 32.
  for (std::size_t c = 0; c < 3; ++c)
    *keys[c] = HexBytesText(std::span<const uint8_t>(Pal.data() + 16 * c, 16));
}

void DecodeVgaPalette(std::string_view Red, std::string_view Green, std::string_view Blue,
                      TScreenPalette& Pal) {
  const std::string_view keys[3] = {Red, Green, Blue};
  for (std::size_t c = 0; c < 3; ++c) DecodeHexBytes(keys[c], std::span<uint8_t>(Pal.data() + 16 * c, 16));
}

String EncodeDriveFlags(const uint8_t (&Flags)[26]) { return String(HexBytesText(Flags)); }

void DecodeDriveFlags(std::string_view Text, uint8_t (&Flags)[26]) { DecodeHexBytes(Text, Flags); }

std::size_t ExtPaletteKeyCount(int32_t Size) {
  const auto n = static_cast<std::size_t>(std::max(Size, 0));
  // Rounds up: 250 bytes take (250 + 99) / 100 = 3 keys.
  return (n + kExtPaletteBytesPerKey - 1) / kExtPaletteBytesPerKey;
}

std::vector<std::string> ExtPaletteKeys(std::string_view Palette) {
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < Palette.size(); at += kExtPaletteBytesPerKey)
    keys.push_back(HexBytesText(Bytes(Palette.substr(at, kExtPaletteBytesPerKey))));
  return keys;
}

std::string DecodeExtPalette(int32_t Size, const std::vector<std::string>& Keys) {
  const auto size = static_cast<std::size_t>(std::clamp(Size, 0, kMaxExtPaletteSize));
  std::string out(size, '\0');
  auto* data = reinterpret_cast<uint8_t*>(out.data());
  for (std::size_t k = 0; k * kExtPaletteBytesPerKey < size; ++k) {
    // A size of 250 gives shares of 100, 100 and 50 bytes. Digits beyond a share are cut, and a
    // key that Keys lacks becomes zero bytes.
    const std::size_t share = std::min(kExtPaletteBytesPerKey, size - k * kExtPaletteBytesPerKey);
    std::string digits = k < Keys.size() ? Keys[k].substr(0, 2 * share) : std::string();
    digits.resize(2 * share, '0');
    DecodeHexBytes(digits, std::span<uint8_t>(data + k * kExtPaletteBytesPerKey, share));
  }
  if (out.size() < kMinExtPaletteSize) out.resize(kMinExtPaletteSize, '?');
  return out;
}

String UpCaseTblText() {
  String s;
  for (int i = 128; i < 256; ++i) s.push_back(static_cast<char>(UpCaseTable[static_cast<std::size_t>(i)]));
  return s;
}

void SetUpCaseTbl(std::string_view Text) {
  for (std::size_t i = 0; i < Text.size() && i < UpCaseTbl.size(); ++i)
    UpCaseTbl[i] = static_cast<uint8_t>(Text[i]);
  BuildCaseTables();
}

String EncodeColumnLayout(const TColumnLayout& L) {
  return L.Title + "|" + L.Letters + "|" +
         HexBytesText(std::span<const uint8_t>(L.Widths, std::min<std::size_t>(L.Letters.size(), 27)));
}

TColumnLayout DecodeColumnLayout(std::string_view Text) {
  TColumnLayout L;
  const std::size_t bar1 = Text.find('|');
  L.Title = Text.substr(0, bar1);
  // Without a bar the whole text is the title, and the layout returns before any letters are
  // placed.
  if (bar1 == std::string_view::npos) return L;
  const std::string_view rest = Text.substr(bar1 + 1);
  const std::size_t bar2 = rest.find('|');
  L.Letters = rest.substr(0, bar2);
  UpCaseStrVar(L.Letters);
  if (bar2 != std::string_view::npos)
    DecodeHexBytes(rest.substr(bar2 + 1), std::span<uint8_t>(L.Widths, L.Letters.size()));
  ParseColumnLayout(L);
  return L;
}

void ParseColumnLayout(TColumnLayout& L) { PlaceColumnLetters(L); }

}  // namespace qor
