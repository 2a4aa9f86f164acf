// The table tests' fixture: tables built byte by byte in drive T, and a
// record of the boxes they show.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/numfmt.h"
#include "core/registry.h"
#include "core/seams.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"
#include "ui/registry.h"
#include "viewers/table/tablereader.h"

namespace qor::test {

// For a C field Decimals is the high byte of the length: Length 0 with Decimals 1 makes 256 bytes.
struct TFieldSpec {
  std::string Name;
  char Type;
  uint8_t Length;
  uint8_t Decimals = 0;
};

// Overwrites N bytes in place and does not grow S, so At + N must lie within it. Higher bytes of V
// are dropped: 0xFFFF written with N = 1 leaves FFh.
inline void PutLe(std::string& S, std::size_t At, uint64_t V, int N) {
  for (int i = 0; i < N; ++i) S[At + static_cast<std::size_t>(i)] = static_cast<char>(V >> (8 * i));
}
inline void PutBe(std::string& S, std::size_t At, uint64_t V, int N) {
  for (int i = 0; i < N; ++i) S[At + static_cast<std::size_t>(i)] = static_cast<char>(V >> (8 * (N - 1 - i)));
}

// A dBASE table: Version, the fields, the records (each without its flag
// byte; short ones are padded with blanks). Descriptor size by version:
// 32, or 48 for version 4.
inline std::string DbaseTable(uint8_t Version, const std::vector<TFieldSpec>& Fields,
                              const std::vector<std::string>& Records, int32_t Tail = 0) {
  const std::size_t desc = Version == 4 ? 48 : 32, fixed = Version == 4 ? 68 : 32;
  // The 1 is the 0Dh that ends the descriptors, and Tail adds zero bytes after it. Two fields in
  // version 3 give 32 + 64 + 1 = 97.
  const std::size_t header = fixed + desc * Fields.size() + 1 + static_cast<std::size_t>(Tail);
  // Starts at 1 for the flag byte, so the record size in the header matches the fields and the
  // reader has no reason to warn.
  std::size_t rs = 1;
  for (const auto& f : Fields) rs += f.Length + (f.Type == 'C' ? f.Decimals * 256u : 0u);
  std::string s(header, '\0');
  s[0] = static_cast<char>(Version);
  s[1] = 124, s[2] = 1, s[3] = 31;
  PutLe(s, 4, Records.size(), 4);
  PutLe(s, 8, header, 2);
  PutLe(s, 10, rs, 2);
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    const std::size_t d = fixed + i * desc;
    // Shorter names keep the zeros of the header behind them; longer ones are cut at 11 bytes.
    std::memcpy(&s[d], Fields[i].Name.data(), std::min<std::size_t>(Fields[i].Name.size(), 11));
    const std::size_t t = Version == 4 ? 32 : 11, l = Version == 4 ? 33 : 16;
    s[d + t] = Fields[i].Type;
    s[d + l] = static_cast<char>(Fields[i].Length);
    s[d + l + 1] = static_cast<char>(Fields[i].Decimals);
  }
  s[fixed + desc * Fields.size()] = 0x0D;
  for (const auto& r : Records) {
    std::string rec = " " + r;
    // Besides padding, this cuts a record that is too long, so the next one always starts where
    // the header says.
    rec.resize(rs, ' ');
    s += rec;
  }
  s += '\x1A';
  return s;
}

struct TPdxField {
  std::string Name;
  uint8_t Code;
  uint8_t Size;
};

// A Paradox table of FileVersionId Ver with blocks of BlockKB KB: the
// header of HeaderLen bytes, the records packed into the blocks after a
// 6-byte block head.
inline std::string ParadoxTable(uint8_t Ver, const std::vector<TPdxField>& Fields,
                                const std::vector<std::string>& Records, uint8_t BlockKB = 1) {
  const std::size_t headerLen = 2048;
  std::string s(headerLen, '\0');
  std::size_t rs = 0;
  for (const auto& f : Fields) rs += f.Size;
  PutLe(s, 0, rs, 2);
  PutLe(s, 2, headerLen, 2);
  s[4] = 2;
  s[5] = static_cast<char>(BlockKB);
  PutLe(s, 6, Records.size(), 4);
  PutLe(s, 33, Fields.size(), 2);
  s[57] = static_cast<char>(Ver);
  // The type and size pairs start at 120 for versions above 4 and at 88 up to 4. The name pointers
  // and the names follow them.
  std::size_t F = Ver > 4 ? 120 : 88;
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    s[F + 2 * i] = static_cast<char>(Fields[i].Code);
    s[F + 2 * i + 1] = static_cast<char>(Fields[i].Size);
  }
  const std::size_t ptrs = F + 2 * Fields.size(), names = ptrs + 4 + 4 * Fields.size();
  const std::string table = "TABLE";
  // at is the place in the file and ptr the stored address; both advance by the same steps. TABLE
  // and its zero take 6 bytes, so the first field's pointer is 0x1006 and its name lies 6 bytes
  // past names.
  std::size_t at = names, ptr = 0x1000;
  PutLe(s, ptrs, ptr, 4);
  std::memcpy(&s[at], table.data(), table.size());
  at += table.size() + 1;
  ptr += table.size() + 1;
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    PutLe(s, ptrs + 4 + 4 * i, ptr, 4);
    std::memcpy(&s[at], Fields[i].Name.data(), Fields[i].Name.size());
    at += Fields[i].Name.size() + 1;
    ptr += Fields[i].Name.size() + 1;
  }
  // Records of 8 bytes in a 1 KB block give 1023 / 8 = 127. A record must have at least 1 and at
  // most block - 1 bytes, or this or the remainder below divides by zero.
  const std::size_t block = BlockKB * 1024u, perBlock = (block - 1) / rs;
  std::string data;
  for (std::size_t n = 0; n < Records.size(); ++n) {
    if (n % perBlock == 0) {
      // Fills the finished block with zeros before the next head, so each head starts on a block
      // boundary.
      if (n) data.resize(((data.size() + block - 1) / block) * block, '\0');
      data += std::string(6, '\0');
    }
    std::string r = Records[n];
    r.resize(rs, '\0');
    data += r;
  }
  data.resize(((data.size() + block - 1) / block) * block, '\0');
  return s + data;
}

// Does without the application, so SetUp registers the types and sets the globals that shape the
// cell texts. They outlive a test, and a test that changes one must not affect the next.
class TableTest : public testing::Test {
 protected:
  void SetUp() override {
    Dir = MakeTempDir("table");
    MapDrive('T', Dir);
    InitXlatTables();
    RegisterCoreTypes();
    RegisterUiTypes();
    ViewerDefaults = TViewerDefaults();
    CsvSeparator = ';';
    DateFmt = 1;
    DateSep = "-";
    TimeSep = ":";
    Boxes().clear();
    Answer() = 0;
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t Options) {
      Boxes().push_back(std::string(Text));
      // An Answer of 0 stands for the default of the box.
      return static_cast<int32_t>(Answer() ? Answer() : static_cast<uint32_t>(DefaultBoxAnswer(Options)));
    };
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  static uint32_t& Answer() {
    static uint32_t a = 0;
    return a;
  }
  // Writes through the host's path but returns the path on drive T, the form in which the reader
  // takes names.
  std::string File(const std::string& Name, std::string_view Bytes) {
    WriteHostFile(Dir + "/" + Name, Bytes);
    return "T:\\" + Name;
  }
  std::string Host(const std::string& Name) { return ReadHostFile(Dir + "/" + Name); }
  std::string Dir;
};

}  // namespace qor::test
