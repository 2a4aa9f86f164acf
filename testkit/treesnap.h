// A snapshot of a host directory tree for tests that change files: every
// entry with its type, size, content hash, permission bits and link text,
// so that a test can say exactly what an operation changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qor::test {

struct TreeEntry {
  char Type = 'f';  // 'f' file, 'd' directory, 'l' symbolic link, 's' anything else
  int64_t Size = 0;
  uint64_t Hash = 0;  // of a file's bytes
  uint32_t Mode = 0;  // permission bits
  std::string Link;   // a link's text
  bool operator==(const TreeEntry&) const = default;
};
// Paths relative to Root ('/'-separated), links not followed.
using TreeSnapshot = std::map<std::string, TreeEntry>;
TreeSnapshot SnapshotTree(const std::string& Root);
// The entries that differ between A and B, one line each, for messages.
std::string TreeDifference(const TreeSnapshot& A, const TreeSnapshot& B);

}  // namespace qor::test
