// The executable header report's readers: which executable a file is (an
// MZ family file with its inner NE, LE/LX, PE, PE+ or DOS-extender header,
// or an ELF file), the header records of every format, their dialog
// records, and the file offsets the headers point to.
//
// A file's headers are outside input: every copy from the caller's buffer
// is bounded by the bytes it really holds (what lies outside stays zero),
// entry offsets are summed in 64 bits, and a level whose fixed header does
// not fit the buffer is not offered (ExeLevelFits).
//
// State: one header record per format and one dialog record per format,
// shared by every viewer (ExeRecords); a report loads them from its buffer
// and the records live until the next load. ResetExeRecords puts them back.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/objects.h"
#include "core/strtypes.h"
#include "ui/controls/labels.h"

namespace qor {
class TStream;
}

namespace qor::viewers {

// TExeInfo::Kind
enum : int32_t { ekDos = 1, ekElf = 2 };
// TExeInfo::SubKind
enum : int32_t {
  esNone = 0,
  esNE = 3,
  esLE = 4,
  esPE = 5,
  esPEPlus = 6,
  es3P = 7,        // the extender image signed "3P"
  esExtender = 8,  // the extender image signed "Adam"
};

// Header levels: the outer header at offset 0 (MZ or ELF), the inner one.
enum : uint8_t { hlOuter = 0, hlInner = 1 };

// What a viewer learns of its file once, when it opens it; the viewer owns
// it (DetectExeFormat makes it).
class TExeInfo : public TBaseObject {
 public:
  int32_t Kind = 0;
  int32_t SubKind = esNone;
  // Where the inner header starts; the size of the DOS image.
  int64_t NewHeaderOffset = 0;
  int64_t DosImageSize = 0;
};

// ---- Header records ------------------------------------------------------

#pragma pack(push, 1)
struct TMzRecord {
  uint8_t Header[64] = {};
  // The first two bytes of the inner header's signature.
  char InnerSignature[2] = {};
};
static_assert(sizeof(TMzRecord) == 66);

struct TNeRecord {
  uint8_t Header[64] = {};
};

struct TLeRecord {
  uint8_t Header[176] = {};
  uint8_t Objects[16][24] = {};
};
static_assert(sizeof(TLeRecord) == 176 + 16 * 24);

struct TElfRecord {
  uint8_t Header[52] = {};
  uint8_t Programs[16][32] = {};
};
static_assert(sizeof(TElfRecord) == 52 + 16 * 32);

struct T3PRecord {
  uint8_t Header[64] = {};
  uint8_t Extra[8] = {};
};
static_assert(sizeof(T3PRecord) == 72);

struct TExtenderRecord {
  uint8_t Header[44] = {};
};
#pragma pack(pop)

// PE (248 bytes from the signature) and PE+ (264): the fixed headers, the
// copy of the section table that follows them in the buffer, and where
// that table lies in the buffer it was loaded from.
struct TPeRecord {
  uint8_t Header[264] = {};
  // The section headers that lie whole inside the buffer (at most the
  // header's NumberOfSections); the copy holds them and one byte more.
  int32_t SectionCount = 0;
  std::vector<uint8_t> Sections;
  uint8_t* SectionPlace = nullptr;
};

// ---- Dialog records --------------------------------------------------------

#pragma pack(push, 1)
// Dialog 115.
struct TMzDialogRec {
  ShortStr<2> Signature;
  // e_cblp ... e_csum, then e_cs before e_ip, e_lfarlc, e_ovno.
  ShortStr<4> Words[13];
  ShortStr<8> NewHeader;
  // Display: the DOS entry offset, the header size, the DOS image size.
  ShortStr<8> EntryOffset;
  ShortStr<8> HeaderSize;
  ShortStr<8> ImageSize;
};
static_assert(sizeof(TMzDialogRec) == 104);

// Dialog 118: 33 fields in their order of the dialog (ExeDialogFields).
struct TNeDialogRec {
  uint8_t Fields[159];
};
static_assert(sizeof(TNeDialogRec) == 159);

// Dialogs 116 and 121.
struct TPeDialogRec {
  uint8_t Fields[274];
};
static_assert(sizeof(TPeDialogRec) == 274);
struct TPePlusDialogRec {
  uint8_t Fields[305];
};
static_assert(sizeof(TPePlusDialogRec) == 305);

// Dialog 117.
struct TLeDialogRec {
  uint8_t Fields[397];
};
static_assert(sizeof(TLeDialogRec) == 397);

// Dialog 119.
struct TElfDialogRec {
  uint8_t Fields[113];
};
static_assert(sizeof(TElfDialogRec) == 113);

// Dialog 120: 13 number fields, then the three fixed texts as parameters.
struct T3PDialogRec {
  uint8_t Fields[95];
  ParamSlot Relocatable;  // "Yes" or "No"
  ParamSlot Bits;         // "16bit" or "32bit"
  ParamSlot Table;        // "LDT" or "GDT"
};
static_assert(sizeof(T3PDialogRec) == 95 + 3 * 8);

// Dialog 122.
struct TExtenderDialogRec {
  uint8_t Fields[96];
};
static_assert(sizeof(TExtenderDialogRec) == 96);
#pragma pack(pop)

// The dialogs of the header formats.
enum : int32_t {
  kMzDialog = 115,
  kPeDialog = 116,
  kLeDialog = 117,
  kNeDialog = 118,
  kElfDialog = 119,
  k3PDialog = 120,
  kPePlusDialog = 121,
  kExtenderDialog = 122,
};

// Text of a report that cannot show the inner header: it does not fit the
// bytes read.
inline constexpr int32_t kExeDamagedHeaderText = 1125;

struct TExeRecords {
  TMzRecord Mz;
  TNeRecord Ne;
  TPeRecord Pe;  // PE and PE+
  TLeRecord Le;
  TElfRecord Elf;
  T3PRecord P3;
  TExtenderRecord Extender;

  TMzDialogRec MzDialog{};
  TNeDialogRec NeDialog{};
  TPeDialogRec PeDialog{};
  TPePlusDialogRec PePlusDialog{};
  TLeDialogRec LeDialog{};
  TElfDialogRec ElfDialog{};
  T3PDialogRec P3Dialog{};
  TExtenderDialogRec ExtenderDialog{};
  // Set while a report runs: a second one is refused.
  bool ReportOpen = false;
};
extern TExeRecords ExeRecords;
void ResetExeRecords();

// ---- Operations --------------------------------------------------------------

// The file's executable kind; nil for a file shorter than 64 bytes or one
// without an MZ ("ZM", "WG") or ELF signature. Reads S from offset 0; the
// caller resets S's error state afterwards.
TExeInfo* DetectExeFormat(TStream& S, int64_t FileSize);
bool ExeHasInnerHeader(const TExeInfo& Info);
// Level 0: 0; level 1: the inner header's offset, 0 without one.
int64_t ExeHeaderOffset(const TExeInfo& Info, int64_t FileSize, uint8_t Level);
// Level 0 of an MZ file: e_cparhdr x 16 and the DOS image size (never
// negative); 0 otherwise.
int64_t ExeDosHeaderEnd(const TExeInfo& Info, uint8_t Level);
int64_t ExeDosImageEnd(const TExeInfo& Info, uint8_t Level);
// The bytes of the level's fixed header (0 for an inner level that the
// file does not have).
int32_t ExeFixedHeaderSize(const TExeInfo& Info, uint8_t Level);
// The level has a header and its fixed part lies whole in Buffer.
bool ExeLevelFits(const TExeInfo& Info, std::span<const uint8_t> Buffer, uint8_t Level);
// The file offset of the entry point that the level's header (loaded from
// Buffer, the bytes from the level's header offset on) gives; 0 when none.
int64_t ExeEntryOffset(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level);

// Fills the level's header record from Buffer.
void ExeLoadHeader(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level);
// ExeLoadHeader, then the level's dialog record.
void ExeHeaderToDialog(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level);
// ExeHeaderToDialog and the level's dialog on its record: the command that
// ended it; 10 when the level has no dialog.
uint32_t ExeHeaderDialog(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level);
// The dialog record back into the header record: numbers as hexadecimal
// (a sign allowed; an invalid text stores 0), signatures as raw bytes.
void ExeApplyDialog(const TExeInfo& Info, uint8_t Level);
// The header record (and the PE section table copy) back into Buffer, as
// far as Buffer reaches.
void ExeStoreHeader(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level);

// The dialog number and record of a level (0 and nil when none).
int32_t ExeDialogNumber(const TExeInfo& Info, uint8_t Level);
void* ExeDialogRecord(const TExeInfo& Info, uint8_t Level);
// The text of field Number (1-based) of the level's dialog record, as the
// dialog shows it; empty for a number the record does not have.
String ExeDialogField(const TExeInfo& Info, uint8_t Level, int32_t Number);
// Puts Text into field Number of the level's dialog record.
void SetExeDialogField(const TExeInfo& Info, uint8_t Level, int32_t Number, std::string_view Text);

// The loaded PE header: its sections map Rva into the file (the last
// section that holds or starts at it wins); Found says whether one did.
int64_t PeRvaToOffsetLoaded(uint32_t Rva, bool& Found);

// A hexadecimal number as the dialogs read it back: leading blanks, an
// optional sign, hexadecimal digits up to the end; false (and 0) for
// anything else or more than 64 bits of digits.
bool ParseHexField(std::string_view S, uint64_t& Value);

// Little-endian reads of a record's bytes.
inline uint32_t Le16(const uint8_t* P) { return static_cast<uint32_t>(P[0] | (P[1] << 8)); }
inline uint32_t Le32(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) | (static_cast<uint32_t>(P[2]) << 16) |
         (static_cast<uint32_t>(P[3]) << 24);
}
inline uint64_t Le64(const uint8_t* P) { return Le32(P) | (static_cast<uint64_t>(Le32(P + 4)) << 32); }

}  // namespace qor::viewers
