// The ZIP reader: the central directory where the detection found it,
// else the local headers one after the other (with the sizes of a member
// written after its data taken from its descriptor). ZIP64 sizes come from
// the extra record 1, which holds only the fields whose header value is
// FFFFFFFF. Names are UTF-8 when the archive says so (flag 0x800, a
// Unicode path record, or a Unix host and valid UTF-8), else code page 437.
#include <array>
#include <string>

#include "archives/readers.h"
#include "core/search.h"
#include "core/streams.h"

namespace qor {
namespace {

constexpr uint32_t kLocalSig = 0x04034B50;
constexpr uint32_t kCentralSig = 0x02014B50;
constexpr uint32_t kDescriptorSig = 0x08074B50;
constexpr uint32_t kEndSig = 0x06054B50;
constexpr uint32_t kEnd64Sig = 0x06064B50;
constexpr uint32_t kUnknown32 = 0xFFFFFFFF;

// The CRC-32 of the ZIP format, for the Unicode path record's check of
// the name it stands for.
uint32_t ZipCrc32(std::string_view Data) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFF;
  for (char ch : Data) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFF;
}

struct TZipExtra {
  bool Zip64 = false;        // a record 1 is there
  bool UnixHost = false;     // a record only Unix hosts write
  bool UnicodeName = false;  // a Unicode path record for this name
  std::string Utf8Name;
};

// The records of an extra field: the ZIP64 sizes into Size and Packed
// where they stand at FFFFFFFF (Local: a local header's record, which
// holds both sizes), the Unicode path.
TZipExtra ReadExtra(std::string_view X, std::string_view Name, bool Local, uint64_t& Size, uint64_t& Packed) {
  TZipExtra r;
  const auto* p = reinterpret_cast<const uint8_t*>(X.data());
  std::size_t at = 0;
  const uint64_t headerSize = Size, headerPacked = Packed;
  while (at + 4 <= X.size()) {
    const uint16_t id = Le16(p + at);
    const uint16_t len = Le16(p + at + 2);
    at += 4;
    if (len > X.size() - at) break;
    const uint8_t* d = p + at;
    if (id == 1) {
      r.Zip64 = true;
      std::size_t f = 0;
      if (Local && len >= 16) {
        if (headerSize == kUnknown32) Size = Le64(d);
        if (headerPacked == kUnknown32) Packed = Le64(d + 8);
      } else {
        if (headerSize == kUnknown32 && f + 8 <= len) {
          Size = Le64(d + f);
          f += 8;
        }
        if (headerPacked == kUnknown32 && f + 8 <= len) Packed = Le64(d + f);
      }
    } else if (id == 0x7875 || id == 0x5855 || id == 0x000D) {
      r.UnixHost = true;
    } else if (id == 0x7075 && len >= 5 && d[0] == 1 && Le32(d + 1) == ZipCrc32(Name)) {
      r.UnicodeName = true;
      r.Utf8Name.assign(reinterpret_cast<const char*>(d + 5), len - 5);
    }
    at += len;
  }
  return r;
}

void SetZipName(TArchiveEntry& E, const std::string& Name, const TZipExtra& X, bool Utf8) {
  if (X.UnicodeName) return SetEntryName(E, X.Utf8Name, kNameUtf8);
  SetEntryName(E, Name, Utf8 ? kNameUtf8 : kNameCp437);
}

void ReadCentral(TArchiveScan& S) {
  auto& e = S.Entry;
  uint8_t h[46];
  if (!S.Read(h, 4) || h[0] != 'P' || h[1] != 'K') return EntryDamaged(S);
  const uint32_t sig = Le32(h);
  if (sig == kEndSig || sig == kEnd64Sig) return EntryEnd(S);
  if (!S.Read(h + 4, 42)) return EntryDamaged(S);
  const uint16_t flags = Le16(h + 8);
  std::string name, extra;
  if (!S.ReadText(Le16(h + 28), name) || !S.ReadText(Le16(h + 30), extra) || !S.Skip(Le16(h + 32)))
    return EntryDamaged(S);
  e.DateTime = Le32(h + 12);
  e.PackedSize = Le32(h + 20);
  e.Size = Le32(h + 24);
  const TZipExtra x = ReadExtra(extra, name, false, e.Size, e.PackedSize);
  e.Attributes = (Le32(h + 38) & ~0x02u) | ((flags & 0x01) ? 0x02 : 0);
  const bool unixHost = h[5] == 3 || x.UnixHost;
  SetZipName(e, name, x, (flags & 0x800) || (unixHost && IsUtf8Text(name)));
}

// The position of the first Sig at or after From, -1 when there is none.
int64_t FindForward(TArchiveScan& S, int64_t From, uint32_t Sig) {
  std::string pattern(4, '\0');
  for (int i = 0; i < 4; ++i) pattern[i] = static_cast<char>(Sig >> (8 * i));
  return SearchStream(*S.Stream, pattern, From, true, false, false, false, false, nullptr, nullptr, nullptr, false,
                      nullptr, -1);
}

void ReadLocal(TArchiveScan& S) {
  auto& e = S.Entry;
  uint8_t h[30];
  if (!S.Read(h, 4)) return EntryDamaged(S);
  if (Le32(h) == kCentralSig) return EntryEnd(S);
  if (Le32(h) == kDescriptorSig) {
    // The descriptor of the member before: 12 bytes, or 20 with ZIP64 sizes.
    const int64_t after = S.Pos();
    uint8_t next[4];
    const bool short64 = S.ReadAt(after + 12, next, 4) && next[0] == 'P' && next[1] == 'K';
    S.ResetStatus();
    if (!S.Seek(after + (short64 ? 12 : 20)) || !S.Read(h, 4)) return EntryDamaged(S);
  }
  if (Le32(h) != kLocalSig || !S.Read(h + 4, 26)) return EntryDamaged(S);
  const uint16_t flags = Le16(h + 6);
  std::string name, extra;
  if (!S.ReadText(Le16(h + 26), name) || !S.ReadText(Le16(h + 28), extra)) return EntryDamaged(S);
  e.DateTime = Le32(h + 10);
  e.PackedSize = Le32(h + 18);
  e.Size = Le32(h + 22);
  const TZipExtra x = ReadExtra(extra, name, true, e.Size, e.PackedSize);
  e.Attributes = (flags & 0x01) ? 0x02 : 0;
  // The local header names no host: its Unix records stand for one.
  SetZipName(e, name, x, (flags & 0x800) || (x.UnixHost && IsUtf8Text(name)));
  const int64_t dataStart = S.Pos();
  if ((flags & 0x08) && e.PackedSize == 0) {
    // The sizes follow the data: they stand just before the next header.
    int64_t hit = FindForward(S, dataStart, kLocalSig);
    if (hit < 0) hit = FindForward(S, dataStart, kCentralSig);
    S.ResetStatus();
    const int64_t sizes = x.Zip64 ? 16 : 8;
    uint8_t d[16];
    if (hit < dataStart + sizes || !S.ReadAt(hit - sizes, d, static_cast<std::size_t>(sizes))) return EntryDamaged(S);
    e.PackedSize = x.Zip64 ? Le64(d) : Le32(d);
    e.Size = x.Zip64 ? Le64(d + 8) : Le32(d + 4);
    S.Seek(hit);
    return;
  }
  if (e.PackedSize > static_cast<uint64_t>(S.Left()) || !S.Seek(dataStart + static_cast<int64_t>(e.PackedSize)))
    EntryDamaged(S);
}

}  // namespace

void ReadZipEntry(TArchiver&, TArchiveScan& S) {
  if (S.ZipCentralMode) {
    ReadCentral(S);
  } else {
    ReadLocal(S);
  }
}

}  // namespace qor
