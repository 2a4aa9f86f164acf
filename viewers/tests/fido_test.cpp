/*
 * Builds packets and stored messages byte by byte, writes them to a temporary host directory
 * mapped as drive D, and compares what the viewer functions and windows make of them. The builders
 * give well-formed data; tests then change a field, cut the bytes or overwrite some. FidoFiles
 * calls the reading functions directly. FidoWindows queues keys and checks first and opens the
 * file last, because the script runs while the open call shows its window. Results and settings
 * also travel through globals such as PacketName, MsgIdAddress and PendingTempName, so the order
 * of calls matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "platform/fs.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "shell/tests/scriptkit.h"
#include "shell/windows/openfile.h"
#include "shell/windows/savedstate.h"
#include "testkit/testkit.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"
#include "viewers/fido/fidotext.h"
#include "viewers/fido/msgfile.h"
#include "viewers/fido/packet.h"
#include "viewers/install.h"

namespace qor::viewers {
namespace {

using os::PcKey;

// Low byte first, whatever the host's byte order; bits above the lower 16 are dropped. 0x1234
// becomes 34 12.
void Put16(std::string& S, uint32_t V) {
  S += static_cast<char>(V & 0xFF);
  S += static_cast<char>((V >> 8) & 0xFF);
}

// The default values all differ, so two fields read in the wrong order show up in a comparison.
// Month counts from 0: Month 0 with Day 5 is 5 January.
struct PktHeader {
  uint32_t OrigNode = 123, DestNode = 45, Year = 2024, Month = 0, Day = 5, Hour = 9, Minute = 8, Second = 7;
  uint32_t Type = 2, OrigNet = 5020, DestNet = 5030;
};

// Twelve words (24 bytes) and 34 zero bytes make the 58 bytes after which the first message
// starts. The order in the loop is the layout of the file and differs from that of the struct.
std::string PacketHeader(const PktHeader& H = {}) {
  std::string s;
  for (uint32_t v : {H.OrigNode, H.DestNode, H.Year, H.Month, H.Day, H.Hour, H.Minute, H.Second, 0u, H.Type,
                     H.OrigNet, H.DestNet})
    Put16(s, v);
  s.append(34, '\0');
  return s;
}

struct PktMsg {
  std::string From = "Ann Sender", To = "Bob Reader", Subject = "Hello", Date = "05 Jan 24  09:08:07";
  std::string Text = "Hi Bob\r";
  uint32_t OrigNode = 1, DestNode = 2, OrigNet = 5020, DestNet = 5030;
};

// Seven words and a 20-byte date make a 34-byte header; To, From, Subject and Text follow, each
// closed by a zero byte. The leading 2 marks a message, where a zero word ends the packet. The
// defaults give 34 + 11 + 11 + 6 + 8 = 70 bytes.
std::string PackedMsg(const PktMsg& M) {
  std::string s;
  for (uint32_t v : {2u, M.OrigNode, M.DestNode, M.OrigNet, M.DestNet, 0u, 0u}) Put16(s, v);
  // A long date is cut to 19 characters so that the field keeps its closing zero; a short or empty
  // one is padded, so the names start at offset 34 in either case.
  std::string date = M.Date.substr(0, 19);
  date.resize(20, '\0');
  s += date;
  for (const std::string* t : {&M.To, &M.From, &M.Subject, &M.Text}) s += *t + '\0';
  return s;
}

// A stored message: the 190-byte header and Body.
std::string StoredMsg(const std::string& Body, const std::string& From = "Ann Sender",
                      const std::string& To = "Bob Reader") {
  // Equal lengths are replaced below, so the header stays 190 bytes long. From and To have 36
  // bytes each; a name of 36 characters fills its field and leaves no zero byte at the end.
  std::string h(190, '\0');
  h.replace(0, From.size(), From);
  h.replace(36, To.size(), To);
  h.replace(72, 5, "Greet");
  h.replace(144, 19, "05 Jan 24  09:08:07");
  // V has to fit in 16 bits. 5020 is 0x139C and is stored as 9C 13.
  const auto put = [&](std::size_t At, uint32_t V) {
    h[At] = static_cast<char>(V & 0xFF);
    h[At + 1] = static_cast<char>(V >> 8);
  };
  put(166, 2);     // destination node
  put(168, 1);     // origin node
  put(172, 5020);  // origin net
  put(174, 5030);  // destination net
  put(176, 7);     // a zone the viewer does not show
  return h + Body;
}

const std::string kKludge = "\x01MSGID: 2:5020/1 1234abcd\r";

// The lines of a collection as strings.
std::vector<std::string> Texts(TCollection& C) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < C.Count; ++i) v.emplace_back(LineAt(&C, i));
  return v;
}

// The returned strings are copies and outlive the local collection. The split also leaves its
// address in MsgIdAddress, and some tests call this for that effect alone.
std::vector<std::string> Split(const std::string& Text) {
  Local<TUnsortedStringCollection> lines(5, 5);
  SplitMsgText(lines, Text);
  return Texts(lines);
}

class FidoFiles : public testing::Test {
 protected:
  void SetUp() override {
    Host = test::MakeTempDir("fido");
    test::MapDrive('D', Host);
  }
  // Writes the file and answers its program name. The old file goes first:
  // a file emptied and written again is flushed to the disk at once.
  std::string Write(const std::string& Name, const std::string& Bytes) {
    std::filesystem::remove(Host + "/" + Name);
    test::WriteHostFile(Host + "/" + Name, Bytes);
    return "D:\\" + Name;
  }
  std::string Host;
};

// ---- Packets -------------------------------------------------------------------------

TEST_F(FidoFiles, PacketHeaderChecksAndSummary) {
  const std::string good = Write("a.pkt", PacketHeader());
  EXPECT_TRUE(IsPacket(good));
  uint32_t type = 0;
  String date, from, to;
  EXPECT_TRUE(ReadPacketSummary(good, type, date, from, to));
  EXPECT_EQ(type, 2u);
  EXPECT_EQ(date, "Date: 05-01-2024  Time: 09:08:07");  // month 0 is January
  EXPECT_EQ(from, "From: 2:5020/123");
  EXPECT_EQ(to, "To  : 2:5030/45");
  {
    Local<TFidoPktList> list(good);  // exactly 58 bytes
    EXPECT_EQ(list.Count, 0);
  }
  // Each case spoils one field of an otherwise valid header, so a failure points at one check. The
  // values lie just outside the accepted range, as 12 does for months counted from 0.
  struct Bad {
    PktHeader H;
    const char* Why;
  };
  const Bad bad[] = {{{.Month = 12}, "month 12"}, {{.Day = 0}, "day 0"},     {{.Day = 32}, "day 32"},
                     {{.Hour = 24}, "hour 24"},   {{.Minute = 60}, "minute"}, {{.Second = 60}, "second"},
                     {{.Type = 3}, "type 3"}};
  for (const Bad& b : bad) EXPECT_FALSE(IsPacket(Write("b.pkt", PacketHeader(b.H)))) << b.Why;
  // One byte short of a whole header, with every field still in place.
  EXPECT_FALSE(IsPacket(Write("c.pkt", PacketHeader().substr(0, 57))));
  EXPECT_FALSE(IsPacket("D:\\missing.pkt"));
  // The strings still hold the good packet's values here, so the checks below show that a failed
  // read replaces them.
  EXPECT_FALSE(ReadPacketSummary("D:\\missing.pkt", type, date, from, to));
  EXPECT_EQ(date, "Unknown date and time");
  EXPECT_EQ(from, "Unknown");
  EXPECT_EQ(to, "Unknown");
}

TEST_F(FidoFiles, PacketListsItsMessages) {
  PktMsg a, b, c;
  b.From = std::string(300, 'F');  // kept to 255 characters
  b.Subject = "";
  // An address keeps the net in its low word and the node in its high word: these two give
  // 0xBEEF1234.
  b.OrigNet = 0x1234, b.OrigNode = 0xBEEF, b.DestNet = 7, b.DestNode = 9;
  c.Date = "";
  const std::string file = PacketHeader() + PackedMsg(a) + PackedMsg(b) + PackedMsg(c) + std::string(2, '\0');
  const std::string name = Write("list.pkt", file);
  Local<TFidoPktList> list(name);
  EXPECT_EQ(PStrView(list.FileName), name);
  ASSERT_EQ(list.Count, 3);  // the closing zero word is no message
  EXPECT_EQ(list.Msg(0)->Position, 58u);
  // The first message takes 70 bytes, so the second starts at 128.
  EXPECT_EQ(list.Msg(1)->Position, 58 + PackedMsg(a).size());
  EXPECT_EQ(PStrView(list.Msg(0)->FromName), "Ann Sender");
  EXPECT_EQ(PStrView(list.Msg(0)->ToName), "Bob Reader");
  EXPECT_EQ(PStrView(list.Msg(0)->Date), "05 Jan 24  09:08:07");
  EXPECT_EQ(PStrView(list.Msg(1)->FromName), std::string(255, 'F'));
  // An empty subject is kept as one blank, while the empty date of the third message stays empty.
  EXPECT_EQ(PStrView(list.Msg(1)->Subject), " ");
  EXPECT_EQ(list.Msg(1)->OrigAddr, 0x1234u | 0xBEEFu << 16);
  EXPECT_EQ(list.Msg(1)->DestAddr, 7u | 9u << 16);
  EXPECT_EQ(PStrView(list.Msg(2)->Date), "");

  // The list's rows: three columns of 26.
  TFidoMsgList box(TRect(0, 0, 78, 5), 1, nullptr);
  box.NewList(&list);
  // The 10-character name is padded with 16 blanks to its 26 columns. In row 1 the long name is
  // cut to 26, which leaves no gap before the next column. The second argument limits the length
  // of the whole row.
  EXPECT_EQ(box.GetText(0, 255), "Ann Sender" + std::string(16, ' ') + "Bob Reader" + std::string(16, ' ') + "Hello");
  EXPECT_EQ(box.GetText(1, 255), std::string(26, 'F') + "Bob Reader");  // a blank subject
  EXPECT_EQ(box.GetText(0, 10), "Ann Sender");
  EXPECT_EQ(box.GetText(3, 255), "");
  box.Done(false);

  // A message's text.
  PacketName = name;
  char buffer[64];
  uint32_t length = 0;
  // False means that the text fitted. The length counts the closing zero: 7 characters and 1.
  EXPECT_FALSE(ReadPktMsgText(*list.Msg(1), length, buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), "Hi Bob\r");
  EXPECT_EQ(length, 8u);
}

TEST_F(FidoFiles, TruncatedPacketsEndAtTheirEnd) {
  PktMsg m;
  const std::string whole = PacketHeader() + PackedMsg(m) + PackedMsg(m);
  // The whole packet has 198 bytes and the second message starts at 128, so the cuts fall at 195,
  // 164, 148 and 128. A message is listed once its 34-byte header is complete, even if its names
  // or text are not.
  const std::size_t second = 58 + PackedMsg(m).size();
  // Cut in the second message's text, in its names, and in its 34-byte header.
  struct Cut {
    std::size_t At;
    int32_t Count;
  };
  for (const Cut c : {Cut{whole.size() - 3, 2}, Cut{second + 36, 2}, Cut{second + 20, 1}, Cut{second, 1}}) {
    const std::string name = Write("cut.pkt", whole.substr(0, c.At));
    Local<TFidoPktList> list(name);
    EXPECT_EQ(list.Count, c.Count) << c.At;
  }
  // Two bytes remain after the second header: they become the start of ToName, and the later
  // fields are empty.
  const std::string name = Write("cut.pkt", whole.substr(0, second + 36));
  Local<TFidoPktList> list(name);
  ASSERT_EQ(list.Count, 2);
  EXPECT_EQ(PStrView(list.Msg(1)->ToName), "Bo");
  EXPECT_EQ(PStrView(list.Msg(1)->FromName), "");
  PacketName = name;
  // The buffer and the length start with wrong values, so a call that left them untouched would
  // fail the checks. With no text left, the result is a lone zero byte and length 1.
  char buffer[16] = "garbage";
  uint32_t length = 9;
  ReadPktMsgText(*list.Msg(1), length, buffer, sizeof buffer);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(FidoFiles, LongTextIsCutToTheBuffer) {
  PktMsg m;
  m.Text = std::string(70000, 'x');
  const std::string name = Write("long.pkt", PacketHeader() + PackedMsg(m));
  Local<TFidoPktList> list(name);
  ASSERT_EQ(list.Count, 1);
  PacketName = name;
  // Eight bytes more than the size passed to the call: a write past the limit would overwrite a
  // 'z'.
  std::vector<char> buffer(kPktMsgTextBuffer + 8, 'z');
  uint32_t length = 0;
  EXPECT_TRUE(ReadPktMsgText(*list.Msg(0), length, buffer.data(), kPktMsgTextBuffer));
  // The length includes the closing zero, so the text itself is one character shorter than the
  // buffer.
  EXPECT_EQ(length, kPktMsgTextBuffer);
  EXPECT_EQ(buffer[kPktMsgTextBuffer - 1], '\0');
  EXPECT_EQ(buffer[kPktMsgTextBuffer], 'z');
}

// ---- Display lines -------------------------------------------------------------------

TEST(FidoSplit, LinesFromTheText) {
  const std::string l100(100, 'a');
  struct Case {
    std::string Text;
    std::vector<std::string> Lines;
  };
  // A line holds at most 78 characters. A CR before a long line takes one of those places, hence
  // 77 in the sixth case. What follows the last CR becomes a line even when it is empty, and a
  // zero byte ends the text.
  const Case cases[] = {
      {"one\r\ntwo\r\n", {"one", "", "two", "", ""}},  // CR LF: an empty line after each
      {"one\rtwo\r", {"one", "two", ""}},
      {"one\rtwo", {"one", "two"}},
      {l100 + "\r", {std::string(78, 'a'), std::string(22, 'a'), ""}},
      {"x\r" + l100, {"x", std::string(77, 'a'), std::string(23, 'a')}},  // the CR counts until stored
      {"", {""}},
      {std::string("ab\0cd", 5), {"ab"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.Text), c.Lines) << c.Text;
}

TEST(FidoSplit, MsgIdAddress) {
  // Each split sets MsgIdAddress anew, and a text without an address clears it. The unmarked MSGID
  // below comes straight after a found address, so a value left over from that split would be
  // noticed.
  Split("Hello\r");
  EXPECT_EQ(MsgIdAddress, "");
  Split("\x01MSGID: 2:5020/1.5 12345678\rtext\r");
  EXPECT_EQ(MsgIdAddress, "2:5020/1.5");
  Split("\x01MSGID:  \t2:5020/9\t \r");
  EXPECT_EQ(MsgIdAddress, "2:5020/9");
  Split("MSGID: 2:1/1\r");  // no kludge mark
  EXPECT_EQ(MsgIdAddress, "");
  // With its prefix the line has 97 characters, more than the 78 of a display line.
  Split("\x01MSGID:" + std::string(90, 'z') + "\r");  // a cut line gives none
  EXPECT_EQ(MsgIdAddress, "");
}

TEST(FidoText, Functions) {
  // The first argument picks the alignment: 1 right, 2 left, 3 centred, 0 no padding. When the
  // blanks cannot be halved, the left side gets the extra one: width 5 puts two before "12" and
  // one after. Text that is too long is cut, and a result stops at 255 characters.
  EXPECT_EQ(AlignText(1, 5, "12"), "   12");
  EXPECT_EQ(AlignText(2, 5, "12"), "12   ");
  EXPECT_EQ(AlignText(3, 6, "12"), "  12  ");
  EXPECT_EQ(AlignText(3, 5, "12"), "  12 ");  // the last blank dropped
  EXPECT_EQ(AlignText(2, 3, "12345"), "123");
  EXPECT_EQ(AlignText(0, 3, "1"), "1");
  EXPECT_EQ(AlignText(2, 300, "").size(), 255u);
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Spaces(-1), "");
  // Two is the least width, not a limit: longer numbers keep all their digits.
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(2024), "2024");
  EXPECT_EQ(StripChar('~', "~Msg~  :"), "Msg  :");
  EXPECT_TRUE(InRange(5, 1, 5));
  EXPECT_FALSE(InRange(5, 1, 0));
}

TEST(FidoText, LineColours) {
  // Each kind of line gets its own colour, so the result tells which rule was applied. The colour
  // replaces the low four bits of 0x17 and the background stays: 10 gives 0x1A, and 0x74 gives
  // 0x14.
  ViewerDefaults.PKTCArea = 10, ViewerDefaults.PKTCCitate = 14, ViewerDefaults.PKTCOrigin = 11;
  ViewerDefaults.PKTCCluges = 0x74;  // only the low four bits count
  struct Case {
    std::string Line;
    uint8_t Attr;
    std::string Shown;
  };
  const Case cases[] = {
      {"plain", 0x17, "plain"},
      {"AREA:NET.GENERAL", 0x1A, "AREA:NET.GENERAL"},
      {"AB> quoted", 0x1E, "AB> quoted"},
      {" * Origin: somewhere (2:5020/1)", 0x1B, " * Origin: somewhere (2:5020/1)"},
      {"SEEN-BY: 5020/1 > 2", 0x14, "SEEN-BY: 5020/1 > 2"},
      {"\x01" "AREA > MSGID", 0x14, "AREA > MSGID"},  // the kludge mark wins and is not shown
  };
  for (const Case& c : cases) {
    std::string_view s = c.Line;
    // LineAttr takes the view by reference and moves it past the mark byte, so the shown text can
    // be compared only after this call.
    EXPECT_EQ(TFidoTextView::LineAttr(s, 0x17), c.Attr) << c.Line;
    EXPECT_EQ(s, c.Shown);
  }
  // The defaults are global, so the changed colours would otherwise carry over into later tests of
  // the same run.
  ViewerDefaults = TViewerDefaults();
}

TEST(FidoText, AreaNameAndSavedLines) {
  Local<TUnsortedStringCollection> lines(5, 5);
  // This gives five lines, the last two of them empty; SavedLines writes an empty line as one
  // blank.
  SplitMsgText(lines, "AREA:NET.TALK\r\x01PID: x\rsecond AREA  OTHER\r\r");
  // The name is what follows the first AREA up to a blank or the end of the line, so the colon
  // stays in it.
  EXPECT_EQ(AreaNameOf(&lines), ":NET.TALK");
  EXPECT_EQ(SavedLines(&lines), "AREA:NET.TALK\r\nPID: x\r\nsecond AREA  OTHER\r\n \r\n \r\n");
  Local<TUnsortedStringCollection> none(5, 5);
  // The match is case-sensitive, so "area" in the first line is passed over. The tab and blank
  // before NAME are skipped.
  SplitMsgText(none, "no area\r  AREA\t NAME more\r");
  EXPECT_EQ(AreaNameOf(&none), "NAME");
}

// The stream has to start at the end of an existing file, as one at offset 0 would overwrite
// "first". The second round repeats this on a file that has already been appended to. A missing
// file is created, but a directory or a path through a missing directory gives null, which callers
// have to check for.
TEST_F(FidoFiles, AppendingNeverEmptiesAFile) {
  const std::string name = Write("save.txt", "first\r\n");
  for (int i = 0; i < 2; ++i) {
    TStream* s = OpenForAppend(name);
    ASSERT_NE(s, nullptr);
    s->Write("more\r\n", 6);
    FreeObject(s);
  }
  EXPECT_EQ(test::ReadHostFile(Host + "/save.txt"), "first\r\nmore\r\nmore\r\n");
  TStream* s = OpenForAppend("D:\\new.txt");
  ASSERT_NE(s, nullptr);
  FreeObject(s);
  EXPECT_TRUE(FileExists("D:\\new.txt"));
  EXPECT_EQ(OpenForAppend("D:\\"), nullptr);
  EXPECT_EQ(OpenForAppend("D:\\nodir\\x.txt"), nullptr);
}

// ---- Message files -------------------------------------------------------------------

TEST_F(FidoFiles, MessageFileRecognition) {
  EXPECT_TRUE(IsMsgFile(Write("1.msg", StoredMsg(kKludge + "text\r"))));
  // The literals are split after the mark because F is a hex digit and would be read as part of
  // the escape. On failure, k + 1 prints the kludge without its mark byte.
  for (const char* k : {"\x01" "FMPT 3\r", "\x01" "INTL 2:1/1 2:1/2\r", "\x01" "TOPT 1\r", "\x01" "PID: x\r"})
    EXPECT_TRUE(IsMsgFile(Write("2.msg", StoredMsg(k)))) << k + 1;
  EXPECT_FALSE(IsMsgFile(Write("3.msg", StoredMsg("no kludge\r"))));
  // The kludge is the right one, but it stands where the stored header belongs and does not count
  // there.
  EXPECT_FALSE(IsMsgFile(Write("4.msg", "\x01MSGID: 2:1/1 1\r")));  // at byte 0
  EXPECT_FALSE(IsMsgFile(Write("5.msg", StoredMsg("\x01msgid: 2:1/1 1\r"))));
  EXPECT_FALSE(IsMsgFile("D:\\none.msg"));
  // A match across the search's block border.
  EXPECT_TRUE(IsMsgFile(Write("6.msg", std::string(32766, 'x') + kKludge)));
}

TEST_F(FidoFiles, MessageFileLines) {
  // Lines are cut at 77 characters here, one less than in SplitMsgText, so 100 become 77 and 23. A
  // LF does not end a line, and "unfinished" is dropped because no CR closes it.
  const std::string body = kKludge + std::string(100, 'a') + "\r" + std::string(76, 'b') + "\r" + "one\ntwo\r" +
                           "unfinished";
  const std::string name = Write("1.msg", StoredMsg(body));
  Local<TUnsortedStringCollection> lines(5, 5);
  String date, subject, to, from;
  ReadMsgFile(lines, name, date, subject, to, from);
  EXPECT_EQ(from, "Ann Sender,( 2:5020/1 )");
  EXPECT_EQ(to, "Bob Reader,( 2:5030/2 )");
  EXPECT_EQ(subject, "Greet");
  EXPECT_EQ(date, "05 Jan 24  09:08:07");
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{kKludge.substr(0, kKludge.size() - 1), std::string(77, 'a'),
                                                    std::string(23, 'a'), std::string(76, 'b'), "one\ntwo"}));
  Local<TUnsortedStringCollection> none(5, 5);
  // The four strings still hold the first message's values, so the empty sender shows that a
  // failed read clears old text.
  ReadMsgFile(none, "D:\\none.msg", date, subject, to, from);
  EXPECT_EQ(none.Count, 0);
  EXPECT_EQ(from, "");
  // Names that fill their fields end at the field.
  ReadMsgFile(none, Write("2.msg", StoredMsg("x\r", std::string(36, 'N'), std::string(36, 'T'))), date, subject, to,
              from);
  // The name fills offsets 0 to 35 without a zero byte; a read that ignored the field's width
  // would run on into the To name.
  EXPECT_EQ(from, std::string(36, 'N') + ",( 2:5020/1 )");
  EXPECT_EQ(to, std::string(36, 'T') + ",( 2:5030/2 )");
}

TEST_F(FidoFiles, NeighbouringMessageFiles) {
  // The contents do not matter, as neighbours are found by number. The gaps at 1, 3, 4 and 7 are
  // what the cases step over or stop at.
  for (const char* n : {"0.msg", "2.msg", "5.msg", "6.MSG", "8.msg", "999.msg", "1000.msg", "1001.msg", "010.msg"})
    Write(n, "x");
  const std::string d = "D:\\";
  struct Case {
    std::string From, Next, Prev;
  };
  // Forwards, n + 1 is the one number tried; backwards, the search goes down to the nearest
  // existing file. The starting file need not exist: 007.msg counts as 7. Names come back in the
  // case they have on the disk.
  const Case cases[] = {
      {"5.msg", "6.MSG", "2.msg"},  // backwards over 3 and 4
      {"6.MSG", "", "5.msg"},       // forwards only to n + 1
      {"999.msg", "1000.msg", "8.msg"},
      {"1000.msg", "", "999.msg"},  // 1001 is never looked for
      {"2.msg", "", "0.msg"},
      {"0.msg", "", ""},
      {"007.msg", "8.msg", "6.MSG"},  // leading zeros; 010 is never a neighbour
      {"abc.msg", "", ""},
      {"12x.msg", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextMsgFile(d + c.From), c.Next.empty() ? "" : d + c.Next) << c.From;
    EXPECT_EQ(PrevMsgFile(d + c.From), c.Prev.empty() ? "" : d + c.Prev) << c.From;
  }
  uint32_t n = 0;
  // The largest 32-bit number is accepted, and one more is refused instead of wrapping round to 0.
  EXPECT_TRUE(MsgFileNumber("D:\\4294967295.msg", n));
  EXPECT_EQ(n, 4294967295u);
  EXPECT_FALSE(MsgFileNumber("D:\\4294967296.msg", n));
  EXPECT_EQ(PrevMsgFile("D:\\4294967295.msg"), d + "1001.msg");
}

TEST(FidoSave, HeadLineIsSeventyFiveCharacters) {
  // The name is centred in 17 columns between brackets: "12.msg" leaves 11 blanks, 5 before it and
  // 6 after. The directory is left out, and a longer name is cut to 17 so that the line keeps its
  // length.
  const String head = SavedMsgHeadLine("D:\\base\\12.msg");
  EXPECT_EQ(head.size(), 75u);
  EXPECT_EQ(head.view().substr(0, 10), std::string(9, '\xC4') + "[");
  EXPECT_EQ(head.view().substr(10, 18), std::string(5, ' ') + "12.msg" + std::string(6, ' ') + "]");
  EXPECT_EQ(SavedMsgHeadLine(std::string(30, 'n') + ".msg").view().substr(10, 18), std::string(17, 'n') + "]");
}

// ---- Damaged input -------------------------------------------------------------------

// Every list, open and split of a damaged packet or message file ends
// within its data (the sanitizer build checks the reads).
TEST_F(FidoFiles, DamageSweep) {
  std::string packet = PacketHeader();
  // The fixed seed gives the same damage in each run, so a failure can be repeated.
  std::mt19937 rng(60);
  for (int i = 0; i < 20; ++i) {
    PktMsg m;
    m.From += std::to_string(i);
    m.Text = kKludge + "AREA:X\r" + std::string(rng() % 120, 'q') + "\r> quote\r";
    packet += PackedMsg(m);
  }
  packet += std::string(2, '\0');
  // Takes the bytes along the whole path from recognition to display lines. The answer of IsPacket
  // is ignored because damaged bytes may pass or fail; what counts is that the list and the reads
  // stay within bounds.
  const auto exercise = [&](const std::string& Bytes) {
    const std::string name = Write("d.pkt", Bytes);
    IsPacket(name);
    Local<TFidoPktList> list(name);
    // A listed message uses up at least its 34-byte header, which bounds the count.
    EXPECT_LE(list.Count, static_cast<int32_t>(Bytes.size() / 34));
    PacketName = name;
    std::vector<char> buffer(256);
    for (int32_t i = 0; i < list.Count; ++i) {
      uint32_t length = 0;
      ReadPktMsgText(*list.Msg(i), length, buffer.data(), buffer.size());
      // This has to hold before the next line copies that many bytes out of the buffer.
      ASSERT_LE(length, buffer.size());
      Split(std::string(buffer.data(), length));
    }
  };
  // Every cut through the header and the first message, then a sample.
  for (std::size_t cut = 0; cut <= packet.size(); cut += cut < 160 ? 1 : 37) exercise(packet.substr(0, cut));
  for (int round = 0; round < 40; ++round) {
    std::string b = packet;
    // A hit on a closing zero joins two fields, so a text can grow beyond the 256-byte buffer.
    for (int f = 0; f < 8; ++f) b[rng() % b.size()] = static_cast<char>(rng());
    exercise(b);
  }
  const std::string msg = StoredMsg(kKludge + "line\r" + std::string(200, 'w') + "\r\x01PID: z\r");
  for (std::size_t cut = 0; cut <= msg.size(); cut += 4) {
    const std::string name = Write("9.msg", msg.substr(0, cut));
    IsMsgFile(name);
    Local<TUnsortedStringCollection> lines(5, 5);
    String date, subject, to, from;
    ReadMsgFile(lines, name, date, subject, to, from);
    // ReadMsgFile keeps its limit of 77 characters on cut files too.
    for (int32_t i = 0; i < lines.Count; ++i) EXPECT_LE(LineAt(&lines, i).size(), 77u);
  }
}

// ---- The windows ---------------------------------------------------------------------

class FidoWindows : public test::ScriptedAppTest {
 protected:
  void SetUp() override {
    ScriptedAppTest::SetUp();
    InstallViewerServices();
    Host = test::MakeTempDir("fidowin");
    test::MapDrive('D', Host);
    ViewerDefaults.Options |= 0x80 | 0x100 | 0x10;
    SystemSetup.Options &= ~0x03u;
  }
  std::string Write(const std::string& Name, const std::string& Bytes) {
    test::WriteHostFile(Host + "/" + Name, Bytes);
    return "D:\\" + Name;
  }
  bool HostExists(const std::string& Name) {
    for (const std::string& n : test::HostDirNames(Host))
      if (n == Name) return true;
    return false;
  }
  template <class T>
  static T* Top() {
    // Gives null when another kind of view is on top, so the callers check the result before they
    // use it.
    return dynamic_cast<T*>(Framework.TopView);
  }
  std::string Host;
};

TEST_F(FidoWindows, PacketListOpensMessagesAndSavesThem) {
  PktMsg a, b;
  b.From = "Second Sender";
  b.Text = "AREA:NET.TALK\r\x01MSGID: 2:5020/77 abc\rHello there\r";
  const std::string name = Write("mail.pkt", PacketHeader() + PackedMsg(a) + PackedMsg(b) + std::string(2, '\0'));
  // The block is queued here and runs later, inside OpenFileByExtension, at its place between the
  // keys. It may capture locals by reference because that call returns before the test ends.
  Then([&] {
    auto* v = Top<TFidoMsgViewer>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->HelpCtx, hcFidoMsgViewer);
    EXPECT_EQ(v->List->Range, 2);
    std::string shown;
    for (int y = 0; y < 6; ++y) shown += Row(y) + "\n";
    EXPECT_NE(shown.find("Second Sender"), std::string::npos) << shown;
  });
  Press(PcKey::Down);
  Press(PcKey::Enter);
  Then([&] {
    auto* w = Top<TFidoPktMsgWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(PStrView(w->HeaderPlain[0]), "Msg  :    2/2    " + std::string(30, ' ') + "Date :05 Jan 24  09:08:07");
    // The sender's address comes from the MSGID line, 2:5020/77, and not from the packed header,
    // which says 5020/1. The receiver's address is the packed one.
    EXPECT_EQ(PStrView(w->HeaderPlain[1]), "From :" + AlignText(2, 50, "Second Sender").str() + "2:5020/77");
    EXPECT_EQ(PStrView(w->HeaderPlain[2]), "To   :" + AlignText(2, 50, "Bob Reader").str() + "2:5030/2");
    EXPECT_EQ(PStrView(w->HeaderPlain[3]), "Subj :Hello");
    EXPECT_EQ(Texts(*w->TextView->Lines)[2], "Hello there");
  });
  // Both rounds save to the same name; the second has to append, so the file is compared with two
  // copies below.
  for (int i = 0; i < 2; ++i) {
    Press(PcKey::F2);
    TypeText("D:\\saved.txt");
    Press(PcKey::Enter);
  }
  Press(PcKey::Esc);
  Then([&] { EXPECT_NE(Top<TFidoMsgViewer>(), nullptr); });
  Press(PcKey::Esc);
  OpenFileByExtension(false, name, 255, -1);
  // An empty queue shows that the script ran to its end; a window that closed too early would
  // leave steps behind.
  EXPECT_TRUE(Due.empty());
  const std::string sep(75, '\xC4');
  // The doubled colon comes from the area name, which keeps its own. The MSGID line is saved
  // without its mark, and the blank line at the end is the empty line after the last CR.
  const std::string one = sep + "\r\nAREA: :NET.TALK\r\nMsg  :    2/2    " + std::string(30, ' ') +
                          "Date :05 Jan 24  09:08:07\r\nFrom :" + AlignText(2, 50, "Second Sender").str() +
                          "2:5020/77\r\nTo   :" + AlignText(2, 50, "Bob Reader").str() + "2:5030/2\r\nSubj :Hello\r\n" +
                          sep + "\r\nAREA:NET.TALK\r\nMSGID: 2:5020/77 abc\r\nHello there\r\n \r\n";
  EXPECT_EQ(test::ReadHostFile(Host + "/saved.txt"), one + one);
  EXPECT_TRUE(HostExists("mail.pkt"));
}

TEST_F(FidoWindows, ATextLongerThanTheBufferShowsCut) {
  PktMsg m;
  m.Text = std::string(70000, 'x');
  PacketName = Write("long.pkt", PacketHeader() + PackedMsg(m));
  Local<TFidoPktList> list(PacketName.view());
  ASSERT_EQ(list.Count, 1);
  std::vector<char> buffer(kPktMsgTextBuffer);
  uint32_t length = 0;
  const bool cut = ReadPktMsgText(*list.Msg(0), length, buffer.data(), buffer.size());
  auto* w = new TFidoPktMsgWindow(buffer.data(), length, cut, "a", "b", "c", "d", 1, 1, 0, 0);
  TCollection& lines = *w->TextView->Lines;
  // 65500 characters make 839 full lines of 78 and one of 58; the notice that the text was cut is
  // the 841st.
  ASSERT_EQ(lines.Count, 65500 / 78 + 2);
  EXPECT_EQ(LineAt(&lines, lines.Count - 2), std::string(65500 % 78, 'x'));
  EXPECT_EQ(LineAt(&lines, lines.Count - 1), GetString(kFidoCutText).view());
  EXPECT_EQ(w->TextView->Limit.Y, lines.Count);
  FreeObject(w);
}

TEST_F(FidoWindows, PacketSummaryBox) {
  const std::string name = Write("sum.pkt", PacketHeader() + PackedMsg(PktMsg()));
  AnswerBoxes(PcKey::Esc);  // the summary box, then the list
  Press(PcKey::F2);
  EXPECT_TRUE(OpenPacket(name));
  ASSERT_EQ(BoxTexts.size(), 2u);
  EXPECT_NE(BoxTexts[0].find("Date: 05-01-2024  Time: 09:08:07"), std::string::npos) << BoxTexts[0];
  EXPECT_NE(BoxTexts[0].find("From: 2:5020/123"), std::string::npos);
  // PacketInfoText is given the message count alone, so it is called after OpenPacket, while the
  // packet's name is still set.
  EXPECT_EQ(PacketInfoText(1), GetString(933).str() + LfnFExpand(name).str() +
                                   "\rDate: 05-01-2024  Time: 09:08:07\rFrom: 2:5020/123\rTo  : 2:5030/45\r" +
                                   GetString(934).str() + "1");
}

TEST_F(FidoWindows, NotTheirFilesGoOnToTheTextViewer) {
  // The text has 62 characters, enough for a header, so it fails on its values: the month word is
  // "om", or 28015.
  EXPECT_FALSE(OpenPacket(Write("text.pkt", "just some text that is long enough to be a header, really long")));
  EXPECT_FALSE(OpenMsgFile(Write("1.msg", StoredMsg("plain text\r"))));
}

TEST_F(FidoWindows, MessageFileStepsDeletesAndSaves) {
  Write("1.msg", StoredMsg(kKludge + "first\r"));
  Write("2.msg", StoredMsg(kKludge + "second\r"));
  const std::string three = Write("3.msg", StoredMsg(kKludge + "third\r"));
  Then([&] {
    auto* w = Top<TFidoMsgFileWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(PStrView(w->TextView->FromText), "Ann Sender,( 2:5020/1 )");
    EXPECT_EQ(LineAt(w->TextView->Lines, 1), "third");
  });
  // The box has to be closed with Enter before the next key. The window is still on 3.msg, so Left
  // leads to 2.msg.
  Press(PcKey::Right);  // no 4.msg: text 940
  Press(PcKey::Enter);
  Press(PcKey::Left);
  Then([&] {
    auto* w = Top<TFidoMsgFileWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(PStrView(w->FileName), "D:\\2.msg");
    EXPECT_EQ(LineAt(w->TextView->Lines, 1), "second");
  });
  Press(PcKey::F2);
  TypeText("D:\\out.txt");
  Press(PcKey::Enter);
  // Although 3.msg also exists, the window goes to the lower neighbour after the deletion.
  Press(PcKey::Delete);  // erases 2.msg and moves down to 1.msg
  Press(PcKey::Enter);
  Then([&] {
    auto* w = Top<TFidoMsgFileWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(PStrView(w->FileName), "D:\\1.msg");
  });
  Press(PcKey::Esc);
  OpenFileByExtension(false, three, 255, -1);
  EXPECT_TRUE(Due.empty());
  EXPECT_FALSE(HostExists("2.msg"));
  EXPECT_TRUE(HostExists("1.msg"));
  const std::string out = test::ReadHostFile(Host + "/out.txt");
  EXPECT_EQ(out.substr(0, 75), SavedMsgHeadLine("2.msg").str());
  EXPECT_NE(out.find("\r\nFrom : Ann Sender,( 2:5020/1 )\r\nTo   : Bob Reader,( 2:5030/2 )\r\nSubj : Greet\r\n"),
            std::string::npos);
  EXPECT_NE(out.find("MSGID: 2:5020/1 1234abcd\r\nsecond\r\n"), std::string::npos) << out;
}

TEST_F(FidoWindows, DeletingTheOnlyMessageFileClosesTheWindow) {
  const std::string sub = Host + "/base";
  std::filesystem::create_directory(sub);
  test::WriteHostFile(sub + "/1.msg", StoredMsg(kKludge));
  Write("2.msg", StoredMsg(kKludge));  // in another directory: never a neighbour
  Then([&] { ASSERT_NE(Top<TFidoMsgFileWindow>(), nullptr); });
  // With no neighbour left in its directory the window closes by itself, so no Esc is queued after
  // the confirming Enter.
  Press(PcKey::F8);
  Press(PcKey::Enter);
  EXPECT_TRUE(OpenMsgFile("D:\\base\\1.msg"));
  EXPECT_TRUE(Due.empty());
  EXPECT_TRUE(test::HostDirNames(sub).empty());
  EXPECT_TRUE(HostExists("2.msg"));
}

TEST_F(FidoWindows, OnlyAHandedOverTemporaryFileIsErased) {
  // A stale pending name: the file the user opened stays.
  const std::string pkt = Write("user.pkt", PacketHeader() + PackedMsg(PktMsg()));
  // A file is erased only if it is the pending one and also lies in the private directory. Opening
  // a packet clears the pending name even when it names another file.
  PendingTempName = "D:\\elsewhere.pkt";
  Press(PcKey::Esc);
  EXPECT_TRUE(OpenPacket(pkt));
  EXPECT_TRUE(HostExists("user.pkt"));
  EXPECT_TRUE(PendingTempName.empty());
  // The pending name of the file itself, outside the private directory: stays.
  PendingTempName = pkt;
  Press(PcKey::Esc);
  EXPECT_TRUE(OpenPacket(pkt));
  EXPECT_TRUE(HostExists("user.pkt"));

  // In the private directory: erased at the list's end ...
  const String dir = SwapDirPath();
  const String temp = dir + "x.pkt";
  {
    // The inner block closes the stream before the packet is opened. A header without messages is
    // still a valid packet, so the list opens and Esc closes it.
    Local<TFileStream> s(temp.view(), stCreate);
    const std::string bytes = PacketHeader();
    s.Write(bytes.data(), bytes.size());
  }
  PendingTempName = temp;
  Press(PcKey::Esc);
  EXPECT_TRUE(OpenPacket(temp.view()));
  EXPECT_FALSE(FileExists(temp.view()));
  // ... and at the first step of a message file.
  const String first = dir + "5.msg", next = dir + "6.msg";
  for (const String& n : {first, next}) {
    Local<TFileStream> s(n.view(), stCreate);
    const std::string bytes = StoredMsg(kKludge);
    s.Write(bytes.data(), bytes.size());
  }
  PendingTempName = first;
  Press(PcKey::Right);
  // Runs while the window is still open on 6.msg, which shows that the first file goes at the step
  // and not when the window closes.
  Then([&] { EXPECT_FALSE(FileExists(first.view())); });
  Press(PcKey::Esc);
  EXPECT_TRUE(OpenMsgFile(first.view()));
  EXPECT_TRUE(Due.empty());
  EXPECT_TRUE(FileExists(next.view()));
  // This file was never handed over, so the viewer leaves it and the test has to remove it.
  EraseFile(next.view());
}

}  // namespace
}  // namespace qor::viewers
