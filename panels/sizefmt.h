// Size fields and the natural order of names.
//
// Every fixed-width size field of the panels, the drive menu and the file
// operations is formatted through FormatSizeField, by one of three styles
// the "File Size Format" section chooses: whole bytes, a fixed or automatic
// power-of-1024 unit with decimals, or the classic fitting style.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

class TView;

#pragma pack(push, 1)
// One style: the mode (0-12), the decimals (0-3) and a slot the setup
// dialog's preview uses (not stored).
struct TSizeFormatEntry {
  int32_t Kind = 12;
  int32_t Digits = 1;
  int32_t Preview = 0;
};

// The size-format settings, and the data record of dialog 156: the styles
// of the file lines, of the info and totals lines, of the file operations
// and the drive menu; the five unit names of the long units.
struct TSizeFormat {
  TSizeFormatEntry Panel, Header, Operation;
  ShortStr<8> Byte = "B", Kilo = "KB", Mega = "MB", Giga = "GB", Tera = "TB";
};
static_assert(sizeof(TSizeFormat) == 81);

// The data record of dialog 156: the mode and the decimals of each entry,
// then the five unit names (each preview is a text the dialog shows).
struct TSizeFormatDialogRec {
  int32_t PanelKind, PanelDigits, HeaderKind, HeaderDigits, OperationKind, OperationDigits;
  ShortStr<8> Byte, Kilo, Mega, Giga, Tera;
};
static_assert(sizeof(TSizeFormatDialogRec) == 69);
#pragma pack(pop)

// The dialog's record of a size-format record, and back.
TSizeFormatDialogRec SizeFormatDialogData(const TSizeFormat& T);
void TakeSizeFormatDialogData(const TSizeFormatDialogRec& D, TSizeFormat& T);
// The preview texts of the dialog (1335875825 bytes by each entry of its
// data) shown in its preview controls; nothing while it lacks them.
void UpdateSizeFormatPreview(TView* Dialog);

// The entries of a size-format record.
inline constexpr int32_t kSizePanel = 0;
inline constexpr int32_t kSizeHeader = 1;
inline constexpr int32_t kSizeOperation = 2;
// The fitting style.
inline constexpr int32_t kSizeFitKind = 12;

// The program-wide record.
inline TSizeFormat SizeFormat;

// Value in a field of Width characters by entry Index (kSizePanel ...) of
// Table (nil: the program-wide record). A text longer than Width keeps its
// first Width - 3 characters and "...".
String FormatSizeField(int64_t Value, int32_t Width, const TSizeFormat* Table, int32_t Index);
// Value in mode Mode (0-11) with Digits decimals and the mode's unit.
String FormatSizeUnit(int32_t Digits, int32_t Mode, int64_t Value);
// The defaults of the program-wide record and the unit names of every mode.
void InitSizeFormat();
// The unit names of modes 7-11 from Rec: the bytes' name trimmed, with a
// blank in front unless it is empty; the others a blank and the trimmed
// name.
void ApplyUnitNames(const TSizeFormat& Rec);
// The program-wide record from the configuration's keys, and back (the
// digits of Panel stand under "Header.Size", those of Header under
// "Panel.Size").
void ApplySizeFormat();
void StoreSizeFormat();
// The settings dialog (156) with its live preview.
void SizeFormatSetup();

// Natural order: runs of digits compare by value, leading zeros ignored,
// with an optional fraction after "," or "." compared digit by digit.
// Negative when A comes first. The ends of the views end the texts (and
// so does a zero byte).
int32_t CompareNatural(std::string_view A, std::string_view B);
inline int32_t CompareNaturalStr(std::string_view A, std::string_view B) { return CompareNatural(A, B); }
// Len characters of Buffer through the upper-case (Upper) or lower-case
// table.
String CaseFoldCopy(bool Upper, int32_t Len, const char* Buffer);

}  // namespace qor
