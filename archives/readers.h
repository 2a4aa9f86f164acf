// What the directory readers share: the readers of each kind (one
// function each, the table in readers.cpp), the rules for names, and the
// RAR 5 block reader and the HPACK directory that the detection uses too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archives/kinds.h"
#include "archives/scan.h"

namespace qor {

// How a stored name becomes the entry's name.
enum : uint32_t {
  kNameSlashFF = 0x01,  // the byte FF is a separator too
  kNameCp1251 = 0x02,   // the name is code page 1251
  kNameUtf8 = 0x04,     // the name is UTF-8 (or other host bytes): the file layer's escapes
  kNameCp437 = 0x08,    // the name is code page 437
};
// Entry.Name := Raw in the program's text: converted as Flags say, each
// '/' (and FF where marked) made '\', cut to 255, and a trailing '\' when
// the attributes mark a directory.
void SetEntryName(TArchiveEntry& E, std::string_view Raw, uint32_t Flags = 0);
// The status of a read error, and the others.
inline void EntryDamaged(TArchiveScan& S) { S.Entry.Status = TArchiveEntry::kDamaged; }
inline void EntryEnd(TArchiveScan& S) { S.Entry.Status = TArchiveEntry::kEnd; }
inline void EntryUnreadable(TArchiveScan& S) { S.Entry.Status = TArchiveEntry::kUnreadable; }
// Whether Text is valid UTF-8 with at least one byte above 127.
bool IsUtf8Text(std::string_view Text);

// The RAR 5 block reader: Reset to the archive's start; the signature and
// main (or encryption) header at detection; one file or service header.
void Rar5Reset(TArchiveScan& S);
bool Rar5Detect(TArchiveScan& S);
void Rar5ReadEntry(TArchiveScan& S);

// The HPACK directory into S.HpkDirectory; false when the file is none.
bool ReadHpkDirectory(TArchiveScan& S);

// The readers of the kinds without state of their own.
void ReadAceEntry(TArchiver& A, TArchiveScan& S);
void ReadArcEntry(TArchiver& A, TArchiveScan& S);
void ReadArjEntry(TArchiver& A, TArchiveScan& S);
void ReadBsaEntry(TArchiver& A, TArchiveScan& S);
void ReadBs2Entry(TArchiver& A, TArchiveScan& S);
void ReadChzEntry(TArchiver& A, TArchiveScan& S);
void ReadHaEntry(TArchiver& A, TArchiveScan& S);
void ReadHapEntry(TArchiver& A, TArchiveScan& S);
void ReadHpkEntry(TArchiver& A, TArchiveScan& S);
void ReadHypEntry(TArchiver& A, TArchiveScan& S);
void ReadLhaEntry(TArchiver& A, TArchiveScan& S);
void ReadLimEntry(TArchiver& A, TArchiveScan& S);
void ReadQrkEntry(TArchiver& A, TArchiveScan& S);
void ReadRarEntry(TArchiver& A, TArchiveScan& S);
void ReadSqzEntry(TArchiver& A, TArchiveScan& S);
void ReadTarEntry(TArchiver& A, TArchiveScan& S);
void ReadUfaEntry(TArchiver& A, TArchiveScan& S);
void ReadZipEntry(TArchiver& A, TArchiveScan& S);
void ReadZooEntry(TArchiver& A, TArchiveScan& S);
void ReadZxzEntry(TArchiver& A, TArchiveScan& S);
void ReadInsEntry(TArchiver& A, TArchiveScan& S);
void ReadTgzEntry(TArchiver& A, TArchiveScan& S);
void ReadQuantumEntry(TArchiver& A, TArchiveScan& S);
void ReadAiEntry(TArchiver& A, TArchiveScan& S);
void ReadYbsEntry(TArchiver& A, TArchiveScan& S);
void ReadBsnEntry(TArchiver& A, TArchiveScan& S);
// The listed kinds: the list command run, the listing left for the drive.
void RunListCommand(TArchiver& A, TArchiveScan& S);

}  // namespace qor
