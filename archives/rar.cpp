// The RAR readers: the blocks of RAR 1.5 to 4 (fixed little-endian
// fields), and RAR 5, whose headers are variable-length integers read
// through the block reader's header buffer. The oldest form ("RE~^") is
// detected but not read.
#include <algorithm>
#include <string>

#include "archives/readers.h"
#include "core/numfmt.h"

namespace qor {
namespace {

// ---- RAR 5 ----

// A variable-length integer of the header buffer: 7 bits a byte, low
// first, at most 10 bytes; false when the header ends first.
bool Vint(TRar5Reader& R, uint64_t& V) {
  V = 0;
  for (int i = 0; i < 10; ++i) {
    if (R.ReadPos >= R.EndPos) return false;
    const uint8_t b = R.Buf[R.ReadPos++];
    // Low groups come first: the bytes 0x96 0x01 give 0x16 + (1 << 7) = 150. The tenth byte is
    // shifted by 63, so only its lowest bit still fits in V.
    V |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// P points into the header buffer, not at a copy, so it holds only until the next block header is
// read. ReadPos must not be past EndPos, or the unsigned subtraction wraps and the length check
// passes.
bool Bytes(TRar5Reader& R, std::size_t N, const uint8_t*& P) {
  if (R.EndPos - R.ReadPos < N) return false;
  P = R.Buf + R.ReadPos;
  R.ReadPos += N;
  return true;
}

// The block header at NextBlock into the buffer; NextBlock moves past the
// header and its data.
bool ReadBlockHeader(TArchiveScan& S) {
  TRar5Reader& r = S.Rar5;
  uint8_t head[7];
  const int64_t start = r.NextBlock;
  const int64_t left = S.Size() - start;
  if (left < 6 || !S.ReadAt(start, head, static_cast<std::size_t>(std::min<int64_t>(left, 7)))) return false;
  uint64_t size = 0;
  std::size_t sizeLen = 0;
  // The size field takes at most three bytes: 0x85 0x01 gives 5 + 128 = 133. The loop stops on the
  // index of the last byte, hence the increment after it; an index of 3 means no byte ended the
  // number.
  for (; sizeLen < 3; ++sizeLen) {
    const uint8_t b = head[4 + sizeLen];
    size |= static_cast<uint64_t>(b & 0x7F) << (7 * sizeLen);
    if (!(b & 0x80)) break;
  }
  if (sizeLen == 3 || size < 2) return false;
  ++sizeLen;
  uint64_t total = size;
  // Encrypted headers are padded to 16-byte blocks and preceded by a 16-byte initialization
  // vector: a size of 50 takes 64 + 16 = 80 bytes in the file.
  if (r.Encrypted) total = (total + 15) / 16 * 16 + 16;
  if (total > TRar5Reader::kBufSize) return false;
  if (!S.ReadAt(start + 4 + static_cast<int64_t>(sizeLen), r.Buf, static_cast<std::size_t>(size))) return false;
  r.ReadPos = 0;
  r.EndPos = static_cast<std::size_t>(size);
  if (!Vint(r, r.Type) || !Vint(r, r.Flags)) return false;
  // Both sizes are optional fields, so they are cleared first; otherwise a block without them
  // would keep those of the block before.
  r.ExtraSize = r.DataSize = 0;
  if ((r.Flags & 0x01) && !Vint(r, r.ExtraSize)) return false;
  if ((r.Flags & 0x02) && !Vint(r, r.DataSize)) return false;
  // Rar5ReadEntry subtracts ExtraSize from EndPos, which relies on this bound.
  if (r.ExtraSize > r.EndPos - r.ReadPos) return false;
  const int64_t after = start + 4 + static_cast<int64_t>(sizeLen) + static_cast<int64_t>(total);
  // Checked before the addition, which could otherwise overflow. NextBlock is set only on success
  // and then lies beyond the old one, so a loop over blocks moves forward.
  if (r.DataSize > static_cast<uint64_t>(INT64_MAX - after)) return false;
  r.NextBlock = after + static_cast<int64_t>(r.DataSize);
  return true;
}

// ---- RAR 1.5 to 4 ----

void ReadRar4Entry(TArchiveScan& S) {
  auto& e = S.Entry;
  // Blocks other than file headers are skipped until a file header fills the entry or the
  // directory ends.
  for (;;) {
    const int64_t start = S.Pos();
    uint8_t b[7];
    if (!S.Read(b, sizeof b)) return EntryDamaged(S);
    const uint8_t type = b[2];
    const uint16_t flags = Le16(b + 3);
    uint16_t headerSize = Le16(b + 5);
    if (type < 0x73 || type > 0x7F || type == 0x7B) return EntryEnd(S);
    if (type == 0x74) {
      uint8_t h[33];
      // With flag 0x100 the fixed part is 8 bytes longer and ends with the high halves of the two
      // sizes. Offsets in h count from after the 7 common bytes.
      const std::size_t fixed = (flags & 0x100) ? 33 : 25;
      if (!S.Read(h, fixed)) return EntryDamaged(S);
      const uint16_t nameLen = Le16(h + 19);
      std::string name;
      if (!S.ReadText(nameLen, name)) return EntryDamaged(S);
      // With this flag a zero byte separates the plain name from its encoded Unicode form; only
      // the plain one is kept.
      if (flags & 0x200) name = name.substr(0, name.find('\0'));
      if (name.size() > 250) name.resize(250);
      // Each "." directly before a '\' goes, over and over.
      for (std::size_t at; (at = name.find(".\\")) != std::string::npos;) name.erase(at, 1);
      uint64_t packed = Le32(h), size = Le32(h + 4);
      if (flags & 0x100) {
        packed |= static_cast<uint64_t>(Le32(h + 25)) << 32;
        size |= static_cast<uint64_t>(Le32(h + 29)) << 32;
      }
      const uint32_t attr = Le32(h + 21);
      e.PackedSize = packed;
      e.Size = size;
      e.DateTime = Le32(h + 13);
      // Bit 0x02 of the stored attributes is dropped and reused to mark an entry with a password,
      // which is block flag 0x04.
      e.Attributes = (attr & ~0x02u) | ((flags & 0x04) ? 0x02 : 0);
      // Host 3 is Unix, where the attributes are a file mode: 0x41ED (octal 40755) has the
      // directory bit 0x4000. For other hosts the DOS directory bit 0x10 is tested.
      if (attr & (h[8] == 3 ? 0x4000u : 0x10u)) e.Attributes |= 0x10;
      SetEntryName(e, name);
      // Counted from the block's start, not from the read position, so optional fields after the
      // name are passed over too. Start 20, header 50 and 1000 packed bytes lead to 1070.
      const int64_t next = start + headerSize;
      if (packed > static_cast<uint64_t>(std::max<int64_t>(S.Size() - next, 0)) ||
          !S.Seek(next + static_cast<int64_t>(packed)))
        EntryDamaged(S);
      return;
    }
    // A zero size is taken as the bare 7 common bytes; sizes 1 to 6 are refused below, so every
    // pass moves forward.
    if (headerSize == 0) headerSize = 7;
    uint64_t added = 0;
    if (flags & 0x8000) {
      uint8_t a[4];
      if (!S.Read(a, 4)) return EntryDamaged(S);
      added = Le32(a);
    }
    if (headerSize < 7 || !S.Seek(start) || !S.Skip(headerSize + added)) return EntryDamaged(S);
  }
}

}  // namespace

void Rar5Reset(TArchiveScan& S) {
  S.Rar5 = TRar5Reader();
  S.Rar5.NextBlock = S.DataStart;
}

bool Rar5Detect(TArchiveScan& S) {
  static constexpr uint8_t kSig[8] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};
  uint8_t sig[8];
  if (!S.ReadAt(S.DataStart, sig, sizeof sig) || !std::equal(sig, sig + 8, kSig)) return false;
  TRar5Reader& r = S.Rar5;
  r.NextBlock = S.DataStart + 8;
  if (!ReadBlockHeader(S)) return false;
  // Every header after an encryption header is encrypted, so detection succeeds here without
  // looking for the main header.
  if (r.Type == 4) {
    r.Encrypted = true;
    return true;
  }
  if (r.Type != 1 || !Vint(r, r.ArchiveFlags)) return false;
  if ((r.ArchiveFlags & 0x02) && !Vint(r, r.Volume)) return false;
  // The extra area, skipped: the header must end with it exactly.
  return r.EndPos - r.ReadPos == r.ExtraSize;
}

void Rar5ReadEntry(TArchiveScan& S) {
  auto& e = S.Entry;
  TRar5Reader& r = S.Rar5;
  for (;;) {
    if (r.NextBlock < 0 || r.NextBlock >= S.Size()) return EntryDamaged(S);
    if (!ReadBlockHeader(S)) return EntryDamaged(S);
    if (r.Type == 4) r.Encrypted = true;
    if (r.Type == 5) return EntryEnd(S);
    if ((r.Type != 2 && r.Type != 3) || r.Encrypted) return EntryDamaged(S);
    // The extra area is the last part of the header. EndPos is lowered to its start so that the
    // fixed fields and the name cannot run into it: with EndPos 60 and ExtraSize 11 they must end
    // by 49.
    const std::size_t extraStart = r.EndPos - static_cast<std::size_t>(r.ExtraSize);
    const std::size_t saveEnd = r.EndPos;
    r.EndPos = extraStart;
    uint64_t fileFlags = 0, size = 0, attr = 0, method = 0, host = 0, nameLen = 0;
    const uint8_t* p = nullptr;
    uint32_t mtime = 0;
    bool haveTime = false;
    if (!Vint(r, fileFlags) || !Vint(r, size) || !Vint(r, attr)) return EntryDamaged(S);
    if (fileFlags & 0x02) {
      if (!Bytes(r, 4, p)) return EntryDamaged(S);
      mtime = Le32(p);
      haveTime = true;
    }
    if ((fileFlags & 0x04) && !Bytes(r, 4, p)) return EntryDamaged(S);
    if (!Vint(r, method) || !Vint(r, host) || !Vint(r, nameLen) || nameLen > r.EndPos - r.ReadPos ||
        !Bytes(r, static_cast<std::size_t>(nameLen), p))
      return EntryDamaged(S);
    const std::string name(reinterpret_cast<const char*>(p), static_cast<std::size_t>(nameLen));
    // A service block has the same layout as a file block, so it is parsed, and can be found
    // damaged, before it is skipped. NextBlock is already past its data.
    if (r.Type == 3) continue;
    uint32_t extraAttr = 0;
    uint32_t date = haveTime ? UnixToPackedTime(mtime) : 0;
    // Only the first record of the extra area is looked at.
    r.ReadPos = extraStart;
    r.EndPos = saveEnd;
    uint64_t recSize = 0, recType = 0;
    // A malformed extra record does not spoil the entry, which then keeps the date from the fixed
    // fields.
    if (r.ExtraSize > 0 && Vint(r, recSize) && recSize <= r.EndPos - r.ReadPos) {
      r.EndPos = r.ReadPos + static_cast<std::size_t>(recSize);
      if (Vint(r, recType)) {
        uint64_t timeFlags = 0;
        if (recType == 1) {
          extraAttr = 0x02;
        } else if (recType == 3 && Vint(r, timeFlags) && (timeFlags & 0x02)) {
          // Flag 0x01 chooses 4-byte Unix seconds over an 8-byte Windows file time. Either
          // replaces the date from the fixed fields.
          if ((timeFlags & 0x01) && Bytes(r, 4, p)) {
            date = UnixToPackedTime(Le32(p));
          } else if (!(timeFlags & 0x01) && Bytes(r, 8, p)) {
            FileTimeToPacked(date, static_cast<int64_t>(Le64(p) & INT64_MAX));
          }
        }
      }
    }
    e.PackedSize = r.DataSize;
    e.Size = size;
    e.DateTime = date;
    // Attributes are the system's own only from a Windows host.
    e.Attributes = (host == 0 ? static_cast<uint32_t>(attr) & 0x3F : 0) | extraAttr;
    if (fileFlags & 0x01) e.Attributes |= 0x10;
    SetEntryName(e, name, kNameUtf8);
    // The reader goes on from NextBlock, but ReadRarEntry tests the scan position for the end, so
    // the two are brought together here.
    if (!S.Seek(r.NextBlock)) EntryDamaged(S);
    return;
  }
}

void ReadRarEntry(TArchiver&, TArchiveScan& S) {
  const int64_t p = S.Pos();
  // Reaching the end of the file after an entry is a normal end, even when no end block was met.
  if (p <= 0 || p >= S.Size()) return EntryEnd(S);
  if (S.RarV5) {
    if (S.RarHeadersEncrypted) return EntryUnreadable(S);
    return Rar5ReadEntry(S);
  }
  if (S.RarV4) {
    if (S.RarHeadersEncrypted) return EntryUnreadable(S);
    return ReadRar4Entry(S);
  }
  // The oldest form: detected, its directory not read.
  EntryUnreadable(S);
}

}  // namespace qor
