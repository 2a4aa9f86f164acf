// Palette files: what a file of each shape leaves in the palette sets, the
// register colours, the blink setting and the colour dialog's position;
// the configuration saved after every load; a save read back; a save that
// cannot replace the old file keeps it and says so.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "testkit/testkit.h"
#include "ui/colours/palettefiles.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

// Copies the number's bytes as they lie in memory, so on a little-endian host 40 becomes 28 00 00
// 00.
std::string U32(uint32_t V) { return std::string(reinterpret_cast<const char*>(&V), 4); }

// A file's fields: the main palette, the position block, the register
// colours, blink, the extended palette; each step may be left out.
struct FileParts {
  std::string Main = std::string(kMainPaletteSize, '\x1E');
  // The first byte is the length, 5, and the five position bytes follow. The explicit 6 keeps the
  // final zero, which a plain literal would lose.
  std::string Indexes = std::string("\x05\x02\x09\x01\x02\x00", 6);
  bool Vga = true, Blink = true, Ext = true;
  std::string ExtBytes = std::string(kExtPaletteSize, '\x4F');
  // Kept apart from ExtBytes so that a case can state a length that differs from the bytes
  // present.
  uint32_t ExtLength = static_cast<uint32_t>(kExtPaletteSize);
};

// Builds the file front to back and returns at the first part switched off, so leaving out blink
// also leaves out the extended palette. The main palette's length goes into one byte: 200
// characters give C8.
std::string FileBytes(const FileParts& P) {
  std::string s = std::string(1, static_cast<char>(P.Main.size())) + P.Main + P.Indexes;
  if (!P.Vga) return s;
  s += "VGAP";
  for (int i = 0; i < 48; ++i) s += static_cast<char>(i);
  if (!P.Blink) return s;
  s += std::string("BLNK\x01", 5);
  if (!P.Ext) return s;
  return s + "UUUU" + U32(P.ExtLength) + P.ExtBytes;
}

class PaletteFiles : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Dir = test::MakeTempDir("colors");
    test::MapDrive('D', Dir);
    Saves = 0;
    // The lambda captures nothing, so the counter is static; it outlives each test and has to be
    // zeroed above.
    UiSeams.Shell.SaveConfiguration = [] { ++Saves; };
    // Marker values: a load that leaves the extended palette or the position alone leaves \x07
    // bytes and "old" to be found.
    ExtPalette(pkColor) = std::string(kExtPaletteSize, '\x07');
    ColourState.ColorIndexes = "old";
  }
  void Load(const std::string& Bytes) {
    test::WriteHostFile(Dir + "/test.pal", Bytes);
    LoadPaletteFile("D:\\test.pal");
  }
  std::string Dir;
  static inline int Saves = 0;
};

TEST_F(PaletteFiles, EachShapeOfFileLoadsWhatItHolds) {
  TScreenPalette vga;
  for (int i = 0; i < 48; ++i) vga[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  const std::string presentExt(kExtPaletteSize, '\x07');
  // Parts describes the file to write; the fields after it are the state expected once it is
  // loaded.
  struct Case {
    const char* What;
    FileParts Parts;
    std::string Main, Indexes;
    bool Vga, Blink;
    std::string Ext;
  };
  FileParts shortMain;
  shortMain.Main = std::string(200, '\x1E');
  FileParts afterVga;
  afterVga.Blink = false;
  FileParts ext40;
  ext40.ExtBytes = std::string(40, '\x4F');
  ext40.ExtLength = 40;
  FileParts one;
  // A length of 1 with its one byte: too short to be taken as a position, so "old" stays.
  one.Indexes = std::string("\x01\x09", 2);
  FileParts none;
  none.Indexes = std::string(1, '\0');
  FileParts huge;
  huge.ExtBytes = std::string(40, '\x4F');
  // This length is negative when read as a signed 32-bit number; the 40 bytes really present must
  // still be taken.
  huge.ExtLength = 0x80000000u;
  FileParts past;
  past.ExtBytes = std::string(40, '\x4F');
  past.ExtLength = 41;
  FileParts longExt;
  longExt.ExtBytes = std::string(100, '\x4F');
  longExt.ExtLength = 100;
  const std::string full(kMainPaletteSize, '\x1E');
  // The file's second position byte is 9 and is expected back as 3; the other four come back as
  // written.
  const std::string indexes("\x02\x03\x01\x02\x00", 5);
  const std::string ext62(kExtPaletteSize, '\x4F');
  // A short extended palette replaces only the front: 40 new bytes, then the old ones from offset
  // 40 on.
  const std::string ext40Kept = std::string(40, '\x4F') + presentExt.substr(40);
  for (const Case& c : {
           Case{"whole", FileParts(), full, indexes, true, true, ext62},
           Case{"200 characters", shortMain, std::string(200, '\x1E') + std::string(53, '?'), indexes, true, true, ext62},
           Case{"ends after VGAP", afterVga, full, indexes, true, false, presentExt},
           Case{"40 extended bytes", ext40, full, indexes, true, true, ext40Kept},
           Case{"position of 1 byte", one, full, "old", true, true, ext62},
           Case{"no position", none, full, "old", true, true, ext62},
           Case{"extended length 2^31", huge, full, indexes, true, true, ext40Kept},
           Case{"extended length past the end", past, full, indexes, true, true, ext40Kept},
           Case{"100 extended bytes", longExt, full, indexes, true, true, std::string(100, '\x4F')},
       }) {
    SCOPED_TRACE(c.What);
    // All this state is global, so each case starts from known values; otherwise a part the loader
    // skipped could pass on what the case before left.
    MainPalette(pkColor) = DefaultMainPalette(pkColor);
    ExtPalette(pkColor) = presentExt;
    ColourState.ColorIndexes = "old";
    VgaPalette = StandardPalette();
    CurrentBlink = false;
    SetBlink(false);
    Saves = 0;
    Load(FileBytes(c.Parts));
    EXPECT_EQ(MainPalette(pkColor).view(), c.Main);
    EXPECT_EQ(ColourState.ColorIndexes, c.Indexes);
    EXPECT_EQ(VgaPalette == vga, c.Vga);
    EXPECT_EQ(CurrentBlink, c.Blink);
    // The console has its own blink state, so the load has to apply the setting as well as record
    // it.
    EXPECT_EQ(Con.Blink, c.Blink);
    EXPECT_EQ(ExtPalette(pkColor), c.Ext);
    EXPECT_EQ(Saves, 1);
  }
}

TEST_F(PaletteFiles, AMissingFileChangesNothingButStillSavesTheConfiguration) {
  LoadPaletteFile("D:\\none.pal");
  EXPECT_EQ(Saves, 1);
  EXPECT_EQ(MainPalette(pkColor), DefaultMainPalette(pkColor));
  EXPECT_EQ(ColourState.ColorIndexes, "old");
  // A file that stops inside the main palette keeps it too.
  Load(std::string("\xFD\x1E\x1E", 3));
  // The length byte FD announces 253 characters, but only two follow.
  EXPECT_EQ(MainPalette(pkColor), DefaultMainPalette(pkColor));
  // The counter was not reset after the first load, so 2 means one save for each.
  EXPECT_EQ(Saves, 2);
}

TEST_F(PaletteFiles, WhatIsSavedLoadsBack) {
  // Saving and loading both work on the palettes of the current kind; the colour set is checked at
  // the end to have stayed out of it.
  PaletteSets.Kind = pkBlackWhite;
  MainPalette(pkBlackWhite)[4] = '\x5A';
  ExtPalette(pkBlackWhite) = std::string(70, '\x33');
  ColourState.ColorIndexes = std::string("\x02\x03\x04\x05\x06", 5);
  VgaPalette[7] = 0x21;
  CurrentBlink = true;
  ASSERT_TRUE(SavePaletteFile("D:\\saved.pal"));
  // A copy taken before the reset below, so the comparison is with what was saved.
  const String main = MainPalette(pkBlackWhite);
  // Everything changed, then loaded back.
  MainPalette(pkBlackWhite) = DefaultMainPalette(pkBlackWhite);
  ExtPalette(pkBlackWhite) = DefaultExtPalette(pkBlackWhite);
  ColourState.ColorIndexes.clear();
  VgaPalette = StandardPalette();
  CurrentBlink = false;
  LoadPaletteFile("D:\\saved.pal");
  EXPECT_EQ(MainPalette(pkBlackWhite), main);
  EXPECT_EQ(ExtPalette(pkBlackWhite), std::string(70, '\x33'));
  EXPECT_EQ(ColourState.ColorIndexes, std::string("\x02\x03\x04\x05\x06", 5));
  EXPECT_EQ(VgaPalette[7], 0x21);
  EXPECT_TRUE(CurrentBlink);
  EXPECT_EQ(MainPalette(pkColor), DefaultMainPalette(pkColor));
  // A file there already is replaced whole, and nothing is left beside it.
  MainPalette(pkBlackWhite)[4] = '\x11';
  ASSERT_TRUE(SavePaletteFile("D:\\saved.pal"));
  // Offset 5 is palette index 4 behind the length byte.
  EXPECT_EQ(test::ReadHostFile(Dir + "/saved.pal")[5], '\x11');
  // Listing the whole directory would also show a temporary file left by the save.
  EXPECT_EQ(test::HostDirNames(Dir), std::vector<std::string>{"saved.pal"});
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PaletteFiles, ASaveThatCannotReplaceTheFileKeepsItAndSaysSo) {
  test::WriteHostFile(Dir + "/locked.pal", "old contents");
  // Renaming a new file over this one needs write permission only on the directory, so the save
  // must respect the read-only mode of the file itself.
  ASSERT_EQ(chmod((Dir + "/locked.pal").c_str(), 0444), 0);
  EXPECT_FALSE(SavePaletteFile("D:\\locked.pal"));
  EXPECT_EQ(test::ReadHostFile(Dir + "/locked.pal"), "old contents");
  EXPECT_EQ(test::HostDirNames(Dir), std::vector<std::string>{"locked.pal"});
  ASSERT_EQ(Boxes().size(), 1u);
  // Only the start of the box is compared, so the rest of its text may vary.
  EXPECT_EQ(Boxes()[0].substr(0, 4), "T14|");
}

}  // namespace
}  // namespace qor
