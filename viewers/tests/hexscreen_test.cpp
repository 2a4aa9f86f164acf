// The hex viewer on the screen: its window, the rows of each mode with
// their addresses, separators, colours and marks, and the indicator.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/registry.h"
#include "core/seams.h"
#include "platform/keycodes.h"
#include "shell/tests/appkit.h"
#include "shell/tests/scriptkit.h"
#include "viewers/hex/hexdialogs.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "viewers/hex/hexviewer.h"

namespace qor {
namespace {

// N characters of the UTF-8 text S from character From.
std::string Slice(const std::string& S, int From, int N) {
  std::string out;
  int at = 0;
  for (std::size_t i = 0; i < S.size();) {
    std::size_t len = 1;
    const auto c = static_cast<unsigned char>(S[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    if (at >= From && at < From + N) out += S.substr(i, len);
    ++at;
    i += len;
  }
  return out;
}

class HexScreen : public test::AppTest {
 protected:
  explicit HexScreen(int Cols = 80, int Rows = 25) : AppTest(Cols, Rows) {}
  void SetUp() override {
    AppTest::SetUp();
    Dir = test::MakeTempDir("hexs");
    test::MapDrive('T', Dir);
    RegisterHexViewerTypes();
    Boxes().clear();
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
      std::string line(Text);
      for (const FmtArg& p : Params) line += "|" + std::string(p.text());
      Boxes().push_back(line);
      return DefaultBoxAnswer(Options);
    };
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> b;
    return b;
  }
  // The window on a new file Name with Bytes, on the desktop.
  THexViewer* Open(const std::string& Name, std::string_view Bytes, int32_t Mode = hmHex) {
    test::WriteHostFile(Dir + "/" + Name, Bytes);
    THexViewerWindow* w = THexViewerWindow::New(Mode, "T:\\" + Name);
    if (!w) return nullptr;
    Framework.Desktop->Insert(w);
    return w->Viewer;
  }
  // Row R of the viewer as shown, and the attribute of its cell X.
  std::string ViewRow(THexViewer* V, int R) {
    TPoint at;
    V->MakeGlobal(TPoint{0, R}, at);
    return Glyphs(at.X, at.Y, V->Size.X);
  }
  uint8_t Attr(THexViewer* V, int X, int R) {
    TPoint at;
    V->MakeGlobal(TPoint{X, R}, at);
    return Con.AttrAt(at.X, at.Y);
  }
  static void Key(THexViewer* V, os::PcKey K, uint8_t Mods = 0) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = os::KeyCodeOf(K, Mods);
    V->HandleEvent(e);
  }

  std::string Dir;
};

class HexWideScreen : public HexScreen {
 protected:
  HexWideScreen() : HexScreen(132, 25) {}
};

const std::string kSixteen = "0123456789ABCDEF0123456789ABCDEF";

TEST_F(HexScreen, NarrowHexRows) {
  THexViewer* v = Open("N.BIN", kSixteen);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Size.X, 78);
  const std::string row = ViewRow(v, 0);
  // The last 8 digits of the address and the colon, no dot.
  EXPECT_EQ(row.substr(0, 9), "00000000:");
  EXPECT_EQ(ViewRow(v, 1).substr(0, 9), "00000010:");
  // Bytes from column 10, every fourth one after the separator.
  EXPECT_EQ(Slice(row, 9, 13), " 30 31 32 33│");
  EXPECT_EQ(Slice(row, 60, 16), "0123456789ABCDEF") << "characters from 12 + 3 x 16";
  EXPECT_EQ(Attr(v, 21, 0), v->MapColor(4)) << "separator colour";
  EXPECT_EQ(Attr(v, 10, 0), v->MapColor(11)) << "the cursor's byte";
  EXPECT_EQ(Attr(v, 13, 0), v->MapColor(1));
  // A typed byte shows in the changed colour.
  Key(v, os::PcKey::F3);
  Key(v, os::PcKey::D4);
  Key(v, os::PcKey::D1);
  v->DrawView();
  EXPECT_EQ(Attr(v, 10, 0), v->MapColor(3));
  EXPECT_EQ(Attr(v, 60, 0), v->MapColor(3));
  EXPECT_EQ(Slice(ViewRow(v, 0), 60, 1), "A");
  EXPECT_TRUE(CommandEnabled(cmHexSave));
}

TEST_F(HexWideScreen, WideRowsShowTheDottedAddress) {
  THexViewer* v = Open("W.BIN", kSixteen + kSixteen);
  ASSERT_TRUE(v);
  EXPECT_GE(v->Size.X, 120);
  EXPECT_EQ(ViewRow(v, 0).substr(0, 17), ".000000000000000:");
  EXPECT_EQ(v->BytesPerLine, 20);
  // The wide indicator has the bookmarks, the operand and the filter.
  auto* ind = static_cast<THexIndicator*>(v->Indicator);
  EXPECT_EQ(ind->Line('=').view().substr(0, 26), "=<---------->=00=Hex={00-2");
}

TEST_F(HexScreen, NarrowIndicatorAndEmptyFile) {
  THexViewer* v = Open("E.BIN", "");
  ASSERT_TRUE(v);
  auto* ind = static_cast<THexIndicator*>(v->Indicator);
  EXPECT_EQ(ind->Line('=').view().substr(0, 20), "=Hex=Use16=<=>=RIP:0");
  for (int r = 0; r < v->Size.Y; ++r) EXPECT_EQ(ViewRow(v, r), std::string(78, ' ')) << r;
  EXPECT_FALSE(CommandEnabled(cmHexSave));
  EXPECT_FALSE(CommandEnabled(cmHexUndoAll));
  EXPECT_NE(ind->Line('=').view().find(":100%"), std::string_view::npos);
}

TEST_F(HexScreen, TextRowsExpandTabsAndShowForeignLineEnds) {
  THexViewer* v = Open("T.TXT", "a\tb\r\ncd\r\n", hmTxt);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->LineEndMode, leCrLf);
  EXPECT_EQ(ViewRow(v, 0).substr(0, 12), "a       b   ");
  EXPECT_EQ(v->RowWidths[0], 9);
  EXPECT_EQ(ViewRow(v, 1).substr(0, 4), "cd  ");
  // With LF line ends the CR is a character of the line.
  v->LineEndMode = leLf;
  v->Relayout();
  v->DrawView();
  EXPECT_EQ(Slice(ViewRow(v, 1), 0, 3), "cd♪");
  v->RawTabs = 1;
  v->Relayout();
  v->DrawView();
  EXPECT_EQ(Slice(ViewRow(v, 0), 0, 3), "a○b");
}

TEST_F(HexScreen, AFoundTextIsMarkedOverTheRowEnd) {
  THexViewer* v = Open("F.BIN", kSixteen + kSixteen);
  ASSERT_TRUE(v);
  HexFindRec.Text = "EF01";
  v->FoundPos = 14;
  v->FoundShown = 1;
  v->DrawView();
  v->FoundShown = 0;
  for (int i : {14, 15}) EXPECT_EQ(Attr(v, 10 + 3 * i, 0), v->MapColor(5)) << i;
  EXPECT_EQ(Attr(v, 10 + 3 * 13, 0), v->MapColor(1));
  for (int i : {0, 1}) EXPECT_EQ(Attr(v, 10 + 3 * i, 1), v->MapColor(5)) << i;
  EXPECT_EQ(Attr(v, 10 + 3 * 2, 1), v->MapColor(1));
  EXPECT_EQ(Attr(v, 61, 1), v->MapColor(5));
}

TEST_F(HexScreen, OnlyTenBranchTargetsGetDigits) {
  // Twelve short jumps, each to the next one, and one to itself.
  std::string code;
  for (int i = 0; i < 12; ++i) code += std::string("\xEB\x00", 2);
  code += "\xEB\xFE";
  THexViewer* v = Open("J.COM", code, hmAsm);
  ASSERT_TRUE(v);
  const int A = 9;
  // Row 0 is no target; rows 1-10 get 0-9, row 11 none.
  EXPECT_EQ(Slice(ViewRow(v, 0), A + 33, 1), " ");
  EXPECT_EQ(Slice(ViewRow(v, 1), A + 33, 1), "0");
  EXPECT_EQ(Slice(ViewRow(v, 10), A + 33, 1), "9");
  EXPECT_EQ(Slice(ViewRow(v, 11), A + 33, 1), " ");
  EXPECT_EQ(Attr(v, A + 33, 1), v->MapColor(5));
  // The branches: a down arrow, the target's digit at the right.
  EXPECT_EQ(Slice(ViewRow(v, 0), A + 32, 1), "↓");
  EXPECT_EQ(Slice(ViewRow(v, 12), A + 32, 1), "↑");
  EXPECT_EQ(Slice(ViewRow(v, 0), 77, 1), "0");
  EXPECT_EQ(Slice(ViewRow(v, 10), 77, 1), " ") << "its target has no digit";
}

TEST_F(HexScreen, ADirectoryOrAMissingFileMakesNoWindow) {
  ASSERT_EQ(mkdir((Dir + "/SUB").c_str(), 0700), 0);
  EXPECT_EQ(THexViewerWindow::New(hmHex, "T:\\SUB"), nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("T:\\SUB"), std::string::npos) << Boxes()[0];
  EXPECT_EQ(NewHexViewerWindow("T:\\NONE.BIN"), nullptr);
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(HexScreen, WindowRoundTripThroughTheDesktopForm) {
  THexViewer* v = Open("R.BIN", kSixteen);
  ASSERT_TRUE(v);
  auto* w = static_cast<THexViewerWindow*>(v->Owner);
  EXPECT_TRUE(w->IsSpecial());
  EXPECT_EQ(w->HelpCtx, hcHexViewer);
  Local<TMemoryStream> s;
  s.Put(w);
  s.Seek(0);
  Owned<TBaseObject> o(s.Get());
  auto* l = dynamic_cast<THexViewerWindow*>(o.get());
  ASSERT_TRUE(l) << s.Status;
  ASSERT_TRUE(l->Viewer);
  EXPECT_EQ(l->Viewer->FileName, v->FileName);
  ASSERT_TRUE(l->Viewer->ScrollBar);
  ASSERT_TRUE(l->Viewer->Indicator);
  EXPECT_EQ(static_cast<THexIndicator*>(l->Viewer->Indicator)->Viewer, l->Viewer);
  // Every cut of the stored window, and bytes flipped at fixed places,
  // read as a window or are refused.
  const std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  std::string stored = bytes;
  s.Seek(0);
  s.Read(stored.data(), stored.size());
  uint32_t seed = 3601;
  for (std::size_t cut = 0; cut <= stored.size(); cut += 1 + cut / 64) {
    for (int flip = 0; flip < 2; ++flip) {
      std::string b = stored.substr(0, cut);
      if (flip && !b.empty()) {
        seed = seed * 1103515245 + 12345;
        b[(seed >> 8) % b.size()] ^= static_cast<char>(1 + ((seed >> 20) & 0x7F));
      }
      Local<TMemoryStream> m;
      m.Write(b.data(), b.size());
      m.Seek(0);
      Owned<TBaseObject> d(m.Get());
      if (auto* dw = dynamic_cast<THexViewerWindow*>(d.get()); dw && dw->Viewer) dw->Viewer->Relayout();
    }
  }
  // Without its file the window goes too.
  Local<TMemoryStream> t;
  t.Put(w);
  ASSERT_EQ(unlink((Dir + "/R.BIN").c_str()), 0);
  t.Seek(0);
  EXPECT_EQ(t.Get(), nullptr);
  EXPECT_EQ(t.Status, stOk);
}

// A bar of 20 rows: the screen's 25 less the menu, the title and status
// lines and the window's frame.
class HexBarScreen : public HexScreen {
 protected:
  HexBarScreen() : HexScreen(80, 25) {}
  TPoint BarCell(THexViewer* V, int Row) {
    TPoint at;
    V->ScrollBar->MakeGlobal(TPoint{0, Row}, at);
    return at;
  }
};

TEST_F(HexBarScreen, ThumbDragAndRightClick) {
  THexViewer* v = Open("B.BIN", std::string(5000, 'b'));
  ASSERT_TRUE(v);
  ASSERT_EQ(v->ScrollBar->Size.Y, 20);
  EXPECT_EQ(v->ScrollBar->Max, 4999);
  const TPoint thumb = BarCell(v, 1), last = BarCell(v, 18);
  Press(10, thumb.X, thumb.Y);
  Press(30, last.X, last.Y);
  Press(50, last.X, last.Y, 0);
  Run(200);
  EXPECT_EQ(v->CursorFilePos(), 5000 - 1 - 100);
  EXPECT_EQ(v->ScrollBar->Value, 4899);
  // A right click on row 1 goes to the start.
  const TPoint first = BarCell(v, 1);
  Press(10, first.X, first.Y, os::kMouB2);
  Press(30, first.X, first.Y, 0);
  Run(200);
  EXPECT_EQ(v->CursorFilePos(), 0);
}

class HexDialogs : public test::ScriptedAppTest {
 protected:
  void SetUp() override {
    ScriptedAppTest::SetUp();
    Dir = test::MakeTempDir("hexd");
    test::MapDrive('T', Dir);
    RegisterHexViewerTypes();
  }
  std::string Dir;
};

// The go-to dialog of the dialogs file, typed into.
TEST_F(HexDialogs, GoToThroughTheDialog) {
  test::WriteHostFile(Dir + "/G.BIN", std::string(5000, 'g'));
  THexViewerWindow* w = THexViewerWindow::New(hmHex, "T:\\G.BIN");
  ASSERT_TRUE(w);
  Framework.Desktop->Insert(w);
  TypeText("1000h");
  Press(os::PcKey::Enter);
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmHexGoToDialog;
  w->Viewer->HandleEvent(e);
  EXPECT_EQ(HexGoToRec.Text.str(), "1000h");
  EXPECT_EQ(w->Viewer->CursorFilePos(), 4096);
}

}  // namespace
}  // namespace qor
