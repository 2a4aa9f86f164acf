// Code page 866, the program's own character set, and its way to Unicode.
// Every text inside the program is code page 866 bytes; conversion happens
// only at the platform edges (terminal, host file names, environment,
// command lines, system clipboard).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor::os {

// The glyph of every byte as the screen shows it: the control bytes
// 0x01-0x1F and 0x7F have their classic PC glyphs, 0x00 is a blank, so no
// byte ever reaches a terminal as a control character.
char32_t Cp866Glyph(uint8_t Byte);

// The character a byte stands for in text: as Cp866Glyph, except that
// 0x00-0x1F and 0x7F stand for themselves.
char32_t Cp866ToUnicode(uint8_t Byte);

// The code page 866 byte of a Unicode character, or -1 when it has none.
// Both the text meaning and the glyph of a control byte map back to it.
int UnicodeToCp866(char32_t Ch);

// The byte of Ch, or for a character code page 866 has not, the byte of
// the nearest one it has: a Latin letter without its accent or stroke ("ä"
// "a", "Ł" "L"), a plain quote, dash or blank for the typographic ones,
// the Cyrillic letters of other languages by their Russian look-alikes;
// '?' where there is none (a CJK character).
uint8_t NearestCp866(char32_t Ch);

// The upper-case byte of a code page 866 byte (Latin and Cyrillic letters,
// including Ё, Є, Ї and Ў); every other byte is its own upper case. This is
// the file system's own case rule for names, not the program's national
// table.
uint8_t Cp866UpCase(uint8_t Byte);

// Appends the UTF-8 form of Ch.
void AppendUtf8(std::string& Out, char32_t Ch);
// Writes the UTF-8 form of Ch into Out (room for 4 bytes) and answers its
// length; nothing allocated, so safe on a fatal-signal path.
std::size_t EncodeUtf8(char32_t Ch, char* Out);

// Decodes one UTF-8 sequence at Pos, advancing Pos. A malformed sequence
// yields -1 and advances by one byte.
int32_t DecodeUtf8(std::string_view S, std::size_t& Pos);

// Text conversions for environment values, command lines and the like.
// Characters without a code page 866 byte become '?'.
std::string Cp866ToUtf8(std::string_view S);
std::string Utf8ToCp866(std::string_view S);

// Code page 866 text with CR LF line ends as the desktop's text, UTF-8
// with LF line ends (zero bytes left out), and back; characters code page
// 866 cannot hold arrive as '?'.
std::string ToDesktopText(std::string_view Cp866);
std::string FromDesktopText(std::string_view Utf8);

// The terminal's clipboard escape (OSC 52) for UTF-8 Text: the text
// base64-encoded.
std::string ClipboardEscape(std::string_view Utf8);

}  // namespace qor::os
