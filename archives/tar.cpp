// The TAR reader: 512-byte headers, each followed by its data rounded up
// to whole blocks. The blocks that describe the next header rather than
// a member (GNU's long names, pax records, GNU's long link names) are
// taken into the header they describe; names are the host's bytes (a
// ustar prefix joined in front), sizes octal or GNU's base-256 form.
#include <algorithm>
#include <string>

#include "archives/readers.h"
#include "core/numfmt.h"

namespace qor {
namespace {

constexpr int64_t kBlock = 512;
// What of a long name or a pax header is looked at.
constexpr int64_t kMetaLimit = 65536;

// A numeric field: octal digits with blanks left out, or, with the high
// bit of its first byte set, a big-endian binary number (negative when
// that byte is FF). False for a negative number.
bool FieldNumber(const uint8_t* P, std::size_t Len, std::size_t OctalLen, uint64_t& V) {
  V = 0;
  if (P[0] & 0x80) {
    if (P[0] == 0xFF) return false;
    V = P[0] & 0x7F;
    for (std::size_t i = 1; i < Len; ++i) {
      if (V >> 55) return false;
      V = V << 8 | P[i];
    }
    return true;
  }
  for (std::size_t i = 0; i < OctalLen && P[i] != 0; ++i) {
    if (P[i] == ' ') continue;
    if (P[i] < '0' || P[i] > '7') break;
    if (V >> 60) return false;
    V = V << 3 | static_cast<uint64_t>(P[i] - '0');
  }
  return true;
}

std::string FieldText(const uint8_t* P, std::size_t Len) {
  const auto* end = std::find(P, P + Len, 0);
  return std::string(reinterpret_cast<const char*>(P), static_cast<std::size_t>(end - P));
}

// The value of "path" in a pax header's records ("length key=value\n").
bool PaxPath(const std::string& Records, std::string& Path) {
  std::size_t at = 0;
  bool found = false;
  while (at < Records.size()) {
    std::size_t len = 0, i = at;
    while (i < Records.size() && Records[i] >= '0' && Records[i] <= '9' && len < Records.size())
      len = len * 10 + static_cast<std::size_t>(Records[i++] - '0');
    if (len == 0 || i >= Records.size() || Records[i] != ' ' || len > Records.size() - at) break;
    const std::string_view rec = std::string_view(Records).substr(i + 1, at + len - i - 1);
    if (rec.starts_with("path=")) {
      Path = rec.substr(5);
      if (!Path.empty() && Path.back() == '\n') Path.pop_back();
      found = true;
    }
    at += len;
  }
  return found;
}

}  // namespace

void ReadTarEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  std::string longName;
  bool haveLong = false;
  for (;;) {
    if (S.AtEnd()) return EntryEnd(S);
    uint8_t h[kBlock];
    if (!S.Read(h, sizeof h)) return EntryDamaged(S);
    uint64_t size = 0;
    if (!FieldNumber(h + 124, 12, 11, size)) return EntryDamaged(S);
    const uint64_t blocks = (size + kBlock - 1) / kBlock;
    if (blocks > static_cast<uint64_t>(S.Left()) / kBlock + 1) return EntryDamaged(S);
    const int64_t dataStart = S.Pos();
    const int64_t next = dataStart + static_cast<int64_t>(blocks) * kBlock;
    const char type = static_cast<char>(h[156]);
    if (type == 'L' || type == 'x' || type == 'g' || type == 'K') {
      std::string data;
      const auto take = static_cast<std::size_t>(std::min<uint64_t>(size, kMetaLimit));
      if (!S.ReadText(take, data) || !S.Seek(next)) return EntryDamaged(S);
      if (type == 'L') {
        longName = FieldText(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        haveLong = true;
      } else if (type == 'x') {
        haveLong |= PaxPath(data, longName);
      }
      continue;
    }
    std::string name = haveLong ? longName : FieldText(h, 100);
    if (!haveLong && std::string_view(reinterpret_cast<const char*>(h + 257), 5) == "ustar") {
      const std::string prefix = FieldText(h + 345, 155);
      if (!prefix.empty() && !name.empty()) name = prefix + "/" + name;
    }
    if (name.empty()) return EntryEnd(S);
    while (name.starts_with("./")) name.erase(0, 2);
    uint64_t time = 0;
    FieldNumber(h + 136, 12, 11, time);
    e.Size = e.PackedSize = size;
    e.DateTime = UnixToPackedTime(static_cast<int64_t>(std::min<uint64_t>(time, INT32_MAX)));
    if (type == '5') e.Attributes = 0x10;
    SetEntryName(e, name, kNameUtf8);
    if (!S.Seek(next)) EntryDamaged(S);
    return;
  }
}

}  // namespace qor
