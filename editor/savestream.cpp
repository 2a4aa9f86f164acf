/*
 * Writes a saved text so that the old file can survive a failure. Open picks one of three ways and
 * prepares what undoing it needs: a new file beside the target, a copy of the old contents, or the
 * old length. The caller writes through the inherited buffer and calls Commit, which syncs the
 * data and puts it in place. Done undoes the work when no Commit has succeeded, then closes the
 * file and restores its attributes.
 */
#include "editor/savestream.h"

#include <utility>
#include <vector>

#include "core/eas.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/seams.h"
#include "platform/fs.h"
#include "platform/oserror.h"
#include "platform/osfile.h"

namespace qor {
namespace {

constexpr uint32_t kBufSize = 1 << 16;
constexpr std::size_t kCopyBlock = 1 << 16;

// Everything from the start of From into To from its start, To cut to
// that length and synced.
int32_t CopyContents(os::FileHandle From, os::FileHandle To) {
  std::vector<char> block(kCopyBlock);
  int64_t total = 0;
  int32_t e = os::SeekFile(From, 0);
  if (!e) e = os::SeekFile(To, 0);
  while (!e) {
    std::size_t got = 0, put = 0;
    if ((e = os::ReadFile(From, block.data(), block.size(), got)) != 0 || got == 0) break;
    // A short write without an error code is treated as a full disk; otherwise the copy would pass
    // as complete.
    if ((e = os::WriteFile(To, block.data(), got, put)) == 0 && put != got) e = os::ERROR_DISK_FULL;
    total += static_cast<int64_t>(put);
  }
  // Cuts what is left of a longer file: 100 old bytes copied back over 300 written ones leave 100.
  if (!e) e = os::SetFileSize(To, total);
  if (!e) e = os::FlushFile(To);
  return e;
}

// A new file beside Name holding a copy of File's contents (owner-only);
// 0 or the error, with nothing left behind on an error.
int32_t CopyBeside(std::string_view Name, os::FileHandle File, std::string& Copy) {
  std::string spelt;
  os::FileHandle h = os::kNoHandle;
  int32_t e = CreateFileBeside(Name, spelt, Copy, h, true);
  if (e) return e;
  e = CopyContents(File, h);
  // A failed close counts too, since some systems report a write error only then.
  const int32_t closed = os::CloseFile(h);
  if (!e) e = closed;
  if (e) os::DeleteFile(Copy);
  return e;
}

}  // namespace

TSaveFileStream::TSaveFileStream(os::FileHandle AHandle, uint32_t ABufSize) : TBufFileStream(AHandle, ABufSize) {}

TSaveFileStream* TSaveFileStream::Open(std::string_view FileName, bool Append, int32_t& Error) {
  std::string target;
  if (os::ResolveLinks(FileName, target) != 0) target = FileName;
  os::FileStatus st;
  const bool exists = os::QueryPathInfo(target, st) == 0;
  os::FileHandle h = os::kNoHandle;
  TWay way = Append ? TWay::Append : TWay::Replace;
  std::string beside;
  int64_t oldSize = 0;
  if (exists && !Append) {
    os::FileSharing sharing;
    // Replacing the name would cut it off from the file's other hard links or change the owner, so
    // such a file is written in place.
    if (os::QueryFileSharing(target, sharing) == 0 && (sharing.Links > 1 || !sharing.OwnerKept))
      way = TWay::InPlace;
  }
  if (way == TWay::Replace) {
    std::string spelt;
    Error = CreateFileBeside(target, spelt, beside, h, false);
    if (!Error && exists) {
      // The permissions must carry over or the open fails; the result for the owner is ignored.
      Error = os::TakePermissionsOf(target, h);
      os::TakeOwnerOf(target, h);
    }
    if (Error && h != os::kNoHandle) {
      os::CloseFile(h);
      os::DeleteFile(beside);
    }
    if (!exists) {
      // A new file takes the name as it was written.
      target = FileName;
    }
  } else {
    Error = os::OpenFile(target, os::kModeOpenReadWrite, h);
    if (!Error) Error = os::FileSize(h, oldSize);
    // The copy exists before the first byte is overwritten, as PutBack needs it.
    if (!Error && way == TWay::InPlace) Error = CopyBeside(target, h, beside);
    if (!Error) Error = os::SeekFile(h, way == TWay::Append ? oldSize : 0);
    if (Error && h != os::kNoHandle) os::CloseFile(h);
  }
  if (Error) return nullptr;
  auto* s = new TSaveFileStream(h, kBufSize);
  // Filled in before the status check, because Done reads these fields to undo the opening.
  s->Way = way;
  s->Target = target;
  s->Beside = beside;
  s->OldSize = oldSize;
  if (s->Status != stOk) {
    Error = os::ERROR_NOT_ENOUGH_MEMORY;
    FreeObject(s);
    return nullptr;
  }
  return s;
}

int32_t TSaveFileStream::Commit(std::string_view BackupOf) {
  Flush();
  int32_t e = Status == stOk ? 0 : (ErrorInfo ? ErrorInfo : os::ERROR_WRITE_FAULT);
  if (!e && Way == TWay::InPlace) {
    // The text may be shorter than the old one: 40 bytes written over 100 leave a file of 40.
    const int64_t end = GetPos();
    e = end < 0 ? os::ERROR_WRITE_FAULT : os::SetFileSize(Handle, end);
  }
  // Synced before the rename, so the name does not lead to unsynced contents.
  if (!e) e = os::FlushFile(Handle);
  if (e) return e;
  CoreSeams.Tests.FileStep("editor save: new file written");
  switch (Way) {
    case TWay::Replace: {
      e = os::CloseFile(Handle);
      Handle = os::kNoHandle;
      if (e) return e;
      os::FileStatus st;
      const bool exists = os::QueryPathInfo(Target, st) == 0;
      // Extended attributes and backup are taken while Target still names the old contents.
      if (exists) {
        CopyExtAttributes(Target, Beside);
        if (!BackupOf.empty()) {
          MakeBackupFile(BackupOf);
          CoreSeams.Tests.FileStep("editor save: backup made");
        }
      }
      // On failure Beside stays set, and Done deletes the new file.
      if ((e = RenameReplace(Beside, Target)) != 0) return e;
      Beside.clear();
      break;
    }
    case TWay::InPlace:
      // The copy of the old contents is the backup, or goes.
      if (BackupOf.empty() || RenameReplace(Beside, BackupFileName(BackupOf)) != 0) os::DeleteFile(Beside);
      Beside.clear();
      break;
    case TWay::Append:
      break;
  }
  CoreSeams.Tests.FileStep("editor save: file replaced");
  Committed = true;
  return 0;
}

void TSaveFileStream::PutBack() {
  os::FileHandle copy = os::kNoHandle;
  if (os::OpenFile(Beside, os::kModeOpenRead, copy) != 0) return;
  const int32_t e = CopyContents(copy, Handle);
  os::CloseFile(copy);
  // Without its old contents back the copy stays where it is.
  if (!e) os::DeleteFile(Beside);
}

void TSaveFileStream::Done(bool Free) {
  if (!Committed) {
    BufPtr = 0;  // what was not written stays unwritten
    if (Handle != os::kNoHandle) {
      if (Way == TWay::InPlace && !Beside.empty()) PutBack();
      if (Way == TWay::Append) {
        os::SetFileSize(Handle, OldSize);
        os::FlushFile(Handle);
      }
    }
    if (Way == TWay::Replace && !Beside.empty()) {
      if (Handle != os::kNoHandle) os::CloseFile(Handle);
      Handle = os::kNoHandle;
      os::DeleteFile(Beside);
    }
    // Keeps a second call from undoing anything again.
    Committed = true;
  }
  // The attributes go to the file once it is closed, and the stream may be
  // gone by then.
  const uint32_t attr = RestoreAttr;
  const String attrFile = std::move(AttrFile);
  RestoreAttr = 0xFFFF;
  TBufFileStream::Done(Free);
  if (attr != 0xFFFF) SetFileAttrByName(attr, attrFile);
}

String BackupFileName(std::string_view FileName) {
  return GetPathDir(FileName) + GetNameNoExt(false, FileName).str() + ".BAK";
}

void MakeBackupFile(std::string_view FileName) {
  const String bak = BackupFileName(FileName);
  bool same = false;
  if (os::SameFile(FileName, bak, same) == 0 && same) return;
  std::string target, spelt, temp;
  if (os::ResolveLinks(FileName, target) != 0) target = FileName;
  os::FileHandle h = os::kNoHandle;
  if (CreateFileBeside(bak, spelt, temp, h, true) != 0) return;
  // The file's own contents under a second name; a copy where the file
  // system keeps no links.
  os::CloseFile(h);
  // CreateFileBeside served to find a free name; the file has to go because a link cannot be made
  // over an existing one.
  os::DeleteFile(temp);
  // A link suffices because the replacing save leaves the old file's bytes alone and moves the
  // name to a new file.
  bool ok = os::LinkFile(target, temp) == 0;
  if (!ok) {
    os::FileHandle from = os::kNoHandle;
    if (os::OpenFile(target, os::kModeOpenRead, from) == 0) {
      ok = CopyBeside(bak, from, temp) == 0;
      os::CloseFile(from);
    }
  }
  if (ok && RenameReplace(temp, bak) != 0) os::DeleteFile(temp);
  // A failed backup must not show up as an error of the save.
  ClearIOErrors();
}

}  // namespace qor
