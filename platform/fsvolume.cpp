// Volumes: the allocation, serial, label, file system and device kind of
// a drive's root, from the mount table and statfs. A root on a network
// file system is judged by the mount table only, so the drive bitmap and
// a drive's kind never wait on a server that does not answer; its size,
// free space and serial are asked with a bounded wait.
#include "platform/internal/fsvolume.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/cp866.h"
#include "platform/fs.h"
#include "platform/internal/fsresolve.h"
#include "platform/oserror.h"

namespace qor::os {

namespace fsimpl {

namespace {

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

// The deepest mount that holds Path by its text.
const MountEntry* DeepestMount(const MountTable& Mounts, const std::string& Path) {
  const MountEntry* best = nullptr;
  for (const MountEntry& m : Mounts) {
    if (UnderMount(Path, m.Point) && (!best || m.Point.size() >= best->Point.size())) best = &m;
  }
  return best;
}

std::string DeviceText(dev_t Dev) { return std::to_string(major(Dev)) + ":" + std::to_string(minor(Dev)); }

// The mount that holds Path: on a network path the deepest by text alone;
// otherwise the deepest of Path's own device (bind mounts and overlays
// share their text with others), else the deepest by text.
const MountEntry* MountOf(const MountTable& Mounts, const std::string& Path, struct stat* St = nullptr) {
  if (NetworkMountOver(Mounts, Path)) return DeepestMount(Mounts, Path);
  struct stat st {};
  if (stat(Path.c_str(), &st) != 0) return nullptr;
  if (St) *St = st;
  const std::string dev = DeviceText(st.st_dev);
  const MountEntry* best = nullptr;
  bool bestOwn = false;
  for (const MountEntry& m : Mounts) {
    if (!UnderMount(Path, m.Point)) continue;
    const bool own = m.Device == dev;
    if ((own && !bestOwn) || (own == bestOwn && (!best || m.Point.size() >= best->Point.size()))) {
      best = &m;
      bestOwn = own;
    }
  }
  return best;
}

int32_t RootOf(int Drive, std::string& Root) {
  if (Drive == 0) {
    uint32_t map = 0;
    QueryCurrentDisk(Drive, map);
  }
  Root = DriveRoot(Drive);
  return Root.empty() ? ERROR_INVALID_DRIVE : NO_ERROR;
}

// The system's names for the file systems it knows; others keep the host's.
std::string SystemFsName(const std::string& Type) {
  if (Type == "vfat") return "FAT32";
  if (Type == "msdos") return "FAT";
  if (Type == "jfs") return "JFS";
  if (Type == "iso9660" || Type == "udf") return "CDFS";
  return Type;
}

// A /dev/disk/by-label name with udev's \xHH escapes undone.
std::string LabelName(std::string_view Name) {
  std::string out;
  for (std::size_t i = 0; i < Name.size(); ++i) {
    if (Name[i] == '\\' && i + 3 < Name.size() && Name[i + 1] == 'x') {
      char* end = nullptr;
      const std::string hex(Name.substr(i + 2, 2));
      const long v = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    out += Name[i];
  }
  return out;
}

// The label of the block device a local root lies on, "" when it has none.
std::string DeviceLabel(const MountTable& Mounts, const std::string& Root) {
  struct stat rootSt {};
  const MountEntry* m = MountOf(Mounts, Root, &rootSt);
  if (!m || NetworkMountOver(Mounts, Root)) return {};
  char real[PATH_MAX];
  const std::string source = m->Source[0] == '/' && realpath(m->Source.c_str(), real) ? real : m->Source;
  const std::string dir = "/dev/disk/by-label";
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string label;
  while (const dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string link = dir + "/" + e->d_name;
    struct stat st {};
    const bool sameDevice =
        stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == rootSt.st_dev;
    if (sameDevice || (realpath(link.c_str(), real) && source == real)) {
      label = LabelName(e->d_name);
      break;
    }
  }
  closedir(d);
  return label;
}

struct MountWatch {
  int Fd = -1;
  bool Loaded = false;
  MountTable Table;
};

std::string ReadAll(int Fd) {
  std::string text;
  if (lseek(Fd, 0, SEEK_SET) != 0) return text;
  char buf[8192];
  for (;;) {
    const ssize_t n = read(Fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

MountTable ParseMountInfo(std::string_view Text) {
  MountTable out;
  std::istringstream in{std::string(Text)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string id, parent, majmin, root, point, field, type, source;
    f >> id >> parent >> majmin >> root >> point;
    while (f >> field && field != "-") {
    }
    f >> type >> source;
    if (type.empty() || point.empty()) continue;
    out.push_back({MountField(point), type, majmin, MountField(source)});
  }
  return out;
}

const MountTable& CurrentMounts() {
  static MountWatch w;
  bool reread = !w.Loaded;
  if (w.Fd < 0) {
    w.Fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    reread = true;
  } else {
    // The kernel flags the table as changed until the next poll.
    pollfd p{w.Fd, POLLPRI, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLPRI))) reread = true;
  }
  if (reread) {
    w.Table = w.Fd >= 0 ? ParseMountInfo(ReadAll(w.Fd)) : MountTable{};
    w.Loaded = w.Fd >= 0;
  }
  return w.Table;
}

bool IsNetworkFsType(std::string_view Type) {
  for (const char* p : {"nfs", "cifs", "smb", "9p", "afs", "ceph", "fuse.sshfs", "glusterfs", "lustre",
                        "ncpfs", "coda", "davfs"}) {
    if (Type.starts_with(p)) return true;
  }
  return false;
}

const MountEntry* NetworkMountOver(const MountTable& Mounts, const std::string& Path) {
  const MountEntry* best = nullptr;
  for (const MountEntry& m : Mounts) {
    if (IsNetworkFsType(m.Type) && UnderMount(Path, m.Point) &&
        (!best || m.Point.size() >= best->Point.size()))
      best = &m;
  }
  return best;
}

bool RootPresent(const MountTable& Mounts, const std::string& Root) {
  if (NetworkMountOver(Mounts, Root)) return true;
  struct stat st {};
  return stat(Root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace fsimpl

using namespace fsimpl;

namespace {
int32_t StatVfsBounded(const std::string& Host, struct statvfs& Vfs);
}  // namespace

int32_t QueryFsAllocation(int Drive, FsAllocation& Info) {
  Info = FsAllocation{};
  std::string root;
  if (int32_t e = RootOf(Drive, root)) return e;
  struct statvfs vfs {};
  if (int32_t e = StatVfsBounded(root, vfs)) return e;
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
  if (int32_t e = StatVfsBounded(root, vfs)) return e;
  const auto id = static_cast<uint64_t>(vfs.f_fsid);
  Info.Serial = static_cast<uint32_t>(id ^ (id >> 32));
  Info.Label = Utf8ToCp866(DeviceLabel(CurrentMounts(), root)).substr(0, 11);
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
  const MountEntry* m = MountOf(CurrentMounts(), root);
  if (!m) return ERROR_NOT_SUPPORTED;
  FsName = SystemFsName(m->Type);
  return NO_ERROR;
}

int32_t QueryDiskParams(int Drive, DiskParams& Params) {
  Params = DiskParams{};
  std::string root;
  if (int32_t e = RootOf(Drive, root)) return e;
  const MountTable& mounts = CurrentMounts();
  if (NetworkMountOver(mounts, root)) return ERROR_NOT_SUPPORTED;
  const MountEntry* m = MountOf(mounts, root);
  if (!m) return ERROR_NOT_READY;  // the root has gone
  if (SystemFsName(m->Type) == "CDFS") {
    Params = DiskParams{7, 0, 0xFFFF, 2048};
  } else {
    Params = DiskParams{5, 1, 0, 512};
  }
  return NO_ERROR;
}

namespace {

// How long a network file system is waited for.
constexpr auto kNetworkWait = std::chrono::milliseconds(1500);

// statvfs of Host; on a network mount in a thread of its own that is left
// behind when it does not end within kNetworkWait.
int32_t StatVfsBounded(const std::string& Host, struct statvfs& Vfs) {
  if (!NetworkMountOver(CurrentMounts(), Host)) return statvfs(Host.c_str(), &Vfs) == 0 ? NO_ERROR : LastOsError();
  struct Shared {
    std::mutex M;
    std::condition_variable Done;
    bool Ended = false;
    int32_t Result = ERROR_NOT_READY;
    struct statvfs Vfs {};
  };
  auto shared = std::make_shared<Shared>();
  try {
    std::thread([shared, Host] {
      struct statvfs v {};
      const int32_t r = statvfs(Host.c_str(), &v) == 0 ? NO_ERROR : LastOsError();
      const std::lock_guard<std::mutex> lock(shared->M);
      shared->Result = r;
      shared->Vfs = v;
      shared->Ended = true;
      shared->Done.notify_one();
    }).detach();
  } catch (const std::system_error&) {
    return ERROR_NOT_READY;
  }
  std::unique_lock<std::mutex> lock(shared->M);
  if (!shared->Done.wait_for(lock, kNetworkWait, [&] { return shared->Ended; })) return ERROR_NOT_READY;
  Vfs = shared->Vfs;
  return shared->Result;
}

}  // namespace

int32_t QueryPathSpace(std::string_view Name, PathSpace& Info) {
  Info = PathSpace{};
  Resolved r;
  if (int32_t e = Resolve(Name, r)) return e;
  if (!r.Exists) return ERROR_PATH_NOT_FOUND;
  struct statvfs vfs {};
  if (int32_t e = StatVfsBounded(r.Host, vfs)) return e;
  const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  Info.Unit = static_cast<uint32_t>(std::min<uint64_t>(unit, UINT32_MAX));
  Info.Total = static_cast<int64_t>(std::min<uint64_t>(vfs.f_blocks * unit, INT64_MAX));
  Info.Free = static_cast<int64_t>(std::min<uint64_t>(vfs.f_bavail * unit, INT64_MAX));
  return NO_ERROR;
}

bool IsVirtualFileSystem(std::string_view Name) {
  Resolved r;
  if (Resolve(Name, r) || !r.Exists) return false;
  // A network mount is never one, and is not asked.
  if (NetworkMountOver(CurrentMounts(), r.Host)) return false;
  struct statfs fs {};
  if (statfs(r.Host.c_str(), &fs) != 0) return false;
  switch (static_cast<uint64_t>(fs.f_type)) {
    case 0x9FA0:      // proc
    case 0x62656572:  // sysfs
    case 0x1CD1:      // devpts
    case 0x27E0EB:    // cgroup
    case 0x63677270:  // cgroup2
      return true;
    default:
      return false;
  }
}

}  // namespace qor::os
