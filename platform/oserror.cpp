#include "platform/oserror.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/cp866.h"

namespace qor::os {
namespace {

struct ErrnoCode {
  int Errno;
  int32_t Code;
};

// Every errno the program tells apart, and its OS/2 number; one errno per
// line, the first of a number being the one its text is taken from.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EROFS, ERROR_WRITE_PROTECT},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EINTR, ERROR_INTERRUPT},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ENXIO, ERROR_NOT_READY},
    {ENODEV, ERROR_NOT_READY},
    {ENOMEDIUM, ERROR_NOT_READY},
    {EIO, ERROR_GEN_FAILURE},
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {EILSEQ, ERROR_INVALID_NAME},
    {EMLINK, ERROR_CANNOT_MAKE},
    {ESTALE, ERROR_BAD_NETPATH},
    {ENETDOWN, ERROR_BAD_NETPATH},
    {ENETUNREACH, ERROR_BAD_NETPATH},
    {EHOSTDOWN, ERROR_BAD_NETPATH},
    {EHOSTUNREACH, ERROR_BAD_NETPATH},
    {ECONNREFUSED, ERROR_BAD_NETPATH},
    {E2BIG, ERROR_BUFFER_OVERFLOW},
    {ETIMEDOUT, ERROR_TIMEOUT},
};

// The errno the last failure of this thread was mapped from.
thread_local int gLastErrno = 0;

// Text in the locale's character set as UTF-8 (ASCII and UTF-8 pass as
// they are; a text iconv cannot convert is taken as it stands).
std::string LocaleToUtf8(const std::string& Text) {
  const char* set = nl_langinfo(CODESET);
  if (!set || !*set || std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "ANSI_X3.4-1968") == 0) return Text;
  iconv_t cd = iconv_open("UTF-8", set);
  if (cd == reinterpret_cast<iconv_t>(-1)) return Text;
  std::string out(Text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(Text.data());
  std::size_t inLeft = Text.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return Text;
  out.resize(out.size() - outLeft);
  return out;
}

int32_t CodeOf(int Errno) {
  for (const ErrnoCode& e : kErrnoCodes)
    if (e.Errno == Errno) return e.Code;
  return ERROR_GEN_FAILURE;
}

}  // namespace

int32_t OsErrorFromErrno(int Errno) {
  if (Errno == 0) return NO_ERROR;
  gLastErrno = Errno;
  return CodeOf(Errno);
}

int32_t LastOsError() { return OsErrorFromErrno(errno); }

int LastMappedErrno() { return gLastErrno; }

int ErrnoOfOsError(int32_t Code) {
  if (Code == NO_ERROR) return 0;
  if (gLastErrno != 0 && CodeOf(gLastErrno) == Code) return gLastErrno;
  for (const ErrnoCode& e : kErrnoCodes)
    if (e.Code == Code) return e.Errno;
  return 0;
}

std::string OsErrorText(int32_t Code) {
  const int e = ErrnoOfOsError(Code);
  if (e == 0) return {};
  char buf[256];
  // The GNU form answers its text, in buf or elsewhere.
  const char* text = strerror_r(e, buf, sizeof buf);
  return Utf8ToCp866(LocaleToUtf8(text ? text : ""));
}

}  // namespace qor::os
