// Copying files through the shared buffer: reading pieces, writing them
// out under temporary names, the overwrite question, the progress lines
// and the break check.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/boxhooks.h"
#include "core/eas.h"
#include "core/fileapi.h"
#include "core/masks.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progutil.h"
#include "core/strings.h"
#include "fileops/copyengine.h"
#include "fileops/seams.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "panels/sizefmt.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/copyfile.h"
#include "platform/oserror.h"
#include "ui/boxes/msgbox.h"
#include "ui/boxes/statusbox.h"
#include "ui/resources/resources.h"
#include "ui/views/views.h"

namespace qor {
namespace {

// AllocCopyBuffer clamps the buffer between these two sizes, 64 KiB and 32 MiB. A CopyBufferLimit
// of 1000 therefore still gives 65536 bytes.
constexpr std::size_t kMinBuffer = 65536;
constexpr std::size_t kMaxBuffer = 33554432;
// Bounds the queue by count as well as by bytes: an empty file or a link adds a piece without
// moving FillPos, so a run of them would not fill the buffer and trigger a flush.
constexpr std::size_t kMaxPending = 400;
// A direct file is cut into pieces so that progress and the break check get a turn between them:
// 200 MiB goes as 64, 64, 64 and 8 MiB.
constexpr int64_t kDirectPiece = 64 << 20;
constexpr int32_t kRecordDone = 10001;
constexpr uint8_t kRecDone = 0x08;

// Compares spelling only, without regard to case, so callers expand both paths first. Two
// different names of one file are left to SameIdentity.
bool SamePathText(const std::string& A, const std::string& B) {
  std::string a = A, b = B;
  UpCaseAnsiVar(a);
  UpCaseAnsiVar(b);
  return a == b;
}

std::string NameOf(const std::string& Path) {
  const std::size_t p = Path.find_last_of("\\/");
  return p == std::string::npos ? Path : Path.substr(p + 1);
}

// Keeps the trailing separator, so a name can be appended directly; a path without a separator
// gives an empty string.
std::string DirOf(const std::string& Path) {
  const std::size_t p = Path.find_last_of("\\/");
  return p == std::string::npos ? std::string() : Path.substr(0, p + 1);
}

// A box with the text Format (its "%s" the parameters).
int32_t Box(TCopyRun& R, const std::string& Format, std::initializer_list<FmtArg> Params, uint32_t Options) {
  BeforeCopyQuestion(R);
  const int32_t answer = CoreSeams.Ui.MessageBox(Format, std::span<const FmtArg>(Params.begin(), Params.size()), Options);
  R.TimerStartMs = os::Clock().MonotonicMs();
  return answer;
}

void ErrorBox(TCopyRun& R, int32_t Text, const std::string& Name) {
  Box(R, CopyText(Text) + "%s", {std::string_view(Name)}, kErrorOK);
}

// The box of a write that failed: the name box where the disk is full or
// the target refused, else text 190.
void WriteErrorBox(TCopyRun& R, int32_t Error, const std::string& Target) {
  if (R.IsDevice || Error == os::ERROR_ACCESS_DENIED || Error == os::ERROR_DISK_FULL ||
      Error == os::ERROR_HANDLE_DISK_FULL)
    Box(R, CopyText(43), {std::string_view(CutMiddleAnsi(Target, 50))}, kErrorOK);
  else
    ErrorBox(R, 190, Target);
}

// The same file under two names (a link, a hard link, another letter).
bool SameIdentity(const std::string& A, const std::string& B) {
  os::FileId a, b;
  // If either query fails, the two count as different files.
  return os::QueryFileId(A, a) == 0 && os::QueryFileId(B, b) == 0 && a == b;
}

void RefuseSameFile(TCopyRun& R, const std::string& Source) {
  // The files already read are written before ErrorStop is set, because a stopped flush would drop
  // them. When this is called from within a flush, the Flushing guard makes the call return at
  // once.
  FlushPending(R);
  Box(R, "\x03" + CopyText(156) + "\r\x03%s\r\x03" + CopyText(200), {std::string_view(Source)}, kErrorOK);
  R.ErrorStop = true;
}

int64_t UnixOf(uint32_t Packed) {
  int64_t t = 0;
  os::UnpackDateTime(Packed, t);
  return t;
}

std::string SkipLine(const std::string& Source) {
  return CopyText(445) + CutMiddleAnsi(Source, 60);
}

// Rename does not settle anything by itself: the caller must take the new name and run its checks
// on the target again.
enum class Decision { Write, Append, Skip, Stop, Rename };

// What to do with an existing target: by the overwrite mode, or the
// question. NewName receives a new target for Rename.
Decision DecideExisting(TCopyRun& R, const std::string& Source, const std::string& Target, int64_t TargetSize,
                        uint32_t TargetTime, int64_t SourceSize, uint32_t SourceTime, bool AtWriteTime,
                        std::string& NewName) {
  for (;;) {
    int32_t mode = R.OverwriteMode;
    int32_t answer = 0;
    if (mode == AskEach) {
      answer = OverwriteQuestion(R, Target, TargetSize, SourceSize, TargetTime, SourceTime);
      switch (answer) {
        case kOwOverwrite: return Decision::Write;
        case kOwAppend: return Decision::Append;
        // The answer changes only the local mode and so holds for this one file. OverwriteQuestion
        // itself changes R.OverwriteMode when the answer is to hold for the rest of the run.
        case kOwOlder: mode = OverwriteOlder; break;
        case kOwSkip: mode = SkipExisting; break;
        case kOwRename: {
          std::string name = NameOf(Target);
          if (CopyQuestions.NewName(name)) {
            // A bare name stays in the target's directory, so "b.txt" typed for "D:\x\a.txt" gives
            // "D:\x\b.txt". A name with a separator or colon is taken as a path of its own.
            NewName = name.find_first_of("\\/:") == std::string::npos ? DirOf(Target) + name : name;
            return Decision::Rename;
          }
          // Cancelling the name input skips the file while writing; while reading, the overwrite
          // question is asked again.
          if (AtWriteTime) return Decision::Skip;
          continue;
        }
        default: return Decision::Stop;
      }
    }
    switch (mode) {
      case OverwriteAll: return Decision::Write;
      case AppendAll: return Decision::Append;
      case SkipExisting:
        R.SetLine(1, SkipLine(Source));
        R.SetLine(2, CopyText(449));
        return Decision::Skip;
      case OverwriteOlder:
        // The source must be strictly newer; equal times skip the file.
        if (UnixOf(SourceTime) > UnixOf(TargetTime)) return Decision::Write;
        R.SetLine(1, SkipLine(Source));
        R.SetLine(2, CopyText(448));
        return Decision::Skip;
      default: return Decision::Stop;
    }
  }
}

void CountSkipped(TCopyRun& R, int64_t Size) {
  // Skipped files and bytes enter both the read and the written percentage, so the progress can
  // still reach 100 when files are left out.
  ++R.FilesSkipped;
  R.BytesSkipped += Size;
  UpdateCopyProgress(R);
}

std::string TempNameBeside(const std::string& Final) {
  static uint32_t counter = 0;
  // The temporary lies in the target's own directory, so putting it in place is a rename within
  // that directory. The process id separates running programs and the counter separates the files
  // of one program, as in ".qor4711-1.tmp".
  return DirOf(Final) + ".qor" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

void MarkDone(TCopyRun& R, TFileRec* Rec) {
  // Pieces without a record, such as links, have nothing to mark in the panel.
  if (!Rec) return;
  Rec->Flags |= kRecDone;
  if (R.SourcePanel) Message(R.SourcePanel, evCommand, kRecordDone, Rec);
}

// Opens the target of a file's first piece; false when the file is not
// written (skipped, or the run stops).
bool OpenTarget(TCopyRun& R, TCopyPiece& P) {
  R.TargetFinal = P.TargetName;
  if ((R.Options & CopyOptLongNames) && !R.IsDevice) {
    // The long name replaces the name; one that would name the directory
    // itself or its parent is not taken.
    if (std::string ln = CopyLongName(P.SourceName); !ln.empty()) R.TargetFinal = DirOf(R.TargetFinal) + ln;
  }
  // The state of the previous target is reset before any early return, so that AbandonTarget
  // cannot act on an old temporary name or old attributes.
  R.TargetTemp.clear();
  R.Appending = (P.Mode & kPieceAppend) != 0;
  R.Replacing = false;
  R.TargetMadeWritable = false;
  R.TargetOldSize = 0;
  R.TargetPos = 0;
  R.FileBytesWritten = 0;
  R.SetLine(5, CopyText(441) + CutMiddleAnsi(P.TargetName, 60) + " ");
  R.SetLine(6, ProgressBarStr(1, 0, 49).str());
  CheckCopyBreak(R);
  if (R.Stopped()) return false;
  if (R.IsDevice) return true;  // NUL: the data goes nowhere
  // The full file size is required even when a target is replaced, since the old file stays until
  // the new one is complete. If the space cannot be queried the file goes ahead. Yes skips this
  // file; any other answer ends the run.
  if (R.Options & CopyOptCheckSpace) {
    os::PathSpace space;
    if (os::QueryPathSpace(DirOf(R.TargetFinal), space) == 0 && space.Free < P.FileSize) {
      const std::string letter(1, DriveOf(R.TargetFinal));
      const int32_t a = Box(R, CopyText(20), {std::string_view(letter), std::string_view(P.SourceName)}, 0xA01);
      if (a == kCmYes) {
        CountSkipped(R, P.FileSize);
        return false;
      }
      R.ErrorStop = true;
      return false;
    }
  }
  // Goes round again only after a rename, so that the new name passes the same checks for a
  // directory, the source itself and an existing file.
  for (;;) {
    os::EntryInfo e;
    const bool exists = os::QueryEntry(R.TargetFinal, e) == 0;
    if (!exists) break;
    if (e.Kind == os::EntryKind::Directory) {
      Box(R, CopyText(434), {std::string_view(CutMiddleAnsi(R.TargetFinal, 40))}, kErrorOK);
      CountSkipped(R, P.FileSize);
      return false;
    }
    // Writing here would destroy the data being copied. A link has an Id of its own, so for links
    // the files that the two names lead to are compared instead.
    if (e.Id == P.Source.Id || (e.Kind == os::EntryKind::Link && SameIdentity(R.TargetFinal, P.SourceName))) {
      RefuseSameFile(R, P.SourceName);
      return false;
    }
    // Without the flag the target already existed when the file was read, and CopyOneFile has the
    // decision. It is carried in the piece's mode, and no second question is asked.
    if (!(P.Mode & kPieceCheckTarget)) {
      R.Replacing = !R.Appending;
      break;
    }
    // The target appeared after the file was read.
    uint32_t attr = 0, time = 0;
    int64_t size = 0;
    if (!GetFileInfoEx(attr, size, time, R.TargetFinal)) {
      Box(R, CopyText(43), {std::string_view(CutMiddleAnsi(R.TargetFinal, 50))}, kErrorOK);
      R.ErrorStop = true;
      return false;
    }
    std::string renamed;
    switch (DecideExisting(R, P.SourceName, R.TargetFinal, size, time, P.FileSize, P.Times.LastWrite, true, renamed)) {
      case Decision::Write: R.Replacing = true; break;
      case Decision::Append: R.Appending = true; break;
      case Decision::Skip: CountSkipped(R, P.FileSize); return false;
      case Decision::Stop: R.ErrorStop = true; return false;
      // This continue belongs to the enclosing loop and restarts the checks, whereas the breaks
      // above leave the switch and reach the break that ends the loop.
      case Decision::Rename: R.TargetFinal = renamed; continue;
    }
    break;
  }
  // Checked here as well as in CopyOneFile, because a long name or a rename at write time may have
  // made the path longer.
  if (R.TargetFinal.size() > os::kMaxPathLength) {
    ErrorBox(R, 1250, R.TargetFinal);
    R.ErrorStop = true;
    return false;
  }
  for (;;) {
    int32_t err = 0;
    // An append whose target has vanished in the meantime falls through to the other branch and
    // becomes an ordinary new file.
    if (R.Appending && FileExists(R.TargetFinal)) {
      err = os::OpenFile(R.TargetFinal, os::kModeOpenReadWrite, R.Target);
      // A target that refuses to open has its low three attribute bits cleared and is tried once
      // more; TargetMadeWritable prevents a further round. The old attributes are kept for
      // FinishTarget or AbandonTarget to put back.
      if (err == os::ERROR_ACCESS_DENIED && !R.TargetMadeWritable) {
        R.TargetOldAttr = GetFileAttrByName(R.TargetFinal);
        if (os::SetPathAttributes(R.TargetFinal, (R.TargetOldAttr & ~0x07u) | 0x20) == 0) {
          R.TargetMadeWritable = true;
          continue;
        }
      }
      // The old size is where the new data starts, and also the length to which AbandonTarget cuts
      // the file back after a failure.
      if (!err) err = os::FileSize(R.Target, R.TargetOldSize);
      if (!err) err = os::SeekFile(R.Target, R.TargetOldSize);
      R.TargetPos = R.TargetOldSize;
    } else {
      R.Appending = false;
      R.TargetTemp = TempNameBeside(R.TargetFinal);
      err = os::CreateNewFile(R.TargetTemp, R.Target, true);
      // The name is forgotten when creation fails, so AbandonTarget does not delete or rename a
      // file this run did not make.
      if (err) R.TargetTemp.clear();
    }
    if (!err) return true;
    // A failed size query or seek leaves the handle open; it must be closed here or a retry would
    // overwrite and lose it.
    if (R.Target != os::kNoHandle) {
      os::CloseFile(R.Target);
      R.Target = os::kNoHandle;
    }
    BeforeCopyQuestion(R);
    // The hook gets the drive as a number counted from A, so "C:" passes 2. A path without a
    // letter passes 0 too.
    const int32_t a = SysErrorHook(err, DriveOf(R.TargetFinal) ? DriveOf(R.TargetFinal) - 'A' : 0);
    R.TimerStartMs = os::Clock().MonotonicMs();
    if (a == kSysErrRetry) continue;
    // No handle or temporary is left at this point, so this restores the attributes of a target
    // made writable and resets the flags.
    AbandonTarget(R);
    if (a == kSysErrIgnore) {
      // Stopped() also looks at UserAbort, so the flag must be cleared for the run to go on with
      // the next file.
      UserAbort = false;
      CountSkipped(R, P.FileSize);
      return false;
    }
    Box(R, CopyText(43), {std::string_view(CutMiddleAnsi(R.TargetFinal, 50))}, kErrorOK);
    R.ErrorStop = true;
    return false;
  }
}

bool VerifyWritten(TCopyRun& R, const unsigned char* Data, int64_t Count, int64_t Pos) {
  std::vector<unsigned char> back(static_cast<std::size_t>(Count));
  std::size_t done = 0;
  // The data is pushed to the disk before it is read back with ReadFromDisk. Pos must be the
  // offset where this piece starts, which is why WritePiece verifies before it advances TargetPos.
  // A short read counts as a failed comparison.
  if (os::DataSync(R.Target) != 0) return false;
  if (os::ReadFromDisk(R.Target, back.data(), back.size(), Pos, done) != 0 || done != back.size()) return false;
  return std::memcmp(back.data(), Data, back.size()) == 0;
}

void WritePiece(TCopyRun& R, const TCopyPiece& P) {
  // The single piece of an empty file has no data, but its target is still created by OpenTarget
  // and completed by FinishTarget.
  if (P.Count <= 0) return;
  const unsigned char* data = R.Buffer.data() + P.Data;
  // Preset to the full count so that a device, for which nothing is written, still counts the
  // piece as done.
  std::size_t done = static_cast<std::size_t>(P.Count);
  int32_t err = 0;
  if (P.Mode & kPieceDirect) {
    err = os::CopyRange(R.DirectSource, R.Target, static_cast<std::size_t>(P.Count), done);
    if (err == os::ERROR_NOT_SUPPORTED) {
      // The kernel cannot: through the buffer.
      err = 0;
      // The buffer is free for this loop: CopyOneFile flushes before it starts a direct file, and
      // direct pieces keep no data in it. Both handles advance by themselves, so each round
      // continues where the last one ended.
      done = 0;
      while (!err && done < static_cast<std::size_t>(P.Count)) {
        const std::size_t want = std::min(R.Buffer.size(), static_cast<std::size_t>(P.Count) - done);
        std::size_t got = 0, put = 0;
        err = os::ReadFile(R.DirectSource, R.Buffer.data(), want, got);
        // Fewer bytes than asked for means that the source has become shorter than it was when its
        // size was taken, which is treated as an error.
        if (!err && got != want) err = os::ERROR_HANDLE_EOF;
        if (!err) err = os::WriteFile(R.Target, R.Buffer.data(), got, put);
        done += put;
        if (!err && put != got) break;
      }
    }
    // Direct pieces are counted as read here, since CopyOneFile leaves them out of its own read
    // counters.
    R.FileBytesRead += static_cast<int64_t>(done);
    R.BytesRead += static_cast<int64_t>(done);
  } else if (!R.IsDevice) {
    err = os::WriteFile(R.Target, data, static_cast<std::size_t>(P.Count), done);
    if (!err && done == static_cast<std::size_t>(P.Count) && (R.Options & CopyOptVerify) &&
        !VerifyWritten(R, data, P.Count, R.TargetPos)) {
      ErrorBox(R, 216, R.TargetFinal);
      R.ErrorStop = true;
      return;
    }
  }
  R.TargetPos += static_cast<int64_t>(done);
  R.FileBytesWritten += static_cast<int64_t>(done);
  R.BytesWritten += static_cast<int64_t>(done);
  // A short write that reports no error is treated as a full disk.
  if (err || done != static_cast<std::size_t>(P.Count)) {
    R.ErrorStop = true;
    WriteErrorBox(R, err ? err : os::ERROR_DISK_FULL, R.TargetFinal);
  }
}

// The last piece: the target gets the source's permissions, times and
// attributes, reaches the disk where a move or a replacement needs it, is
// closed and put in place; a moved source goes.
void FinishTarget(TCopyRun& R, TCopyPiece& P) {
  R.SetLine(6, ProgressBarStr(1, 1, 49).str());
  // A device has no handle to close and no name to take. The return also comes before
  // DeleteMovedSource, so this path deletes no source.
  if (R.IsDevice) {
    MarkDone(R, P.Rec);
    ++R.FilesWritten;
    return;
  }
  int32_t err = 0;
  // An appended target keeps its own permissions and times, as it is still the old file with data
  // added.
  if (!R.Appending) {
    const bool clearRO = (R.Options & CopyOptClearReadOnly) || R.CdromDrives.count(DriveOf(P.SourceName));
    // With UserEas set, the metadata is copied from handle to handle, so the source is opened
    // again. Otherwise the mode and times noted at reading are enough.
    if (P.Source.UserEas) {
      os::FileHandle src = os::kNoHandle;
      err = os::OpenFile(P.SourceName, os::kModeOpenReadShared, src);
      if (!err) err = os::CopyHandleMeta(src, R.Target, clearRO);
      if (src != os::kNoHandle) os::CloseFile(src);
    } else {
      err = os::SetHandleModeTimes(R.Target, P.Source.Mode, P.Source.ATimeNs, P.Source.MTimeNs, clearRO);
    }
  }
  // The data must be on the disk before a rename drops the old target or a move deletes the
  // source. A plain copy to a new name loses nothing by skipping the wait.
  if (!err && (R.Move() || R.Replacing || R.Appending)) err = os::DataSync(R.Target);
  // The handle is closed even after an earlier error, and a failed close counts as a failed write.
  // On any error before the rename TargetTemp stays set, so AbandonTarget can clear the file away.
  const int32_t closed = os::CloseFile(R.Target);
  R.Target = os::kNoHandle;
  if (!err) err = closed;
  if (!err && !R.Appending) {
    // The target is examined again just before it is replaced, because its name may have come to
    // lead to the source since OpenTarget looked. The refusal sets ErrorStop, and the end of the
    // flush then removes the temporary.
    if (os::EntryInfo e; R.Replacing && os::QueryEntry(R.TargetFinal, e) == 0 &&
                         (e.Id == P.Source.Id || (e.Kind == os::EntryKind::Link && SameIdentity(R.TargetFinal, P.SourceName)))) {
      RefuseSameFile(R, P.SourceName);
      return;
    }
    err = R.Replacing && FileOrDirExists(R.TargetFinal) ? RenameReplace(R.TargetTemp, R.TargetFinal)
                                                       : os::MoveFile(R.TargetTemp, R.TargetFinal);
    // For a move, the directory entry must also be on the disk before the source is deleted;
    // otherwise a power loss could take both names.
    if (!err && R.Move()) err = os::SyncDirectoryOf(R.TargetFinal);
    if (!err) R.TargetTemp.clear();
  }
  if (err) {
    R.ErrorStop = true;
    WriteErrorBox(R, err, R.TargetFinal);
    return;
  }
  if (R.Appending) {
    if (R.TargetMadeWritable) os::SetPathAttributes(R.TargetFinal, R.TargetOldAttr);
    R.Appending = false;
  } else if ((P.Attr & (kFaHidden | kFaSystem)) && P.Attr != kFaArchive) {
    // Set by the final name after the rename, and only for a hidden or system source.
    if (int32_t e = os::SetPathAttributes(R.TargetFinal, P.Attr)) {
      R.ErrorStop = true;
      WriteErrorBox(R, e, R.TargetFinal);
      return;
    }
  }
  // Cleared once the target is complete, so that a later AbandonTarget does not put old attributes
  // on a finished file.
  R.TargetMadeWritable = false;
  MarkDone(R, P.Rec);
  if ((R.Options & CopyOptDescriptions) && P.Rec) {
    R.SetLine(6, CopyText(397));
    FileOpsSeams.Panels.CopyDescription(P.SourceName, R.TargetFinal, R.Move());
  }
  // Deleting the source comes last, after the target is in place and the description has been
  // carried over from the source's name.
  if (R.Move()) DeleteMovedSource(R, P);
  ++R.FilesWritten;
}

// A symbolic link found in a tree: made again with its text.
void WriteLink(TCopyRun& R, const TCopyPiece& P) {
  R.SetLine(5, CopyText(441) + CutMiddleAnsi(P.TargetName, 60) + " ");
  if (R.IsDevice) return;
  // Whatever already stands at the target name stays; the link counts as skipped, with no bytes,
  // and no question is asked.
  if (os::EntryInfo there; os::QueryEntry(P.TargetName, there) == 0) {
    CountSkipped(R, 0);
    return;
  }
  if (int32_t e = os::MakeSymLink(P.TargetName, P.LinkText)) {
    R.ErrorStop = true;
    WriteErrorBox(R, e, P.TargetName);
    return;
  }
  if (R.Move()) {
    os::EntryInfo now;
    // The source link is deleted only if the name still holds the link that was queued, judged by
    // kind and Id. If something else has taken the name, it is left there.
    if (os::QueryEntry(P.SourceName, now) == 0 && now.Kind == os::EntryKind::Link && now.Id == P.Source.Id) {
      if (int32_t e = os::DeleteFile(P.SourceName)) {
        R.ErrorStop = true;
        WriteErrorBox(R, e, P.SourceName);
        return;
      }
    }
  }
  ++R.FilesWritten;
}

void FinishDirPiece(TCopyRun& R, const TCopyPiece& P);

}  // namespace

std::string CopyText(int32_t Index) { return GetString(Index).str(); }

std::string CopyLongName(const std::string& Path) {
  String value;
  // An attribute that cannot be read counts as no long name. A value such as "Plan 1/2?" comes
  // back as "Plan 1!2!".
  if (ReadEAString(true, value, ".LONGNAME", Path) != 0) return {};
  std::string v = value.str();
  for (char& c : v)
    if (static_cast<unsigned char>(c) < 32 || std::string_view("*,/:;<>?\\|").find(c) != std::string_view::npos) c = '!';
  if (v.empty() || v == "." || v == "..") return {};
  return v;
}

char DriveOf(std::string_view Path) {
  return Path.size() >= 2 && Path[1] == ':' ? UpCaseChar(Path[0]) : 0;
}

// UserAbort is program-wide and can be set outside the run, so it stops the run even before
// CheckCopyBreak has turned it into ErrorStop.
bool TCopyRun::Stopped() const { return ErrorStop || UserAbort; }

void TCopyRun::SetLine(int32_t Index, std::string_view Text) {
  // Valid numbers are 1 to 18; others are ignored. The text is kept in Lines even without a
  // window, and the window itself counts its lines from 0.
  if (Index <= 0 || Index >= static_cast<int32_t>(Lines.size())) return;
  Lines[static_cast<std::size_t>(Index)] = std::string(Text);
  if (CopyStatusBox) CopyStatusBox->SetLine(Index - 1, Text);
}

void BeforeCopyQuestion(TCopyRun& R) {
  // A due time of zero keeps the 5 ms interval from postponing the check.
  R.BreakDueMs = 0;
  CheckCopyBreak(R);
}

void CheckCopyBreak(TCopyRun& R) {
  const int64_t now = os::Clock().MonotonicMs();
  // Once the run is ending, the user is not asked again whether to end it.
  if (R.ErrorStop) return;
  if (UserAbort) {
    // An abort answered in the critical-error box ends the run.
    R.ErrorStop = true;
    return;
  }
  // The window is polled at most about every 5 ms, which keeps the many calls per file cheap; a
  // pending Ctrl-Break does not wait for that.
  if (now < R.BreakDueMs && !os::CtrlBreakFlag) return;
  uint8_t cancelled = 0;
  if (CopyStatusBox) {
    CheckBreakVisible(CopyStatusBox, cancelled, nullptr);
  }
  if (cancelled || os::CtrlBreakFlag) {
    // Both flags are cleared before the question, so that any answer other than Yes lets the run
    // continue.
    os::CtrlBreakFlag = 0;
    UserAbort = false;
    const int32_t a = CoreSeams.Ui.MessageBox(CopyText(433), {}, kConfirmYesNo);
    R.TimerStartMs = os::Clock().MonotonicMs();
    if (a == kCmYes) R.ErrorStop = true;
  }
  R.BreakDueMs = now + 5;
}

void AllocCopyBuffer(TCopyRun& R) {
  std::size_t size = kMaxBuffer;
  if (CopyBufferLimit > 0 && static_cast<std::size_t>(CopyBufferLimit) < size)
    size = static_cast<std::size_t>(CopyBufferLimit);
  size = std::max(size, kMinBuffer);
  // The budget of the program's memory decides as the heap would.
  if (void* probe = SafeGetMem(size)) {
    // The probe only tests whether the memory budget allows this size; the vector makes its own
    // allocation below. If the probe fails, Buffer stays empty, and CopyOneFile takes that as the
    // failure.
    FreeMem(probe);
  } else {
    return;
  }
  R.Buffer.assign(size, 0);
  R.FillPos = 0;
}

void AbandonTarget(TCopyRun& R) {
  if (R.Target != os::kNoHandle) {
    // The cut back needs the open handle and so comes before the close. The old attributes are
    // restored further down, after the handle is closed.
    if (R.Appending) os::SetFileSize(R.Target, R.TargetOldSize);
    os::CloseFile(R.Target);
    R.Target = os::kNoHandle;
  }
  if (!R.TargetTemp.empty()) {
    bool kept = false;
    if (R.Options & CopyOptKeepPartial) {
      // A partial file keeps a name of its own, never the target's.
      const std::string partial = R.TargetFinal + ".partial";
      // An existing ".partial" file is not overwritten; in that case, or if the rename fails, the
      // temporary is deleted.
      kept = !FileOrDirExists(partial) && os::MoveFile(R.TargetTemp, partial) == 0;
    }
    if (!kept) os::DeleteFile(R.TargetTemp);
    R.TargetTemp.clear();
  }
  if (R.TargetMadeWritable && !R.TargetFinal.empty()) os::SetPathAttributes(R.TargetFinal, R.TargetOldAttr);
  R.TargetMadeWritable = false;
  R.Appending = false;
}

void CopyOneFile(TCopyRun& R, std::string Source, const std::string& RelDir, TFileRec* Rec, int64_t Size,
                 const TCopyTimes& Times, uint16_t Attr) {
  std::string target;
  if (R.IsDevice) {
    target = R.TargetDir;
  } else {
    std::string name =
        RelDir.empty() ? ApplyTargetMask(R.TargetName, NameOf(Source)).str() : RelDir + "\\" + NameOf(Source);
    // Places the record's directory, without its root, below the target. With a root of three
    // characters, "C:\docs" and the target "D:\bak\" give "D:\bak\docs\" plus the name. A
    // directory without a root is left out altogether.
    if (R.Options & CopyOptKeepPaths && Rec && RelDir.empty()) {
      std::string dir(Rec->DirText());
      const int32_t root = GetRootPrefix(dir);
      dir = root > 0 ? dir.substr(static_cast<std::size_t>(root)) : std::string();
      if (!dir.empty()) AddBackslash(dir);
      target = R.TargetDir + dir + name;
    } else if (R.TargetDir.empty() && Rec) {
      std::string dir(Rec->DirText());
      AddBackslash(dir);
      target = dir + name;
    } else {
      target = R.TargetDir + name;
    }
  }
  // Repeats only after the user has given a new name, so that the new target passes every check
  // the first one did.
  for (;;) {
    if (!R.IsDevice && target.size() > os::kMaxPathLength) {
      // Files already read are written first, because setting ErrorStop would make the next flush
      // drop them.
      FlushPending(R);
      ErrorBox(R, 1250, target);
      R.ErrorStop = true;
      return;
    }
    if (!R.IsDevice && SamePathText(LfnFExpand(Source).str(), LfnFExpand(target).str())) {
      RefuseSameFile(R, Source);
      return;
    }
    // The masks are matched against the expanded full path. An excluded file returns without being
    // counted as read or skipped.
    if (!R.ExcludeMasks.empty() && MatchMaskSet(LfnFExpand(Source).view(), R.ExcludeMasks)) return;
    if (R.CdromDrives.count(DriveOf(Source)) || (R.Options & CopyOptClearReadOnly)) Attr &= ~kFaReadOnly;

    // Only a regular file opens: FIFOs, sockets and devices are refused
    // before they are opened.
    os::FileHandle src = os::kNoHandle;
    const int32_t openErr = os::OpenFile(Source, os::kModeOpenReadShared, src);
    if (openErr || Source.size() > os::kMaxPathLength) {
      if (src != os::kNoHandle) os::CloseFile(src);
      FlushPending(R);
      // OK skips this file and later unreadable ones without asking, No or Cancel ends the run,
      // and any other answer skips just this file.
      if (!R.SkipUnreadable) {
        const int32_t a = Box(R, CopyText(194) + "%s" + CopyText(195), {std::string_view(CutMiddleAnsi(Source, 140))},
                              0x18A01);
        if (a == kCmNo || a == kCmCancel) R.ErrorStop = true;
        if (a == kCmOK) R.SkipUnreadable = true;
      }
      CountSkipped(R, Size);
      return;
    }
    os::HandleIdentity ident;
    os::QueryHandleIdentity(src, ident);
    // The size from the open handle replaces the caller's, which may be out of date by now. The
    // loop below relies on it to know when the file is complete.
    Size = ident.Size;

    // Assumes that the target does not exist. The check flag makes OpenTarget look again when
    // writing, which may be much later than this read.
    uint8_t mode = kPieceFirst | kPieceCheckTarget;
    bool replace = false;
    os::EntryInfo existing;
    if (!R.IsDevice && os::QueryEntry(target, existing) == 0) {
      // The same file under another name (a hard link, a link, another
      // letter) is never written onto itself.
      if (existing.Id == ident.Id || (existing.Kind == os::EntryKind::Link && SameIdentity(Source, target))) {
        os::CloseFile(src);
        RefuseSameFile(R, Source);
        return;
      }
      // The target exists and is decided on here, so the check flag is dropped and OpenTarget will
      // not ask a second time.
      mode = kPieceFirst;
      if (existing.Kind == os::EntryKind::Directory) {
        os::CloseFile(src);
        FlushPending(R);
        Box(R, CopyText(434), {std::string_view(CutMiddleAnsi(target, 40))}, kErrorOK);
        CountSkipped(R, Size);
        return;
      }
      uint32_t tAttr = 0, tTime = 0;
      int64_t tSize = 0;
      GetFileInfoEx(tAttr, tSize, tTime, target);
      std::string renamed;
      const Decision d = DecideExisting(R, Source, target, tSize, tTime, Size, Times.LastWrite, false, renamed);
      if (d == Decision::Rename) {
        // The next round opens the source again, so this handle must not be left open.
        os::CloseFile(src);
        target = renamed;
        continue;
      }
      if (d == Decision::Skip || d == Decision::Stop) {
        os::CloseFile(src);
        if (d == Decision::Stop) R.ErrorStop = true;
        else CountSkipped(R, Size);
        return;
      }
      if (d == Decision::Append) mode |= kPieceAppend;
      replace = d == Decision::Write;
    }

    if (R.Move() && !(mode & kPieceAppend) && !R.IsDevice && DriveOf(Source) && DriveOf(Source) == DriveOf(target) &&
        !R.CdromDrives.count(DriveOf(Source))) {
      // Within one drive letter a move is tried as a rename, without copying data. Appending
      // cannot be done that way, and a CD-ROM source cannot be renamed.
      os::CloseFile(src);
      RenameMove(R, Source, target, Rec, Size, replace);
      if (R.RenameResult != os::ERROR_NOT_SAME_DEVICE) return;
      // Another file system under the same letter: copied, then deleted.
      if (os::OpenFile(Source, os::kModeOpenReadShared, src) != 0) {
        ErrorBox(R, 133, Source);
        R.ErrorStop = true;
        return;
      }
    }

    // Allocated when the first file really has to be copied; a move that succeeds as a rename has
    // returned by now.
    if (R.Buffer.empty()) AllocCopyBuffer(R);
    if (R.Buffer.empty()) {
      R.ErrorStop = true;
      os::CloseFile(src);
      ErrorBox(R, 15, Source);
      return;
    }
    R.SetLine(1, CopyText(445) + CutMiddleAnsi(Source, 60) + " ");
    R.SetLine(2, ProgressBarStr(1, 0, 49).str());
    UpdateCopyProgress(R);
    CheckCopyBreak(R);

    R.FileBytesRead = 0;
    int64_t pos = 0;
    bool ended = false;
    // A file larger than half the buffer goes from file to file inside the
    // kernel, piece by piece, unless each piece is to be read back.
    const bool direct = !R.IsDevice && !(R.Options & CopyOptVerify) &&
                        Size > static_cast<int64_t>(R.Buffer.size() / 2);
    if (direct) {
      // Earlier pieces are written first, which keeps the order of the files and leaves the buffer
      // empty for WritePiece's fallback.
      FlushPending(R);
      R.DirectSource = src;
    }
    // The body runs once even for an empty file: chunk is 0, pos already equals Size, and one
    // piece marked both first and last is queued.
    while (!ended && !R.Stopped()) {
      // Pieces refer to the buffer by offset, so its space can be reused only after a flush. A
      // file may be split by one: the target stays open until its last piece is written.
      if (R.FillPos >= R.Buffer.size() || R.Pending.size() >= kMaxPending) FlushPending(R);
      if (R.Stopped()) break;
      // With 2 MiB left in a 32 MiB buffer, a 5 MiB file is read as 2 MiB, then flushed, then 3
      // MiB.
      int64_t chunk = std::min<int64_t>(Size - pos, direct ? kDirectPiece : static_cast<int64_t>(R.Buffer.size() - R.FillPos));
      if (R.ReadLimit > 0) chunk = std::min(chunk, R.ReadLimit);
      TCopyPiece p;
      p.Rec = Rec;
      p.SourceName = Source;
      p.TargetName = target;
      p.FileSize = Size;
      p.Times = Times;
      p.Attr = Attr;
      p.Mode = mode;
      p.Source = ident;
      p.Data = R.FillPos;
      std::size_t got = 0;
      if (direct) {
        // Read while it is written.
        p.Mode |= kPieceDirect;
        // Nothing has been read yet; the chunk is taken as complete, and WritePiece reports an
        // error if the source turns out shorter.
        got = static_cast<std::size_t>(chunk);
      } else if (chunk > 0) {
        for (;;) {
          const int32_t e = os::ReadFile(src, R.Buffer.data() + R.FillPos, static_cast<std::size_t>(chunk), got);
          if (!e) break;
          BeforeCopyQuestion(R);
          if (SysErrorHook(e, DriveOf(Source) ? DriveOf(Source) - 'A' : 0) != kSysErrRetry) {
            R.ErrorStop = true;
            break;
          }
        }
        if (R.ErrorStop) break;
      }
      p.Count = static_cast<int64_t>(got);
      if (!direct) {
        R.FileBytesRead += p.Count;
        R.FillPos += got;
        R.BytesRead += p.Count;
      }
      pos += p.Count;
      if (static_cast<int64_t>(got) < chunk) {
        // The file shrank while it was read: what is written would be
        // incomplete.
        ErrorBox(R, 43, Source);
        R.ErrorStop = true;
        break;
      }
      if (pos >= Size) {
        p.Mode |= kPieceLast;
        ended = true;
      }
      R.Pending.push_back(std::move(p));
      // Later pieces must not carry the first flag, or FlushPending would open the target again in
      // the middle of the file.
      mode &= static_cast<uint8_t>(~kPieceFirst);
      // Written at once, while the source handle that DirectSource refers to is still open.
      if (direct) FlushPending(R);
      CheckCopyBreak(R);
    }
    R.SetLine(2, ProgressBarStr(Size, R.FileBytesRead, 49).str());
    if (direct) R.DirectSource = os::kNoHandle;
    os::CloseFile(src);
    if (!ended) {
      // The pieces of an unfinished file are never written.
      while (!R.Pending.empty() && R.Pending.back().SourceName == Source && !(R.Pending.back().Mode & kPieceLast) &&
             R.Pending.back().Mode != 0)
        R.Pending.pop_back();
      return;
    }
    ++R.FilesRead;
    if (R.IsDevice) FlushPending(R);
    return;
  }
}

void QueueLinkPiece(TCopyRun& R, const std::string& Source, const std::string& Target, const os::EntryInfo& Link) {
  TCopyPiece p;
  p.SourceName = Source;
  p.TargetName = Target;
  p.Mode = kPieceFirst | kPieceLast | kPieceLink;
  p.LinkText = Link.LinkText;
  // The Id lets WriteLink tell, in a move, whether the source is still the same link.
  p.Source.Id = Link.Id;
  R.Pending.push_back(std::move(p));
  if (R.Pending.size() >= kMaxPending) FlushPending(R);
}

void FlushPending(TCopyRun& R) {
  // What runs inside a flush may call this again, as RefuseSameFile does. A nested run would clear
  // Pending while the loop still holds a reference into it.
  if (R.Pending.empty() || R.Flushing) return;
  R.Flushing = true;
  ++R.Flushes;
  for (std::size_t i = 0; i < R.Pending.size() && !R.Stopped(); ++i) {
    TCopyPiece& p = R.Pending[i];
    if (p.Mode & kPieceLink) {
      WriteLink(R, p);
      continue;
    }
    // A directory is removed at its place in the queue, after the pieces queued before it have
    // been written and, in a move, their sources deleted.
    if (p.Attr & kFaDirectory) {
      FinishDirPiece(R, p);
      continue;
    }
    if (p.Mode & kPieceFirst) {
      // SkipFile is kept in the run because the remaining pieces of a skipped file may arrive in
      // later flushes; it holds until the next first piece.
      R.SkipFile = !OpenTarget(R, p);
      R.SetLine(7, CopyText(442));
    }
    if (R.SkipFile || R.Stopped()) continue;
    WritePiece(R, p);
    if (R.Stopped()) break;
    if (p.Mode & kPieceLast) FinishTarget(R, p);
    UpdateCopyProgress(R);
  }
  // A stop can come with a target half written, so it is cleaned up here for every way out of the
  // loop. The pieces not yet written are dropped below.
  if (R.Stopped()) AbandonTarget(R);
  R.Pending.clear();
  R.FillPos = 0;
  R.Flushing = false;
}

int32_t OverwriteQuestion(TCopyRun& R, std::string_view TargetName, int64_t TargetSize, int64_t SourceSize,
                          uint32_t TargetTime, uint32_t SourceTime) {
  auto timeText = [](uint32_t Packed) {
    const TDateTimeParts t = UnpackTime(Packed);
    String s;
    FormatShortDateTime(t.Day, t.Month, t.Year % 100, t.Hour, t.Min, s);
    std::string r = s.str();
    while (!r.empty() && r.back() == ' ') r.pop_back();
    // The blank between date and time becomes a bracket: "24.12.98 10:15" turns into
    // "24.12.98(10:15)".
    if (r.size() >= 9) r[8] = '(';
    return r + ")";
  };
  std::string ts = TrimAnsi(FormatSizeField(TargetSize, 11, nullptr, 0).view());
  std::string ss = TrimAnsi(FormatSizeField(SourceSize, 11, nullptr, 0).view());
  const std::size_t width = std::max(ts.size(), ss.size());
  // Pads the shorter size on the left so that the two line up: "512" beside "10.240" gets three
  // blanks.
  ts.insert(0, width - ts.size(), ' ');
  ss.insert(0, width - ss.size(), ' ');
  const std::string format = "\x03" + CopyText(156) + " %s\r" + CopyText(199);
  const std::string name = CutMiddleAnsi(TargetName, 50), st = timeText(SourceTime), tt = timeText(TargetTime);
  String formatted;
  FormatStr(formatted, format,
            {std::string_view(name), std::string_view(st), std::string_view(ss), std::string_view(tt),
             std::string_view(ts)});
  const std::string text = formatted.str();
  BeforeCopyQuestion(R);
  bool forAll = false;
  MessageBoxOpen = true;
  const int32_t answer = CopyQuestions.Overwrite(text, forAll);
  MessageBoxOpen = false;
  R.TimerStartMs = os::Clock().MonotonicMs();
  // The choice becomes the mode of the run, so DecideExisting no longer asks. Rename and cancel
  // have no such mode and leave it unchanged.
  if (forAll) {
    switch (answer) {
      case kOwOverwrite: R.OverwriteMode = OverwriteAll; break;
      case kOwSkip: R.OverwriteMode = SkipExisting; break;
      case kOwAppend: R.OverwriteMode = AppendAll; break;
      case kOwOlder: R.OverwriteMode = OverwriteOlder; break;
      default: break;
    }
  }
  if (answer == kOwCancel) R.ErrorStop = true;
  return answer;
}

void UpdateCopyProgress(TCopyRun& R) {
  // With several files of known size, the shares of files and bytes are averaged: 1 of 4 files and
  // 500 of 1000 bytes give (25 + 50) / 2 = 37.
  const int64_t n = R.TotalFiles > 1 && R.TotalBytes != 0 ? 2 : 1;
  auto pct = [&](int64_t Files, int64_t Bytes) {
    // The cap is needed because a file skipped at write time can count both as read and as
    // skipped, and because a finished single file adds two full shares without halving.
    return std::min<int64_t>(100, (Percent(R.TotalFiles, Files) + Percent(R.TotalBytes, Bytes)) / n);
  };
  const int64_t readPct = pct(R.FilesRead + R.FilesSkipped, R.BytesRead + R.BytesSkipped);
  const int64_t writtenPct = pct(R.FilesWritten + R.FilesSkipped, R.BytesWritten + R.BytesSkipped);
  const int64_t overall = (readPct + writtenPct) / 2;
  auto num = [](int64_t V) { return FormatSizeField(V, 9, nullptr, 0).str(); };
  const int32_t h = R.Height;
  R.SetLine(h - 8, CopyText(450) + "[" + std::to_string(overall) + "%] (" + num(R.FilesWritten + R.FilesSkipped) +
                       CopyText(451) + num(R.TotalFiles) + " " + CopyText(131) + ")");
  R.SetLine(h - 7, TwoLevelBarStr(49, static_cast<int32_t>(readPct), static_cast<int32_t>(writtenPct)).str());
  // Both values are in hundredths of a second, whatever the field's name says; the added 1
  // prevents a division by zero. The rate below is thus in bytes per second.
  const int64_t elapsed = ClockHundredths() - R.StartMs + 1;
  const int64_t rate = (R.BytesWritten + R.BytesSkipped) * 100 / elapsed;
  if (R.LastRateShown == 0) R.LastRateShown = elapsed;
  // The time line is renewed at most once a second, and not before there is a usable rate.
  if (elapsed > 2 && rate > 1 && elapsed - R.LastRateShown >= 100) {
    const int64_t left = R.TotalBytes - R.BytesWritten - R.BytesSkipped;
    // Rounded to the nearest second: 2500 bytes left at 1000 per second give 3 seconds, or 300
    // hundredths.
    const int64_t remaining = (left > 0 ? (left + rate / 2) / rate : 0) * 100;
    R.SetLine(h - 6, CopyText(452) + FormatHundredths(false, elapsed).str() + CopyText(453) +
                         FormatHundredths(false, remaining).str() + "  " + std::to_string((rate + 512) / 1024) +
                         "kB/s");
    R.LastRateShown = elapsed;
  }
  if (R.FilesSkipped > 0 || R.BytesSkipped > 0) {
    if (R.Height == 17) {
      R.SetLine(h - 8, "");
      R.Height = 18;
      if (CopyStatusBox) CopyStatusBox->DrawView();
    }
    R.SetLine(8, num(R.BytesSkipped) + CopyText(395) + " [" + std::to_string(pct(R.FilesSkipped, R.BytesSkipped)) +
                     "%] (" + num(R.FilesSkipped) + " " + CopyText(131) + ") " + CopyText(454));
  }
  R.Title = std::to_string(overall) + "% " + CopyText(R.Move() ? 211 : 210);
  // The window is redrawn only when the title really changes, not on every piece.
  if (CopyStatusBox && CopyStatusBox->Title.view() != R.Title) {
    CopyStatusBox->Title = R.Title;
    CopyStatusBox->DrawView();
  }
}

namespace {

void FinishDirPiece(TCopyRun& R, const TCopyPiece& P) {
  std::string dir = P.SourceName;
  while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  if (R.CdromDrives.count(DriveOf(dir))) {
    R.SetLine(7, "Cannot delete from CDROM!");
    return;
  }
  if (R.Move()) {
    // One that still holds files (skipped or excluded ones) stays.
    const int32_t e = os::DeleteDir(dir);
    // Access denied and a path already gone do not stop the run; any other failure to delete the
    // directory does.
    if (e && e != os::ERROR_ACCESS_DENIED && e != os::ERROR_PATH_NOT_FOUND) {
      R.ErrorStop = true;
      WriteErrorBox(R, e, dir);
      return;
    }
  }
  if (P.Rec && !R.Stopped()) MarkDone(R, P.Rec);
}

}  // namespace

}  // namespace qor
