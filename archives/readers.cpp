// The native directory readers of the older formats: each call reads one
// member at the stream's position, fills the scan's entry and leaves the
// stream at the next member. Numbers are little-endian unless a format
// says otherwise; every length is compared with the bytes left first.
#include "archives/readers.h"

#include <algorithm>
#include <string>

#include "core/numfmt.h"

namespace qor {
namespace {

// The stream to Base + Add; false (status 2) when that lies outside the
// file.
bool NextAt(TArchiveScan& S, int64_t Base, uint64_t Add) {
  // Base is tested first so that INT64_MAX - Base cannot overflow, and Add is compared before it
  // is cast to a signed number. Seek then rejects a target past the file but accepts one equal to
  // its size, so a last member that ends with the file is no damage.
  if (Base < 0 || Add > static_cast<uint64_t>(INT64_MAX - Base) || !S.Seek(Base + static_cast<int64_t>(Add))) {
    EntryDamaged(S);
    return false;
  }
  return true;
}

// The text of a fixed field up to its first zero byte.
std::string FieldText(const uint8_t* P, std::size_t Len) {
  // A field filled to its end has no zero byte; find then gives P + Len and the whole field is the
  // text.
  const auto* end = std::find(P, P + Len, 0);
  return std::string(reinterpret_cast<const char*>(P), static_cast<std::size_t>(end - P));
}

// For headers that store the date word before the time word, where a plain Le32 would swap the
// halves. Date 0x5A21 and Time 0x6000 give 0x5A216000.
uint32_t DateHigh(uint16_t Date, uint16_t Time) { return static_cast<uint32_t>(Date) << 16 | Time; }

// Trailing blanks removed.
void TrimRightBlanks(std::string& T) {
  while (!T.empty() && T.back() == ' ') T.pop_back();
}

}  // namespace

// The name is found from the end of the header backwards: the header size counts from offset 4,
// and the name is its last n bytes. With p = 100, a header size of 50 and n = 12, the header ends
// at 154 and the name starts at 142.
void ReadAceEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  const int64_t p = S.Pos();
  // Pos gives -1 for a failed stream, so that case ends the listing here as well.
  if (p <= 0 || p >= S.Size()) return EntryEnd(S);
  uint8_t h[35];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  const uint16_t headerSize = Le16(h + 2);
  const uint16_t flags = Le16(h + 5);
  std::size_t n = Le16(h + 33);
  if (n > 512) return EntryEnd(S);
  const int64_t nameEnd = p + headerSize + 4;
  if (!NextAt(S, nameEnd - static_cast<int64_t>(n), 0)) return;
  std::string name;
  if (!S.ReadText(n, name)) return EntryDamaged(S);
  if (name.size() > 250) name.resize(250);
  if (name.empty()) return EntryDamaged(S);
  e.PackedSize = Le32(h + 7);
  e.Size = Le32(h + 11);
  e.DateTime = Le32(h + 15);
  // Bit 0x02 of the stored attributes is dropped and set again from header flag 0x4000, so in the
  // entry it tells of that flag alone.
  e.Attributes = (Le32(h + 19) & 0xFD) | ((flags & 0x4000) ? 0x02 : 0);
  SetEntryName(e, name);
  // The result can be ignored because NextAt sets the status itself: a member whose data runs past
  // the file is marked damaged although its fields are filled.
  NextAt(S, nameEnd, e.PackedSize);
}

void ReadArcEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  uint8_t h[29];
  // Two bytes are read first because the end mark 1A 00 is just that long; asking for all 29 at
  // once would fail on an archive that stops after it.
  if (!S.Read(h, 2)) return EntryDamaged(S);
  if (h[0] == 0x1A && h[1] == 0) return EntryEnd(S);
  if (h[0] != 0x1A) return EntryDamaged(S);
  if (!S.Read(h + 2, 27)) return EntryDamaged(S);
  e.PackedSize = Le32(h + 15);
  e.DateTime = DateHigh(Le16(h + 19), Le16(h + 21));
  e.Size = Le32(h + 25);
  SetEntryName(e, FieldText(h + 2, 13));
  NextAt(S, S.Pos(), e.PackedSize);
}

void ReadArjEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  uint8_t w[4];
  if (!S.Read(w, 2) || Le16(w) != 0xEA60) return EntryDamaged(S);
  if (!S.Read(w, 2)) return EntryDamaged(S);
  const uint16_t basicSize = Le16(w);
  if (basicSize == 0) return EntryEnd(S);
  // The base for both jumps below: the first byte at q is the offset of the name from q, and the
  // basic header's size counts from q too.
  const int64_t q = S.Pos();
  uint8_t h[30];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  e.DateTime = Le32(h + 8);
  e.PackedSize = Le32(h + 12);
  e.Size = Le32(h + 16);
  if (h[4] & 0x43) e.Attributes |= 0x02;
  // The directory bit has to be set before SetEntryName, which looks at it to add the trailing
  // separator.
  if (h[6] == 3) e.Attributes |= 0x10;
  // With this flag four more bytes follow the 30 just read, and a nonzero value there sets bit
  // 0x04. The stream is at the right place for them only until the jump to the name.
  if (h[4] & 0x08) {
    if (!S.Read(w, 4)) return EntryDamaged(S);
    if (Le32(w) != 0) e.Attributes |= 0x04;
  }
  std::string name;
  if (!NextAt(S, q, h[0])) return;
  if (!S.ReadCString(512, name)) return EntryDamaged(S);
  SetEntryName(e, name);
  // The 4 steps over the checksum behind the basic header. The jump starts from q, so it doesn't
  // matter how much of the header or name was read.
  if (!NextAt(S, q, static_cast<uint64_t>(basicSize) + 4)) return;
  // The extended headers: a size word each, up to a zero one.
  for (;;) {
    if (!S.Read(w, 2)) return EntryDamaged(S);
    const uint16_t ext = Le16(w);
    if (ext == 0) break;
    // Each extended header is also followed by a 4-byte checksum that its size leaves out: a size
    // of 10 moves the stream 14 bytes. The closing zero word has none, so the data starts right
    // after it.
    if (!S.Skip(static_cast<uint64_t>(ext) + 4)) return EntryDamaged(S);
  }
  NextAt(S, S.Pos(), e.PackedSize);
}

void ReadBsaEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  if (S.AtEnd()) return EntryEnd(S);
  uint8_t t[4];
  if (!S.Read(t, 4)) return EntryDamaged(S);
  if (t[0] == 0 && t[1] == 0) return EntryEnd(S);
  if ((t[3] != 0 && t[3] != 7) || t[1] != 0x00 || t[2] != 0xAE) return EntryDamaged(S);
  uint8_t h[19];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  std::string name;
  if (!S.ReadText(h[18], name)) return EntryDamaged(S);
  e.PackedSize = Le32(h);
  e.Size = Le32(h + 4);
  e.DateTime = Le32(h + 8);
  SetEntryName(e, name, kNameSlashFF);
  // One byte more than the packed size lies between the name and the next header; without the + 1
  // the next call would find its marks one place off.
  NextAt(S, S.Pos(), e.PackedSize + 1);
}

void ReadBs2Entry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  // There is no end mark: a rest of six bytes or fewer, which the skip alone would use up, ends
  // the listing.
  if (S.Left() <= 6) return EntryEnd(S);
  if (!S.Skip(6)) return EntryDamaged(S);
  uint8_t h[27];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  std::string name;
  if (!S.ReadText(h[26], name)) return EntryDamaged(S);
  e.DateTime = Le32(h + 10);
  e.Size = Le32(h + 14);
  e.PackedSize = Le32(h + 18);
  SetEntryName(e, name, kNameSlashFF);
  NextAt(S, S.Pos(), e.PackedSize);
}

// A negative FilesLeft means that the archive header is still unread. The first call takes the
// file count and the place of the first file record from it; later calls just go on from the
// stream's position, since the records follow one another without data between them. The stream
// must therefore not be moved between calls.
void TCabArchiver::ReadNextEntry(TArchiveScan& S) {
  auto& e = S.Entry;
  if (FilesLeft < 0) {
    uint8_t h[36];
    if (!S.ReadAt(S.DataStart, h, sizeof h)) return EntryDamaged(S);
    FilesLeft = Le16(h + 28);
    if (!NextAt(S, S.DataStart, Le32(h + 16))) return;
  }
  if (FilesLeft == 0) return EntryEnd(S);
  --FilesLeft;
  uint8_t r[16];
  if (!S.Read(r, sizeof r)) return EntryDamaged(S);
  std::string name;
  if (!S.ReadCString(254, name) || name.empty()) return EntryDamaged(S);
  e.Size = Le32(r);
  e.DateTime = DateHigh(Le16(r + 10), Le16(r + 12));
  // Bit 0x02 is masked out of the stored attributes, as in the other readers, where it is set from
  // header flags.
  e.Attributes = Le16(r + 14) & 0xFFFD;
  SetEntryName(e, name, kNameCp1251);
}

// Directory records are not listed but change ReaderDirPrefix, which stays in the scan from call
// to call. An entry's path is thus right only when the members are read in order from the first
// one.
void ReadChzEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  for (;;) {
    if (S.AtEnd()) return EntryEnd(S);
    const int64_t start = S.Pos();
    uint8_t t[4];
    if (!S.Read(t, 4)) return EntryDamaged(S);
    if (t[0] != 'S' || t[1] != 'C' || t[2] != 'h') return EntryDamaged(S);
    if (t[3] == 'D') {
      uint8_t d[6];
      if (!S.Read(d, sizeof d)) return EntryDamaged(S);
      std::string dir;
      if (!S.ReadText(d[5], dir)) return EntryDamaged(S);
      S.ReaderDirPrefix += dir;
      S.ReaderDirPrefix += "\\";
      continue;
    }
    if (t[3] == 'd') {
      String& prefix = S.ReaderDirPrefix;
      // The closing separator goes first so that rfind meets the one before it: "A\B\" becomes
      // "A\B" and is cut to "A\", while "A\" becomes "A", has no separator left and ends empty.
      if (!prefix.empty()) prefix.pop_back();
      const std::size_t at = prefix.view().rfind('\\');
      prefix.resize(at == std::string_view::npos ? 0 : at + 1);
      continue;
    }
    uint8_t h[20];
    if (!S.Read(h, sizeof h)) return EntryDamaged(S);
    std::string name;
    if (!S.ReadText(h[18], name)) return EntryDamaged(S);
    e.PackedSize = Le32(h);
    e.Size = Le32(h + 4);
    e.DateTime = Le32(h + 12);
    SetEntryName(e, std::string(S.ReaderDirPrefix.view()) + name, kNameSlashFF);
    // The jump counts from the record's first byte, not from the end of the name, because here the
    // stored packed size includes the header.
    NextAt(S, start, e.PackedSize);
    return;
  }
}

void ReadHaEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  uint8_t h[17];
  // The format is read without an end mark, so a header that can't be read in full counts as the
  // end of the list and not as damage.
  if (!S.Read(h, sizeof h)) return EntryEnd(S);
  std::string path, name;
  if (!S.ReadCString(79, path) || !S.ReadCString(79, name)) return EntryDamaged(S);
  if (path.size() + name.size() >= 80) return EntryDamaged(S);
  const int info = S.ReadByte();
  // A length byte and that many bytes stand between the name and the data; they must be passed
  // before Left is used below, as the packed size is compared with what remains from the data on.
  if (info < 0 || !S.Skip(static_cast<uint64_t>(info))) return EntryDamaged(S);
  const auto packed = static_cast<int32_t>(Le32(h + 1));
  if (packed < 0 || packed > S.Left()) return EntryDamaged(S);
  // The low four bits of the first byte tell the kind of member, and 0x0E is a directory. The bit
  // is set ahead of SetEntryName for the trailing separator.
  if ((h[0] & 0x0F) == 0x0E) e.Attributes = 0x10;
  e.PackedSize = static_cast<uint32_t>(packed);
  e.Size = Le32(h + 5);
  e.DateTime = UnixToPackedTime(Le32(h + 13));
  SetEntryName(e, path + name, kNameSlashFF);
  NextAt(S, S.Pos(), e.PackedSize);
}

void ReadHapEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  if (S.AtEnd()) return EntryEnd(S);
  if (!S.Skip(1)) return EntryDamaged(S);
  uint8_t h[26];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  if (h[0] != 0x8E || h[1] != 0x68 || h[2] != 0x4A || h[3] != 0x57) return EntryDamaged(S);
  std::string name;
  // ReadCString would still accept 79 characters, so the second test lowers the limit to 78.
  if (!S.ReadCString(79, name) || name.size() > 78) return EntryDamaged(S);
  // The header has no length for what follows the name, so bytes are passed until 0x15 or 0x16.
  // That byte already belongs to the packed data, which is why the final jump starts at Pos() - 1.
  for (;;) {
    const int c = S.ReadByte();
    if (c < 0) return EntryDamaged(S);
    if (c == 0x15 || c == 0x16) break;
  }
  e.PackedSize = Le32(h + 4);
  e.Attributes = h[17] & 0xFD;
  e.DateTime = Le32(h + 18);
  e.Size = Le32(h + 22);
  SetEntryName(e, name, kNameSlashFF);
  NextAt(S, S.Pos() - 1, e.PackedSize);
}

// Lists from memory: ReadHpkDirectory has filled S.HpkDirectory, and HpkNext is the index of the
// next member. The stream isn't touched. At the end the directory is released and the index set to
// 0, so a further call finds an empty list and reports the end again.
void ReadHpkEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  if (S.HpkDirEncrypted) return EntryUnreadable(S);
  if (S.HpkNext >= S.HpkDirectory.size()) {
    S.HpkDirectory.clear();
    S.HpkNext = 0;
    return EntryEnd(S);
  }
  const THpkEntry& h = S.HpkDirectory[S.HpkNext++];
  e.PackedSize = h.PackedSize;
  e.Size = h.Size;
  e.DateTime = UnixToPackedTime(h.Time);
  e.Attributes = h.Attributes;
  SetEntryName(e, h.Name.view());
}

void ReadHypEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  if (S.AtEnd()) return EntryEnd(S);
  uint8_t t[4];
  if (!S.Read(t, 4)) return EntryDamaged(S);
  // Four bytes with nothing behind them are a tail and not a cut header, so they end the listing.
  if (S.AtEnd() || (t[1] == 0 && t[2] == 0)) return EntryEnd(S);
  uint8_t h[18];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  std::string name;
  if (!S.ReadText(h[17], name)) return EntryDamaged(S);
  e.PackedSize = Le32(h);
  e.Size = Le32(h + 4);
  e.DateTime = Le32(h + 8);
  SetEntryName(e, name, kNameSlashFF);
  NextAt(S, S.Pos(), e.PackedSize);
}

// The buffer b mirrors the header, so b[i] is the byte at p + i. Levels other than 2 count the
// header in one byte that leaves out the first two, hence the + 2 in dataStart; level 2 replaces
// that with a count from p.
void ReadLhaEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  const int64_t p = S.Pos();
  const int size = S.ReadByte();
  if (size < 0) return EntryDamaged(S);
  if (size == 0) return EntryEnd(S);
  // The fixed part that every level has, then the rest of the header.
  uint8_t b[256] = {};
  b[0] = static_cast<uint8_t>(size);
  if (size < 22 || !S.Read(b + 1, 21)) return EntryDamaged(S);
  const uint8_t level = b[20];
  std::string name;
  int64_t dataStart = p + size + 2;
  if (level == 2) {
    // Level 2 counts its header in a word, so a long path does not cut it.
    const uint16_t headerSize = Le16(b);
    if (!S.Read(b + 22, 5)) return EntryDamaged(S);
    // The first extended header's size includes its type byte and the size word of the next
    // header, 3 bytes that are not name: a size of 15 leaves 12 characters. The name starts at
    // offset 27 and must end within the header.
    const int32_t n = Le16(b + 24) - 3;
    if (n < 0 || 27 + n > headerSize || !S.ReadText(static_cast<std::size_t>(n), name)) return EntryDamaged(S);
    e.DateTime = UnixToPackedTime(Le32(b + 15));
    dataStart = p + headerSize;
  } else {
    // After this read the stream stands on the last two bytes of the header, where level 1 keeps
    // the size of its first extended header. The word read below depends on that.
    if (!S.Read(b + 22, static_cast<std::size_t>(size - 22))) return EntryDamaged(S);
    if (22 + b[21] > size) return EntryDamaged(S);
    name.assign(reinterpret_cast<const char*>(b + 22), b[21]);
    e.DateTime = Le32(b + 15);
  }
  uint8_t w[2];
  if (!S.Read(w, 2)) return EntryDamaged(S);
  const uint16_t ext = Le16(w);
  std::string dir;
  // At level 0 this word is no size, so it must not be followed.
  if (ext > 2 && level != 0) {
    uint8_t x[255];
    // The size includes the next header's size word, which is left out here. A size of 8 gives 6
    // bytes: the type and, for a directory, five characters such as DOCS and FF, which become
    // "DOCS\". More than 255 bytes are cut to the buffer.
    const std::size_t n = std::min<std::size_t>(ext - 2, sizeof x);
    if (!S.Read(x, n)) return EntryDamaged(S);
    if (x[0] == 2) {
      for (std::size_t i = 1; i < n && x[i] >= 0x20; ++i) dir.push_back(x[i] == 0xFF ? '\\' : static_cast<char>(x[i]));
    }
  }
  const auto packed = static_cast<int32_t>(Le32(b + 7));
  // Sizes from 2 GB up turn negative in the signed number and are refused.
  if (packed < 0) return EntryDamaged(S);
  e.PackedSize = static_cast<uint32_t>(packed);
  e.Size = Le32(b + 11);
  e.Attributes = b[19] & 0xFD;
  SetEntryName(e, dir + name);
  // Extended headers read on the way don't move dataStart: at level 1 the packed size counts them
  // too, and at level 2 the header size does.
  NextAt(S, dataStart, e.PackedSize);
}

void ReadLimEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  for (;;) {
    uint8_t t[4];
    if (!S.Read(t, 4)) return EntryDamaged(S);
    if (t[0] == 0x13 && t[1] == 0xF8 && t[2] == 0x05) return EntryEnd(S);
    if (t[0] == 0x80 && t[1] == 0xD1) {
      std::string dir;
      if (!S.ReadCString(79, dir)) return EntryDamaged(S);
      // A directory record gives the whole path and replaces the prefix, unlike the nested records
      // of ReadChzEntry. It holds for the following members, over several calls.
      S.ReaderDirPrefix = dir;
      continue;
    }
    if (t[0] != 0x23 || t[1] != 0xF1) return EntryDamaged(S);
    uint8_t h[21];
    std::string name;
    if (!S.Read(h, sizeof h) || !S.ReadCString(79, name)) return EntryDamaged(S);
    const uint32_t packed = Le32(h + 13);
    // Members with this bit are passed over with their data and never reach the caller; the loop
    // goes on to the next record.
    if (h[1] & 0x10) {
      if (!NextAt(S, S.Pos(), packed)) return;
      continue;
    }
    e.DateTime = Le32(h + 2);
    e.Size = Le32(h + 9);
    e.PackedSize = packed;
    SetEntryName(e, std::string(S.ReaderDirPrefix.view()) + "\\" + name, kNameSlashFF);
    NextAt(S, S.Pos(), packed);
    return;
  }
}

void ReadQrkEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  const int64_t p = S.Pos();
  if (p <= 0 || p >= S.Size()) return EntryEnd(S);
  uint8_t t[4];
  std::string name;
  // The name stands before the fixed part, with its length in the fourth byte, so the offsets in h
  // count from the end of the name.
  if (!S.Read(t, 4) || !S.ReadText(t[3], name)) return EntryDamaged(S);
  if (name.size() > 250) name.resize(250);
  if (name.empty()) return EntryDamaged(S);
  uint8_t h[17];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  e.Attributes = Le16(h) & 0xFFFD;
  e.DateTime = Le32(h + 2);
  e.Size = Le32(h + 6);
  e.PackedSize = Le32(h + 10);
  SetEntryName(e, name);
  NextAt(S, S.Pos(), e.PackedSize);
}

void ReadSqzEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  for (;;) {
    const int h = S.ReadByte();
    if (h < 0) return EntryDamaged(S);
    if (h == 0) return EntryEnd(S);
    // A first byte of 1 to 18 is too small for a member with a name and marks another block, whose
    // length word tells how far to skip.
    if (h <= 18) {
      uint8_t w[2];
      if (!S.Read(w, 2) || !S.Skip(Le16(w))) return EntryDamaged(S);
      continue;
    }
    uint8_t b[258];
    b[0] = static_cast<uint8_t>(h);
    // The size leaves out its own byte and the one after it, so size + 1 bytes are still to come.
    // A size of 30 reads 31 bytes, and the 12 of the name (30 - 18) fill b[20] to b[31]. The
    // largest size, 255, uses 257 bytes of the buffer.
    if (!S.Read(b + 1, static_cast<std::size_t>(h) + 1)) return EntryDamaged(S);
    const std::size_t n = static_cast<std::size_t>(h) - 18;
    if (n >= 80) return EntryDamaged(S);
    e.PackedSize = Le32(b + 3);
    e.Size = Le32(b + 7);
    e.DateTime = Le32(b + 11);
    e.Attributes = b[15] & 0xFD;
    SetEntryName(e, std::string_view(reinterpret_cast<const char*>(b + 20), n));
    NextAt(S, S.Pos(), e.PackedSize);
    return;
  }
}

void ReadUfaEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  const int64_t p = S.Pos();
  if (p <= 0 || p >= S.Size()) return EntryEnd(S);
  uint8_t h[56];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  std::size_t n = Le16(h + 54);
  if (n > 512) return EntryDamaged(S);
  std::string name;
  if (!S.ReadText(n, name)) return EntryDamaged(S);
  if (name.size() > 250) name.resize(250);
  if (name.empty()) return EntryDamaged(S);
  // Any nonzero h[4] sets bit 0x02 on top of the stored attributes.
  e.Attributes = h[13] | (h[4] ? 0x02 : 0);
  e.DateTime = Le32(h + 42);
  e.PackedSize = Le32(h + 46);
  e.Size = Le32(h + 50);
  SetEntryName(e, name);
  NextAt(S, S.Pos(), e.PackedSize);
}

void ReadZooEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  uint8_t h[56];
  if (!S.Read(h, 10)) return EntryDamaged(S);
  if (h[0] != 0xDC || h[1] != 0xA7 || h[2] != 0xC4 || h[3] != 0xFD) return EntryDamaged(S);
  const uint32_t next = Le32(h + 6);
  // The record that closes the chain has a zero link, and it is recognized before the other 46
  // bytes are asked for.
  if (next == 0) return EntryEnd(S);
  if (!S.Read(h + 10, 46)) return EntryDamaged(S);
  e.DateTime = DateHigh(Le16(h + 14), Le16(h + 16));
  e.Size = Le32(h + 20);
  e.PackedSize = Le32(h + 24);
  std::string name = FieldText(h + 38, 13);
  const uint16_t varLen = Le16(h + 51);
  std::string dir;
  if (varLen != 0) {
    const int l = S.ReadByte();
    if (l < 0) return EntryDamaged(S);
    std::string longName;
    if (l != 0) {
      if (!S.ReadText(static_cast<std::size_t>(l), longName)) return EntryDamaged(S);
      // The long name takes the place of the 13-byte one and is cut at its first zero byte, should
      // the counted length include one.
      name = FieldText(reinterpret_cast<const uint8_t*>(longName.data()), longName.size());
    }
    const int used = 1 + (l != 0 ? l + 1 : 0);
    if (used < varLen) {
      const int d = S.ReadByte();
      if (d < 0 || !S.ReadText(static_cast<std::size_t>(d), dir)) return EntryDamaged(S);
      if (!dir.empty()) dir.back() = '\\';
    }
  }
  SetEntryName(e, dir + name);
  // The link is a position from the start of the file, so neither the header's length nor the
  // packed size is needed to reach the next member.
  NextAt(S, 0, next);
}

void ReadZxzEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  uint8_t h[22];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  const uint16_t l = Le16(h + 11);
  const uint16_t packed = Le16(h + 14);
  // With no end mark, the first header that makes no sense ends the listing: a name starting with
  // a control character, more packed bytes than the h[13] blocks of 256 hold, or a zero length.
  if (h[0] < 0x20 || packed > h[13] * 256 || h[20] > 3 || h[13] == 0 || l == 0) return EntryEnd(S);
  std::string name(reinterpret_cast<const char*>(h), 8);
  TrimRightBlanks(name);
  name.push_back('.');
  auto outside = [](uint8_t C) { return C < 0x20 || C > 0x7F; };
  // The two bytes after the type letter are either the rest of a three-letter extension or a
  // number. They count as a number for type B or when one of them isn't plain text, and the
  // extension is then one letter: "GAME" with B becomes "GAME.B".
  const bool single = h[8] == 'B' || outside(h[9]) || outside(h[10]);
  std::string ext(reinterpret_cast<const char*>(h + 8), single ? 1 : 3);
  TrimRightBlanks(ext);
  name += ext;
  // Together with the division below this rounds l up to whole blocks: 300 gives 556 and so 2
  // blocks, 512 stays and gives 2 as well.
  const uint32_t rounded = (l & 0xFF) ? l + 256u : l;
  uint32_t size = 0;
  // The exact length is believed only when it agrees with the block count; otherwise the size is
  // that of the full blocks. For type B it comes from the two bytes after the letter plus 4: 16
  // and 1 give 16 + 4 + 256 = 276.
  if (h[13] == rounded / 256) {
    size = h[8] == 'B' ? h[9] + 4u + h[10] * 256u : l;
  } else {
    size = h[13] * 256u;
  }
  e.Size = size % 65536;
  e.PackedSize = packed;
  SetEntryName(e, name);
  NextAt(S, S.Pos(), packed);
}

// Members of this kind are not listed: the first call already reports the end.
void ReadInsEntry(TArchiver&, TArchiveScan& S) { EntryEnd(S); }

// A negative DirTablePos means that the header is unread; the first call takes from it the file
// count, the directory table's place and that of the first file record. Each later call reads one
// file record and then leaves it for the directory table, so the record's start is kept in p for
// the way back.
void TIs3Archiver::ReadNextEntry(TArchiveScan& S) {
  auto& e = S.Entry;
  const int64_t d = S.DataStart;
  if (DirTablePos < 0) {
    uint8_t h[55];
    if (!S.ReadAt(d, h, sizeof h)) return EntryDamaged(S);
    FilesLeft = Le16(h + 12);
    const int64_t dirTable = d + Le32(h + 41);
    if (dirTable > S.Size()) return EntryDamaged(S);
    DirTablePos = static_cast<int32_t>(dirTable);
    if (!NextAt(S, d, Le32(h + 51))) return;
  }
  if (FilesLeft <= 0) return EntryEnd(S);
  const int64_t p = S.Pos();
  uint8_t h[30];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  std::string name;
  if (!S.ReadText(h[29], name)) return EntryDamaged(S);
  // The directory: record number index of the table.
  const uint16_t index = Le16(h + 1);
  int64_t rec = DirTablePos;
  uint8_t r[6];
  for (uint32_t i = 0; i < index; ++i) {
    // Each record moves the walk on, or the table is damaged.
    if (!S.ReadAt(rec, r, sizeof r) || Le16(r + 2) < sizeof r) return EntryDamaged(S);
    // The records differ in length, so the table can't be indexed directly. The test above makes
    // each step at least 6 bytes, which keeps the walk moving forward.
    rec += Le16(r + 2);
  }
  std::string dir;
  if (!S.ReadAt(rec, r, sizeof r) || !S.ReadText(r[4], dir)) return EntryDamaged(S);
  if (!dir.empty()) dir.push_back('\\');
  const uint32_t stamp = Le32(h + 15);
  e.Size = Le32(h + 3);
  e.PackedSize = Le32(h + 7);
  // The date is in the low word here, so the halves are swapped: 0x60005A21 becomes 0x5A216000.
  e.DateTime = stamp << 16 | stamp >> 16;
  SetEntryName(e, dir + name);
  --FilesLeft;
  // A file record is 43 bytes and its name long. It is counted from p because the stream now
  // stands in the directory table.
  NextAt(S, p, h[29] + 43u);
}

// Such a file is listed as a single member. Both ways out leave the stream at the end of the file,
// and that makes the second call report the end.
void ReadTgzEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  const int64_t size = S.Size();
  if (S.Pos() >= size) return EntryEnd(S);
  uint8_t h[10];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  const bool compress = h[1] == 0x9D;
  const uint8_t flags = h[3];
  std::string name;
  if (compress || !(flags & 0x08)) {
    // The archive's own name without its directory and last extension.
    std::string_view own = S.ArchiveName.view();
    const std::size_t slash = own.find_last_of("\\/:");
    if (slash != std::string_view::npos) own.remove_prefix(slash + 1);
    const std::size_t dot = own.rfind('.');
    // A dot in first place is kept, as cutting there would leave no name. "C:\X\data.tar.gz" gives
    // "data.tar".
    if (dot != std::string_view::npos && dot > 0) own = own.substr(0, dot);
    name = own;
  }
  if (compress) {
    // compress keeps no size and no time: only its 3-byte header is known.
    e.PackedSize = static_cast<uint64_t>(std::max<int64_t>(size - 3, 0));
    SetEntryName(e, name);
    S.Seek(size);
    return;
  }
  // Counts the header's bytes while the optional fields are passed. They must be taken in this
  // order, extra field, name, comment, checksum, because that is how gzip stores them.
  int64_t header = 10;
  uint8_t w[4];
  if (flags & 0x04) {
    if (!S.Read(w, 2) || !S.Skip(Le16(w))) return EntryDamaged(S);
    header += 2 + Le16(w);
  }
  if (flags & 0x08) {
    if (!S.ReadCString(255, name)) return EntryDamaged(S);
    header += static_cast<int64_t>(name.size()) + 1;
  }
  if (flags & 0x10) {
    std::string comment;
    if (!S.ReadCString(65535, comment)) return EntryDamaged(S);
    header += static_cast<int64_t>(comment.size()) + 1;
  }
  if (flags & 0x02) header += 2;
  // The last four bytes of a gzip file hold the unpacked size modulo 4 GB.
  if (!S.ReadAt(size - 4, w, 4)) return EntryDamaged(S);
  e.Size = Le32(w);
  // The 8 are the checksum and size at the end. With 1000 bytes, DataStart 0 and the name "a.txt"
  // the header is 16 and 976 remain; a file too short for its header gives 0.
  e.PackedSize = static_cast<uint64_t>(std::max<int64_t>(size - S.DataStart - header - 8, 0));
  e.DateTime = UnixToPackedTime(Le32(h + 4));
  SetEntryName(e, name, (flags & 0x08) ? uint32_t{kNameCp1251} : 0u);
  S.Seek(size);
}

void ReadQuantumEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  // The count alone ends the list. The entries stand one after another without data, so no jump
  // follows the read.
  if (++S.QuantumCounter > S.QuantumFileCount) return EntryEnd(S);
  const int n = S.ReadByte();
  std::string name;
  uint8_t h[9];
  if (n < 0 || !S.ReadText(static_cast<std::size_t>(n), name) || !S.Read(h, sizeof h)) return EntryDamaged(S);
  // The entry carries one size, and it is given as both the full and the packed size.
  e.Size = e.PackedSize = Le32(h + 1);
  e.DateTime = Le32(h + 5);
  SetEntryName(e, name, kNameCp1251);
}

void ReadAiEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  uint8_t t[2];
  if (!S.Read(t, 2)) return EntryDamaged(S);
  if (t[1] == 0x33) return EntryEnd(S);
  // Two things end the list: the mark in the second byte or the count of entries, whichever comes
  // first.
  if (++S.AiCounter > S.AiEntryCount) return EntryEnd(S);
  std::string name;
  uint8_t h[32];
  if (!S.ReadText(t[0], name) || !S.Read(h, sizeof h)) return EntryDamaged(S);
  e.Size = Le32(h);
  e.Attributes = Le32(h + 28) & 0x3F;
  SetEntryName(e, name, kNameCp1251);
}

void ReadYbsEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  std::string name;
  if (!S.ReadCString(255, name)) return EntryDamaged(S);
  // An empty name, that is a lone zero byte, closes the list.
  if (name.empty()) return EntryEnd(S);
  uint8_t h[12];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  e.Size = Le32(h);
  e.DateTime = UnixToPackedTime(Le32(h + 4));
  SetEntryName(e, name, kNameCp1251);
}

void ReadBsnEntry(TArchiver&, TArchiveScan& S) {
  auto& e = S.Entry;
  uint8_t h[9];
  if (!S.Read(h, sizeof h)) return EntryDamaged(S);
  // These three letters where a member should start belong to the archive's closing part.
  if (h[0] == 'B' && h[1] == 'S' && h[2] == 'A') return EntryEnd(S);
  uint8_t w[8];
  if (!S.Read(w, 4)) return EntryDamaged(S);
  const uint32_t stamp = Be32(w);
  const int wanted = h[4] - 21;
  std::string name;
  // Zero bytes are dropped and not counted, so more bytes than wanted may be read. With h[4] = 33
  // the loop collects 12 characters; with 21 or less it doesn't run, and the empty name ends the
  // listing.
  while (static_cast<int>(name.size()) < wanted) {
    const int c = S.ReadByte();
    if (c < 0) return EntryDamaged(S);
    if (c != 0) name.push_back(static_cast<char>(c));
  }
  if (name.empty()) return EntryEnd(S);
  if (!S.Skip(1) || !S.Read(w, 8)) return EntryDamaged(S);
  e.DateTime = stamp;
  e.Size = Be32(w);
  e.PackedSize = Be32(w + 4);
  if (h[5] == 0x0A) e.Attributes = 0x10;
  SetEntryName(e, name, kNameCp1251);
  // Nine more bytes follow the data before the next member's header.
  NextAt(S, S.Pos(), e.PackedSize + 9);
}

}  // namespace qor
