/*
 * Keeps directory entries as variable-length records in a memory stream: a directory record names
 * the directory of the file records after it, and an end record closes the data. AddFile writes
 * over the old end record with its new records and a fresh end. FindFirst sets the read position
 * and FindNext moves it, noting in FoundPos where the entry lies; DeleteFound and Refresh patch
 * the record there, so they depend on a FindNext that succeeded. Store copies the bytes out as
 * they lie, and Load checks them and restores the end record.
 */
#include "panels/dirstorage.h"

#include <algorithm>
#include <cstring>

#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/runerror.h"
#include "core/streams.h"
#include "core/strings.h"
#include "panels/filerec.h"

namespace qor {

namespace {

constexpr int64_t kHeaderSize = 6;
// Store writes Size as 32 bits, so WriteAt lets no record end beyond this.
constexpr int64_t kMaxPos = 0xFFFFFFFFll;
constexpr uint32_t kBlockSize = 2048;
// Holds what one AddFile can need: with texts of 255 characters that is 262 for the directory, 296
// for the file and 6 for the end, 564 bytes.
constexpr std::size_t kRecordBuffer = 1024;

// A record's header: its kind and its length, header included.
void PutHeader(uint8_t* P, uint32_t Kind, uint16_t Len) {
  std::memcpy(P, &Kind, 4);
  std::memcpy(P + 4, &Len, 2);
}
void GetHeader(const uint8_t* P, uint32_t& Kind, uint16_t& Len) {
  std::memcpy(&Kind, P, 4);
  std::memcpy(&Len, P + 4, 2);
}

}  // namespace

void FileStorageError() {
  ErrorMessageText = "File storage error";
  RunError(kReFileStorage);
}

TDirStorage::TDirStorage() { SetupStream(kBlockSize); }

void TDirStorage::SetupStream(int64_t InitialSize) {
  // Works once per object. Load therefore needs an object made with the LoadTag constructor, which
  // has not set up a stream yet.
  if (++Attempts > 1) FileStorageError();
  Stream = new TMemoryStream(std::max<int64_t>(InitialSize, kBlockSize), kBlockSize);
  if (Stream->Status != stOk) FileStorageError();
  TotalSize = TotalPacked = 0;
  Pos = Size = 0;
}

void TDirStorage::Done(bool Free) {
  FreeAndClear(Stream);
  TBaseObject::Done(Free);
}

void TDirStorage::CheckStream() {
  if (Stream->Status != stOk) FileStorageError();
}

void TDirStorage::WriteAt(int64_t At, const void* Data, std::size_t Count) {
  if (At + static_cast<int64_t>(Count) > kMaxPos) FileStorageError();
  Stream->Seek(At);
  Stream->Write(Data, Count);
  CheckStream();
}

void TDirStorage::AddFile(std::string_view Name, int64_t ASize, int64_t APackedSize, uint32_t Time, uint8_t Attr,
                          std::string_view LongName, bool ArchiveMember) {
  if (!Stream) return;
  Stream->Reset();
  // The position of the old end record, which the new records replace: with Size 57 writing starts
  // at 51, with an empty stream at 0.
  int64_t at = std::max<int64_t>(Size - kHeaderSize, 0);
  uint8_t buf[kRecordBuffer];
  std::size_t used = 0;
  const auto reserve = [&](std::size_t N) {
    if (used + N > sizeof buf) {
      ErrorMessageText = "TDirStorage.AddFile";
      RunError(kReDialogStream);
    }
    uint8_t* p = buf + used;
    used += N;
    return p;
  };

  if (!Name.empty() && Name != std::string_view("\0", 1)) {
    String sd, sn, se, d, n, e;
    LfnFSplit(Name, sd, sn, se);
    LfnFSplit(LongName, d, n, e);
    const std::size_t cut = LongName.find_last_of("\\/|");
    if (LongName.substr(cut == std::string_view::npos ? 0 : cut + 1) == "..") {
      n = "..";
      e.clear();
    }
    String shortName;
    // An archive member has its short form cut from the long name: "document.html" gives
    // "document" and ".htm".
    if (ArchiveMember) {
      shortName = std::string_view(n).substr(0, 8);
      shortName += std::string_view(e).substr(0, 4);
    } else {
      shortName = sn;
      shortName += se;
    }
    if (!(ArchiveMember && !d.empty() && d[d.size() - 1] == '|'))
      while (!d.empty() && (d[d.size() - 1] == '\\' || d[d.size() - 1] == '/') && d.size() > 1) d.resize(d.size() - 1);
    // Entries added in a row from one directory share a single directory record. WriteDir is empty
    // after Load, so the next entry with a directory announces it again.
    if (d != WriteDir) {
      uint8_t* p = reserve(7 + d.size());
      PutHeader(p, kDsDirectory, static_cast<uint16_t>(7 + d.size()));
      p[6] = static_cast<uint8_t>(d.size());
      std::memcpy(p + 7, d.data(), d.size());
      WriteDir = d;
      ++RecordCount;
    }
    String whole = n;
    whole += e;
    if (shortName.size() > 12) shortName.resize(12);
    // The fixed 41 bytes match the packed TDirStorageFile, which lets FindNext copy a record
    // straight into Found. A name of 10 characters makes a record of 51 bytes.
    uint8_t* p = reserve(41 + whole.size());
    PutHeader(p, kDsFile, static_cast<uint16_t>(41 + whole.size()));
    p[6] = static_cast<uint8_t>(shortName.size());
    std::memset(p + 7, 0, 12);
    std::memcpy(p + 7, shortName.data(), shortName.size());
    std::memcpy(p + 19, &ASize, 8);
    std::memcpy(p + 27, &APackedSize, 8);
    std::memcpy(p + 35, &Time, 4);
    p[39] = Attr;
    p[40] = static_cast<uint8_t>(whole.size());
    std::memcpy(p + 41, whole.data(), whole.size());
    TotalSize += ASize;
    TotalPacked += APackedSize;
    ++FileCount;
    ++RecordCount;
  }
  uint8_t* p = reserve(kHeaderSize);
  PutHeader(p, kDsEnd, kHeaderSize);
  // Records and end go out in one write, so the data is closed by an end record after each call.
  WriteAt(at, buf, used);
  Size = at + static_cast<int64_t>(used);
  Eof = true;
}

void TDirStorage::FindFirst(std::string_view Dir) {
  LastRecPos = -1;
  FoundPos = -1;
  Eof = Size == 0;
  Pos = 0;
  Found = TDirStorageFile();
  // Trimmed as AddFile trims it, so that "C:\" finds what was stored under "C:".
  CurDir = Dir;
  while (CurDir.size() > 1 && CurDir[CurDir.size() - 1] == '\\') CurDir.resize(CurDir.size() - 1);
  ReadDir.clear();
}

bool TDirStorage::FindNext() {
  if (!Stream || Stream->Status != stOk) return false;
  Found = TDirStorageFile();
  Eof = true;
  // Cleared first, so DeleteFound does nothing after a search that found no entry.
  FoundPos = -1;
  while (Pos + kHeaderSize <= Size) {
    uint8_t head[kHeaderSize];
    Stream->Seek(Pos);
    Stream->Read(head, sizeof head);
    CheckStream();
    uint32_t kind;
    uint16_t len;
    GetHeader(head, kind, len);
    // A record that claims less than its header, or more than the data
    // holds, ends the list.
    if (len < kHeaderSize || Pos + len > Size || len > sizeof(TDirStorageFile)) return false;
    LastRecPos = Pos;
    const int64_t at = Pos;
    Pos += len;
    if (kind == kDsEnd) return false;
    uint8_t body[sizeof(TDirStorageFile)] = {};
    std::memcpy(body, head, kHeaderSize);
    Stream->Read(body + kHeaderSize, len - kHeaderSize);
    CheckStream();
    if (kind == kDsDirectory) {
      // The length byte may not reach past the record: with len 10 at most 3 characters are taken.
      const std::size_t n = std::min<std::size_t>(body[6], len > 7 ? len - 7u : 0u);
      ReadDir = std::string_view(reinterpret_cast<const char*>(body + 7), n);
      continue;
    }
    // Deleted records are stepped over here by their length, which DeleteFound leaves intact.
    if (kind != kDsFile || len < 41) continue;
    if (!CurDir.empty() && ReadDir != CurDir) continue;
    std::memcpy(&Found, body, sizeof Found);
    // The lengths stay inside the record.
    if (Found.ShortName.size() > 12) Found.ShortName.resize(12);
    if (Found.Name.size() > static_cast<std::size_t>(len - 41)) Found.Name.resize(static_cast<std::size_t>(len - 41));
    FoundPos = at;
    // True when nothing but the end record can follow. With a directory chosen, FindNext may still
    // fail while this is false.
    Eof = Pos + kHeaderSize >= Size;
    return true;
  }
  return false;
}

void TDirStorage::DeleteFound() {
  if (!Stream || FoundPos < 0) return;
  const uint32_t kind = kDsDeleted;
  // Only the kind changes; the record keeps its space and its length, so the ones behind it stay
  // reachable.
  WriteAt(FoundPos, &kind, sizeof kind);
  Found.Kind = kDsDeleted;
  FoundPos = -1;
  --FileCount;
}

void TDirStorage::DeleteEntry(const TFileRec* Rec) {
  String dir(Rec->DirText());
  while (dir.size() > 1 && dir[dir.size() - 1] == '\\') dir.resize(dir.size() - 1);
  const String name = UpStr(Rec->NameText());
  FindFirst(dir);
  // Deleting inside the loop is possible because FindNext has already moved Pos past the record.
  while (FindNext())
    if (UpStr(Found.Name) == name) DeleteFound();
}

void TDirStorage::Refresh() {
  if (FileCount == 0) return;
  Eof = false;
  FindFirst("");
  while (FindNext()) {
    // Skips directories with a colon as fourth character, such as "ABC:"; in "C:\ABC" it is the
    // second, and the file is looked up.
    if (ReadDir.size() >= 4 && ReadDir[3] == ':') continue;
    uint32_t attr = 0, time = 0;
    int64_t size = 0;
    const String path = MakePath(ReadDir, Found.Name);
    if (!GetFileInfoEx(attr, size, time, path)) {
      TotalSize -= Found.Size;
      DeleteFound();
      continue;
    }
    if (size == Found.Size && time == Found.Time && static_cast<uint8_t>(attr) == Found.Attr) continue;
    TotalSize += size - Found.Size;
    Found.Size = Found.PackedSize = size;
    Found.Time = time;
    Found.Attr = static_cast<uint8_t>(attr);
    // Size, packed size, time and attributes lie side by side from offset 19, so 21 bytes update
    // them in one write.
    WriteAt(FoundPos + 19, &Found.Size, 8 + 8 + 4 + 1);
  }
}

void TDirStorage::Store(TStream& S) {
  // An empty name adds no entry but makes sure that the end record is there.
  AddFile("", 0, 0, 0, 0, "", false);
  S.WriteNum<int32_t>(FileCount);
  S.WriteNum<int64_t>(TotalSize);
  S.WriteNum<int64_t>(TotalPacked);
  S.WriteNum<uint32_t>(static_cast<uint32_t>(Size));
  if (Stream && Size > 0) {
    Stream->Seek(0);
    S.CopyFrom(*Stream, Size);
    CheckStream();
  }
}

void TDirStorage::Load(TStream& S) {
  TBaseObject::Load(S);
  FileCount = S.ReadNum<int32_t>();
  const int64_t total = S.ReadNum<int64_t>();
  const int64_t packed = S.ReadNum<int64_t>();
  const int64_t size = S.ReadNum<uint32_t>();
  if (S.Status != stOk) return;
  // The claimed size is checked against what the source still holds before memory is set aside for
  // it.
  if (size > S.GetSize() - S.GetPos()) {
    S.Error(stReadError, 0);
    return;
  }
  SetupStream(size);
  Stream->Seek(0);
  Stream->CopyFrom(S, size);
  if (S.Status != stOk) return;
  CheckStream();
  // Set only now, because SetupStream zeroes the totals.
  TotalSize = total;
  TotalPacked = packed;
  Size = size;
  RecordCount = 0;
  // Data that does not end with the end record gets one, so that adding
  // never overwrites a record.
  uint8_t tail[kHeaderSize] = {};
  if (Size >= kHeaderSize) {
    Stream->Seek(Size - kHeaderSize);
    Stream->Read(tail, sizeof tail);
    CheckStream();
  }
  uint32_t kind;
  uint16_t len;
  GetHeader(tail, kind, len);
  // Data shorter than a header leaves tail zeroed, so it fails this test too and gets its end
  // record.
  if (kind != kDsEnd || len != kHeaderSize) {
    uint8_t end[kHeaderSize];
    PutHeader(end, kDsEnd, kHeaderSize);
    WriteAt(Size, end, sizeof end);
    Size += kHeaderSize;
  }
  LastRecPos = FoundPos = -1;
  Eof = Size == 0;
}

}  // namespace qor
