#include "platform/osfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp866.h"
#include "platform/oserror.h"

namespace qor::os {

int32_t ResolveHostPath(std::string_view Name, std::string& HostPath) {
  if (Name.empty()) return ERROR_FILE_NOT_FOUND;
  // The system would cut the name at a zero byte and reach another file.
  if (Name.find('\0') != std::string_view::npos) return ERROR_INVALID_NAME;
  HostPath = Cp866ToUtf8(Name);
  return NO_ERROR;
}

namespace {

// A missing file answers 2, a missing directory on its way 3.
int32_t NotFoundError(const std::string& Path) {
  const std::size_t slash = Path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat st{};
  const std::string dir = Path.substr(0, slash);
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

}  // namespace

int32_t OpenFile(std::string_view Name, uint16_t Mode, FileHandle& Handle) {
  Handle = kNoHandle;
  std::string path;
  if (int32_t e = ResolveHostPath(Name, path)) return e;
  const int access = Mode & 0x07;
  const bool create = (Mode & 0xFF00) == 0x3C00;
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (create) {
    flags |= O_RDWR | O_CREAT;
  } else if (access == 0) {
    flags |= O_RDONLY;
  } else if (access == 1) {
    flags |= O_WRONLY;
  } else if (access == 2) {
    flags |= O_RDWR;
  } else {
    return ERROR_INVALID_ACCESS;
  }
  const bool writing = create || access != 0;
  // Only regular files are opened (a device may act on being opened); a
  // read-only file (no write permission bits) stays read-only for root.
  struct stat before{};
  if (stat(path.c_str(), &before) == 0) {
    if (!S_ISREG(before.st_mode)) return ERROR_ACCESS_DENIED;
    if (writing && (before.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return ERROR_ACCESS_DENIED;
  }
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return errno == ENOENT ? NotFoundError(path) : LastOsError();
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ERROR_ACCESS_DENIED;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (create && st.st_size != 0 && ftruncate(fd, 0) != 0) {
    const int32_t e = LastOsError();
    close(fd);
    return e;
  }
  Handle = fd;
  return NO_ERROR;
}

int32_t CloseFile(FileHandle Handle) {
  if (Handle < 0) return ERROR_INVALID_HANDLE;
  return close(Handle) == 0 ? NO_ERROR : LastOsError();
}

int32_t ReadFile(FileHandle Handle, void* Buf, std::size_t Count, std::size_t& Done) {
  Done = 0;
  auto* p = static_cast<char*>(Buf);
  while (Done < Count) {
    const ssize_t n = read(Handle, p + Done, Count - Done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastOsError();
    }
    if (n == 0) break;
    Done += static_cast<std::size_t>(n);
  }
  return NO_ERROR;
}

int32_t WriteFile(FileHandle Handle, const void* Buf, std::size_t Count, std::size_t& Done) {
  Done = 0;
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

int32_t SetFileSize(FileHandle Handle, int64_t Size) {
  return ftruncate(Handle, Size) == 0 ? NO_ERROR : LastOsError();
}

}  // namespace qor::os
