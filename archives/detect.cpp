/*
 * Recognises an archive by trying signature tests, in table order, on the scan's open stream. Each
 * test looks at bytes through a TProbe and, on success, leaves the stream where reading is to go
 * on; some also record a variant or move DataStart. DetectArchive undoes the position, DataStart
 * and read status after a failed test, so tests need not clean up after themselves. IsExecutable
 * runs before the table, and an archive format found later replaces its result.
 */
#include "archives/detect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "archives/kinds.h"
#include "archives/readers.h"
#include "core/ini.h"
#include "core/progfiles.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"

namespace qor {
namespace {

// The tests' view of the stream: every offset relative to the scan's
// DataStart (D) unless the call says absolute.
struct TProbe {
  TArchiveScan& S;
  // Read from the scan at each call, so a test that moves DataStart has its later offsets counted
  // from the new place.
  int64_t D() const { return S.DataStart; }
  // N bytes at D + Offset; false when they are not all there.
  bool At(int64_t Offset, void* Buf, std::size_t N) { return S.ReadAt(D() + Offset, Buf, N); }
  bool Abs(int64_t Pos, void* Buf, std::size_t N) { return S.ReadAt(Pos, Buf, N); }
  // The N bytes at D + Offset are Text.
  bool Is(int64_t Offset, std::string_view Text) {
    char b[16];
    // Texts longer than the 16-byte buffer never match; a longer signature needs a bigger buffer
    // here and in IsAbs.
    return Text.size() <= sizeof b && At(Offset, b, Text.size()) && std::memcmp(b, Text.data(), Text.size()) == 0;
  }
  bool IsAbs(int64_t Pos, std::string_view Text) {
    char b[16];
    return Text.size() <= sizeof b && Abs(Pos, b, Text.size()) && std::memcmp(b, Text.data(), Text.size()) == 0;
  }
  // Takes an absolute position, unlike At and Is, which is why the tests add D() themselves.
  bool To(int64_t Pos) { return S.Seek(Pos); }
};

using namespace std::string_view_literals;

bool TestAce(TProbe& P) {
  uint8_t h[14];
  if (!P.At(0, h, sizeof h) || h[4] != 0) return false;
  const std::string_view sig(reinterpret_cast<char*>(h + 7), 7);
  if (sig != "**ACE**" && !sig.starts_with("USELTD")) return false;
  // The word at offset 2 counts the header bytes that follow it, so 4 is added for the two words
  // before them: a value of 49 puts the stream at D + 53.
  return P.To(P.D() + Le16(h + 2) + 4);
}

bool TestArj(TProbe& P) {
  uint8_t h[4];
  int64_t at = 0;
  // Each call overwrites h, so after a hit h holds the header at the offset that matched, and the
  // size used at the end belongs to it.
  auto sigAt = [&](int64_t Off) { return P.At(Off, h, 4) && h[0] == 0x60 && h[1] == 0xEA; };
  if (!sigAt(0)) {
    P.S.ResetStatus();
    if (P.D() > 0 && sigAt(2)) {
      at = 2;
    } else {
      P.S.ResetStatus();
      // The signature is tried at 0, then at 2 if data precedes the archive, and last at 4 or 6.
      // The status is reset in between because a failed read would otherwise outlast a later hit.
      at = P.D() == 0 ? 4 : 6;
      if (!sigAt(at)) return false;
    }
  }
  // The 10 covers signature and size (4), the header's checksum (4) and the empty extended header
  // size (2). With at = 0 and a header of 30 bytes the stream goes to D + 40.
  return P.To(P.D() + at + 10 + Le16(h + 2));
}

bool TestCab(TProbe& P) {
  uint8_t h[36];
  if (!P.At(0, h, sizeof h) || std::memcmp(h, "MSCF", 4) != 0) return false;
  const uint32_t files = Le32(h + 16);
  // Four letters alone are weak proof, so the header must also be plausible: total size and offset
  // of the file entries beyond the 36-byte header, a major version from 1 to 31 and at least one
  // folder.
  return Le32(h + 8) > 36 && files > 36 && files < 65535 && h[25] >= 1 && h[25] <= 31 && Le16(h + 26) > 0 &&
         P.To(P.D());
}

bool TestHa(TProbe& P) {
  uint8_t h[21];
  if (!P.At(0, h, sizeof h) || h[0] != 'H' || h[1] != 'A') return false;
  // Widened to 64 bits before adding, so a huge size field cannot wrap round and pass the check.
  return static_cast<int64_t>(Le32(h + 5)) + 21 <= P.S.Size() && P.To(P.D() + 4);
}

bool TestLha(TProbe& P) {
  static constexpr std::string_view kIds = "-lh0--lh1--lh2--lh3--lh4--lh5--lh6--lh7--lzs--lz5--lz4--lhd-";
  uint8_t h[21];
  if (!P.At(0, h, sizeof h)) return false;
  const std::string_view id(reinterpret_cast<char*>(h + 2), 5);
  // Steps by whole ids of five characters, so a match cannot straddle two neighbours in the list.
  // The stream goes back to the header's start, not past the id.
  for (std::size_t at = 0; at < kIds.size(); at += 5)
    if (kIds.substr(at, 5) == id) return P.To(P.D());
  return false;
}

bool TestRar(TProbe& P) {
  TArchiveScan& s = P.S;
  s.RarV4 = s.RarV5 = false;
  uint8_t h[7];
  if (P.At(0, h, sizeof h)) {
    if (std::memcmp(h, "RE~^", 4) == 0) return P.To(P.D() + Le16(h + 4));
    // The seventh byte separates the generations: it is 0 here, while a RAR 5 signature has 1
    // there and falls through to Rar5Detect.
    if (std::memcmp(h, "Rar!\x1A\x07\x00", 7) == 0) {
      s.RarV4 = true;
      uint8_t m[13];
      // Continues right behind the 7-byte marker, where the read above left the stream.
      if (!s.Read(m, sizeof m)) return false;
      if (Le16(m + 3) & 0x80) {
        s.RarHeadersEncrypted = true;
        // With encrypted headers the main header's type is not checked and the stream stays just
        // behind the 13 bytes read.
        return true;
      }
      s.RarHeadersEncrypted = false;
      if (m[2] != 0x73) return false;
      // The size field counts the whole main header, 13 bytes of which are already read: a size of
      // 13 stays here, 20 moves on by 7.
      return P.To(s.Pos() + Le16(m + 5) - 13);
    }
  }
  s.ResetStatus();
  Rar5Reset(s);
  if (!Rar5Detect(s)) return false;
  s.RarV5 = true;
  s.RarHeadersEncrypted = s.Rar5.Encrypted;
  return s.RarHeadersEncrypted || P.To(s.Rar5.NextBlock);
}

// The end of a ZIP archive, searched back from its end: the nearest of its
// records before size - 18, within 65558 bytes of the end.
bool TestZip(TProbe& P) {
  TArchiveScan& s = P.S;
  s.ZipCentralMode = false;
  const int64_t size = s.Size();
  uint8_t s1[4] = {}, s2[4] = {};
  const bool local = P.At(0, s1, 4) && std::memcmp(s1, "PK\x03\x04", 4) == 0;
  // An archive that starts with a local header is read from there, and the central directory is
  // not looked for.
  if (local) return P.To(P.D());
  s.ResetStatus();
  // Without a local header at the start, the end record must be the file's last 22 bytes; one
  // followed by an archive comment is not accepted.
  if (size <= 22 || !P.Abs(size - 22, s2, 4) || std::memcmp(s2, "PK\x05\x06", 4) != 0) return false;
  const int64_t tailStart = std::max<int64_t>(0, size - 65558);
  std::string tail;
  if (!s.Seek(tailStart) || !s.ReadText(static_cast<std::size_t>(size - tailStart), tail)) return false;
  auto sigAt = [&](int64_t Hit) { return std::string_view(tail).substr(static_cast<std::size_t>(Hit - tailStart), 4); };
  auto le = [&](int64_t Pos, int Bytes) -> uint64_t {
    uint64_t v = 0;
    // A field outside the tail gives all ones, which is never below the file size, so the check on
    // central ends the search.
    if (Pos < tailStart || Pos + Bytes > size) return ~uint64_t{0};
    for (int i = Bytes; i-- > 0;) v = v << 8 | static_cast<uint8_t>(tail[static_cast<std::size_t>(Pos - tailStart) + i]);
    return v;
  };
  // Walks back from one "PK" to the one before it. In a file of 1000 bytes the end record is found
  // at 978, from becomes 979 if the search goes on, and the next look starts at 977.
  for (int64_t from = size - 18; from - 2 >= tailStart;) {
    int64_t hit = -1;
    for (int64_t i = from - 2; i >= tailStart; --i)
      if (tail[static_cast<std::size_t>(i - tailStart)] == 'P' && tail[static_cast<std::size_t>(i - tailStart) + 1] == 'K') {
        hit = i;
        break;
      }
    if (hit < 0 || hit + 4 > size) break;
    const std::string_view sig = sigAt(hit);
    uint64_t central = ~uint64_t{0};
    if (sig == "PK\x05\x06"sv) {
      central = le(hit + 16, 4);
      // A ZIP64 archive keeps the real offset in its own end record.
      if (central == 0xFFFFFFFF) {
        from = hit + 1;
        continue;
      }
    } else if (sig == "PK\x06\x06"sv) {
      // The ZIP64 end record keeps the directory's offset as 8 bytes at 48. It lies before the
      // ordinary end record, so the backward walk meets it after the 0xFFFFFFFF case.
      central = le(hit + 48, 8);
    } else if (sig == "PK\x01\x02"sv || sig == "PK\x03\x04"sv) {
      break;
    } else {
      // Another "PK" pair, such as the ZIP64 locator or chance data, is stepped over.
      from = hit + 1;
      continue;
    }
    if (central >= static_cast<uint64_t>(size)) break;
    uint8_t c[4];
    if (P.Abs(static_cast<int64_t>(central), c, 4) && std::memcmp(c, "PK\x01\x02", 4) == 0) {
      // DataStart moves to the central directory and the flag records it; DetectArchive keeps both
      // on a match.
      s.DataStart = static_cast<int64_t>(central);
      s.ZipCentralMode = true;
      return P.To(s.DataStart);
    }
    break;
  }
  return false;
}

bool TestAin(TProbe& P) {
  uint8_t h[10];
  return P.At(0, h, sizeof h) && h[0] == 0x21 && h[1] != 0 && h[2] == 0 && h[9] == 0 && P.To(P.D());
}

bool TestBs2(TProbe& P) { return P.Is(0, "\xD4\x03SB"sv) && P.To(P.D()); }
bool TestHap(TProbe& P) { return P.Is(0, "\x91\x33HF"sv) && P.To(P.D() + 14); }

bool TestBsa(TProbe& P) {
  uint8_t h[4];
  return P.At(0, h, 4) && h[1] == 0x00 && h[2] == 0xAE && (h[3] == 0 || h[3] == 7) && P.To(P.D());
}

bool TestChz(TProbe& P) {
  TArchiveScan& s = P.S;
  if (P.D() > 0) {
    std::string window;
    const int64_t n = std::min<int64_t>(128, s.Size() - P.D());
    if (n <= 0 || !s.Seek(P.D()) || !s.ReadText(static_cast<std::size_t>(n), window)) return false;
    std::size_t at = window.find("SChF");
    // The whole window is searched for "SChF" first, so it wins even when an "SChD" stands before
    // it.
    if (at == std::string::npos) at = window.find("SChD");
    if (at == std::string::npos) return false;
    // With D at 100 and a hit at 5, DataStart becomes 105. When D is 0 there is no search and the
    // signature must be at the very start.
    s.DataStart += static_cast<int64_t>(at);
  }
  if (!P.Is(0, "SCh")) return false;
  s.ReaderDirPrefix.clear();
  return P.To(P.D());
}

bool TestHyp(TProbe& P) {
  uint8_t h[3];
  return P.At(0, h, 3) && h[0] == 0x1A && ((h[1] == 'H' && h[2] == 'P') || (h[1] == 'S' && h[2] == 'T')) &&
         P.To(P.D());
}

// Sets no position, as the whole directory is now in the scan's memory. An encrypted directory
// also counts as a match, with its flag set and the list empty.
bool TestHpk(TProbe& P) { return ReadHpkDirectory(P.S); }

bool TestLim(TProbe& P) {
  uint8_t h[15];
  if (!P.At(0, h, sizeof h) || std::memcmp(h, "LM\x1A\x08\x00", 5) != 0 || h[13] != 0x23 || h[14] != 0xF1)
    return false;
  P.S.ReaderDirPrefix.clear();
  // Stops in front of the two bytes checked at 13 and 14, so they are read again.
  return P.To(P.D() + 13);
}

bool TestQrk(TProbe& P) {
  uint8_t h[8];
  return P.At(0, h, 8) && Le16(h) == 0x0437 && P.To(P.D() + 8);
}

bool TestSqz(TProbe& P) { return P.Is(0, "HLSQZ") && P.To(P.D() + 8); }

// The checksum field (octal, up to its first zero, blanks left out) is the
// sum of the block's bytes with the field counted as blanks.
bool TestTar(TProbe& P) {
  uint8_t b[512];
  if (P.S.Size() < 512 || !P.At(0, b, sizeof b)) return false;
  uint32_t stored = 0;
  bool digits = false;
  for (int i = 148; i < 156 && b[i] != 0; ++i) {
    if (b[i] == ' ') continue;
    if (b[i] < '0' || b[i] > '7') return false;
    stored = stored * 8 + static_cast<uint32_t>(b[i] - '0');
    digits = true;
  }
  uint32_t sum = 0;
  // The field's eight bytes count as 8 * 32 = 256. A block whose only other non-zero byte is 'a'
  // (97) sums to 353, stored as octal 541.
  for (int i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : b[i];
  return digits && sum == stored && P.To(P.D());
}

bool TestTgz(TProbe& P) {
  uint8_t h[2];
  // The words are little-endian: bytes 1F 8B mark gzip and 1F 9D the older compress format.
  return P.At(0, h, 2) && (Le16(h) == 0x8B1F || Le16(h) == 0x9D1F) && P.To(P.D());
}

bool TestUc2(TProbe& P) { return P.Is(0, "UC2\x1A") && P.To(P.D() + 4); }
bool TestJar(TProbe& P) { return P.Is(14, "\x1A" "Jar\x1B\x00"sv) && P.To(P.D()); }

bool Test7z(TProbe& P) {
  uint8_t h[6];
  // Besides the 7z signature this takes a bare LZMA stream, but only with properties byte 5D and a
  // dictionary size of 0x00800000.
  return P.At(0, h, 6) &&
         (std::memcmp(h, "7z\xBC\xAF\x27\x1C", 6) == 0 || std::memcmp(h, "\x5D\x00\x00\x80\x00", 5) == 0) &&
         P.To(P.D());
}

bool TestXz(TProbe& P) {
  uint8_t h[7];
  // The literal is split because a hex escape takes every hex digit after it and would swallow the
  // 7. Unix "ar" archives share this kind.
  return P.At(0, h, 7) && (std::memcmp(h, "\xFD" "7zXZ", 5) == 0 || std::memcmp(h, "!<arch>", 7) == 0) &&
         P.To(P.D());
}

bool TestRpm(TProbe& P) { return P.Is(0, "\xED\xAB\xEE\xDB\x03"sv) && P.To(P.D()); }
bool TestRk(TProbe& P) { return P.IsAbs(P.S.Size() - 5, "\x81\x04\x01RK"sv) && P.To(P.D()); }
bool TestWim(TProbe& P) { return P.Is(0, "MSWIM") && P.To(P.D()); }

bool TestAi(TProbe& P) {
  uint8_t h[6];
  if (!P.At(0, h, 6) || std::memcmp(h, "Ai\x02", 3) != 0) return false;
  // The count and a fresh counter are kept in the scan for the reading that follows.
  P.S.AiEntryCount = Le16(h + 4);
  P.S.AiCounter = 0;
  return P.To(P.D() + 8);
}

// The shared start of 070701, 070702 and 070707, so the three ASCII variants match alike.
bool TestCpio(TProbe& P) { return P.Is(0, "07070") && P.To(P.D()); }

bool TestCfb(TProbe& P) {
  uint8_t h[8];
  if (!P.At(0, h, 8)) return false;
  const std::string_view b(reinterpret_cast<char*>(h), 8);
  return (b.starts_with("\xA1\xB1\x1A\xE1"sv) || b.starts_with("\x20\xE2\x60\x02"sv) ||
          b == "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv || b == "\x0E\x11\xFC\x0D\xD0\xCF\x11\x0E"sv) &&
         P.To(P.D());
}

bool TestQuantum(TProbe& P) {
  uint8_t h[6];
  if (!P.At(0, h, 6) || std::memcmp(h, "DS\x00", 3) != 0) return false;
  P.S.QuantumFileCount = Le16(h + 4);
  P.S.QuantumCounter = 0;
  return P.To(P.D() + 8);
}

// Any block size, 1 to 9.
bool TestBz2(TProbe& P) {
  uint8_t h[10];
  // The block mark is required too, so an empty bzip2 stream, which has no block, is not
  // recognised.
  return P.At(0, h, 10) && std::memcmp(h, "BZh", 3) == 0 && h[3] >= '1' && h[3] <= '9' &&
         std::memcmp(h + 4, "1AY&SY", 6) == 0 && P.To(P.D());
}

bool TestLzo(TProbe& P) {
  uint8_t h[4];
  return P.At(0, h, 4) && std::memcmp(h + 1, "LZO", 3) == 0 && P.To(P.D());
}

bool TestBix(TProbe& P) { return P.Is(0, "BIX0\xC1\xB8\x03\x9A\xF1"sv) && P.To(P.D()); }

// Disk images: every condition is looked at, the bytes of the later ones
// read over the first eight as they come.
bool TestDiskImage(TProbe& P) {
  TArchiveScan& s = P.S;
  const int64_t size = s.Size();
  uint8_t b[8];
  if (!P.At(0, b, 8)) return false;
  auto is = [&](int From, std::string_view T) { return std::memcmp(b + From, T.data(), T.size()) == 0; };
  bool found = is(0, "conectix") || is(0, "\x33\xC0\x8E\xD0\xBC\x00\x7C\x8E"sv) || is(3, "NTFS") || is(3, "MSDOS");
  for (std::string_view t : {"hsqs"sv, "sqsh"sv, "qshs"sv, "shsq"sv, "KDMV"sv})
    if (is(0, t)) found = true;
  found = found || is(0, "<<< Orac") || is(0, "vhdxfile") || is(0, "\xEB\x73\x90"sv) || is(2, "LILO");
  auto over = [&](int64_t Pos, std::size_t N) {
    // A failed read leaves zeros, so bytes of an earlier read are not compared by mistake. The
    // status is cleared because a file too short for one condition may still meet another.
    if (!P.Abs(Pos, b, N)) std::fill_n(b, N, 0);
    s.ResetStatus();
  };
  // Covers the boot mark 55 AA at 510 with the byte on each side. Only b[0] to b[3] change; the
  // rest still come from the start.
  over(509, 4);
  if (is(0, "\x00\x55\xAA\x00"sv)) found = true;
  over(54, 5);
  if (is(0, "FAT12")) found = true;
  // By now b[0] to b[4] hold the bytes from 54 to 58 and b[5] to b[7] those from 5 to 7 of the
  // data. All zero hints at an unused boot area, so the marks further in are looked at: HFS+ at
  // 1024, GPT at 512, ext at 1080.
  if (std::all_of(b, b + 8, [](uint8_t C) { return C == 0; })) {
    const int64_t d = P.D();
    if (size > d + 1040 && P.Is(1024, "\x48\x2B\x00\x04\x80"sv)) found = true;
    s.ResetStatus();
    if (size > d + 528 && P.Is(512, "EFI PART")) found = true;
    s.ResetStatus();
    if (size > d + 1088 && P.Is(1080, "\x53\xEF"sv)) found = true;
    s.ResetStatus();
  }
  // "koly" opens the 512-byte trailer of an Apple disk image.
  if (size > 600 && P.IsAbs(size - 512, "koly")) found = true;
  s.ResetStatus();
  return found && P.To(P.D());
}

bool TestUfa(TProbe& P) {
  uint8_t h[3];
  return P.At(0, h, 3) && (std::memcmp(h, "UFA", 3) == 0 || std::memcmp(h, "777", 3) == 0) && P.To(P.D() + 8);
}

bool TestUha(TProbe& P) { return P.Is(0, "UHA") && P.To(P.D()); }

bool TestZoo(TProbe& P) {
  TArchiveScan& s = P.S;
  if (!P.Is(0, "ZOO")) return false;
  int c = 0;
  // Skips the text after "ZOO" up to its 1A byte, giving up after 1024 bytes or at the end of the
  // file; c tells afterwards which it was.
  for (int n = 0; n < 1024 && (c = s.ReadByte()) >= 0 && c != 0x1A; ++n) {
  }
  uint8_t h[8];
  if (c != 0x1A || !s.Skip(2) || !s.Read(h, 8) || std::memcmp(h, "\xDC\xA7\xC4\xFD", 4) != 0) return false;
  // The header's offset of the first entry is used as an absolute position, without D.
  return P.To(Le32(h + 4));
}

bool TestZxz(TProbe& P) {
  uint8_t h[15];
  if (!P.At(0, h, sizeof h)) return false;
  for (int i = 0; i < 3; ++i)
    if (UpCaseChar(static_cast<char>(h[8 + i])) != "ZIP"[i]) return false;
  const uint16_t l = Le16(h + 13);
  // The second word must be the first rounded up to a multiple of 256: 0x1234 and 0x1300 differ by
  // 204 and pass. The cast keeps the difference in 16 bits, so 0xFF10 followed by 0 gives 240 and
  // passes too.
  return static_cast<uint16_t>(l - Le16(h + 11)) <= 255 && (l & 0xFF) == 0 && P.To(P.D() + 17);
}

bool TestIs3(TProbe& P) { return P.Is(0, "\x13\x5D\x65\x8C"sv) && P.To(P.D() + 4); }

bool TestIso(TProbe& P) {
  uint8_t h[7];
  // Sector 16 of 2048 bytes, counted from the file's start whatever D is. The second pattern is
  // the tail of "BEA01", which opens a UDF volume.
  if (!P.Abs(32768, h, 7)) return false;
  return (std::memcmp(h, "\x01" "CD001\x01", 7) == 0 || std::memcmp(h + 2, "EA01\x01", 5) == 0) && P.To(P.D());
}

// A second signature for the IS3 kind; its data starts at absolute position 78.
bool TestIs3Old(TProbe& P) { return P.Is(0, "\x2A\xAB\x79\xD8"sv) && P.To(78); }
bool TestZpaq(TProbe& P) { return P.Is(0, "7kSt") && P.To(P.D()); }

bool TestArc(TProbe& P) {
  uint8_t h[29];
  // One byte and a small type number match easily by chance, so the name must be free of control
  // characters up to its zero and both sizes must be non-negative as signed numbers.
  if (!P.At(0, h, sizeof h) || h[0] != 0x1A || h[1] >= 0x14) return false;
  for (int i = 2; i < 15 && h[i] != 0; ++i)
    if (h[i] < 0x20) return false;
  return static_cast<int32_t>(Le32(h + 15)) >= 0 && static_cast<int32_t>(Le32(h + 25)) >= 0 && P.To(P.D());
}

bool TestYbs(TProbe& P) { return P.Is(0, "YBS") && P.To(P.D() + 6); }

bool TestSbc(TProbe& P) {
  uint8_t h[5];
  if (!P.At(0, h, 5) || std::memcmp(h, "SBC\x1E", 4) != 0 || (h[4] != 'H' && h[4] != 'L')) return false;
  P.S.SbcVariantL = h[4] == 'L';
  return P.To(P.D() + 5);
}

bool TestImp(TProbe& P) { return P.Is(0, "IMP\x0A") && P.To(P.D() + 4); }

bool TestBsn(TProbe& P) {
  uint8_t h[5];
  if (!P.At(0, h, 5)) return false;
  // Both layouts end 7 bytes past the FF byte; the second merely has a zero in front of it.
  if (std::memcmp(h, "\xFF" "BSG\x00", 5) == 0) return P.To(P.D() + 7);
  if (std::memcmp(h, "\x00\xFF" "BSG", 5) == 0) return P.To(P.D() + 8);
  return false;
}

struct TDetectTest {
  ArchiverKind Kind;
  bool (*Test)(TProbe& P);
};
// The tests in their order; the first seven are the common formats.
constexpr TDetectTest kTests[] = {
    {kArcACE, TestAce},       {kArcARJ, TestArj},   {kArcCAB, TestCab},      {kArcHA, TestHa},
    {kArcLHA, TestLha},       {kArcRAR, TestRar},   {kArcZIP, TestZip},      {kArcAIN, TestAin},
    {kArcBS2, TestBs2},       {kArcHAP, TestHap},   {kArcBSA, TestBsa},      {kArcCHZ, TestChz},
    {kArcHYP, TestHyp},       {kArcHPK, TestHpk},   {kArcLIM, TestLim},      {kArcQRK, TestQrk},
    {kArcSQZ, TestSqz},       {kArcTAR, TestTar},   {kArcTGZ, TestTgz},      {kArcUC2, TestUc2},
    {kArcJAR, TestJar},       {kArc7Z, Test7z},     {kArcXZ, TestXz},        {kArcRPM, TestRpm},
    {kArcRK, TestRk},         {kArcWIM, TestWim},   {kArcAI, TestAi},        {kArcCPI, TestCpio},
    {kArcCFB, TestCfb},       {kArcQ, TestQuantum}, {kArcBZ2, TestBz2},      {kArcLZO, TestLzo},
    {kArcBIX, TestBix},       {kArcVHD, TestDiskImage}, {kArcUFA, TestUfa},  {kArcUHA, TestUha},
    {kArcZOO, TestZoo},       {kArcZXZ, TestZxz},   {kArcIS3, TestIs3},      {kArcISO, TestIso},
    {kArcIS3, TestIs3Old},    {kArcZPQ, TestZpaq},  {kArcARC, TestArc},      {kArcYBS, TestYbs},
    {kArcSBC, TestSbc},       {kArcIMP, TestImp},   {kArcBSN, TestBsn},
};
// 47 rows give 46 kinds, since IS3 has two tests. EXE has no row because IsExecutable decides it.
static_assert(std::size(kTests) == 47);
constexpr int kCommonTests = 7;

// Key 0 matches neither bit, so DetectArchive treats it separately.
bool KeyAsks(uint32_t Key, uint16_t Bits) {
  return (Key == os::kbF3 && (Bits & 0x01)) || (Key == os::kbEnter && (Bits & 0x02));
}

}  // namespace

bool IsExecutable(TArchiveScan& Scan) {
  const int64_t start = Scan.Pos();
  const int64_t savedStart = Scan.DataStart;
  // Borrowed so that the probe's offsets count from the current position; it is put back before
  // returning.
  Scan.DataStart = start;
  TProbe p{Scan};
  bool result = false;
  uint8_t h[6];
  if (start >= 0 && p.At(0, h, 6)) {
    if (std::memcmp(h, "\x7F" "ELF", 4) == 0) {
      result = h[4] == 1;
    } else if (std::memcmp(h, "MZ", 2) == 0 || std::memcmp(h, "ZM", 2) == 0) {
      uint8_t r[2], n[4], w[4];
      if (p.At(0x18, r, 2) && p.At(0x3C, n, 4) && p.At(2, w, 4)) {
        const uint32_t reloc = Le16(r), newHeader = Le32(n);
        const int64_t size = Scan.Size();
        // The new header is trusted only if the relocation offset is at least 0x40 and the header
        // lies more than 256 bytes before the end, or in two special forms: relocation offset 0x0A
        // with the header at 0x40, or three old-header words that are all zero.
        const bool examine = (reloc >= 0x40 && newHeader < size - 256) || (reloc == 0x0A && newHeader == 0x40) ||
                             (newHeader > 0 && reloc + Le16(w) + Le16(w + 2) == 0);
        result = examine && p.Is(newHeader, "PE\0\0"sv);
      }
    } else {
      result = std::memcmp(h, "\xCF\xFA\xED\xFE\x07", 5) == 0;
    }
  }
  Scan.ResetStatus();
  Scan.DataStart = savedStart;
  Scan.Seek(start);
  return result;
}

// For F3 and Enter both stages can run, so a self-extracting file may first get an EXE archiver
// and then lose it to the format found inside. With Key 0 an executable ends the search. The
// caller owns the result.
TArchiver* DetectArchive(TArchiveScan& Scan, uint32_t Key) {
  TArchiver* result = nullptr;
  if (KeyAsks(Key, ArchiveSetup.ResOptions) || Key == 0) {
    const int64_t back = Scan.Pos();
    Scan.ResetStatus();
    if (Scan.Seek(0) && IsExecutable(Scan)) result = CreateArchiver(kArcEXE);
    Scan.ResetStatus();
    Scan.Seek(back);
  }
  if (KeyAsks(Key, ArchiveSetup.ArcOptions) || (Key == 0 && !result)) {
    int n = 0;
    for (const TDetectTest& t : kTests) {
      // n is compared before it is raised, so the loop stops in front of the eighth test.
      if (n++ == kCommonTests && (ArchiveOptions & 0x08)) break;
      const int64_t d = Scan.DataStart;
      Scan.ResetStatus();
      Scan.Seek(d);
      TProbe probe{Scan};
      // A test that says yes still fails if its last move left the stream in error.
      if (t.Test(probe) && Scan.Ok()) {
        FreeObject(result);
        result = CreateArchiver(t.Kind);
        break;
      }
      // Tests such as TestZip and TestChz may have moved DataStart, and the next test must start
      // from the old one.
      Scan.DataStart = d;
      Scan.ResetStatus();
      Scan.Seek(d);
    }
  }
  // Creating an archiver can leave the INI file cached, so it is closed on every path, also when
  // nothing matched.
  IniClose();
  return result;
}

}  // namespace qor
