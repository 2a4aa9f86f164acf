// The highlighting tests' fixture: a qor.hgl written into a drive of the
// test's own, a record loaded from it and freed afterwards, and the
// colours of a line as one letter per cell.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/codepage.h"
#include "highlight/colouring.h"
#include "highlight/definitions.h"
#include "testkit/testkit.h"

namespace qor::test {

// The colour table of the fixture: each class its own attribute.
enum : uint8_t {
  kNormal = 0x07,
  kNumber = 0x0B,
  kString = 0x0A,
  kComment = 0x08,
  kSymbol = 0x0F,
  kGroup1 = 0x1E,
};

class HighlightFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The content markers are searched through the case tables of the search.
    InitXlatTables();
    MapDrive('H', Dir_ = MakeTempDir("hgl"));
  }
  void TearDown() override { FreeHighlight(Rec); }

  // Writes Text as the definition file and answers its name.
  std::string Define(std::string_view Text) {
    WriteHostFile(Dir_ + "/qor.hgl", Text);
    return "H:\\QOR.HGL";
  }

  // Loads the section of Text for FileName into Rec (freed first) and
  // puts the fixture's colours into its table.
  bool Load(std::string_view Text, std::string_view FileName = "a.c", std::string_view Head = {},
            THighlightSettings* Settings = nullptr, THighlightMacros* Macros = nullptr) {
    FreeHighlight(Rec);
    ClearHighlight(Rec);
    const bool r = LoadHighlight(Define(Text), FileName, Rec, Macros, Settings, Head);
    SetColours(Rec);
    return r;
  }

  static void SetColours(THighlightRec& R) {
    R.Colors.fill(0x70);
    R.Colors[hcNormal] = kNormal;
    R.Colors[hcNumber] = kNumber;
    R.Colors[hcString] = kString;
    R.Colors[hcComment] = kComment;
    R.Colors[hcSymbol] = kSymbol;
    R.Colors[9] = kGroup1;
  }

 public:
  // One letter per shown cell: n normal, N number, S string, C comment,
  // . symbol, K group 1, and the attribute in hex for anything else.
  static std::string Classes(const THighlightCell* Cells, int32_t Width) {
    std::string out;
    for (int32_t i = 0; i < Width; ++i) {
      const auto a = static_cast<uint8_t>(Cells[i] >> 8);
      const char c = a == kNormal ? 'n' : a == kNumber ? 'N' : a == kString ? 'S' : a == kComment ? 'C'
                     : a == kSymbol ? '.' : a == kGroup1 ? 'K' : '?';
      if (c != '?') {
        out += c;
      } else {
        static const char hex[] = "0123456789ABCDEF";
        out += '<';
        out += hex[a >> 4];
        out += hex[a & 15];
        out += '>';
      }
    }
    return out;
  }

 protected:
  // The classes of the columns First .. First+Width-1 of line Line.
  std::string Colour(std::string_view Line, int32_t First = 0, int32_t Width = -1, int32_t LineNo = 0) {
    if (Width < 0) Width = static_cast<int32_t>(Line.size());
    // Exactly the cells and the one after them, so that the sanitizers'
    // build sees a write beyond.
    std::vector<THighlightCell> cells(static_cast<std::size_t>(Width) + 1, THighlightCell(kNormal << 8));
    cells[static_cast<std::size_t>(Width)] = 0xFFFF;  // must stay untouched
    HighlightLine(cells.data(), LineNo, First, Width, static_cast<int32_t>(Line.size()), Line, Rec);
    EXPECT_EQ(cells[static_cast<std::size_t>(Width)], 0xFFFF) << "a cell beyond the width was written";
    return Classes(cells.data(), Width);
  }

  THighlightRec Rec;
  std::string Dir_;
};

}  // namespace qor::test
