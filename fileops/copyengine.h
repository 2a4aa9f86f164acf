// The copy and move engine: one run copies or moves the selected records
// of a collection to a target directory (with a name or a mask), a device,
// or renames them in place. Files travel through one shared buffer as
// pieces that are read in large runs and written in large runs; every
// target is written under a temporary name beside it and put in place
// only when complete, so a failure never leaves a partial file under a
// target's name nor loses an old target. A move deletes its source only
// once the target is in place, on the disk, and the source is still what
// was read. docs/fileops.md describes the run.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/strtypes.h"
#include "platform/copyfile.h"
#include "platform/fs.h"
#include "platform/osfile.h"

namespace qor {

class TFileCollection;
class TFilePanel;
class TStatusBox;
struct TFileRec;

// What happens when a target file exists.
enum TOverwriteMode : int32_t {
  OverwriteAll = 0,
  AppendAll = 1,
  AskEach = 2,
  SkipExisting = 3,
  OverwriteOlder = 4,
};

// The option bits of a run (the low byte is remembered between runs).
enum : uint32_t {
  CopyOptCheckSpace = 0x0001,
  CopyOptVerify = 0x0002,
  CopyOptDescriptions = 0x0004,
  CopyOptMove = 0x0008,
  CopyOptKeepPartial = 0x0010,
  CopyOptResetDefaults = 0x0020,
  CopyOptTreeOnly = 0x0040,
  CopyOptKeepPaths = 0x0080,
  CopyOptClearReadOnly = 0x0100,
  CopyOptLongNames = 0x0200,
  CopyOptSameDir = 0x0400,
  CopyOptFromList = 0x1000,
};

// The answers of the overwrite question beside the box commands.
enum : int32_t { kOwRename = 10, kOwCancel = 11, kOwOverwrite = 12, kOwAppend = 13, kOwOlder = 14, kOwSkip = 15 };

// Piece modes.
enum : uint8_t {
  kPieceFirst = 0x01,
  kPieceLast = 0x02,
  kPieceAppend = 0x04,
  kPieceCheckTarget = 0x10,
  kPieceLink = 0x20,    // a symbolic link recreated with its text (no data)
  kPieceDirect = 0x40,  // Count bytes go from the open source to the target inside the kernel
};

// Program-wide state of the engine.
inline TStatusBox* CopyStatusBox = nullptr;  // the progress window of the running copy
inline String CopyTargetOverride;            // one-shot default target
inline bool CopyNoDialog = false;            // one-shot: the dialog takes its defaults unseen
inline int64_t CopyBufferLimit = 0;          // bytes, 0 = no limit
inline int32_t LastCopyMode = AskEach;
inline uint32_t LastCopyOptions = 0x24;

// The record of the copy dialog (34) and of the overwrite question (102).
#pragma pack(push, 1)
struct TCopyDialogRec {
  String Target;
  ShortStr<250> ExcludeMasks;
  int32_t OverwriteMode = AskEach;
  int32_t Options = 0;
};
struct TOverwriteQuestionRec {
  int32_t Bits = 0;  // 1: the answer holds for the rest of the run
};
#pragma pack(pop)
static_assert(sizeof(TCopyDialogRec) == 256 + 251 + 8 && sizeof(TOverwriteQuestionRec) == 4);

struct TCopyTimes {
  uint32_t LastWrite = 0, Creation = 0, LastAccess = 0;
};

struct TCopyPiece {
  TFileRec* Rec = nullptr;
  std::string SourceName;
  std::string TargetName;
  int64_t FileSize = 0;
  TCopyTimes Times;
  int64_t Count = 0;
  uint8_t Mode = 0;
  uint16_t Attr = 0;
  std::size_t Data = 0;  // offset in the buffer
  std::string LinkText;  // for kPieceLink
  os::HandleIdentity Source;  // the source as it was read (kept on the last piece)
};

struct TCopyDirItem {
  std::string SourceDir;
  std::string TargetDir;
  bool Done = false;
  bool CopyContents = true;
  TFileRec* Rec = nullptr;
  uint16_t Attr = 0;
  TCopyTimes Times;
};

// The questions the run asks: the overwrite question and the new name.
// The defaults run dialog 102 and the input box; tests script them.
struct TCopyQuestions {
  // Text is the question's text; ForAll is the dialog's check box.
  static int32_t DefaultOverwrite(std::string_view Text, bool& ForAll);
  static bool DefaultNewName(std::string& Name);
  int32_t (*Overwrite)(std::string_view Text, bool& ForAll) = DefaultOverwrite;
  bool (*NewName)(std::string& Name) = DefaultNewName;
};
inline TCopyQuestions CopyQuestions;

// One run: its parameters, counters and the state its parts share.
struct TCopyRun {
  // Parameters.
  TFileCollection* Files = nullptr;
  TFilePanel* SourcePanel = nullptr;
  std::string TargetDir;   // with a trailing '\' (empty: each file's own directory); the device name
  std::string TargetName;  // a new name or a mask
  std::string ExcludeMasks;
  int32_t OverwriteMode = AskEach;
  uint32_t Options = 0;
  bool IsDevice = false;

  // Counters.
  int64_t FilesRead = 0, FilesWritten = 0, FilesSkipped = 0, TotalFiles = 0, Items = 0;
  int64_t BytesRead = 0, BytesWritten = 0, BytesSkipped = 0, TotalBytes = 0;
  int64_t FileBytesRead = 0, FileBytesWritten = 0;
  int64_t StartMs = 0, LastRateShown = 0, TimerStartMs = 0, BreakDueMs = 0;

  bool ErrorStop = false;
  bool SkipUnreadable = false;
  int32_t RenameResult = 0;

  // The shared buffer and the pieces in it.
  std::vector<unsigned char> Buffer;
  std::size_t FillPos = 0;
  int64_t ReadLimit = 0;
  std::vector<TCopyPiece> Pending;
  int32_t Flushes = 0;
  bool Flushing = false;  // a flush is under way (what it calls flushes nothing)

  // The target being written.
  os::FileHandle Target = os::kNoHandle;
  os::FileHandle DirectSource = os::kNoHandle;  // the large file whose pieces go inside the kernel
  std::string TargetFinal;  // the name it takes
  std::string TargetTemp;   // the temporary it is written under ("" when written in place)
  bool Appending = false;
  bool Replacing = false;  // an existing target is to be replaced
  int64_t TargetOldSize = 0;
  uint32_t TargetOldAttr = 0;
  bool TargetMadeWritable = false;
  bool SkipFile = false;  // the rest of the current file's pieces are passed over
  int64_t TargetPos = 0;

  std::set<char> CdromDrives;
  char TargetDrive = 0;
  std::size_t ExistingLength = 0;  // of the target directory before the run
  std::vector<TCopyDirItem> DirQueue;
  std::size_t InsertIndex = 0;
  std::vector<std::string> AnnouncedDirs;
  std::set<char> TreeDrives;

  // The progress window's lines, by number (1-based; 0 unused), its height.
  std::array<std::string, 19> Lines;
  int32_t Height = 17;
  std::string Title;

  bool Move() const { return (Options & CopyOptMove) != 0; }
  bool Stopped() const;
  void SetLine(int32_t Index, std::string_view Text);
};

// The whole copy or move of Files (the nil entries dropped) from
// SourcePanel (nil: none); ListKind 0 ordinary drives, 1 the temporary
// list, 2 find results. A running copy only brings its window forward.
void CopyFiles(TFileCollection* Files, TFilePanel* SourcePanel, bool Move, uint8_t ListKind);
// The dialog: true when the engine is to run with what it filled in.
bool CopyDialog(std::string& TargetDir, std::string& TargetName, std::string& ExcludeMasks, uint32_t& Options,
                int32_t& OverwriteMode, bool& IsDevice, bool Move, TFileCollection* Files, uint8_t ListKind,
                TFilePanel* SourcePanel);
// The split of a typed target (steps after the dialog): false when it
// names nothing to copy to (or a special target took it).
bool ParseCopyTarget(std::string Target, std::string& TargetDir, std::string& TargetName, uint32_t& Options,
                     int32_t& OverwriteMode, bool& IsDevice);
// Runs one copy or move of R's records; R's parameters are set.
void CopyEngine(TCopyRun& R);
void CompletionBeep();

// The parts of a run (copyfile.cpp, copymove.cpp, copytree.cpp).
void AllocCopyBuffer(TCopyRun& R);
void CopyOneFile(TCopyRun& R, std::string Source, const std::string& RelDir, TFileRec* Rec, int64_t Size,
                 const TCopyTimes& Times, uint16_t Attr);
void FlushPending(TCopyRun& R);
// A symbolic link of a tree, made again with its text when written.
void QueueLinkPiece(TCopyRun& R, const std::string& Source, const std::string& Target, const os::EntryInfo& Link);
int32_t OverwriteQuestion(TCopyRun& R, std::string_view TargetName, int64_t TargetSize, int64_t SourceSize,
                          uint32_t TargetTime, uint32_t SourceTime);
void UpdateCopyProgress(TCopyRun& R);
void CheckCopyBreak(TCopyRun& R);
// Before a question or message: the break check runs at once.
void BeforeCopyQuestion(TCopyRun& R);
// The error of a failed target: the partial file goes (or keeps a name of
// its own), an appended one is cut back, a made-writable one restored.
void AbandonTarget(TCopyRun& R);

void RenameMove(TCopyRun& R, const std::string& Source, const std::string& Target, TFileRec* Rec, int64_t Size,
                bool Replace);
// One atomic rename (Replace: over an agreed target); the error code.
int32_t RenameWithFallbacks(TCopyRun& R, const std::string& Source, const std::string& Target, bool Replace);
int32_t TryRename(TCopyRun& R, const std::string& Source, const std::string& Target);
void DeleteMovedSource(TCopyRun& R, const TCopyPiece& P);
void AfterMove(TCopyRun& R);

bool PrepareCopy(TCopyRun& R);
void QueueDir(TCopyRun& R, std::string TargetParent, const std::string& SourceDir, const std::string& NewName,
              TFileRec* Rec, bool CopyContents, uint16_t Attr, const TCopyTimes& Times);
void ExpandDir(TCopyRun& R, TCopyDirItem& Item);
void CopyDirFiles(TCopyRun& R, const TCopyDirItem& Item);
void FinishDir(TCopyRun& R, const TCopyDirItem& Item);

// The .LONGNAME extended attribute of Path as a name (control characters
// and * , / : ; < > ? \ | made '!'); empty when it has none or the value
// would name no entry of its own ("", ".", "..").
std::string CopyLongName(const std::string& Path);

// Texts of the run.
std::string CopyText(int32_t Index);
// The drive letter of a program path (upper case), 0 when it has none.
char DriveOf(std::string_view Path);

}  // namespace qor
