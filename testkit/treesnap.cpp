/*
 * Turns a directory tree into a map keyed by relative path and describes how two such maps differ.
 * SnapshotTree starts Walk with an empty relative path; Walk calls itself for directories and has
 * HashFile read regular files. TreeDifference works on the maps alone and does not touch the disk.
 */
#include "testkit/treesnap.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::test {
namespace {

uint64_t HashFile(const std::string& Path, int64_t& Size) {
  std::ifstream in(Path, std::ios::binary);
  uint64_t h = 1469598103934665603ull;
  Size = 0;
  char buf[65536];
  // The last read usually comes up short and fails, yet gcount() still tells its bytes: 70000
  // bytes arrive as 65536 and then 4464.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) h = (h ^ static_cast<unsigned char>(buf[i])) * 1099511628211ull;
    Size += in.gcount();
  }
  return h;
}

void Walk(const std::string& Root, const std::string& Rel, TreeSnapshot& Out) {
  const std::string dir = Rel.empty() ? Root : Root + "/" + Rel;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    const std::string rel = Rel.empty() ? name : Rel + "/" + name;
    const std::string path = Root + "/" + rel;
    struct stat st {};
    // An entry that is gone by now is left out; lstat describes a link itself, not its target.
    if (lstat(path.c_str(), &st) != 0) continue;
    TreeEntry t;
    t.Mode = st.st_mode & 07777;
    if (S_ISLNK(st.st_mode)) {
      t.Type = 'l';
      char buf[4096];
      const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
      if (n > 0) t.Link.assign(buf, static_cast<std::size_t>(n));
      // Links compare by their text alone.
      t.Mode = 0;
    } else if (S_ISDIR(st.st_mode)) {
      t.Type = 'd';
      Walk(Root, rel, Out);
    } else if (S_ISREG(st.st_mode)) {
      t.Hash = HashFile(path, t.Size);
    } else {
      t.Type = 's';
    }
    Out[rel] = t;
  }
}

}  // namespace

TreeSnapshot SnapshotTree(const std::string& Root) {
  TreeSnapshot s;
  Walk(Root, "", s);
  return s;
}

std::string TreeDifference(const TreeSnapshot& A, const TreeSnapshot& B) {
  std::string out;
  for (const auto& [path, e] : A) {
    auto it = B.find(path);
    // Sizes are all a changed entry prints, so a change of mode reads like "~ a (5 -> 5)".
    if (it == B.end()) out += "- " + path + "\n";
    else if (!(it->second == e)) out += "~ " + path + " (" + std::to_string(e.Size) + " -> " + std::to_string(it->second.Size) + ")\n";
  }
  for (const auto& [path, e] : B)
    if (!A.count(path)) out += "+ " + path + "\n";
  return out;
}

}  // namespace qor::test
