// The table reader: one database table file opened read-only (dBASE and its
// kin, Paradox, separated text; MXL recognised), its header and field
// descriptors, positioned access to its records, and the display texts of
// stored values (docs/viewers.md).
//
// Tables are outside input: every count, size and offset taken from a
// header is checked against the file before it is used. A record count
// larger than the file holds is cut to the records that are there (the
// header's own number stays in StoredRecordCount); a field that runs past
// the record is marked Outside and shown blank.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/strtypes.h"

namespace qor {

class TBufFileStream;
class TStream;

enum : uint8_t { tkDbase = 0, tkText = 1, tkMxl = 2, tkParadox = 3 };

// The texts of the reader.
enum : int32_t {
  kTextMemoMissing = 114,
  kTextUnknown = 486,
  kTextTableDamaged = 975,  // sizes in the header that cannot describe records
  kTextRecordSizeWarning = 1088,
};

// "DBFDefaults" (Viewer Defaults): the bits the table viewer reads.
enum : uint16_t {
  dbfHonourQuotes = 1,
  dbfAllowDelete = 2,
  dbfConfirmDelete = 4,
  dbfMarkCurrent = 8,
  dbfPartialColumn = 16,
  dbfNoColumnLines = 32,
};

struct TTableField {
  ShortStr<30> Name;
  char TypeChar = 0;
  int32_t DisplayWidth = 0;
  int32_t Length = 0;  // capped at 255
  int32_t Decimals = 0;
  int32_t Offset = 0;
  // The bytes the field takes in the record (Length before the cap).
  int32_t FullLength = 0;
  // The field runs past the record: shown blank, never read.
  bool Outside = false;
};

// The CSV separator (";" at the start) and the kind of the table opened
// last (the structure dialog's field list reads it).
inline char CsvSeparator = ';';
inline uint8_t LastTableKind = tkDbase;

class TTableReader {
 public:
  static constexpr int32_t kBufferSize = 16384;
  static constexpr int32_t kMaxRead = 65520;
  static constexpr int32_t kMaxCsvColumns = 4096;

  uint8_t WriteState = 0;  // 0 not reopened, 1 reopening failed, 2 read-write
  String FileName;
  TBufFileStream* Stream = nullptr;
  int32_t Version = 0;
  int32_t RecordCount = 0;
  // The record count the header names (the files may hold fewer).
  int64_t StoredRecordCount = 0;
  uint16_t HeaderSize = 0;
  uint16_t RecordSize = 0;
  int32_t CodePage = 0;
  uint8_t SortOrder = 0;
  uint8_t HeaderBuffer[32] = {};
  // dBASE 7: the language driver name and 4 reserved bytes.
  uint8_t HeaderExtra[36] = {};
  uint8_t DescriptorSize = 32;
  int16_t FieldCount = 0;
  int32_t CurrentRecord = 0;
  std::vector<TTableField> Fields;
  // Text tables: the current line, its offset in the file and its length
  // (the grid notes them while drawing; the field contents dialog reads
  // them). 64-bit, since a text table may be larger than 64 KB.
  std::string CsvLine;
  int64_t CsvLineOffset = 0;
  int64_t CsvLineLength = 0;
  std::vector<uint8_t> ColumnWidths;  // from index 1
  uint8_t Kind = tkDbase;
  uint8_t FileType = 0;
  uint8_t ParadoxHeader[88] = {};
  uint8_t FileVersionId = 0;
  uint8_t BlockSizeKB = 0;
  uint16_t FileBlocks = 0;
  int64_t FileSize = 0;

  // Opens and reads FileName; nullptr when it cannot be opened, a field
  // name is empty, a descriptor cannot be read, the sizes are damaged
  // (text 975) or the user cancels after the record-size warning.
  static std::unique_ptr<TTableReader> Open(std::string_view AFileName);
  ~TTableReader();
  TTableReader(const TTableReader&) = delete;
  TTableReader& operator=(const TTableReader&) = delete;

  // (Re)opens the stream on FileName in Mode (stOpenRead or stOpen); false
  // when it is not usable.
  bool OpenStream(uint16_t Mode);
  void SeekRecord(int32_t N);
  // Reads Count records (at most the records left, at most 65520 bytes);
  // answers the bytes read and moves CurrentRecord on by Count.
  int32_t ReadRecords(void* Buffer, int32_t Count);
  const TTableField& Field(int32_t I) const { return Fields[static_cast<std::size_t>(I)]; }
  // The file position of record N (the Paradox block rule for Paradox).
  int64_t RecordPos(int32_t N) const;
  // Paradox: records per block (0 for other kinds).
  int32_t RecordsPerBlock() const;

 private:
  TTableReader() = default;
  bool OpenDbase();
  bool OpenParadox();
  bool OpenText();
  bool AddDbaseField(const uint8_t* Desc, int32_t& RunningOffset);
};

// Every line of a text file with the offset of its first byte; CR LF, LF
// and CR end lines, a last line without an end counts. Each answers false
// to stop.
void ForEachTextLine(TStream& S, const std::function<bool(std::string_view Line, int64_t Offset)>& Each);

// The Index-th field (from 1) of a CSV line; a single blank when empty.
std::string CsvFieldText(int32_t Index, std::string_view Line);
// Every field of the line, as CsvFieldText splits it.
void SplitCsvLine(std::string_view Line, char Separator, bool Quotes, std::vector<std::string_view>& Out);
// The fields a line counts for the table's field count.
int32_t CsvFieldCount(std::string_view Line, char Separator, bool Quotes);

String FieldTypeName(char TypeChar, uint8_t Kind);
String TableTypeName(int32_t Version, uint8_t Kind = tkDbase);
String ParadoxVersionName(uint8_t FileVersionId);
char ParadoxTypeLetter(uint8_t TypeCode);
int32_t ParadoxFieldSize(int32_t Size, char TypeChar);

// The display text of one dBASE-family field of Record (RecordSize bytes).
void FormatTableValue(const TTableReader& Reader, const TTableField& Field, const uint8_t* Record,
                      std::string& Text);
// The Paradox display text of one field.
void FormatParadoxValue(const TTableField& Field, const uint8_t* Record, std::string& Text);
// What the grid shows in a cell of a dBASE or Paradox table (the memo
// markers included); EmptyMemo tells an empty memo's marker.
void TableCellText(const TTableReader& Reader, const TTableField& Field, const uint8_t* Record, std::string& Text,
                   bool& EmptyMemo);

// Date parts laid out by "DateFmt" with separator Sep (0: none).
std::string LayoutDate(int32_t Year, int32_t Month, int32_t Day, char Sep);
// The day number of a timestamp (2415021 is 1 January 1900) as a date.
bool JulianToDate(int64_t Day, int32_t& Year, int32_t& Month, int32_t& Day1);
int64_t DateToJulian(int32_t Year, int32_t Month, int32_t Day);

// Where a memo's bytes lie: the memo file, its start and length. False
// with nothing to show (block 0); Missing when no memo file opens or the
// block lies past it (text 114).
struct TMemoPlace {
  String FileName;
  int64_t Start = 0;
  int64_t Length = 0;
};
bool FindMemo(const TTableReader& Reader, const TTableField& Field, const uint8_t* Record, TMemoPlace& Place,
              bool& Missing);
// The memo block number a field holds.
int64_t MemoBlockNumber(const TTableReader& Reader, const TTableField& Field, const uint8_t* Record);

}  // namespace qor
