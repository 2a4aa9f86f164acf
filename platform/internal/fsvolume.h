// Inside the file-system substitute: the host's mount table, which tells
// the file system under a drive's root and whether a root lies on a
// network file system. A root on a network file system is judged by the
// table alone: nothing that could wait on a dead server (stat, statfs)
// touches it on the way to the drive bitmap or a drive's kind. Only
// platform/ uses this header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor::os::fsimpl {

struct MountEntry {
  std::string Point;   // the mount point, escapes undone
  std::string Type;    // the host's file-system type ("ext4", "nfs4", ...)
  std::string Device;  // "major:minor"
  std::string Source;  // the mounted source ("/dev/sda1", "server:/export", ...)
};
using MountTable = std::vector<MountEntry>;

// The entries of /proc/self/mountinfo text, in its order.
MountTable ParseMountInfo(std::string_view Text);
// The process's mount table, read again only when the kernel reports a
// change (or on every call where it cannot be watched).
const MountTable& CurrentMounts();

bool IsNetworkFsType(std::string_view Type);
// The network mount on the way to Path (the deepest), or nullptr.
const MountEntry* NetworkMountOver(const MountTable& Mounts, const std::string& Path);
// The root of a drive is there: a directory, or, on a network file system,
// a mount the table still lists.
bool RootPresent(const MountTable& Mounts, const std::string& Root);

}  // namespace qor::os::fsimpl
