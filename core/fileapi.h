// The file layer of the program: files and directories by long names,
// directory searches, existence tests, erasing and renaming, and the
// drives. Everything goes to the host through platform/fs.h and
// platform/osfile.h.
//
// Nothing here stops the program. Failures come back as results and in two
// error variables: IoError (the pending I/O result of the last file
// operation) and SearchError (the last directory search or attribute
// call), 0 or an OS/2 error number. Callers clear them with ClearIOErrors
// before the next operation.
//
// The transfers of an open file (reads, writes, positioning) do nothing
// while IoError holds an error, as the runtime's unchecked I/O does, so a
// failure on the way stays visible after the last line is written.
//
// A name holding the mark of a cut path (pathnames.h) is refused with 206
// before anything touches the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"
#include "platform/fs.h"
#include "platform/osfile.h"

namespace qor {

// ---- Error state -----------------------------------------------------------

inline int32_t IoError = 0;
inline int32_t SearchError = 0;
// Set when a file could not be opened or read; the panels test it after a
// drive operation.
inline uint8_t IoErrorFlag = 0;

// The runtime's I/O error codes, besides the OS/2 ones.
enum : int32_t {
  kIoReadError = 100,   // a read ended before the records asked for
  kIoWriteError = 101,  // a write could not put all its records
  kIoNotOpen = 103,
  kIoNotInput = 104,
  kIoNotOutput = 105,
};
// The search returned the same entry again.
inline constexpr int32_t kSearchRepeats = 49;

// IoError, which is cleared by reading it.
int32_t IOResult();
// IoError, SearchError and IoErrorFlag := 0.
void ClearIOErrors();

// What went wrong last: the code and the name of the last failed existence
// search, the size the last successful one found, the last erase result.
struct TLastFileError {
  int32_t SearchCode = 0;
  ShortStr<100> Name;
  int64_t Size = 0;
  int32_t EraseResult = 0;
};
inline TLastFileError LastFileError;

// ---- Files -------------------------------------------------------------------

// Access of LfnReset for untyped files: 0 read, 1 write, 2 read and write,
// plus sharing bits (0x40 deny none).
inline uint16_t FileMode = 0x42;

enum : uint16_t { fmClosed = 0xD7B0, fmInput = 0xD7B1, fmOutput = 0xD7B2, fmInOut = 0xD7B3 };
enum : uint8_t { kTextFile = 0, kUntypedFile = 1 };

// A file variable: untyped (records of RecSize bytes) or text.
struct LfnFile {
  uint8_t Kind = kUntypedFile;
  os::FileHandle Handle = os::kNoHandle;
  uint16_t Mode = fmClosed;
  uint32_t RecSize = 128;
  String Name;  // as assigned; a name too long for it carries the cut mark
  // Text files: the data read ahead, or written but not yet passed on.
  std::string Buf;
  std::size_t BufPos = 0;
};

void LfnAssignFile(LfnFile& F, std::string_view Name);
void LfnAssignText(LfnFile& F, std::string_view Name);
// Opens the existing file: an untyped one with FileMode's access and
// RecSize, a text file for reading.
void LfnReset(LfnFile& F, uint32_t RecSize = 128);
// Creates the file (an existing one is emptied): an untyped one for
// reading and writing, a text file for writing.
void LfnRewrite(LfnFile& F, uint32_t RecSize = 128);
// As LfnRewrite, but only as a new file (80 when the name exists), for the
// owner alone: how temporary files are made.
void LfnCreateNew(LfnFile& F, uint32_t RecSize = 128);
// Passes on what a text file holds back, then closes. A pending error is
// kept; otherwise IoError := the result.
void LfnClose(LfnFile& F);
void LfnErase(LfnFile& F);
// On success the file variable takes the new name.
void LfnRename(LfnFile& F, std::string_view NewName);
// SearchError := the result of the query or change by the file's name;
// IoError := SearchError.
void LfnGetFAttr(LfnFile& F, uint32_t& Attr);
void LfnSetFAttr(LfnFile& F, uint32_t Attr);
// The name in the file variable, up to its first NUL.
String FileRecName(const LfnFile& F);

// Untyped transfers, in records. Without Result, fewer records than Count
// is an error (100 reading, 101 writing).
void BlockRead(LfnFile& F, void* Buf, uint32_t Count, uint32_t* Result = nullptr);
void BlockWrite(LfnFile& F, const void* Buf, uint32_t Count, uint32_t* Result = nullptr);
void Seek(LfnFile& F, int64_t Record);
int64_t FilePos(LfnFile& F);
int64_t FileSize(LfnFile& F);
// Cuts the file at the current position.
void Truncate(LfnFile& F);
// Untyped: the position has reached the size. Text: nothing more to read.
bool Eof(LfnFile& F);

// Text transfers. A line ends at LF, CR LF or CR; written lines end with
// LF, the host's line end.
void ReadLn(LfnFile& F, std::string& S);
void Write(LfnFile& F, std::string_view S);
void WriteLn(LfnFile& F, std::string_view S = {});

// ---- Directories -------------------------------------------------------------

void LfnMkDir(std::string_view Path);
void LfnRmDir(std::string_view Path);
// Changes the current directory of the drive Path names and makes that
// drive current; an empty Path does nothing.
void LfnChDir(std::string_view Path);
// "X:\dir" of Drive (0 = the current drive, 1 = A).
void LfnGetDir(int Drive, String& Dir);
// The full path name. Wildcards in the last name are kept.
String LfnFExpand(std::string_view Path);

// ---- Directory searches ------------------------------------------------------

// Attribute bits as searches report them; 0x40 marks the entry "." and
// 0x80 the entry "..".
enum : uint8_t {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faVolumeID = 0x08,
  faDirectory = 0x10,
  faArchive = 0x20,
  faDotEntry = 0x40,
  faDotDotEntry = 0x80,
  faAnyFile = 0x3F,
};

struct LfnSearchRec {
  os::SearchHandle Handle = os::kNoSearch;
  uint8_t Attr = 0;
  uint32_t Time = 0;  // packed last-write date-time
  uint32_t Size = 0;  // the size, at most 0xFFFFFFFF
  String Name;
  int64_t Size64 = 0;
  String LongName;
  String PrevName;  // the name returned before, to see a search repeat itself
  int32_t Drive = -1;  // the drive searched (0 = A:, -1 the current one), for the system-error box
  uint32_t AccessTime = 0;    // packed last-access date-time
  uint32_t CreationTime = 0;  // packed creation date-time
  int64_t AllocSize = 0;      // the space the file takes on the disk
  bool SymLink = false;       // a symbolic link (the rest describes its target, a dangling one itself)
};

// SearchError := 0 or the error; the search stays open only on success.
// A hard error of the search is put to the system-error box (SysErrorHook,
// core/boxhooks.h), and the call is repeated while it answers "retry"; so
// are those of the directory calls above.
// Attr: the entries' permitted attributes, and those they must have in the
// second byte (os::MustHave).
void LfnSearchFirst(std::string_view Path, uint32_t Attr, LfnSearchRec& SR);
void LfnSearchNext(LfnSearchRec& SR);
void LfnSearchClose(LfnSearchRec& SR);

// ---- Existence, attributes, erasing ------------------------------------------

// A search with attribute mask 63 (trailing separators cut first); Attr
// and the size are kept on success, the code and the name in
// LastFileError on failure.
bool FindFileAttr(uint32_t& Attr, std::string_view Name);
bool FileOrDirExists(std::string_view Name);
bool FileExists(std::string_view Name);  // found and not a directory
bool DirExistsAnsi(std::string_view Name);
// A directory of that name, or a root, also an empty one.
bool DirectoryExists(std::string_view Path);

struct TFileInfo {
  int64_t Size = 0;
  uint32_t Time = 0;  // packed last-write date-time
};
// A search with mask 55; answers SearchError.
int32_t GetFileInfo(TFileInfo& Info, std::string_view Name);
bool GetFileInfoEx(uint32_t& Attr, int64_t& Size64, uint32_t& Time, std::string_view Name);
// The size, -1 when not found.
int64_t GetFileSizeOrNeg(std::string_view Name);
// The attributes (0 on failure); SearchError holds the result.
uint32_t GetFileAttrByName(std::string_view Name);
// Answers SearchError.
int32_t SetFileAttrByName(uint32_t Attr, std::string_view Name);

// Erases a file; a read-only one (or one on a write-protected disk, after
// a message) has its attributes set to archive only and is erased once
// more; when that fails too, its attributes are put back.
bool EraseFile(std::string_view Name);
// One rename attempt; answers IoError.
int32_t RenameFile(std::string_view Old, std::string_view New);
// Renames Old to New, replacing a file New in one step (os::ReplaceFile:
// at every instant New is the old or the new file). A New that is Old
// itself under another spelling is a rename in place. A read-only New
// loses the attribute first, as erasing it would, and gets it back when
// the rename fails; a directory New is never replaced (5). Answers the
// last I/O code.
int32_t RenameReplace(std::string_view Old, std::string_view New);
// A new file of a name of its own beside the file Name (which may exist),
// created exclusively and never through a symbolic link, readable and
// writable by the owner only unless OwnerOnly is false (then as any new
// file); Target := Name as the disk spells it, Temp := the new file's name.
// Answers 0 or the error.
int32_t CreateFileBeside(std::string_view Name, std::string& Target, std::string& Temp, os::FileHandle& Handle,
                         bool OwnerOnly);
// Makes Data the whole content of the file Name, which may exist: a new
// file beside it, readable and writable by the owner only, takes Data, is
// flushed to the disk and then replaces Name in one step (under the
// spelling the disk gives Name). When a step fails the answer is false,
// IoError holds the error, the new file is gone and Name is as it was.
// With KeepPermissions the new file has the permission bits of the one it
// replaces (os::TakePermissionsOf; those any new file gets when there is
// none), and a read-only Name is replaced as RenameReplace replaces it, so
// the file is writable afterwards.
bool ReplaceFileContents(std::string_view Name, std::string_view Data, bool KeepPermissions = false);

// The copy and move engine's hook after each file: does nothing.
void NoFileHook(void* Info, int32_t Flag, std::string_view Name);
// New file records take it for their numeric path field: always 0.
inline int32_t ZeroPathMetric(std::string_view) { return 0; }

// ---- Drives ------------------------------------------------------------------

// 1 = A for a drive letter (either case), 0 for anything else.
int DriveNumberOf(char Letter);
char CurrentDriveLetter();
int32_t CurrentDriveIndex();  // 0 = A
// Changes to Letter + ":\".
void SetCurrentDrive(char Letter);
// The number of floppy drives, counted once at start (CountFloppies).
inline uint8_t FloppyCount = 0;
void CountFloppies();
// A and B by FloppyCount, other letters by the drive bitmap.
bool DriveValid(char Letter);
// Whether the drive map (CoreSeams.Shell.DriveKind) knows Letter as a CD-ROM.
bool IsCDROMDrive(char Letter);
// Total and free bytes of the drive named by Path's first character (when
// it is a letter), else of the current drive; 0 when unknown.
int64_t PathDiskSize(std::string_view Path);
int64_t PathDiskFree(std::string_view Path);
// The volume serial as "XXXX-XXXX", the high half first.
String VolumeSerialText(char Letter);
String FormatVolumeSerial(uint32_t Serial);

}  // namespace qor
