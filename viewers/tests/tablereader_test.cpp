/*
 * Checks how the reader opens dBASE, Paradox and text tables and turns their stored bytes into
 * cell texts. Most tests build a table in memory, write it to drive T, open it, and read cells
 * back through CellOf or memos through FindMemo. Boxes raised while opening are answered by the
 * fixture: Answer chooses between refusing and going on, and Boxes keeps their texts. The settings
 * for dates, separators and quotes are globals, so they are set before the text that depends on
 * them is made. Damaged headers must be refused or held within the file.
 */
#include <random>

#include "core/streams.h"
#include "viewers/tests/tablekit.h"

namespace qor::test {
namespace {

using TableReader = TableTest;

// Goes the whole way from the file to the text: seeks the record, reads it into a buffer of
// exactly one record and formats the field from that. It suits tables with records of a fixed
// size; a text table reports a RecordSize of 1.
std::string CellOf(TTableReader& R, int32_t Rec, int32_t Field) {
  std::vector<uint8_t> buf(R.RecordSize);
  R.SeekRecord(Rec);
  R.ReadRecords(buf.data(), 1);
  std::string t;
  bool empty;
  TableCellText(R, R.Field(Field), buf.data(), t, empty);
  return t;
}

TEST_F(TableReader, DbaseThreeFieldsOffsetsAndValues) {
  const std::string t = DbaseTable(3, {{"NAME", 'C', 10}, {"PRICE", 'N', 8, 2}}, {"apple     " "    1.50"});
  ASSERT_EQ(97u, t.find('\x0D') + 1 + 0u * t.size());  // header of 32 + 2 x 32 + 1
  auto r = TTableReader::Open(File("a.dbf", t));
  ASSERT_TRUE(r);
  EXPECT_EQ(2, r->FieldCount);
  EXPECT_EQ(1, r->RecordCount);
  // Offset 0 is the flag byte, so the fields start at 1 and PRICE follows the 10 bytes of NAME at
  // 11.
  EXPECT_EQ(1, r->Field(0).Offset);
  EXPECT_EQ(11, r->Field(1).Offset);
  EXPECT_EQ(2, r->Field(1).Decimals);
  EXPECT_EQ("apple     ", CellOf(*r, 0, 0));
  EXPECT_EQ("    1.50", CellOf(*r, 0, 1));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TableReader, LongCharacterFieldTakesTheDecimalByte) {
  auto r = TTableReader::Open(File("c.dbf", DbaseTable(3, {{"MEMOTEXT", 'C', 0, 1}, {"X", 'C', 2}}, {})));
  ASSERT_TRUE(r);
  // The real length is 0 + 1 x 256 = 256. Length stops at 255 while DisplayWidth has the full
  // value, so layout must not rely on Length. The next field starts at 1 + 256 = 257.
  EXPECT_EQ(255, r->Field(0).Length);
  EXPECT_EQ(256, r->Field(0).DisplayWidth);
  EXPECT_EQ(0, r->Field(0).Decimals);
  EXPECT_EQ(257, r->Field(1).Offset);
  EXPECT_EQ(259, r->RecordSize);
}

TEST_F(TableReader, DescriptorFormsOfTheFamily) {
  // dBASE 7: 48-byte descriptors, big-endian integers without the top bits.
  std::string seven = DbaseTable(4, {{"ID", 'I', 4}, {"WHEN", 'D', 8}}, {std::string("\x80\x00\x01\x02", 4) + "20240131"});
  auto r = TTableReader::Open(File("s.dbf", seven));
  ASSERT_TRUE(r);
  EXPECT_EQ(48, r->DescriptorSize);
  EXPECT_EQ(2, r->FieldCount);
  EXPECT_EQ(std::string("ID") + std::string(9, '\xFF'), std::string(r->Field(0).Name.view()));
  // The stored bytes are 80000102h with the high byte first; without the top bit that is 102h, or
  // 258, set right in 11 columns. The name is filled to the same 11 with FFh, the no-break space
  // of code page 437.
  EXPECT_EQ("        258", CellOf(*r, 0, 0));
  EXPECT_EQ("31-01-2024", CellOf(*r, 0, 1));

  // Visual FoxPro: 263 bytes of back link after the descriptors.
  auto v = TTableReader::Open(File("v.dbf", DbaseTable('0', {{"A", 'C', 3}}, {"xyz"}, 263)));
  ASSERT_TRUE(v);
  // The header is 32 + 32 + 1 + 263 = 328 bytes. Dividing what follows the fixed part by 32 would
  // give 9 fields, so the count has to stop at the 0Dh.
  EXPECT_EQ(1, v->FieldCount);
  EXPECT_EQ("xyz", CellOf(*v, 0, 0));

  // dBASE II: 16-byte descriptors from offset 8 up to 0Dh, records at 521.
  std::string two(521, '\0');
  // This form has its own header: the record count at 1, the record size at 6, and in each
  // descriptor the type at 11 and the length directly after it. The record size of 4 is the flag
  // byte and the 3 of CODE.
  two[0] = 2;
  PutLe(two, 1, 1, 2);
  PutLe(two, 6, 4, 2);
  std::memcpy(&two[8], "CODE", 4);
  two[8 + 11] = 'C';
  two[8 + 12] = 3;
  two[24] = 0x0D;
  two += " abc";
  auto d = TTableReader::Open(File("two.dbf", two));
  ASSERT_TRUE(d);
  EXPECT_EQ(16, d->DescriptorSize);
  EXPECT_EQ(521, d->HeaderSize);
  EXPECT_EQ(1, d->FieldCount);
  EXPECT_EQ("abc", CellOf(*d, 0, 0));
}

TEST_F(TableReader, RecordSizeWarningMayCancel) {
  std::string t = DbaseTable(3, {{"A", 'C', 3}}, {"abc"});
  PutLe(t, 10, 5, 2);  // says 5, the fields make 4
  Answer() = kCmNo;
  EXPECT_FALSE(TTableReader::Open(File("w.dbf", t)));
  ASSERT_EQ(1u, Boxes().size());
  Answer() = kCmYes;
  auto r = TTableReader::Open(File("w.dbf", t));
  ASSERT_TRUE(r);
  // After a yes the header's size is kept, not the sum of the fields, so records are stepped
  // through 5 bytes at a time.
  EXPECT_EQ(5, r->RecordSize);
}

TEST_F(TableReader, HostileDbaseHeadersAreRefusedOrBounded) {
  const std::string good = DbaseTable(3, {{"A", 'C', 3}, {"B", 'C', 4}}, {"abcdefg", "hijklmn"});
  struct Case {
    const char* What;
    std::size_t At;
    uint64_t Value;
    int Width;
    bool Opens;
    int32_t Records;
  };
  // Good tables here have a 97-byte header and two records of 8 bytes. A count that is too high is
  // cut to the 2 records present, while a header that leaves no room for records, or a record size
  // of 0, refuses the file.
  const Case cases[] = {
      {"record size 0", 10, 0, 2, false, 0},
      {"record count past the file", 4, 0xFFFFFFFF, 4, true, 2},
      {"header size past the file", 8, 0xFFF0, 2, false, 0},
      {"header size 0", 8, 0, 2, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string t = good;
    PutLe(t, c.At, c.Value, c.Width);
    Answer() = kCmYes;
    auto r = TTableReader::Open(File("h.dbf", t));
    ASSERT_EQ(c.Opens, r != nullptr);
    if (!r) continue;
    EXPECT_EQ(c.Records, r->RecordCount);
    if (c.Records) {
      // The header's own count is kept next to the corrected one, and compared as 64 bits so that
      // it does not turn into -1.
      EXPECT_EQ(0xFFFFFFFFll, r->StoredRecordCount);
    }
  }
  // A field that runs past the record is shown blank, never read.
  std::string t = good;
  // With records of 6 bytes A still fits at 1 to 3, but B would run from 4 up to 8 and is marked
  // Outside.
  PutLe(t, 10, 6, 2);
  Answer() = kCmYes;
  auto r = TTableReader::Open(File("o.dbf", t));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->Field(0).Outside);
  EXPECT_TRUE(r->Field(1).Outside);
  EXPECT_EQ("", CellOf(*r, 0, 1));
}

TEST_F(TableReader, ParadoxVersionsNamesAndBlocks) {
  for (uint8_t ver : {uint8_t{9}, uint8_t{12}}) {
    SCOPED_TRACE(ver);
    std::vector<std::string> recs;
    for (int i = 0; i < 300; ++i) {
      std::string r(8, '\0');
      // The closing zero lands on byte 4, so the number has to be written after the name and not
      // before.
      std::snprintf(&r[0], 5, "r%03d", i);
      // The top bit is flipped in the file: 0 is stored as 80000000h, and the reader must turn it
      // back.
      PutBe(r, 4, 0x80000000u + static_cast<uint32_t>(i), 4);
      recs.push_back(r);
    }
    auto r = TTableReader::Open(File("p.db", ParadoxTable(ver, {{"Name", 1, 4}, {"Number", 4, 4}}, recs)));
    ASSERT_TRUE(r);
    EXPECT_EQ(tkParadox, r->Kind);
    EXPECT_EQ(2, r->FieldCount);
    EXPECT_EQ("Name", std::string(r->Field(0).Name.view()));
    EXPECT_EQ(std::string("Number") + std::string(4, '\xFF'), std::string(r->Field(1).Name.view()));
    // (1024 - 1) / 8 = 127, so the 300 records fill two blocks and put 46 into a third.
    EXPECT_EQ(127, r->RecordsPerBlock());
    EXPECT_EQ(300, r->RecordCount);
    // 126 and 127 are the last record of the first block and the first of the second, where the
    // block head and the padding have to be skipped; 299 is the last of all.
    for (int n : {0, 126, 127, 299}) {
      EXPECT_EQ("r" + std::string(n < 100 ? "0" : "") + std::string(n < 10 ? "0" : "") + std::to_string(n),
                CellOf(*r, n, 0));
      EXPECT_EQ(std::to_string(n), CellOf(*r, n, 1));
    }
  }
}

TEST_F(TableReader, HostileParadoxHeadersAreRefused) {
  const std::string good = ParadoxTable(4, {{"A", 1, 4}}, {"abcd"});
  struct Case {
    const char* What;
    std::size_t At;
    uint64_t Value;
    int Width;
  };
  // The record of 2000 bytes exceeds the 1 KB block, and FFFFh is -1 as a signed count. The last
  // case hits the only field's name pointer at 94: one pair of 2 bytes at 88, then the 4-byte
  // pointer of the table name.
  const Case cases[] = {
      {"record size 0", 0, 0, 2},
      {"block smaller than the record", 0, 2000, 2},
      {"field count past the header", 33, 0x7FFF, 2},
      {"negative field count", 33, 0xFFFF, 2},
      {"name pointer out of range", 88 + 2 + 4, 0x9000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string t = good;
    PutLe(t, c.At, c.Value, c.Width);
    EXPECT_FALSE(TTableReader::Open(File("bad.db", t)));
  }
  // Encrypted: no records.
  std::string t = good;
  // The header opens and its fields are known, but no record is offered for reading, and a box
  // says why.
  t[37] = 1;
  auto r = TTableReader::Open(File("enc.db", t));
  ASSERT_TRUE(r);
  EXPECT_EQ(0, r->RecordCount);
  EXPECT_EQ(" Table is Encrypted !", Boxes().back());
}

TEST_F(TableReader, CsvFieldsAndCounts) {
  const std::string line = "a;\"b;c\";d";
  struct Case {
    std::string Line;
    bool Quotes;
    int32_t Count;
    std::vector<std::string> Fields;
  };
  // The count is of separators with a last part after them, so a line without any gives 0 and a
  // closing separator adds nothing. Asking for a field past the end gives one blank, not an error.
  const Case cases[] = {
      {line, true, 3, {"a", "\"b;c\"", "d"}},
      {line, false, 4, {"a", "\"b", "c\"", "d"}},
      {"a;b;", true, 2, {"a", "b", " "}},
      {"", true, 0, {" "}},
      {"x", true, 0, {"x"}},
      {"a;\"b;c", true, 3, {"a", "\"b", "c"}},  // an odd quote does not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line + (c.Quotes ? " quotes" : ""));
    // CsvFieldText has no parameter for quotes and reads bit 1 of this setting, so it must agree
    // with the flag passed to CsvFieldCount.
    ViewerDefaults.DBFDefaults = c.Quotes ? 63 : 62;
    EXPECT_EQ(c.Count, CsvFieldCount(c.Line, ';', c.Quotes));
    for (std::size_t i = 0; i < c.Fields.size(); ++i)
      EXPECT_EQ(c.Fields[i], CsvFieldText(static_cast<int32_t>(i) + 1, c.Line));
  }
  ViewerDefaults.DBFDefaults = 63;
  auto r = TTableReader::Open(File("t.csv", "a;bbbb\r\n\r\n" + line + "\nzz"));
  ASSERT_TRUE(r);
  EXPECT_EQ(tkText, r->Kind);
  EXPECT_EQ(4, r->RecordCount);
  // The widest line decides: the third has three fields, and the shorter ones have blank cells in
  // the rest.
  EXPECT_EQ(3, r->FieldCount);
  EXPECT_EQ(1, r->RecordSize);
  EXPECT_EQ("1", std::string(r->Field(0).Name.view()));
  EXPECT_EQ(';', r->Field(0).TypeChar);
  EXPECT_EQ(2, r->Field(0).DisplayWidth);  // "zz"
  EXPECT_EQ(5, r->Field(1).DisplayWidth);  // the quoted field
  std::vector<int64_t> offsets;
  Local<TBufFileStream> s(r->FileName.view(), stOpenRead, 1024);
  ForEachTextLine(s, [&](std::string_view, int64_t Offset) {
    offsets.push_back(Offset);
    return true;
  });
  // Offsets count the line ends: 6 characters and CR LF lead to 8, the empty line to 10, and 9
  // characters with a lone LF to 20.
  EXPECT_EQ((std::vector<int64_t>{0, 8, 10, 20}), offsets);
}

TEST_F(TableReader, DbaseValueTexts) {
  const auto le64 = [](int64_t v) {
    // The cast keeps the two's complement bits, so negative amounts are written as the file stores
    // them.
    std::string s(8, '\0');
    PutLe(s, 0, static_cast<uint64_t>(v), 8);
    return s;
  };
  // A time stamp is two numbers, the day and then the milliseconds of that day, each of 4 bytes
  // with the low byte first.
  const auto stamp = [](uint32_t day, uint32_t ms) {
    std::string s(8, '\0');
    PutLe(s, 0, day, 4);
    PutLe(s, 4, ms, 4);
    return s;
  };
  struct Case {
    char Type;
    std::string Bytes;
    int Fmt;
    const char* Sep;
    std::string Text;
  };
  // Y holds ten-thousandths: 5 is 0.0005, and the smallest 64-bit value, which has no positive
  // counterpart, fills all 21 columns. Day 2415021 is 1 January 1900, and the day before it is
  // blank. Zero milliseconds show the date alone, and 86399000 gives 23:59:59.
  const Case cases[] = {
      {'D', "20240131", 0, "-", "01-31-2024"},
      {'D', "20240131", 1, "-", "31-01-2024"},
      {'D', "20240131", 2, "-", "2024-01-31"},
      {'D', "20240131", 3, ".", "2024.31.01"},
      {'D', "20240131", 0, "", "01312024"},
      {'Y', le64(5), 1, "-", std::string(15, ' ') + "0.0005"},
      {'Y', le64(-12345678), 1, "-", std::string(11, ' ') + "-1234.5678"},
      {'Y', le64(INT64_MIN), 1, "-", "-922337203685477.5808"},
      {'@', stamp(2415021, 0), 1, "-", "01-01-1900"},
      {'@', stamp(2415020, 0), 1, "-", ""},
      {'@', stamp(2490367, 86399000), 2, "-", "2106-04-17 23:59:59"},
      {'T', stamp(2490368, 86399001), 1, "-", ""},
      {'T', stamp(2451605, 1000), 1, "/", "01/03/2000 00:00:01"},
      {'I', std::string("\xFE\xFF\xFF\xFF", 4), 1, "-", std::string(9, ' ') + "-2"},
      {'B', std::string("\x01\xAB", 2), 1, "-", "01AB"},
      {'O', std::string(8, '\x7F'), 1, "-", std::string(10, ' ') + "0"},
      {'N', "  12.5", 1, "-", "  12.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.Type) + " " + c.Text);
    // Set before the table is opened, so whatever the reader takes from the date setting agrees
    // with the text made later.
    DateFmt = static_cast<uint16_t>(c.Fmt);
    DateSep = c.Sep;
    auto r = TTableReader::Open(File("f.dbf", DbaseTable(3, {{"F", c.Type, static_cast<uint8_t>(c.Bytes.size())}}, {c.Bytes})));
    ASSERT_TRUE(r);
    EXPECT_EQ(c.Text, CellOf(*r, 0, 0));
  }
}

TEST_F(TableReader, ParadoxValueTexts) {
  const auto be32 = [](uint32_t v) {
    std::string s(4, '\0');
    PutBe(s, 0, v, 4);
    return s;
  };
  DateFmt = 2;
  DateSep = "-";
  struct Case {
    uint8_t Code;
    std::string Bytes;
    std::string Text;
  };
  // Day 730180 is 1 March 2000; the cycles of 400 years around it.
  const Case cases[] = {
      {2, be32(0x80000000u + 730180), "2000-03-01"},
      {2, be32(0x80000000u + 730179), "2000-02-29"},
      {2, be32(0x80000000u + 730180 - 146097), "1600-03-01"},
      {2, be32(0x80000000u + 730180 + 146097), "2400-03-01"},
      {2, be32(0x80000000u + 1), "0001-01-01"},
      {2, be32(0), "    -  -  "},
      {3, std::string("\x80\x2A", 2), "42"},
      {20, std::string("\x00\x00\x00\x80", 4), "  :  :  "},
      {20, std::string("\xE8\x03\x00\x80", 4) /* 1000 ms */, "00:00:01"},
      {9, std::string("\x01", 1), "True"},
      {9, std::string("\x00", 1), "False"},
      {12, std::string(11, '\0'), "  MEMO  "},
      {13, std::string(11, '\0'), " <Blob> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    auto r = TTableReader::Open(File("v.db", ParadoxTable(4, {{"F", c.Code, static_cast<uint8_t>(c.Bytes.size())}}, {c.Bytes})));
    ASSERT_TRUE(r);
    EXPECT_EQ(c.Text, CellOf(*r, 0, 0));
  }
}

TEST_F(TableReader, TypeAndVersionNames) {
  EXPECT_EQ("~FoxPro 2.x + MEMO (.fmp)~", std::string(TableTypeName(0xF5).view()));
  EXPECT_EQ("~This is a non-indexed .DB data file~", std::string(TableTypeName(2, tkParadox).view()));
  EXPECT_EQ("CSV file", std::string(TableTypeName(0, tkText).view()));
  EXPECT_EQ("Version 5.x", std::string(ParadoxVersionName(11).view()));
  EXPECT_EQ("Version 3.5", std::string(ParadoxVersionName(4).view()));
  EXPECT_EQ('@', ParadoxTypeLetter(21));
  EXPECT_EQ('?', ParadoxTypeLetter(7));
  // The size byte in the header is not always the width: a # field that says 3 takes 17, and a B
  // field that says 30 takes 20.
  EXPECT_EQ(10, ParadoxFieldSize(5, 'M'));
  EXPECT_EQ(20, ParadoxFieldSize(30, 'B'));
  EXPECT_EQ(17, ParadoxFieldSize(3, '#'));
  EXPECT_EQ("AutoIncrement", std::string(FieldTypeName('+', tkDbase).view()));
  // The same letter can have another name in another kind of table, so the kind is passed with it.
  EXPECT_EQ("ParadoxOLE", std::string(FieldTypeName('O', tkParadox).view()));
  EXPECT_EQ(" CSV (Text)", std::string(FieldTypeName(';', tkText).view()));
}

TEST_F(TableReader, MemoFilesOfEachLayout) {
  // dBASE III: block 1 at 512, up to 1Ah.
  std::string dbt(512, '\0');
  dbt += "hello memo\x1A\x1A";
  File("m3.dbt", dbt);
  auto r = TTableReader::Open(File("m3.dbf", DbaseTable(0x83, {{"NOTE", 'M', 10}}, {"         1", "         0", "         9"})));
  ASSERT_TRUE(r);
  // The buffer is sized once, for 11 bytes, and memoOf uses it for all tables below. Their records
  // have 11 bytes or fewer; a longer one would need a new buffer.
  std::vector<uint8_t> rec(r->RecordSize);
  TMemoPlace place;
  bool missing;
  // r is captured by reference, so after each new Open the same lambda reads the new table.
  auto memoOf = [&](int32_t n) {
    r->SeekRecord(n);
    r->ReadRecords(rec.data(), 1);
    return FindMemo(*r, r->Field(0), rec.data(), place, missing);
  };
  ASSERT_TRUE(memoOf(0));
  EXPECT_EQ(512, place.Start);
  EXPECT_EQ(10, place.Length);
  EXPECT_EQ("  Memo  ", CellOf(*r, 0, 0));
  EXPECT_FALSE(memoOf(1));
  // Block 0 means that the record has no memo, which is not the same as a missing one; the cell
  // shows it with a small m.
  EXPECT_FALSE(missing);
  EXPECT_EQ("  memo  ", CellOf(*r, 1, 0));
  // Block 9 would start at 9 x 512 = 4608, far beyond the 524 bytes of the file.
  EXPECT_FALSE(memoOf(2));  // past the memo file
  EXPECT_TRUE(missing);

  // dBASE IV: the block size at 20, the length at the block + 4.
  std::string iv(1024, '\0');
  PutLe(iv, 20, 256, 2);
  PutLe(iv, 512 + 4, 8 + 5, 2);
  std::memcpy(&iv[520], "fives", 5);
  File("m4.dbt", iv);
  r = TTableReader::Open(File("m4.dbf", DbaseTable(0x8B, {{"NOTE", 'M', 10}}, {"         2"})));
  ASSERT_TRUE(r);
  ASSERT_TRUE(memoOf(0));
  // Block 2 of 256 bytes starts at 512. The stored length of 13 includes the 8-byte block head, so
  // the text starts at 520 and has 5 bytes.
  EXPECT_EQ(520, place.Start);
  EXPECT_EQ(5, place.Length);

  // Visual FoxPro: .FPT, big-endian block size and length, 4-byte block.
  std::string fpt(128, '\0');
  PutBe(fpt, 4, 64, 4);
  PutBe(fpt, 64 + 4, 3, 4);
  std::memcpy(&fpt[72], "vfp", 3);
  File("mv.FPT", fpt);
  std::string block(4, '\0');
  PutLe(block, 0, 1, 4);
  r = TTableReader::Open(File("mv.dbf", DbaseTable('0', {{"NOTE", 'M', 4}}, {block}, 263)));
  ASSERT_TRUE(r);
  ASSERT_TRUE(memoOf(0));
  // Block 1 of 64 bytes starts at 64 and the text 8 bytes later. Here the stored length is that of
  // the text alone, so nothing is taken off the 3.
  EXPECT_EQ(72, place.Start);
  EXPECT_EQ(3, place.Length);
  EXPECT_EQ("MEMO", CellOf(*r, 0, 0));

  // No memo file at all.
  r = TTableReader::Open(File("none.dbf", DbaseTable(3, {{"NOTE", 'M', 10}}, {"         1"})));
  ASSERT_TRUE(r);
  EXPECT_FALSE(memoOf(0));
  EXPECT_TRUE(missing);
}

// Headers with fields set to edge values and files cut short: each opens
// or is refused, and every cell of what opens formats inside its record.
TEST_F(TableReader, DamageSweep) {
  const std::string dbf = DbaseTable(0x8B, {{"NAME", 'C', 6}, {"WHEN", 'D', 8}, {"CASH", 'Y', 8}, {"NOTE", 'M', 10},
                                            {"STAMP", '@', 8}, {"ID", 'I', 4}},
                                     {"a", "b", "c"});
  const std::string pdx = ParadoxTable(12, {{"A", 1, 4}, {"D", 2, 4}, {"N", 6, 8}, {"M", 12, 11}}, {"x", "y"});
  const uint64_t edges[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0xFFFFFFFF};
  std::mt19937 rng(62);
  Answer() = kCmYes;
  for (const std::string* base : {&dbf, &pdx}) {
    const std::string name = base == &dbf ? "d.dbf" : "d.db";
    for (int round = 0; round < 150; ++round) {
      std::string t = *base;
      if (round % 5 == 4) {
        t.resize(rng() % t.size());
      } else {
        // The dBASE table has only 361 bytes, 225 of header, 3 x 45 of records and the 1Ah, so the
        // smaller limit applies and a wide value near the end must be skipped.
        const std::size_t at = rng() % std::min<std::size_t>(t.size(), 400);
        const int width = 1 << (rng() % 3);
        if (at + static_cast<std::size_t>(width) <= t.size()) PutLe(t, at, edges[rng() % std::size(edges)], width);
      }
      auto r = TTableReader::Open(File(name, t));
      if (!r) continue;
      ASSERT_LE(r->RecordCount, std::max<int64_t>(0, r->FileSize));
      // A damaged header can announce a record of nearly any size, so the buffer takes the
      // reader's own maximum rather than the size the table claims.
      std::vector<uint8_t> rec(TTableReader::kMaxRead);
      for (int32_t n = 0; n < std::min(r->RecordCount, 5); ++n) {
        r->SeekRecord(n);
        // Each record counted must lie in the file as a whole; otherwise RecordCount was not cut
        // far enough.
        ASSERT_LE(r->RecordPos(n) + r->RecordSize, r->FileSize);
        r->ReadRecords(rec.data(), 1);
        for (int32_t f = 0; f < r->FieldCount; ++f) {
          std::string text;
          bool empty;
          // A field either ends within the record or is marked Outside. The text is then asked for
          // in both cases, since the formatting has to cope with such a field by itself.
          ASSERT_TRUE(r->Field(f).Outside || r->Field(f).Offset + r->Field(f).FullLength <= r->RecordSize);
          TableCellText(*r, r->Field(f), rec.data(), text, empty);
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor::test
