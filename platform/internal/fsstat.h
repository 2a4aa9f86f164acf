// Inside the file-system substitute: the status of a host entry as the
// system reports it. Only platform/ uses this header.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "platform/fs.h"

namespace qor::os::fsimpl {

// The host's extended attribute that keeps the hidden, system and archive
// bits; it is not one of the file's OS/2 extended attributes.
constexpr char kAttrXattr[] = "user.qor.attrib";
// A bit of a directory's own attribute byte: entries of the directory may
// hold stored bits. Whatever stores bits on an entry marks its directory
// so, and a listing asks its entries for the attribute only where the
// directory is marked (or shared, below), which spares every other
// listing one host call per entry.
constexpr uint8_t kEntriesStored = 0x80;

// Status of the host entry Rel inside the directory open as DirFd, whose
// host path is Dir (or of the full path Rel with AT_FDCWD and an empty
// Dir). Symbolic links are followed; a dangling link is reported as itself.
// HostName decides the hidden bit by its leading dot; pass "" for the
// entries "." and "..".
int32_t StatHost(int DirFd, const std::string& Dir, const std::string& Rel, std::string_view HostName,
                 FileStatus& Info, int64_t UnaskedDev = -1);

// StatHost in its two halves, for reading the status of many entries at
// once: what the host says, and that put in the system's terms.
struct HostStatus {
  uint64_t Dev = 0, Ino = 0;
  uint32_t Mode = 0;
  uint64_t Size = 0, Blocks = 0;
  int64_t ATime = 0, MTime = 0, BTime = 0;  // seconds; BTime is MTime where the host keeps no birth time
  int64_t CTimeSec = 0;
  uint32_t CTimeNsec = 0;
  bool SymLink = false;
  int Stored = -1;          // the stored attribute bits, -1 when there are none
  bool StoredRead = false;  // Stored was read from the host, not from the cache of stored bits
};

// The first half. Several threads may call it at once, as long as no
// thread meanwhile changes the cache of stored bits (RememberStored,
// StatHost). Entries on the device UnaskedDev (-1: none) are taken to have
// no stored bits: their file system keeps no user extended attributes, or
// their directory holds no entry with stored bits.
int32_t ReadHostStatus(int DirFd, const std::string& Dir, const std::string& Rel, HostStatus& St,
                       int64_t UnaskedDev = -1);
// Whether the entries of the open directory Fd are to be asked for their
// stored bits: its file system keeps user attributes and the directory is
// marked (kEntriesStored) or sticky (/tmp: the writers of its entries
// cannot mark it).
bool EntriesMayHoldStored(int Fd, uint64_t& Dev);
// The same for the directory Dir (a host path), as the device to pass as
// UnaskedDev: -1 when its entries are asked.
int64_t UnaskedDevOf(const std::string& Dir);
// Keeps the stored bits that ReadHostStatus read from the host in the cache.
void RememberStored(std::span<const HostStatus> List);
// PackDateTime for the many times of one listing: the local time of the
// last quarter of an hour asked for is kept.
class LocalTimeCache {
 public:
  uint32_t Pack(int64_t UnixTime);

 private:
  uint32_t PackQuarter(int64_t UnixTime);
  int64_t Slot_ = INT64_MIN;
  tm Start_{};
  bool Valid_ = false;
  int64_t LastTime_ = INT64_MIN;
  uint32_t LastPacked_ = 0;
};
// The second half (no host call); with Times its local times are taken.
void MakeFileStatus(const HostStatus& St, std::string_view HostName, FileStatus& Info,
                    LocalTimeCache* Times = nullptr);

}  // namespace qor::os::fsimpl
