#include "core/progutil.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/args.h"

namespace qor {
namespace {

TEST(SwitchPos, PrefixMatchIgnoresCaseAndAcceptsDash) {
  // "/\xAF" is a switch with a small Cyrillic letter: matched as its capital.
  os::SetProgramArgs({"qor", "file.txt", "-nomouse", "/forcesave", "/\xAF"});
  EXPECT_EQ(SwitchPos("/NOMOUSE"), 2);
  EXPECT_EQ(SwitchPos("/FORCE"), 3);
  EXPECT_EQ(SwitchPos("/\x8F"), 4);
  EXPECT_EQ(SwitchPos("/QUIET"), 0);
  EXPECT_EQ(SwitchPos("FILE"), 1);
  os::SetProgramArgs({"qor"});
}

std::string Cells(std::initializer_list<std::pair<int, char>> Runs) {
  std::string s;
  for (auto [n, c] : Runs) s.append(static_cast<std::size_t>(n), c);
  return s;
}

TEST(ProgressBars, Texts) {
  EXPECT_EQ(ProgressBarStr(0, 0, 10), Cells({{10, kBarFull}}));
  EXPECT_EQ(ProgressBarStr(100, 50, 10), Cells({{5, kBarFull}, {5, kBarMedium}}));
  EXPECT_EQ(ProgressBarStr(3, 2, 10), Cells({{7, kBarFull}, {3, kBarMedium}}));
  EXPECT_EQ(ProgressBarStr(3, 1, 10), Cells({{3, kBarFull}, {7, kBarMedium}}));
  EXPECT_EQ(ProgressBarStr(10, 20, 10), Cells({{10, kBarFull}}));
  EXPECT_EQ(ProgressBarStr(int64_t{1} << 40, int64_t{1} << 39, 10), Cells({{5, kBarFull}, {5, kBarMedium}}));
  EXPECT_EQ(TwoLevelBarStr(10, 30, 70), Cells({{3, kBarFull}, {4, kBarDark}, {3, kBarMedium}}));
  EXPECT_EQ(TwoLevelBarStr(10, 70, 30), Cells({{7, kBarFull}, {3, kBarMedium}}));
  EXPECT_EQ(TwoLevelBarStr(10, 150, 200), Cells({{10, kBarFull}}));
  EXPECT_EQ(TwoLevelBarStrOf(100, 30, 70, 10), Cells({{3, kBarDark}, {4, kBarFull}, {3, kBarLight}}));
  EXPECT_EQ(TwoLevelBarStrOf(100, 70, 30, 10), Cells({{3, kBarDark}, {4, kBarMedium}, {3, kBarLight}}));
  EXPECT_EQ(TwoLevelBarStrOf(100, 0, 55, 10), Cells({{6, kBarFull}, {4, kBarLight}}));
  EXPECT_EQ(TwoLevelBarStrOf(0, 0, 0, 10), Cells({{10, kBarDark}}));
}

TEST(BitHelpers, BitsOfArraysAndWords) {
  uint8_t bits[2] = {};
  EXPECT_FALSE(BitSet(bits, 9));
  EXPECT_TRUE(BitSet(bits, 9));
  EXPECT_EQ(bits[1], 0x02);
  EXPECT_TRUE(BitTest(bits, 9));
  EXPECT_FALSE(BitTest(bits, 1));
  EXPECT_TRUE(BitClear(bits, 9));
  EXPECT_FALSE(BitClear(bits, 9));
  EXPECT_EQ(bits[1], 0);
  EXPECT_EQ(LowestBit(0), 0);
  EXPECT_EQ(LowestBit(0x18), 3);
  EXPECT_EQ(LowestBit(0x80000000u), 31);
  EXPECT_TRUE(SingleBit(0));
  EXPECT_TRUE(SingleBit(0x40));
  EXPECT_FALSE(SingleBit(0x41));
  EXPECT_EQ(ExtractBits(0xABCD, 4, 8), 0xBCu);
  EXPECT_EQ(ExtractBits(0xFFFFFFFFu, 0, 32), 0xFFFFFFFFu);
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
