// Small archives of every natively read format, each with the entries
// its reader must give: made byte by byte here, or by the real packers
// where this host has them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archives/archiver.h"
#include "archives/scan.h"

namespace qor::test {

struct TWantedEntry {
  std::string Name;  // the program's text
  uint64_t Size = 0;
  uint64_t Packed = 0;
  int64_t Attributes = -1;  // -1: not looked at
};

struct TFixture {
  std::string Label;
  std::string Data;
  uint8_t Kind = 0;
  std::vector<TWantedEntry> Entries;
  uint8_t Last = TArchiveEntry::kEnd;  // the status that ends the reading
  std::string FileName = "D:\\ARC\\TEST.BIN";
};

// The fixtures made here.
std::vector<TFixture> HandMadeFixtures();
// Those the host's packers make (zip, tar, gzip, compress, arj, gcab,
// arc); none for a packer that is missing.
std::vector<TFixture> PackerFixtures();

// The CRC-32 of ZIP and RAR.
uint32_t Crc32(std::string_view Data);

// The scan of a fixture, from memory.
void AttachFixture(TArchiveScan& Scan, const TFixture& F);
void AttachBytes(TArchiveScan& Scan, const std::string& Data, const std::string& Name);

// The entries the detection and the read loop give for Data (Key 0):
// Kind the kind detected (255 for none), Status the last status.
struct TReadResult {
  int Kind = 255;
  std::vector<TArchiveEntry> Entries;
  uint8_t Status = 0;
};
TReadResult ReadArchive(const std::string& Data, const std::string& Name, uint32_t Key = 0);

// Runs a command line through /bin/sh in Dir; its exit code.
int Shell(const std::string& Line, const std::string& Dir, std::string* Output = nullptr);
bool HaveProgram(const char* Name);

}  // namespace qor::test
