// OS/2 error numbers as the program reports them, and their mapping from
// POSIX errno values. Every POSIX failure that reaches the rest of the
// program goes through OsErrorFromErrno.
#pragma once

#include <cstdint>
#include <string>

namespace qor::os {

enum : int32_t {
  NO_ERROR = 0,
  ERROR_INVALID_FUNCTION = 1,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_INVALID_ACCESS = 12,
  ERROR_INVALID_DATA = 13,
  ERROR_INVALID_DRIVE = 15,
  ERROR_CURRENT_DIRECTORY = 16,
  ERROR_NOT_SAME_DEVICE = 17,
  ERROR_NO_MORE_FILES = 18,
  ERROR_WRITE_PROTECT = 19,
  ERROR_NOT_READY = 21,
  ERROR_CRC = 23,
  ERROR_SEEK = 25,
  ERROR_WRITE_FAULT = 29,
  ERROR_READ_FAULT = 30,
  ERROR_GEN_FAILURE = 31,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_LOCK_VIOLATION = 33,
  ERROR_HANDLE_EOF = 38,
  ERROR_HANDLE_DISK_FULL = 39,
  ERROR_NOT_SUPPORTED = 50,
  ERROR_BAD_NETPATH = 53,
  ERROR_NETWORK_ACCESS_DENIED = 65,
  ERROR_FILE_EXISTS = 80,
  ERROR_CANNOT_MAKE = 82,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_INTERRUPT = 95,
  ERROR_DEVICE_IN_USE = 99,
  ERROR_DRIVE_LOCKED = 108,
  ERROR_BROKEN_PIPE = 109,
  ERROR_OPEN_FAILED = 110,
  ERROR_BUFFER_OVERFLOW = 111,
  ERROR_DISK_FULL = 112,
  ERROR_NO_MORE_SEARCH_HANDLES = 113,
  ERROR_INVALID_NAME = 123,
  ERROR_INVALID_LEVEL = 124,
  ERROR_DIR_NOT_EMPTY = 145,
  ERROR_PATH_BUSY = 148,
  ERROR_DIRECTORY = 267,
  ERROR_FILENAME_EXCED_RANGE = 206,
  ERROR_META_EXPANSION_TOO_LONG = 208,
  ERROR_CIRCULARITY_REQUESTED = 250,
  ERROR_INVALID_EA_NAME = 254,
  ERROR_EA_LIST_INCONSISTENT = 255,
  ERROR_EAS_DIDNT_FIT = 275,
  ERROR_EAS_NOT_SUPPORTED = 282,
  ERROR_NEGATIVE_SEEK = 131,
  ERROR_SEEK_ON_DEVICE = 132,
  ERROR_BAD_FORMAT = 11,
  ERROR_PROC_NOT_FOUND = 182,
  ERROR_TIMEOUT = 640,
};

// The OS/2 error number for a POSIX errno value (an errno the table does
// not name is 31, a general failure). The errno of every failure mapped is
// kept per thread, for the failure's text.
int32_t OsErrorFromErrno(int Errno);

// OsErrorFromErrno(errno).
int32_t LastOsError();

// The errno the last failure of this thread was mapped from; 0 before any.
int LastMappedErrno();
// The errno behind Code: the one mapped last when it gives Code, else the
// first errno the table maps to Code; 0 when none does.
int ErrnoOfOsError(int32_t Code);
// The system's text of that errno (strerror, from the locale's character
// set into code page 866); empty when Code has no errno.
std::string OsErrorText(int32_t Code);

}  // namespace qor::os
