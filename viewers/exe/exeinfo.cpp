/*
 * Recognises an executable by its signatures and moves its header between three shapes: bytes in a
 * caller's buffer, a raw header record and a record of length-prefixed texts for a dialog.
 * DetectExeFormat settles Kind and SubKind, from which HeaderBytes and FieldsOf pick the records
 * of a level. The field tables drive both directions: ExeHeaderToDialog loads and formats,
 * ExeApplyDialog parses the texts back into the raw record, and ExeStoreHeader copies that into
 * the buffer. The records are the one global ExeRecords, so applying and storing must follow a
 * load of the same file and level, before another load replaces it.
 */
#include "viewers/exe/exeinfo.h"

#include <algorithm>
#include <cstring>

#include "core/numfmt.h"
#include "core/streams.h"
#include "ui/resources/resources.h"

namespace qor::viewers {

// DetectExeFormat writes here too: it replaces the Mz record, and its probes can leave bytes in P3
// and Extender although the file is neither.
TExeRecords ExeRecords;

// A fresh object also drops the section table copy, the pointer into the caller's buffer and
// ReportOpen.
void ResetExeRecords() { ExeRecords = TExeRecords(); }

namespace {

// ---- Bounded copies ------------------------------------------------------------

// Count bytes of Buffer from Offset into Dest; the part that Buffer does
// not hold is zero.
void CopyBounded(uint8_t* Dest, std::size_t Count, std::span<const uint8_t> Buffer, int64_t Offset) {
  // Cleared first, so that both the early return and a short copy leave zeros: 32 bytes wanted at
  // offset 90 of a 100-byte buffer give 10 bytes and 22 zeros.
  std::memset(Dest, 0, Count);
  // Tested while still signed; a negative offset cast to size_t would become a huge one.
  if (Offset < 0 || Offset >= static_cast<int64_t>(Buffer.size())) return;
  const auto from = static_cast<std::size_t>(Offset);
  std::memcpy(Dest, Buffer.data() + from, std::min(Count, Buffer.size() - from));
}

// Count bytes of Src into Buffer at Offset, as far as Buffer reaches.
void StoreBounded(std::span<uint8_t> Buffer, int64_t Offset, const uint8_t* Src, std::size_t Count) {
  // What would lie past the end is dropped; the buffer never grows.
  if (Offset < 0 || Offset >= static_cast<int64_t>(Buffer.size())) return;
  const auto at = static_cast<std::size_t>(Offset);
  std::memcpy(Buffer.data() + at, Src, std::min(Count, Buffer.size() - at));
}

// ---- The formats' fixed parts --------------------------------------------------

constexpr int32_t kPeFixed = 248;
// Signature, file header and optional header with 16 data directories: 4 + 20 + 224 = 248 for PE,
// 4 + 20 + 240 = 264 for PE+.
constexpr int32_t kPePlusFixed = 264;
constexpr int32_t kSectionSize = 40;

bool IsPe(const TExeInfo& I) { return I.SubKind == esPE || I.SubKind == esPEPlus; }

// The header bytes of the level's record and their count; nil when the
// level has none.
uint8_t* HeaderBytes(const TExeInfo& Info, uint8_t Level, int32_t& Size) {
  auto& r = ExeRecords;
  // Stays 0 on the nil paths; ExeLevelFits relies on that to refuse a level without a header.
  Size = 0;
  if (Level == hlOuter) {
    // The comma operator sets Size first and then yields the pointer as the result.
    if (Info.Kind == ekDos) return Size = 64, r.Mz.Header;
    if (Info.Kind == ekElf) return Size = 52, r.Elf.Header;
    return nullptr;
  }
  if (Info.Kind != ekDos) return nullptr;
  switch (Info.SubKind) {
    case esNE: return Size = 64, r.Ne.Header;
    case esLE: return Size = 176, r.Le.Header;
    case esPE: return Size = kPeFixed, r.Pe.Header;
    case esPEPlus: return Size = kPePlusFixed, r.Pe.Header;
    case es3P: return Size = 64, r.P3.Header;
    case esExtender: return Size = 44, r.Extender.Header;
    default: return nullptr;
  }
}

// Pages of 512 bytes, of which the last holds cblp bytes, or is full when cblp is 0: cp = 3 gives
// 1104 with cblp = 80 and 1536 with cblp = 0. A cp of 0 with a small cblp would come out negative
// and becomes 0.
int64_t DosImageSizeOf(const uint8_t* Mz) {
  const int64_t cblp = Le16(Mz + 2);
  const int64_t cp = Le16(Mz + 4);
  const int64_t size = cblp != 0 ? (cp - 1) * 512 + cblp : cp * 512;
  return std::max<int64_t>(size, 0);
}

// ---- Dialog fields -------------------------------------------------------------

enum : uint8_t {
  fHex,      // a number of Bytes bytes at Offset as Chars hexadecimal digits
  fDec,      // a byte at Offset in decimal
  fRaw,      // Bytes bytes at Offset as characters
  fDisplay,  // computed: Offset says which (below); not read back
};
enum : uint16_t { dEntry, dHeaderSize, dImageSize };

// One text of a dialog record and its source in the raw header. Offset counts in the header; the
// place in the dialog record is not stored but follows from the fields before it, each taking
// Chars + 1 bytes.
struct TField {
  uint8_t Type;
  uint16_t Offset;
  uint8_t Bytes;
  uint8_t Chars;
};

constexpr TField Sig(uint8_t N) { return {fRaw, 0, N, N}; }
// Two digits for each byte: a W field of value 0x12 reads 0012 and takes 5 bytes of the dialog
// record, the length and 4 characters.
constexpr TField B(uint16_t O) { return {fHex, O, 1, 2}; }
constexpr TField W(uint16_t O) { return {fHex, O, 2, 4}; }
constexpr TField D(uint16_t O) { return {fHex, O, 4, 8}; }
constexpr TField Q(uint16_t O) { return {fHex, O, 8, 16}; }

// The order is that of the dialog record, not of the header: 0x16 stands before 0x14. The size is
// 3 + 13 x 5 + 4 x 9 = 104 bytes.
constexpr TField kMzFields[] = {
    Sig(2), W(0x02), W(0x04), W(0x06), W(0x08), W(0x0A), W(0x0C), W(0x0E), W(0x10), W(0x12),
    W(0x16), W(0x14), W(0x18), W(0x1A), D(0x3C), {fDisplay, dEntry, 0, 8}, {fDisplay, dHeaderSize, 0, 8},
    {fDisplay, dImageSize, 0, 8},
};

constexpr TField kNeFields[] = {
    Sig(2),  W(0x3E), W(0x16), W(0x14), W(0x1A), W(0x18), B(0x0C), B(0x0D), B(0x37), W(0x22), W(0x24),
    W(0x26), W(0x28), W(0x2A), W(0x04), D(0x2C), W(0x3C), {fDec, 0x02, 1, 2}, {fDec, 0x03, 1, 2}, D(0x08),
    W(0x0E), W(0x10), W(0x12), W(0x30), W(0x32), B(0x36), W(0x38), W(0x3A), W(0x1C), W(0x34), W(0x1E),
    W(0x06), W(0x20),
};

constexpr TField kPeFields[] = {
    Sig(4),  W(0x04), W(0x06), D(0x08), D(0x0C), D(0x10), W(0x14), W(0x16), W(0x18), B(0x1A),
    B(0x1B), D(0x1C), D(0x20), D(0x24), D(0x28), D(0x2C), D(0x30), D(0x34), D(0x38), D(0x3C),
    W(0x40), W(0x42), W(0x44), W(0x46), W(0x48), W(0x4A), D(0x4C), D(0x50), D(0x54), D(0x58),
    W(0x5C), W(0x5E), D(0x60), D(0x64), D(0x68), D(0x6C), D(0x70), D(0x74),
};

// Differs from kPeFields where PE+ has 8-byte values: Q(0x30) replaces the two dwords at 0x30 and
// 0x34, and the four Q fields from 0x60 on push the last two dwords from 0x70 and 0x74 to 0x80 and
// 0x84.
constexpr TField kPePlusFields[] = {
    Sig(4),  W(0x04), W(0x06), D(0x08), D(0x0C), D(0x10), W(0x14), W(0x16), W(0x18), B(0x1A),
    B(0x1B), D(0x1C), D(0x20), D(0x24), D(0x28), D(0x2C), Q(0x30), D(0x38), D(0x3C), W(0x40),
    W(0x42), W(0x44), W(0x46), W(0x48), W(0x4A), D(0x4C), D(0x50), D(0x54), D(0x58), W(0x5C),
    W(0x5E), Q(0x60), Q(0x68), Q(0x70), Q(0x78), D(0x80), D(0x84),
};

constexpr TField kLeFields[] = {
    Sig(2),  B(0x02), B(0x03), W(0x08), W(0x0A), D(0x04), D(0x30), D(0x34), D(0x38), D(0x3C), D(0x18),
    D(0x1C), D(0x20), D(0x24), D(0x40), D(0x44), D(0x48), D(0x4C), D(0x50), D(0x54), D(0x58), D(0x5C),
    D(0x60), D(0x64), D(0x68), D(0x6C), D(0x70), D(0x74), D(0x78), D(0x7C), D(0x88), D(0x8C), D(0x90),
    D(0x0C), D(0x10), D(0x14), D(0x28), D(0x2C), D(0x80), D(0x84), D(0x94), D(0x98), D(0x9C), D(0xA0),
    D(0xA4), D(0xA8), D(0xAC),
};

constexpr TField kElfFields[] = {
    Sig(4),  B(0x04), B(0x05), B(0x06), B(0x07), B(0x08), {fRaw, 0x09, 7, 7}, W(0x10), W(0x12), D(0x14),
    D(0x18), D(0x1C), D(0x20), D(0x24), W(0x28), W(0x2A), W(0x2C), W(0x2E), W(0x30), W(0x32),
};

constexpr TField k3PFields[] = {
    Sig(2), D(0x02), D(0x06), D(0x0A), W(0x0E), D(0x10), W(0x18), D(0x14), W(0x1E), D(0x1A), D(0x20), D(0x24),
    W(0x28),
};

constexpr TField kExtenderFields[] = {
    Sig(4), W(0x04), W(0x06), D(0x08), D(0x0C), D(0x10), D(0x14), D(0x18), D(0x1C), D(0x20), D(0x24), D(0x28),
};

// The bytes a table's texts take, length bytes included; for kExtenderFields 5 + 2 x 5 + 9 x 9 =
// 96.
template <std::size_t N>
constexpr std::size_t RecordBytes(const TField (&F)[N]) {
  std::size_t n = 0;
  for (const TField& f : F) n += f.Chars + 1u;
  return n;
}
// The loops over a record advance by the table alone, so a table longer than its record would
// write past it. These checks compare sizes only; two swapped fields of equal length go unnoticed.
static_assert(RecordBytes(kMzFields) == sizeof(TMzDialogRec));
static_assert(RecordBytes(kNeFields) == sizeof(TNeDialogRec));
static_assert(RecordBytes(kPeFields) == sizeof(TPeDialogRec));
static_assert(RecordBytes(kPePlusFields) == sizeof(TPePlusDialogRec));
static_assert(RecordBytes(kLeFields) == sizeof(TLeDialogRec));
static_assert(RecordBytes(kElfFields) == sizeof(TElfDialogRec));
// Only the texts are counted: the three ParamSlot members behind them are set separately by
// ExeHeaderToDialog and are not read back.
static_assert(RecordBytes(k3PFields) == sizeof(T3PDialogRec::Fields));
static_assert(RecordBytes(kExtenderFields) == sizeof(TExtenderDialogRec));

// A nil Record means that the level has no dialog record.
struct TFieldTable {
  std::span<const TField> Fields;
  uint8_t* Record = nullptr;
};

// Must name the same formats as HeaderBytes and ExeDialogNumber, since callers combine their
// results; a new format needs a case in all three. The records can be walked as plain bytes
// because they are packed.
TFieldTable FieldsOf(const TExeInfo& Info, uint8_t Level) {
  auto& r = ExeRecords;
  auto rec = [](auto& R) { return reinterpret_cast<uint8_t*>(&R); };
  if (Level == hlOuter) {
    if (Info.Kind == ekDos) return {kMzFields, rec(r.MzDialog)};
    if (Info.Kind == ekElf) return {kElfFields, rec(r.ElfDialog)};
    return {};
  }
  if (Info.Kind != ekDos) return {};
  switch (Info.SubKind) {
    case esNE: return {kNeFields, rec(r.NeDialog)};
    case esLE: return {kLeFields, rec(r.LeDialog)};
    case esPE: return {kPeFields, rec(r.PeDialog)};
    case esPEPlus: return {kPePlusFields, rec(r.PePlusDialog)};
    case es3P: return {k3PFields, rec(r.P3Dialog.Fields)};
    case esExtender: return {kExtenderFields, rec(r.ExtenderDialog)};
    default: return {};
  }
}

// For fHex and fDec fields only: a fDisplay field has Bytes 0 and would end in the 8-byte case,
// with an Offset that is no header offset.
uint64_t ReadField(const uint8_t* H, const TField& F) {
  switch (F.Bytes) {
    case 1: return H[F.Offset];
    case 2: return Le16(H + F.Offset);
    case 4: return Le32(H + F.Offset);
    default: return Le64(H + F.Offset);
  }
}

// Stores the low Bytes bytes, least significant first, and drops the rest: 0x1234 in a W field
// becomes 34 12.
void WriteField(uint8_t* H, const TField& F, uint64_t V) {
  for (int i = 0; i < F.Bytes; ++i) H[F.Offset + i] = static_cast<uint8_t>(V >> (8 * i));
}

// Goes from the highest digit down, so the text keeps its leading zeros and always has Chars
// digits; anything above them is cut off.
String HexDigits(uint64_t V, int32_t Chars) {
  String s;
  for (int32_t i = Chars - 1; i >= 0; --i) s.push_back(HexDigit(static_cast<uint32_t>(V >> (4 * i))));
  return s;
}

// A text field of at most N characters at P in a record: its length byte
// and characters.
void PutText(uint8_t* P, int32_t N, std::string_view S) {
  const auto len = std::min<std::size_t>(S.size(), static_cast<std::size_t>(N));
  P[0] = static_cast<uint8_t>(len);
  std::memcpy(P + 1, S.data(), len);
  // Clears what a longer earlier text left behind; the clamp above keeps N - len from going below
  // zero.
  std::memset(P + 1 + len, 0, static_cast<std::size_t>(N) - len);
}
// The stored length is clamped to the field, so a wrong length byte cannot reach into the next
// one. The view points into the record and changes with it.
std::string_view GetText(const uint8_t* P, int32_t N) {
  return {reinterpret_cast<const char*>(P + 1), std::min<std::size_t>(P[0], static_cast<std::size_t>(N))};
}

// Takes leading blanks, one sign, then digits up to the end; an empty text, a lone sign or a
// trailing blank fails and leaves 0.
bool ParseDecField(std::string_view S, uint64_t& Value) {
  Value = 0;
  std::size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  bool neg = false;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) neg = S[i++] == '-';
  if (i == S.size()) return false;
  uint64_t v = 0;
  for (; i < S.size(); ++i) {
    if (S[i] < '0' || S[i] > '9' || v > UINT64_MAX / 10) return Value = 0, false;
    v = v * 10 + static_cast<uint64_t>(S[i] - '0');
  }
  Value = neg ? ~v + 1 : v;
  return true;
}

// The 3P dialog record keeps parameters made from the addresses of these strings, so they live at
// namespace scope and not in a function.
const String kYes{"Yes"}, kNo{"No"}, k16Bit{"16bit"}, k32Bit{"32bit"}, kLdt{"LDT"}, kGdt{"GDT"};

}  // namespace

bool ParseHexField(std::string_view S, uint64_t& Value) {
  Value = 0;
  std::size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  bool neg = false;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) neg = S[i++] == '-';
  // At most 16 digits, leading zeros included, so the shifts below cannot push a digit out of 64
  // bits.
  if (i == S.size() || S.size() - i > 16) return false;
  uint64_t v = 0;
  for (; i < S.size(); ++i) {
    const char c = S[i];
    uint64_t d;
    if (c >= '0' && c <= '9') d = static_cast<uint64_t>(c - '0');
    else if (c >= 'A' && c <= 'F') d = static_cast<uint64_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') d = static_cast<uint64_t>(c - 'a' + 10);
    else return false;
    v = (v << 4) | d;
  }
  // Two's complement: -1 becomes all ones, of which WriteField keeps the field's width, FFFF for a
  // W field.
  Value = neg ? ~v + 1 : v;
  return true;
}

// ---- Detection ---------------------------------------------------------------

TExeInfo* DetectExeFormat(TStream& S, int64_t FileSize) {
  // Also makes sure that the file has the 64 bytes of the MZ header read below.
  if (FileSize < 64) return nullptr;
  uint8_t sig[4] = {};
  S.Seek(0);
  S.Read(sig, 4);
  int32_t kind;
  if ((sig[0] == 'M' && sig[1] == 'Z') || (sig[0] == 'Z' && sig[1] == 'M') || (sig[0] == 'W' && sig[1] == 'G'))
    kind = ekDos;
  else if (sig[0] == 0x7F && sig[1] == 'E' && sig[2] == 'L' && sig[3] == 'F')
    kind = ekElf;
  else
    return nullptr;
  auto* info = new TExeInfo;
  info->Kind = kind;
  // No ELF header is read here; ExeLoadHeader fills that record later from the buffer.
  if (kind == ekElf) return info;

  auto& r = ExeRecords;
  // The stream already stands behind the first four bytes, so these are copied and only the other
  // 60 are read.
  std::memcpy(r.Mz.Header, sig, 4);
  S.Read(r.Mz.Header + 4, 60);
  const int64_t image = DosImageSizeOf(r.Mz.Header);
  info->DosImageSize = image;
  // The extender images start right at the end of the DOS image and are tried before e_lfanew. The
  // probe reads straight into the P3 record, whether or not the signature then matches.
  if (image + 64 < FileSize) {
    S.Seek(image);
    S.Read(r.P3.Header, 64);
    S.Seek(64);
    if (r.P3.Header[0] == 0x33 && r.P3.Header[1] == 0x50) {
      info->SubKind = es3P;
      info->NewHeaderOffset = image;
      return info;
    }
  }
  if (image + 44 < FileSize) {
    S.Seek(image);
    S.Read(r.Extender.Header, 44);
    S.Seek(64);
    if (std::memcmp(r.Extender.Header, "Adam", 4) == 0) {
      info->SubKind = esExtender;
      info->NewHeaderOffset = image;
      return info;
    }
  }
  // e_lfanew is an offset into the file: a negative one is never below.
  const int64_t lfanew = Le32(r.Mz.Header + 0x3C);
  // An e_lfanew that leaves 512 bytes or less to the end of the file gives way to the end of the
  // DOS image: in a file of 10000 bytes, 0x80 is used but 9600 is not.
  const int64_t offset = lfanew < FileSize - 512 ? lfanew : image;
  // A relocation table that starts below 0x40 lies inside the 64-byte header, the mark of a plain
  // DOS program whose bytes at 0x3C are no offset.
  if (Le16(r.Mz.Header + 0x18) < 0x40 || offset >= FileSize - 512) return info;
  // Set before the signature is known, so it can be nonzero with SubKind esNone; ExeHeaderOffset
  // therefore asks ExeHasInnerHeader first.
  info->NewHeaderOffset = offset;
  uint8_t inner[4] = {};
  S.Seek(offset);
  S.Read(inner, 4);
  std::memcpy(r.Mz.InnerSignature, inner, 2);
  const auto is = [&](char A, char B2) { return inner[0] == A && inner[1] == B2; };
  if (is('N', 'E')) {
    info->SubKind = esNE;
  } else if (is('L', 'E') || is('L', 'X') || is('L', 'C') || (inner[0] == 0x4C && inner[1] == 0x01)) {
    info->SubKind = esLE;
  } else if (is('P', 'E') || is('P', 'X')) {
    // The stream stands at offset + 4, on the Machine word. 0x8664 (x86-64) selects the PE+
    // layout, any other value the PE layout.
    uint8_t machine[2] = {};
    S.Read(machine, 2);
    S.Seek(offset + 4);
    info->SubKind = Le16(machine) == 0x8664 ? esPEPlus : esPE;
  }
  return info;
}

bool ExeHasInnerHeader(const TExeInfo& Info) { return Info.SubKind != esNone; }

int64_t ExeHeaderOffset(const TExeInfo& Info, int64_t, uint8_t Level) {
  if (Level == hlOuter || !ExeHasInnerHeader(Info)) return 0;
  if (Info.SubKind == es3P || Info.SubKind == esExtender) return Info.DosImageSize;
  return Info.NewHeaderOffset;
}

int64_t ExeDosHeaderEnd(const TExeInfo& Info, uint8_t Level) {
  if (Level != hlOuter || Info.Kind != ekDos) return 0;
  // Read from the shared record, so it describes the MZ header loaded last, whichever file Info
  // belongs to.
  return int64_t{Le16(ExeRecords.Mz.Header + 8)} * 16;
}

int64_t ExeDosImageEnd(const TExeInfo& Info, uint8_t Level) {
  if (Level != hlOuter || Info.Kind != ekDos) return 0;
  // Computed anew from the record and so follows an edited header, while Info.DosImageSize keeps
  // the size found at detection.
  return DosImageSizeOf(ExeRecords.Mz.Header);
}

int32_t ExeFixedHeaderSize(const TExeInfo& Info, uint8_t Level) {
  int32_t size = 0;
  HeaderBytes(Info, Level, size);
  return size;
}

bool ExeLevelFits(const TExeInfo& Info, std::span<const uint8_t> Buffer, uint8_t Level) {
  const int32_t size = ExeFixedHeaderSize(Info, Level);
  // Without the test for 0, a level that has no header would fit any buffer.
  return size > 0 && static_cast<std::size_t>(size) <= Buffer.size();
}

// ---- Loading and storing -------------------------------------------------------

void ExeLoadHeader(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level) {
  int32_t size = 0;
  uint8_t* h = HeaderBytes(Info, Level, size);
  if (!h) return;
  auto& r = ExeRecords;
  // Buffer starts at the level's own header, hence offset 0.
  CopyBounded(h, static_cast<std::size_t>(size), Buffer, 0);
  if (Level == hlOuter && Info.Kind == ekElf) {
    // Entries of 32 bytes at e_phoff + i x e_phentsize; a smaller entry
    // size gives none.
    std::memset(r.Elf.Programs, 0, sizeof r.Elf.Programs);
    // e_phentsize is the stride and may exceed 32, in which case only the first 32 bytes of each
    // entry are kept. The record has room for 16 entries.
    const uint32_t entry = Le16(h + 0x2A);
    const uint32_t count = entry < 32 ? 0 : std::min<uint32_t>(16, Le16(h + 0x2C));
    for (uint32_t i = 0; i < count; ++i)
      CopyBounded(r.Elf.Programs[i], 32, Buffer, int64_t{Le32(h + 0x1C)} + int64_t{i} * entry);
    return;
  }
  if (Level == hlOuter) return;
  switch (Info.SubKind) {
    case esLE: {
      // Clears rows of an earlier file, since this one may have fewer objects.
      std::memset(r.Le.Objects, 0, sizeof r.Le.Objects);
      const uint32_t count = std::min<uint32_t>(16, Le32(h + 0x44));
      for (uint32_t i = 0; i < count; ++i)
        CopyBounded(r.Le.Objects[i], 24, Buffer, int64_t{Le32(h + 0x40)} + int64_t{i} * 24);
      break;
    }
    case es3P:
      // Takes the 8-byte row behind the one that the word at 0x18 numbers, in the table after the
      // 64-byte header: 2 gives 3 x 8 + 64 = 88. ExeEntryOffset uses its first dword.
      CopyBounded(r.P3.Extra, 8, Buffer, (int64_t{Le16(h + 0x18)} + 1) * 8 + 64);
      break;
    case esPE:
    case esPEPlus: {
      // Only the section headers that lie whole in the buffer count.
      const int64_t room = std::max<int64_t>(0, static_cast<int64_t>(Buffer.size()) - size) / kSectionSize;
      // A PE header in a 1000-byte buffer leaves 752 bytes, room for 18 rows; a header that claims
      // 20 sections gets 18.
      const auto n = static_cast<int32_t>(std::min<int64_t>(Le16(h + 6), room));
      r.Pe.SectionCount = n;
      // The extra byte keeps Sections from being empty even with no sections, which is how
      // ExeStoreHeader tells that a PE header was loaded.
      r.Pe.Sections.assign(static_cast<std::size_t>(n) * kSectionSize + 1, 0);
      if (n > 0) std::memcpy(r.Pe.Sections.data(), Buffer.data() + size, static_cast<std::size_t>(n) * kSectionSize);
      // Points into the caller's buffer and is valid only as long as that is.
      r.Pe.SectionPlace = Buffer.size() > static_cast<std::size_t>(size) ? Buffer.data() + size : nullptr;
      break;
    }
    default:
      break;
  }
}

void ExeStoreHeader(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level) {
  int32_t size = 0;
  const uint8_t* h = HeaderBytes(Info, Level, size);
  if (!h) return;
  // Writes the whole fixed header, including bytes that no dialog field shows; those are right
  // only if the record was loaded from this same header.
  StoreBounded(Buffer, 0, h, static_cast<std::size_t>(size));
  const auto& pe = ExeRecords.Pe;
  // Puts the rows back where the load found them. The ELF program headers, LE objects and 3P extra
  // row are not written back.
  if (Level == hlInner && IsPe(Info) && !pe.Sections.empty())
    StoreBounded(Buffer, size, pe.Sections.data(), static_cast<std::size_t>(pe.SectionCount) * kSectionSize);
}

// ---- Entry offsets -----------------------------------------------------------------

namespace {

// ELF of class 2: the 64-bit header and its 56-byte program headers, read
// from Buffer by the rule of the 32-bit form.
int64_t Elf64EntryOffset(std::span<const uint8_t> Buffer) {
  if (Buffer.size() < 64) return 0;
  const uint8_t* h = Buffer.data();
  // e_entry, then e_phoff, e_phentsize and e_phnum, at their places in the 64-bit header.
  const uint64_t entry = Le64(h + 0x18);
  const uint64_t phoff = Le64(h + 0x20);
  const uint32_t size = Le16(h + 0x36);
  if (size < 56) return 0;
  const uint32_t count = std::min<uint32_t>(16, Le16(h + 0x38));
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = phoff + uint64_t{i} * size;
    // With phoff inside the buffer the sum cannot have wrapped, and the size test at the top keeps
    // the subtraction above zero. A 1000-byte buffer allows entries up to offset 944.
    if (phoff >= Buffer.size() || at > Buffer.size() - 56) break;
    const uint8_t* p = h + at;
    // Flags of exactly 5, read and execute, mark the code segment; the first one counts. Entry
    // 0x401040 in a segment at address 0x401000 and file offset 0x1000 gives 0x1040.
    if (Le32(p + 4) == 5) return static_cast<int64_t>(entry - Le64(p + 0x10) + Le64(p + 8));
  }
  return 0;
}

}  // namespace

// Needs a PE header loaded by ExeLoadHeader. When no section matches, the result is Rva itself, so
// callers must look at Found.
int64_t PeRvaToOffsetLoaded(uint32_t Rva, bool& Found) {
  const auto& pe = ExeRecords.Pe;
  int64_t result = Rva;
  Found = false;
  for (int32_t i = 0; i < pe.SectionCount; ++i) {
    const uint8_t* s = pe.Sections.data() + i * kSectionSize;
    const uint64_t va = Le32(s + 0x0C);
    // The range is the section's raw size; the equality also accepts the start of a section with
    // no raw data. A section at 0x1000 of raw size 0x200 and file offset 0x400 maps 0x1010 to
    // 0x410.
    if (va == Rva || (va <= Rva && Rva < va + Le32(s + 0x10))) {
      result = int64_t{Rva} - static_cast<int64_t>(va) + Le32(s + 0x14);
      Found = true;
    }
  }
  return result;
}

int64_t ExeEntryOffset(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level) {
  // The ELF record holds the 32-bit form only, so class 2 files are read straight from Buffer.
  if (Level == hlOuter && Info.Kind == ekElf && Buffer.size() > 4 && Buffer[4] == 2) return Elf64EntryOffset(Buffer);
  int32_t size = 0;
  const uint8_t* h = HeaderBytes(Info, Level, size);
  if (!h) return 0;
  // Overwrites the level's header record: values put there by ExeApplyDialog are lost unless
  // ExeStoreHeader has written them to Buffer before.
  ExeLoadHeader(Info, Buffer, Level);
  auto& r = ExeRecords;
  if (Level == hlOuter) {
    // Header size and CS count in 16-byte paragraphs: a header of 2, CS 0x10 and IP 5 give 32 +
    // 256 + 5 = 293.
    if (Info.Kind == ekDos)
      return int64_t{Le16(h + 8)} * 16 + int64_t{Le16(h + 0x16)} * 16 + Le16(h + 0x14);
    const uint32_t count = Le16(h + 0x2A) < 32 ? 0 : std::min<uint32_t>(16, Le16(h + 0x2C));
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* p = r.Elf.Programs[i];
      if (Le32(p + 24) == 5) return int64_t{Le32(h + 0x18)} - Le32(p + 8) + Le32(p + 4);
    }
    return 0;
  }
  switch (Info.SubKind) {
    case esNE: {
      const uint32_t cs = Le16(h + 0x16);
      // Segment numbers start at 1; 0 means no entry point. The segment's 8-byte row begins with
      // its sector number, which the shift turns into a file offset: sector 3 with shift 9 is
      // 1536, plus IP.
      if (cs == 0) return 0;
      const int64_t at = int64_t{Le16(h + 0x22)} + int64_t{cs - 1} * 8;
      if (at + 2 > static_cast<int64_t>(Buffer.size())) return 0;
      const uint32_t shift = Le16(h + 0x32);
      // A 16-bit sector shifted beyond 63 bits is no offset.
      if (shift > 47) return 0;
      return (int64_t{Le16(Buffer.data() + at)} << shift) + Le16(h + 0x14);
    }
    case esPE:
    case esPEPlus: {
      bool found = false;
      const int64_t off = PeRvaToOffsetLoaded(Le32(h + 0x28), found);
      return found ? off : 0;
    }
    case esLE: {
      const uint32_t object = Le32(h + 0x18);
      if (object == 0) return 0;
      // Start of the page data plus EIP; the loop adds the sizes of the objects before the entry's
      // own.
      int64_t result = int64_t{Le32(h + 0x80)} + Le32(h + 0x1C);
      const int64_t page = Le32(h + 0x28);
      // The test of page also guards the remainder below against division by zero. With pages of
      // 0x1000, sizes 0x1800 and 0x200 count as 0x2000 and 0x1000.
      const bool round = Le32(h + 0x2C) != 0 && page != 0;
      // Object numbers start at 1, and only 16 rows are loaded.
      const uint32_t n = std::min<uint32_t>(16, object - 1);
      for (uint32_t i = 0; i < n; ++i) {
        int64_t vsize = Le32(r.Le.Objects[i]);
        if (round && vsize % page != 0) vsize += page - vsize % page;
        result += vsize;
      }
      return result;
    }
    case es3P:
      // Steps over the 64-byte header, the 4-byte rows counted at 0x10 and the 8-byte rows counted
      // at 0x0E; 5 and 3 rows make 20 + 24 + 64 = 108. DosImageSize turns the sum into a file
      // offset.
      return int64_t{Le32(h + 0x14)} + Le32(r.P3.Extra) + int64_t{Le32(h + 0x10)} * 4 + int64_t{Le16(h + 0x0E)} * 8 +
             64 + Info.DosImageSize;
    case esExtender:
      return int64_t{Le32(h + 0x18)} + 44 + Info.DosImageSize;
    default:
      return 0;
  }
}

// ---- Dialog records -------------------------------------------------------------------

void ExeHeaderToDialog(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level) {
  ExeLoadHeader(Info, Buffer, Level);
  int32_t size = 0;
  const uint8_t* h = HeaderBytes(Info, Level, size);
  const TFieldTable t = FieldsOf(Info, Level);
  if (!h || !t.Record) return;
  uint8_t* p = t.Record;
  for (const TField& f : t.Fields) {
    switch (f.Type) {
      case fHex:
        PutText(p, f.Chars, HexDigits(ReadField(h, f), f.Chars));
        break;
      case fDec:
        PutText(p, f.Chars, IntToStr(static_cast<int32_t>(ReadField(h, f))));
        break;
      case fRaw:
        // The text keeps zero bytes and its full length, so an unchanged signature goes back as it
        // came.
        PutText(p, f.Chars, std::string_view(reinterpret_cast<const char*>(h + f.Offset), f.Bytes));
        break;
      default: {
        int64_t v = 0;
        // Loads the header again from the same Buffer, so h still shows the same bytes to the
        // fields that follow.
        if (f.Offset == dEntry) v = ExeEntryOffset(Info, Buffer, Level);
        else if (f.Offset == dHeaderSize) v = ExeDosHeaderEnd(Info, Level);
        else v = ExeDosImageEnd(Info, Level);
        PutText(p, f.Chars, HexDigits(static_cast<uint64_t>(v), f.Chars));
        break;
      }
    }
    p += f.Chars + 1;
  }
  if (Level == hlInner && Info.SubKind == es3P) {
    auto& d = ExeRecords.P3Dialog;
    const uint32_t flags = Le32(h + 0x20);
    // Either of bits 31 and 29 is enough.
    d.Relocatable = ParamSlot::Text(flags & 0xA0000000u ? &kYes : &kNo);
    d.Bits = ParamSlot::Text(flags & 0x4000 ? &k16Bit : &k32Bit);
    d.Table = ParamSlot::Text(flags & 0x80 ? &kLdt : &kGdt);
  }
}

// Changes the raw record only, and there only the bytes that a field covers; ExeStoreHeader has to
// follow for Buffer to change.
void ExeApplyDialog(const TExeInfo& Info, uint8_t Level) {
  int32_t size = 0;
  uint8_t* h = HeaderBytes(Info, Level, size);
  const TFieldTable t = FieldsOf(Info, Level);
  if (!h || !t.Record) return;
  const uint8_t* p = t.Record;
  for (const TField& f : t.Fields) {
    const std::string_view text = GetText(p, f.Chars);
    uint64_t v = 0;
    switch (f.Type) {
      case fHex:
        ParseHexField(text, v);
        WriteField(h, f, v);
        break;
      case fDec:
        ParseDecField(text, v);
        WriteField(h, f, v);
        break;
      case fRaw:
        // Cleared first, so a shortened signature is filled up with zeros.
        std::memset(h + f.Offset, 0, f.Bytes);
        std::memcpy(h + f.Offset, text.data(), std::min<std::size_t>(text.size(), f.Bytes));
        break;
      default:
        break;
    }
    p += f.Chars + 1;
  }
}

int32_t ExeDialogNumber(const TExeInfo& Info, uint8_t Level) {
  if (Level == hlOuter) return Info.Kind == ekDos ? kMzDialog : Info.Kind == ekElf ? kElfDialog : 0;
  if (Info.Kind != ekDos) return 0;
  switch (Info.SubKind) {
    case esNE: return kNeDialog;
    case esLE: return kLeDialog;
    case esPE: return kPeDialog;
    case esPEPlus: return kPePlusDialog;
    case es3P: return k3PDialog;
    case esExtender: return kExtenderDialog;
    default: return 0;
  }
}

void* ExeDialogRecord(const TExeInfo& Info, uint8_t Level) {
  // The dialog needs the whole record with its three parameters, not just the texts that FieldsOf
  // describes.
  if (Level == hlInner && Info.Kind == ekDos && Info.SubKind == es3P) return &ExeRecords.P3Dialog;
  return FieldsOf(Info, Level).Record;
}

namespace {
// Text lengths differ, so the place is found by adding up the fields before it: field 3 of the MZ
// record starts at 3 + 5 = 8. Chars is set only when a field is found.
uint8_t* FieldAt(const TExeInfo& Info, uint8_t Level, int32_t Number, int32_t& Chars) {
  const TFieldTable t = FieldsOf(Info, Level);
  if (!t.Record || Number < 1 || Number > static_cast<int32_t>(t.Fields.size())) return nullptr;
  uint8_t* p = t.Record;
  for (int32_t i = 1; i < Number; ++i) p += t.Fields[static_cast<std::size_t>(i - 1)].Chars + 1;
  Chars = t.Fields[static_cast<std::size_t>(Number - 1)].Chars;
  return p;
}
}  // namespace

String ExeDialogField(const TExeInfo& Info, uint8_t Level, int32_t Number) {
  int32_t chars = 0;
  const uint8_t* p = FieldAt(Info, Level, Number, chars);
  return p ? String(GetText(p, chars)) : String();
}

// A text longer than the field is cut, an unknown Number is ignored, and the raw header stays as
// it is until ExeApplyDialog.
void SetExeDialogField(const TExeInfo& Info, uint8_t Level, int32_t Number, std::string_view Text) {
  int32_t chars = 0;
  if (uint8_t* p = FieldAt(Info, Level, Number, chars)) PutText(p, chars, Text);
}

uint32_t ExeHeaderDialog(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level) {
  ExeHeaderToDialog(Info, Buffer, Level);
  const int32_t number = ExeDialogNumber(Info, Level);
  if (number == 0) return 10;
  // Nothing is applied here: after the dialog the caller decides by the returned command whether
  // to call ExeApplyDialog and ExeStoreHeader.
  return ExecResourceDialog(number, ExeDialogRecord(Info, Level));
}

}  // namespace qor::viewers
