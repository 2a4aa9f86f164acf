// Command-line switches, the fatal stop, the system version line, the
// progress-bar texts and the bit and number helpers many windows share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// The index (1 ...) of the first command-line parameter whose upper-cased
// text begins with Switch (callers pass it upper-cased); when none does and
// Switch begins with '/', the same search with '-' in its place; 0 when
// absent.
int32_t SwitchPos(std::string_view Switch);

// The system's major version, ".", the minor version, " rev. " and the
// revision, e.g. "6.1 rev. 0".
String OsVersionStr();

// Clears the pending I/O result, puts the terminal back, writes Msg to
// standard error and ends the program with exit code 1.
[[noreturn]] void FatalHalt(std::string_view Msg);

// The program's banner line, first on the console at start and in the log
// for the about box.
inline constexpr std::string_view kBannerLine = "Qorvanellis's Dos Tessaroth v3.00.0010v/OS/2. ";

// ---- The program log -------------------------------------------------------
//
// "qor.log" in the program's home directory, created with mode 0600 (it
// records commands and message texts) and kept closed between writes.
// Each line is the class marker (1 '>', 2 '!', 4 '#', 8 '?', 16 '^', 32
// 0x7F, 64 '$', any other a blank), a blank, the time, a blank and the
// text; each start adds a header line with the date and time. Logging never
// reports an error: a log that cannot be written is skipped.

// Configuration "Miscellaneous": bit 0 turns logging on; the classes
// written.
inline uint16_t LogEnable = 0;
inline uint16_t LogClases = 0xFF;
// Set once the log has been opened.
extern bool LogOpen;

// The log's full name.
String LogFileName();
// Opens (creates or appends to) the log and writes the header line. Runs
// after the configuration is read and again when the log must be made
// anew.
void OpenLog();
// A line of the current class (0x80 outside LogWriteClass); a log that
// went missing is made anew once.
void LogWrite(std::string_view Text);
void LogWriteClass(std::string_view Text, uint16_t Class);
// The class of the commands run.
inline void LogWriteClass1(std::string_view Text) { LogWriteClass(Text, 1); }

// ---- Numbers and bits ----------------------------------------------------

constexpr int32_t Min(int32_t A, int32_t B) { return A < B ? A : B; }
constexpr int32_t Max(int32_t A, int32_t B) { return A > B ? A : B; }
constexpr int32_t IfThenLong(bool Cond, int32_t A, int32_t B) { return Cond ? A : B; }
inline void ClampByte(uint8_t& B, uint8_t Limit) {
  if (B > Limit) B = Limit;
}

// Bit Index of the bit array at Bits (bit 0 is the low bit of the first
// byte); each answers the bit's old value.
bool BitTest(const void* Bits, uint32_t Index);
bool BitSet(void* Bits, uint32_t Index);
bool BitClear(void* Bits, uint32_t Index);
// The index of the lowest set bit; 0 for 0.
int32_t LowestBit(uint32_t X);
// The lowest and the highest set bit coincide (also true for 0).
bool SingleBit(uint32_t X);
// (Value shr Shift) keeping the low Count bits.
uint32_t ExtractBits(uint32_t Value, uint32_t Shift, uint32_t Count);
// Between an option word and a row of check boxes: bits 0-5 stay, bit 6 is
// dropped, bits 7-17 move to 6-16, bit 18 is dropped, bits 19-20 move to
// 17-18. Unpacking leaves bits 6 and 18 clear.
uint32_t PackOptionBits(uint32_t Opts);
uint32_t UnpackOptionBits(uint32_t Boxes);
// Count copies of V.
void FillLongs(int32_t* Dest, std::size_t Count, int32_t V);

// ---- Progress bars ---------------------------------------------------------

// The characters of the bars (code page 866 shades and the full block).
enum : char {
  kBarLight = '\xB0',
  kBarMedium = '\xB1',
  kBarDark = '\xB2',
  kBarFull = '\xDB',
};

// Width x Part / Total (rounded; all of Width when Total is 0) full
// blocks, the rest medium shades.
String ProgressBarStr(int64_t Total, int64_t Part, int32_t Width);
// Pct1 % of Width full blocks, then dark shades up to Pct2 %, then medium
// shades.
String TwoLevelBarStr(int32_t Width, int32_t Pct1, int32_t Pct2);
// The cells of both parts (rounded; both all of Width when Total is 0):
// the smaller count in dark shades, the difference in medium shades when
// Part1's cells are more, else in full blocks, the rest light shades.
String TwoLevelBarStrOf(int64_t Total, int64_t Part1, int64_t Part2, int32_t Width);

}  // namespace qor
