// Moving: a file on the same drive letter is renamed in one step; any
// other is copied and its source deleted once its target is in place and
// on the disk. After the run the directories that lost files are
// announced.
#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/strings.h"
#include "fileops/copyengine.h"
#include "fileops/seams.h"
#include "panels/drive.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "platform/clock.h"
#include "platform/copyfile.h"
#include "platform/oserror.h"
#include "ui/views/views.h"

namespace qor {
namespace {

// RenameMove sets this on a record after a successful rename; AfterMove passes over records
// without it.
constexpr uint8_t kRecDone = 0x08;
// A working mark of AfterMove: the record's directory is already covered by one in the list. It is
// cleared again before AfterMove returns.
constexpr uint8_t kRecListed = 0x10;
constexpr int32_t kRecordDone = 10001;

std::string NameOf(const std::string& Path) {
  const std::size_t p = Path.find_last_of("\\/");
  return p == std::string::npos ? Path : Path.substr(p + 1);
}

std::string Upper(std::string S) {
  UpCaseAnsiVar(S);
  return S;
}

// Whole components: C:\A begins C:\A\B, not C:\AB.
bool PathBegins(const std::string& Path, const std::string& Dir) {
  // The comparison ignores letter case. A Path shorter than Dir fails it, so p[d.size()] is read
  // only when p is longer.
  const std::string p = Upper(Path), d = Upper(Dir);
  if (p.compare(0, d.size(), d) != 0) return false;
  return p.size() == d.size() || d.back() == '\\' || p[d.size()] == '\\' || p[d.size()] == '/';
}

void TwoNameBox(TCopyRun& R, int32_t Text, const std::string& A, const std::string& B, int32_t Error) {
  BeforeCopyQuestion(R);
  ShowMessageBox("\x03" + CopyText(Text) + "\r\x03%s\r\x03%s\r\x03(%d)", {std::string_view(A), std::string_view(B), Error},
                 kErrorOK);
}

}  // namespace

// Zero means success. The result also stays in R.RenameResult, where RenameMove looks to choose
// between finishing and leaving the file to be copied.
int32_t TryRename(TCopyRun& R, const std::string& Source, const std::string& Target) {
  R.RenameResult = os::MoveFile(Source, Target);
  return R.RenameResult;
}

int32_t RenameWithFallbacks(TCopyRun& R, const std::string& Source, const std::string& Target, bool Replace) {
  // The agreed overwrite is the one replacing rename: the old target is
  // never erased first, so a failure leaves both.
  if (Replace && FileOrDirExists(Target)) {
    bool same = false;
    os::SameFile(Source, Target, same);
    // Two spellings of one file, such as a.txt and A.TXT, take the plain rename, since there is no
    // other file to replace.
    R.RenameResult = same ? os::MoveFile(Source, Target) : RenameReplace(Source, Target);
  } else {
    TryRename(R, Source, Target);
  }
  // A different device is no error here: RenameMove hands such a file back for copying. Other
  // failures are shown and stop the run.
  if (R.RenameResult && R.RenameResult != os::ERROR_NOT_SAME_DEVICE) {
    TwoNameBox(R, 133, Source, Target, R.RenameResult);
    R.ErrorStop = true;
  }
  return R.RenameResult;
}

void RenameMove(TCopyRun& R, const std::string& Source, const std::string& Target, TFileRec* Rec, int64_t Size,
                bool Replace) {
  // The text lines are borrowed for the rename and put back on both ways out.
  const auto saved = R.Lines;
  for (int i = 1; i <= 11; ++i) R.SetLine(i, "");
  R.SetLine(2, CutMiddleAnsi(Source, 60));
  R.SetLine(4, CopyText(444));
  R.SetLine(6, CutMiddleAnsi(Target, 60));
  CheckCopyBreak(R);
  if (!R.ErrorStop) RenameWithFallbacks(R, Source, Target, Replace);
  // RenameResult may still hold the value of an earlier rename if the break check stopped the run
  // before this one, so ErrorStop is tested with it.
  if (R.RenameResult == os::ERROR_NOT_SAME_DEVICE && !R.ErrorStop) {
    for (int i = 1; i <= 11; ++i) R.SetLine(i, saved[static_cast<std::size_t>(i)]);
    return;  // the caller copies and deletes
  }
  if (!R.ErrorStop && !R.RenameResult) {
    if (Rec) {
      Rec->Flags |= kRecDone;
      // The panel gets this message while the record still carries its old name.
      if (R.SourcePanel) Message(R.SourcePanel, evCommand, kRecordDone, Rec);
      if (R.Options & CopyOptDescriptions) {
        R.SetLine(6, CopyText(397));
        FileOpsSeams.Panels.CopyDescription(Source, Target, true);
      }
      const std::string name = NameOf(Target);
      // SortName shares the string of Name, so both must be set anew once the old string is
      // disposed of.
      DisposeStr(Rec->Name);
      Rec->Name = NewStr(name);
      Rec->SortName = Rec->Name;
    }
    // No data was copied, but the full size counts as read and written, so the totals come out as
    // for a copied file.
    R.BytesRead += Size;
    R.BytesWritten += Size;
    ++R.FilesRead;
    ++R.FilesWritten;
  }
  UpdateCopyProgress(R);
  for (int i = 1; i <= 11; ++i) R.SetLine(i, saved[static_cast<std::size_t>(i)]);
}

void DeleteMovedSource(TCopyRun& R, const TCopyPiece& P) {
  R.SetLine(6, CopyText(399));
  // A source on a CD-ROM stays where it is and the run goes on; the failures below set ErrorStop.
  if (R.CdromDrives.count(DriveOf(P.SourceName))) {
    R.SetLine(7, "Cannot delete from CDROM!");
    return;
  }
  // Only the file that was read goes: the same file, unchanged since.
  os::EntryInfo now;
  const bool same = os::QueryEntry(P.SourceName, now) == 0 && now.Kind == os::EntryKind::File &&
                    now.Id == P.Source.Id && now.Size == P.Source.Size && now.MTimeNs == P.Source.MTimeNs;
  if (!same) {
    BeforeCopyQuestion(R);
    ShowMessageBox(CopyText(133) + "\r%s", {std::string_view(P.SourceName)}, kErrorOK);
    R.ErrorStop = true;
    return;
  }
  if (!EraseFile(P.SourceName)) {
    BeforeCopyQuestion(R);
    ShowMessageBox(CopyText(133) + "\r%s", {std::string_view(P.SourceName)}, kErrorOK);
    R.ErrorStop = true;
  }
}

// Collects the directories of the finished records and announces them after the loop. With records
// in C:\A and then C:\A\B, the first marks both, so only C:\A is announced; in the other order
// both are.
void AfterMove(TCopyRun& R) {
  std::vector<std::string> dirs;
  if (R.Files) {
    for (int32_t i = 0; i < R.Files->Count; ++i) {
      TFileRec* rec = R.Files->Rec(i);
      if (!rec || !(rec->Flags & kRecDone)) continue;
      if (rec->IsDir) FileOpsSeams.Panels.RemoveFromTreeCache(FileRecPath(rec).view());
      if (rec->Flags & kRecListed) continue;
      std::string d(rec->DirText());
      while (d.size() > 3 && d.back() == '\\') d.pop_back();
      if (PathBegins(R.TargetDir, d)) R.ExistingLength = 0;
      dirs.push_back(d);
      if (rec->IsDir && DriveOf(d)) R.TreeDrives.insert(DriveOf(d));
      for (int32_t j = 0; j < R.Files->Count; ++j) {
        TFileRec* other = R.Files->Rec(j);
        // This marks the current record too, as a directory begins itself.
        if (other && PathBegins(std::string(other->DirText()), d)) other->Flags |= kRecListed;
      }
    }
    // A mark left behind would make a later call skip the record.
    for (int32_t i = 0; i < R.Files->Count; ++i)
      if (TFileRec* rec = R.Files->Rec(i)) rec->Flags &= static_cast<uint8_t>(~kRecListed);
  }
  if (R.SourcePanel) R.SourcePanel->Busy = 0;
  for (const std::string& d : dirs) NotifyDirChanged(d);
  R.AnnouncedDirs.insert(R.AnnouncedDirs.end(), dirs.begin(), dirs.end());
}

}  // namespace qor
