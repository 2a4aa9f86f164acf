// Copying directory trees: the first pass makes the target tree and
// counts every file below the selected directories, the second copies the
// files of each queued directory, the last gives the target directories
// their attributes and times. The queue holds every directory after all
// of its descendants, so a move empties and removes the deepest first.
// Symbolic links are never followed into: a copy makes them again.
#include <string>

#include "core/boxhooks.h"
#include "core/eas.h"
#include "core/fileapi.h"
#include "core/masks.h"
#include "core/pathnames.h"
#include "core/strings.h"
#include "fileops/copyengine.h"
#include "fileops/makedir.h"
#include "fileops/seams.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "platform/clock.h"
#include "platform/copyfile.h"
#include "platform/oserror.h"
#include "ui/resources/resources.h"
#include "ui/views/views.h"

namespace qor {
namespace {

// Set by QueueDir on a selected directory that was renamed in place.
constexpr uint8_t kRecDone = 0x08;
constexpr int32_t kRecordDone = 10001;

std::string NoTrailing(std::string S) {
  while (S.size() > 3 && (S.back() == '\\' || S.back() == '/')) S.pop_back();
  return S;
}

std::string WithTrailing(std::string S) {
  AddBackslash(S);
  return S;
}

std::string Upper(std::string S) {
  UpCaseAnsiVar(S);
  return S;
}

// The separator stays on the result: C:\A\B gives C:\A\, which can be compared with a parent from
// WithTrailing. A bare name gives an empty string.
std::string DirPart(const std::string& Path) {
  const std::size_t p = Path.find_last_of("\\/");
  return p == std::string::npos ? std::string() : Path.substr(0, p + 1);
}

// The target lies inside the source directory Source, or is it: the
// places they lead to are compared, so a link or another letter over the
// same directory is seen too.
bool InsideSource(const std::string& Target, const std::string& Source) {
  // If either path cannot be resolved the answer is false, so QueueDir also compares the names as
  // text. With the source /a, the target /a/b is inside, but /ab is not, since its third character
  // is no slash.
  std::string t, src;
  if (os::QueryRealHostPath(Target, t) != 0 || os::QueryRealHostPath(Source, src) != 0) return false;
  return t == src || (t.size() > src.size() && t.compare(0, src.size(), src) == 0 && (src == "/" || t[src.size()] == '/'));
}

// The name is its own 8.3 form: at most eight characters, a dot and
// three, in one case.
bool IsShortName(const std::string& Name) {
  // README.TXT passes. Readme.txt fails because upper case changes it, .TXT because nothing
  // precedes the dot, and A.B.C because of its second dot.
  const std::size_t dot = Name.find('.');
  const std::size_t base = dot == std::string::npos ? Name.size() : dot;
  if (base == 0 || base > 8) return false;
  if (dot != std::string::npos && (Name.size() - dot - 1 > 3 || Name.find('.', dot + 1) != std::string::npos))
    return false;
  return Name == Upper(Name);
}

}  // namespace

// Makes the target directory, queues the selected directories and expands them until no queued
// item is left undone. False means ErrorStop was set; a user abort alone still returns true.
bool PrepareCopy(TCopyRun& R) {
  if (!R.IsDevice) {
    String dir = R.TargetDir;
    const uint8_t existed = MakeDirPath(dir, true);
    R.ExistingLength = existed ? existed : dir.size();
    R.TargetDrive = DriveOf(R.TargetDir);
    // The flags are indexed by letter, A being 0 and C being 2. A target without a drive letter
    // skips the lookup.
    if (R.TargetDrive && (PanelSettings.DriveFlags[R.TargetDrive - 'A'] & kDriveVerifyCopies))
      R.Options |= CopyOptVerify;
  }
  std::vector<std::string> keptDirs;
  for (int32_t i = 0; R.Files && i < R.Files->Count && !R.Stopped(); ++i) {
    TFileRec* rec = R.Files->Rec(i);
    std::string rel;
    if (R.Options & CopyOptKeepPaths) {
      const std::string dir(rec->DirText());
      const int32_t root = GetRootPrefix(dir);
      // With a root prefix of three characters, C:\A\B gives A\B\, which can follow TargetDir
      // directly. For a file in the root, a lone backslash is cleared so that the separator is not
      // doubled.
      rel = root > 0 ? WithTrailing(dir.substr(static_cast<std::size_t>(root))) : std::string();
      if (rel == "\\") rel.clear();
    }
    const std::string path = FileRecPath(rec).str();
    os::EntryInfo kind;
    // A link to a directory is counted below as one file and never queued for expansion.
    const bool link = os::QueryEntry(path, kind) == 0 && kind.Kind == os::EntryKind::Link;
    if (rec->IsDir && !link) {
      // QueueDir inserts at InsertIndex, so selected directories are appended in the order of the
      // records.
      R.InsertIndex = R.DirQueue.size();
      // A target name without wildcards is used as it stands; otherwise the mask is applied to the
      // record's own name.
      std::string newName = R.TargetName.find_first_of("*?") == std::string::npos
                                ? R.TargetName
                                : ApplyTargetMask(R.TargetName, rec->NameText()).str();
      uint16_t attr = rec->Attr & 0x37;
      if (R.Options & CopyOptLongNames) {
        if (std::string ln = CopyLongName(path); !ln.empty()) {
          newName = ln;
          // When a long name is found, more attribute bits are kept than the 0x37 mask above lets
          // through.
          attr = rec->Attr & 0x3FFF;
        }
      }
      TCopyTimes t{rec->WriteTime, rec->CreationTime, rec->AccessTime};
      QueueDir(R, R.TargetDir + rel, path, newName, rec, true, attr, t);
    } else {
      R.TotalBytes += rec->Size;
      ++R.TotalFiles;
    }
    ++R.Items;
    if ((R.Options & CopyOptKeepPaths) && !rel.empty()) {
      if (R.ExcludeMasks.empty() || !MatchMaskSet("\\" + rel, R.ExcludeMasks)) {
        const std::string t = R.TargetDir + rel;
        // Several files may share one kept path, so each path is listed once and the directories
        // are made after the loop.
        if (std::find(keptDirs.begin(), keptDirs.end(), t) == keptDirs.end()) keptDirs.push_back(t);
      }
    }
  }
  for (const std::string& d : keptDirs) {
    if (UserAbort) break;
    String dir = d;
    MakeDirPath(dir, true);
  }
  if (R.ErrorStop) return false;
  // Each round expands the first undone item. From a queue of A with subdirectories B and C,
  // QueueDir makes B, C, A; a subdirectory D of B then gives D, B, C, A. The loop ends when all
  // are done or the run is stopped.
  for (;;) {
    if (R.Stopped()) break;
    std::size_t next = R.DirQueue.size();
    for (std::size_t i = 0; i < R.DirQueue.size(); ++i)
      if (!R.DirQueue[i].Done) {
        next = i;
        break;
      }
    if (next == R.DirQueue.size()) break;
    R.InsertIndex = next;
    // A copy, not a reference: the insertions made during ExpandDir would leave a reference into
    // the queue invalid.
    TCopyDirItem item = R.DirQueue[next];
    ExpandDir(R, item);
    // The directory's extended attributes; its times wait for FinishDir,
    // since the files arriving would move them.
    if (item.CopyContents && !R.IsDevice && DriveOf(item.SourceDir) && DriveOf(item.TargetDir) &&
        DirectoryExists(item.TargetDir))
      CopyExtAttributes(item.SourceDir, item.TargetDir);
    // ExpandDir inserted the subdirectories before it.
    item.Done = true;
    // Each inserted subdirectory moved InsertIndex on by one, so it now points at the parent's new
    // place. Writing the copy back also keeps the attributes that ExpandDir changed.
    R.DirQueue[R.InsertIndex] = item;
  }
  R.SetLine(5, "");
  return !R.ErrorStop;
}

// Called by PrepareCopy for a selected directory, with its record, and by ExpandDir for a
// subdirectory, with a null Rec. R.InsertIndex must be set beforehand. Some ways out queue
// nothing: an excluded name, a change of letter case, or a refusal.
void QueueDir(TCopyRun& R, std::string TargetParent, const std::string& SourceDir, const std::string& NewName,
              TFileRec* Rec, bool CopyContents, uint16_t Attr, const TCopyTimes& Times) {
  if (NewName == ".") return;
  // An item that is not queued is never expanded, so an excluded directory takes everything below
  // it along.
  if (!R.ExcludeMasks.empty() && MatchMaskSet(WithTrailing(SourceDir), R.ExcludeMasks)) return;
  if (!R.IsDevice) TargetParent = WithTrailing(TargetParent);
  std::string target = R.IsDevice ? (TargetParent.empty() ? NewName : TargetParent) : TargetParent + NewName;
  // Subdirectories have no record and skip these tests; the selected directory above them has
  // already passed.
  if (Rec && !R.ErrorStop) {
    const std::string src = WithTrailing(SourceDir);
    // Copying C:\A into C:\A\B would make ExpandDir find the new directories inside the source it
    // is still listing and queue them again and again. The target is tested by the place it leads
    // to, and its parent by name.
    if (!R.IsDevice && (InsideSource(target, SourceDir) || Upper(TargetParent).rfind(Upper(src), 0) == 0)) {
      bool sameDir = false;
      os::SameFile(SourceDir, target, sameDir);
      // This is the case of C:\docs going to C:\Docs: equal in upper case, different as written,
      // and the same directory on the disk.
      if (sameDir && Upper(NoTrailing(target)) == Upper(NoTrailing(SourceDir)) &&
          NoTrailing(target) != NoTrailing(SourceDir)) {
        // The same directory in another spelling: its name takes the
        // target's letter case.
        if (TryRename(R, SourceDir, NoTrailing(target)) != 0) {
          BeforeCopyQuestion(R);
          ShowMessageBox(CopyText(209) + "%s", {std::string_view(target)}, kErrorOK);
          R.ErrorStop = true;
        } else {
          String s = SourceDir;
          AppMessage(evCommand, 10007, &s);
          AppMessage(evCommand, 10005, nullptr);
        }
        return;
      }
      BeforeCopyQuestion(R);
      ShowMessageBox("\x03" + CopyText(155) + " %s " + CopyText(400), {std::string_view(CutMiddleAnsi(SourceDir, 40))},
                     kErrorOK);
      R.ErrorStop = true;
      return;
    }
    // For example C:\A moved to C:\B: both have the parent C:\, so one rename carries the whole
    // tree.
    if (R.Move() && Upper(DirPart(SourceDir)) == Upper(TargetParent)) {
      // Moved within its own parent: renamed in place.
      CopyContents = false;
      R.SetLine(2, CutMiddleAnsi(SourceDir, 60));
      R.SetLine(4, CopyText(444));
      R.SetLine(6, CutMiddleAnsi(target, 60));
      UpdateCopyProgress(R);
      // An existing target is never replaced: it is reported as access denied without trying the
      // rename.
      const int32_t e = FileOrDirExists(target) ? os::ERROR_ACCESS_DENIED : TryRename(R, SourceDir, target);
      if (UserAbort) R.ErrorStop = true;
      if (e) {
        BeforeCopyQuestion(R);
        ShowMessageBox("\x03" + CopyText(208) + "\r\x03%s\r\x03%s\r\x03(%d)",
                       {std::string_view(SourceDir), std::string_view(target), e}, kErrorOK);
        R.ErrorStop = true;
        return;
      }
      FileOpsSeams.Panels.UpdateTreeCache(target);
      FileOpsSeams.Panels.RemoveFromTreeCache(SourceDir);
      R.SetLine(2, "");
      R.SetLine(4, "");
      R.SetLine(6, "");
      R.SetLine(5, CopyText(447));
      DisposeStr(Rec->Name);
      // SortName must follow at once, for it shared the string just disposed of.
      Rec->Name = NewStr(NewName);
      Rec->SortName = Rec->Name;
      if (R.SourcePanel) Message(R.SourcePanel, evCommand, kRecordDone, Rec);
      Rec->Flags |= kRecDone;
    }
  }
  // A file or link already bearing the target's name blocks this directory only: it is not queued,
  // and the run goes on unless the user aborts. A missing target or an existing directory passes.
  if (CopyContents && !R.IsDevice) {
    os::EntryInfo e;
    if (os::QueryEntry(target, e) == 0 && e.Kind != os::EntryKind::Directory) {
      BeforeCopyQuestion(R);
      ShowMessageBox("\x03" + CopyText(212) + "\r\x03%s\r\x03" + CopyText(214) + "\r\x03%s",
                     {std::string_view(CutMiddleAnsi(SourceDir, 40)), std::string_view(CutMiddleAnsi(target, 40))},
                     kErrorOK);
      if (UserAbort) R.ErrorStop = true;
      return;
    }
  }
  if (R.Options & CopyOptLongNames) {
    // Only the last component is replaced; the parent part of the target stays.
    if (std::string ln = CopyLongName(SourceDir); !ln.empty()) target = DirPart(target) + ln;
  }
  // Tested after the long name is put in, since that can lengthen the path.
  if (target.size() > os::kMaxPathLength) {
    BeforeCopyQuestion(R);
    ShowMessageBox(CopyText(1250) + "%s", {std::string_view(target)}, kErrorOK);
    R.ErrorStop = true;
    return;
  }
  TCopyDirItem item;
  item.SourceDir = SourceDir;
  item.TargetDir = target;
  item.CopyContents = CopyContents;
  item.Rec = Rec;
  item.Attr = Attr;
  item.Times = Times;
  // Moving the index past the new item keeps sisters in the order found and leaves the index on
  // the parent.
  R.DirQueue.insert(R.DirQueue.begin() + static_cast<std::ptrdiff_t>(R.InsertIndex), item);
  ++R.InsertIndex;
}

// Makes the target directory, counts the files directly in the source and queues its
// subdirectories. It changes Item.Attr, so the caller must store the item again.
void ExpandDir(TCopyRun& R, TCopyDirItem& Item) {
  const std::string source = Item.SourceDir, target = Item.TargetDir;
  R.Title = CopyText(R.Move() ? 211 : 210) + ":" + CutMiddleAnsi(source, 60) + "->" + CutMiddleAnsi(target, 60);
  R.SetLine(2, CopyText(447));
  R.SetLine(6, CutMiddleAnsi(source, 60));
  if (!R.IsDevice && Item.CopyContents) {
    const int32_t e = os::CreateDir(target);
    // A directory that already exists is as good as a new one, but only a new one is added to the
    // tree cache.
    if (e == 0 || DirectoryExists(target)) {
      // FinishDir sets these attributes later; without this, directories copied from a CD-ROM
      // would keep the read-only bit.
      if (R.CdromDrives.count(DriveOf(source)) || (R.Options & CopyOptClearReadOnly)) Item.Attr &= ~kFaReadOnly;
      if (e == 0) FileOpsSeams.Panels.UpdateTreeCache(target);
    }
  }
  // Subdirectories inherit the flag, so below a directory queued without contents no target
  // directories are made either.
  const bool contents = Item.CopyContents;
  LfnSearchRec sr;
  ClearIOErrors();
  LfnSearchFirst(MakePath(source, "*.*").view(), faAnyFile, sr);
  for (; SearchError == 0 && !R.Stopped(); LfnSearchNext(sr)) {
    // The entries for the directory itself and its parent would lead the scan back to where it
    // came from.
    if (sr.Attr & (faDotEntry | faDotDotEntry)) continue;
    const std::string name = sr.Name.str();
    if ((sr.Attr & faDirectory) && !sr.SymLink) {
      QueueDir(R, target, LongMakePath(source, name), name, nullptr, contents, sr.Attr,
               TCopyTimes{sr.Time, sr.CreationTime, sr.AccessTime});
    } else {
      // A link counts as one file but adds no bytes.
      R.TotalBytes += sr.SymLink ? 0 : sr.Size64;
      ++R.TotalFiles;
    }
    ++R.Items;
    // Checked at each entry, so that a long listing can be broken off.
    CheckCopyBreak(R);
  }
  LfnSearchClose(sr);
  ClearIOErrors();
  R.SetLine(2, "");
  R.SetLine(4, "");
  R.SetLine(6, "");
}

// Hands on the files and links directly in one queued directory, then the directory itself.
// Subdirectories are skipped, as they have queue items of their own.
void CopyDirFiles(TCopyRun& R, const TCopyDirItem& Item) {
  if (!(R.Options & CopyOptTreeOnly)) {
    const std::string rel = Item.TargetDir.substr(std::min(R.TargetDir.size(), Item.TargetDir.size()));
    LfnSearchRec sr;
    ClearIOErrors();
    LfnSearchFirst(MakePath(Item.SourceDir, "*.*").view(), faAnyFile, sr);
    for (; SearchError == 0 && !R.Stopped(); LfnSearchNext(sr)) {
      if (sr.Attr & (faDotEntry | faDotDotEntry)) continue;
      std::string name = sr.Name.str();
      const std::string source = LongMakePath(Item.SourceDir, name);
      if (sr.SymLink) {
        // A link is made again with its text (a move renames it where it can).
        os::EntryInfo link;
        // The entry is looked up again, and one that has vanished or is no longer a link is passed
        // over.
        if (os::QueryEntry(source, link) != 0 || link.Kind != os::EntryKind::Link) continue;
        if (!R.ExcludeMasks.empty() && MatchMaskSet(source, R.ExcludeMasks)) continue;
        const std::string target = R.IsDevice ? R.TargetDir : LongMakePath(Item.TargetDir, name);
        if (R.IsDevice) continue;
        // Only a move within one drive letter, off a CD-ROM and onto a free name, tries the
        // rename; other links are queued to be made again.
        if (R.Move() && DriveOf(source) == DriveOf(target) && !R.CdromDrives.count(DriveOf(source)) &&
            !FileOrDirExists(target)) {
          const int32_t e = TryRename(R, source, target);
          if (e == 0) {
            ++R.FilesWritten;
            continue;
          }
          // One letter may still span two devices; then the link falls through to QueueLinkPiece.
          // Other errors stop the run.
          if (e != os::ERROR_NOT_SAME_DEVICE) {
            BeforeCopyQuestion(R);
            ShowMessageBox("\x03" + CopyText(133) + "\r\x03%s\r\x03%s\r\x03(%d)",
                           {std::string_view(source), std::string_view(target), e}, kErrorOK);
            R.ErrorStop = true;
            break;
          }
        }
        QueueLinkPiece(R, source, target, link);
        continue;
      }
      if (sr.Attr & faDirectory) continue;
      if (MiscSetup.LowerNames && IsShortName(name)) LoCaseBuf(name.data(), name.size());
      CopyOneFile(R, source, rel.empty() ? std::string() : NoTrailing(rel), nullptr, sr.Size64,
                  TCopyTimes{sr.Time, sr.CreationTime, sr.AccessTime}, sr.Attr);
    }
    LfnSearchClose(sr);
    ClearIOErrors();
  }
  // The directory's own piece is added after its files have been handed on, and with
  // CopyOptTreeOnly it is the only one. After a stop it is left out.
  if (!R.Stopped()) {
    TCopyPiece p;
    p.SourceName = Item.SourceDir;
    p.Rec = Item.Rec;
    p.Attr = kFaDirectory;
    R.Pending.push_back(std::move(p));
  }
}

void FinishDir(TCopyRun& R, const TCopyDirItem& Item) {
  // A directory renamed in place has CopyContents false, so its times and attributes are left
  // alone.
  if (R.IsDevice || !Item.CopyContents) return;
  if (!DirectoryExists(Item.TargetDir)) return;
  // The times first: the read-only bit may keep them from being set.
  int32_t e = os::SetPathTimes(Item.TargetDir, 0, Item.Times.LastAccess, Item.Times.LastWrite);
  // The attributes are set only if the times could be; a failure of either is shown and stops the
  // run. The directory bit is masked out.
  if (!e) e = os::SetPathAttributes(Item.TargetDir, Item.Attr & ~kFaDirectory);
  if (e) {
    BeforeCopyQuestion(R);
    ShowMessageBox("\x03" + CopyText(190) + "%s", {std::string_view(Item.TargetDir)}, kErrorOK);
    R.ErrorStop = true;
  }
}

}  // namespace qor
