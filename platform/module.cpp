#include "platform/module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/internal/fsresolve.h"
#include "platform/oserror.h"

namespace qor::os {

int32_t LoadModule(std::string_view Name, ModuleHandle& Module) {
  Module = nullptr;
  fsimpl::Resolved r;
  if (int32_t e = fsimpl::Resolve(Name, r)) return e;
  if (!r.Exists) return ERROR_FILE_NOT_FOUND;
  // The check and the load see one file: it is opened once, checked through
  // its descriptor and loaded by that descriptor, so nobody can put another
  // file in its place between the two.
  const int fd = open(r.Host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return LastOsError();
  struct stat st {};
  int32_t result = NO_ERROR;
  if (fstat(fd, &st) != 0) {
    result = LastOsError();
  } else if (!fsimpl::TrustedFileStatus(st)) {
    result = ERROR_ACCESS_DENIED;
  } else {
    // The loader knows a library by the name it was loaded by, and a
    // descriptor's number comes again: each load names its descriptor its
    // own way ("/proc/self/./fd/N", ...). The same file loaded again is
    // still found by its identity.
    static int loads = 0;
    std::string byFd = "/proc/self/";
    for (int i = 0; i < loads; ++i) byFd += "./";
    byFd += "fd/" + std::to_string(fd);
    ++loads;
    Module = dlopen(byFd.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Module) result = ERROR_BAD_FORMAT;
  }
  close(fd);
  return result;
}

int32_t QueryProcAddr(ModuleHandle Module, std::string_view Name, void*& Proc) {
  Proc = nullptr;
  if (!Module) return ERROR_INVALID_HANDLE;
  dlerror();
  Proc = dlsym(Module, std::string(Name).c_str());
  return Proc ? NO_ERROR : ERROR_PROC_NOT_FOUND;
}

}  // namespace qor::os
