// The HPACK directory: kept at the end of the file, before a 15-byte
// trailer, and read whole by the detection; the reader hands its entries
// out from memory.
#include <string>

#include "archives/readers.h"

namespace qor {
namespace {

// A big-endian reader over the directory block.
struct TBlockReader {
  const std::string& B;
  std::size_t At = 0;
  bool Ok = true;
  uint32_t Byte() { return Need(1) ? static_cast<uint8_t>(B[At++]) : 0; }
  uint32_t Short() { return Need(2) ? (Byte() << 8 | Byte()) : 0; }
  uint32_t Long() { return Need(4) ? (Short() << 16 | Short()) : 0; }
  void Skip(std::size_t N) {
    if (Need(N)) At += N;
  }
  bool Need(std::size_t N) {
    if (B.size() - At < N) Ok = false;
    return Ok;
  }
};

// The most a directory of Count entries can take: its fields and a name
// each.
constexpr uint64_t kMaxEntryBytes = 16 + 256;

}  // namespace

bool ReadHpkDirectory(TArchiveScan& S) {
  S.HpkDirectory.clear();
  S.HpkNext = 0;
  S.HpkDirEncrypted = false;
  const int64_t size = S.Size();
  uint8_t magic[4], t[15];
  if (size < 19 || !S.ReadAt(0, magic, 4) || std::string_view(reinterpret_cast<char*>(magic), 4) != "HPAK" ||
      !S.ReadAt(size - 15, t, sizeof t) || std::string_view(reinterpret_cast<char*>(t + 11), 4) != "HPAK")
    return false;
  const uint32_t dirs = Be16(t), files = Be16(t + 2), length = Be32(t + 4);
  if (t[10] & 0x08) {
    S.HpkDirEncrypted = true;
    return true;
  }
  const uint64_t count = static_cast<uint64_t>(dirs) + files;
  // Each entry takes at least its flags, its time and the zero of its name.
  if (length > static_cast<uint64_t>(size - 15 - 4) || length > count * kMaxEntryBytes || length < count * 6)
    return false;
  std::string block;
  if (!S.Seek(size - 15 - length) || !S.ReadText(length, block)) return false;
  TBlockReader r{block};
  std::vector<THpkEntry> list(count);
  for (uint32_t i = 0; i < count && r.Ok; ++i) {
    THpkEntry& e = list[i];
    const uint32_t f = r.Byte();
    if (i < dirs) {
      e.Attributes = 0x10;
      if (f & 0xC0) {
        const uint32_t b1 = r.Byte(), b2 = r.Byte();
        e.Parent = b1;
        if (f & 0x80) {
          e.Parent = b1 * 256 + b2;
          r.Skip(4);
        }
      }
      e.Time = r.Long();
    } else {
      if (!(f & 0x10)) {
        r.Skip(1);
      } else {
        r.Byte();
        const uint32_t c2 = r.Byte(), c3 = r.Byte();
        e.Parent = c2;
        if (f & 0x20) {
          e.Parent = c2 * 256 + c3;
          r.Skip(4);
        }
      }
      e.Time = r.Long();
      e.Size = (f & 0x80) ? r.Long() : r.Short();
      e.PackedSize = (f & 0x40) ? r.Long() : r.Short();
      if ((f & 0x04) && (r.Byte() & 0x40)) e.Attributes |= 0x02;
    }
  }
  for (uint32_t i = 0; i < count && r.Ok; ++i) {
    const std::size_t end = block.find('\0', r.At);
    if (end == std::string::npos) return false;
    std::string name = block.substr(r.At, end - r.At);
    r.At = end + 1;
    // A parent is an entry before this one.
    const uint32_t parent = list[i].Parent;
    if (parent > i) return false;
    if (parent > 0) name = std::string(list[parent - 1].Name.view()) + "\\" + name;
    list[i].Name = name;
  }
  if (!r.Ok) return false;
  S.HpkDirectory = std::move(list);
  return true;
}

}  // namespace qor
