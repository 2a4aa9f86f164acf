// One scan of one archive: the stream on it, where the archive proper
// begins, the entry just read, and what the detection found out about the
// format's variant for its reader. The caller owns the scan and hands it
// to DetectArchive and to every ReadNextEntry; nothing of it is shared
// between two scans.
//
// Every read goes through the scan's checked operations: a position
// outside [0, size] or a read past the end fails (and sets the stream's
// error), so no reader ever seeks before the start or trusts a length it
// has not compared with the bytes left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archiver.h"
#include "core/strtypes.h"

namespace qor {

class TStream;

// The RAR 5 block reader's state.
struct TRar5Reader {
  static constexpr std::size_t kBufSize = 1024;
  uint8_t Buf[kBufSize] = {};
  std::size_t ReadPos = 0;  // in Buf
  std::size_t EndPos = 0;   // bytes of the current header in Buf
  int64_t NextBlock = 0;    // file position of the next block
  bool Encrypted = false;
  uint64_t ArchiveFlags = 0;
  uint64_t Volume = 0;
  // The block header just read.
  uint64_t Type = 0;
  uint64_t Flags = 0;
  uint64_t ExtraSize = 0;
  uint64_t DataSize = 0;
};

// One entry of an HPACK directory.
struct THpkEntry {
  uint32_t PackedSize = 0;
  uint32_t Size = 0;
  uint32_t Time = 0;  // seconds since 1970
  uint32_t Attributes = 0;
  uint32_t Parent = 0;
  String Name;
};

struct TArchiveScan {
  TStream* Stream = nullptr;  // owned: Open makes it, Close and the destructor free it
  // The archive's program name (its directory too), for the listed kinds'
  // commands and a gzip member without a stored name.
  String ArchiveName;
  // The first byte of the archive proper (after an executable stub).
  int64_t DataStart = 0;
  TArchiveEntry Entry;

  // Variants and reader state.
  bool ZipCentralMode = false;
  bool RarV4 = false;
  bool RarV5 = false;
  bool RarHeadersEncrypted = false;
  TRar5Reader Rar5;
  std::vector<THpkEntry> HpkDirectory;
  std::size_t HpkNext = 0;  // the next entry of HpkDirectory to hand out
  bool HpkDirEncrypted = false;
  bool SbcVariantL = false;
  uint16_t AiEntryCount = 0;
  uint16_t AiCounter = 0;
  uint32_t QuantumFileCount = 0;
  uint32_t QuantumCounter = 0;
  String ReaderDirPrefix;
  // A listed kind's listing description: "[" tag listing-file "]" archive.
  String PendingAction;
  // A listed kind found its program missing (the box naming it was shown).
  bool ProgramMissing = false;

  TArchiveScan() = default;
  TArchiveScan(const TArchiveScan&) = delete;
  TArchiveScan& operator=(const TArchiveScan&) = delete;
  ~TArchiveScan();

  // Opens the archive Name (a program path) for reading; false when it
  // cannot be opened. DataStart := 0; the variants are cleared.
  bool Open(std::string_view Name);
  // A stream the scan takes over (tests, a temporary copy).
  void Attach(TStream* S, std::string_view Name);
  void Close();

  // ---- Checked access ----
  // The stream's size, -1 when there is no stream or it failed.
  int64_t Size();
  int64_t Pos();
  bool AtEnd() { return Pos() >= Size(); }
  // False for a position outside [0, size] (nothing moves then).
  bool Seek(int64_t P);
  // Count bytes at the position; false (the stream in error) when they
  // are not all there.
  bool Read(void* Buf, std::size_t Count);
  bool ReadAt(int64_t P, void* Buf, std::size_t Count) { return Seek(P) && Read(Buf, Count); }
  // Count bytes as text (compared with the bytes left before anything is
  // allocated).
  bool ReadText(std::size_t Count, std::string& Out);
  // Skips Count bytes (at most up to the end); false when fewer are left.
  bool Skip(uint64_t Count);
  // The bytes left after the position.
  int64_t Left() { return Size() - Pos(); }
  bool Ok();
  // The stream's error cleared.
  void ResetStatus();
  // A one-byte read; -1 at the end or on an error.
  int ReadByte();
  // A zero-terminated string of at most Max bytes (the zero not counted,
  // consumed when it is within Max + 1 bytes). False on a read failure or
  // when no zero came within Max + 1 bytes.
  bool ReadCString(std::size_t Max, std::string& Out);
};

// Little- and big-endian numbers in a buffer.
inline uint16_t Le16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
inline uint32_t Le32(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | static_cast<uint32_t>(P[1]) << 8 | static_cast<uint32_t>(P[2]) << 16 |
         static_cast<uint32_t>(P[3]) << 24;
}
inline uint64_t Le64(const uint8_t* P) { return Le32(P) | static_cast<uint64_t>(Le32(P + 4)) << 32; }
inline uint16_t Be16(const uint8_t* P) { return static_cast<uint16_t>(P[0] << 8 | P[1]); }
inline uint32_t Be32(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) << 24 | static_cast<uint32_t>(P[1]) << 16 | static_cast<uint32_t>(P[2]) << 8 |
         static_cast<uint32_t>(P[3]);
}

// The loop over an archive's entries that the archive drive and the find
// use: Scan.Entry cleared before each call, Visit called for each entry
// read. An entry that leaves the stream not beyond where its call began
// ends the loop with status 2 (a reader from memory excepted), and so does
// the cap of kMaxArchiveMembers entries. Answers the last status.
inline constexpr uint32_t kMaxArchiveMembers = 1000000;
template <class F>
uint8_t ForEachArchiveEntry(TArchiver& A, TArchiveScan& Scan, F&& Visit);

// Whether reader of kind K reads from memory (the HPK directory) rather
// than moving through the stream.
bool ReadsFromMemory(uint8_t Kind);

template <class F>
uint8_t ForEachArchiveEntry(TArchiver& A, TArchiveScan& Scan, F&& Visit) {
  const bool fromMemory = ReadsFromMemory(A.GetKind());
  for (uint32_t n = 0;; ++n) {
    Scan.Entry = TArchiveEntry();
    const int64_t before = Scan.Pos();
    A.ReadNextEntry(Scan);
    if (Scan.Entry.Status != TArchiveEntry::kEntry) return Scan.Entry.Status;
    if ((!fromMemory && Scan.Pos() <= before) || n >= kMaxArchiveMembers) {
      Scan.Entry.Status = TArchiveEntry::kDamaged;
      return Scan.Entry.Status;
    }
    Visit(Scan.Entry);
  }
}

}  // namespace qor
