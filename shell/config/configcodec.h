// The settings that do not fit one key of the configuration file, as text
// and back: palettes and colour values as hexadecimal digits, the drive
// flags, the extended palettes over several keys, the national upper-case
// table and the panel column layouts. Pure routines: the reader and the
// writer (shell/config/configfile.h) move their texts to and from the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/strtypes.h"
#include "shell/config/config.h"
#include "ui/screen/screen.h"

namespace qor {

// Two upper-case hexadecimal digits per byte.
std::string HexBytesText(std::span<const uint8_t> Bytes);
// Decodes digit pairs into Dest, at most Dest.size() bytes; an odd last
// digit is ignored and a character that is no digit counts as 0. Answers
// the number of bytes written.
std::size_t DecodeHexBytes(std::string_view Digits, std::span<uint8_t> Dest);

// A screen palette (253 entries) in three keys: entries 1-85, 86-170 and
// the rest. Decoding starts each key at its first entry and never changes
// the palette's length.
void EncodePaletteKeys(const String& Palette, String (&Keys)[3]);
void DecodePaletteKeys(const String (&Keys)[3], String& Palette);

// The 16 red, green and blue values, one key each.
void EncodeVgaPalette(const TScreenPalette& Pal, String& Red, String& Green, String& Blue);
void DecodeVgaPalette(std::string_view Red, std::string_view Green, std::string_view Blue,
                      TScreenPalette& Pal);

// The 26 drive flags; decoding stores at most 26.
String EncodeDriveFlags(const uint8_t (&Flags)[26]);
void DecodeDriveFlags(std::string_view Text, uint8_t (&Flags)[26]);

// Extended palettes: ".Size" holds the length (at most kMaxExtPaletteSize
// is read), each hexadecimal key 100 bytes, the last one the rest.
inline constexpr int32_t kMaxExtPaletteSize = 8192;
inline constexpr std::size_t kExtPaletteBytesPerKey = 100;
inline constexpr std::size_t kMinExtPaletteSize = 62;
std::vector<std::string> ExtPaletteKeys(std::string_view Palette);
// Size bytes from the keys: a key shorter than its share is padded with
// "0" digits; a result shorter than 62 bytes is padded with '?'.
std::string DecodeExtPalette(int32_t Size, const std::vector<std::string>& Keys);
// The number of keys a palette of Size bytes takes.
std::size_t ExtPaletteKeyCount(int32_t Size);

// The upper half (characters 128-255) of the upper-case table in use, and
// back: the text's characters replace the national table's first entries,
// then the case tables are rebuilt.
String UpCaseTblText();
void SetUpCaseTbl(std::string_view Text);

// Title + "|" + letters + "|" + two hexadecimal digits per letter. Decoding
// upper-cases the letters, cuts to the record's capacities and places the
// letters (ParseColumnLayout); a missing width is 0.
String EncodeColumnLayout(const TColumnLayout& L);
TColumnLayout DecodeColumnLayout(std::string_view Text);
// The place of every column letter in L.Letters (0 when it is not there).
void ParseColumnLayout(TColumnLayout& L);

}  // namespace qor
