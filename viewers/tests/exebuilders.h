// Small executables made in memory for the header report's tests: an MZ
// file with any of its inner headers (NE, LE/LX, PE, PE+, the two
// extender images) and a 32-bit ELF file, each as consistent as the tools
// that read such files expect.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace qor::viewers::test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& B, std::size_t At, uint32_t V) {
  if (B.size() < At + 2) B.resize(At + 2);
  B[At] = static_cast<uint8_t>(V);
  B[At + 1] = static_cast<uint8_t>(V >> 8);
}
inline void Put32(Bytes& B, std::size_t At, uint32_t V) {
  Put16(B, At, V & 0xFFFF);
  Put16(B, At + 2, V >> 16);
}
inline void Put64(Bytes& B, std::size_t At, uint64_t V) {
  Put32(B, At, static_cast<uint32_t>(V));
  Put32(B, At + 4, static_cast<uint32_t>(V >> 32));
}
inline void PutText(Bytes& B, std::size_t At, const std::string& S) {
  if (B.size() < At + S.size() + 1) B.resize(At + S.size() + 1);
  std::memcpy(B.data() + At, S.data(), S.size());
  B[At + S.size()] = 0;
}
inline uint32_t Get32(const Bytes& B, std::size_t At) {
  return B[At] | (B[At + 1] << 8) | (B[At + 2] << 16) | (static_cast<uint32_t>(B[At + 3]) << 24);
}

// The 64-byte DOS header: an image of ImagePages 512-byte pages whose last
// holds LastPage bytes, a header of HeaderParas paragraphs, the entry
// CS:IP, e_lfarlc and e_lfanew; Size bytes in all.
struct MzSpec {
  std::string Signature = "MZ";
  uint16_t LastPage = 0x90, ImagePages = 1, HeaderParas = 4, Cs = 0x10, Ip = 0x20, Relocs = 0x40;
  uint32_t NewHeader = 0x80;
  std::size_t Size = 0x400;
};

inline Bytes MakeMz(const MzSpec& S = {}) {
  Bytes b(S.Size, 0);
  b[0] = static_cast<uint8_t>(S.Signature[0]);
  b[1] = static_cast<uint8_t>(S.Signature[1]);
  Put16(b, 0x02, S.LastPage);
  Put16(b, 0x04, S.ImagePages);
  Put16(b, 0x06, 0);
  Put16(b, 0x08, S.HeaderParas);
  Put16(b, 0x0A, 0x10);
  Put16(b, 0x0C, 0xFFFF);
  Put16(b, 0x0E, 0x1234);
  Put16(b, 0x10, 0xB8);
  Put16(b, 0x12, 0xBEEF);
  Put16(b, 0x14, S.Ip);
  Put16(b, 0x16, S.Cs);
  Put16(b, 0x18, S.Relocs);
  Put16(b, 0x1A, 0);
  Put32(b, 0x3C, S.NewHeader);
  b.resize(S.Size);
  return b;
}

// An NE file: the header at 0x80 with a segment table of two entries;
// the entry is in segment Cs at Ip, sectors shifted by Shift.
inline Bytes MakeNe(uint16_t Cs = 2, uint16_t Ip = 0x0010, uint16_t Shift = 4, uint8_t Linker = 10) {
  Bytes b = MakeMz({.Size = 0x600});
  const std::size_t h = 0x80;
  b[h] = 'N';
  b[h + 1] = 'E';
  b[h + 2] = Linker;
  b[h + 3] = 1;
  Put16(b, h + 0x14, Ip);
  Put16(b, h + 0x16, Cs);
  Put16(b, h + 0x1C, 2);     // segments
  Put16(b, h + 0x22, 0x40);  // segment table
  Put16(b, h + 0x32, Shift);
  b[h + 0x36] = 2;  // Windows
  Put16(b, h + 0x3E, 0x030A);
  Put16(b, h + 0x40, 0x0020);      // segment 1: sector 20h
  Put16(b, h + 0x48, 0x0030);      // segment 2: sector 30h
  return b;
}

// An LE (or LX) file: the header at 0x80, three objects of the given
// virtual sizes, pages of PageSize from DataPages on; the entry is EIP in
// object EipObject.
inline Bytes MakeLe(const std::string& Sig = "LE", uint32_t EipObject = 3, uint32_t Eip = 0x10,
                    uint32_t Shift = 0x100, std::vector<uint32_t> Sizes = {0x1800, 0x0800, 0x400}) {
  Bytes b = MakeMz({.Size = 0x800});
  const std::size_t h = 0x80;
  b[h] = static_cast<uint8_t>(Sig[0]);
  b[h + 1] = static_cast<uint8_t>(Sig[1]);
  Put16(b, h + 0x08, 2);
  Put16(b, h + 0x0A, 1);
  Put32(b, h + 0x18, EipObject);
  Put32(b, h + 0x1C, Eip);
  Put32(b, h + 0x28, 0x1000);  // page size
  Put32(b, h + 0x2C, Shift);   // last page size
  Put32(b, h + 0x40, 0xC4);    // object table
  Put32(b, h + 0x44, static_cast<uint32_t>(Sizes.size()));
  Put32(b, h + 0x80, 0x400);  // data pages
  for (std::size_t i = 0; i < Sizes.size(); ++i) Put32(b, h + 0xC4 + i * 24, Sizes[i]);
  return b;
}

// A 3P image after a DOS image of 0x200 bytes.
inline Bytes Make3P(uint32_t Flags = 0x80004080) {
  Bytes b = MakeMz({.LastPage = 0, .ImagePages = 1, .Size = 0x600});
  const std::size_t h = 0x200;
  b[h] = '3';
  b[h + 1] = 'P';
  Put16(b, h + 0x0E, 2);
  Put32(b, h + 0x10, 3);
  Put32(b, h + 0x14, 0x100);
  Put16(b, h + 0x18, 1);  // extra bytes at (1 + 1) x 8 + 64
  Put32(b, h + 0x20, Flags);
  Put32(b, h + 0x50, 0x30);
  return b;
}

// An extender image signed "Adam" after a DOS image of 0x200 bytes.
inline Bytes MakeAdam() {
  Bytes b = MakeMz({.LastPage = 0, .ImagePages = 1, .Size = 0x600});
  std::memcpy(b.data() + 0x200, "Adam", 4);
  Put16(b, 0x204, 0x0035);
  Put32(b, 0x218, 0x1234);
  return b;
}

// A 32-bit ELF file whose program headers have the given flags; each
// maps offset 0x1000 x i at 0x08048000 + 0x1000 x i.
inline Bytes MakeElf32(std::vector<uint32_t> Flags = {4, 7, 5}, uint32_t Entry = 0x0804A123, uint16_t PhEnt = 32) {
  Bytes b(0x200, 0);
  b[0] = 0x7F;
  b[1] = 'E';
  b[2] = 'L';
  b[3] = 'F';
  b[4] = 1;
  b[5] = 1;
  b[6] = 1;
  b[9] = 'p';
  b[15] = 'z';
  Put16(b, 0x10, 2);
  Put16(b, 0x12, 3);
  Put32(b, 0x14, 1);
  Put32(b, 0x18, Entry);
  Put32(b, 0x1C, 0x34);
  Put16(b, 0x28, 0x34);
  Put16(b, 0x2A, PhEnt);
  Put16(b, 0x2C, static_cast<uint16_t>(Flags.size()));
  for (std::size_t i = 0; i < Flags.size(); ++i) {
    const std::size_t p = 0x34 + i * PhEnt;
    Put32(b, p, 1);
    Put32(b, p + 4, static_cast<uint32_t>(0x1000 * i));
    Put32(b, p + 8, static_cast<uint32_t>(0x08048000 + 0x1000 * i));
    Put32(b, p + 24, Flags[i]);
  }
  b.resize(0x200);
  return b;
}

// ---- PE and PE+ ----------------------------------------------------------------

// An import: a name with its hint, or an ordinal.
using ImportEntry = std::variant<std::string, uint16_t>;
struct ImportModule {
  std::string Name;
  std::vector<ImportEntry> Entries;
};

struct PeSpec {
  bool Plus = false;
  uint64_t ImageBase = 0x00400000;
  uint32_t Entry = 0x1010;
  // Further sections beyond .text, .rdata and .data.
  int ExtraSections = 0;
  // Exported functions (each at RVA 0x1000 + 0x10 x i) and the names of
  // the last of them.
  int ExportFunctions = 0;
  std::vector<std::string> ExportNames = {};
  std::vector<ImportModule> Imports = {};
};

// Where the builder puts things in .rdata (RVA 0x2000, file offset of
// PeRdataOffset).
inline constexpr uint32_t kRdataRva = 0x2000, kExportRva = 0x2000, kImportRva = 0x2800;

inline Bytes MakePe(const PeSpec& S = {}) {
  const int sections = 3 + S.ExtraSections;
  const uint32_t pe = 0x80;
  const uint32_t optSize = S.Plus ? 240 : 224;
  const uint32_t table = pe + 24 + optSize;
  const uint32_t headers = (table + sections * 40 + 0x1FF) & ~0x1FFu;
  Bytes b = MakeMz({.Size = headers});
  b[pe] = 'P';
  b[pe + 1] = 'E';
  Put16(b, pe + 4, S.Plus ? 0x8664 : 0x14C);
  Put16(b, pe + 6, static_cast<uint32_t>(sections));
  Put32(b, pe + 8, 0x5F000000);
  Put16(b, pe + 0x14, optSize);
  Put16(b, pe + 0x16, S.ExportFunctions ? 0x2102 : 0x0102);
  const uint32_t o = pe + 24;
  Put16(b, o, S.Plus ? 0x20B : 0x10B);
  b[o + 2] = 2;
  b[o + 3] = 30;
  Put32(b, o + 4, 0x200);
  Put32(b, o + 8, 0x400);
  Put32(b, o + 16, S.Entry);
  Put32(b, o + 20, 0x1000);
  std::size_t d = o;
  if (S.Plus) {
    Put64(b, o + 24, S.ImageBase);
  } else {
    Put32(b, o + 24, 0x2000);
    Put32(b, o + 28, static_cast<uint32_t>(S.ImageBase));
  }
  Put32(b, o + 32, 0x1000);
  Put32(b, o + 36, 0x200);
  Put16(b, o + 40, 4);
  Put16(b, o + 48, 4);
  Put32(b, o + 56, 0x1000 * static_cast<uint32_t>(sections + 1));
  Put32(b, o + 60, headers);
  Put16(b, o + 68, 3);
  if (S.Plus) {
    Put64(b, o + 72, 0x100000);
    Put64(b, o + 80, 0x1000);
    Put64(b, o + 88, 0x100000);
    Put64(b, o + 96, 0x1000);
    Put32(b, o + 108, 16);
    d = o + 112;
  } else {
    Put32(b, o + 72, 0x100000);
    Put32(b, o + 76, 0x1000);
    Put32(b, o + 80, 0x100000);
    Put32(b, o + 84, 0x1000);
    Put32(b, o + 92, 16);
    d = o + 96;
  }
  // Sections: .text, .rdata (the tables), .data, then the extra ones, each
  // 0x1000 apart in memory and 0x200 (.rdata 0x1000) in the file.
  struct Sec {
    const char* Name;
    uint32_t Rva, Raw, Off, Flags;
  };
  std::vector<Sec> secs;
  uint32_t off = headers;
  secs.push_back({".text", 0x1000, 0x200, off, 0x60000020});
  off += 0x200;
  secs.push_back({".rdata", kRdataRva, 0x1000, off, 0x40000040});
  off += 0x1000;
  secs.push_back({".data", 0x3000, 0x200, off, 0xC0000040});
  off += 0x200;
  static const char* extra[] = {".x00", ".x01", ".x02", ".x03", ".x04", ".x05", ".x06", ".x07", ".x08", ".x09",
                                ".x10", ".x11", ".x12", ".x13", ".x14", ".x15", ".x16", ".x17", ".x18", ".x19"};
  for (int i = 0; i < S.ExtraSections; ++i) {
    secs.push_back({extra[i], 0x4000 + 0x1000 * static_cast<uint32_t>(i), 0x200, off, 0x40000040});
    off += 0x200;
  }
  b.resize(off, 0);
  for (std::size_t i = 0; i < secs.size(); ++i) {
    const std::size_t t = table + i * 40;
    std::memcpy(b.data() + t, secs[i].Name, std::strlen(secs[i].Name));
    Put32(b, t + 8, secs[i].Raw);
    Put32(b, t + 12, secs[i].Rva);
    Put32(b, t + 16, secs[i].Raw);
    Put32(b, t + 20, secs[i].Off);
    Put32(b, t + 36, secs[i].Flags);
  }
  b[secs[0].Off + 0x10] = 0xC3;  // ret at the entry
  const uint32_t rdata = secs[1].Off;
  const auto at = [&](uint32_t Rva) { return rdata + Rva - kRdataRva; };
  if (S.ExportFunctions) {
    const auto nf = static_cast<uint32_t>(S.ExportFunctions);
    const auto nn = static_cast<uint32_t>(S.ExportNames.size());
    const uint32_t funcs = kExportRva + 0x40, names = funcs + nf * 4, ords = names + nn * 4;
    uint32_t str = ords + nn * 2 + 0x10;
    PutText(b, at(str), "test.dll");
    Put32(b, at(kExportRva + 0x0C), str);
    str += 0x10;
    Put32(b, at(kExportRva + 0x10), 1);
    Put32(b, at(kExportRva + 0x14), nf);
    Put32(b, at(kExportRva + 0x18), nn);
    Put32(b, at(kExportRva + 0x1C), funcs);
    Put32(b, at(kExportRva + 0x20), names);
    Put32(b, at(kExportRva + 0x24), ords);
    for (uint32_t i = 0; i < nf; ++i) Put32(b, at(funcs + i * 4), 0x1000 + 0x10 * i);
    for (uint32_t k = 0; k < nn; ++k) {
      Put32(b, at(names + k * 4), str);
      Put16(b, at(ords + k * 2), nf - nn + k);
      PutText(b, at(str), S.ExportNames[k]);
      str += static_cast<uint32_t>(S.ExportNames[k].size()) + 1;
    }
    Put32(b, d, kExportRva);
    Put32(b, d + 4, str - kExportRva);
  }
  if (!S.Imports.empty()) {
    const uint32_t size = S.Plus ? 8 : 4;
    uint32_t cursor = kImportRva + 20 * static_cast<uint32_t>(S.Imports.size() + 1);
    std::vector<uint32_t> strs;
    for (std::size_t m = 0; m < S.Imports.size(); ++m) {
      const ImportModule& mod = S.Imports[m];
      const auto n = static_cast<uint32_t>(mod.Entries.size());
      const uint32_t lookup = cursor, iat = lookup + (n + 1) * size;
      cursor = iat + (n + 1) * size;
      const uint32_t name = cursor;
      PutText(b, at(name), mod.Name);
      cursor += static_cast<uint32_t>(mod.Name.size()) + 2;
      for (uint32_t k = 0; k < n; ++k) {
        uint64_t v;
        if (const auto* o2 = std::get_if<uint16_t>(&mod.Entries[k])) {
          v = S.Plus ? (uint64_t{1} << 63) | *o2 : 0x80000000u | *o2;
        } else {
          const std::string& fn = std::get<std::string>(mod.Entries[k]);
          Put16(b, at(cursor), k);
          PutText(b, at(cursor + 2), fn);
          v = cursor;
          cursor += (static_cast<uint32_t>(fn.size()) + 4) & ~1u;
        }
        if (S.Plus) {
          Put64(b, at(lookup + k * 8), v);
          Put64(b, at(iat + k * 8), v);
        } else {
          Put32(b, at(lookup + k * 4), static_cast<uint32_t>(v));
          Put32(b, at(iat + k * 4), static_cast<uint32_t>(v));
        }
      }
      const uint32_t desc = at(kImportRva + 20 * static_cast<uint32_t>(m));
      Put32(b, desc, lookup);
      Put32(b, desc + 12, name);
      Put32(b, desc + 16, iat);
    }
    Put32(b, d + 8, kImportRva);
    Put32(b, d + 12, 20 * static_cast<uint32_t>(S.Imports.size() + 1));
  }
  return b;
}

}  // namespace qor::viewers::test
