// The five histories of what the user did: the command lines typed, the
// directories the panels visited, and the files opened in the editor, the
// text viewer (and the table viewer) and the hex viewer, the last three
// with the window's place and the position inside the file. They live in
// memory while the program runs and, with the dialogs' input-line
// histories (core/history.h), in the history file qor.his between runs.
//
// Every entry's name starts with its mark: a blank for an ordinary entry,
// '*' for a locked one, which trimming and clearing never remove and which
// keeps its mark when the same name is added again. Directory entries end
// with a backslash. A name that would not fit a heap string with its mark
// is not recorded, so no entry ever holds a cut command or name.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"

namespace qor {

class TStream;
class TBufFileStream;
class TView;

// ---- The records of the file histories --------------------------------------

#pragma pack(push, 1)
// The part every file-history record begins with.
struct THistoryPlace {
  uint16_t Date = 0;  // the packed date of the last use
  int32_t OriginX = 0, OriginY = 0;
  int32_t SizeX = 0, SizeY = 0;
  int32_t DesktopX = 0, DesktopY = 0;  // the desktop's size when stored
};
static_assert(sizeof(THistoryPlace) == 26);

// A text viewer's entry (mode 0-3) or a table viewer's (mode 99).
struct TViewHistoryBlock {
  THistoryPlace Place;
  int32_t Mode = 0;
  int32_t Position1 = 0, Position2 = 0;  // their sum is the position shown at the top
  ShortStr<8> CodePage;
  uint8_t Flags[3] = {};
  int32_t Value1 = 0, Value2 = 0;  // a table viewer: its first two positions
  int32_t QueriedValue = 0;        // a table viewer: its third position
  int32_t Reserved = 0;            // a table viewer: its fourth position
  uint8_t NamedTable = 0;
  int32_t TableValue = 0;
  uint8_t Block[72] = {};
  int32_t Value3 = 0;
  uint8_t InstructionWidth = 0;  // 0x10, 0x20 or 0x40
};
static_assert(sizeof(TViewHistoryBlock) == 148);

struct THexViewHistoryBlock {
  uint16_t Date = 0;
  uint8_t Mode = 0;
  int32_t OriginX = 0, OriginY = 0;
  int32_t SizeX = 0, SizeY = 0;
  int32_t DesktopX = 0, DesktopY = 0;
  int32_t CursorPos = 0;
  uint8_t Value1 = 0;
  uint8_t Flags[5] = {};
  int32_t Value2 = 0;
  uint8_t Bytes[2] = {};
  int32_t Value3 = 0;
  ShortStr<8> CodePage;
  uint8_t NamedTable = 0;
  int32_t TableValue = 0;
  uint8_t Value4 = 0;
  uint8_t Block[80] = {};
};
static_assert(sizeof(THexViewHistoryBlock) == 142);

struct TEditHistoryBlock {
  THistoryPlace Place;
  int32_t CursorX = 0, CursorY = 0;
  int32_t ScrollX = 0, ScrollY = 0;
  int32_t Bookmarks[9][2] = {};
  int32_t BlockStartX = 0, BlockStartY = 0;
  int32_t BlockEndX = 0, BlockEndY = 0;
  uint8_t Options[10] = {};
  int32_t LeftMargin = 0, RightMargin = 0, ParagraphIndent = 0;
  int32_t CodePage = 0;
  uint8_t MoreOptions[12] = {};
};
static_assert(sizeof(TEditHistoryBlock) == 168);
#pragma pack(pop)

// An entry: the marked name (a heap string), then the block.
template <class Block>
struct THistoryRec {
  PString Name = nullptr;
  Block Data;
};
using TViewHistoryRec = THistoryRec<TViewHistoryBlock>;
using THexViewHistoryRec = THistoryRec<THexViewHistoryBlock>;
using TEditHistoryRec = THistoryRec<TEditHistoryBlock>;

// A file history: its entries are records; their stream form is the name
// (a length byte and the characters) and the block as it is.
template <class R>
class TFileHistory : public TCollection {
 public:
  using Rec = R;
  using TCollection::TCollection;
  void FreeItem(void* Item) override;
  void* GetItem(TStream& S) override;
  void PutItem(TStream& S, void* Item) override;
  // The first entry whose name, without its mark, equals Item's (case
  // ignored); -1 when none.
  int32_t IndexOf(void* Item) override;
  Rec* Entry(int32_t Index) { return static_cast<Rec*>(At(Index)); }
};

class TEditHistory : public TFileHistory<TEditHistoryRec> {
 public:
  static constexpr int32_t TypeNumber = 17570;
  using TFileHistory::TFileHistory;
};
class TViewHistory : public TFileHistory<TViewHistoryRec> {
 public:
  static constexpr int32_t TypeNumber = 17571;
  using TFileHistory::TFileHistory;
};
class THexViewHistory : public TFileHistory<THexViewHistoryRec> {
 public:
  static constexpr int32_t TypeNumber = 17569;
  using TFileHistory::TFileHistory;
};

// ---- The histories ------------------------------------------------------------

// Nil until the first entry is added or the history file gives one.
inline TUnsortedStringCollection* CmdHistory = nullptr;  // oldest first
inline TUnsortedStringCollection* DirHistory = nullptr;  // newest first
inline TEditHistory* EditHistory = nullptr;              // newest first
inline TViewHistory* ViewHistory = nullptr;
inline THexViewHistory* HexViewHistory = nullptr;
// The command line's place in its history (the count: past the newest).
inline int32_t CmdHistoryPos = 0;

// The Interface Setup Options bits that keep a history (and save it).
enum : uint32_t {
  kKeepEditHistory = 0x40,
  kKeepViewHistory = 0x80,
  kKeepDirHistory = 0x100,
  kKeepHexViewHistory = 0x10000000,
};

// The mark of a locked entry.
inline constexpr char kLockedMark = '*';
// An entry's name without its mark; Locked: its mark is '*'.
std::string_view EntryText(const HeapStr* Name);
bool EntryLocked(const HeapStr* Name);

// Line moves to the end of the command history, mark and all, when it is
// there (compared exactly); else " " + Line is appended. Then unlocked
// entries from the first on are freed while the history is over
// MaxCmdHistorySize; the newest stays. An empty line, or one that does not
// fit with its mark, is not recorded (false).
bool AddCmdHistory(std::string_view Line);
// Entry Index without its mark; "" out of range.
String GetCmdHistoryLine(int32_t Index);
int32_t CmdHistoryCount();

// Dir (beginning with '\' or "X:\") with a backslash added as the newest
// directory, a case-insensitively equal entry reused with its mark; over
// MaxDirHistSize the last unlocked entry goes. Only with the Interface
// Setup option.
void AddDirHistory(std::string_view Dir);
int32_t DirHistoryCount();
int32_t GetDirHistoryPos();
void SetDirHistoryPos(int32_t N);
// Entry Index without its mark; "" when there is none.
String GetDirHistoryItem(int32_t Index);
// The entry at the position (Move: after a step back towards 0 or
// forward, wrapping at the ends with the panels' option); "" when empty.
void StepDirHistory(String& S, bool Move, bool Back);

// The file histories. Add: Data (the window's own state, filled by its
// view) goes in as the newest entry of FileName, with today's date, the
// window's origin and size and the desktop's size; an entry of that name
// gives it its mark and goes. Only with the Interface Setup option.
void AddViewHistory(const TView* Window, std::string_view FileName, const TViewHistoryBlock& Data);
void AddTableViewHistory(const TView* Window, std::string_view FileName, int16_t P1, int32_t P2, int16_t P3,
                         int32_t P4);
void AddEditHistory(const TView* Window, std::string_view FileName, const TEditHistoryBlock& Data);
void AddHexViewerHistory(const TView* Window, std::string_view FileName, const THexViewHistoryBlock& Data);
// Restore: false when the option is off or no entry of FileName exists;
// else the window is moved to the stored place (fitted to the desktop of
// today) and the entry's state is given to the caller, who puts it back.
// A text viewer's state comes only from a text viewer's entry (mode 0-3),
// its positions reset to 0 when they lie beyond the file, an unknown
// instruction width made 0x10; the table viewer's only from a table
// viewer's entry (mode 99). The hex viewer's bytes per line follow
// ViewWidth.
bool RestoreViewHistory(TView* Window, std::string_view FileName, TViewHistoryBlock& Data);
bool RestoreTableViewHistory(TView* Window, std::string_view FileName, int16_t& P1, int32_t& P2, int16_t& P3,
                             int32_t& P4);
bool RestoreEditHistory(TView* Window, std::string_view FileName, TEditHistoryBlock& Data);
bool RestoreHexViewHistory(TView* Window, std::string_view FileName, int32_t ViewWidth, THexViewHistoryBlock& Data,
                           int32_t& BytesPerLine);

// The input-line histories emptied and every unlocked entry of the five
// removed; with Confirm only after OK to language text 1085.
void ClearHistories(bool Confirm);
// The five freed and nil, the positions back at their start.
void FreeHistories();

// ---- The history file -----------------------------------------------------------

// The five in the order of the file (nil, a 4-byte 0, for one whose option
// is off). Loading frees them first and reads them back; an object of
// another type than its place's is freed and that history stays empty; a
// stream error ends the loading.
void StoreHistories(TStream& S);
void LoadHistories(TStream& S);
// qor.his, as the configuration names it (QORDSK between name and
// extension).
String HistoryFileName();
// Reads qor.his when it opens; a wrong signature or version is reported
// (language text 10) and clears the histories' unlocked entries.
void LoadHistoryFile();
// Writes qor.his anew (owner only) and puts it in place of the old one in
// one step; false, with the old file as it was, when that failed.
bool SaveHistoryFile();

// ---- Small routines of the start and the end ------------------------------------

// Erases, in the program's private swap directory, the swap and temporary
// files ("qor*.swp", "z*.*", "z.*" with the archive attribute) of today
// or later; nothing in a swap directory of the configuration.
void EraseStaleSwapFiles();
// A buffered stream that reads Name (2048 bytes of buffer); nil for an
// empty name or when it cannot be opened.
TBufFileStream* OpenReadStream(std::string_view Name);
// Every view of the desktop is offered command 1 and asked Valid(1); false
// as soon as one takes it or refuses.
bool AllViewsAllowQuit();
// The information box of language text 781 with T (hundredths of a
// second) as hh:mm:ss.cc.
void ShowElapsedTime(int64_t T);

}  // namespace qor
