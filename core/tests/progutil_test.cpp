/*
 * Checks the program-wide helpers: switch lookup, the log, the fatal exits, the text progress bars
 * and the bit routines. The log tests share global settings and one file in the sandbox, so their
 * fixture sets a fixed clock and removes the file before and after each test. Logging needs
 * OpenLog first, and the file is then compared byte for byte. The exits run as death tests in a
 * child process, where both the exit code and the message are matched.
 */
#include "core/progutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include <sys/stat.h>

#include "core/runerror.h"
#include "platform/args.h"
#include "platform/clock.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

TEST(SwitchPos, PrefixMatchIgnoresCaseAndAcceptsDash) {
  // "/\xAF" is a switch with a small Cyrillic letter: matched as its capital.
  os::SetProgramArgs({"qor", "file.txt", "-nomouse", "/forcesave", "/\xAF"});
  // The result is the index of the argument, and 0 means not found. The text asked for has to be
  // just the beginning of the argument, so "/FORCE" finds "/forcesave".
  EXPECT_EQ(SwitchPos("/NOMOUSE"), 2);
  EXPECT_EQ(SwitchPos("/FORCE"), 3);
  EXPECT_EQ(SwitchPos("/\x8F"), 4);
  EXPECT_EQ(SwitchPos("/QUIET"), 0);
  EXPECT_EQ(SwitchPos("FILE"), 1);
  // The arguments are global to the process, so they are set back for the tests that follow.
  os::SetProgramArgs({"qor"});
}

class ProgramLog : public testing::Test {
 protected:
  void SetUp() override {
    clock_.SetNow({2026, 12, 22, 2, 17, 5, 32, 0});
    os::SetClock(&clock_);
    LogEnable = 1;
    LogClases = 0xFF;
    // OpenLog appends to an existing file, so a leftover from an earlier run would spoil the
    // comparison.
    std::remove(host_.c_str());
  }
  void TearDown() override {
    os::SetClock(nullptr);
    LogEnable = 0;
    LogClases = 0xFF;
    LogOpen = false;
    std::remove(host_.c_str());
  }
  std::string Log() const { return test::ReadHostFile(host_); }

  os::VirtualClock clock_;
  const std::string host_ = test::SandboxDir() + "/qor/qor.log";
  const std::string header_ = "----------  22-12-2026, 17:05:32 \r\n";
};

TEST_F(ProgramLog, ClassesMarkersAndOwnerOnlyFile) {
  EXPECT_EQ(LogFileName().view().substr(LogFileName().size() - 8), "\\qor.log");
  OpenLog();
  ASSERT_TRUE(LogOpen);
  struct stat st {};
  ASSERT_EQ(stat(host_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  LogWriteClass1("copy a b");
  // Each single class bit has its own marker. The value 3 combines two bits and gets a blank, the
  // same as a line without a class.
  const std::pair<uint16_t, char> markers[] = {{2, '!'}, {4, '#'}, {8, '?'}, {16, '^'}, {32, '\x7F'}, {64, '$'}, {3, ' '}};
  std::string want = header_ + "> 17:05:32  copy a b\r\n";
  for (auto [cls, marker] : markers) {
    LogWriteClass("text", cls);
    want += std::string(1, marker) + " 17:05:32  text\r\n";
  }
  LogWrite("plain");
  want += "  17:05:32  plain\r\n";
  EXPECT_EQ(Log(), want);
}

TEST_F(ProgramLog, OnlyTheChosenClasses) {
  // The setting is a bit mask. With 1 alone, class 2 and lines without a class are both dropped.
  LogClases = 1;
  OpenLog();
  LogWriteClass1("run");
  LogWriteClass("message", 2);
  LogWrite("other");
  EXPECT_EQ(Log(), header_ + "> 17:05:32  run\r\n");
}

TEST_F(ProgramLog, DisabledWritesNothing) {
  LogEnable = 0;
  OpenLog();
  EXPECT_FALSE(LogOpen);
  LogWriteClass1("run");
  struct stat st {};
  EXPECT_NE(stat(host_.c_str(), &st), 0);
}

TEST_F(ProgramLog, AppendedAtStartAndRecreatedWhenDeleted) {
  test::WriteHostFile(host_, "old\r\n");
  OpenLog();
  LogWriteClass1("one");
  // An empty line separates the old content from the new header.
  EXPECT_EQ(Log(), "old\r\n\r\n" + header_ + "> 17:05:32  one\r\n");
  std::remove(host_.c_str());
  // The file is gone when the next line is written, so it is made again with a fresh header, and
  // no empty line comes first. The clock moves by 2000 milliseconds, which shows that the header
  // takes the time of the write, not of OpenLog.
  clock_.Advance(2000);
  LogWriteClass1("two");
  EXPECT_EQ(Log(), "----------  22-12-2026, 17:05:34 \r\n> 17:05:34  two\r\n");
}

TEST_F(ProgramLog, UnwritableLogIsSkipped) {
  // A directory with the name of the log cannot be opened for writing, even by a user whom file
  // modes do not stop. The later write must simply do nothing.
  ASSERT_EQ(mkdir(host_.c_str(), 0700), 0);
  OpenLog();
  EXPECT_FALSE(LogOpen);
  LogWriteClass1("run");
  rmdir(host_.c_str());
}

TEST(FatalHaltDeathTest, EndsWithExitCodeOne) {
  EXPECT_EXIT(FatalHalt("Invalid resource file."), testing::ExitedWithCode(1), "Invalid resource file\\.");
}

// The reason may hold bytes of a damaged file: they reach the terminal as
// their screen glyphs (ESC as an arrow, NUL as a blank), never as controls.
TEST(RunErrorDeathTest, ReportsTheReasonInGlyphs) {
  EXPECT_EXIT(
      {
        ErrorMessageText = String(std::string_view("bad \x1B[2J\x00\x01 end", 14));
        ProgramRunErrorHandler(253);
      },
      testing::ExitedWithCode(253), "Runtime error 253: bad \u2190\\[2J \u263A end");
}

std::string Cells(std::initializer_list<std::pair<int, char>> Runs) {
  std::string s;
  for (auto [n, c] : Runs) s.append(static_cast<std::size_t>(n), c);
  return s;
}

TEST(ProgressBars, Texts) {
  EXPECT_EQ(ProgressBarStr(0, 0, 10), Cells({{10, kBarFull}}));
  EXPECT_EQ(ProgressBarStr(100, 50, 10), Cells({{5, kBarFull}, {5, kBarMedium}}));
  // Cells are rounded to the nearest: 2 of 3 over 10 cells is 6.67 and gives 7, 1 of 3 is 3.33 and
  // gives 3. A total of 0 counts as finished, and a value past the total fills the bar without
  // lengthening it.
  EXPECT_EQ(ProgressBarStr(3, 2, 10), Cells({{7, kBarFull}, {3, kBarMedium}}));
  EXPECT_EQ(ProgressBarStr(3, 1, 10), Cells({{3, kBarFull}, {7, kBarMedium}}));
  EXPECT_EQ(ProgressBarStr(10, 20, 10), Cells({{10, kBarFull}}));
  EXPECT_EQ(ProgressBarStr(int64_t{1} << 40, int64_t{1} << 39, 10), Cells({{5, kBarFull}, {5, kBarMedium}}));
  // Here the width comes first and the two values are percentages. The second level shows just
  // where it runs ahead of the first.
  EXPECT_EQ(TwoLevelBarStr(10, 30, 70), Cells({{3, kBarFull}, {4, kBarDark}, {3, kBarMedium}}));
  EXPECT_EQ(TwoLevelBarStr(10, 70, 30), Cells({{7, kBarFull}, {3, kBarMedium}}));
  EXPECT_EQ(TwoLevelBarStr(10, 150, 200), Cells({{10, kBarFull}}));
  // The smaller share is dark. The stretch up to the larger one is full when the second value
  // leads and medium when the first does.
  EXPECT_EQ(TwoLevelBarStrOf(100, 30, 70, 10), Cells({{3, kBarDark}, {4, kBarFull}, {3, kBarLight}}));
  EXPECT_EQ(TwoLevelBarStrOf(100, 70, 30, 10), Cells({{3, kBarDark}, {4, kBarMedium}, {3, kBarLight}}));
  EXPECT_EQ(TwoLevelBarStrOf(100, 0, 55, 10), Cells({{6, kBarFull}, {4, kBarLight}}));
  EXPECT_EQ(TwoLevelBarStrOf(0, 0, 0, 10), Cells({{10, kBarDark}}));
}

TEST(BitHelpers, BitsOfArraysAndWords) {
  uint8_t bits[2] = {};
  // BitSet and BitClear return the state before the change. Bit 9 is bit 1 of the second byte,
  // hence 0x02.
  EXPECT_FALSE(BitSet(bits, 9));
  EXPECT_TRUE(BitSet(bits, 9));
  EXPECT_EQ(bits[1], 0x02);
  EXPECT_TRUE(BitTest(bits, 9));
  EXPECT_FALSE(BitTest(bits, 1));
  EXPECT_TRUE(BitClear(bits, 9));
  EXPECT_FALSE(BitClear(bits, 9));
  EXPECT_EQ(bits[1], 0);
  // LowestBit gives 0 both for no bits and for bit 0, and SingleBit accepts 0, so a caller that
  // cares must test for zero itself.
  EXPECT_EQ(LowestBit(0), 0);
  EXPECT_EQ(LowestBit(0x18), 3);
  EXPECT_EQ(LowestBit(0x80000000u), 31);
  EXPECT_TRUE(SingleBit(0));
  EXPECT_TRUE(SingleBit(0x40));
  EXPECT_FALSE(SingleBit(0x41));
  EXPECT_EQ(ExtractBits(0xABCD, 4, 8), 0xBCu);
  // The full width is an edge case, because shifting a 32-bit value by 32 is undefined in C++.
  EXPECT_EQ(ExtractBits(0xFFFFFFFFu, 0, 32), 0xFFFFFFFFu);
  // Packing drops bits 6 and 18 and closes the gaps: bits 7 to 17 move down by one, bits 19 and 20
  // by two. Unpacking restores the positions with those two bits clear, so 0x1BFFBF, which has
  // neither, survives the round trip.
  EXPECT_EQ(PackOptionBits(0x40), 0u);
  EXPECT_EQ(PackOptionBits(0x80), 0x40u);
  EXPECT_EQ(PackOptionBits(0x180000), 0x60000u);
  EXPECT_EQ(UnpackOptionBits(PackOptionBits(0x7FFFF)), 0x7FFFFu & ~0x40040u);
  EXPECT_EQ(UnpackOptionBits(PackOptionBits(0x1BFFBF)), 0x1BFFBFu);
  int32_t longs[3] = {};
  FillLongs(longs, 2, -7);
  EXPECT_EQ(longs[1], -7);
  EXPECT_EQ(longs[2], 0);
  uint8_t b = 200;
  ClampByte(b, 100);
  EXPECT_EQ(b, 100);
}

}  // namespace
}  // namespace qor
