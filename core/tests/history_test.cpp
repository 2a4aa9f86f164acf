/*
 * Checks the history store: a block of lines filed under numbers, newest first, with a table of
 * 256 sorted string sets beside it. The fixture sets up a fresh store for each test and tears it
 * down afterwards, because the capacity and the contents are shared globals. Two helpers pass the
 * store through a memory stream, so that tests can compare its saved bytes exactly and feed it
 * damaged ones.
 */
#include "core/history.h"

#include <gtest/gtest.h>

#include <string>

#include "core/streams.h"

namespace qor {
namespace {

using namespace std::string_literals;

class HistoryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // One test lowers this global to 64, so it is set back before the store is built again.
    HistoryCapacity = kDefaultHistoryCapacity;
    InitHistoryStore();
  }
  void TearDown() override { DoneHistoryStore(); }

  static std::string Stored() {
    Local<TMemoryStream> m;
    StoreHistoryStore(m);
    std::string s(static_cast<std::size_t>(m.GetSize()), '\0');
    m.Seek(0);
    m.Read(s.data(), s.size());
    return s;
  }
  // Loads Bytes; answers the stream's status.
  static int32_t Load(const std::string& Bytes) {
    Local<TMemoryStream> m;
    m.Write(Bytes.data(), Bytes.size());
    m.Seek(0);
    LoadHistoryStore(m);
    return m.Status;
  }
};

TEST_F(HistoryStore, AddingMovesAnEqualEntryToTheFront) {
  // The second "dir" adds no third entry to number 5 but moves to the front, which leaves "cd" at
  // index 1. The empty text is ignored, and an index outside the list reads as empty.
  AddHistoryLine("dir", 5);
  AddHistoryLine("ls", 7);
  AddHistoryLine("cd", 5);
  AddHistoryLine("dir", 5);
  AddHistoryLine("", 5);
  EXPECT_EQ(HistoryLineCount(5), 2);
  EXPECT_EQ(GetHistoryLine(5, 0), "dir ");
  EXPECT_EQ(GetHistoryLine(5, 1), "cd ");
  EXPECT_EQ(GetHistoryLine(5, 2), "");
  EXPECT_EQ(GetHistoryLine(5, -1), "");
  EXPECT_EQ(GetHistoryLine(7, 0), "ls ");
  EXPECT_EQ(TakeHistoryLine(5, 1), "cd ");
  EXPECT_EQ(HistoryLineCount(5), 1);
  EXPECT_EQ(HistoryLineCount(7), 1);
  // A 255-character text has no room left for its blank.
  AddHistoryLine(std::string(300, 'x'), 9);
  EXPECT_EQ(GetHistoryLine(9, 0), String(std::string(255, 'x')));
}

TEST_F(HistoryStore, AFullBlockDropsTheOldestEntries) {
  // Each entry takes 14 bytes; the block keeps used + new < 4096, so 292.
  for (int i = 0; i < 300; ++i) {
    char text[9];
    // Seven characters and a blank mark make 8, the number takes 4 and the two length bytes 2: 14
    // in all. 292 entries fill 4088 bytes and one more would need 4102, so entries 0 to 7 are
    // dropped.
    std::snprintf(text, sizeof text, "line%03d", i);
    AddHistoryLine(text, static_cast<uint32_t>(i % 2));
  }
  EXPECT_EQ(HistoryEnd, 292u * 14);
  EXPECT_EQ(HistoryLineCount(0) + HistoryLineCount(1), 292);
  EXPECT_EQ(GetHistoryLine(1, 0), "line299 ");
  EXPECT_EQ(GetHistoryLine(1, HistoryLineCount(1) - 1), "line009 ");
  EXPECT_EQ(GetHistoryLine(0, HistoryLineCount(0) - 1), "line008 ");
}

TEST_F(HistoryStore, AnEntryLargerThanTheBlockIsRefused) {
  DoneHistoryStore();
  HistoryCapacity = 64;
  InitHistoryStore();
  AddHistoryLine("keep", 1);
  // 58 characters and the 6 bytes around them make 64, which is not below the capacity, so the
  // call fails before it drops anything. 57 make 63 and fit, but only without the 11 bytes of
  // "keep ".
  EXPECT_FALSE(InsertHistoryEntry(2, std::string(58, 'y')));
  EXPECT_EQ(GetHistoryLine(1, 0), "keep ");
  EXPECT_TRUE(InsertHistoryEntry(2, std::string(57, 'y')));  // fits once the rest is dropped
  EXPECT_EQ(HistoryLineCount(1), 0);
}

TEST_F(HistoryStore, MarksChangeInPlaceAndTheTableStaysSortedWithoutRepeats) {
  AddHistoryLine("one", 5);
  AddHistoryLine("two", 5);
  EXPECT_TRUE(SetHistoryLineMark(5, 1, '+'));
  EXPECT_EQ(GetHistoryLine(5, 0), "two ");
  EXPECT_EQ(GetHistoryLine(5, 1), "one+");
  EXPECT_FALSE(SetHistoryLineMark(5, 2, '+'));
  EXPECT_FALSE(SetHistoryLineMark(6, 0, '+'));

  // The repeat and the empty string add nothing. A blank sorts before '!' and '~' after it, so
  // marking index 0 with '~' moves that string to index 1, the answer of the call.
  for (const char* s : {"a!", "a", "a!", ""}) AddHistoryTableLine(s, 3);
  AddHistoryTableLine("x", 256);
  ASSERT_EQ(HistoryTableCount(3), 2);
  EXPECT_EQ(GetHistoryTableLine(3, 0), "a ");
  // A mark that sorts the string elsewhere moves it; one that makes it
  // equal to another merges the two.
  EXPECT_EQ(SetHistoryTableLineMark(3, 0, '~'), 1);
  EXPECT_EQ(GetHistoryTableLine(3, 1), "a~");
  AddHistoryTableLine("a", 3);
  EXPECT_EQ(SetHistoryTableLineMark(3, 0, '~'), 1);
  EXPECT_EQ(HistoryTableCount(3), 2);
  EXPECT_EQ(SetHistoryTableLineMark(3, 2, '+'), -1);
  DeleteHistoryTableLine(3, 0);
  DeleteHistoryTableLine(3, 5);
  EXPECT_EQ(HistoryTableCount(3), 1);
  EXPECT_EQ(GetHistoryTableLine(3, 0), "a~");
}

TEST_F(HistoryStore, GoldenBytesAndRoundTrip) {
  AddHistoryLine("ls", 7);
  AddHistoryLine("dir", 5);
  HistoryTable->Sets[3].Insert(new std::string("cd "));
  // The literals are split so that \x04 does not swallow the hex digit d. An entry is its number
  // in four bytes, low byte first, then the length, the text and the length again: 10 bytes for
  // "dir " and 9 for "ls ", together the 0x13 that leads the golden bytes.
  const std::string block = "\x05\0\0\0\x04" "dir \x04" "\x07\0\0\0\x03" "ls \x03"s;
  const std::string empty = "\0\0\0\0" "\0\0\0\0" "\x08\0\0\0" "\0"s;
  std::string golden = "\x13\0\0\0"s + block + "\0\x01\0\0"s;
  for (int i = 0; i < 256; ++i)
    golden += i == 3 ? "\x01\0\0\0" "\x08\0\0\0" "\x08\0\0\0" "\x03\0\0\0" "cd " "\0"s : empty;
  EXPECT_EQ(Stored(), golden);

  ClearHistoryStore();
  EXPECT_EQ(HistoryLineCount(5), 0);
  EXPECT_EQ(HistoryTableCount(3), 0);
  EXPECT_EQ(Load(golden), stOk);
  EXPECT_EQ(GetHistoryLine(5, 0), "dir ");
  EXPECT_EQ(GetHistoryLine(7, 0), "ls ");
  EXPECT_EQ(HistoryTableCount(3), 1);
  EXPECT_EQ(GetHistoryTableLine(3, 0), "cd ");
  EXPECT_EQ(GetHistoryTableLine(3, 1), "");
  EXPECT_EQ(HistoryTableCount(256), 0);
  EXPECT_EQ(Stored(), golden);
}

TEST_F(HistoryStore, DamagedBlocksLoadWithoutHarm) {
  const std::string good = "\x05\0\0\0\x04" "dir \x04"s;  // 10 bytes
  struct Case {
    const char* What;
    std::string Bytes;
    int32_t Status;
    int32_t Entries;  // of numbers 0 and 5 afterwards
  };
  // 0x14 announces 20 bytes, the good entry and a bad one of 10; the bad one is dropped and the
  // first survives. In the last case 0x200A zero bytes read as 1367 empty entries of 6 bytes, all
  // under number 0.
  const Case cases[] = {
      // Nothing is read: the old entry stays.
      {"truncated block", "\x40\0\0\0"s + good, stReadError, 1},
      {"negative size", "\xFF\xFF\xFF\xFF"s + good, stReadError, 1},
      {"length past the end", "\x14\0\0\0"s + good + "\x05\0\0\0\xF0" "abcd\x04"s + "\0\0\0\0"s, stOk, 1},
      {"trailing length differs", "\x14\0\0\0"s + good + "\x05\0\0\0\x04" "abcd\x07"s + "\0\0\0\0"s, stOk, 1},
      {"half an entry", "\x0E\0\0\0"s + good + "\x05\0\0\0"s + "\0\0\0\0"s, stOk, 1},
      {"too many sets", "\x0A\0\0\0"s + good + "\x01\x01\0\0"s, stReadError, 1},
      {"no table", "\x0A\0\0\0"s + good + "\0\0\0\0"s, stOk, 1},
      {"bigger than the block", "\x0A\x20\0\0"s + std::string(0x200A, '\0') + "\0\0\0\0"s, stOk, 0x200A / 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.What);
    ClearHistoryStore();
    AddHistoryLine("old", 5);
    EXPECT_EQ(Load(k.Bytes), k.Status);
    EXPECT_EQ(HistoryLineCount(0) + HistoryLineCount(5), k.Entries);
    // The store stays usable.
    for (int i = 0; i < 600; ++i) AddHistoryLine(std::to_string(i), 5);
    EXPECT_EQ(GetHistoryLine(5, 0), "599 ");
  }
}

}  // namespace
}  // namespace qor
