/*
 * Bridges copying and moving code to the Linux calls it needs. Functions that take a name first
 * turn it into a host path through the resolver; the others work on a handle the caller has opened
 * and keeps open. Steps that change or sync something ask a fault check first, and a nonzero
 * answer from it is returned in place of the real call. Metadata can travel in two ways:
 * QueryHandleIdentity followed by SetHandleModeTimes, or CopyHandleMeta in one go when user
 * attributes must come along.
 */
#include "platform/copyfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/internal/faults.h"
#include "platform/internal/fsresolve.h"
#include "platform/internal/fsstat.h"
#include "platform/oserror.h"

namespace qor::os {

namespace {

// Widened to 64 bits before the multiplication: 2 s and 5 ns give 2000000005.
int64_t Nanos(const timespec& T) { return static_cast<int64_t>(T.tv_sec) * 1000000000 + T.tv_nsec; }

}  // namespace

// Info is reset before anything can fail, so a missing name leaves no values from an earlier
// query.
int32_t QueryEntry(std::string_view Name, EntryInfo& Info) {
  Info = EntryInfo();
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Name, r)) return e;
  if (!r.Exists) return ERROR_FILE_NOT_FOUND;
  // LStat describes the entry itself, so a link shows its own inode, size and time, not its
  // target's.
  const struct stat& st = r.LStat;
  Info.Id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  Info.Size = st.st_size;
  Info.MTimeNs = Nanos(st.st_mtim);
  if (S_ISLNK(st.st_mode)) {
    Info.Kind = EntryKind::Link;
    // A link's size is normally the length of its text, but some file systems report 0, hence the
    // 255 to fall back on. A size of 11 gives a buffer of 12.
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(r.Host.c_str(), buf.data(), buf.size());
    if (n < 0) return LastOsError();
    // readlink writes no terminating zero, so the length must come from its result.
    Info.LinkText.assign(buf.data(), static_cast<std::size_t>(n));
  } else if (S_ISDIR(st.st_mode)) {
    Info.Kind = EntryKind::Directory;
  } else if (S_ISREG(st.st_mode)) {
    Info.Kind = EntryKind::File;
  } else {
    Info.Kind = EntryKind::Special;
  }
  return NO_ERROR;
}

int32_t MakeSymLink(std::string_view Name, std::string_view Text) {
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Name, r, fsimpl::kForChange)) return e;
  if (r.Exists || r.HostName.empty()) return ERROR_ACCESS_DENIED;
  if (int32_t e = WriteCallFault(WriteCall::Create, r.Host)) return e;
  // Must come before the link is made; EndDirChange takes its result with the new name, and only
  // once symlink has succeeded.
  const fsimpl::DirChange c = fsimpl::BeginDirChange(r.HostDir);
  // symlink never replaces an entry, so a name that appeared after the check above still ends in
  // the same error 5.
  if (symlink(std::string(Text).c_str(), r.Host.c_str()) != 0)
    return errno == EEXIST ? ERROR_ACCESS_DENIED : LastOsError();
  fsimpl::EndDirChange(c, r.HostName, true);
  return NO_ERROR;
}

int32_t QueryHandleIdentity(FileHandle Handle, HandleIdentity& Info) {
  struct stat st {};
  if (fstat(Handle, &st) != 0) return LastOsError();
  Info.Id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  Info.Size = st.st_size;
  Info.MTimeNs = Nanos(st.st_mtim);
  Info.ATimeNs = Nanos(st.st_atim);
  // Set-id and sticky bits are kept here; SetHandleModeTimes masks them off when the mode is
  // applied.
  Info.Mode = st.st_mode & 07777;
  Info.UserEas = false;
  char names[1024];
  const ssize_t n = flistxattr(Handle, names, sizeof names);
  if (n < 0) {
    Info.UserEas = errno == ERANGE;  // a long list: taken to hold some
  } else {
    // The list is a run of zero-terminated names, so each step is the name's length plus one:
    // after "user.a" the next name starts 7 bytes on.
    for (ssize_t i = 0; i < n;) {
      const char* name = names + i;
      i += static_cast<ssize_t>(std::strlen(name)) + 1;
      if (std::strncmp(name, "user.", 5) == 0 && std::strcmp(name, fsimpl::kAttrXattr) != 0) Info.UserEas = true;
    }
  }
  return NO_ERROR;
}

int32_t SetHandleModeTimes(FileHandle To, uint32_t Mode, int64_t ATimeNs, int64_t MTimeNs, bool AddWrite) {
  bool halfOnly = false;
  if (int32_t e = HandleWriteFault(WriteCall::Attr, To, -1, -1, halfOnly)) return e;
  mode_t mode = Mode & 0777;
  if (AddWrite) mode |= S_IWUSR;
  if (fchmod(To, mode) != 0) return LastOsError();
  // Splits the nanoseconds back into seconds and remainder: 1500000000 becomes 1 s and 500000000
  // ns.
  const timespec times[2] = {{static_cast<time_t>(ATimeNs / 1000000000), static_cast<long>(ATimeNs % 1000000000)},
                             {static_cast<time_t>(MTimeNs / 1000000000), static_cast<long>(MTimeNs % 1000000000)}};
  return futimens(To, times) == 0 ? NO_ERROR : LastOsError();
}

int32_t DataSync(FileHandle Handle) {
  bool halfOnly = false;
  if (int32_t e = HandleWriteFault(WriteCall::Sync, Handle, -1, -1, halfOnly)) return e;
  // EINVAL means the descriptor is of a kind that cannot be synced, which counts as done.
  return fdatasync(Handle) == 0 || errno == EINVAL ? NO_ERROR : LastOsError();
}

int32_t SyncDirectoryOf(std::string_view Name) {
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Name, r)) return e;
  const std::string dir = r.HostDir.empty() ? fsimpl::DriveRoot(r.Parts.Drive) : r.HostDir;
  if (int32_t e = WriteCallFault(WriteCall::Sync, dir)) return e;
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastOsError();
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  // The error is taken before close, which may change errno itself.
  const int32_t e = synced ? NO_ERROR : LastOsError();
  close(fd);
  return e;
}

int32_t CopyHandleMeta(FileHandle From, FileHandle To, bool AddWrite) {
  bool halfOnly = false;
  if (int32_t e = HandleWriteFault(WriteCall::Attr, To, -1, -1, halfOnly)) return e;
  struct stat st {};
  if (fstat(From, &st) != 0) return LastOsError();
  // User attributes first: the file is still writable for them.
  const ssize_t n = flistxattr(From, nullptr, 0);
  if (n > 0) {
    std::vector<char> names(static_cast<std::size_t>(n));
    const ssize_t got = flistxattr(From, names.data(), names.size());
    for (ssize_t i = 0; i < got;) {
      const char* name = names.data() + i;
      i += static_cast<ssize_t>(std::strlen(name)) + 1;
      if (std::strncmp(name, "user.", 5) != 0 || std::strcmp(name, fsimpl::kAttrXattr) == 0) continue;
      const ssize_t size = fgetxattr(From, name, nullptr, 0);
      // An attribute that can no longer be read is passed over instead of failing the whole copy.
      if (size < 0) continue;
      std::vector<char> value(static_cast<std::size_t>(size));
      if (fgetxattr(From, name, value.data(), value.size()) != size) continue;
      // A target without support for user attributes is accepted; another error, such as a full
      // disk, ends the call before mode and times are set.
      if (fsetxattr(To, name, value.data(), value.size(), 0) != 0 && errno != ENOTSUP) return LastOsError();
    }
  }
  mode_t mode = st.st_mode & 0777;
  if (AddWrite) mode |= S_IWUSR;
  if (fchmod(To, mode) != 0) return LastOsError();
  const timespec times[2] = {st.st_atim, st.st_mtim};
  return futimens(To, times) == 0 ? NO_ERROR : LastOsError();
}

int32_t CopyRange(FileHandle From, FileHandle To, std::size_t Count, std::size_t& Done) {
  Done = 0;
  bool halfOnly = false;
  // The lseek for the current offset is spent only while writes are watched.
  if (detail::gWritesWatched) {
    if (int32_t e = HandleWriteFault(WriteCall::Write, To, lseek(To, 0, SEEK_CUR), static_cast<int64_t>(Count),
                                     halfOnly))
      return e;
    // A simulated short write: 4096 becomes 2048, and the call still returns NO_ERROR with Done
    // below what was asked.
    if (halfOnly) Count /= 2;
  }
  while (Done < Count) {
    // Null offsets make the kernel use and advance both file positions, so a following call
    // carries on where this one stopped.
    const ssize_t n = copy_file_range(From, nullptr, To, nullptr, Count - Done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The caller may fall back to reading and writing only while nothing has moved. After a
      // partial copy the same errors are reported as real ones, and Done tells how far it got.
      if (Done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
        return ERROR_NOT_SUPPORTED;
      return LastOsError();
    }
    // The source has ended: success with Done smaller than Count.
    if (n == 0) break;
    Done += static_cast<std::size_t>(n);
  }
  return NO_ERROR;
}

int32_t ReadFromDisk(FileHandle Handle, void* Buf, std::size_t Count, int64_t Pos, std::size_t& Done) {
  Done = 0;
  // The kernel drops only pages already written back, so freshly written data needs DataSync
  // first.
  posix_fadvise(Handle, Pos, static_cast<off_t>(Count), POSIX_FADV_DONTNEED);
  auto* p = static_cast<char*>(Buf);
  while (Done < Count) {
    const ssize_t n = pread(Handle, p + Done, Count - Done, Pos + static_cast<off_t>(Done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastOsError();
    }
    if (n == 0) break;
    Done += static_cast<std::size_t>(n);
  }
  ReadBackFault(Handle, Buf, Done);
  return NO_ERROR;
}

// Cuts components off the end until realpath accepts what is left, then joins them on again. With
// /data a link to /mnt/d and "new" missing, /data/new/a.txt is cut to /data, rest becomes
// "new/a.txt", and the answer is /mnt/d/new/a.txt.
int32_t QueryRealHostPath(std::string_view Name, std::string& Host) {
  std::string host;
  if (int32_t e = ResolveHostPath(Name, host)) return e;
  std::string rest;
  for (;;) {
    if (char* real = realpath(host.c_str(), nullptr)) {
      Host = real;
      std::free(real);
      if (!rest.empty()) Host = fsimpl::JoinHost(Host, rest);
      return NO_ERROR;
    }
    const std::size_t cut = host.find_last_of('/');
    if (cut == std::string::npos || cut == 0) return LastOsError();
    rest = rest.empty() ? host.substr(cut + 1) : host.substr(cut + 1) + "/" + rest;
    host.resize(cut);
  }
}

// A name that cannot be resolved or queried counts as not optical.
bool OnOpticalFileSystem(std::string_view Name) {
  std::string host;
  if (ResolveHostPath(Name, host) != NO_ERROR) return false;
  struct statfs fs {};
  if (statfs(host.c_str(), &fs) != 0) return false;
  constexpr long kIso9660 = 0x9660;
  constexpr long kUdf = 0x15013346;
  return fs.f_type == kIso9660 || fs.f_type == kUdf;
}

}  // namespace qor::os
