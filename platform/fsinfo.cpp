// The program's own directories: home, temporary and the search path.
#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/internal/fsnames.h"
#include "platform/internal/fsresolve.h"
#include "platform/oserror.h"

namespace qor::os {

using namespace fsimpl;

namespace {

// mkdir -p; directories it creates get mode 0700.
int32_t MakeDirs(const std::string& Host) {
  for (std::size_t j = Host.find('/', 1);; j = Host.find('/', j + 1)) {
    const std::string part = Host.substr(0, j);
    if (!IsHostDirectory(part) && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return LastOsError();
    if (j == std::string::npos) break;
  }
  return IsHostDirectory(Host) ? NO_ERROR : ERROR_PATH_NOT_FOUND;
}

int32_t HomeHost(std::string& Host) {
  const std::string qor = GetEnv("QOR");
  if (!qor.empty()) {
    if (qor.size() >= 2 && qor[1] == ':') {
      // A program path: made directory by directory, as the names resolve.
      PathParts p;
      if (int32_t e = ExpandPath(qor, 0, p)) return e;
      PathParts sub{p.Drive, {}};
      Resolved r;
      if (int32_t e = ResolveParts(sub, r)) return e;
      for (const auto& comp : p.Comps) {
        sub.Comps.push_back(comp);
        if (int32_t e = ResolveParts(sub, r)) return e;
        if (!r.Exists && mkdir(r.Host.c_str(), 0700) != 0 && errno != EEXIST) return LastOsError();
      }
      Host = r.Host;
    } else {
      Host = AbsoluteHost(GetHostEnv("QOR"));
    }
    return NO_ERROR;
  }
  const std::string xdg = GetHostEnv("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') {
    Host = JoinHost(xdg, "qor");
    return NO_ERROR;
  }
  std::string home = GetHostEnv("HOME");
  if (home.empty()) {
    const passwd* pw = getpwuid(geteuid());
    if (!pw || !pw->pw_dir) return ERROR_PATH_NOT_FOUND;
    home = pw->pw_dir;
  }
  Host = JoinHost(JoinHost(home, ".config"), "qor");
  return NO_ERROR;
}

std::string gTempDir;

int RemoveEntry(const char* Path, const struct stat*, int, struct FTW*) {
  remove(Path);
  return 0;
}

void RemoveTempDir() {
  if (!gTempDir.empty()) nftw(gTempDir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

int32_t HomeDirectory(std::string& Dir) {
  std::string host;
  if (int32_t e = HomeHost(host)) return e;
  if (int32_t e = MakeDirs(host)) return e;
  return HostToProgramPath(host, Dir);
}

int32_t TempDirectory(std::string& Dir) {
  struct stat st {};
  if (gTempDir.empty() || lstat(gTempDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != geteuid()) {
    std::string base = GetHostEnv("TMPDIR");
    if (base.empty() || base[0] != '/' || !IsHostDirectory(base)) base = "/tmp";
    std::string name = JoinHost(base, "qor-XXXXXX");
    if (!mkdtemp(name.data())) return LastOsError();
    static const bool registered = std::atexit(RemoveTempDir) == 0;
    (void)registered;
    gTempDir = std::move(name);
  }
  return HostToProgramPath(gTempDir, Dir);
}

std::vector<std::string> ProgramSearchPath() {
  std::string path = GetHostEnv("PATH");
  if (!HasEnv("PATH")) {
    char buf[1024];
    const std::size_t n = confstr(_CS_PATH, buf, sizeof buf);
    path = n > 0 && n <= sizeof buf ? buf : "/bin:/usr/bin";
  }
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find(':', i);
    if (j == std::string::npos) j = path.size();
    const std::string item = path.substr(i, j - i);
    i = j + 1;
    if (item.empty() || item == ".") {
      out.emplace_back(".");
    } else if (item[0] == '/') {
      std::string p;
      if (HostToProgramPath(item, p) == NO_ERROR) out.push_back(std::move(p));
    } else {
      std::string p;
      for (std::size_t a = 0; a < item.size();) {
        std::size_t b = item.find('/', a);
        if (b == std::string::npos) b = item.size();
        if (b > a) {
          if (!p.empty()) p += '\\';
          p += HostNameToProgram(item.substr(a, b - a));
        }
        a = b + 1;
      }
      out.push_back(std::move(p));
    }
  }
  return out;
}

}  // namespace qor::os
