#include "core/textreader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fileapi.h"
#include "platform/oserror.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

class BufferedFileReader : public testing::Test {
 protected:
  void SetUp() override { test::MapDrive('T', Dir_ = test::MakeTempDir("reader")); }

  // Writes Bytes to a file of the mapped drive and answers its name there.
  std::string Make(std::string_view Bytes) {
    test::WriteHostFile(Dir_ + "/f.txt", Bytes);
    return "T:\\F.TXT";
  }

  // Every line of the file in mode Mode.
  std::vector<std::string> Lines(std::string_view Bytes, uint8_t Mode = 0, int32_t TabWidth = 0) {
    Owned<TBufferedFileReader> r(TBufferedFileReader::New(Make(Bytes), TabWidth));
    EXPECT_TRUE(r);
    std::vector<std::string> out;
    if (!r) return out;
    r->LineEndMode = Mode;
    std::string s;
    while (!r->Eof() && out.size() < 100) {
      r->ReadLnAnsi(s);
      out.push_back(s);
    }
    return out;
  }

  std::string Dir_;
};

using V = std::vector<std::string>;

TEST_F(BufferedFileReader, LineEndModes) {
  struct Case {
    std::string_view Bytes;
    uint8_t Mode;
    V Expect;
  } cases[] = {
      {"a\r\nb\nc\rd", 0, {"a", "b", "c", "d"}},
      {"a\r\nb\nc\rd", 4, {"a", "b", "c", "d"}},
      {"a\rb\nc\r\nd", 1, {"a\rb\nc", "d"}},
      {"a\r\nb\rc", 2, {"a", "\nb", "c"}},
      {"a\r\nb\rc\n", 3, {"a\r", "b\rc"}},
      {"\n\nx\n", 0, {"", "", "x"}},
      {"", 0, {}},
      // A NUL ends its line and is consumed with it.
      {std::string_view("a\0b\n\0", 5), 0, {"a", "b", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.Bytes, c.Mode), c.Expect) << "mode " << int(c.Mode);
}

TEST_F(BufferedFileReader, NulsStayWhenAllowed) {
  Owned<TBufferedFileReader> r(NewBufferedFileReader(Make(std::string_view("a\0b\r\n", 5))));
  ASSERT_TRUE(r);
  r->AllowNul = true;
  std::string s;
  r->ReadLnAnsi(s);
  EXPECT_EQ(s, std::string_view("a\0b", 3));
  EXPECT_TRUE(r->Eof());
}

TEST_F(BufferedFileReader, LinesAcrossBlocks) {
  constexpr std::size_t kBlock = TBufferedFileReader::kBlockSize;
  // A CR LF pair split by the block border is one line end.
  const std::string split = std::string(kBlock - 1, 'a') + "\r\nb\r\n";
  EXPECT_EQ(Lines(split), (V{std::string(kBlock - 1, 'a'), "b"}));
  // In CR-LF-only mode a lone CR at the border stays in the line.
  const std::string loneCr = std::string(kBlock - 1, 'a') + "\rb\r\n";
  EXPECT_EQ(Lines(loneCr, TBufferedFileReader::kCrLfOnly), (V{std::string(kBlock - 1, 'a') + "\rb"}));
  // A long line comes whole; ReadLn cuts it to 255.
  const std::string longLine = std::string(3 * kBlock + 5, 'x') + "\nlast";
  EXPECT_EQ(Lines(longLine), (V{std::string(3 * kBlock + 5, 'x'), "last"}));

  Owned<TBufferedFileReader> r(NewBufferedFileReader(Make(longLine)));
  ASSERT_TRUE(r);
  String s;
  r->ReadLn(s);
  EXPECT_EQ(s, std::string(255, 'x'));
  EXPECT_FALSE(r->LineContinues);
  r->ReadLn(s);
  EXPECT_EQ(s, "last");
  EXPECT_TRUE(r->LineContinues);  // the last line had no line end
  EXPECT_TRUE(r->Eof());
}

TEST_F(BufferedFileReader, TabsExpand) {
  EXPECT_EQ(Lines("a\tb\t\tc\n\tx", 0, 4), (V{"a   b       c", "    x"}));
  EXPECT_EQ(Lines("a\tb", 0, 0), (V{"a\tb"}));
}

TEST_F(BufferedFileReader, CountLineEndsAndRewind) {
  Owned<TBufferedFileReader> r(NewBufferedFileReader(Make("one\r\ntwo\r\nthree\r\n")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->FileName(), "T:\\F.TXT");
  std::string s;
  r->ReadLnAnsi(s);
  EXPECT_EQ(r->GetPos(), 5);
  r->CountLineEnds(true);
  EXPECT_EQ(r->CrLfCount, 0);  // rewinding clears the counters again
  EXPECT_EQ(r->GetPos(), 0);
  r->CountLineEnds(false);
  EXPECT_EQ(r->CrLfCount, 3);
  EXPECT_EQ(r->LfCount, 0);
  EXPECT_EQ(r->CrCount, 0);
  EXPECT_TRUE(r->Eof());
  r->Rewind();
  r->ReadLnAnsi(s);
  EXPECT_EQ(s, "one");
  EXPECT_EQ(r->CrLfCount, 1);
}

TEST_F(BufferedFileReader, FileThatShrinksEndsTheData) {
  Owned<TBufferedFileReader> r(NewBufferedFileReader(Make(std::string(40000, 'x') + "\nend\n")));
  ASSERT_TRUE(r);
  test::WriteHostFile(Dir_ + "/f.txt", "short");
  std::string s;
  int lines = 0;
  while (!r->Eof() && lines < 10) {
    r->ReadLnAnsi(s);
    ++lines;
  }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(s.size(), std::size_t{TBufferedFileReader::kBlockSize});
  EXPECT_TRUE(r->EndedEarly());
}

TEST_F(BufferedFileReader, DetectLineEndByCounts) {
  const struct {
    std::string Text;
    int32_t Default, Whole, Mixed;  // the verdict with Default, and with 0 and 4
  } kCases[] = {
      {"no line end", 3, 3, 0},
      {"a\r\nb\r\nc\n", 3, 1, 4},
      {"a\rb\rc\nd\n", 1, 2, 4},  // lone CR at least lone LF
      {"a\rb\nc\nd\r\n", 1, 3, 4},
      {"a\r\nb\rc\n", 2, 2, 4},   // all equal: the default
      {"a\nb\n", 1, 3, 3},
      {"a\r\r\n", 1, 1, 4},
  };
  for (const auto& c : kCases) {
    Owned<TBufferedFileReader> r(NewBufferedFileReader(Make(c.Text)));
    ASSERT_TRUE(r);
    r->LineEndMode = TBufferedFileReader::kCrLfOnly;
    EXPECT_EQ(DetectLineEnd(*r, c.Default, true), c.Whole) << c.Text;
    // The scan leaves the reader at the start, in its own mode.
    EXPECT_EQ(r->GetPos(), 0);
    EXPECT_EQ(r->LineEndMode, TBufferedFileReader::kCrLfOnly);
    r->LineEndMode = TBufferedFileReader::kAnyLineEnd;
    r->CountLineEnds(false);
    const int32_t mixed = DetectLineEnd(*r, 4, false);
    EXPECT_EQ(mixed, c.Mixed == 0 ? 4 : c.Mixed) << c.Text;
    EXPECT_EQ(DetectLineEnd(*r, 0, false), c.Mixed) << c.Text;
  }
}

TEST_F(BufferedFileReader, MissingFileGivesNothing) {
  EXPECT_EQ(NewBufferedFileReader("T:\\NONE.TXT"), nullptr);
  EXPECT_EQ(IoError, os::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(NewBufferedFileReader("T:\\"), nullptr);
  EXPECT_EQ(IoError, os::ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace qor
