/*
 * Provides Pascal-style file, directory and search routines over the os layer, with many results
 * left in shared variables. An LfnFile is assigned a name, opened, used and closed; untyped files
 * go straight to the handle, while text files pass through Buf. Transfers do nothing while IoError
 * is pending, so a run of calls can be checked once at the end with IOResult, which also clears
 * it. Searches report in SearchError, and the existence and information queries are searches
 * opened and closed at once. Contents are replaced by writing a temporary file beside the target
 * and renaming it over.
 */
#include "core/fileapi.h"

#include <algorithm>

#include "core/boxhooks.h"
#include "core/eas.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "core/strings.h"
#include "platform/oserror.h"

namespace qor {

namespace {

// The size of one read, and the fill at which Write flushes. An output buffer can grow past it by
// the length of the last string added.
constexpr std::size_t kTextBufSize = 16384;

// 206 for a name that carries the cut mark.
int32_t NameError(std::string_view Name) { return IsCutPath(Name) ? os::ERROR_FILENAME_EXCED_RANGE : 0; }

// The hard errors, those a user can act on: a write-protected disk, a
// drive not ready, a data error, a file in use or locked, a full disk.
bool IsHardError(int32_t E) {
  switch (E) {
    case os::ERROR_WRITE_PROTECT:
    case os::ERROR_NOT_READY:
    case os::ERROR_GEN_FAILURE:
    case os::ERROR_SHARING_VIOLATION:
    case os::ERROR_LOCK_VIOLATION:
    case os::ERROR_DISK_FULL:
      return true;
    default:
      return false;
  }
}

// The drive Path names (0 = A:), -1 when it names none (the current one).
int32_t DriveLetterIndex(std::string_view Path) {
  // "C:\X" gives 2. A first character that is no letter gives 0 - 1, which is the same -1 as no
  // drive at all.
  return Path.size() >= 2 && Path[1] == ':' ? DriveNumberOf(Path[0]) - 1 : -1;
}

// A directory call of the file layer on Drive (DriveLetterIndex): repeated
// as long as the system-error box answers a hard error with "retry";
// otherwise its error as it is.
template <class F>
int32_t AskingOnHardErrors(int32_t Drive, F&& Call) {
  while (true) {
    const int32_t e = Call();
    // The hook is asked only about hard errors. A path without a drive is reported against the
    // current one.
    if (!IsHardError(e) || SysErrorHook(e, Drive >= 0 ? Drive : CurrentDriveIndex()) != kSysErrRetry) return e;
  }
}

// A transfer's failure; an error already pending stays.
void Fail(int32_t E) {
  if (!IoError) IoError = E;
}

// An open record is closed by its handle alone, so IoError stays as it was and text still in Buf
// is discarded. Call LfnClose first on an output file whose text matters.
void Assign(LfnFile& F, uint8_t Kind, std::string_view Name) {
  if (F.Mode != fmClosed) os::CloseFile(F.Handle);  // the handle is not left behind
  F = LfnFile{};
  F.Kind = Kind;
  F.Name = FitPath(Name);
}

enum class OpenHow { Existing, Create, CreateNew };

// Unlike the transfers, an open overwrites IoError with its own result, so an earlier error does
// not block it. On failure the record stays closed.
void Open(LfnFile& F, uint32_t RecSize, OpenHow How) {
  if (F.Mode != fmClosed) LfnClose(F);
  const bool text = F.Kind == kTextFile;
  int32_t e = NameError(F.Name);
  // The transfer and position routines divide by RecSize, so 0 must never reach an open file.
  if (!e && !text && RecSize == 0) e = os::ERROR_INVALID_PARAMETER;
  os::FileHandle h = os::kNoHandle;
  if (!e) {
    switch (How) {
      case OpenHow::Existing:
        e = os::OpenFile(
            F.Name, text ? uint16_t{os::kModeOpenRead} : static_cast<uint16_t>(0x3D00 | (FileMode & 0xFF)),
            h);
        break;
      case OpenHow::Create:
        e = os::OpenFile(F.Name, os::kModeCreate, h);
        break;
      case OpenHow::CreateNew:
        e = os::CreateNewFile(F.Name, h);
        break;
    }
  }
  IoError = e;
  if (e) {
    IoErrorFlag = 1;
    return;
  }
  F.Handle = h;
  // A text file counts in bytes, so the same divisions work for it with 1.
  F.RecSize = text ? 1 : RecSize;
  // A text file goes one way only: an existing one is read, a created one is written. ReadLn and
  // Write check this mode.
  F.Mode = !text ? fmInOut : How == OpenHow::Existing ? fmInput : fmOutput;
  F.Buf.clear();
  F.BufPos = 0;
}

// A transfer may go ahead: no error pending and the file open.
bool CanTransfer(const LfnFile& F) {
  if (IoError) return false;
  if (F.Mode == fmClosed) {
    IoError = kIoNotOpen;
    return false;
  }
  return true;
}

void FlushText(LfnFile& F) {
  if (F.Buf.empty()) return;
  std::size_t done = 0;
  if (int32_t e = os::WriteFile(F.Handle, F.Buf.data(), F.Buf.size(), done)) {
    Fail(e);
  } else if (done < F.Buf.size()) {
    // A short write without an error from the system still counts as a failure.
    Fail(kIoWriteError);
  }
  // Emptied after a failure as well, so the same text is not written twice.
  F.Buf.clear();
}

// The next piece of a text file into its buffer; false at the end or on
// an error.
bool FillText(LfnFile& F) {
  // Stretched to give the read its room, then cut to what arrived. The old contents are lost, so
  // call this only when BufPos has reached the end.
  F.Buf.resize(kTextBufSize);
  F.BufPos = 0;
  std::size_t done = 0;
  const int32_t e = os::ReadFile(F.Handle, F.Buf.data(), F.Buf.size(), done);
  F.Buf.resize(e ? 0 : done);
  if (e) {
    Fail(e);
    IoErrorFlag = 1;
  }
  return !F.Buf.empty();
}

void FillSearchRec(LfnSearchRec& SR, const os::FindEntry& E) {
  // The two dot bits are derived from the name just below, so whatever the system delivered in
  // their places is cleared first.
  SR.Attr = static_cast<uint8_t>(E.Attr & ~uint32_t{faVolumeID | faDotEntry | faDotDotEntry});
  if (E.Name == ".") SR.Attr |= faDotEntry;
  if (E.Name == "..") SR.Attr |= faDotDotEntry;
  SR.Time = E.LastWrite;
  // Sizes of 4 GB and more stay at UINT32_MAX here; Size64 has the true one.
  SR.Size = static_cast<uint32_t>(std::min<int64_t>(E.Size, UINT32_MAX));
  // Assigned in place: a temporary short string would clear and copy all
  // of its 256 bytes, twice for every entry of a listing.
  SR.Name.assign(E.Name);
  SR.Size64 = E.Size;
  SR.AccessTime = E.LastAccess;
  SR.CreationTime = E.Creation;
  SR.AllocSize = E.AllocSize;
  SR.SymLink = E.SymLink;
  SR.LongName.assign(E.Name);
}

// One search for Name, closed again; SearchError holds the result.
bool SearchOnce(std::string_view Name, uint32_t Attr, LfnSearchRec& SR) {
  // Closing does not touch SearchError, so the result of the search is still there to be tested.
  LfnSearchFirst(Name, Attr, SR);
  LfnSearchClose(SR);
  return SearchError == 0;
}

int64_t DiskBytes(std::string_view Path, bool Free) {
  os::FsAllocation a;
  if (os::QueryFsAllocation(Path.empty() ? 0 : DriveNumberOf(Path[0]), a)) return 0;
  // Widened before multiplying, since the byte count of a large disk does not fit 32 bits.
  const auto unit = static_cast<int64_t>(a.SectorsPerUnit) * a.BytesPerSector;
  return static_cast<int64_t>(Free ? a.UnitsAvail : a.Units) * unit;
}

}  // namespace

// ---- Error state -----------------------------------------------------------

int32_t IOResult() {
  const int32_t e = IoError;
  IoError = 0;
  return e;
}

void ClearIOErrors() {
  IoError = 0;
  SearchError = 0;
  IoErrorFlag = 0;
}

// ---- Files -------------------------------------------------------------------

void LfnAssignFile(LfnFile& F, std::string_view Name) { Assign(F, kUntypedFile, Name); }
void LfnAssignText(LfnFile& F, std::string_view Name) { Assign(F, kTextFile, Name); }
void LfnReset(LfnFile& F, uint32_t RecSize) { Open(F, RecSize, OpenHow::Existing); }
void LfnRewrite(LfnFile& F, uint32_t RecSize) { Open(F, RecSize, OpenHow::Create); }
void LfnCreateNew(LfnFile& F, uint32_t RecSize) { Open(F, RecSize, OpenHow::CreateNew); }

void LfnClose(LfnFile& F) {
  if (F.Mode == fmClosed) {
    Fail(kIoNotOpen);
    return;
  }
  // With an error pending the buffered text is dropped, but the handle is closed and the record
  // reset in every case.
  if (F.Mode == fmOutput && !IoError) FlushText(F);
  if (int32_t e = os::CloseFile(F.Handle)) Fail(e);
  F.Handle = os::kNoHandle;
  F.Mode = fmClosed;
  F.Buf.clear();
  F.BufPos = 0;
}

void LfnErase(LfnFile& F) {
  const int32_t e = NameError(F.Name);
  IoError = e ? e : os::DeleteFile(F.Name);
}

void LfnRename(LfnFile& F, std::string_view NewName) {
  int32_t e = NameError(F.Name);
  if (!e) e = NameError(NewName);
  if (!e) e = os::MoveFile(F.Name, NewName);
  // The record follows the file to its new name only when the move succeeded, so F stays usable
  // either way.
  if (!e) F.Name = FitPath(NewName);
  IoError = e;
}

void LfnGetFAttr(LfnFile& F, uint32_t& Attr) {
  Attr = 0;
  os::FileStatus st;
  SearchError = NameError(F.Name);
  if (!SearchError) SearchError = os::QueryPathInfo(F.Name, st);
  if (!SearchError) Attr = st.Attr;
  // The result goes to both variables. An Attr of 0 alone does not tell a failure, so callers look
  // at SearchError.
  IoError = SearchError;
}

void LfnSetFAttr(LfnFile& F, uint32_t Attr) {
  SearchError = NameError(F.Name);
  if (!SearchError) SearchError = os::SetPathAttributes(F.Name, Attr);
  IoError = SearchError;
}

String FileRecName(const LfnFile& F) {
  const std::string_view n = F.Name;
  // A name that was cut carries a '\0' as its mark; the text before it is returned. Without one,
  // find gives npos and the whole name stays.
  return String(n.substr(0, n.find('\0')));
}

void BlockRead(LfnFile& F, void* Buf, uint32_t Count, uint32_t* Result) {
  if (Result) *Result = 0;
  if (!CanTransfer(F)) return;
  std::size_t done = 0;
  const int32_t e = os::ReadFile(F.Handle, Buf, std::size_t{Count} * F.RecSize, done);
  // Only whole records count: 300 bytes read with RecSize 128 give 2.
  const auto records = static_cast<uint32_t>(done / F.RecSize);
  if (Result) *Result = records;
  // A caller that passes Result gets the short count and judges it; for one that does not, fewer
  // records than asked is an error.
  if (e || (!Result && records < Count)) {
    Fail(e ? e : kIoReadError);
    IoErrorFlag = 1;
  }
}

void BlockWrite(LfnFile& F, const void* Buf, uint32_t Count, uint32_t* Result) {
  if (Result) *Result = 0;
  if (!CanTransfer(F)) return;
  std::size_t done = 0;
  const int32_t e = os::WriteFile(F.Handle, Buf, std::size_t{Count} * F.RecSize, done);
  const auto records = static_cast<uint32_t>(done / F.RecSize);
  if (Result) *Result = records;
  if (e || (!Result && records < Count)) Fail(e ? e : kIoWriteError);
}

void Seek(LfnFile& F, int64_t Record) {
  if (!CanTransfer(F)) return;
  if (Record < 0) {
    Fail(os::ERROR_NEGATIVE_SEEK);
    return;
  }
  if (int32_t e = os::SeekFile(F.Handle, Record * F.RecSize)) Fail(e);
}

int64_t FilePos(LfnFile& F) {
  int64_t pos = 0;
  if (!CanTransfer(F)) return 0;
  if (int32_t e = os::FilePosition(F.Handle, pos)) Fail(e);
  return pos / F.RecSize;
}

int64_t FileSize(LfnFile& F) {
  int64_t size = 0;
  if (!CanTransfer(F)) return 0;
  if (int32_t e = os::FileSize(F.Handle, size)) Fail(e);
  // A partial record at the end is not counted: 1000 bytes with RecSize 128 give 7.
  return size / F.RecSize;
}

void Truncate(LfnFile& F) {
  int64_t pos = 0;
  if (!CanTransfer(F)) return;
  int32_t e = os::FilePosition(F.Handle, pos);
  if (!e) e = os::SetFileSize(F.Handle, pos);
  if (e) Fail(e);
}

bool Eof(LfnFile& F) {
  if (F.Kind == kTextFile) {
    // A pending error, a closed file or one not open for input answers true, so a loop that reads
    // until Eof ends.
    if (!CanTransfer(F) || F.Mode != fmInput) return true;
    // The end shows only when a read brings nothing, so this test may itself read the next piece
    // and may set IoError.
    return F.BufPos >= F.Buf.size() && !FillText(F);
  }
  if (!CanTransfer(F)) return true;
  return FilePos(F) >= FileSize(F);
}

void ReadLn(LfnFile& F, std::string& S) {
  S.clear();
  if (!CanTransfer(F)) return;
  if (F.Mode != fmInput) {
    IoError = kIoNotInput;
    return;
  }
  for (;;) {
    // At the end of the file S keeps what was gathered so far, which is how a last line without a
    // line end is returned.
    if (F.BufPos >= F.Buf.size() && !FillText(F)) return;
    const std::size_t end = F.Buf.find_first_of("\r\n", F.BufPos);
    // No line end in this piece: the rest of it is kept, and the line goes on in the next one.
    if (end == std::string::npos) {
      S.append(F.Buf, F.BufPos);
      F.BufPos = F.Buf.size();
      continue;
    }
    S.append(F.Buf, F.BufPos, end - F.BufPos);
    F.BufPos = end + 1;
    // CR, LF and CR LF each end a line. When a CR is the last byte of the piece, the next piece is
    // fetched to see whether an LF follows. That replaces Buf and resets BufPos, so Buf[end] has
    // to be tested first.
    if (F.Buf[end] == '\r' && (F.BufPos < F.Buf.size() || FillText(F)) && F.Buf[F.BufPos] == '\n') ++F.BufPos;
    return;
  }
}

void Write(LfnFile& F, std::string_view S) {
  if (!CanTransfer(F)) return;
  if (F.Mode != fmOutput) {
    IoError = kIoNotOutput;
    return;
  }
  // Text may wait here until a later Write or LfnClose, so a full disk can show up only then.
  F.Buf.append(S);
  if (F.Buf.size() >= kTextBufSize) FlushText(F);
}

void WriteLn(LfnFile& F, std::string_view S) {
  Write(F, S);
  Write(F, "\n");
}

// ---- Directories -------------------------------------------------------------

void LfnMkDir(std::string_view Path) {
  const int32_t e = NameError(Path);
  IoError = e ? e : AskingOnHardErrors(DriveLetterIndex(Path), [&] { return os::CreateDir(Path); });
}

void LfnRmDir(std::string_view Path) {
  const int32_t e = NameError(Path);
  IoError = e ? e : AskingOnHardErrors(DriveLetterIndex(Path), [&] { return os::DeleteDir(Path); });
}

void LfnChDir(std::string_view Path) {
  if (Path.empty()) return;
  const int32_t e = NameError(Path);
  IoError = e ? e : AskingOnHardErrors(DriveLetterIndex(Path), [&] {
    int32_t r = os::SetCurrentDir(Path);
    // The named drive becomes the current one only after its directory has been set.
    if (!r && Path.size() >= 2 && Path[1] == ':') r = os::SetDefaultDisk(DriveNumberOf(Path[0]));
    return r;
  });
}

void LfnGetDir(int Drive, String& Dir) {
  // Drive counts from 1 for A:, with 0 for the current drive, while CurrentDriveIndex counts from
  // 0.
  const int d = Drive ? Drive : CurrentDriveIndex() + 1;
  std::string sub;
  IoError = AskingOnHardErrors(d - 1, [&] { return os::QueryCurrentDir(d, sub); });
  Dir = FitPath(std::string{static_cast<char>('A' + d - 1), ':', '\\'} + sub);
}

String LfnFExpand(std::string_view Path) {
  std::string full;
  int32_t e = NameError(Path);
  if (!e) e = os::QueryFullName(Path, full);
  if (e == os::ERROR_INVALID_NAME) {
    // A mask as the last name: the directory is expanded, the mask kept.
    const std::size_t sep = Path.find_last_of("\\/");
    std::size_t start = sep == std::string_view::npos ? 0 : sep + 1;
    // In "C:*.txt" the mask begins after the colon, which leaves "C:" as the directory to expand.
    if (start == 0 && Path.size() >= 2 && Path[1] == ':') start = 2;
    const std::string_view mask = Path.substr(start);
    if (mask.find_first_of("*?") != std::string_view::npos) {
      const std::string_view dir = Path.substr(0, start);
      e = os::QueryFullName(dir.empty() ? std::string_view(".") : dir, full);
      if (!e) full = LongMakePath(full, mask);
    }
  }
  if (e == os::ERROR_FILENAME_EXCED_RANGE) {
    // One place is kept free for the '\0' that marks a cut name; NameError then refuses such a
    // name in later calls.
    String cut(Path.substr(0, String::kMax - 1));
    cut.push_back('\0');
    return cut;
  }
  return FitPath(e ? Path : std::string_view(full));
}

// ---- Directory searches ------------------------------------------------------

void LfnSearchFirst(std::string_view Path, uint32_t Attr, LfnSearchRec& SR) {
  // A search still open in SR is closed first, so one record can serve several searches in turn.
  LfnSearchClose(SR);
  os::FindEntry e;
  SearchError = NameError(Path);
  SR.Drive = DriveLetterIndex(Path);
  if (!SearchError)
    SearchError = AskingOnHardErrors(SR.Drive, [&] { return os::FindFirst(Path, Attr, SR.Handle, e); });
  if (SearchError) return;
  FillSearchRec(SR, e);
  SR.PrevName.assign(SR.Name.view());
}

void LfnSearchNext(LfnSearchRec& SR) {
  os::FindEntry e;
  SearchError = AskingOnHardErrors(SR.Drive, [&] { return os::FindNext(SR.Handle, e); });
  if (SearchError) return;
  FillSearchRec(SR, e);
  // The same name twice running ends the search with an error, so a loop over a directory cannot
  // go round on one entry forever. Empty names and the dot entries are exempt.
  if (!SR.Name.empty() && SR.Name != "." && SR.Name != ".." && SR.Name == SR.PrevName) {
    SearchError = kSearchRepeats;
  }
  SR.PrevName.assign(SR.Name.view());
}

void LfnSearchClose(LfnSearchRec& SR) {
  if (SR.Handle != os::kNoSearch) os::FindClose(SR.Handle);
  // Reset so that closing again does nothing.
  SR.Handle = os::kNoSearch;
}

// ---- Existence, attributes, erasing ------------------------------------------

bool FindFileAttr(uint32_t& Attr, std::string_view Name) {
  const String name = StripTrailingSeparators(false, Name);
  LfnSearchRec sr;
  if (SearchOnce(name, faAnyFile, sr)) {
    Attr = sr.Attr;
    LastFileError.Size = sr.Size64;
    return true;
  }
  LastFileError.SearchCode = SearchError;
  LastFileError.Name = name.view().substr(0, 100);
  return false;
}

bool FileOrDirExists(std::string_view Name) {
  uint32_t a = 0;
  return FindFileAttr(a, Name);
}

bool FileExists(std::string_view Name) {
  uint32_t a = 0;
  return FindFileAttr(a, Name) && !(a & faDirectory);
}

bool DirExistsAnsi(std::string_view Name) {
  uint32_t a = 0;
  return FindFileAttr(a, Name) && (a & faDirectory);
}

bool DirectoryExists(std::string_view Path) {
  LfnSearchRec sr;
  if (SearchOnce(Path, faDirectory, sr) && (sr.Attr & faDirectory)) return true;
  // A root directory may have no entry of its own to find, so the second search looks inside. A
  // match proves that the directory exists, and so does "no more files", the answer for an empty
  // one.
  return SearchOnce(LongMakePath(Path, "*.*"), 0x37, sr) || SearchError == os::ERROR_NO_MORE_FILES;
}

int32_t GetFileInfo(TFileInfo& Info, std::string_view Name) {
  Info = TFileInfo{};
  LfnSearchRec sr;
  if (SearchOnce(Name, 0x37, sr)) Info = TFileInfo{sr.Size64, sr.Time};
  return SearchError;
}

bool GetFileInfoEx(uint32_t& Attr, int64_t& Size64, uint32_t& Time, std::string_view Name) {
  LfnSearchRec sr;
  const bool ok = SearchOnce(Name, 0x37, sr);
  Attr = ok ? sr.Attr : 0;
  Size64 = ok ? sr.Size64 : 0;
  Time = ok ? sr.Time : 0;
  return ok;
}

int64_t GetFileSizeOrNeg(std::string_view Name) {
  TFileInfo info;
  // -1 tells a failed query from an empty file, whose size is 0.
  return GetFileInfo(info, Name) ? -1 : info.Size;
}

uint32_t GetFileAttrByName(std::string_view Name) {
  LfnFile f;
  LfnAssignFile(f, Name);
  uint32_t a = 0;
  LfnGetFAttr(f, a);
  return a;
}

int32_t SetFileAttrByName(uint32_t Attr, std::string_view Name) {
  LfnFile f;
  LfnAssignFile(f, Name);
  LfnSetFAttr(f, Attr);
  return SearchError;
}

bool EraseFile(std::string_view Name) {
  ClearIOErrors();
  LfnFile f;
  LfnAssignFile(f, Name);
  LfnErase(f);
  int32_t e = IoError;
  if (e == os::ERROR_WRITE_PROTECT) ShowMessageBox("Advance0#ResetDisks", {}, kErrorOK);
  if (e == os::ERROR_ACCESS_DENIED || e == os::ERROR_WRITE_PROTECT) {
    uint32_t saved = 0;
    LfnGetFAttr(f, saved);
    const bool known = SearchError == 0;
    // Setting only the archive attribute takes the read-only one off; the erase is then tried once
    // more.
    LfnSetFAttr(f, os::FILE_ARCHIVED);
    LfnErase(f);
    e = IoError;
    // Put back only if the old attributes could be read, since otherwise the 0 in saved would be
    // written.
    if (e && known) LfnSetFAttr(f, saved);
  }
  LastFileError.EraseResult = e;
  // The shared error variables are left clear; the reason for a failure remains in EraseResult.
  ClearIOErrors();
  return e == 0;
}

int32_t RenameFile(std::string_view Old, std::string_view New) {
  LfnFile f;
  LfnAssignFile(f, Old);
  LfnRename(f, New);
  return IoError;
}

int32_t RenameReplace(std::string_view Old, std::string_view New) {
  bool same = false;
  // Both names can mean one file, as when only the case of letters changes. That is a plain rename
  // with no target to replace.
  if (!IsCutPath(Old) && !IsCutPath(New) && os::SameFile(Old, New, same) == 0 && same) {
    return RenameFile(Old, New);
  }
  int32_t e = NameError(Old);
  if (!e) e = NameError(New);
  if (!e) e = os::ReplaceFile(Old, New);
  // Only a denied access is worth the attempts with changed attributes below; every other result
  // is final.
  if (e != os::ERROR_ACCESS_DENIED) return IoError = e;
  // A directory is never replaced, whatever the attributes.
  os::FileStatus target;
  const bool there = os::QueryPathInfo(New, target) == 0;
  if (there && (target.Attr & os::FILE_DIRECTORY)) return IoError = e;
  if (there && (target.Attr & os::FILE_READONLY)) {
    // A read-only target goes as erasing it would: its read-only attribute
    // first, put back when the rename fails all the same.
    if (SetFileAttrByName(os::FILE_ARCHIVED, New) == 0) {
      CoreSeams.Tests.FileStep("rename-replace: target made writable");
      e = os::ReplaceFile(Old, New);
      if (e) SetFileAttrByName(target.Attr, New);
    }
  }
  // Still denied, so the attributes of Old itself may be in the way. They are cleared for one more
  // attempt, provided they could be read.
  if (e == os::ERROR_ACCESS_DENIED) {
    const uint32_t saved = GetFileAttrByName(Old);
    if (SearchError == 0) {
      SetFileAttrByName(os::FILE_ARCHIVED, Old);
      e = os::ReplaceFile(Old, New);
      // After success the file lives under New, so its attributes are restored there; after a
      // failure, under Old.
      SetFileAttrByName(saved, e ? Old : New);
    }
  }
  // The attribute calls above set IoError as well, so it is overwritten with the result of the
  // rename.
  return IoError = e;
}

// On success Handle is open for writing, and the caller has to close it and then rename or delete
// Temp. Target receives the resolved name, or Name itself when it cannot be resolved.
int32_t CreateFileBeside(std::string_view Name, std::string& Target, std::string& Temp, os::FileHandle& Handle,
                         bool OwnerOnly) {
  Handle = os::kNoHandle;
  if (const int32_t e = NameError(Name)) return e;
  std::string host;
  if (os::ResolveHostPath(Name, host) != 0 || os::HostToProgramPath(host, Target) != 0) Target = Name;
  const std::string dir(GetPathDir(Target));
  // A name of its own in the same directory; one somebody made meanwhile
  // is never written through.
  int32_t e = os::ERROR_FILE_EXISTS;
  // Only a name already taken leads to another attempt, ten in all; any other error ends the loop
  // at once.
  for (int attempt = 0; attempt < 10 && e == os::ERROR_FILE_EXISTS; ++attempt) {
    char hex[9] = {};
    HexLower8(static_cast<uint32_t>(UniqueStamp()), hex);
    Temp = LongMakePath(dir == Target ? std::string() : dir, std::string("~qor") + hex + ".tmp");
    e = NameError(Temp) ? os::ERROR_FILENAME_EXCED_RANGE : os::CreateNewFile(Temp, Handle, OwnerOnly);
  }
  return e;
}

bool ReplaceFileContents(std::string_view Name, std::string_view Data, bool KeepPermissions) {
  std::string target, temp;
  os::FileHandle h = os::kNoHandle;
  int32_t e = CreateFileBeside(Name, target, temp, h, !KeepPermissions);
  if (e) return IoError = e, false;
  if (KeepPermissions) e = os::TakePermissionsOf(target, h);
  std::size_t done = 0;
  if (!e) e = os::WriteFile(h, Data.data(), Data.size(), done);
  // A short write without an error is taken as a full disk.
  if (!e && done != Data.size()) e = os::ERROR_DISK_FULL;
  // Flushed before the rename, so that the target's name does not pass to a file whose data is
  // still waiting to be written.
  if (!e) e = os::FlushFile(h);
  // Closed whatever happened before; an earlier error takes precedence over one from closing.
  const int32_t closed = os::CloseFile(h);
  if (!e) e = closed;
  if (!e) CoreSeams.Tests.FileStep("replace: new file written");
  // With KeepPermissions, RenameReplace also gets past a read-only target; the plain call reports
  // such a refusal.
  if (!e) e = KeepPermissions ? RenameReplace(temp, target) : os::ReplaceFile(temp, target);
  if (e) {
    os::DeleteFile(temp);
    return IoError = e, false;
  }
  CoreSeams.Tests.FileStep("replace: file replaced");
  return true;
}

void NoFileHook(void*, int32_t, std::string_view) {}

// ---- Drives ------------------------------------------------------------------

int DriveNumberOf(char Letter) {
  // Gives 1 to 26, and 0 for anything else, which callers test as "no drive".
  const char c = UpCaseChar(Letter);
  return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
}

char CurrentDriveLetter() {
  int drive = 0;
  uint32_t map = 0;
  os::QueryCurrentDisk(drive, map);
  return static_cast<char>('A' + drive - 1);
}

int32_t CurrentDriveIndex() { return CurrentDriveLetter() - 'A'; }

// Goes by way of the root path, so the drive's current directory becomes its root as well.
void SetCurrentDrive(char Letter) { LfnChDir(std::string{UpCaseChar(Letter), ':', '\\'}); }

void CountFloppies() {
  int drive = 0;
  uint32_t map = 0;
  os::QueryCurrentDisk(drive, map);
  // Bit 0 of the drive map stands for A: and bit 1 for B:.
  FloppyCount = static_cast<uint8_t>((map & 1) + ((map >> 1) & 1));
}

bool DriveValid(char Letter) {
  const int d = DriveNumberOf(Letter);
  // A: and B: are judged by FloppyCount, so CountFloppies has to run first. With a count of 1 only
  // A: is valid.
  if (d == 1 || d == 2) return FloppyCount >= d;
  int drive = 0;
  uint32_t map = 0;
  os::QueryCurrentDisk(drive, map);
  // C: is drive 3 and so bit 2. The test for d > 0 comes first because a shift by -1 would be
  // undefined.
  return d > 0 && ((map >> (d - 1)) & 1);
}

bool IsCDROMDrive(char Letter) { return CoreSeams.Shell.DriveKind(Letter) == 5; }

int64_t PathDiskSize(std::string_view Path) { return DiskBytes(Path, false); }
int64_t PathDiskFree(std::string_view Path) { return DiskBytes(Path, true); }

String VolumeSerialText(char Letter) {
  uint32_t serial = 0;
  String label, fs;
  // A failed query leaves serial 0, which is then formatted like any other.
  GetVolumeInfo(Letter, serial, label, fs);
  return FormatVolumeSerial(serial);
}

String FormatVolumeSerial(uint32_t Serial) {
  // The high word comes first: 0x12345678 gives "1234-5678".
  return HexWord(static_cast<uint16_t>(Serial >> 16)) + "-" + HexWord(static_cast<uint16_t>(Serial));
}

}  // namespace qor
