// What copying and moving files needs of the host beyond the file calls of
// osfile.h: an entry as it is (a link not followed), symbolic links, the
// identity of an open file, syncing its data, giving a new file the
// permissions, times and user attributes of its source, copying a range
// inside the kernel, reading at an offset past the cache, and the kind of
// file system a directory lies on. Every call answers 0 or an OS/2 error
// number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs.h"
#include "platform/osfile.h"

namespace qor::os {

enum class EntryKind : uint8_t { File, Directory, Link, Special };

struct EntryInfo {
  EntryKind Kind = EntryKind::File;
  std::string LinkText;  // a link's text, as the host holds it
  FileId Id;             // of the entry itself
  int64_t Size = 0;
  int64_t MTimeNs = 0;
};
// Name itself, its last component not followed: 2 when it is missing.
int32_t QueryEntry(std::string_view Name, EntryInfo& Info);
// A symbolic link Name holding Text (host bytes); 5 when Name exists.
int32_t MakeSymLink(std::string_view Name, std::string_view Text);

struct HandleIdentity {
  FileId Id;
  int64_t Size = 0;
  int64_t MTimeNs = 0;
  int64_t ATimeNs = 0;
  uint32_t Mode = 0;         // the permission bits
  bool UserEas = false;      // the file has user extended attributes to copy
};
int32_t QueryHandleIdentity(FileHandle Handle, HandleIdentity& Info);
// The file's data (and the size that reaches it) on the disk.
int32_t DataSync(FileHandle Handle);
// The directory that holds Name reaches the disk (a rename in it
// survives a power cut).
int32_t SyncDirectoryOf(std::string_view Name);
// To gets From's permission bits (without set-id and sticky bits; with
// the owner's write bit when AddWrite), its user extended attributes
// (but the stored attribute bits) and its access and write times in full
// precision.
int32_t CopyHandleMeta(FileHandle From, FileHandle To, bool AddWrite);
// To gets the permission bits Mode (without set-id and sticky bits; with
// the owner's write bit when AddWrite) and the two times, in full
// precision: what CopyHandleMeta gives a file whose source has no user
// extended attributes.
int32_t SetHandleModeTimes(FileHandle To, uint32_t Mode, int64_t ATimeNs, int64_t MTimeNs, bool AddWrite);
// Up to Count bytes from From's position to To's, inside the kernel; Done
// holds how many. 50 where the host cannot (the caller reads and writes).
int32_t CopyRange(FileHandle From, FileHandle To, std::size_t Count, std::size_t& Done);
// Reads up to Count bytes at Pos (the position stays); the file's cached
// pages are dropped first, so what is read comes from the disk.
int32_t ReadFromDisk(FileHandle Handle, void* Buf, std::size_t Count, int64_t Pos, std::size_t& Done);
// The host path Name leads to with every symbolic link on the way
// resolved (a missing end is kept as it is spelt): two names lead to one
// place exactly when these are equal.
int32_t QueryRealHostPath(std::string_view Name, std::string& Host);
// The file system that holds Name is a CD or DVD one (iso9660, udf).
bool OnOpticalFileSystem(std::string_view Name);

}  // namespace qor::os
