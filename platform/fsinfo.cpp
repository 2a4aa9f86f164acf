// File-system information, and the program's own directories.
#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/internal/fsnames.h"
#include "platform/internal/fsresolve.h"
#include "platform/oserror.h"

namespace qor::os {

using namespace fsimpl;

namespace {

int32_t RootOf(int Drive, std::string& Root) {
  if (Drive == 0) {
    uint32_t map = 0;
    QueryCurrentDisk(Drive, map);
  }
  Root = DriveRoot(Drive);
  return Root.empty() ? ERROR_INVALID_DRIVE : NO_ERROR;
}

// A mount-table field with its octal escapes (\040 for a blank) undone.
std::string MountField(const std::string& F) {
  std::string out;
  for (std::size_t i = 0; i < F.size(); ++i) {
    if (F[i] == '\\' && i + 3 < F.size() && F[i + 1] >= '0' && F[i + 1] <= '3') {
      out += static_cast<char>((F[i + 1] - '0') * 64 + (F[i + 2] - '0') * 8 + (F[i + 3] - '0'));
      i += 3;
    } else {
      out += F[i];
    }
  }
  return out;
}

bool UnderMount(const std::string& Path, const std::string& Mount) {
  if (Mount == "/") return true;
  return Path.compare(0, Mount.size(), Mount) == 0 &&
         (Path.size() == Mount.size() || Path[Mount.size()] == '/');
}

// The type of the file system that holds Path: the deepest mount above it,
// preferring mounts of its own device.
std::string MountType(const std::string& Path) {
  struct stat st {};
  if (stat(Path.c_str(), &st) != 0) return {};
  const std::string dev = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  std::ifstream in("/proc/self/mountinfo");
  std::string line, best;
  std::size_t bestLen = 0;
  bool bestOwnDevice = false;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string id, parent, majmin, root, mount, field;
    f >> id >> parent >> majmin >> root >> mount;
    while (f >> field && field != "-") {
    }
    std::string type;
    f >> type;
    mount = MountField(mount);
    if (type.empty() || !UnderMount(Path, mount)) continue;
    const bool own = majmin == dev;
    if ((own && !bestOwnDevice) || (own == bestOwnDevice && mount.size() >= bestLen)) {
      best = type;
      bestLen = mount.size();
      bestOwnDevice = own;
    }
  }
  return best;
}

// The system's names for the file systems it knows; others keep the host's.
std::string SystemFsName(const std::string& Type) {
  if (Type == "vfat") return "FAT32";
  if (Type == "msdos") return "FAT";
  if (Type == "jfs") return "JFS";
  if (Type == "iso9660" || Type == "udf") return "CDFS";
  return Type;
}

bool NetworkFs(const std::string& Type) {
  for (const char* p : {"nfs", "cifs", "smb", "9p", "afs", "ceph", "fuse.sshfs", "glusterfs", "lustre"}) {
    if (Type.rfind(p, 0) == 0) return true;
  }
  return false;
}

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

int32_t QueryFsAllocation(int Drive, FsAllocation& Info) {
  Info = FsAllocation{};
  std::string root;
  if (int32_t e = RootOf(Drive, root)) return e;
  struct statvfs vfs {};
  if (statvfs(root.c_str(), &vfs) != 0) return LastOsError();
  const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  Info.BytesPerSector = unit >= 512 && unit % 512 == 0 ? 512 : static_cast<uint32_t>(unit);
  Info.SectorsPerUnit = static_cast<uint32_t>(unit / Info.BytesPerSector);
  Info.Units = vfs.f_blocks;
  Info.UnitsAvail = vfs.f_bavail;
  return NO_ERROR;
}

int32_t QueryVolumeInfo(int Drive, VolumeInfo& Info) {
  Info = VolumeInfo{};
  std::string root;
  if (int32_t e = RootOf(Drive, root)) return e;
  struct statvfs vfs {};
  if (statvfs(root.c_str(), &vfs) != 0) return LastOsError();
  const auto id = static_cast<uint64_t>(vfs.f_fsid);
  Info.Serial = static_cast<uint32_t>(id ^ (id >> 32));
  return NO_ERROR;
}

int32_t SetVolumeLabel(int Drive, std::string_view Label) {
  (void)Label;
  std::string root;
  if (int32_t e = RootOf(Drive, root)) return e;
  return ERROR_NOT_SUPPORTED;  // host volumes are labelled by their own tools
}

int32_t QueryFsAttach(int Drive, std::string& FsName) {
  FsName.clear();
  std::string root;
  if (int32_t e = RootOf(Drive, root)) return e;
  const std::string type = MountType(root);
  if (type.empty()) return ERROR_NOT_SUPPORTED;
  FsName = SystemFsName(type);
  return NO_ERROR;
}

int32_t QueryDiskParams(int Drive, DiskParams& Params) {
  Params = DiskParams{};
  std::string root;
  if (int32_t e = RootOf(Drive, root)) return e;
  const std::string type = MountType(root);
  if (type.empty() || NetworkFs(type)) return ERROR_NOT_SUPPORTED;
  if (SystemFsName(type) == "CDFS") {
    Params = DiskParams{7, 0, 0xFFFF, 2048};
  } else {
    Params = DiskParams{5, 1, 0, 512};
  }
  return NO_ERROR;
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
