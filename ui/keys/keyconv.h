// Key and hot-key conversions: between key codes and the characters of
// "~"-marked hot keys (menus, buttons, clusters, labels), the Ctrl letters
// as cursor keys or commands, the keys that start a quick search, and the
// length and plain form of "~"-marked texts.
//
// Key codes are the drivers' (character in bits 0-7, scan code in bits
// 8-15, modifiers above). The settings come from UiSettings and
// DriverSettings (SystemMenuChar, KbdXLAT, KeyboardOptions, QuickSearch);
// the editor's playing macro (UiSeams.Editor) counts as KeyboardOptions bit
// 0x01.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/screen/events.h"

namespace qor {

// The letter tables, by scan code; 0 where a scan code has none.
// Latin: the US layout's letters of 0x10-0x19, 0x1E-0x26 and 0x2C-0x32.
char LatinLetter(uint8_t Scan);
// National: the same letters for 0x10-0x34 unless the language replaced
// them (LocaliseHotKeyLetters).
char NationalLetter(uint8_t Scan);
// The digit row: 0x02-0x0D give "1234567890-=".
char DigitRowChar(uint8_t Scan);

// Alt+Space gives the system-menu character; an Alt (or bare) code without
// a character the Latin letter or digit-row character of its scan code;
// then the Alt punctuation keys; else 0.
char AltCodeToChar(uint32_t KeyCode);
// The Alt key code whose hot key Ch is (case ignored): the system-menu
// character Alt+Space, a national letter or a digit-row character Alt with
// its scan code, then the punctuation pairs; else 0.
uint32_t CharToAltCode(char Ch);
// Without modifiers or with Ctrl alone: the digit-row character, else the
// national letter of the scan code; else 0.
char ScanCodeChar(uint32_t KeyCode);
// Ctrl+1 ... Ctrl+9 (Alt+1 ... Alt+9) give '1' ... '9', any other code '0'.
char CtrlDigitChar(uint32_t KeyCode);
char AltDigitChar(uint32_t KeyCode);

// With KeyboardOptions bit 0x01 (or a playing editor macro) the Ctrl
// letters A, C, D, E, F, G, H, R, S, V and X are cursor keys; every other
// code is answered unchanged.
uint32_t MapCtrlCursorKey(uint32_t KeyCode);
// A key event: with KeyboardOptions bit 0x02 Ctrl+Home and Ctrl+PgUp,
// Ctrl+End and Ctrl+PgDn change places; otherwise, unless the Ctrl
// letters are cursor keys, Ctrl+A, C, E, F, R, S, V, X and Z become their
// commands.
void MapCtrlKeyEvent(TEvent& Event);
// The key starts a quick search as the QuickSearch setting selects it, or
// it is a shifted character while the command line is not visible.
bool IsQuickSearchKey(const TEvent& Event);

// The character after the first '~', upper-cased and translated by
// KbdXLAT; 0 without one.
char HotKeyChar(std::string_view Text);
// The length as shown: the marks do not count, "~~" counts as one '~'.
int32_t HotKeyTextLength(std::string_view Text);
// "~x" becomes "x", "~~" becomes "~", a final lone '~' goes.
String StripHotKeyMarks(std::string_view Text);
// The characters that are not '~'.
int32_t CountNonTildeChars(std::string_view Text);

// Language text 0, when there is one, replaces the national letters from
// scan code 0x10 on (at most 37).
void LocaliseHotKeyLetters();

}  // namespace qor
