#include "ui/screen/screen.h"

#include <gtest/gtest.h>

#include "core/streams.h"
#include "platform/runner.h"
#include "ui/screen/videomodes.h"
#include "ui/tests/uitest.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using test::UiTest;

class Screen : public UiTest {
 protected:
  void Resize(int Cols, int Rows) {
    Con.Resize(Cols, Rows);
    ReadScreenMode();
  }
  TDrawCell At(int X, int Y) { return ScreenBuffer[Y * ScreenWidth + X]; }
  // A saved user screen of 4 x 3 cells: character 'a' + row, attribute
  // 0x10 * (row + 1) + column.
  void SaveSmallScreen() {
    SavedScreen.clear();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) SavedScreen.push_back(static_cast<TDrawCell>(((0x10 * (r + 1) + c) << 8) | ('a' + r)));
    SavedScreenWidth = 4;
  }
};

TEST_F(Screen, RestoreUserScreenIntoASmallerScreen) {
  SaveSmallScreen();
  Resize(3, 2);
  UserCursor.Row = 2, UserCursor.Col = 3, UserCursor.End = 7;
  RestoreUserScreen();
  EXPECT_EQ(UserCursor.Row, 1);
  EXPECT_EQ(UserCursor.Col, 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      const bool cursor = r == 1 && c == 2;
      EXPECT_EQ(At(c, r), ((cursor ? 0x07 : 0x10 * (r + 1) + c) << 8 | ('a' + r))) << c << "," << r;
    }
}

TEST_F(Screen, RestoreUserScreenIntoALargerScreen) {
  SaveSmallScreen();
  Resize(6, 5);
  UserCursor.Row = 0, UserCursor.Col = 0, UserCursor.Start = 14, UserCursor.End = 20;
  RestoreUserScreen();
  // Extra columns: a blank in the attribute of the row's last saved cell.
  EXPECT_EQ(At(4, 0), 0x1320);
  EXPECT_EQ(At(5, 1), 0x2320);
  EXPECT_EQ(At(3, 2), 0x3363);
  // Extra rows: the last fill cell.
  EXPECT_EQ(At(0, 3), 0x3320);
  EXPECT_EQ(At(5, 4), 0x3320);
  EXPECT_EQ(At(0, 0), 0x0761);  // under the cursor
  EXPECT_EQ(UserCursor.Start, 6);
  EXPECT_EQ(UserCursor.End, 7);
}

TEST_F(Screen, TheUsersScreenComesBackAtTheEnd) {
  DoneVideo(true, false);
  // The console as the user left it.
  uint8_t* b = Con.Buffer();
  b[0] = 'u', b[1] = 0x1F;
  Con.ShowBuf(0, 2);
  Con.SetCursorPos(3, 4);
  InitVideo();
  EXPECT_TRUE(UserScreenSaved);
  ScreenBuffer[0] = 0x4E50;
  UpdateScreen(true);
  EXPECT_EQ(Con.CharAt(0, 0), 'P');
  DoneVideo(true, false);
  EXPECT_EQ(Con.CharAt(0, 0), 'u');
  EXPECT_EQ(Con.AttrAt(0, 0), 0x1F);
  EXPECT_EQ(Con.AttrAt(4, 3), 0x07);
  EXPECT_EQ(Con.CursorRow(), 3);
  EXPECT_EQ(Con.CursorCol(), 4);
  EXPECT_FALSE(UserScreenSaved);
  InitVideo();  // for TearDown
}

TEST_F(Screen, AProgramsOutputBecomesTheUsersScreen) {
  os::ForgetCapturedScreen();
  DoneVideo(false, false);  // around the run, as the application suspends
  AdoptCapturedUserScreen();
  EXPECT_FALSE(UserScreenSaved) << "no program ran yet";
  ASSERT_TRUE(os::RunOnConsole({"/bin/sh", "-c", "printf 'hello\\033[31mred'"}).Ok());
  AdoptCapturedUserScreen();
  InitVideo();
  ASSERT_TRUE(UserScreenSaved);
  EXPECT_EQ(SavedScreenWidth, ScreenWidth);
  EXPECT_EQ(SavedScreen[0], 0x0768);            // 'h'
  EXPECT_EQ(SavedScreen[5], 0x0472);            // a red 'r'
  EXPECT_EQ(SavedScreen[7], 0x0464);            // 'd'
  EXPECT_EQ(UserCursor.Col, 8);
  DoneVideo(true, false);  // the end: the user's screen is what it left
  EXPECT_EQ(Con.RowText(0).substr(0, 9), "hellored ");
  EXPECT_EQ(Con.AttrAt(6, 0), 0x04);
}

TEST_F(Screen, AResetForgetsAnOpenScreen) {
  // The screen stays open (the fixture opened it); the next program run
  // resets the framework and saves the user's screen as it is then.
  uint8_t* b = Con.Buffer();
  b[0] = 'v', b[1] = 0x2E;
  Con.ShowBuf(0, 2);
  Con.SetCursorPos(3, 4);
  ResetFramework();
  EXPECT_EQ(ScreenBuffer, nullptr);
  EXPECT_FALSE(UserScreenSaved);
  InitVideo();
  ScreenBuffer[0] = 0x4E50;
  UpdateScreen(true);
  DoneVideo(true, false);
  EXPECT_EQ(Con.CharAt(0, 0), 'v');
  EXPECT_EQ(Con.AttrAt(0, 0), 0x2E);
  InitVideo();  // for TearDown
}

TEST_F(Screen, ModeCodesAndAFailedReading) {
  struct Case {
    int Cols, Rows;
    int32_t Mode;
  };
  for (const Case& c : {Case{80, 25, smCO80}, Case{80, 50, smCO80 + smFont8x8}, Case{80, 43, 0x103},
                        Case{80, 30, smOtherText}, Case{132, 25, smCO80}}) {
    Resize(c.Cols, c.Rows);
    EXPECT_EQ(ScreenMode, c.Mode) << c.Cols << "x" << c.Rows;
    EXPECT_EQ(ScreenSize, (TPoint{c.Cols, c.Rows}));
  }
  EXPECT_EQ(PrevScreenSize, (TPoint{80, 30}));
  // The sizes stay when the mode cannot be read.
  Con.FailModeRead = true;
  ReadScreenMode();
  EXPECT_EQ(ScreenMode, smOtherText);
  EXPECT_EQ(ScreenWidth, 132);
  EXPECT_EQ(ScreenHeight, 25);
  // ... and are 80 x 25 on the very first reading.
  InitScreenUnit();
  ScreenWidth = ScreenHeight = 0;
  ReadScreenMode();
  EXPECT_EQ(ScreenSize, (TPoint{80, 25}));
  EXPECT_EQ(PrevScreenSize, (TPoint{80, 25}));
  EXPECT_EQ(PrevScreenMode, smOtherText);
  Con.FailModeRead = false;
}

TEST_F(Screen, TheCursorIsAppliedLazily) {
  UpdateScreen(false);
  SetCursorPos(7, 2);
  SetCursorShape(2);
  EXPECT_NE(Con.CursorCol(), 7);
  UpdateScreen(false);
  EXPECT_EQ(Con.CursorCol(), 7);
  EXPECT_EQ(Con.CursorRow(), 2);
  EXPECT_EQ(Con.CursorType().Start, 0);  // block
  EXPECT_EQ(Con.CursorType().End, 15);
  SetNormalCursorShape();
  UpdateScreen(false);
  EXPECT_EQ(Con.CursorType().Start, 14);  // the user's underline
  EXPECT_EQ(Con.CursorType().Attr, 0);
  // Nothing is sent again until the cache is reset.
  Con.SetCursorPos(0, 0);
  UpdateScreen(false);
  EXPECT_EQ(Con.CursorCol(), 0);
  ResetCursorCache();
  UpdateScreen(false);
  EXPECT_EQ(Con.CursorCol(), 7);
  SetCursorShape(0);
  UpdateScreen(false);
  EXPECT_EQ(Con.CursorType().Attr, -1);
}

TEST_F(Screen, SettingAVideoMode) {
  SetVideoMode(0x1FF);  // 80 x 34 from the list
  EXPECT_TRUE(ModeWasSet);
  ReadScreenMode();
  EXPECT_EQ(ScreenSize, (TPoint{80, 34}));
  SetVideoMode(0x103);  // not a mode that can be set: 80 x 25
  ReadScreenMode();
  EXPECT_EQ(ScreenSize, (TPoint{80, 25}));
  EXPECT_EQ(ScreenMode, smCO80);
  Con.CanSetMode = false;  // a terminal that cannot resize itself
  SetVideoMode(3);
  EXPECT_FALSE(ModeWasSet);
  Con.CanSetMode = true;
  Con.Adapter = os::kAdapterCga;  // below EGA: nothing is set
  DetectAdapter();
  EXPECT_EQ(AdapterKind, 2);
  SetVideoMode(3);
  EXPECT_FALSE(ModeWasSet);
  EXPECT_EQ(MapVideoMode(0x3FF), 0x3FF);
  EXPECT_EQ(MapVideoMode(0x101), smCO80);
}

TEST_F(Screen, PaletteRegisters) {
  TScreenPalette p;
  GetScreenPalette(p);
  EXPECT_EQ(p, StandardPalette());
  EXPECT_EQ(p[6], 0x2A);  // brown
  EXPECT_EQ(p[16 + 6], 0x15);
  p[14] = 0x3A;  // red of yellow
  SetScreenPalette(p);
  uint8_t r = 0, g = 0, b = 0;
  GetColorReg(62, r, g, b);  // yellow is shown by register 62
  EXPECT_EQ(r, 0x3A);
  EXPECT_EQ(g, 0x3F);
  TScreenPalette back;
  GetScreenPalette(back);
  EXPECT_EQ(back, p);
  // In a desktop window too, when the terminal shows them; where it does
  // not, the registers are left alone.
  WindowedSession = true;
  SetScreenPalette(StandardPalette());
  GetColorReg(62, r, g, b);
  EXPECT_EQ(r, 0x3F);
  WindowedSession = false;
  SetScreenPalette(p);
  Con.SetsColors = false;
  SetScreenPalette(StandardPalette());
  GetColorReg(62, r, g, b);
  EXPECT_EQ(r, 0x3A);
  GetScreenPalette(back);
  EXPECT_EQ(back, StandardPalette());
}

TEST(VideoModes, NamesAndLookups) {
  EXPECT_EQ(MakeVideoModeName(80, 25), "  80 x 25 ");
  EXPECT_EQ(MakeVideoModeName(132, 43), " 132 x 43 ");
  EXPECT_EQ(MakeVideoModeName(8, 6), " 8 x 6 ");
  BuildVideoModeList();
  EXPECT_EQ(VideoModeCount, 9);
  EXPECT_EQ(GetVideoModeEntry(1)->Id, 3);
  EXPECT_EQ(GetVideoModeEntry(9)->Id, 0x7FF);
  EXPECT_EQ(GetVideoModeEntry(10), nullptr);
  EXPECT_EQ(GetVideoModeEntry(0), nullptr);
  EXPECT_EQ(FindVideoModeBySize(94, 30)->Id, 0x6FF);
  EXPECT_EQ(FindVideoMode(0x4FF)->Rows, 60);
  EXPECT_EQ(FindVideoMode(0x8FF), nullptr);
  // An existing size is returned unchanged.
  EXPECT_EQ(AddVideoMode(0x9FF, 80, 30, 0, 0, 0)->Id, 0xFF);
  TVideoModeRec* m = AddVideoMode(FirstFreeVideoModeId(), 100, 40, 0, 1, 1);
  EXPECT_EQ(m->Id, 0x8FF);
  EXPECT_EQ(m->Name, " 100 x 40 G");
  EXPECT_EQ(FirstFreeVideoModeId(), 0x9FF);
  FreeVideoModeLists();
  EXPECT_EQ(GetVideoModeEntry(1), nullptr);
}

TEST(VideoModes, ParsingNames) {
  struct Case {
    const char* Text;
    bool Ok;
    int32_t Cols, Rows;
  };
  const Case cases[] = {
      {"80x25", true, 80, 25},       {" 94 X 34 ", true, 94, 34}, {"132\xE5" "60", true, 132, 60},
      {"100\x95" "40", true, 100, 40},  {"80*50", true, 80, 50},     {"  80 x 25 ", true, 80, 25},
      {"8x25", false, 0, 0},         {"80x2", false, 0, 0},       {"80-25", false, 0, 0},
      {"1Kx25", true, 1024, 25},
  };
  for (const Case& c : cases) {
    int32_t cols = 0, rows = 0;
    EXPECT_EQ(ParseVideoModeStr(c.Text, cols, rows), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(cols, c.Cols) << c.Text;
      EXPECT_EQ(rows, c.Rows) << c.Text;
    }
  }
  BuildVideoModeList();
  EXPECT_EQ(FindVideoModeByName("94x30")->Id, 0x6FF);
  EXPECT_EQ(FindVideoModeByName("wide"), nullptr);
  EXPECT_EQ(FindVideoModeByName(MakeVideoModeName(80, 60))->Id, 0x4FF);  // names parse back
  EXPECT_EQ(FindVideoModeByName("81x25"), nullptr);
  FreeVideoModeLists();
}

TEST(VideoModes, NextModeInTheCycle) {
  BuildVideoModeList();
  FindVideoMode(0xFF)->InCycle = 0;  // 80 x 30 left out
  EXPECT_EQ(NextVideoMode(3), 0x1FF);
  EXPECT_EQ(NextVideoMode(0x5FF), 0x6FF);
  EXPECT_EQ(NextVideoMode(0x7FF), 3);   // wraps to the first
  EXPECT_EQ(NextVideoMode(0xFF), 3);    // not in the cycle: the first
  EXPECT_EQ(NextVideoMode(0x1234), 3);  // not in the list: the first
  AddVideoMode(0x8FF, 40, 25, 0, 1, 0);  // sorts before 80 x 25
  EXPECT_EQ(NextVideoMode(0x7FF), 0x8FF);
  FreeVideoModeLists();
}

TEST(VideoModes, AllIdentifiersUsed) {
  BuildVideoModeList();
  DeleteVideoMode(FindVideoMode(3));
  for (uint16_t rows = 100; FirstFreeVideoModeId() != 2; ++rows)
    ASSERT_NE(AddVideoMode(FirstFreeVideoModeId(), 200, rows, 0, 0, 0), nullptr);
  EXPECT_EQ(VideoModeCount, 255);
  // The count is one byte: no 256th mode.
  EXPECT_EQ(AddVideoMode(2, 300, 1, 0, 0, 0), nullptr);
  FreeVideoModeLists();
}

TEST(VideoModes, StreamForm) {
  BuildVideoModeList();
  AddVideoMode(0x8FF, 40, 25, 0, 0, 1);
  Local<TMemoryStream> s;
  StoreVideoModes(s);
  EXPECT_EQ(s.GetSize(), 1 + 10 * 9);
  // Size order, 9 bytes each: the 40 x 25 mode comes first.
  s.Seek(0);
  EXPECT_EQ(s.ReadNum<uint8_t>(), 10);
  const uint8_t first[9] = {0xFF, 0x08, 40, 0, 25, 0, 0, 0, 1};
  uint8_t got[9];
  s.Read(got, 9);
  EXPECT_EQ(std::memcmp(got, first, 9), 0);
  FreeVideoModeLists();
  s.Seek(0);
  LoadVideoModes(s);
  EXPECT_EQ(VideoModeCount, 10);
  EXPECT_EQ(FindVideoMode(0x8FF)->Name, "  40 x 25 G");
  EXPECT_EQ(FindVideoMode(0x8FF)->InCycle, 0);
  // A damaged stream: a count beyond the records, a repeated size.
  Local<TMemoryStream> bad;
  bad.WriteNum<uint8_t>(5);
  const uint8_t recs[18] = {3, 0, 80, 0, 25, 0, 0, 1, 0, 0xFF, 0, 80, 0, 25, 0, 0, 1, 0};
  bad.Write(recs, sizeof recs);
  bad.Seek(0);
  LoadVideoModes(bad);
  EXPECT_EQ(VideoModeCount, 1);
  EXPECT_EQ(GetVideoModeEntry(1)->Id, 3);
  // Count 0 leaves no lists.
  Local<TMemoryStream> none;
  none.WriteNum<uint8_t>(0);
  none.Seek(0);
  LoadVideoModes(none);
  EXPECT_EQ(VideoModes, nullptr);
  FreeVideoModeLists();
}

}  // namespace
}  // namespace qor
