// File records and the file collection: every entry a panel lists (a file,
// a directory, the ".." entry) with the text its name column shows, and
// the sorted collection that holds a directory's records.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"
#include "shell/config/config.h"

namespace qor {

class TFilePanel;

// A panel's column layout is the configuration's record: Title is the
// mode's name, Letters the columns, Flags1 the case modes (bits 0-2
// directories, 3-5 names in capitals, 6-7 directories listed otherwise),
// Flags2 the date format (4 long date, 8 with seconds), Value the flags
// below.
using TPanelViewMode = TColumnLayout;

// The flags of a view mode (its Value).
enum : uint32_t {
  kVmLowerShortNames = 0x1,
  kVmUpperCompare = 0x4,
  kVmSplitNames = 0x10,
  kVmAlignExt = 0x20,
  kVmMarkCutName = 0x40,
  kVmMarkCutExt = 0x80,
  kVmBracketDirs = 0x100,
  kVmSplitDirs = 0x200,
  kVmNaturalOrder = 0x400,
};

// The panel options the sort reads.
enum : uint16_t {
  kPoGroupByHighlight = 0x40,
  kPoReverse = 0x200,
  kPoDirsFirstReversed = 0x1000,
  kPoDirsByName = 0x4000,
};

// Attribute bits of a record.
enum : uint16_t {
  kFaReadOnly = 0x01,
  kFaHidden = 0x02,
  kFaSystem = 0x04,
  kFaDirectory = 0x10,
  kFaArchive = 0x20,
  kFaUpDir = 0x80,
};

// Flags of a record.
enum : uint8_t {
  kFrOwnsDir = 0x01,
  kFrDefaultBackground = 0x02,
  kFrSizeKnown = 0x04,
  kFrOwnsDesc = 0x20,
};

// A record's description: the description file it came from (its full
// name), the text and the line of the file that held it.
struct TDescItem {
  PString Name = nullptr;
  PString Text = nullptr;
  int32_t LineNo = 0;
};
void DisposeDescItem(TDescItem* D);

struct TFileRec {
  int64_t Size = 0;
  int64_t PackedSize = 0;
  int64_t AllocSize = 0;
  PString Dir = nullptr;  // shared with the drive unless Flags has kFrOwnsDir
  TDescItem* Desc = nullptr;
  PString Shown = nullptr;  // the name as the name column shows it
  PString Name = nullptr;   // the name on the drive
  uint8_t Color = 0;
  uint8_t Group = 0;
  uint16_t Attr = 0;
  uint8_t Flags = 0;
  uint8_t Selected = 0;
  PString SortName = nullptr;  // always Name
  uint8_t IsUpDir = 0;
  uint8_t IsDir = 0;
  uint8_t ExtColumn = 0;  // the column before the extension part
  uint8_t NameStart = 0, NameLen = 0, ExtStart = 0, ExtLen = 0;
  uint8_t* Extra = nullptr;
  int32_t ExtraLen = 0;
  uint32_t PathCrc = 0;
  uint32_t WriteTime = 0, AccessTime = 0, CreationTime = 0;

  std::string_view NameText() const { return PStrView(Name); }
  std::string_view DirText() const { return PStrView(Dir); }
};

// The packed time a zero time becomes: 1 January 1980, 01:01:00.
inline constexpr uint32_t kZeroFileTime = (((1u << 5) | 1u) << 16) | (1u << 11) | (1u << 5);

// The width of the name column of the view mode set last (TDrive's
// SetViewMode).
inline uint8_t NameColumnWidth = 13;

// The directory text of records built without one.
PString NoPathText();

// The checksum of Dir (trailing separators cut, a one-character text kept
// whole), a backslash and Name.
uint32_t FilePathCrc(std::string_view Dir, std::string_view Name);

// A record of a directory entry: ListedName as the search gave it, Name as
// it is to be shown; Dir is kept, not copied; ClusterSize 0: no allocation
// unit.
TFileRec* NewFileRec(std::string_view ListedName, uint32_t ClusterSize, int64_t Size, uint32_t WriteTime,
                     uint32_t AccessTime, uint32_t CreationTime, uint16_t Attr, PString Dir, std::string_view Name,
                     const TPanelViewMode& Mode, bool UseLongName);
TFileRec* CopyFileRec(const TFileRec* Src);
void DisposeFileRec(TFileRec* Rec);
void SetFileRecExtra(TFileRec* Rec, const void* Data, int32_t Len);
// Dir and Name joined (the record's full path).
String FileRecPath(const TFileRec* Rec);

// What the sort reads of the panel that owns a collection: its options
// word and its drive's view mode. Until the panel sets it: no options and
// view mode 1 of the disk table.
struct TSortContext {
  uint16_t Options = 0;
  const TPanelViewMode* Mode = nullptr;
};
inline TSortContext (*PanelSortContext)(const TFilePanel* Panel) = nullptr;

class TFileCollection : public TSortedCollection {
 public:
  static constexpr int32_t TypeNumber = 3360;
  uint8_t SortMode = 112;
  int32_t Current = 0;
  TFilePanel* Panel = nullptr;

  TFileCollection(int32_t ALimit, int32_t ADelta) : TSortedCollection(ALimit, ADelta) {}
  explicit TFileCollection(LoadTag T) : TSortedCollection(T) {}
  // A copy of every record of Src; nullptr when Src is nil or empty.
  static TFileCollection* InitCopy(TFileCollection* Src);

  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void FreeItem(void* Item) override;
  int32_t Compare(void* Key1, void* Key2) override;
  virtual void* CopyItem(void* Item);

  TFileRec* Rec(int32_t Index) { return static_cast<TFileRec*>(At(Index)); }
};

// The records of C that are not ".." and whose Selected equals Value, in
// C's order: themselves (the collection keeps them) with Shared, else
// copies.
TFileCollection* SelectedSubset(TFileCollection* C, uint8_t Value, bool Shared);
// The names (full paths with FullPaths) of C's records, in C's order.
TUnsortedStringCollection* FileNameList(TFileCollection* C, bool FullPaths);
// Both files open, are of one size and hold the same bytes.
bool CompareFileContents(std::string_view Path1, std::string_view Path2);

// The two panels' current records and the list files they wrote; the
// active panel's first.
struct TCurrentFilesReply {
  TFileRec* Active = nullptr;
  TFileRec* Passive = nullptr;
  String ActiveList;
  String PassiveList;
};
// The block the two-panel window fills (broadcast 11039); one exists at a
// time. Query allocates and asks; Set allocates with the two records;
// Free forgets it. (The shell's QueryPanelsCurrentFiles answers the texts
// of the block through its seam.)
TCurrentFilesReply* QueryCurrentFilesBlock();
void SetPanelsCurrentFiles(TFileRec* First, TFileRec* Second);
void FreePanelsCurrentFiles();
TCurrentFilesReply* PanelsCurrentFiles();

}  // namespace qor
