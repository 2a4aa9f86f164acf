// The program's own directories: home, temporary and the search path.
#include <dirent.h>
#include <ftw.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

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

// Removes the tree at Host without following a symbolic link or leaving
// its file system.
void RemoveTree(const std::string& Host) { nftw(Host.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT); }

// The private directories this process made, as host paths.
std::vector<std::string> gProcessDirs;

std::string ProcessDirPrefix() { return "qor-" + std::to_string(geteuid()) + "-"; }

// The process id of a private directory of this user's ("qor-<user
// id>-<process id>", and the temporary one with "-" and six more
// characters), 0 for any other name.
pid_t ProcessDirPid(std::string_view Name) {
  const std::string prefix = ProcessDirPrefix();
  if (!Name.starts_with(prefix)) return 0;
  std::string_view digits = Name.substr(prefix.size());
  if (const std::size_t dash = digits.find('-'); dash != std::string_view::npos) {
    if (digits.size() - dash != 7) return 0;
    digits = digits.substr(0, dash);
  }
  if (digits.empty() || digits.size() > 9) return 0;
  pid_t pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// The directory the private temporary directory is made in.
std::string TempBase() {
  std::string base = GetHostEnv("TMPDIR");
  if (base.empty() || base[0] != '/' || !IsHostDirectory(base)) base = "/tmp";
  return base;
}

// Removes the private directories in the host directory Parent of this
// user's processes that no longer run: never through a link, never
// another user's.
void RemoveStaleIn(const std::string& Parent) {
  DIR* d = opendir(Parent.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (const dirent* e = readdir(d)) {
    const pid_t pid = ProcessDirPid(e->d_name);
    if (pid <= 0 || pid == getpid()) continue;
    // A process that runs (its owner may be another user) keeps its own.
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string host = JoinHost(Parent, e->d_name);
    struct stat st {};
    if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) stale.push_back(host);
  }
  closedir(d);
  for (const std::string& host : stale) {
    const DirChange c = BeginDirChange(Parent);
    RemoveTree(host);
    EndDirChange(c, host.substr(host.rfind('/') + 1), false);
  }
}

// A directory of the user's own, not a symbolic link, that only the user
// may enter.
bool IsOwnPrivateDir(const std::string& Host) {
  struct stat st {};
  return lstat(Host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

int32_t MakeProcessDir(std::string_view Parent, std::string& Dir) {
  Resolved parent;
  if (int32_t e = Resolve(Parent, parent)) return e;
  if (!parent.Exists || !IsHostDirectory(parent.Host)) return ERROR_PATH_NOT_FOUND;
  const std::string name = ProcessDirPrefix() + std::to_string(getpid());
  const std::string host = JoinHost(parent.Host, name);
  if (std::find(gProcessDirs.begin(), gProcessDirs.end(), host) == gProcessDirs.end()) {
    const DirChange c = BeginDirChange(parent.Host);
    struct stat st {};
    if (lstat(host.c_str(), &st) == 0) {
      // Left by a process that had this id before; anybody else's is refused.
      if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return ERROR_ACCESS_DENIED;
      RemoveTree(host);
    }
    if (mkdir(host.c_str(), 0700) != 0) return LastOsError();
    EndDirChange(c, name, true);
    if (!IsOwnPrivateDir(host)) return ERROR_ACCESS_DENIED;
    static const bool registered = std::atexit(RemoveProcessDirs) == 0;
    (void)registered;
    gProcessDirs.push_back(host);
  } else if (!IsOwnPrivateDir(host)) {
    return ERROR_ACCESS_DENIED;
  }
  return HostToProgramPath(host, Dir);
}

void RemoveStaleProcessDirs(std::string_view Parent) {
  Resolved parent;
  if (Resolve(Parent, parent) != NO_ERROR || !parent.Exists) return;
  RemoveStaleIn(parent.Host);
}

void RemoveStaleTempDirs() { RemoveStaleIn(TempBase()); }

void RemoveProcessDirs() {
  for (const std::string& host : gProcessDirs) RemoveTree(host);
  gProcessDirs.clear();
}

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
    // Named for this process, so that a later start can tell when it is
    // left behind.
    std::string name = JoinHost(TempBase(), ProcessDirPrefix() + std::to_string(getpid()) + "-XXXXXX");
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
