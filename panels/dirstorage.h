// Directory storage: directory entries from many directories in one byte
// stream (the find results, the temporary list, list files, archive
// listings), each directory announced by a header record, read back all
// of them or only those of one directory.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/objects.h"
#include "core/strtypes.h"

namespace qor {

class TMemoryStream;
struct TFileRec;

// The record kinds of the stream.
enum : uint32_t {
  kDsDeleted = 1,
  kDsDirectory = 2,
  kDsFile = 3,
  kDsEnd = 4,
};

#pragma pack(push, 1)
// A file record as it lies in the stream; Name holds the rest of the
// record (its length byte counts what follows).
struct TDirStorageFile {
  uint32_t Kind = 0;
  uint16_t Length = 0;
  ShortStr<12> ShortName;
  int64_t Size = 0;
  int64_t PackedSize = 0;
  uint32_t Time = 0;
  uint8_t Attr = 0;
  String Name;
};
static_assert(sizeof(TDirStorageFile) == 296);
#pragma pack(pop)

class TDirStorage : public TBaseObject {
 public:
  static constexpr int32_t TypeNumber = 20303;
  int32_t Attempts = 0;
  int32_t FileCount = 0;
  int32_t RecordCount = 0;
  TMemoryStream* Stream = nullptr;  // owned
  int64_t LastRecPos = -1;
  TDirStorageFile Found;
  bool Eof = true;
  // The directory AddFile wrote last, and the one FindFirst reads (empty:
  // every directory): two fields, so that adding while reading files an
  // entry under its own directory.
  String WriteDir;
  String CurDir;
  String ReadDir;  // of the record being read
  int64_t FoundPos = -1;
  int64_t TotalSize = 0;
  int64_t TotalPacked = 0;
  int64_t Pos = 0;
  int64_t Size = 0;

  TDirStorage();
  explicit TDirStorage(LoadTag) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // Appends one entry: Name is its path in its short form, LongName the
  // same path as it is shown (the directory comes from it). An empty Name
  // (or a lone NUL) writes only the end record.
  void AddFile(std::string_view Name, int64_t ASize, int64_t APackedSize, uint32_t Time, uint8_t Attr,
               std::string_view LongName, bool ArchiveMember);
  // Reading starts over; only Dir's entries are read (every directory's
  // when Dir is empty).
  void FindFirst(std::string_view Dir);
  // The next file record into Found; false at the end.
  bool FindNext();
  // The record FindNext found last is deleted.
  void DeleteFound();
  // Every entry of Rec's name (ignoring case) in Rec's directory.
  void DeleteEntry(const TFileRec* Rec);
  // Every live entry checked against the file system: a missing file is
  // deleted, a changed one takes its new size, time and attributes.
  void Refresh();

 private:
  void SetupStream(int64_t InitialSize);
  void CheckStream();
  void WriteAt(int64_t At, const void* Data, std::size_t Count);
};

// Stops the program: run-time error 224, "File storage error".
[[noreturn]] void FileStorageError();

}  // namespace qor
