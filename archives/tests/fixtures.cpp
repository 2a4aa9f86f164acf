/*
 * Builds archives byte by byte in memory and pairs each with the entries a reader must give for
 * it. The builders chain fields into Bytes buffers, and HandMadeFixtures gathers the results into
 * one list. ReadArchive goes the other way: it puts such bytes behind a scan, detects the kind and
 * collects the entries and the last status for comparison. Many offsets and lengths are counted by
 * hand, so changing a field means recounting whatever points past it. Shell and HaveProgram run
 * host commands for fixtures made by real packers.
 */
#include "archives/tests/fixtures.h"

#include <array>
#include <cstdlib>
#include <filesystem>

#include "archives/detect.h"
#include "archives/kinds.h"
#include "archives/tests/archiveskit.h"
#include "core/streams.h"

namespace qor::test {

// Works bit by bit, without a table, on the reflected polynomial 0xEDB88320. The register starts
// as all ones and is inverted at the end, so empty data gives 0.
uint32_t Crc32(std::string_view Data) {
  uint32_t c = 0xFFFFFFFF;
  for (char ch : Data) {
    // Without the cast a byte from 0x80 up would be sign-extended where char is signed, and would
    // disturb the upper 24 bits.
    c ^= static_cast<uint8_t>(ch);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFF;
}

void AttachBytes(TArchiveScan& Scan, const std::string& Data, const std::string& Name) {
  auto* m = new TMemoryStream();
  m->Write(Data.data(), Data.size());
  // Writing leaves the position at the end, so the stream is rewound before a reader gets it.
  m->Seek(0);
  Scan.Attach(m, Name);
}

void AttachFixture(TArchiveScan& Scan, const TFixture& F) { AttachBytes(Scan, F.Data, F.FileName); }

// When no kind is detected the result keeps its defaults: Kind 255, Status 0 and no entries.
TReadResult ReadArchive(const std::string& Data, const std::string& Name, uint32_t Key) {
  TReadResult r;
  // Declared before the archiver, so it is destroyed after it.
  TArchiveScan scan;
  AttachBytes(scan, Data, Name);
  Owned<TArchiver> a(DetectArchive(scan, Key));
  if (!a) return r;
  r.Kind = a->GetKind();
  r.Status = ForEachArchiveEntry(*a, scan, [&](const TArchiveEntry& E) { r.Entries.push_back(E); });
  return r;
}

// Line reaches sh as one argument, so pipes, && and redirections work in it. Output, when given,
// is overwritten whatever the exit code.
int Shell(const std::string& Line, const std::string& Dir, std::string* Output) {
  std::string out;
  const int code = RunProgram({"/bin/sh", "-c", Line}, Dir, out);
  if (Output) *Output = out;
  return code;
}

// The shell does the lookup and its exit code is the answer. Name goes into the line unquoted, so
// it must be a plain word.
bool HaveProgram(const char* Name) { return Shell(std::string("command -v ") + Name + " >/dev/null", "/") == 0; }

namespace {

// A DOS date-time: 2021-03-04 05:06:08.
constexpr uint32_t kDosTime = ((2021 - 1980) << 25) | (3 << 21) | (4 << 16) | (5 << 11) | (6 << 5) | 4;

// Each block is a zero word, a word with the length of the header, the header, then any data. The
// wanted entries put the size before the packed size, the reverse of the arguments of file().
TFixture Ace() {
  Bytes b;
  Bytes main;
  main.U8(0).U16(0).Raw("**ACE**").Zeros(20);  // type, flags, signature, the rest
  b.U16(0).U16(static_cast<uint32_t>(main.size())).Raw(main.str());
  auto file = [&](std::string_view Name, uint32_t Packed, uint32_t Size, uint16_t Flags, uint32_t Attr) {
    Bytes h;
    h.U8(1).U16(Flags).U32(Packed).U32(Size).U32(kDosTime).U32(Attr).U32(0).U32(0).U16(0).U16(
        static_cast<uint32_t>(Name.size())).Raw(Name);
    b.U16(0).U16(static_cast<uint32_t>(h.size())).Raw(h.str()).Raw(std::string(Packed, 'x'));
  };
  file("dir\\a.txt", 3, 5, 0x4000, 0x22);
  file("b.txt", 0, 0, 0, 0x20);
  return {"ACE", b.str(), kArcACE, {{"dir\\a.txt", 5, 3, 0x22}, {"b.txt", 0, 0, 0x20}}};
}

TFixture Arj() {
  Bytes b;
  auto header = [&](const Bytes& H) {
    b.U8(0x60).U8(0xEA).U16(static_cast<uint32_t>(H.size())).Raw(H.str()).U32(0).U16(0);
  };
  Bytes main;
  // The leading 30 is the length of the fixed part, itself included: 8 single bytes, 4 of time and
  // 18 zeros. Two zero-ended strings follow.
  main.U8(30).U8(11).U8(1).U8(2).U8(0).U8(0).U8(2).U8(0).U32(kDosTime).Zeros(18).Z("TEST.ARJ").Z("");
  header(main);
  auto file = [&](std::string_view Name, uint8_t Flags, uint8_t Type, uint32_t Packed, uint32_t Size) {
    Bytes h;
    h.U8(30).U8(11).U8(1).U8(2).U8(Flags).U8(0).U8(Type).U8(0).U32(kDosTime).U32(Packed).U32(Size).Zeros(10).Z(Name).Z("");
    header(h);
    b.Raw(std::string(Packed, 'y'));
  };
  file("a.txt", 0, 0, 4, 9);
  file("sub", 0, 3, 0, 0);
  // Flag 0x01 must show up as attribute 0x02, the only attribute wanted here.
  file("s.txt", 0x01, 0, 2, 2);
  b.U8(0x60).U8(0xEA).U16(0);
  return {"ARJ", b.str(), kArcARJ, {{"a.txt", 9, 4, 0}, {"sub\\", 0, 0, 0x10}, {"s.txt", 2, 2, 0x02}}};
}

// The header takes 36 bytes and its one folder 8, so the file records start at 44, the offset both
// callers pass.
Bytes CabHeader(uint16_t Files, uint32_t FilesOffset) {
  Bytes b;
  b.Raw("MSCF").U32(0).U32(200).U32(0).U32(FilesOffset).U32(0).U8(3).U8(1).U16(1).U16(Files).U16(0).U16(0).U16(0);
  b.U32(0).U16(1).U16(0);  // the folder
  return b;
}

TFixture Cab() {
  Bytes b = CabHeader(2, 44);
  // The date, the high half of kDosTime, is stored before the time. Attributes 0x22 are wanted as
  // 0x20, so bit 0x02 must not pass through.
  b.U32(7).U32(0).U16(0).U16(kDosTime >> 16).U16(kDosTime & 0xFFFF).U16(0x22).Z("dir\\a.txt");
  // Offset 7 is where the first member's unpacked data ends. The name bytes EF F0 are wanted as AF
  // E0, so the reader has to convert the character set, not copy the name.
  b.U32(3).U32(7).U16(0).U16(kDosTime >> 16).U16(kDosTime & 0xFFFF).U16(0x20).Z("\xEF\xF0.txt");
  return {"CAB", b.str(), kArcCAB, {{"dir\\a.txt", 7, 0, 0x20}, {"\xAF\xE0.txt", 3, 0, 0x20}}};
}

// With a file count of 0 the kind must still be detected, and the reading must end normally.
TFixture EmptyCab() { return {"CAB, no members", CabHeader(0, 44).str(), kArcCAB, {}}; }

// Path and name are separate zero-ended strings, and the byte FF in the path is a separator, so
// dir FF and f.txt give dir\f.txt. Type 0x2E is wanted as a directory.
TFixture Ha() {
  Bytes b;
  b.Raw("HA").U16(2);
  auto file = [&](uint8_t Type, std::string_view Path, std::string_view Name, uint32_t Packed, uint32_t Size) {
    b.U8(Type).U32(Packed).U32(Size).U32(0).U32(1600000000).Z(Path).Z(Name).U8(2).U16(0).Raw(std::string(Packed, 'h'));
  };
  file(0x21, "dir\xFF", "f.txt", 4, 10);
  file(0x2E, "", "sub", 0, 0);
  return {"HA", b.str(), kArcHA, {{"dir\\f.txt", 10, 4, 0}, {"sub\\", 0, 0, 0x10}}};
}

// An LHA header of level 0, 1 or 2 with its data.
std::string LhaMember(int Level, std::string_view Dir, std::string_view Name, std::string_view Data) {
  Bytes h;
  if (Level == 2) {
    Bytes ext;
    ext.U16(static_cast<uint32_t>(Name.size()) + 3).U8(1).Raw(Name);
    if (!Dir.empty()) ext.U16(static_cast<uint32_t>(Dir.size()) + 3).U8(2).Raw(Dir);
    ext.U16(0);
    // Level 2 counts its whole header: for l2.txt that is 24 fixed bytes, 9 for the name, 11 for
    // the directory and 2 for the end, 46 in all.
    const uint32_t total = 24 + static_cast<uint32_t>(ext.size());
    h.U16(total).Raw("-lh0-").U32(static_cast<uint32_t>(Data.size())).U32(static_cast<uint32_t>(Data.size()));
    h.U32(1600000000).U8(0x20).U8(2).U16(0).U8('U').Raw(ext.str());
    return h.str() + std::string(Data);
  }
  // Levels 0 and 1 build the body first, because the length and checksum bytes in front of it
  // depend on all of it.
  Bytes body;  // from the method on
  std::string extra;
  if (Level == 1 && !Dir.empty()) {
    Bytes x;
    x.U8(2).Raw(Dir).U16(0);
    extra = x.str();
  }
  // In level 1 the packed size covers the extension too: 6 bytes of data and 1 + 4 + 2 for the
  // directory make the 13 that Lha() wants.
  const uint32_t packed = static_cast<uint32_t>(Data.size() + extra.size());
  body.Raw("-lh0-").U32(packed).U32(static_cast<uint32_t>(Data.size())).U32(kDosTime).U8(Level == 1 ? 0x20 : 0x20)
      .U8(static_cast<uint32_t>(Level)).U8(static_cast<uint32_t>(Name.size())).Raw(Name).U16(0);
  if (Level == 1) body.U8('U').U16(extra.empty() ? 0 : static_cast<uint32_t>(extra.size()));
  uint8_t sum = 0;
  for (char c : body.str()) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  h.U8(static_cast<uint32_t>(body.size())).U8(sum).Raw(body.str());
  return h.str() + extra + std::string(Data);
}

TFixture Lha() {
  const std::string data = LhaMember(0, "", "L0.TXT", "zero") + LhaMember(1, "one\xFF", "l1.txt", "level1") +
                           LhaMember(2, "two\xFFsub\xFF", "l2.txt", "level two") + std::string(1, '\0');
  return {"LHA levels 0-2", data, kArcLHA,
          {{"L0.TXT", 4, 4, 0x20}, {"one\\l1.txt", 6, 13, 0x20}, {"two\\sub\\l2.txt", 9, 9, 0x20}}};
}

// RAR 1.5-4: a block with its CRC over the rest.
std::string Rar4Block(uint8_t Type, uint16_t Flags, const std::string& Rest) {
  Bytes b;
  // The 7 are the block's own fixed bytes: CRC 2, type 1, flags 2 and length 2.
  b.U8(Type).U16(Flags).U16(static_cast<uint32_t>(Rest.size()) + 7).Raw(Rest);
  Bytes out;
  out.U16(Crc32(b.str()) & 0xFFFF).Raw(b.str());
  return out.str();
}

// Encryption is just flag 0x80 in the main header here; the file blocks after it stay plain. The
// reader must stop at the flag, since the fixture wants no entries.
std::string Rar4(bool Encrypted) {
  std::string r("Rar!\x1A\x07\x00", 7);
  r += Rar4Block(0x73, Encrypted ? 0x80 : 0, std::string(6, '\0'));
  auto file = [&](std::string_view Name, uint32_t Attr, uint16_t Flags, const std::string& Data) {
    Bytes f;
    f.U32(static_cast<uint32_t>(Data.size())).U32(static_cast<uint32_t>(Data.size())).U8(3).U32(Crc32(Data));
    f.U32(kDosTime).U8(29).U8(0x30).U16(static_cast<uint32_t>(Name.size())).U32(Attr).Raw(Name);
    r += Rar4Block(0x74, Flags | 0x8000, f.str()) + Data;
  };
  file("dir\\a.txt", 0x81A4, 0, "rar4 data");
  file("dir", 0x41ED, 0xE0, "");
  r += Rar4Block(0x7B, 0x4000, "");
  return r;
}

// RAR 5: a block with its CRC over the size and the header.
std::string Rar5Block(const Bytes& Header) {
  Bytes sized;
  sized.Vint(Header.size()).Raw(Header.str());
  Bytes b;
  b.U32(Crc32(sized.str())).Raw(sized.str());
  return b.str();
}

std::string Rar5(bool Encrypted) {
  std::string r = std::string("Rar!\x1A\x07\x01\x00", 8);
  if (Encrypted) {
    Bytes enc;
    enc.Vint(4).Vint(0).Vint(0).Vint(0).Vint(15).Raw(std::string(16, 's')).Raw(std::string(12, 'c'));
    return r + Rar5Block(enc) + std::string(48, '\x55');
  }
  Bytes main;
  main.Vint(1).Vint(0).Vint(0);
  r += Rar5Block(main);
  auto file = [&](std::string_view Name, uint64_t FileFlags, uint64_t Attr, const std::string& Data) {
    Bytes h;
    h.Vint(2).Vint(0x02).Vint(Data.size()).Vint(FileFlags).Vint(Data.size()).Vint(Attr);
    // The optional fields follow the file flags, in this order: 0x06 brings both the time and the
    // CRC, 0x03 the time alone.
    if (FileFlags & 0x02) h.U32(1600000000);
    if (FileFlags & 0x04) h.U32(Crc32(Data));
    h.Vint(0).Vint(1).Vint(Name.size()).Raw(Name);
    r += Rar5Block(h) + Data;
  };
  file("\xD0\xB4/f.txt", 0x06, 0x81A4, "rar five");
  file("empty", 0x03, 0x41ED, "");
  Bytes end;
  end.Vint(5).Vint(0).Vint(0);
  return r + Rar5Block(end);
}

TFixture Chz() {
  Bytes b;
  auto dir = [&](std::string_view Name) { b.Raw("SChD").Zeros(5).U8(static_cast<uint32_t>(Name.size())).Raw(Name); };
  auto up = [&] { b.Raw("SChd"); };
  auto file = [&](std::string_view Name, uint32_t Size) {
    // The total covers 24 fixed bytes, the name and the data. It is wanted as the packed size, so
    // in.b gets 24 + 4 + 3 = 31.
    const uint32_t total = 24 + static_cast<uint32_t>(Name.size()) + Size;
    b.Raw("SChF").U32(total).U32(Size).U32(0).U32(kDosTime).U16(0).U8(static_cast<uint32_t>(Name.size())).U8(0).Raw(Name);
    b.Raw(std::string(Size, 'c'));
  };
  dir("a");
  dir("b");
  file("in.b", 3);
  up();
  file("in.a", 1);
  up();
  // One more step up than there are open directories: the reader must stay at the root, and the
  // next file has no path.
  up();
  file("root", 2);
  return {"CHZ nested", b.str(), kArcCHZ,
          {{"a\\b\\in.b", 3, 31, -1}, {"a\\in.a", 1, 29, -1}, {"root", 2, 30, -1}}};
}

// The data comes first and the directory block after it, so the block is found through the 15-byte
// trailer, which holds its length. The encrypted variant differs in the trailer's flag 0x08 alone,
// and must give no entries.
TFixture Hpk(bool Encrypted) {
  Bytes block;
  block.U8(0x00).B32(1600000000);
  block.U8(0x10).U8(0).U8(1).U8(0).B32(1600000000).B16(12).B16(7);
  block.Z("sub").Z("f.txt");
  Bytes b;
  b.Raw("HPAK").Raw(std::string(7, 'd')).Raw(block.str());
  b.B16(1).B16(1).B32(static_cast<uint32_t>(block.size())).U16(0).U8(Encrypted ? 0x08 : 0).Raw("HPAK");
  if (Encrypted) return {"HPK encrypted", b.str(), kArcHPK, {}, TArchiveEntry::kUnreadable};
  return {"HPK", b.str(), kArcHPK, {{"sub\\", 0, 0, 0x10}, {"sub\\f.txt", 12, 7, 0}}};
}

TFixture Lim() {
  Bytes b;
  b.Raw(std::string_view("LM\x1A\x08\x00", 5)).Zeros(8);
  auto file = [&](uint8_t Attr, std::string_view Name, uint32_t Size) {
    b.U8(0x23).U8(0xF1).U16(0).U8(0).U8(Attr).U32(kDosTime).Zeros(3).U32(Size).U32(Size).Zeros(4).Z(Name);
    b.Raw(std::string(Size, 'l'));
  };
  // No directory record has come yet, so this name is wanted with a bare backslash in front.
  file(0x20, "top.txt", 2);
  b.U8(0x80).U8(0xD1).U16(0).Z("docs");
  // Attribute 0x10 keeps this record out of the list, but its one byte of data must still be
  // skipped to reach the next.
  file(0x10, "skipped", 1);
  file(0x20, "in/f.txt", 3);
  b.U8(0x13).U8(0xF8).U8(0x05).U8(0);
  return {"LIM", b.str(), kArcLIM, {{"\\top.txt", 2, 2, -1}, {"docs\\in\\f.txt", 3, 3, -1}}};
}

TFixture Tgz(bool Named) {
  Bytes b;
  // The flags announce a name, an extra field and a header CRC. The format fixes their order as
  // extra field, name, CRC, whatever the order of the bits.
  b.U8(0x1F).U8(0x8B).U8(8).U8(Named ? 0x08 | 0x04 | 0x02 : 0).U32(1600000000).U8(0).U8(3);
  if (Named) b.U16(3).Raw("xyz").Z("inner.txt").U16(0);
  b.Raw("compressed").U32(0).U32(1234);
  TFixture f{Named ? "TGZ named" : "TGZ", b.str(), kArcTGZ, {{Named ? "inner.txt" : "x.tar", 1234, 10, -1}}};
  // Without a stored name the entry is called after the archive, less its path and .gz; a stored
  // name wins over that.
  f.FileName = "D:\\ARC\\x.tar.gz";
  return f;
}

TFixture Compressed() {
  TFixture f{"compress", std::string("\x1F\x9D\x90", 3) + "lzwdata", kArcTGZ, {{"notes", 0, 7, -1}}};
  f.FileName = "D:\\notes.Z";
  return f;
}

TFixture Zoo() {
  Bytes b;
  b.Raw("ZOO 2.10 Archive.").U8(0x1A).U16(0).U8(0xDC).U8(0xA7).U8(0xC4).U8(0xFD).U32(36).Zeros(8);
  // at 36: the entries, each pointing at the next.
  auto entry = [&](uint32_t Next, std::string_view Short, std::string_view Long, std::string_view Dir, uint32_t Size) {
    Bytes v;
    if (!Long.empty() || !Dir.empty()) {
      v.U8(static_cast<uint32_t>(Long.size())).Raw(Long);
      if (!Dir.empty()) v.U8(static_cast<uint32_t>(Dir.size()) + 1).Z(Dir);
    }
    b.U8(0xDC).U8(0xA7).U8(0xC4).U8(0xFD).U8(1).U8(0).U32(Next).U32(0).U16(kDosTime >> 16).U16(kDosTime & 0xFFFF);
    b.U16(0).U32(Size).U32(Size).U8(2).U8(1).U8(0).U8(0).U32(0).U16(0).Field(Short, 13);
    b.U16(static_cast<uint32_t>(v.size() + (v.size() ? 1 : 0))).U8(0).U16(0).Raw(v.str());
  };
  // Entries form a chain of absolute offsets. The first has 56 fixed bytes and 18 variable ones, 1
  // + 12 for longname.txt and 1 + 4 for dir, so the second is at 36 + 74 = 110.
  const uint32_t first = 36, second = first + 56 + 1 + 12 + 1 + 4;
  entry(second, "LONGNA~1.TXT", "longname.txt", "dir", 5);
  entry(second + 56, "B.TXT", "", "", 1);
  b.U8(0xDC).U8(0xA7).U8(0xC4).U8(0xFD).U8(1).U8(0).U32(0).Zeros(46);
  return {"ZOO", b.str(), kArcZOO, {{"dir\\longname.txt", 5, 5, -1}, {"B.TXT", 1, 1, -1}}};
}

TFixture Tar() {
  auto block = [](std::string_view Name, char Type, uint64_t Size, std::string_view Prefix = {}) {
    Bytes h;
    h.Field(Name, 100).Field("0000644", 8).Field("0001750", 8).Field("0001750", 8);
    char size[13];
    std::snprintf(size, sizeof size, "%011llo", static_cast<unsigned long long>(Size));
    // The checksum is defined with its own field read as eight spaces, so these are summed first
    // and overwritten afterwards.
    h.Field(size, 12).Field("13744465000", 12).Raw("        ").U8(static_cast<uint8_t>(Type)).Zeros(100);
    // The literal is split because \000 would be read as one escape instead of a zero byte and two
    // digits.
    h.Raw(std::string("ustar\0" "00", 8)).Zeros(80).Field(Prefix, 155).Zeros(12);
    std::string s = h.str();
    uint32_t sum = 0;
    for (char c : s) sum += static_cast<uint8_t>(c);
    char chk[8];
    std::snprintf(chk, sizeof chk, "%06o", sum);
    std::copy(chk, chk + 7, s.begin() + 148);
    return s;
  };
  auto data = [](std::string_view D) {
    std::string s(D);
    // Rounds up to whole blocks: 3 bytes become 512, and empty data stays empty.
    s.resize((s.size() + 511) / 512 * 512, '\0');
    return s;
  };
  std::string t = block("./a/b", '0', 3) + data("abc");
  const std::string longName(150, 'n');
  // A header of type L carries the name for the next header, as 150 characters do not fit its
  // 100-byte field. The size of 151 counts a closing zero, which the padding supplies. The name
  // "short" must not come out.
  t += block("././@LongLink", 'L', longName.size() + 1) + data(longName) + block("short", '0', 0);
  t += block("name.txt", '0', 1, "deep/prefix") + data("x");
  t += block("dir/", '5', 0);
  t += std::string(1024, '\0');
  return {"TAR", t, kArcTAR,
          {{"a\\b", 3, 3, -1}, {longName, 0, 0, -1}, {"deep\\prefix\\name.txt", 1, 1, -1}, {"dir\\", 0, 0, 0x10}}};
}

TFixture Simple(const char* Label, uint8_t Kind, std::string Data, std::vector<TWantedEntry> Entries) {
  return {Label, std::move(Data), Kind, std::move(Entries)};
}

std::vector<TFixture> Others() {
  std::vector<TFixture> v;
  {  // BS2: 6 bytes, 27 bytes of fields, the name, the data.
    Bytes b;
    b.U8(0xD4).U8(0x03).Raw("SB").U16(0);
    b.Zeros(10).U32(kDosTime).U32(8).U32(3).Zeros(4).U8(7).Raw("a/b.txt").Raw("zzz");
    v.push_back(Simple("BS2", kArcBS2, b.str(), {{"a\\b.txt", 8, 3, -1}}));
  }
  {  // HAP: the signature, then per member 1 + 26 bytes and the name.
    Bytes b;
    b.U8(0x91).U8(0x33).Raw("HF").Zeros(10);
    // The packed size of 4 counts the byte 0x15 behind the name as well as the three bytes of
    // data.
    b.U8(0).U8(0x8E).U8(0x68).U8(0x4A).U8(0x57).U32(4).Zeros(9).U8(0x22).U32(kDosTime).U32(9).Z("p\xFFq.txt").U8(0x15);
    b.Raw("dat");
    v.push_back(Simple("HAP", kArcHAP, b.str(), {{"p\\q.txt", 9, 4, 0x20}}));
  }
  {  // BSA
    Bytes b;
    b.U8(0x10).U8(0x00).U8(0xAE).U8(0x07).U32(2).U32(5).U32(kDosTime).Zeros(6).U8(5).Raw("a.bin").Raw("pp").U8(0);
    b.U16(0).U16(0);
    v.push_back(Simple("BSA", kArcBSA, b.str(), {{"a.bin", 5, 2, -1}}));
  }
  {  // HYP
    Bytes b;
    b.U8(0x1A).Raw("HP").U8(0).U32(3).U32(6).U32(kDosTime).Zeros(5).U8(3).Raw("h.c").Raw("hhh");
    b.U8(0x1A).U8(0).U8(0).U8(0);
    v.push_back(Simple("HYP", kArcHYP, b.str(), {{"h.c", 6, 3, -1}}));
  }
  {  // QRK: the main header of 8 bytes, then members.
    Bytes b;
    b.U16(0x0437).Zeros(6).Zeros(3).U8(5).Raw("q.txt").U16(0x23).U32(kDosTime).U32(7).U32(2).Zeros(3).Raw("qq");
    v.push_back(Simple("QRK", kArcQRK, b.str(), {{"q.txt", 7, 2, 0x21}}));
  }
  {  // SQZ: a short record skipped, a member, the end.
    Bytes b;
    b.Raw("HLSQZ").Zeros(3).U8(5).U16(4).Raw("skip");
    const std::string name = "s.dat";
    // The first byte counts what follows the second one: 18 fixed bytes and 5 of name.
    b.U8(18 + static_cast<uint32_t>(name.size())).U8(0).U8(0).U32(3).U32(11).U32(kDosTime).U8(0x22).Zeros(4).Raw(name);
    b.Raw("sss").U8(0);
    v.push_back(Simple("SQZ", kArcSQZ, b.str(), {{"s.dat", 11, 3, 0x20}}));
  }
  {  // UFA
    Bytes b;
    b.Raw("UFA").Zeros(5);
    // The record holds 0x20 but 0x22 is wanted, so bit 0x02 has to come from another field.
    b.Zeros(4).U8(1).Zeros(8).U8(0x20).Zeros(28).U32(kDosTime).U32(2).U32(4).U16(5).Raw("u.txt").Raw("uu");
    v.push_back(Simple("UFA", kArcUFA, b.str(), {{"u.txt", 4, 2, 0x22}}));
  }
  {  // ZXZ: the 17-byte header, then 22-byte members.
    Bytes b;
    b.Raw("ZXZIP   ZIP").U16(0x0200).U16(0x0200).U16(0);
    // The wanted size is 276, not the 300 stored here: the two bytes after B make 0x0110, or 272,
    // and 4 are added. PROG.TXT takes its 100 from the word that holds 300 here.
    b.Raw("GAME    B").U8(0x10).U8(0x01).U16(300).U8(2).U16(40).Zeros(4).U8(0).U8(0).Raw(std::string(40, 'z'));
    b.Raw("PROG    TXT").U16(100).U8(1).U16(20).Zeros(4).U8(0).U8(0).Raw(std::string(20, 't'));
    b.Zeros(22);
    v.push_back(Simple("ZXZ", kArcZXZ, b.str(), {{"GAME.B", 276, 40, -1}, {"PROG.TXT", 100, 20, -1}}));
  }
  {  // IS3: the header names the file table and the directory table.
    Bytes b;
    b.U8(0x13).U8(0x5D).U8(0x65).U8(0x8C).Zeros(8).U16(2).Zeros(27).U32(60).Zeros(6).U32(76).Zeros(5);
    b.U16(0).U16(6).U8(0).U8(0);                 // at 60: directory 0, no name
    b.U16(0).U16(9).U8(3).U8(0).Raw("bin");      // at 66: directory 1 "bin"
    // The directory records end at 66 + 9 = 75, so one byte of padding brings the files to 76.
    b.Zeros(76 - b.size());
    auto file = [&](uint16_t Dir, std::string_view Name, uint32_t Size) {
      b.U8(0).U16(Dir).U32(Size).U32(Size / 2).Zeros(4).U32(kDosTime >> 16 | kDosTime << 16).Zeros(10).U8(
          static_cast<uint32_t>(Name.size())).Raw(Name).Zeros(13);
    };
    file(1, "run.exe", 10);
    file(0, "readme", 4);
    v.push_back(Simple("IS3", kArcIS3, b.str(), {{"bin\\run.exe", 10, 5, -1}, {"readme", 4, 2, -1}}));
  }
  {  // Quantum: the count in the header.
    Bytes b;
    b.Raw(std::string("DS\0", 3)).U8(0).U16(2).U16(0);
    b.U8(4).Raw("\xEF\xF0.q").U8(0).U32(9).U32(kDosTime).U8(1).Raw("z").U8(0).U32(1).U32(kDosTime);
    v.push_back(Simple("Quantum", kArcQ, b.str(), {{"\xAF\xE0.q", 9, 9, -1}, {"z", 1, 1, -1}}));
  }
  {  // AI
    Bytes b;
    b.Raw("Ai\x02").U8(0).U16(1).U16(0);
    b.U8(4).U8(0).Raw("a.ai").U32(77).Zeros(24).U32(0x61).U8(0).U8(0x33);
    v.push_back(Simple("AI", kArcAI, b.str(), {{"a.ai", 77, 0, 0x21}}));
  }
  {  // YBS: names and sizes one after the other.
    Bytes b;
    b.Raw("YBS").Zeros(3).Z("y1").U32(5).U32(1600000000).U32(0).Z("y2").U32(6).U32(1600000000).U32(0).U8(0);
    v.push_back(Simple("YBS", kArcYBS, b.str(), {{"y1", 5, 0, -1}, {"y2", 6, 0, -1}}));
  }
  {  // BSN: big-endian fields.
    Bytes b;
    b.U8(0xFF).Raw("BSG").U8(0).U16(0);
    // The length byte grows by the four letters of the name, not by the zeros among them: d, a
    // zero and "ir." are wanted as "dir.", with a backslash added for the directory.
    b.Zeros(4).U8(21 + 4).U8(0x0A).Zeros(3).B32(kDosTime).Raw("d").U8(0).Raw("ir.").U8(0).B32(0).B32(0);
    b.Zeros(9);
    b.Zeros(4).U8(21 + 2).U8(0).Zeros(3).B32(kDosTime).Raw("f1").U8(0).B32(3).B32(2).Raw("bb").Zeros(9);
    b.Raw("BSA").Zeros(6);
    v.push_back(Simple("BSN", kArcBSN, b.str(), {{"dir.\\", 0, 0, 0x10}, {"f1", 3, 2, -1}}));
  }
  {  // ARC: 29-byte headers, the end mark.
    Bytes b;
    b.U8(0x1A).U8(2).Field("A.TXT", 13).U32(3).U16(kDosTime >> 16).U16(kDosTime & 0xFFFF).U16(0).U32(3).Raw("aaa");
    b.U8(0x1A).U8(8).Field("B.DAT", 13).U32(2).U16(kDosTime >> 16).U16(kDosTime & 0xFFFF).U16(0).U32(9).Raw("bb");
    b.U8(0x1A).U8(0);
    v.push_back(Simple("ARC", kArcARC, b.str(), {{"A.TXT", 3, 3, -1}, {"B.DAT", 9, 2, -1}}));
  }
  return v;
}

}  // namespace

std::vector<TFixture> HandMadeFixtures() {
  std::vector<TFixture> v = {Ace(), Arj(), Cab(), EmptyCab(), Ha(), Lha(), Chz(), Hpk(false), Hpk(true), Lim(),
                             Tgz(false), Tgz(true), Compressed(), Zoo(), Tar()};
  v.push_back({"RAR4", Rar4(false), kArcRAR,
               {{"dir\\a.txt", 9, 9, -1}, {"dir\\", 0, 0, -1}}});
  v.push_back({"RAR4 encrypted", Rar4(true), kArcRAR, {}, TArchiveEntry::kUnreadable});
  v.push_back({"RAR5", Rar5(false), kArcRAR,
               {{"\xA4\\f.txt", 8, 8, 0}, {"empty\\", 0, 0, 0x10}}});
  v.push_back({"RAR5 encrypted", Rar5(true), kArcRAR, {}, TArchiveEntry::kUnreadable});
  // The first bytes must be enough to detect the kind, although nothing in the archive can be
  // listed.
  v.push_back({"RAR oldest", std::string("RE~^\x07\x00", 6) + std::string(40, 'r'), kArcRAR, {},
               TArchiveEntry::kUnreadable});
  // The temporary list lives until the loop ends, so its elements can be moved out.
  for (TFixture& f : Others()) v.push_back(std::move(f));
  return v;
}

}  // namespace qor::test
