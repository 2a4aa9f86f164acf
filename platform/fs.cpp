// Path information, attributes, times, changes of files and directories,
// and extended attributes.
#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/internal/faults.h"
#include "platform/internal/fsnames.h"
#include "platform/internal/fsresolve.h"
#include "platform/internal/fsstat.h"
#include "platform/oserror.h"

namespace qor::os {

using namespace fsimpl;

namespace {

constexpr uint32_t kStoredBits = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr std::size_t kMaxEaValue = 65535;
constexpr char kUserPrefix[] = "user.";
constexpr std::size_t kMaxXattrName = 255;

constexpr uint32_t Pack(int Year, int Month, int Day, int Hour, int Minute, int Second) {
  return static_cast<uint32_t>(((Year - 1980) << 9 | Month << 5 | Day) << 16 |
                               (Hour << 11 | Minute << 5 | Second / 2));
}

bool DotName(std::string_view HostName) { return !HostName.empty() && HostName[0] == '.'; }

// Resolves Name and requires that it exists.
int32_t ResolveExisting(std::string_view Name, Resolved& R, unsigned Flags = 0) {
  if (int32_t e = Resolve(Name, R, Flags)) return e;
  return R.Exists ? NO_ERROR : ERROR_FILE_NOT_FOUND;
}

// The stored bits of inodes read before. Any change of an extended
// attribute moves the inode's change time, so an entry holds while that
// time stays; panels re-read a directory often, and the look at the
// attribute costs as much as the status itself. The first look at a large
// directory adds an entry per file: an open-addressing table keeps that
// to one cache line per look.
class StoredBitsCache {
 public:
  struct Slot {
    uint64_t Dev = 0, Ino = 0;
    int64_t CTimeSec = 0;
    uint32_t CTimeNsec = 0;
    int32_t Bits = kFree;  // the stored bits, -1 for none
  };

  const Slot* Find(uint64_t Dev, uint64_t Ino) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = Home(Dev, Ino);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[i];
      if (s.Bits == kFree) return nullptr;
      if (s.Dev == Dev && s.Ino == Ino) return &s;
    }
  }

  // Room for Count more entries; a table that would pass kMax starts over.
  void Reserve(std::size_t Count) {
    if (used_ + Count > kMax) {
      std::fill(slots_.begin(), slots_.end(), Slot{});
      used_ = 0;
      Count = std::min(Count, kMax);
    }
    std::size_t size = std::max<std::size_t>(slots_.size(), 1024);
    while ((used_ + Count) * 4 > size * 3) size *= 2;
    if (size != slots_.size()) Rehash(size);
  }

  void Put(const Slot& New) {
    Reserve(1);
    Slot* s = &slots_[Home(New.Dev, New.Ino)];
    while (s->Bits != kFree && (s->Dev != New.Dev || s->Ino != New.Ino)) {
      s = s + 1 == slots_.data() + slots_.size() ? slots_.data() : s + 1;
    }
    if (s->Bits == kFree) ++used_;
    *s = New;
  }

 private:
  static constexpr int32_t kFree = INT32_MIN;
  static constexpr std::size_t kMax = 1 << 20;

  std::size_t Home(uint64_t Dev, uint64_t Ino) const {
    const uint64_t h = (Ino ^ Dev * 0xC2B2AE3D27D4EB4Full) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
  }

  void Rehash(std::size_t Size) {
    std::vector<Slot> old(Size);
    old.swap(slots_);
    used_ = 0;
    for (const Slot& s : old) {
      if (s.Bits != kFree) Put(s);
    }
  }

  std::vector<Slot> slots_;  // a power of two of them, at most three quarters used
  std::size_t used_ = 0;
};

StoredBitsCache gStoredBits;

// Marks the directory Dir (a host path) as holding entries with stored
// bits; where it cannot be marked nothing else changes.
void MarkEntriesStored(const std::string& Dir) {
  uint8_t b = 0;
  const ssize_t n = getxattr(Dir.c_str(), kAttrXattr, &b, 1);
  if (n == 1 && (b & kEntriesStored)) return;
  b = static_cast<uint8_t>((n == 1 ? b : 0) | kEntriesStored);
  setxattr(Dir.c_str(), kAttrXattr, &b, 1, 0);
}

// The bits of Path, its own mark kept; bits other than Default mark the
// directory Dir that holds it.
int32_t StoreAttr(const std::string& Path, const std::string& Dir, uint8_t Bits, uint8_t Default) {
  uint8_t old = 0;
  const bool marked = getxattr(Path.c_str(), kAttrXattr, &old, 1) == 1 && (old & kEntriesStored);
  if (Bits == Default && !marked) {
    if (removexattr(Path.c_str(), kAttrXattr) != 0 && errno != ENODATA && errno != ENOTSUP)
      return LastOsError();
    return NO_ERROR;
  }
  const auto b = static_cast<uint8_t>(Bits | (marked ? kEntriesStored : 0));
  if (setxattr(Path.c_str(), kAttrXattr, &b, 1, 0) != 0) {
    return errno == ENOTSUP ? ERROR_EAS_NOT_SUPPORTED : LastOsError();
  }
  if (Bits != Default && !Dir.empty()) MarkEntriesStored(Dir);
  return NO_ERROR;
}

bool SameIdentity(const std::string& A, const std::string& B) {
  struct stat sa {
  }, sb{};
  return stat(A.c_str(), &sa) == 0 && stat(B.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Both resolve to one directory entry: the same file under names that
// differ at most in case (on a case-insensitive host file system the host
// names themselves may differ so).
bool SameEntry(const Resolved& A, const Resolved& B) {
  if (!A.Exists || !B.Exists) return false;
  if (A.LStat.st_dev != B.LStat.st_dev || A.LStat.st_ino != B.LStat.st_ino) return false;
  if (A.HostName.empty() || B.HostName.empty()) return A.HostName.empty() && B.HostName.empty();
  return FoldName(HostNameToProgram(A.HostName)) == FoldName(HostNameToProgram(B.HostName)) &&
         SameIdentity(A.HostDir, B.HostDir);
}

// A rename that never replaces an existing entry.
int RenameNoReplace(const std::string& From, const std::string& To) {
  if (renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return -1;
  // The file system cannot refuse by itself: look first.
  struct stat st {};
  if (lstat(To.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(From.c_str(), To.c_str());
}

int32_t RenameError(int Errno) {
  switch (Errno) {
    case EEXIST:
    case ENOTEMPTY:
      return ERROR_ACCESS_DENIED;
    case EINVAL:
      return ERROR_CIRCULARITY_REQUESTED;
    default:
      return OsErrorFromErrno(Errno);
  }
}

int32_t EaHostName(std::string_view EaName, std::string& Host) {
  if (EaName.empty()) return ERROR_INVALID_EA_NAME;
  std::string name;
  ProgramEaNameToHost(EaName, name);
  Host = kUserPrefix + name;
  // A zero byte would end the host's name early, at another attribute.
  if (Host.size() > kMaxXattrName || Host == kAttrXattr || Host.find('\0') != std::string::npos)
    return ERROR_INVALID_EA_NAME;
  return NO_ERROR;
}

}  // namespace

// ---------------------------------------------------------------- times

uint32_t PackDateTime(int64_t UnixTime) {
  const auto t = static_cast<time_t>(UnixTime);
  tm lt{};
  if (!localtime_r(&t, &lt) || lt.tm_year + 1900 < 1980) return Pack(1980, 1, 1, 0, 0, 0);
  if (lt.tm_year + 1900 > 2107) return Pack(2107, 12, 31, 23, 59, 58);
  return Pack(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min,
              lt.tm_sec > 59 ? 59 : lt.tm_sec);
}

int32_t UnpackDateTime(uint32_t Packed, int64_t& UnixTime) {
  const uint32_t date = Packed >> 16, time = Packed & 0xFFFF;
  tm t{};
  t.tm_year = static_cast<int>(date >> 9) + 80;
  t.tm_mon = static_cast<int>((date >> 5) & 15) - 1;
  t.tm_mday = static_cast<int>(date & 31);
  t.tm_hour = static_cast<int>(time >> 11);
  t.tm_min = static_cast<int>((time >> 5) & 63);
  t.tm_sec = static_cast<int>(time & 31) * 2;
  t.tm_isdst = -1;
  if (t.tm_mday < 1 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59) {
    return ERROR_INVALID_PARAMETER;
  }
  const time_t v = mktime(&t);
  if (v == static_cast<time_t>(-1)) return ERROR_INVALID_PARAMETER;
  UnixTime = v;
  return NO_ERROR;
}

// ---------------------------------------------------------------- status

namespace fsimpl {

int32_t ReadHostStatus(int DirFd, const std::string& Dir, const std::string& Rel, HostStatus& St,
                       int64_t UnaskedDev) {
  St = HostStatus{};
  constexpr unsigned kMask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_BLOCKS | STATX_ATIME |
                             STATX_MTIME | STATX_CTIME | STATX_BTIME;
  struct statx sx {};
  if (statx(DirFd, Rel.c_str(), AT_SYMLINK_NOFOLLOW, kMask, &sx) != 0) return LastOsError();
  if (S_ISLNK(sx.stx_mode)) {
    St.SymLink = true;
    struct statx target {};
    if (statx(DirFd, Rel.c_str(), 0, kMask, &target) == 0) sx = target;
  }
  St.Dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  St.Ino = sx.stx_ino;
  St.Mode = sx.stx_mode;
  St.Size = sx.stx_size;
  St.Blocks = sx.stx_blocks;
  St.ATime = sx.stx_atime.tv_sec;
  St.MTime = sx.stx_mtime.tv_sec;
  St.BTime = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  St.CTimeSec = sx.stx_ctime.tv_sec;
  St.CTimeNsec = sx.stx_ctime.tv_nsec;
  if (UnaskedDev >= 0 && St.Dev == static_cast<uint64_t>(UnaskedDev)) return NO_ERROR;
  if (const auto* known = gStoredBits.Find(St.Dev, St.Ino);
      known && known->CTimeSec == St.CTimeSec && known->CTimeNsec == St.CTimeNsec) {
    St.Stored = known->Bits;
    return NO_ERROR;
  }
  St.StoredRead = true;
  uint8_t b = 0;
  const std::string joined = Dir.empty() ? std::string() : JoinHost(Dir, Rel);
  if (getxattr(Dir.empty() ? Rel.c_str() : joined.c_str(), kAttrXattr, &b, 1) == 1) St.Stored = b;
  return NO_ERROR;
}

bool EntriesMayHoldStored(int Fd, uint64_t& Dev) {
  uint8_t bits = 0;
  const ssize_t got = fgetxattr(Fd, kAttrXattr, &bits, 1);
  const bool noUserAttributes = got < 0 && errno == ENOTSUP;
  struct stat st {};
  if (fstat(Fd, &st) != 0) return true;
  Dev = static_cast<uint64_t>(st.st_dev);
  return !noUserAttributes && ((got == 1 && (bits & kEntriesStored)) || (st.st_mode & S_ISVTX));
}

int64_t UnaskedDevOf(const std::string& Dir) {
  const int fd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  uint64_t dev = 0;
  const bool ask = EntriesMayHoldStored(fd, dev);
  close(fd);
  return ask ? -1 : static_cast<int64_t>(dev);
}

void RememberStored(std::span<const HostStatus> List) {
  gStoredBits.Reserve(List.size());
  for (const HostStatus& st : List) {
    if (st.StoredRead) gStoredBits.Put({st.Dev, st.Ino, st.CTimeSec, st.CTimeNsec, st.Stored});
  }
}

uint32_t LocalTimeCache::Pack(int64_t UnixTime) {
  // The files of a listing often share their times.
  if (UnixTime == LastTime_ && Valid_) return LastPacked_;
  LastTime_ = UnixTime;
  LastPacked_ = PackQuarter(UnixTime);
  return LastPacked_;
}

uint32_t LocalTimeCache::PackQuarter(int64_t UnixTime) {
  // Every zone's offset is a multiple of 15 minutes and changes only at
  // such a boundary: within one quarter of an hour the local time is the
  // quarter's start and the seconds since.
  constexpr int64_t kQuarter = 900;
  const int64_t slot = UnixTime - ((UnixTime % kQuarter) + kQuarter) % kQuarter;
  if (slot != Slot_) {
    const auto t = static_cast<time_t>(slot);
    Valid_ = localtime_r(&t, &Start_) && Start_.tm_sec == 0 && Start_.tm_min % 15 == 0;
    Slot_ = slot;
  }
  if (!Valid_) return PackDateTime(UnixTime);
  const auto into = static_cast<int>(UnixTime - slot);
  const int year = Start_.tm_year + 1900;
  if (year < 1980) return qor::os::Pack(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return qor::os::Pack(2107, 12, 31, 23, 59, 58);
  return qor::os::Pack(year, Start_.tm_mon + 1, Start_.tm_mday, Start_.tm_hour, Start_.tm_min + into / 60, into % 60);
}

void MakeFileStatus(const HostStatus& St, std::string_view HostName, FileStatus& Info, LocalTimeCache* Times) {
  Info = FileStatus{};
  Info.SymLink = St.SymLink;
  const bool dir = S_ISDIR(St.Mode), regular = S_ISREG(St.Mode);
  if (dir) Info.Attr |= FILE_DIRECTORY;
  if (ReadOnlyMode(St.Mode)) Info.Attr |= FILE_READONLY;
  if (St.Stored >= 0) {
    Info.Attr |= static_cast<uint32_t>(St.Stored) & kStoredBits;
  } else if (!dir) {
    Info.Attr |= FILE_ARCHIVED;
  }
  if (DotName(HostName)) Info.Attr |= FILE_HIDDEN;
  if (regular) {
    Info.Size = static_cast<int64_t>(St.Size);
    Info.AllocSize = static_cast<int64_t>(St.Blocks) * 512;
    Info.Executable = (St.Mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  }
  const auto pack = [Times](int64_t T) { return Times ? Times->Pack(T) : PackDateTime(T); };
  Info.LastWrite = pack(St.MTime);
  Info.LastAccess = pack(St.ATime);
  Info.Creation = St.BTime == St.MTime ? Info.LastWrite : pack(St.BTime);
}

int32_t StatHost(int DirFd, const std::string& Dir, const std::string& Rel, std::string_view HostName,
                 FileStatus& Info, int64_t UnaskedDev) {
  HostStatus st;
  if (int32_t e = ReadHostStatus(DirFd, Dir, Rel, st, UnaskedDev)) {
    Info = FileStatus{};
    return e;
  }
  RememberStored({&st, 1});
  MakeFileStatus(st, HostName, Info);
  return NO_ERROR;
}

}  // namespace fsimpl

int32_t QueryPathInfo(std::string_view Name, FileStatus& Info) {
  Resolved r;
  if (int32_t e = ResolveExisting(Name, r)) return e;
  // The rule of the listings: an entry of a directory that holds none has
  // no stored bits.
  return StatHost(AT_FDCWD, "", r.Host, r.HostName, Info, r.HostDir.empty() ? -1 : UnaskedDevOf(r.HostDir));
}

int32_t SetPathAttributes(std::string_view Name, uint32_t Attr) {
  Resolved r;
  if (int32_t e = ResolveExisting(Name, r, kForChange)) return e;
  if (int32_t e = WriteCallFault(WriteCall::Attr, r.Host)) return e;
  struct stat st {};
  if (stat(r.Host.c_str(), &st) != 0) return LastOsError();
  const mode_t mode = st.st_mode & 07777;
  const bool wasReadOnly = ReadOnlyMode(mode);
  auto bits = static_cast<uint8_t>(Attr & kStoredBits);
  if (DotName(r.HostName)) bits &= static_cast<uint8_t>(~FILE_HIDDEN);
  // The stored bits need a writable file: a read-only one is opened up for
  // the moment.
  mode_t now = mode;
  if (wasReadOnly) {
    now = mode | S_IWUSR;
    if (chmod(r.Host.c_str(), now) != 0) return LastOsError();
  }
  int32_t e = StoreAttr(r.Host, r.HostDir, bits, S_ISDIR(st.st_mode) ? uint8_t{0} : uint8_t{FILE_ARCHIVED});
  const mode_t wanted = (Attr & FILE_READONLY) ? mode & ~kWriteBits : now;
  if (wanted != now && chmod(r.Host.c_str(), wanted) != 0 && !e) e = LastOsError();
  return e;
}

int32_t SetPathTimes(std::string_view Name, uint32_t Creation, uint32_t LastAccess, uint32_t LastWrite) {
  (void)Creation;  // the host keeps the birth time itself
  Resolved r;
  if (int32_t e = ResolveExisting(Name, r, kForChange)) return e;
  if (int32_t e = WriteCallFault(WriteCall::Time, r.Host)) return e;
  timespec ts[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  const uint32_t stamps[2] = {LastAccess, LastWrite};
  for (int k = 0; k < 2; ++k) {
    if (!stamps[k]) continue;
    int64_t t = 0;
    if (int32_t e = UnpackDateTime(stamps[k], t)) return e;
    ts[k].tv_sec = static_cast<time_t>(t);
    ts[k].tv_nsec = 0;
  }
  return utimensat(AT_FDCWD, r.Host.c_str(), ts, 0) == 0 ? NO_ERROR : LastOsError();
}

int32_t SameFile(std::string_view A, std::string_view B, bool& Same) {
  Same = false;
  Resolved a, b;
  if (int32_t e = Resolve(A, a)) return e;
  if (int32_t e = Resolve(B, b)) return e;
  Same = SameEntry(a, b);
  return NO_ERROR;
}

int32_t QueryFileId(std::string_view Name, FileId& Id) {
  Id = FileId{};
  Resolved r;
  if (int32_t e = ResolveExisting(Name, r)) return e;
  struct stat st {};
  if (stat(r.Host.c_str(), &st) != 0) return LastOsError();
  Id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return NO_ERROR;
}

int32_t ResolveLinks(std::string_view Name, std::string& Target) {
  Resolved r;
  if (int32_t e = Resolve(Name, r)) return e;
  if (!r.Exists || !S_ISLNK(r.LStat.st_mode)) {
    Target = ProgramPath(r.Parts);
    return NO_ERROR;
  }
  char* real = realpath(r.Host.c_str(), nullptr);
  if (!real) return LastOsError();
  const std::string host(real);
  std::free(real);
  return HostToProgramPath(host, Target);
}

// ---------------------------------------------------------------- changes

int32_t LinkFile(std::string_view Old, std::string_view New) {
  Resolved from, to;
  if (int32_t e = ResolveExisting(Old, from)) return e;
  if (int32_t e = Resolve(New, to, kForChange)) return e;
  if (to.Exists || to.HostName.empty() || S_ISDIR(from.LStat.st_mode)) return ERROR_ACCESS_DENIED;
  const DirChange c = BeginDirChange(to.HostDir);
  if (link(from.Host.c_str(), to.Host.c_str()) != 0) return errno == EEXIST ? ERROR_ACCESS_DENIED : LastOsError();
  EndDirChange(c, to.HostName, true);
  return NO_ERROR;
}

int32_t DeleteFile(std::string_view Name) {
  Resolved r;
  if (int32_t e = ResolveExisting(Name, r, kForChange)) return e;
  const mode_t m = r.LStat.st_mode;
  if (r.HostName.empty() || S_ISDIR(m) || (!S_ISLNK(m) && ReadOnlyMode(m))) return ERROR_ACCESS_DENIED;
  if (int32_t e = WriteCallFault(WriteCall::Unlink, r.Host)) return e;
  const DirChange c = BeginDirChange(r.HostDir);
  if (unlink(r.Host.c_str()) != 0) return errno == EISDIR ? ERROR_ACCESS_DENIED : LastOsError();
  EndDirChange(c, r.HostName, false);
  return NO_ERROR;
}

int32_t MoveFile(std::string_view Old, std::string_view New) {
  Resolved from, to;
  if (int32_t e = ResolveExisting(Old, from, kForChange)) return e;
  if (int32_t e = Resolve(New, to)) return e;
  if (from.HostName.empty() || to.HostName.empty()) return ERROR_ACCESS_DENIED;
  // An ambiguous new name is refused unless it only respells the file.
  if (to.Ambiguous && !SameEntry(from, to)) return ERROR_ACCESS_DENIED;
  std::string target = to.Host;
  std::string targetName = to.HostName;
  if (to.Exists) {
    if (!SameEntry(from, to)) return ERROR_ACCESS_DENIED;
    // A new spelling of the same name: rename in place to the name as the
    // program gave it.
    ProgramNameToHost(to.Parts.Comps.back(), targetName);
    if (targetName == from.HostName) return NO_ERROR;
    target = JoinHost(to.HostDir, targetName);
  }
  if (int32_t e = WriteCallFault(WriteCall::Rename, from.Host)) return e;
  const DirChange out = BeginDirChange(from.HostDir);
  const DirChange in = BeginDirChange(to.HostDir);
  if (RenameNoReplace(from.Host, target) != 0) {
    // On a case-insensitive host the new spelling "exists": it is the file.
    const int err = errno;
    struct stat st {};
    const bool itself = err == EEXIST && to.Exists && lstat(target.c_str(), &st) == 0 &&
                        st.st_dev == from.LStat.st_dev && st.st_ino == from.LStat.st_ino;
    if (!itself) return RenameError(err);
    if (rename(from.Host.c_str(), target.c_str()) != 0) return RenameError(errno);
  }
  EndDirChange(out, from.HostName, false);
  EndDirChange(in, targetName, true);
  // Stored bits move with the entry: its new directory is marked.
  if (uint8_t b = 0; getxattr(target.c_str(), kAttrXattr, &b, 1) == 1 && !to.HostDir.empty())
    MarkEntriesStored(to.HostDir);
  return NO_ERROR;
}

namespace {

// A rename reaches the disk with its directory: each directory the
// rename changed is synced.
int32_t SyncDirs(const std::string& A, const std::string& B) {
  for (const std::string* dir : {&A, &B}) {
    if (dir == &B && B == A) break;
    if (int32_t e = InjectedFault(FaultCall::SyncDir)) return e;
    const int fd = open(dir->empty() ? "/" : dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastOsError();
    const bool synced = fsync(fd) == 0 || errno == EINVAL;  // a file system that keeps no directory to sync
    const int32_t e = synced ? NO_ERROR : LastOsError();
    close(fd);
    if (e) return e;
  }
  return NO_ERROR;
}

}  // namespace

int32_t ReplaceFile(std::string_view Old, std::string_view New) {
  if (int32_t e = InjectedFault(FaultCall::Replace)) return e;
  Resolved from, to;
  if (int32_t e = ResolveExisting(Old, from, kForChange)) return e;
  if (int32_t e = Resolve(New, to, kForChange)) return e;
  if (!to.Exists || SameEntry(from, to)) {
    const int32_t e = MoveFile(Old, New);
    return e ? e : SyncDirs(from.HostDir, to.HostDir);
  }
  if (from.HostName.empty() || to.HostName.empty()) return ERROR_ACCESS_DENIED;
  const mode_t m = to.LStat.st_mode;
  if (S_ISDIR(m) || (!S_ISLNK(m) && ReadOnlyMode(m))) return ERROR_ACCESS_DENIED;
  const bool directory = S_ISDIR(from.LStat.st_mode);
  if (directory && to.Host.compare(0, from.Host.size() + 1, from.Host + "/") == 0) {
    return ERROR_CIRCULARITY_REQUESTED;
  }
  if (int32_t e = WriteCallFault(WriteCall::Rename, from.Host)) return e;
  const DirChange out = BeginDirChange(from.HostDir);
  const DirChange in = BeginDirChange(to.HostDir);
  int rc = 0;
  if (from.LStat.st_dev == to.LStat.st_dev && from.LStat.st_ino == to.LStat.st_ino) {
    // Two links of one file: a rename would keep both names.
    rc = unlink(from.Host.c_str());
  } else if (directory) {
    // A directory cannot be renamed over a file: the two change places in
    // one step, then the file, now under the old name, goes.
    rc = renameat2(AT_FDCWD, from.Host.c_str(), AT_FDCWD, to.Host.c_str(), RENAME_EXCHANGE);
    if (rc != 0 && errno == EINVAL) return ERROR_ACCESS_DENIED;  // the file system cannot swap
    if (rc == 0) rc = unlink(from.Host.c_str());
  } else {
    rc = rename(from.Host.c_str(), to.Host.c_str());
  }
  // (A failure leaves the index to be read again once the directory has
  // changed.)
  if (rc != 0) return RenameError(errno);
  EndDirChange(out, from.HostName, false);
  EndDirChange(in, to.HostName, true);
  // The file is New now; it takes the spelling New gives, as a file made
  // under that name would (a second rename, in place).
  std::string spelt;
  ProgramNameToHost(to.Parts.Comps.back(), spelt);
  if (spelt != to.HostName) MoveFile(New, New);
  return SyncDirs(from.HostDir, to.HostDir);
}

int32_t CreateDir(std::string_view Name) {
  if (int32_t e = InjectedFault(FaultCall::MakeDir)) return e;
  Resolved r;
  if (int32_t e = Resolve(Name, r, kForChange)) return e;
  if (r.Exists) return ERROR_ACCESS_DENIED;
  if (int32_t e = WriteCallFault(WriteCall::MakeDir, r.Host)) return e;
  const DirChange c = BeginDirChange(r.HostDir);
  if (mkdir(r.Host.c_str(), 0777) != 0) return errno == EEXIST ? ERROR_ACCESS_DENIED : LastOsError();
  EndDirChange(c, r.HostName, true);
  return NO_ERROR;
}

int32_t DeleteDir(std::string_view Name) {
  if (int32_t e = InjectedFault(FaultCall::RemoveDir)) return e;
  Resolved r;
  if (int32_t e = Resolve(Name, r, kForChange)) return e;
  if (!r.Exists) return ERROR_PATH_NOT_FOUND;
  if (r.HostName.empty()) return ERROR_ACCESS_DENIED;
  if (int32_t e = WriteCallFault(WriteCall::RemoveDir, r.Host)) return e;
  const DirChange c = BeginDirChange(r.HostDir);
  if (S_ISLNK(r.LStat.st_mode)) {
    // A link to a directory goes as the link; its target stays.
    struct stat st {};
    if (stat(r.Host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (unlink(r.Host.c_str()) != 0) return LastOsError();
  } else {
    if (!S_ISDIR(r.LStat.st_mode)) return ERROR_ACCESS_DENIED;
    if (IsCurrentDirectory(r.LStat.st_dev, r.LStat.st_ino)) return ERROR_CURRENT_DIRECTORY;
    if (rmdir(r.Host.c_str()) != 0) {
      return errno == ENOTEMPTY || errno == EEXIST ? ERROR_ACCESS_DENIED : LastOsError();
    }
  }
  EndDirChange(c, r.HostName, false);
  return NO_ERROR;
}

// ---------------------------------------------------------------- extended attributes

int32_t EnumEAs(std::string_view Name, std::vector<EaEntry>& List) {
  List.clear();
  Resolved r;
  if (int32_t e = ResolveExisting(Name, r)) return e;
  std::string names;
  for (;;) {
    const ssize_t need = listxattr(r.Host.c_str(), nullptr, 0);
    if (need < 0) return errno == ENOTSUP ? NO_ERROR : LastOsError();
    names.resize(static_cast<std::size_t>(need));
    const ssize_t got = listxattr(r.Host.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return LastOsError();
  }
  const std::string_view prefix(kUserPrefix);
  for (std::size_t i = 0; i < names.size();) {
    const std::string name(names.c_str() + i);
    i += name.size() + 1;
    if (name.compare(0, prefix.size(), prefix) != 0 || name == kAttrXattr) continue;
    const ssize_t size = getxattr(r.Host.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) continue;
    List.push_back(
        {HostEaNameToProgram(std::string_view(name).substr(prefix.size())), static_cast<uint32_t>(size)});
  }
  return NO_ERROR;
}

int32_t QueryEaListSize(std::string_view Name, uint32_t& Size) {
  Size = 0;
  std::vector<EaEntry> list;
  if (int32_t e = EnumEAs(Name, list)) return e;
  if (list.empty()) return NO_ERROR;
  // The list's length field, then per attribute: next-entry offset, flags,
  // name length, value length, name with its NUL, value; 4-byte aligned.
  uint64_t total = 4;
  for (const auto& ea : list) total += (8 + ea.Name.size() + 1 + ea.ValueSize + 3) & ~uint64_t{3};
  Size = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
  return NO_ERROR;
}

int32_t QueryEA(std::string_view Name, std::string_view EaName, std::string& Value) {
  Value.clear();
  Resolved r;
  if (int32_t e = ResolveExisting(Name, r)) return e;
  std::string host;
  if (int32_t e = EaHostName(EaName, host)) return e;
  for (;;) {
    const ssize_t need = getxattr(r.Host.c_str(), host.c_str(), nullptr, 0);
    if (need < 0) return errno == ENODATA || errno == ENOTSUP ? NO_ERROR : LastOsError();
    Value.resize(static_cast<std::size_t>(need));
    const ssize_t got = getxattr(r.Host.c_str(), host.c_str(), Value.data(), Value.size());
    if (got >= 0) {
      Value.resize(static_cast<std::size_t>(got));
      return NO_ERROR;
    }
    if (errno != ERANGE) {
      Value.clear();
      return LastOsError();
    }
  }
}

int32_t SetEA(std::string_view Name, std::string_view EaName, std::string_view Value) {
  Resolved r;
  if (int32_t e = ResolveExisting(Name, r, kForChange)) return e;
  std::string host;
  if (int32_t e = EaHostName(EaName, host)) return e;
  if (Value.size() > kMaxEaValue) return ERROR_EAS_DIDNT_FIT;
  struct stat st {};
  if (stat(r.Host.c_str(), &st) != 0) return LastOsError();
  if (ReadOnlyMode(st.st_mode)) return ERROR_ACCESS_DENIED;
  if (int32_t e = WriteCallFault(WriteCall::EaSet, r.Host)) return e;
  if (Value.empty()) {
    if (removexattr(r.Host.c_str(), host.c_str()) != 0 && errno != ENODATA && errno != ENOTSUP)
      return LastOsError();
    return NO_ERROR;
  }
  if (setxattr(r.Host.c_str(), host.c_str(), Value.data(), Value.size(), 0) == 0) return NO_ERROR;
  switch (errno) {
    case ENOTSUP:
    case EPERM:
      return ERROR_EAS_NOT_SUPPORTED;
    case E2BIG:
    case ENOSPC:
    case ERANGE:
      return ERROR_EAS_DIDNT_FIT;
    default:
      return LastOsError();
  }
}

}  // namespace qor::os
