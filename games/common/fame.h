// Halls of fame: binary files of fixed-size records in the home directory,
// best first, a name being a length byte and up to 30 characters and every
// number a signed 32-bit little-endian value. A file is outside input: one
// that is missing leaves the defaults; one of another size, or with a
// record its game refuses, is damaged: the user is told, the defaults are
// used and the file is left as it is. A save writes the whole file in one
// step and says so when it fails. The name of a new record is asked for
// with dialog 90; the tables are shown as label lines in a dialog of the
// game's.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

class TDialog;

using TFameName = ShortStr<30>;

// The record of dialog 90: the name of a new entry.
#pragma pack(push, 1)
struct TFameNameRec {
  TFameName Name;
};
#pragma pack(pop)
static_assert(sizeof(TFameNameRec) == 31);

inline constexpr int32_t kFameNameDialog = 90;
// The columns of a table line that the name takes, and the line of the
// first record in a table's dialog.
inline constexpr int32_t kFameNameWidth = 30;
inline constexpr int32_t kFameFirstLine = 4;
inline constexpr int32_t kFameLines = 10;

enum class TFameLoad : uint8_t { Missing, Loaded, Damaged };

// The file FileName of the home directory; a name with a directory (a
// data file's path as the configuration names it) as it is.
String FamePath(std::string_view FileName);
// Reads that file into Data, which it must fill exactly, never more: Missing
// when there is none, Damaged when its size is another or it cannot be
// read.
TFameLoad ReadFameFile(std::string_view FileName, void* Data, std::size_t Size);
// The message that the file cannot be used and the defaults stand (text
// 393 with its name).
void ReportDamagedFame(std::string_view FileName);
// Size bytes of Data become the whole file in one step (never written
// through a link, never half written); a failure keeps the old file and
// shows text 14 with the name. Answers whether it was written.
bool WriteFameFile(std::string_view FileName, const void* Data, std::size_t Size);

// A name read from a file is cut to what its record holds.
template <std::size_t N>
void CutFameName(ShortStr<N>& Name) {
  Name.Len = static_cast<uint8_t>(std::min<std::size_t>(Name.Len, N));
}

// Records := the file's, their names cut; a missing file leaves Default in
// every record silently, a damaged one (another size, or a record that
// Valid refuses) tells the user and leaves Default too. Rec is a packed
// record with a Name.
template <class Rec, std::size_t N, class ValidFn>
TFameLoad LoadFame(std::string_view FileName, std::array<Rec, N>& Records, const Rec& Default, ValidFn Valid) {
  std::array<Rec, N> read;
  TFameLoad result = ReadFameFile(FileName, read.data(), sizeof read);
  if (result == TFameLoad::Loaded) {
    for (Rec& r : read) CutFameName(r.Name);
    if (!std::all_of(read.begin(), read.end(), Valid)) result = TFameLoad::Damaged;
  }
  if (result == TFameLoad::Loaded) Records = read;
  else Records.fill(Default);
  if (result == TFameLoad::Damaged) ReportDamagedFame(FileName);
  return result;
}

// The place of a new result among the first Count records: before the
// first that Better says it beats; a result equal to a record goes below
// it. Count when it beats none.
template <class Rec, class BetterFn>
std::size_t FamePlace(const Rec* Records, std::size_t Count, BetterFn Better) {
  for (std::size_t i = 0; i < Count; ++i)
    if (Better(Records[i])) return i;
  return Count;
}
// Makes room at Place among the first Count records: the ones from there
// move one down and the last of them drops out.
template <class Rec>
void FameMakeRoom(Rec* Records, std::size_t Count, std::size_t Place) {
  if (Place >= Count) return;
  std::copy_backward(Records + Place, Records + Count - 1, Records + Count);
}

// Asks for the name of a new entry with dialog 90 on the desktop (in the
// application with InApplication), preset with Preset (cut to 30
// characters); the preset stays when the dialog is cancelled.
TFameName AskFameName(std::string_view Preset, bool InApplication = false);

// A name for a "~"-marked text: its own "~" shows as typed.
std::string ShownFameName(std::string_view Name);
// Table lines: the name, between "~" marks when highlighted, padded with
// "." to the name's 30 shown columns; a text padded with "." on its left
// or right to Width shown columns ("~" not counted).
String FameNameColumn(std::string_view Name, bool Highlight);
String DotsLeft(std::string_view S, int32_t Width);
String DotsRight(std::string_view S, int32_t Width);

// Dialog Index of the dialogs file with the frame of the table: a framed
// empty view at (2, 4)-(width - 2, 14). Nil when the file has no such
// dialog.
TDialog* NewFameDialog(int32_t Index);
// Line Line (0-9) of the table: a label from column 2 to width - 2.
void AddFameLine(TDialog* Dialog, int32_t Line, std::string_view Text);

}  // namespace qor
