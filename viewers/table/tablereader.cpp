/*
 * Opens dBASE, Paradox, MXL and separated text tables and turns their raw records into display
 * text. TTableReader::Open picks the kind by extension; for the first two an opener parses the
 * header into Fields, the record size and a record count held down to what the file can contain. A
 * caller then positions with SeekRecord, takes raw bytes from ReadRecords and hands a record with
 * one field to TableCellText, which chooses the formatter. Text tables have no fixed records and
 * go through ForEachTextLine and SplitCsvLine instead. FindMemo follows a memo field into its
 * companion file. Separators, date order and quote handling come from shared settings read at the
 * time of each call.
 */
#include "viewers/table/tablereader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/numfmt.h"
#include "core/objects.h"
#include "core/pathnames.h"
#include "core/streams.h"
#include "core/strings.h"
#include "shell/config/config.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of P matters: 34h 12h
// gives 1234h.
uint16_t Le16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }
uint32_t Le32(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) | (static_cast<uint32_t>(P[2]) << 16) |
         (static_cast<uint32_t>(P[3]) << 24);
}
// High byte first, as Paradox integers, dBASE version 4 integers and .FPT memo headers are read
// here.
uint32_t Be32(const uint8_t* P) {
  return (static_cast<uint32_t>(P[0]) << 24) | (static_cast<uint32_t>(P[1]) << 16) |
         (static_cast<uint32_t>(P[2]) << 8) | static_cast<uint32_t>(P[3]);
}

// The least width of a field's name by its type, padded with FFh.
int32_t DbaseNameWidth(char T) {
  // Several widths match the formatted value: 10 for a date with separators, 19 for date, blank
  // and hh:mm:ss, 11 and 21 for the right-aligned numbers.
  switch (T) {
    case 'I': case 'O': return T == 'I' ? 11 : 21;
    case 'T': case '@': return 19;
    case 'Y': case 'B': return 21;
    case 'D': return 10;
    default: return 0;
  }
}
int32_t ParadoxNameWidth(char T) {
  switch (T) {
    case 'N': case '$': return 21;
    case '@': return 19;
    case 'I': case 'D': return 10;
    case 'B': case 'F': return 8;
    case 'O': case 'G': return 7;
    case 'M': case 'S': return 6;
    case 'L': return 5;
    default: return 0;
  }
}

// Stops at 30, the capacity of the name; a name that is already wide enough stays as it is.
void PadName(ShortStr<30>& Name, int32_t Width) {
  while (static_cast<int32_t>(Name.size()) < Width && Name.size() < 30) Name += '\xFF';
}

// The widest a text table's column may grow.
int32_t CsvWidthLimit() {
  // Without a desktop the width is that of an 80-column screen less 4. The cap of 255 is needed
  // because ColumnWidths keeps each width in one byte.
  const int32_t w = Framework.Desktop ? Framework.Desktop->Size.X - 4 : 76;
  return std::clamp(w, 1, 255);
}

// Longer text is left whole, never cut.
void RightAlign(std::string& S, std::size_t Width) {
  if (S.size() < Width) S.insert(0, Width - S.size(), ' ');
}

// A result of 0 means that no separator is written. The dBASE and timestamp paths accept that when
// DateSep is empty; Paradox dates ask for '-' instead.
char DateSepChar(bool AlwaysSeparate) {
  if (DateSep.empty()) return AlwaysSeparate ? '-' : 0;
  return DateSep[0] ? DateSep[0] : '-';
}
char TimeSepChar() { return TimeSep.empty() || !TimeSep[0] ? ':' : TimeSep[0]; }

// The clamp keeps the result at exactly two characters, so 120 gives "99" and a negative value
// "00".
std::string TwoDigits(int32_t V) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", std::clamp(V, 0, 99));
  return b;
}

// "D" parts in stored order (year 4, month 2, day 2) laid out.
std::string LayoutDateParts(std::string_view Y, std::string_view M, std::string_view D, char Sep) {
  std::string_view a, b, c;
  // The parts are text and not numbers, so blanks can be laid out too, as for an empty Paradox
  // date. With format 1 and '/', the parts 2024, 03 and 15 give 15/03/2024.
  switch (DateFmt) {
    case 0: a = M, b = D, c = Y; break;
    case 1: a = D, b = M, c = Y; break;
    case 2: a = Y, b = M, c = D; break;
    default: a = Y, b = D, c = M; break;
  }
  std::string s(a);
  if (Sep) s += Sep;
  s += b;
  if (Sep) s += Sep;
  s += c;
  return s;
}

// Milliseconds since midnight, with fractions dropped: 45296000 is 45296 seconds, which gives 12,
// 34 and 56.
std::string TimeText(int64_t Ms, bool Seconds = true) {
  const int64_t s = Ms / 1000;
  std::string t = TwoDigits(static_cast<int32_t>(s / 3600)) + TimeSepChar() + TwoDigits(static_cast<int32_t>(s / 60 % 60));
  if (Seconds) t += TimeSepChar() + TwoDigits(static_cast<int32_t>(s % 60));
  return t;
}

// Eight bytes: a Julian day, then milliseconds, each low byte first. A half that is out of range
// is left out, so a time of 0 shows the date alone and two bad halves give an empty text.
std::string TimestampText(const uint8_t* P) {
  const auto day = static_cast<int32_t>(Le32(P));
  const auto ms = static_cast<int32_t>(Le32(P + 4));
  std::string s;
  int32_t y = 0, m = 0, d = 0;
  if (day >= 2415021 && day <= 2490367 && JulianToDate(day, y, m, d)) s = LayoutDate(y, m, d, DateSepChar(false));
  if (ms >= 1 && ms <= 86399000) {
    if (!s.empty()) s += ' ';
    s += TimeText(ms);
  }
  return s;
}

std::string HexBytes(const uint8_t* P, int32_t N) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (int32_t i = 0; i < N; ++i) {
    s += kHex[P[i] >> 4];
    s += kHex[P[i] & 15];
  }
  return s;
}

}  // namespace

// ---- Dates ------------------------------------------------------------------

bool JulianToDate(int64_t Day, int32_t& Year, int32_t& Month, int32_t& Day1) {
  // Day 2415021 is 1 January 1900, the earliest date taken; for anything below it the three
  // outputs stay untouched.
  if (Day < 2415021) return false;
  int64_t left = Day - 2415021;
  Year = 1900;
  // Takes off whole years, then whole months. Day 2451545 leaves 36524, which is exactly the 100
  // years from 1900 with their 24 leap days, so it ends at 1 January 2000.
  while (left >= (IsLeapYear(Year) ? 366 : 365)) {
    left -= IsLeapYear(Year) ? 366 : 365;
    ++Year;
  }
  Month = 1;
  while (left >= DaysInMonth(Year, Month)) left -= DaysInMonth(Year, Month++);
  Day1 = static_cast<int32_t>(left) + 1;
  return true;
}

// The reverse of JulianToDate, but it also counts back before 1900. 1 January 2000 gives 2415020 +
// 36524 + 1 = 2451545. Month and Day are not checked.
int64_t DateToJulian(int32_t Year, int32_t Month, int32_t Day) {
  int64_t n = 2415020;  // the day before 1 January 1900
  for (int32_t y = 1900; y < Year; ++y) n += IsLeapYear(y) ? 366 : 365;
  for (int32_t y = Year; y < 1900; ++y) n -= IsLeapYear(y) ? 366 : 365;
  for (int32_t m = 1; m < Month; ++m) n += DaysInMonth(Year, m);
  return n + Day;
}

std::string LayoutDate(int32_t Year, int32_t Month, int32_t Day, char Sep) {
  char y[8];
  // The clamp holds the year to four digits, which keeps it inside the buffer.
  std::snprintf(y, sizeof y, "%04d", std::clamp(Year, 0, 9999));
  return LayoutDateParts(y, TwoDigits(Month), TwoDigits(Day), Sep);
}

// ---- Names ------------------------------------------------------------------

String FieldTypeName(char T, uint8_t Kind) {
  // The same letter means different types in different kinds of table, 'B' for one, so Kind has to
  // be settled before the letter is looked at.
  auto text = [](int32_t N) { return GetString(N); };
  if (Kind == tkText) return String(" CSV (Text)");
  if (Kind == tkMxl) return String(" MXL (" + text(kTextUnknown).str() + ")");
  if (Kind == tkParadox) {
    switch (T) {
      case 'A': return String("String");
      case 'D': return String("Date");
      case 'S': return String("SmallInt");
      case 'I': return String("Integer");
      case '$': return String("Currency");
      case 'N': return String("Float");
      case 'L': return String("Boolean");
      case 'M': return String("Memo");
      case 'B': return String("VarBytes");
      case 'F': return String("FmtMemo");
      case 'O': return String("ParadoxOLE");
      case 'G': return String("Graphic");
      case 'T': return String("Time");
      case '@': return String("DateTime");
      case '+': return String("AutoInc");
      case '#': return String("BCD");
      case 'Y': return String("Bytes");
      default: return text(kTextUnknown);
    }
  }
  if (Kind != tkDbase) return String("#" + text(kTextUnknown).str() + " TableType");
  // A letter's place here is added to 963 to find its text, so 'C' takes 963 and 'D', at place 6,
  // takes 969. The order must stay in step with the string resources.
  static constexpr std::string_view kLetters = "CGITYBDFLMNP";
  if (const auto p = kLetters.find(T); p != std::string_view::npos && T) return text(963 + static_cast<int32_t>(p));
  switch (T) {
    case 'E': return String("!! Unknown !!");
    case 'O': return String("Size");
    case 'Q': return String("Binary");
    case 'V': return String("VarChar");
    case '@': return String("TimeStamp");
    case '+': return String("AutoIncrement");
    case '2': return String("Short int");
    case '4': return String("Long int");
    case '8': return String("Double");
    default: return text(kTextUnknown);
  }
}

String TableTypeName(int32_t Version, uint8_t Kind) {
  if (Kind == tkText) return String("CSV file");
  if (Kind == tkMxl) return String("MXL file");
  if (Kind == tkParadox) {
    static constexpr std::string_view kParadox[] = {
        "~This is an indexed .DB data file~",
        "~This is a primary index .PX file~",
        "~This is a non-indexed .DB data file~",
        "~This is a non-incrementing secondary index .Xnn file~",
        "~This is a secondary index .Ynn file (inc or non-inc)~",
        "~ThiS is an incrementing secondary index .Xnn file~",
        "~ThIs is a non-incrementing secondary index .XGn file~",
        "~This is a secondary index .YGn file (inc or non inc)~",
        "~This is an incrementing secondary index .XGn file~",
    };
    // The file type byte is used directly as the index, so the range check has to match the nine
    // entries.
    if (Version >= 0 && Version <= 8) return String(kParadox[Version]);
    return GetString(kTextUnknown);
  }
  if (Kind != tkDbase) return GetString(kTextUnknown);
  // OpenDbase sets Version to 0 for a 02h file and keeps 02h in FileType alone, so the first case
  // needs the FileType value.
  switch (Version) {
    case 0x02: return String("~FoxBase/ dBASE II~");
    case 0x03: return String("~FoxBASE+/dBASE III/Clipper~");
    case 0x04: return String("~Visual dBase 7~");
    case 0x05: return String("~dBaseV , FoxPro~");
    case 0x30: return String("~Visual FoxPro 3..7~");
    case 0x31: return String("~Visual FoxPro 8 autoincrement enabled~");
    case 0x32: return String("~Visual FoxPro 9~");
    case 0x43: return String("~FlagShip + MEMO var.size (.dbv)~");
    case 0x63: return String("~dBASE IV SQL system file~");
    case 0x83: return String("~FoxBASE+/Clipper/dBASE III PLUS + MEMO (.dbt)~");
    case 0x8B: return String("~dBASE IV + MEMO (.dbt) , dBaseV~");
    case 0x8E: return String("~dBase IV with SQL , dBaseV~");
    case 0xB3: return String("~FlagShip + MEMO (.dbv .dbt)");
    case 0xCB: return String("~dBASE IV SQL table file + MEMO~");
    case 0xF5: return String("~FoxPro 2.x + MEMO (.fmp)~");
    case 0xFB: return String("~FoxBase~");
    default: return GetString(kTextUnknown);
  }
}

String ParadoxVersionName(uint8_t Id) {
  if (Id == 3) return String("Version 3.0");
  if (Id == 4) return String("Version 3.5");
  if (Id >= 5 && Id <= 9) return String("Version 4.x");
  if (Id == 10 || Id == 11) return String("Version 5.x");
  if (Id == 12) return String("Version 7.x");
  return GetString(kTextUnknown);
}

// The rest of the Paradox code switches on these letters and not on the stored codes. An unknown
// code becomes '?', which FormatParadoxValue shows as raw bytes.
char ParadoxTypeLetter(uint8_t Code) {
  switch (Code) {
    case 1: return 'A';
    case 2: return 'D';
    case 3: return 'S';
    case 4: return 'I';
    case 5: return '$';
    case 6: return 'N';
    case 9: return 'L';
    case 12: return 'M';
    case 13: return 'B';
    case 14: return 'F';
    case 15: return 'O';
    case 16: return 'G';
    case 20: return 'T';
    case 21: return '@';
    case 22: return '+';
    case 23: return '#';
    case 24: return 'Y';
    default: return '?';
  }
}

// Types of fixed size ignore the stored size. The memo-like types give the size less 10, so 30
// becomes 20, while a size below 10 gives 10.
int32_t ParadoxFieldSize(int32_t Size, char T) {
  switch (T) {
    case 'D': case 'I': case 'T': case '+': return 4;
    case 'S': return 2;
    case '$': case 'N': case '@': return 8;
    case 'L': return 1;
    case '#': return 17;
    case 'M': case 'B': case 'F': case 'O': case 'G': return Size < 10 ? 10 : Size - 10;
    default: return Size;
  }
}

// ---- CSV lines --------------------------------------------------------------

void SplitCsvLine(std::string_view Line, char Sep, bool Quotes, std::vector<std::string_view>& Out) {
  // The parts point into Line and hold no copies, so they last only as long as its buffer. Quotes
  // stay in the parts, and an empty line gives one empty part.
  Out.clear();
  std::size_t lastQuote = std::string_view::npos;
  if (Quotes) {
    // With an odd number of quotes the last one has no partner and is taken as plain text;
    // otherwise it would swallow the separators after it. With commas, a,"b,c splits into a then
    // "b then c.
    const auto n = std::count(Line.begin(), Line.end(), '"');
    if (n % 2) lastQuote = Line.rfind('"');
  }
  bool inside = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < Line.size(); ++i) {
    const char c = Line[i];
    // A doubled quote switches the state twice and so leaves it as it was.
    if (Quotes && c == '"' && i != lastQuote) {
      inside = !inside;
    } else if (c == Sep && !inside) {
      Out.push_back(Line.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest after the last separator is added even when empty: "a,b," gives three parts here,
  // while CsvFieldCount counts two.
  Out.push_back(Line.substr(start));
}

std::string CsvFieldText(int32_t Index, std::string_view Line) {
  std::vector<std::string_view> f;
  SplitCsvLine(Line, CsvSeparator, (ViewerDefaults.DBFDefaults & dbfHonourQuotes) != 0, f);
  // Index counts from 1. An index out of range and an empty part both give a single blank, so the
  // result is never empty.
  if (Index < 1 || Index > static_cast<int32_t>(f.size()) || f[static_cast<std::size_t>(Index - 1)].empty())
    return " ";
  return std::string(f[static_cast<std::size_t>(Index - 1)]);
}

int32_t CsvFieldCount(std::string_view Line, char Sep, bool Quotes) {
  // A line of at most one character counts as having no fields.
  if (Line.size() <= 1) return 0;
  int32_t n = 0;
  bool inside = false;
  std::size_t lastQuote = std::string_view::npos;
  for (std::size_t i = 0; i < Line.size(); ++i) {
    if (Quotes && Line[i] == '"') {
      inside = !inside;
      lastQuote = i;
    } else if (Line[i] == Sep && !inside) {
      ++n;
    }
  }
  // The line ended inside quotes, so the separators after the last quote were skipped and are
  // added now. For a,"b,c that is 1 + 1, plus 1 for the final field, or 3, in step with
  // SplitCsvLine.
  if (inside) {
    n += static_cast<int32_t>(std::count(Line.begin() + static_cast<std::ptrdiff_t>(lastQuote), Line.end(), Sep));
    ++n;
  } else if (Line.back() != Sep) {
    ++n;
  }
  return n;
}

// ---- The reader -------------------------------------------------------------

TTableReader::~TTableReader() { FreeAndClear(Stream); }

// Frees the old stream first, so it also serves to open the file again in another mode. After a
// failure Stream still holds the failed object, which the next call or the destructor frees.
bool TTableReader::OpenStream(uint16_t Mode) {
  FreeAndClear(Stream);
  Stream = new TBufFileStream(FileName.view(), Mode, kBufferSize);
  if (Stream->Status != stOk) return false;
  FileSize = Stream->GetSize();
  return true;
}

// Returns null when the file cannot be opened or its header is refused; the half-built reader is
// freed with its stream.
std::unique_ptr<TTableReader> TTableReader::Open(std::string_view AFileName) {
  std::unique_ptr<TTableReader> r(new TTableReader);
  r->FileName = AFileName;
  const String ext = UpStr(GetExtWithDot(AFileName).view());
  const std::string_view e = ext.view();
  // Any extension not named here is read as dBASE.
  r->Kind = (e == ".CSV" || e == ".SPR" || e == ".REP") ? tkText : e == ".MXL" ? tkMxl : e == ".DB" ? tkParadox : tkDbase;
  LastTableKind = r->Kind;
  if (!r->OpenStream(stOpenRead)) return nullptr;
  bool ok = true;
  switch (r->Kind) {
    case tkDbase: ok = r->OpenDbase(); break;
    case tkParadox: ok = r->OpenParadox(); break;
    case tkText: ok = r->OpenText(); break;
    default: break;
  }
  if (!ok) return nullptr;
  r->FieldCount = static_cast<int16_t>(r->Fields.size());
  // An MXL file has no opener and so no fields; it still gives a valid reader, with no records.
  if (r->Fields.empty()) r->RecordCount = 0;
  if (r->Kind != tkText) r->SeekRecord(0);
  return r;
}

// Running is the offset of the next field within the record and is moved on by this field's
// length. A false result makes OpenDbase refuse the whole table.
bool TTableReader::AddDbaseField(const uint8_t* D, int32_t& Running) {
  TTableField f;
  std::string name;
  // The name ends at the first byte below a blank or after 11 bytes; trailing blanks are dropped
  // next.
  for (int32_t i = 0; i < 11 && D[i] >= 32; ++i) name += static_cast<char>(D[i]);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return false;
  if (CodePage == 0xC9) name = XlatWinToDos(name);
  f.Name = name;
  // Places of type, length and decimals within the descriptor; they differ for the 16-byte and
  // 48-byte forms.
  int32_t t = 11, l = 16, d = 17;
  if (DescriptorSize == 16) t = 11, l = 12, d = 13;
  if (DescriptorSize == 48) t = 32, l = 33, d = 34;
  f.TypeChar = static_cast<char>(D[t]);
  f.FullLength = D[l];
  f.Decimals = D[d];
  // For character fields the decimals byte is the high byte of the length: 44 with 1 means 44 +
  // 256 = 300. FullLength keeps 300, while Length stops at 255.
  if (f.TypeChar == 'C' && f.Decimals) {
    f.FullLength += f.Decimals * 256;
    f.Decimals = 0;
  }
  PadName(f.Name, DbaseNameWidth(f.TypeChar));
  f.Length = std::min(f.FullLength, 255);
  f.DisplayWidth = std::max<int32_t>(f.FullLength, static_cast<int32_t>(f.Name.size()));
  f.Offset = Running;
  // Marks a field that runs past the record, such as offset 45 with length 10 in a record of 50.
  // The formatters give no text for it, which keeps them from reading beyond the record.
  f.Outside = int64_t{f.Offset} + f.FullLength > RecordSize;
  Running += f.FullLength;
  Fields.push_back(f);
  return true;
}

bool TTableReader::OpenDbase() {
  TStream& s = *Stream;
  s.Read(HeaderBuffer, 32);
  if (s.Status != stOk) return false;
  Version = HeaderBuffer[0];
  FileType = HeaderBuffer[0];
  StoredRecordCount = Le32(HeaderBuffer + 4);
  HeaderSize = Le16(HeaderBuffer + 8);
  RecordSize = Le16(HeaderBuffer + 10);
  CodePage = HeaderBuffer[29];
  DescriptorSize = 32;
  int32_t tail = 0, count = 0;
  std::vector<uint8_t> desc;
  // The 02h header has its own layout with shorter descriptors. Version becomes 0 from here on,
  // and FileType alone still tells this form apart.
  if (Version == 2) {
    DescriptorSize = 16;
    StoredRecordCount = Le16(HeaderBuffer + 1);
    RecordSize = Le16(HeaderBuffer + 6);
    Version = 0;
    CodePage = 0;
    // At most the 32 descriptors of the fixed header, ended by 0Dh.
    s.Seek(8);
    uint8_t d[16];
    for (;;) {
      s.Read(d, 16);
      if (s.Status != stOk) return false;
      // The end mark is tested before the count, so a full set of 32 descriptors followed by 0Dh
      // is accepted and a 33rd is refused.
      if (d[0] == 0x0D) break;
      if (++count > 32) return false;
      desc.insert(desc.end(), d, d + 16);
    }
    // 8 bytes of header, 32 descriptors of 16 bytes and the end mark make 521, however many
    // descriptors are in use.
    HeaderSize = 521;
  } else {
    if (Version == 4) {
      DescriptorSize = 48;
      tail = HeaderBuffer[28] == 1 ? 512 : 0;
      // This read also moves the stream from byte 32 to 68, where the 48-byte descriptors begin,
      // so it must come before they are read.
      s.Read(HeaderExtra, 36);
      // The characters in the next test stand for the version bytes 30h to 32h; they are not the
      // numbers 0 to 2.
      if (s.Status != stOk) return false;
    } else if (Version == '0' || Version == '1' || Version == '2') {
      tail = 263;
    }
    // The 1 taken off is the fixed header, and the division drops the end mark: a header of 161
    // bytes with no tail gives 161 / 32 - 1 = 4 fields.
    count = (HeaderSize - tail) / DescriptorSize - 1;
    // A header too short to hold the tail is counted again without it: 65 bytes then give 65 / 32
    // - 1 = 1 field.
    if (count < 0) count = HeaderSize / DescriptorSize - 1;
    desc.resize(static_cast<std::size_t>(std::max(count, 0)) * DescriptorSize);
    if (!desc.empty()) s.Read(desc.data(), desc.size());
    if (s.Status != stOk) return false;
  }
  // Must come before the record count below, which divides by RecordSize.
  if (RecordSize == 0) {
    ShowMessageBox(GetString(kTextTableDamaged).view(), {}, kErrorOK);
    return false;
  }
  // Byte 0 of each record is the deletion mark, so the first field starts at 1.
  int32_t running = 1;
  for (int32_t i = 0; i < count; ++i)
    if (!AddDbaseField(desc.data() + static_cast<std::size_t>(i) * DescriptorSize, running)) return false;
  // When the lengths do not add up to the record size the user may still go on; fields beyond the
  // record are then marked Outside.
  if (running != RecordSize && ShowMessageBox(GetString(kTextRecordSizeWarning).view(), {}, kConfirmYesNo) == kCmNo)
    return false;
  // Counts only whole records present in the file, and the smaller count wins. A file of 1000
  // bytes with a header of 200 and records of 100 holds 8, even if its header claims 50.
  const int64_t held = FileSize > HeaderSize ? (FileSize - HeaderSize) / RecordSize : 0;
  RecordCount = static_cast<int32_t>(std::min<int64_t>({StoredRecordCount, held, INT32_MAX}));
  return true;
}

int32_t TTableReader::RecordsPerBlock() const {
  // How many records fit in one block, with at least one byte to spare: 2 KB blocks and records of
  // 100 give 2047 / 100 = 20. Zero means that no record fits, or that the table is not Paradox.
  if (Kind != tkParadox || RecordSize == 0) return 0;
  return (BlockSizeKB * 1024 - 1) / RecordSize;
}

int64_t TTableReader::RecordPos(int32_t N) const {
  const int64_t pos = HeaderSize + int64_t{N} * RecordSize;
  if (Kind != tkParadox) return pos;
  const int32_t rpb = RecordsPerBlock();
  if (rpb <= 0) return pos;
  // Records do not cross blocks, so the unused end of every full block before N is added. With a
  // header of 2054, 2 KB blocks and 20 records of 100 in each, record 20 lies at 2054 + 2000 + 48
  // = 4102.
  const int64_t block = BlockSizeKB * 1024;
  return pos + (block - int64_t{RecordSize} * rpb) * (N / rpb);
}

bool TTableReader::OpenParadox() {
  TStream& s = *Stream;
  s.Read(ParadoxHeader, 88);
  if (s.Status != stOk) return false;
  const uint8_t* h = ParadoxHeader;
  RecordSize = Le16(h);
  const uint16_t stored = Le16(h + 2);
  // The extra 6 bytes step over the header of the first data block. As RecordPos moves on by whole
  // blocks, the same 6 bytes are passed in every later block.
  HeaderSize = static_cast<uint16_t>(stored + 6);
  FileType = h[4];
  Version = FileType;
  BlockSizeKB = h[5];
  StoredRecordCount = Le32(h + 6);
  FileBlocks = Le16(h + 12);
  const auto fc = static_cast<int16_t>(Le16(h + 33));
  SortOrder = h[41];
  FileVersionId = h[57];
  int32_t F = 88;
  uint8_t encrypted = h[37];
  // Newer files have 32 more header bytes, so the field information starts at 120 and not at 88,
  // and the encryption mark is taken from this extra part.
  if (FileVersionId > 4) {
    s.Read(HeaderBuffer, 32);
    if (s.Status != stOk) return false;
    F = 120;
    CodePage = h[25] * 256 + h[32];
    encrypted = HeaderBuffer[4];
  }
  // Both values are divisors later, in RecordPos and in the count of records held.
  if (RecordSize == 0 || RecordsPerBlock() == 0) {
    ShowMessageBox(GetString(kTextTableDamaged).view(), {}, kErrorOK);
    return false;
  }
  // The field information lies in the header the file holds.
  const int64_t hdrLen = std::min<int64_t>(stored, FileSize);
  // Each field has 2 bytes of type and size and a 4-byte pointer, and one more pointer stands in
  // front of the names. With F at 120 and 10 fields that is 120 + 60 + 4 = 184.
  const int64_t namesAt = F + 6 * int64_t{fc} + 4;
  // Tested before the loop reads types and pointers, so that these all lie inside the header
  // buffer, the extra pointer included.
  if (fc < 0 || namesAt > hdrLen) {
    ShowMessageBox(GetString(kTextTableDamaged).view(), {}, kErrorOK);
    return false;
  }
  std::vector<uint8_t> hdr(static_cast<std::size_t>(hdrLen));
  s.Seek(0);
  s.Read(hdr.data(), hdr.size());
  if (s.Status != stOk) return false;
  const uint8_t* info = hdr.data() + F;
  const uint8_t* ptrs = info + 2 * fc;
  int64_t nameOffset = namesAt;
  int32_t running = 0;
  // Entry 0 is not used for a field: widths count from 1, hence one entry more than there are
  // fields.
  ColumnWidths.assign(static_cast<std::size_t>(fc) + 1, 0);
  for (int32_t i = 0; i < fc; ++i) {
    // The difference of the low words of successive name pointers.
    nameOffset += static_cast<int64_t>(Le16(ptrs + 4 * (i + 1))) - Le16(ptrs + 4 * i);
    std::string name;
    // The pointers come from the file, so each position is checked against both ends of the name
    // area. An offset outside it gives an empty name, and the table is refused.
    for (int64_t p = nameOffset; p >= namesAt && p < hdrLen && hdr[static_cast<std::size_t>(p)]; ++p)
      name += static_cast<char>(hdr[static_cast<std::size_t>(p)]);
    if (name.empty()) return false;
    TTableField f;
    f.Name = name;
    f.TypeChar = ParadoxTypeLetter(info[2 * i]);
    f.FullLength = info[2 * i + 1];
    f.Length = f.FullLength;
    PadName(f.Name, ParadoxNameWidth(f.TypeChar));
    ColumnWidths[static_cast<std::size_t>(i) + 1] = static_cast<uint8_t>(std::min<std::size_t>(f.Name.size() + 1, 255));
    f.DisplayWidth = std::max<int32_t>(f.FullLength, static_cast<int32_t>(f.Name.size()));
    f.Offset = running;
    f.Outside = running + f.FullLength > RecordSize;
    running += f.FullLength;
    Fields.push_back(f);
  }
  // An encrypted table still opens and shows its structure, but a stored count of 0 makes
  // RecordCount 0 below.
  if (encrypted) {
    StoredRecordCount = 0;
    if (BlockSizeKB < 10) ShowMessageBox(" Table is Encrypted !", {}, kBoxWarning | kBoxOKButton);
  }
  int64_t held = 0;
  if (FileSize > HeaderSize) {
    const int64_t block = BlockSizeKB * 1024, rest = FileSize - HeaderSize;
    // Whole blocks first, then what the last partial block holds. With 5000 bytes, 2 KB blocks and
    // 20 records of 100 in each, that is 40 + min(20, 904 / 100) = 49.
    held = rest / block * RecordsPerBlock() + std::min<int64_t>(RecordsPerBlock(), rest % block / RecordSize);
  }
  RecordCount = static_cast<int32_t>(std::min<int64_t>({StoredRecordCount, held, INT32_MAX}));
  return true;
}

// Reads the whole file once to count lines and measure columns, as no header gives either.
bool TTableReader::OpenText() {
  const bool quotes = (ViewerDefaults.DBFDefaults & dbfHonourQuotes) != 0;
  const int32_t limit = CsvWidthLimit();
  int64_t lines = 0;
  int32_t most = 0;
  ColumnWidths.assign(1, 0);
  std::vector<std::string_view> parts;
  ForEachTextLine(*Stream, [&](std::string_view Line, int64_t) {
    ++lines;
    const int32_t n = std::min(CsvFieldCount(Line, CsvSeparator, quotes), kMaxCsvColumns);
    // The line has already been counted as a record but adds no column; returning true keeps the
    // walk going.
    if (n <= 0) return true;
    most = std::max(most, n);
    if (ColumnWidths.size() < static_cast<std::size_t>(n) + 1) ColumnWidths.resize(static_cast<std::size_t>(n) + 1, 1);
    SplitCsvLine(Line, CsvSeparator, quotes, parts);
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(parts.size()); ++i) {
      auto& w = ColumnWidths[static_cast<std::size_t>(i) + 1];
      // The current width is the lower bound, so a column only grows, up to the limit: from 5, a
      // part of 12 characters makes it 12, and a later one of 3 leaves it there.
      w = static_cast<uint8_t>(std::clamp<int64_t>(static_cast<int64_t>(parts[static_cast<std::size_t>(i)].size()), w, limit));
    }
    return true;
  });
  StoredRecordCount = lines;
  RecordCount = static_cast<int32_t>(std::min<int64_t>(lines, INT32_MAX));
  // A file with no usable columns opens as an empty table and is not treated as a failure.
  if (RecordCount < 1 || most < 1) {
    RecordCount = 0;
    return true;
  }
  Version = 0;
  HeaderSize = 0;
  CodePage = 0;
  RecordSize = 1;
  // Text tables have no stored field names, so columns are named by number from 1, and TypeChar
  // carries the separator used.
  for (int32_t i = 1; i <= most; ++i) {
    TTableField f;
    f.Name = IntToStr(i).view();
    f.TypeChar = CsvSeparator;
    f.Length = std::max<int32_t>(ColumnWidths[static_cast<std::size_t>(i)], 1);
    f.FullLength = f.Length;
    f.DisplayWidth = std::max<int32_t>(f.Length, static_cast<int32_t>(f.Name.size()));
    Fields.push_back(f);
  }
  return true;
}

// ReadRecords goes on from wherever this left the stream, so call it before reading from a new
// place. Text and MXL tables ignore it.
void TTableReader::SeekRecord(int32_t N) {
  if (Kind == tkText || Kind == tkMxl) return;
  CurrentRecord = N;
  Stream->Seek(RecordPos(N));
}

// Returns bytes, not records, and moves CurrentRecord on. Buffer must have room for all the bytes
// read, which for Paradox can be more than Count times RecordSize.
int32_t TTableReader::ReadRecords(void* Buffer, int32_t Count) {
  if (Kind == tkText || Kind == tkMxl || RecordSize == 0) return 0;
  // Asking beyond the end is cut to the records that are left, possibly none.
  Count = std::clamp(Count, 0, std::max(RecordCount - CurrentRecord, 0));
  int64_t bytes = int64_t{Count} * RecordSize;
  // The span includes the unused ends of blocks between the records. With 20 records of 100 in
  // each 2 KB block, reading records 19 and 20 takes 248 bytes and not 200, so their places in
  // Buffer follow RecordPos.
  if (Kind == tkParadox && Count > 0) bytes = RecordPos(CurrentRecord + Count - 1) + RecordSize - RecordPos(CurrentRecord);
  bytes = std::min<int64_t>(bytes, kMaxRead);
  if (bytes > 0) {
    Stream->Read(Buffer, static_cast<std::size_t>(bytes));
    if (Stream->Status != stOk) {
      // The file shrank under the view: what is not there reads as blanks.
      std::memset(Buffer, ' ', static_cast<std::size_t>(bytes));
      // Clears the error state, so that later reads on this stream can work again.
      Stream->Reset();
    }
  }
  CurrentRecord += Count;
  return static_cast<int32_t>(bytes);
}

// ---- Text lines -------------------------------------------------------------

void ForEachTextLine(TStream& S, const std::function<bool(std::string_view, int64_t)>& Each) {
  const int64_t size = S.GetSize();
  S.Seek(0);
  std::string line;
  std::vector<char> buf(65536);
  int64_t pos = 0, lineStart = 0;
  bool cr = false;
  while (pos < size) {
    const auto n = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(buf.size()), size - pos));
    S.Read(buf.data(), n);
    // A read error ends the walk quietly: what was gathered of the current line is still delivered
    // below.
    if (S.Status != stOk) {
      S.Reset();
      break;
    }
    for (std::size_t i = 0; i < n; ++i, ++pos) {
      const char c = buf[i];
      // CR LF counts as one line end, and since the flag outlives the buffer this holds when the
      // pair is split between two reads. In a, CR, LF, b the second line starts at 3.
      if (cr) {
        cr = false;
        if (c == '\n') {
          lineStart = pos + 1;
          continue;
        }
      }
      if (c == '\r' || c == '\n') {
        if (!Each(line, lineStart)) return;
        line.clear();
        cr = c == '\r';
        lineStart = pos + 1;
      } else {
        line += c;
      }
    }
  }
  // Delivers a last line without an ending; a file that ends with a line break yields no extra
  // empty line.
  if (!line.empty()) Each(line, lineStart);
}

// ---- Display texts ----------------------------------------------------------

void FormatTableValue(const TTableReader& R, const TTableField& F, const uint8_t* Rec, std::string& Text) {
  Text.clear();
  // An empty text here means there is nothing that can be read for this field.
  if (F.Outside || !Rec) return;
  const uint8_t* p = Rec + F.Offset;
  const int32_t n = F.FullLength;
  // Most binary types first check that the field is wide enough; a shorter one leaves the switch
  // and is shown as its raw bytes.
  switch (F.TypeChar) {
    case 'D':
      if (n >= 8) {
        const auto* c = reinterpret_cast<const char*>(p);
        // The date is stored as eight characters, year first, so 20240315 is cut into 2024, 03 and
        // 15 without any conversion.
        Text = LayoutDateParts({c, 4}, {c + 4, 2}, {c + 6, 2}, DateSepChar(false));
        return;
      }
      break;
    case '@':
    case 'T':
      if (n >= 8) {
        Text = TimestampText(p);
        return;
      }
      break;
    case 'I':
      if (n >= 4) {
        // Version 4 stores the number high byte first, and its top four bits are dropped: 80h 00h
        // 00h 05h gives 5. Other versions store a signed number low byte first.
        const int32_t v = R.Version == 4 ? static_cast<int32_t>(Be32(p) & 0x0FFFFFFF) : static_cast<int32_t>(Le32(p));
        Text = std::to_string(v);
        RightAlign(Text, 11);
        return;
      }
      break;
    case 'Y':
      if (n >= 8) {
        const auto v = static_cast<int64_t>(uint64_t{Le32(p)} | (uint64_t{Le32(p + 4)} << 32));
        // Negated as unsigned, because the lowest 64-bit value has no positive counterpart and
        // negating it as signed would overflow. The amount is in ten-thousandths, so 12345678
        // shows as 1234.5678.
        const uint64_t a = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        char b[32];
        std::snprintf(b, sizeof b, "%s%llu.%04llu", v < 0 ? "-" : "", static_cast<unsigned long long>(a / 10000),
                      static_cast<unsigned long long>(a % 10000));
        Text = b;
        RightAlign(Text, 21);
        return;
      }
      break;
    case 'B':
      Text = HexBytes(p, n);
      return;
    case 'O':
      Text = "0";
      RightAlign(Text, 11);
      return;
    default:
      break;
  }
  Text.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
}

void FormatParadoxValue(const TTableField& F, const uint8_t* Rec, std::string& Text) {
  Text.clear();
  if (F.Outside || !Rec) return;
  const uint8_t* p = Rec + F.Offset;
  const int32_t n = F.FullLength;
  const char sep = DateSepChar(true);
  switch (F.TypeChar) {
    case 'A': {
      const auto* c = reinterpret_cast<const char*>(p);
      // The text ends at the first zero byte, or at the field's full length when there is none.
      Text.assign(c, strnlen(c, static_cast<std::size_t>(n)));
      return;
    }
    case '$':
    case 'N':
      if (n >= 8) {
        double d;
        std::memcpy(&d, p, 8);
        char b[64];
        std::snprintf(b, sizeof b, "%.15G", d);
        Text = b;
        return;
      }
      break;
    case 'S':
      if (n >= 2) {
        Text = std::to_string(((p[0] << 8) | p[1]) & 0x0FFF);
        return;
      }
      break;
    case 'I':
    case '+':
      if (n >= 4) {
        Text = std::to_string(Be32(p) & 0x0FFFFFFF);
        return;
      }
      break;
    case 'D':
      if (n >= 4) {
        // The top four bits are masked off before the day is used; a day of 0 means no date and
        // shows blanks between the separators.
        const uint32_t day = Be32(p) & 0x0FFFFFFF;
        if (day == 0) {
          Text = LayoutDateParts("    ", "  ", "  ", sep);
        } else {
          int32_t y, m, d;
          // Day 1 is 1 January of year 1, and the shift moves the start to 1970: 719163 becomes 0,
          // or 1 January 1970.
          CivilFromDays(int64_t{day} - 1 - 719162, y, m, d);
          Text = LayoutDate(y, m, d, sep);
        }
        return;
      }
      break;
    case 'T':
      if (n >= 4) {
        const auto ms = static_cast<int32_t>(Le32(p) ^ 0x80000000u);
        if (ms < 1)
          Text = std::string("  ") + TimeSepChar() + "  " + TimeSepChar() + "  ";
        else
          Text = TimeText(ms);
        return;
      }
      break;
    case '@':
      if (n >= 8) {
        Text = TimestampText(p);
        return;
      }
      break;
    case 'L': Text = n >= 1 && p[0] ? "True" : "False"; return;
    // The contents of these types are not read here; a fixed word only shows what kind of field it
    // is.
    case 'M': Text = "  MEMO  "; return;
    case 'F': Text = " <MEMO> "; return;
    case 'O': Text = " <OLE>  "; return;
    case 'G': Text = "<Graph>"; return;
    case '#': Text = " <BCD>  "; return;
    case 'B': Text = " <Blob> "; return;
    default: break;
  }
  Text.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
}

// A result of 0 means that the record has no memo, or that its number cannot be read.
int64_t MemoBlockNumber(const TTableReader& R, const TTableField& F, const uint8_t* Rec) {
  if (F.Outside || !Rec) return 0;
  const uint8_t* p = Rec + F.Offset;
  // Version 30h keeps the number as four binary bytes, low byte first; the others read here keep
  // it as digits padded with blanks.
  if (R.Version == '0') return F.FullLength >= 4 ? Le32(p) : 0;
  int64_t v = 0;
  for (int32_t i = 0; i < F.FullLength; ++i) {
    const char c = static_cast<char>(p[i]);
    if (c == ' ') continue;
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
    // Tested after every digit, so that a long run of digits cannot overflow the sum.
    if (v > INT32_MAX) return 0;
  }
  return v;
}

// EmptyMemo is set only for memo fields outside Paradox; in all other cases it comes back false.
void TableCellText(const TTableReader& R, const TTableField& F, const uint8_t* Rec, std::string& Text,
                   bool& EmptyMemo) {
  EmptyMemo = false;
  if (R.Kind == tkParadox) {
    FormatParadoxValue(F, Rec, Text);
    return;
  }
  if (F.TypeChar == 'M' && !F.Outside) {
    const bool vfp = R.Version == '0';
    EmptyMemo = MemoBlockNumber(R, F, Rec) <= 0;
    // Small letters mark an empty memo and capitals one with a block number. Whether the memo file
    // exists is not checked here.
    Text = vfp ? (EmptyMemo ? "memo" : "MEMO") : (EmptyMemo ? "  memo  " : "  Memo  ");
    return;
  }
  if (F.TypeChar == 'G' && !F.Outside) {
    Text = " OLE";
    return;
  }
  FormatTableValue(R, F, Rec, Text);
}

// ---- Memo files -------------------------------------------------------------

namespace {

String WithExtension(std::string_view Name, std::string_view Ext) {
  const String old = GetExtWithDot(Name);
  return String(std::string(Name.substr(0, Name.size() - old.size())) + std::string(Ext));
}

bool ReadAt(TStream& S, int64_t Pos, void* Buf, std::size_t N) {
  // Checked beforehand, so a position taken from a damaged file gives false and does not put the
  // stream into an error state.
  if (Pos < 0 || Pos + static_cast<int64_t>(N) > S.GetSize()) return false;
  S.Seek(Pos);
  S.Read(Buf, N);
  return S.Status == stOk;
}

}  // namespace

// There are three outcomes: true with Place filled in; false with Missing clear, when the record
// has no memo; and false with Missing set, when a block is named but cannot be reached.
bool FindMemo(const TTableReader& R, const TTableField& F, const uint8_t* Rec, TMemoPlace& Place, bool& Missing) {
  Missing = false;
  const int64_t block = MemoBlockNumber(R, F, Rec);
  if (block <= 0) return false;
  const String ext = UpStr(GetExtWithDot(R.FileName.view()).view());
  std::string memoExt = ".FPT";
  // The memo file's extension is the table's own with the last letter changed to T, so .SCX leads
  // to .SCT; only .DBF and extensions of another length use .FPT.
  if (ext.view() != ".DBF" && ext.size() == 4) {
    memoExt = std::string(ext.view());
    memoExt.back() = 'T';
  }
  // Set ahead of the file work, so that every failing return below reports it; the successful
  // paths clear it at their end.
  Missing = true;
  Place.FileName = WithExtension(R.FileName.view(), memoExt);
  Owned<TBufFileStream> s(new TBufFileStream(Place.FileName.view(), stOpenRead, 4096));
  uint8_t b[8];
  if (s->Status == stOk) {
    if (!ReadAt(*s, 4, b, 4)) return false;
    // The block size comes from the file's header. With 64, block 10 starts at 640, its length
    // stands at 644 and its text at 648.
    const int64_t start = block * Be32(b);
    if (!ReadAt(*s, start + 4, b, 4)) return false;
    Place.Start = start + 8;
    // The stored length is cut to what the file really holds after the start.
    Place.Length = std::min<int64_t>(Be32(b), s->GetSize() - Place.Start);
    Missing = false;
    return true;
  }
  // Tried only when the first file cannot be opened; Place.FileName then names this one.
  Place.FileName = WithExtension(R.FileName.view(), ".dbt");
  s.reset(new TBufFileStream(Place.FileName.view(), stOpenRead, 4096));
  if (s->Status != stOk) return false;
  const int64_t size = s->GetSize();
  if (R.FileType == 0x8B) {
    if (!ReadAt(*s, 20, b, 2)) return false;
    const int64_t start = block * Le16(b);
    if (!ReadAt(*s, start + 4, b, 2)) return false;
    int64_t len = Le16(b);
    // The stored length includes the 8 bytes in front of the text, so 108 means 100 bytes of memo.
    if (len > 8) len -= 8;
    Place.Start = start + 8;
    Place.Length = std::min<int64_t>(len, size - Place.Start);
  } else {
    // In this form blocks are always 512 bytes and no length is stored, so block 3 starts at 1536
    // and the text runs to the first 1Ah, or to the end of the file.
    Place.Start = block * 512;
    if (Place.Start >= size) return false;
    s->Seek(Place.Start);
    int64_t len = 0;
    char c[4096];
    while (Place.Start + len < size) {
      const auto n = static_cast<std::size_t>(std::min<int64_t>(sizeof c, size - Place.Start - len));
      s->Read(c, n);
      if (s->Status != stOk) break;
      const void* end = std::memchr(c, 0x1A, n);
      if (end) {
        len += static_cast<const char*>(end) - c;
        break;
      }
      len += static_cast<int64_t>(n);
    }
    Place.Length = len;
  }
  // Catches a start beyond the end of the file, which the 8Bh path can reach when the file stops
  // just after the length.
  if (Place.Start > size || Place.Length < 0) return false;
  Missing = false;
  return true;
}

}  // namespace qor
