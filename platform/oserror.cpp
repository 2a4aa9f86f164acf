#include "platform/oserror.h"

#include <cerrno>

namespace qor::os {

int32_t OsErrorFromErrno(int Errno) {
  switch (Errno) {
    case 0: return NO_ERROR;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EINTR: return ERROR_INTERRUPT;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case ENXIO:
    case ENODEV: return ERROR_NOT_READY;
    case EIO: return ERROR_GEN_FAILURE;
    case ESPIPE: return ERROR_SEEK_ON_DEVICE;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case ENOMEDIUM: return ERROR_NOT_READY;
    case EILSEQ: return ERROR_INVALID_NAME;
    case EMLINK: return ERROR_CANNOT_MAKE;
    case ESTALE:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ECONNREFUSED: return ERROR_BAD_NETPATH;
    case E2BIG: return ERROR_BUFFER_OVERFLOW;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    default: return ERROR_GEN_FAILURE;
  }
}

int32_t LastOsError() { return OsErrorFromErrno(errno); }

}  // namespace qor::os
