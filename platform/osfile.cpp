/*
 * Turns program file names into descriptors and carries out reads, writes, seeks, locks and size
 * changes on them, with results given as OS/2 numbers. A name goes through fsimpl::Resolve first;
 * the openers that may write then share OpenResolved, while OpenTrustedFile opens and checks by
 * itself. Openers set Handle to kNoHandle at the start, so a failed open leaves no stale
 * descriptor with the caller. Fault hooks run ahead of many system calls and can answer an error
 * in their place.
 */
#include "platform/osfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/internal/faults.h"
#include "platform/internal/fsresolve.h"
#include "platform/oserror.h"

namespace qor::os {

// HostPath is assigned only on success. Whether the file exists is not tested, so a name for a
// file yet to be made succeeds too.
int32_t ResolveHostPath(std::string_view Name, std::string& HostPath) {
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Name, r)) return e;
  HostPath = r.Host;
  return NO_ERROR;
}

namespace {

// Opens the host file of R, noting a newly made name in its directory's
// index.
int32_t OpenResolved(const fsimpl::Resolved& R, int Flags, mode_t Perm, FileHandle& Handle) {
  // Must come before open, which may add the name to the directory; the matching EndDirChange runs
  // only when the name was absent at resolve time and the open succeeded.
  const fsimpl::DirChange c = fsimpl::BeginDirChange(R.HostDir);
  const int fd = open(R.Host.c_str(), Flags, Perm);
  if (fd < 0) return errno == EEXIST ? ERROR_FILE_EXISTS : LastOsError();
  if (!R.Exists) fsimpl::EndDirChange(c, R.HostName, true);
  struct stat st{};
  // Checks the descriptor itself, because the file behind the name may have changed since the
  // caller looked at it.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ERROR_ACCESS_DENIED;
  }
  // O_NONBLOCK served only to keep open from waiting; it is cleared so that later I/O on the
  // handle behaves normally.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Handle = fd;
  return NO_ERROR;
}

}  // namespace

int32_t OpenFile(std::string_view Name, uint16_t Mode, FileHandle& Handle) {
  Handle = kNoHandle;
  if (int32_t e = InjectedFault(FaultCall::Open)) return e;
  // Only the access bits are kept: 0x3D40 gives 0, a plain read. 0x3C00 gives 0 as well although
  // it writes, which is why the tests for writing below ask for create || access != 0.
  const int access = Mode & 0x07;
  const bool create = (Mode & 0xFF00) == 0x3C00;
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Name, r, create || access != 0 ? unsigned{fsimpl::kForChange} : 0u)) return e;
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (create) {
    // O_TRUNC is left out on purpose: the file is emptied by ftruncate further down, once
    // OpenResolved has found the opened descriptor to be a regular file.
    flags |= O_RDWR | O_CREAT;
  } else if (access == 0) {
    flags |= O_RDONLY;
  } else if (access == 1) {
    flags |= O_WRONLY;
  } else if (access == 2) {
    flags |= O_RDWR;
  } else {
    // Access codes 3 to 7 end here, for example 0x3D03.
    return ERROR_INVALID_ACCESS;
  }
  if (r.HostName.empty()) return ERROR_ACCESS_DENIED;  // a drive root
  if (create || access != 0)
    if (int32_t e = WriteCallFault(WriteCall::Create, r.Host)) return e;
  if (r.Exists) {
    // Only regular files open as files (nothing blocks on a FIFO or wakes a
    // device), and a read-only one stays read-only for the super-user too.
    struct stat st{};
    if (stat(r.Host.c_str(), &st) != 0) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
    if ((create || access != 0) && fsimpl::ReadOnlyMode(st.st_mode)) return ERROR_ACCESS_DENIED;
  } else if (!create) {
    return ERROR_FILE_NOT_FOUND;
  }
  if (int32_t e = OpenResolved(r, flags, 0666, Handle)) return e;
  // A file that cannot be emptied is not handed out. The error is taken before close, which could
  // change errno.
  if (create && ftruncate(Handle, 0) != 0) {
    const int32_t e = LastOsError();
    close(Handle);
    Handle = kNoHandle;
    return e;
  }
  return NO_ERROR;
}

int32_t CreateNewFile(std::string_view Name, FileHandle& Handle, bool OwnerOnly) {
  Handle = kNoHandle;
  if (int32_t e = InjectedFault(FaultCall::Open)) return e;
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Name, r, fsimpl::kForChange)) return e;
  if (r.Exists) return ERROR_FILE_EXISTS;
  if (r.HostName.empty()) return ERROR_ACCESS_DENIED;
  if (int32_t e = WriteCallFault(WriteCall::Create, r.Host)) return e;
  // O_EXCL makes the kernel refuse a name that appeared after the Exists test above, so an
  // existing file is never opened here; that case comes back as ERROR_FILE_EXISTS.
  return OpenResolved(r, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, OwnerOnly ? 0600 : 0666,
                      Handle);
}

int32_t TakePermissionsOf(std::string_view Model, FileHandle Handle) {
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Model, r)) return e;
  if (!r.Exists) return NO_ERROR;
  struct stat st {};
  if (stat(r.Host.c_str(), &st) != 0) return LastOsError();
  // A model of mode 0444 gives 0644, and one of 04755 gives 0755. Unlike the mode passed to open,
  // fchmod is not reduced by the umask.
  return fchmod(Handle, (st.st_mode & 0777) | S_IWUSR) == 0 ? NO_ERROR : LastOsError();
}

int32_t QueryFileSharing(std::string_view Name, FileSharing& Info) {
  Info = FileSharing();
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Name, r)) return e;
  if (!r.Exists) return ERROR_FILE_NOT_FOUND;
  struct stat st {};
  if (stat(r.Host.c_str(), &st) != 0) return LastOsError();
  Info.Links = static_cast<uint32_t>(st.st_nlink);
  // Compares the effective user, the one whose rights count when ownership is changed.
  Info.OwnerKept = st.st_uid == geteuid() || geteuid() == 0;
  return NO_ERROR;
}

int32_t TakeOwnerOf(std::string_view Model, FileHandle Handle) {
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Model, r)) return e;
  if (!r.Exists) return NO_ERROR;
  struct stat st {};
  if (stat(r.Host.c_str(), &st) != 0) return LastOsError();
  // Both ids are tried in one call, which fails as a whole if either is not permitted.
  if (fchown(Handle, st.st_uid, st.st_gid) == 0) return NO_ERROR;
  const int32_t e = LastOsError();
  // The group alone is what a user who is its member may give.
  fchown(Handle, static_cast<uid_t>(-1), st.st_gid);
  // The first failure is reported even if the group was then set, so an error here means that the
  // owner was not taken over.
  return e;
}

int32_t OpenTrustedFile(std::string_view Name, FileHandle& Handle) {
  Handle = kNoHandle;
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Name, r)) return e;
  if (!r.Exists) return ERROR_FILE_NOT_FOUND;
  if (r.HostName.empty()) return ERROR_ACCESS_DENIED;
  const int fd = open(r.Host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // With O_NOFOLLOW a link as the last component fails with ELOOP, which the errno table would
  // turn into ERROR_PATH_NOT_FOUND.
  if (fd < 0) return errno == ELOOP ? ERROR_ACCESS_DENIED : LastOsError();
  struct stat st{};
  if (fstat(fd, &st) != 0 || !fsimpl::TrustedFileStatus(st)) {
    close(fd);
    return ERROR_ACCESS_DENIED;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Handle = fd;
  return NO_ERROR;
}

int32_t CreateFileNoLink(std::string_view Name, FileHandle& Handle) {
  Handle = kNoHandle;
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Name, r, fsimpl::kForChange)) return e;
  if (r.HostName.empty()) return ERROR_ACCESS_DENIED;
  if (r.Exists && (!S_ISREG(r.LStat.st_mode) || fsimpl::ReadOnlyMode(r.LStat.st_mode))) return ERROR_ACCESS_DENIED;
  if (int32_t e = WriteCallFault(WriteCall::Create, r.Host)) return e;
  if (int32_t e = OpenResolved(r, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666, Handle))
    return e == ERROR_FILE_EXISTS ? ERROR_ACCESS_DENIED : e;
  // Emptied only after the open and its regular-file check, as in OpenFile.
  if (ftruncate(Handle, 0) != 0) {
    const int32_t e = LastOsError();
    close(Handle);
    Handle = kNoHandle;
    return e;
  }
  return NO_ERROR;
}

int32_t CloseFile(FileHandle Handle) {
  if (Handle < 0) return ERROR_INVALID_HANDLE;
  // The descriptor is closed even when a fault is reported, so the caller must not use or close
  // the handle again after an error.
  if (int32_t e = CloseFault(Handle)) {
    close(Handle);
    return e;
  }
  return close(Handle) == 0 ? NO_ERROR : LastOsError();
}

int32_t FlushFile(FileHandle Handle) {
  if (Handle < 0) return ERROR_INVALID_HANDLE;
  if (int32_t e = InjectedFault(FaultCall::Flush)) return e;
  bool halfOnly = false;
  if (int32_t e = HandleWriteFault(WriteCall::Sync, Handle, -1, -1, halfOnly)) return e;
  return fsync(Handle) == 0 ? NO_ERROR : LastOsError();
}

bool FileIsUsersOwn(FileHandle Handle) {
  struct stat st {};
  // The owner comparison comes on top of TrustedFileStatus and narrows the answer to the effective
  // user. A bad handle or a failed fstat gives false.
  return Handle >= 0 && fstat(Handle, &st) == 0 && fsimpl::TrustedFileStatus(st) && st.st_uid == geteuid();
}

int32_t ReadFile(FileHandle Handle, void* Buf, std::size_t Count, std::size_t& Done) {
  Done = 0;
  if (int32_t e = InjectedFault(FaultCall::Read)) return e;
  auto* p = static_cast<char*>(Buf);
  // Short reads are continued and interrupted ones repeated. End of file is no error: asking for
  // 10 bytes with 6 left gives NO_ERROR and Done 6. After a failure Done still counts the bytes
  // that arrived before it.
  while (Done < Count) {
    const ssize_t n = read(Handle, p + Done, Count - Done);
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

int32_t WriteFile(FileHandle Handle, const void* Buf, std::size_t Count, std::size_t& Done) {
  Done = 0;
  if (int32_t e = InjectedFault(FaultCall::Write)) return e;
  // The extra lseek for the current position is spent only while writes are watched.
  if (detail::gWritesWatched) {
    bool halfOnly = false;
    if (int32_t e = HandleWriteFault(WriteCall::Write, Handle, lseek(Handle, 0, SEEK_CUR), static_cast<int64_t>(Count),
                                     halfOnly))
      return e;
    // A halved write still ends in NO_ERROR: with Count 7, 3 bytes are written and Done is 3.
    // Callers therefore have to compare Done with what they asked for.
    if (halfOnly) Count /= 2;
  }
  const auto* p = static_cast<const char*>(Buf);
  while (Done < Count) {
    const ssize_t n = write(Handle, p + Done, Count - Done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastOsError();
    }
    if (n == 0) break;
    Done += static_cast<std::size_t>(n);
  }
  return NO_ERROR;
}

int32_t SeekFile(FileHandle Handle, int64_t Pos) {
  // Caught here because lseek would fail with EINVAL, which maps to ERROR_INVALID_PARAMETER.
  // Positions beyond the end are accepted.
  if (Pos < 0) return ERROR_NEGATIVE_SEEK;
  return lseek(Handle, Pos, SEEK_SET) < 0 ? LastOsError() : NO_ERROR;
}

int32_t FilePosition(FileHandle Handle, int64_t& Pos) {
  const off_t p = lseek(Handle, 0, SEEK_CUR);
  if (p < 0) return LastOsError();
  Pos = p;
  return NO_ERROR;
}

int32_t FileSize(FileHandle Handle, int64_t& Size) {
  struct stat st{};
  if (fstat(Handle, &st) != 0) return LastOsError();
  Size = st.st_size;
  return NO_ERROR;
}

int32_t LockWholeFile(FileHandle Handle) {
  if (Handle < 0) return ERROR_INVALID_HANDLE;
  struct flock lock {};
  // The fields left at zero matter: start 0 with length 0 covers the file to its end however far
  // it grows, and this kind of lock requires l_pid to be 0.
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // An open-file-description lock belongs to the handle, so a second
  // handle of the same process meets it too.
  if (fcntl(Handle, F_OFD_SETLK, &lock) == 0) return NO_ERROR;
  // F_OFD_SETLK does not wait for the holder. EACCES is named here because the table would make it
  // ERROR_ACCESS_DENIED.
  return errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION : LastOsError();
}

int32_t SetFileSize(FileHandle Handle, int64_t Size) {
  bool halfOnly = false;
  if (int32_t e = HandleWriteFault(WriteCall::Truncate, Handle, Size, -1, halfOnly)) return e;
  // Growing the file fills the new part with zero bytes.
  return ftruncate(Handle, Size) == 0 ? NO_ERROR : LastOsError();
}

}  // namespace qor::os
