// The drives of the file panels. A panel never reads the file system
// itself: it asks its drive for the records of the current directory, the
// text of every file line and of the column header, the info lines and the
// free-space text, and routes every action on files through it. TDrive is
// the base of every drive kind and is itself the drive of a directory of
// the file system (kind 1); the find results, the temporary list, the tape
// catalogue and the archives derive from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/objects.h"
#include "core/strtypes.h"
#include "panels/filerec.h"
#include "ui/screen/drivers.h"

namespace qor {

class TDrawBuffer;
class TDrive;
class TFilePanel;
class TStream;

// Drive kinds.
enum : int32_t {
  kDriveKindDisk = 1,
  kDriveKindFind = 2,
  kDriveKindTemp = 3,
  kDriveKindTape = 4,
  kDriveKindArchive = 5,
};

#pragma pack(push, 1)
// A panel's filter: the masks it shows ("*.*" shows all), the attributes
// an entry must all have, a size range (0: no limit; a largest size of -1
// keeps only empty files) and a range of write times (packed, 0: no
// limit), with the date texts as typed. Kept with the panel as it stands.
struct TPanelFilter {
  ShortStr<255> FilterMask = "*.*";
  int32_t FilterAttr = 0;
  int32_t Reserved[2] = {};
  int32_t FilterSizeFrom = 0;
  int32_t FilterSizeTo = 0;
  uint32_t FilterDateFrom = 0;
  uint32_t FilterDateTo = 0;
  ShortStr<25> FilterDateFromText;
  ShortStr<25> FilterDateToText;
};
#pragma pack(pop)
static_assert(sizeof(TPanelFilter) == 336);

// The directory information record the info panel shows; the panel sets
// Width before it asks the drive to fill the rest.
struct TDirInfoRec {
  String Title, Dir, Files1, Files2, Free, Total, Extra, Label, Serial, Volume2;
  std::vector<std::string> Lines;  // the directory's info file
  int32_t MaxLen = 0;
  int32_t LastLine = -1;
  String InfoFile;
  int32_t Width = 0;
};

// The character of the column dividers.
inline constexpr char kColumnDividerChar = '\xB3';

// What a drive asks of the panel that owns it (the panel's part fills it;
// until then a drive acts as if it had no owner's details).
struct TPanelAccess {
  // Counts and totals of the panel's last reading, and its directory.
  struct TCounts {
    int32_t FileCount = 0;
    int32_t DirCount = 0;
    int64_t TotalSize = 0;
    String Dir;
  };
  static int32_t NoWidth(const TFilePanel*) { return 0; }
  static bool NoState(const TFilePanel*) { return false; }
  static TCounts NoCounts(const TFilePanel*) { return {}; }
  static uint8_t NoViewMode(const TFilePanel*) { return 0; }
  static void NoDrive(TFilePanel*, TDrive*) {}
  static void Nothing(TFilePanel*) {}
  static uint8_t NoColor(const TFilePanel*, int32_t) { return 0; }
  int32_t (*Width)(const TFilePanel* Panel) = NoWidth;
  // The panel is focused and selected.
  bool (*FocusedAndSelected)(const TFilePanel* Panel) = NoState;
  TCounts (*Counts)(const TFilePanel* Panel) = NoCounts;
  uint8_t (*ViewMode)(const TFilePanel* Panel) = NoViewMode;
  // The panel takes Drive as its drive (the old one is not disposed).
  void (*SetDrive)(TFilePanel* Panel, TDrive* Drive) = NoDrive;
  // The panel becomes the one whose directory is the process's current
  // directory.
  void (*MakeCurrentDirPanel)(TFilePanel* Panel) = Nothing;
  // The attribute of entry Index of the application's palette as the
  // panel maps it (the age column's 47 + class); 0: the line's own.
  uint8_t (*PaletteColor)(const TFilePanel* Panel, int32_t Index) = NoColor;
};
inline TPanelAccess PanelAccess;

// The file and directory counts of the last CalcDirSize.
inline int32_t DirSizeFileCount = 0;
inline int32_t DirSizeDirCount = 0;

class TDrive : public TBaseObject {
 public:
  static constexpr int32_t TypeNumber = 4354;

  TFilePanel* Owner = nullptr;  // not stored
  TDrive* Previous = nullptr;   // owned: the drive this one was entered from
  int32_t Kind = kDriveKindDisk;
  String Dir;
  String DescFile;  // the description file the last reading found
  uint8_t ViewMode = 0;
  TPanelViewMode Layout;
  uint8_t UseLongNames = 0;
  int64_t AllFilesSize = 0;  // all files of the last reading, before mask and filter

  // DriveNo 0 is the current drive, 1 A:; ViewMode 0 takes mode 1.
  TDrive(uint8_t DriveNo, TFilePanel* AOwner, uint8_t AViewMode);
  explicit TDrive(LoadTag T) : TBaseObject(T) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  virtual void ReleaseTemp();
  // Dir := the first accessible directory of S, the old Dir and the
  // fixed fallbacks.
  virtual void SetDir(std::string_view S);
  virtual void GetDir(String& S);
  virtual TFileCollection* ReadDirectory(uint8_t SortMode, uint16_t Options, const TPanelFilter& Filter,
                                         String& FreeText, int64_t& TotalSize, int32_t& FileCount,
                                         int32_t& DirCount);
  virtual void CopyFilesFrom(TFileCollection* Files, TFilePanel* SourcePanel, bool Move);
  virtual void CopyFilesInto(TFileCollection* Files, TFilePanel* SourcePanel, bool Move);
  virtual void EraseFiles(TFileCollection* Files, bool Wipe);
  // Command goes to the application with the record's full path as info.
  virtual void UseFile(TFileRec* Rec, uint16_t Command);
  virtual void UseFileAsIs(TFileRec* Rec, uint16_t Command);
  virtual void GetFreeSpaceText(String& S);
  virtual bool CanModify();
  virtual void GetRealDir(String& S);
  virtual uint16_t GetHelpCtx();
  // The line of Rec by Mode's columns, written into Buf from cell X (never
  // past its width) in Attr; the age column in its age class's colour.
  virtual void FormatFileLine(TDrawBuffer& Buf, int32_t X, const TFileRec* Rec, uint8_t Attr,
                              const TPanelViewMode& Mode);
  // At the last cell of each column of Layout (the item starting at cell
  // X of Buf, shifted left by Start; up to MaxX cells, no limit when
  // negative), the character and foreground of NameCell after the name
  // column and of DividerCell after the others; the background stays.
  virtual void ColorColumnDividers(TDrawBuffer& Buf, int32_t X, int32_t MaxX, TDrawCell NameCell,
                                   TDrawCell DividerCell, int32_t Start, const TPanelViewMode& Mode);
  virtual int32_t CalcLineWidth();
  virtual void Reopen(std::string_view S);
  virtual void MakeColumnHeader(String& S, int32_t Width);
  // Rec's Name into Buf from cell 0.
  virtual void PutName(const TFileRec* Rec, TDrawBuffer& Buf, uint8_t Attr);
  virtual void GetDisplayName(const TFileRec* Rec, String& S);
  virtual void HandleCommand(uint16_t Command, void* Info);
  // True when the drive took the command line (cd, a drive letter).
  virtual bool HandleCommandLine(std::string_view Line);
  virtual void GetInfoLines(TDirInfoRec& Info);
  // A readable directory to show (the user may be asked for another
  // drive).
  virtual String CheckDriveReady();
  virtual void MakeDir();
  virtual bool HandlesDirUp();
  virtual void DirUp(String& LeftName);
  virtual void GoToRoot();
  virtual void EditDescription(TFileRec* Rec);
  virtual void CalcDirSize(TFileRec* Rec);
  virtual void SetViewMode(uint8_t M);
  virtual void SaveViewMode(uint8_t M);
  virtual bool ShowsDir(std::string_view S);
  virtual std::string AttrText(const TFileRec* Rec);
  virtual std::string ExtraText(const TFileRec* Rec);
  virtual bool IsFileSystemKind();
  virtual bool RenameFile(std::string_view OldName, std::string_view NewName);
  virtual bool NotArchiveKind();
  virtual char GetDriveLetter();
  virtual bool Contains(std::string_view Path, bool IsDir);
  // Panel commands 61996 and 61997.
  virtual void CommandHook1();
  virtual void CommandHook2();

  // The special kinds leave to Previous (a new disk drive when there is
  // none); this drive disposes itself.
  void LeaveToPrevious();
  // The same, and the drive returned to goes to its root.
  void LeaveToPreviousRoot();
  // The text of Rec's line by Mode's columns (what FormatFileLine writes).
  std::string FileLineText(const TFileRec* Rec, const TPanelViewMode& Mode);
  // The directory text the records of this drive share (lives for the
  // run).
  PString SharedDir();

 private:
  // What the columns read of the disk, once per record and reading: the
  // first bytes of a file (H, V), the space of a file system (B, Z).
  std::unordered_map<std::string, std::string> FirstBytes_;
  std::unordered_map<std::string, std::pair<int64_t, int64_t>> Spaces_;
  std::string FirstBytes(const TFileRec* Rec, std::size_t Count);
  std::pair<int64_t, int64_t> SpaceOf(const TFileRec* Rec);
  void AttachDescriptions(TFileCollection* C);
};

// Every view of the desktop hears command 10004 (its info points at the
// directory, a String), in order; the panels that show it read it again.
void NotifyDirChanged(std::string_view Dir);
// Every entry of Dir in directory order, unfiltered, with no layout and
// no panel; nil when Dir cannot be read.
TFileCollection* ReadDirectoryList(std::string_view Dir, bool UseLongNames, int32_t& DirCount, int32_t& FileCount,
                                   int64_t& TotalSize);
// The Index-th usable description file name of the settings (from 1);
// empty past the last.
String GetDescFileName(int32_t Index);
// The full name of the first description file of the settings that
// exists in Dir; empty when there is none.
String FindDescriptionFile(std::string_view Dir);

// The built-in disk view mode M (1-13).
TPanelViewMode DiskViewMode(int M);

// Frees the shared directory texts (the program's end).
void DoneDriveTexts();

}  // namespace qor
