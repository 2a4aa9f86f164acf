// The file viewer: the rows of its modes, its buffer over large files,
// scrolling back and forth, and its window in the desktop form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/progfiles.h"
#include "core/registry.h"
#include "core/seams.h"
#include "platform/faults.h"
#include "platform/keycodes.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "core/arrays.h"
#include "editor/moves.h"
#include "panels/clipboard.h"
#include "panels/panel.h"
#include "editor/registry.h"
#include "editor/search.h"
#include "core/strings.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"
#include "viewers/tests/exebuilders.h"
#include "viewers/text/fileviewer.h"
#include "viewers/text/viewerdialogs.h"

namespace qor {
namespace {

class FileViewerTest : public test::AppTest {
 protected:
  FileViewerTest() : AppTest(80, 25) {}
  void SetUp() override {
    AppTest::SetUp();
    Dir = test::MakeTempDir("fview");
    test::MapDrive('T', Dir);
    RegisterFileViewerTypes();
    RegisterEditorTypes();
    InitXlatTables();
    ViewerDefaults = TViewerDefaults();
    ViewerDefaults.Options = 0;
    Boxes().clear();
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t Options) {
      Boxes().emplace_back(Text);
      return DefaultBoxAnswer(Options);
    };
  }
  std::string File(const std::string& Name, std::string_view Bytes) {
    test::WriteHostFile(Dir + "/" + Name, Bytes);
    return "T:\\" + Name;
  }
  // A viewer without a window, Width x Height.
  // A viewer without a window, Width x Height, on the desktop.
  TFileViewer* Viewer(const std::string& Name, int32_t Width = 40, int32_t Height = 10) {
    auto* v = new TFileViewer(TRect(0, 0, Width, Height), Name, true);
    Framework.Desktop->Insert(v);
    return v;
  }
  // The bytes of row R as the layout cut them.
  static std::string Row(const TFileViewer* V, int R) {
    const auto& l = V->Lines[static_cast<std::size_t>(R)];
    if (l.Start < 0) return "<none>";
    return std::string(reinterpret_cast<const char*>(V->Buffer.data()) + l.Start, static_cast<std::size_t>(l.Len));
  }
  std::string ViewRow(TFileViewer* V, int R) {
    TPoint at;
    V->MakeGlobal(TPoint{0, R}, at);
    return Glyphs(at.X, at.Y, V->Size.X);
  }
  // N characters of the UTF-8 text S from character From.
  static std::string Slice(const std::string& S, int From, int N) {
    std::string out;
    int at = 0;
    for (std::size_t i = 0; i < S.size();) {
      const auto c = static_cast<unsigned char>(S[i]);
      const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (at >= From && at < From + N) out += S.substr(i, len);
      ++at;
      i += len;
    }
    return out;
  }
  static void Key(TView* V, uint32_t Code) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = Code;
    V->HandleEvent(e);
  }

  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> b;
    return b;
  }

  std::string Dir;
};

TEST_F(FileViewerTest, TextRowsByLineEndsWrapAndWords) {
  struct Case {
    const char* What;
    std::string Bytes;
    int32_t LineEnds;
    uint8_t Wrap;
    uint8_t ShowEnds;
    int32_t Width;
    std::vector<std::string> Rows;
  };
  const Case cases[] = {
      {"CR LF keeps the CR in the row", "ab\r\ncd", vleCrLf, 0, 0, 40, {"ab\r", "cd", "<none>"}},
      {"CR LF shown counts the line end", "ab\r\ncd", vleCrLf, 0, 1, 40, {"ab\r\n", "cd"}},
      {"mixed: CR CR LF is an empty line, then CR LF", "a\r\r\nb", vleMixed, 0, 0, 40, {"a", "\r", "b"}},
      {"mixed: a lone CR last ends the line", "a\rb\r", vleMixed, 0, 0, 40, {"a", "b", "<none>"}},
      {"LF only", "a\rb\nc", vleLf, 0, 0, 40, {"a\rb", "c"}},
      {"CR only", "a\nb\rc", vleCr, 0, 0, 40, {"a\nb", "c"}},
      {"wrap at the width", "abcdefghijkl", vleMixed, 1, 0, 5, {"abcde", "fghij", "kl"}},
      {"word wrap at 10", "aaaa bbbb cccc", vleMixed, 2, 0, 10, {"aaaa bbbb", "cccc"}},
      {"a comma breaks after itself", "aaaa,bbbbbbbb", vleMixed, 2, 0, 10, {"aaaa,", "bbbbbbbb"}},
      {"a word longer than the row breaks hard", "abcdefghijklm", vleMixed, 2, 0, 10, {"abcdefghij", "klm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TFileViewer* v = Viewer(File("T.TXT", c.Bytes), c.Width, 5);
    ASSERT_TRUE(v->IsValid);
    v->LineEndMode = c.LineEnds;
    v->WrapMode = c.Wrap;
    v->ShowLineEnds = c.ShowEnds;
    v->Relayout();
    for (std::size_t r = 0; r < c.Rows.size(); ++r) EXPECT_EQ(Row(v, static_cast<int>(r)), c.Rows[r]) << "row " << r;
  }
}

TEST_F(FileViewerTest, BufferSizesAndTheLineIndex) {
  struct Case {
    const char* Setting;
    std::size_t FileBytes;
    int32_t BufSize;
    bool Whole;
  };
  const Case cases[] = {
      {"$10000", 0, 0, true},            // an empty file: valid, no buffer
      {"$10000", 65536, 65536, true},    // exactly the buffer: whole
      {"$10000", 65537, 65536, false},
      {"0", 300000, 300000, true},       // 0: the whole file
      {"$100", 100000, 32768, false},    // below 32768 counts as 32768
      {"$100", 1000, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Setting) + " " + std::to_string(c.FileBytes));
    ViewerDefaults.BufSize = c.Setting;
    TFileViewer* v = Viewer(File("B.BIN", std::string(c.FileBytes, 'x')));
    EXPECT_TRUE(v->IsValid);
    EXPECT_EQ(v->BufSize, c.BufSize);
    EXPECT_EQ(v->WholeFile != 0, c.Whole);
  }
  ViewerDefaults.BufSize = "$10000";
  // CR CR LF is one line end; a lone CR as the last byte starts no line.
  TFileViewer* v = Viewer(File("L.TXT", "a\r\r\nb\nc\r"));
  EXPECT_EQ(v->LineStarts, (std::vector<int32_t>{0, 4, 6}));
  EXPECT_EQ(v->LineCount, 1) << "one of each kind: the first counted kind wins";
  EXPECT_EQ(v->LineNumberAt(0), 0);
  EXPECT_EQ(v->LineNumberAt(1), v->LineCount + 1) << "the empty row of the first CR starts no line";
  EXPECT_EQ(v->LineNumberAt(2), 1);
}

// Numbered lines of 7 bytes over a file of several buffers: every move
// lands on a line start, forwards and back over the buffer's slides.
TEST_F(FileViewerTest, ScrollingSlidesTheBufferBothWays) {
  std::string text;
  const int lines = 40000;
  for (int i = 0; i < lines; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "%06d\n", i);
    text += b;
  }
  TFileViewer* v = Viewer(File("N.TXT", text), 40, 10);
  ASSERT_FALSE(v->WholeFile);
  auto topLine = [&] { return std::stoi(Row(v, 0)); };
  v->MoveDown(15000);
  EXPECT_EQ(topLine(), 15000);
  EXPECT_EQ(v->GetPosition(), 15000 * 7);
  v->MoveUp(14990);
  EXPECT_EQ(topLine(), 10);
  v->MoveUp(100);
  EXPECT_EQ(topLine(), 0);
  v->GoToFileEnd();
  EXPECT_EQ(topLine(), lines - 10);
  EXPECT_EQ(std::stoi(Row(v, 9)), lines - 1);
  EXPECT_EQ(Row(v, 10), "<none>");
  for (int i = 0; i < 20; ++i) Key(v, os::kbPgUp);
  EXPECT_EQ(topLine(), lines - 10 - 20 * 9);
  v->MoveDown(1000);
  EXPECT_EQ(topLine(), lines - 10) << "the last screen stays full";
  // Bytes without a line end longer than the buffer scroll on too.
  TFileViewer* b = Viewer(File("LONG.BIN", std::string(200000, 'y') + "\nlast\n"), 40, 10);
  ASSERT_FALSE(b->WholeFile);
  b->MoveDown(10);
  EXPECT_EQ(Row(b, 1), "last") << "the end of the stretch, then the last line";
  EXPECT_GT(b->GetPosition(), 65536);
  v->SetPosition(1000 * 7 + 3);
  EXPECT_EQ(topLine(), 1000) << "a position inside a line shows that line";
  // Dump and hex keep the position; Ctrl+PgDn reaches the last byte.
  v->SetMode(vmHex);
  EXPECT_EQ(v->GetPosition(), 1000 * 7);
  Key(v, os::kbCtrlPgDn);
  EXPECT_EQ(v->GetPosition(), static_cast<int64_t>(text.size()) - 1);
  v->SetMode(vmText);
  EXPECT_EQ(topLine(), lines - 1);
}

// The find dialog on the shared settings, over a file of several buffers:
// the match near the end shows, the next search finds nothing more.
TEST_F(FileViewerTest, FindReachesTheEndOfABufferedFile) {
  std::string text(300000, 'x');
  for (std::size_t i = 99; i < text.size(); i += 100) text[i] = '\n';
  text.replace(250020, 6, "Marker");
  TFileViewer* v = Viewer(File("F.TXT", text), 40, 10);
  ASSERT_FALSE(v->WholeFile);
  SearchSettings.FindText = "marker";
  SearchSettings.SearchOptions = 0;
  SearchSettings.SearchOrigin = kSearchFromCursor;
  static int32_t asked = 0;
  ViewerRunDialog = [](int32_t Number, void*) -> uint32_t {
    asked = Number;
    return cmOK;
  };
  v->FindDialog();
  EXPECT_EQ(asked, 103);
  EXPECT_EQ(v->GetPosition(), 250000) << "the match's line at the top";
  EXPECT_TRUE(Boxes().empty());
  v->FindAgain(false);
  ASSERT_EQ(Boxes().size(), 1u) << "not found again";
  v->FindAgain(true);
  EXPECT_EQ(v->GetPosition(), 250000) << "and back";
  SearchSettings.SearchOptions = kSearchCase;
  v->SetPosition(0);
  v->FoundPos = -1;
  v->FindAgain(false);
  EXPECT_EQ(Boxes().size(), 2u) << "case-sensitive: no match";
  ResetSearchSettings();
  // Go to line 2001 (the lines are 100 bytes), in buffered mode and whole.
  ViewerRunDialog = [](int32_t, void* Rec) -> uint32_t {
    static_cast<TEditorGotoRec*>(Rec)->Text = "2001";
    return cmOK;
  };
  v->GoToLine();
  EXPECT_EQ(v->GetPosition(), 200000);
  TFileViewer* w = Viewer(File("G.TXT", "a\nb\nc\n"), 40, 10);
  w->GoToLine();
  EXPECT_EQ(w->GetPosition(), 0) << "a line beyond the file moves nothing";
  ViewerRunDialog = [](int32_t, void* Rec) -> uint32_t {
    static_cast<TEditorGotoRec*>(Rec)->Text = "3";
    return cmOK;
  };
  w->GoToLine();
  EXPECT_EQ(w->GetPosition(), 4);
  ViewerRunDialog = ViewerRunDialogDefault;
}

TEST_F(FileViewerTest, HexAndDumpColumns) {
  TFileViewer* v = Viewer(File("H.BIN", "0123456789ABCDEF01234"), 76, 4);
  v->SetMode(vmHex);
  EXPECT_EQ(v->BytesPerLine, 16);
  v->DrawView();
  const std::string row0 = ViewRow(v, 0), row1 = ViewRow(v, 1);
  EXPECT_EQ(Slice(row0, 0, 15), "00000000: 30 31");
  EXPECT_EQ(Slice(row1, 0, 24), "00000010: 30 31 32 33 34");
  // The separator at 58 and the characters from 60, on the short row too.
  EXPECT_EQ(Slice(row0, 58, 18), "\xe2\x94\x82 0123456789ABCDEF");
  EXPECT_EQ(Slice(row1, 58, 7), "\xe2\x94\x82 01234");
  v->SetMode(vmDump);
  EXPECT_EQ(v->BytesPerLine, 64);
  v->DrawView();
  EXPECT_EQ(Slice(ViewRow(v, 0), 0, 31), "00000000: 0123456789ABCDEF01234");
  // Tabs expand to the next multiple of the tab size.
  TFileViewer* t = Viewer(File("TAB.TXT", "\tx\n1234567\ty"), 40, 4);
  t->DrawView();
  EXPECT_EQ(Slice(ViewRow(t, 0), 0, 9), "        x");
  EXPECT_EQ(Slice(ViewRow(t, 1), 0, 9), "1234567 y");
}

TEST_F(FileViewerTest, WindowThroughTheSeamAndTheDesktopForm) {
  InstallFileViewer();
  const std::string name = File("W.TXT", "one\ntwo\n");
  TView* w = ShellSeams.Viewers.NewViewerWindow(name);
  ASSERT_TRUE(w);
  Framework.Desktop->Insert(w);
  ASSERT_TRUE(w->Valid(cmValid));
  ShellSeams.Viewers.SetViewMode(w, vmHex);
  auto* vw = dynamic_cast<TViewerWindow*>(w);
  ASSERT_TRUE(vw && vw->Viewer);
  EXPECT_EQ(vw->Viewer->Mode, vmHex);
  EXPECT_EQ(ShellServices.Viewers.ViewerWindowType, &typeid(TViewerWindow));
  // The info line: memory, filters, line ends, wrap, then the cursor's
  // byte and position; in text mode the column, line and percentage.
  ASSERT_TRUE(vw->Info);
  vw->Viewer->SetMode(vmDump);
  EXPECT_EQ(vw->Info->Line('='), "F==<--------->===DOS===={00-255}==Lf==<=>==01101111-111-6F="
                                 "0000000000000000/0000000000000007");
  vw->Viewer->SetMode(vmText);
  EXPECT_EQ(vw->Info->Line('=').str().substr(42), "1:0/3=100%/        8 bytes");
  vw->Viewer->SetMode(vmHex);
  Local<TMemoryStream> s;
  s.Put(w);
  s.Seek(0);
  Owned<TBaseObject> o(s.Get());
  auto* l = dynamic_cast<TViewerWindow*>(o.get());
  ASSERT_TRUE(l && l->Viewer) << s.Status;
  EXPECT_EQ(l->Viewer->FileName, vw->Viewer->FileName);
  EXPECT_EQ(l->Viewer->Mode, vmHex);
  // Every cut of the stored form reads as a window or is refused.
  std::string stored(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(stored.data(), stored.size());
  for (std::size_t cut = 0; cut < stored.size(); ++cut) {
    Local<TMemoryStream> m;
    m.Write(stored.data(), cut);
    m.Seek(0);
    Owned<TBaseObject> d(m.Get());
  }
  // Closing records the place and position; a new window on the file
  // comes back there.
  InterfaceSetup.Options |= kKeepViewHistory;
  vw->Viewer->SetMode(vmText);
  vw->Viewer->SetPosition(5);
  EXPECT_TRUE(w->Valid(cmClose));
  TView* again = ShellSeams.Viewers.NewViewerWindow(name);
  ASSERT_TRUE(again);
  EXPECT_TRUE(ShellSeams.Viewers.RestoreViewHistory(again));
  auto* aw = static_cast<TViewerWindow*>(again);
  EXPECT_EQ(aw->Viewer->GetPosition(), 4);
  FreeObject(again);
  // The file operations' broadcast makes the viewer of the file let go.
  String upper(UpStr(vw->Viewer->FileName.view()));
  Message(Framework.Desktop, evBroadcast, cmViewerReleaseFile, &upper);
  EXPECT_FALSE(vw->Viewer->IsValid);
  EXPECT_EQ(vw->Viewer->BufSize, 0);
  vw->Viewer->OpenFile(name);
  // Without its file the window goes too; a missing file makes none.
  Local<TMemoryStream> t;
  t.Put(w);
  ASSERT_EQ(unlink((Dir + "/W.TXT").c_str()), 0);
  t.Seek(0);
  EXPECT_EQ(t.Get(), nullptr);
  EXPECT_EQ(t.Status, stOk);
  EXPECT_EQ(ShellSeams.Viewers.NewViewerWindow(name), nullptr);
}


// A caller's stream shown in a code page: the bytes translated on the
// screen, the enabled commands as they were.
TEST_F(FileViewerTest, AStreamInACodePage) {
  Local<TMemoryStream> m;
  const std::string bytes = "\xEF\xF0\xE8\xE2\xE5\xF2";  // Windows-1251 for the word in 866 below
  m.Write(bytes.data(), bytes.size());
  m.Seek(0);
  const TCommandSet before = Framework.CommandSet;
  Owned<TFileViewer> v(TFileViewer::InitWithCodePage(TRect(0, 0, 40, 4), &m, nullptr, kCpWin, ""));
  EXPECT_TRUE(v->IsValid);
  EXPECT_FALSE(v->Embedded) << "a window's viewer, not an embedded one";
  EXPECT_EQ(v->FileSize, 6);
  EXPECT_EQ(v->Xlat->CodePage, kCpWin);
  EXPECT_EQ(std::memcmp(&Framework.CommandSet, &before, sizeof before), 0);
  Framework.Desktop->Insert(v.get());
  v->DrawView();
  EXPECT_EQ(Slice(ViewRow(v.get(), 0), 0, 6), "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82");
  Framework.Desktop->Delete(v.get());
  // The stream stays the caller's.
  v.reset();
  EXPECT_EQ(m.GetSize(), 6);
}

// The indicator stands for file positions: set by the viewer, dragged,
// right-clicked, and scaled beyond 32 bits.
TEST_F(FileViewerTest, TheIndicatorsPositions) {
  TViewerIndicator ind(TRect(0, 0, 1, 20));
  ind.SetMaximum(9);
  for (int32_t top : {1, 5, 18}) EXPECT_EQ(ind.DragValue(top, 0), 0) << "a 10-byte file: always 0";
  ind.SetMaximum(99999);
  EXPECT_EQ(ind.ClickValue(19), 99999);
  EXPECT_EQ(ind.ClickValue(1), 99999 / 19);
  EXPECT_EQ(ind.DragValue(1, 0), 0);
  EXPECT_GT(ind.DragValue(10, 0), 40000);
  const int64_t big = (int64_t{5} << 30) - 1;
  ind.SetMaximum(big);
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmViewerIndicatorSet;
  e.Message.InfoLong = big;
  ind.HandleEvent(e);
  EXPECT_EQ(e.What, evNothing);
  EXPECT_EQ(ind.Position, big);
  EXPECT_EQ(ind.Value, ind.Max) << "the bar's own value scaled into 32 bits";
  EXPECT_LE(ind.Max, INT32_MAX);
  ind.Done(false);
}


// Disassembly rows: one instruction each, "<J>" only on the cursor row
// of a jump, Enter follows it, command 101 keeps the cursor's byte.
TEST_F(FileViewerTest, DisassemblyRows) {
  TFileViewer* v = Viewer(File("C.COM", std::string("\xEB\x02\x90\x90\xB8\x01\x00", 7)), 60, 6);
  v->SetMode(vmDisasm);
  ASSERT_EQ(v->Mode, vmDisasm);
  const int32_t lens[] = {2, 1, 1, 3};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(v->Lines[static_cast<std::size_t>(r)].Len, lens[r]) << "row " << r;
  EXPECT_EQ(v->Lines[4].Start, -1);
  v->DrawView();
  const std::string row0 = ViewRow(v, 0);
  EXPECT_EQ(Slice(row0, 0, 14), "00000000: EB02");
  EXPECT_EQ(Slice(row0, 57, 3), "<J>");
  EXPECT_EQ(v->JumpTarget, 4);
  Key(v, os::kbDown);
  v->DrawView();
  EXPECT_NE(Slice(ViewRow(v, 0), 57, 3), "<J>") << "not the cursor row any more";
  EXPECT_EQ(v->GetPosition(), 2);
  Key(v, os::kbUp);
  v->DrawView();
  Key(v, os::kbEnter);
  EXPECT_EQ(v->GetPosition(), 4) << "Enter follows the jump";
  EXPECT_EQ(Slice(ViewRow(v, 3), 0, 16), "00000004: B80100");
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmViewerDisasmBits;
  v->HandleEvent(e);
  EXPECT_EQ(v->DisasmBits, 32);
  EXPECT_EQ(v->GetPosition(), 4) << "the cursor's byte stays under it";
  // Scrolling back finds the instruction that ends at the top.
  v->LoadBufferAt(4);
  v->MoveUp(1);
  EXPECT_GE(v->BufFilePos + v->TopOffset, 2);
  EXPECT_LT(v->BufFilePos + v->TopOffset, 4);
}

// Bookmarks by prefix keys, Alt and Ctrl digits and the commands; the
// info line shows the set ones.
TEST_F(FileViewerTest, Bookmarks) {
  InstallFileViewer();
  TView* w = ShellSeams.Viewers.NewViewerWindow(File("M.BIN", std::string(4000, 'm')));
  ASSERT_TRUE(w);
  Framework.Desktop->Insert(w);
  TFileViewer* v = static_cast<TViewerWindow*>(w)->Viewer;
  v->SetMode(vmHex);
  Key(v, os::kbCtrlK);
  Key(v, 'x');
  EXPECT_EQ(v->Marks[2].Top, -1) << "Ctrl+K x does nothing";
  EXPECT_EQ(v->GetPosition(), 0) << "and the x is consumed";
  v->SetPosition(100);
  Key(v, os::kbCtrlK);
  Key(v, '3');
  EXPECT_EQ(v->Marks[2].Top + v->Marks[2].Delta, 100);
  EXPECT_EQ(static_cast<TViewerWindow*>(w)->Info->Line('=').str().substr(3, 11), "<--3------>");
  Key(v, os::KeyCodeOf(os::PcKey::D3, os::kModAlt));
  EXPECT_EQ(v->Marks[2].Top, -1) << "toggled twice at one place: cleared";
  Key(v, os::KeyCodeOf(os::PcKey::D3, os::kModAlt));
  v->SetPosition(3000);
  Key(v, os::KeyCodeOf(os::PcKey::D3, os::kModAlt));
  EXPECT_EQ(v->Marks[2].Top + v->Marks[2].Delta, 3000) << "toggled elsewhere: moved";
  v->SetPosition(0);
  Key(v, os::KeyCodeOf(os::PcKey::D3, os::kModCtrl));
  EXPECT_EQ(v->GetPosition(), 3000);
  v->SetPosition(0);
  Key(v, os::KeyCodeOf(os::PcKey::Q, os::kModCtrl));
  Key(v, '3');
  EXPECT_EQ(v->GetPosition(), 3000);
  // On the info line: a left click on an unset bookmark does nothing, a
  // right click sets it there.
  auto* info = static_cast<TViewerWindow*>(w)->Info;
  auto click = [&](int32_t X, uint8_t Buttons) {
    TEvent m;
    m.What = evMouseDown;
    m.Mouse.Buttons = Buttons;
    TPoint at;
    info->MakeGlobal(TPoint{X, 0}, at);
    m.Mouse.Where = at;
    info->HandleEvent(m);
  };
  v->SetPosition(50);
  click(4 + 4, mbLeftButton);
  EXPECT_EQ(v->Marks[4].Top, -1);
  EXPECT_EQ(v->GetPosition(), 50);
  click(4 + 4, mbRightButton);
  EXPECT_EQ(v->Marks[4].Top + v->Marks[4].Delta, 50);
  v->SetPosition(0);
  click(4 + 4, mbLeftButton);
  EXPECT_EQ(v->GetPosition(), 50);
  v->DrawView();
  FreeObject(w);
}

// Go to a position in hex mode, relative and as shown; the page anchors
// of a switch between modes; a position off the screen.
TEST_F(FileViewerTest, GoToAndSwitchingModes) {
  TFileViewer* v = Viewer(File("P.BIN", std::string(20000, 'p')), 76, 20);
  v->SetMode(vmHex);
  struct Case {
    int64_t From;
    const char* Text;
    int64_t AddressBase;
    int64_t To;
  };
  const Case cases[] = {{0, "+10", 0, 10}, {50, "10", 0, 10}, {2, "-5", 0, 0}, {0, "$20", 0x10, 0x10},
                        {0, "99999", 0, 19999}, {7, "zz", 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    v->AddressBase = c.AddressBase;
    v->SetPosition(c.From);
    static const char* typed;
    typed = c.Text;
    ViewerRunDialog = [](int32_t Number, void* Rec) -> uint32_t {
      EXPECT_EQ(Number, 81);
      static_cast<TViewerGotoRec*>(Rec)->Text = typed;
      return cmOK;
    };
    v->GoTo();
    EXPECT_EQ(v->GetPosition(), c.To);
  }
  ViewerRunDialog = ViewerRunDialogDefault;
  v->AddressBase = 0;
  // Off the screen: the page of 20 rows of 16 that holds 1000.
  v->SetPosition(1000);
  EXPECT_EQ(v->BufFilePos + v->TopOffset, 960);
  EXPECT_EQ(v->CursorRow, 2);
  EXPECT_EQ(v->CursorX, 16);
  v->SetPosition(5000);
  v->ModeStates[vmDump] = {15000, 15000, 0, 0};
  v->SwitchMode(false);
  ASSERT_EQ(v->Mode, vmDump);
  EXPECT_EQ(v->BufFilePos + v->TopOffset, 4096);
  EXPECT_EQ(v->GetPosition(), 5000) << "the cursor on byte 904 of the page";
  v->SwitchMode(true);
  EXPECT_EQ(v->GetPosition(), 5000) << "and back";
  // The block: Shift+Right up to the last byte ends it at the file's end.
  v->SetPosition(19998);
  Key(v, os::kbShiftRight);
  Key(v, os::kbShiftRight);
  EXPECT_TRUE(v->BlockShown);
  EXPECT_EQ(std::min(v->BlockStart, v->BlockEnd), 19998);
  EXPECT_EQ(std::max(v->BlockStart, v->BlockEnd), 20000);
  Key(v, os::kbLeft);
  EXPECT_FALSE(v->BlockShown) << "a move without Shift drops it";
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmViewerSelectAll;
  v->HandleEvent(e);
  EXPECT_TRUE(v->BlockShown);
  EXPECT_EQ(v->BlockEnd, 20000);
  // The end of a file shorter than a screen leaves the view at its start.
  TFileViewer* s = Viewer(File("S.BIN", std::string(40, 's')), 76, 20);
  s->SetMode(vmHex);
  s->GoToFileEnd();
  EXPECT_EQ(s->BufFilePos + s->TopOffset, 0);
  EXPECT_EQ(s->GetPosition(), 39);
}


// The answers of the next message boxes, in turn (then the default one).
std::vector<int32_t>& Answers() {
  static std::vector<int32_t> a;
  return a;
}

class ViewerEditTest : public FileViewerTest {
 protected:
  void SetUp() override {
    FileViewerTest::SetUp();
    ViewerDefaults.Options = 0x2000;  // change marks
    Answers().clear();
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t Options) {
      Boxes().emplace_back(Text);
      if (Answers().empty()) return DefaultBoxAnswer(Options);
      const int32_t a = Answers().front();
      Answers().erase(Answers().begin());
      return a;
    };
  }
  std::string Disk(const std::string& Name) { return test::ReadHostFile(Dir + "/" + Name); }
  static void Command(TView* V, uint32_t C) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = C;
    V->HandleEvent(e);
  }
};

TEST_F(ViewerEditTest, TypingOverBytesAndTakingThemBack) {
  TFileViewer* v = Viewer(File("E.BIN", std::string(8, '\0')), 76, 4);
  v->SetMode(vmHex);
  Key(v, '4');
  Key(v, '1');
  EXPECT_EQ(v->Buffer[0], 0x41);
  EXPECT_EQ(v->GetPosition(), 1) << "on to the next byte";
  EXPECT_EQ(v->Modified & 1, 1);
  v->SetPosition(0);
  Key(v, '0');
  Key(v, '0');
  EXPECT_EQ(v->Buffer[0], 0);
  EXPECT_EQ(v->ChangedCount, 0) << "back to its old value: no mark";
  EXPECT_EQ(v->Modified & 1, 0) << "the only change gone: not modified";
  // Three bytes typed, Backspace takes them back from the right.
  v->SetPosition(2);
  for (char c : std::string("AABBCC")) Key(v, static_cast<uint8_t>(c));
  EXPECT_EQ(v->GetPosition(), 5);
  const uint8_t after[3][3] = {{0xAA, 0xBB, 0}, {0xAA, 0, 0}, {0, 0, 0}};
  for (const auto& a : after) {
    Key(v, os::kbBack);
    EXPECT_EQ(v->Buffer[2], a[0]);
    EXPECT_EQ(v->Buffer[3], a[1]);
    EXPECT_EQ(v->Buffer[4], a[2]);
  }
  EXPECT_EQ(v->Modified, 0);
  // The character column types the byte whose translation is the one typed.
  v->Xlat->CodePage = kCpWin;
  v->Xlat->LoadFile("");
  v->SetPosition(0);
  Key(v, os::kbTab);
  ASSERT_EQ(v->HexSide, 0);
  Key(v, 0xA0);  // the first small letter of code page 866
  EXPECT_EQ(v->Buffer[0], 0xE0) << "its Windows-1251 byte";
  // Byte operations: 111 keeps the cursor, 105 moves on.
  struct Op {
    uint32_t Command;
    uint8_t Before, Operand, After;
    int64_t Moves;
  };
  const Op ops[] = {{cmViewerIncrement, 0xFF, 0, 0x00, 0}, {cmViewerAnd, 0x5A, 0x0F, 0x0A, 1},
                    {cmViewerNot, 0x0F, 0, 0xF0, 1},       {cmViewerNop, 0x00, 0, 0x90, 1},
                    {cmViewerDecrement, 0x00, 0, 0xFF, 0}};
  for (const Op& o : ops) {
    v->SetPosition(6);
    v->Buffer[6] = o.Before;
    v->ByteOperand = o.Operand;
    Command(v, o.Command);
    EXPECT_EQ(v->Buffer[6], o.After) << o.Command;
    EXPECT_EQ(v->GetPosition(), 6 + o.Moves) << o.Command;
  }
}

// Saving: Yes writes, a failing write keeps the file as it was and the
// edits pending, No reads the bytes again; in whole-file mode and over a
// window of a larger file.
TEST_F(ViewerEditTest, SavingNeverLosesOrCorrupts) {
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole file" : "buffered");
    const std::string original = whole ? std::string("0123456789") : std::string(200000, 'o');
    const std::string name = File("S.BIN", original);
    TFileViewer* v = Viewer(name, 76, 4);
    ASSERT_EQ(v->WholeFile != 0, whole);
    v->SetMode(vmHex);
    v->SetPosition(5);
    Key(v, '4');
    Key(v, '1');
    // A whole file is replaced in one step, a window written in place.
    for (os::FaultCall call : {os::FaultCall::Write, os::FaultCall::Open, whole ? os::FaultCall::Replace : os::FaultCall::Write}) {
      os::FailNextCalls(call, EIO, 1);
      Answers() = {cmYes, cmCancel};  // save; then give up after the failure
      EXPECT_TRUE(v->SaveChanges(true, false, -1, 1)) << "still pending";
      os::ClearInjectedFaults();
      EXPECT_TRUE(Disk("S.BIN") == original) << "old, byte for byte";
      EXPECT_EQ(v->Buffer[5], 0x41) << "the edit kept";
      EXPECT_NE(v->Modified, 0);
    }
    // A failure, then Yes to try again: written.
    os::FailNextCalls(os::FaultCall::Write, EIO, 1);
    Answers() = {cmYes, cmYes};
    EXPECT_FALSE(v->SaveChanges(true, false, -1, 1));
    std::string expect = original;
    expect[5] = 'A';
    EXPECT_TRUE(Disk("S.BIN") == expect);
    EXPECT_EQ(v->Modified, 0);
    // No: the edit is gone, the view shows the file.
    v->SetPosition(0);
    Key(v, '4');
    Key(v, '2');
    Answers() = {cmNo};
    EXPECT_FALSE(v->SaveChanges(true, false, -1, 1));
    EXPECT_EQ(v->Buffer[0], static_cast<uint8_t>(original[0]));
    EXPECT_TRUE(Disk("S.BIN") == expect);
    FreeObject(v);
  }
}

// Moving the buffer with pending edits asks first; Cancel keeps it.
TEST_F(ViewerEditTest, TheBufferStaysWhileEditsArePending) {
  TFileViewer* v = Viewer(File("B.BIN", std::string(300000, 'b')), 76, 4);
  v->SetMode(vmHex);
  v->SetPosition(100000);
  const int64_t at = v->BufFilePos;
  Key(v, '4');
  Answers() = {cmCancel};
  v->SetPosition(0);
  EXPECT_EQ(v->BufFilePos, at) << "the buffer did not move";
  EXPECT_EQ(Boxes().back(), GetString(243).str());
  EXPECT_NE(v->Modified, 0);
  Answers() = {cmNo};
  v->SetPosition(0);
  EXPECT_EQ(v->BufFilePos, 0);
  EXPECT_EQ(v->Modified, 0);
}

// Length changes of a whole file in memory, written on saving.
TEST_F(ViewerEditTest, LengthChangesInMemory) {
  const std::string hundred = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s.push_back(static_cast<char>(i));
    return s;
  }();
  TFileViewer* v = Viewer(File("L.BIN", hundred), 76, 4);
  v->SetMode(vmHex);
  v->DeleteData.Position = "10";
  v->DeleteData.Count = "1000";
  ViewerRunDialog = [](int32_t, void*) -> uint32_t { return cmOK; };
  v->DeleteBytes();
  EXPECT_EQ(v->FileSize, 10) << "bytes 10 to 99 gone";
  Answers() = {cmYes};
  EXPECT_FALSE(v->SaveChanges(false, false, -1, 1));
  EXPECT_EQ(Disk("L.BIN"), hundred.substr(0, 10));
  TFileViewer* w = Viewer(File("M.BIN", hundred), 76, 4);
  w->SetMode(vmHex);
  w->SizeData.Size = "+16";
  w->SizeData.Fill = "\x7f";
  w->SetFileSize();
  EXPECT_EQ(w->FileSize, 116);
  EXPECT_EQ(w->Buffer[115], 0x7f);
  w->FillData.From = "5";
  w->FillData.To = "5";
  w->FillBytes();
  EXPECT_EQ(w->Buffer[5], 5) << "from 5 to 5 fills nothing";
  // A block marked backwards, 20 to 10, deleted with Del.
  w->BlockShown = 1;
  w->BlockStart = 20;
  w->BlockEnd = 10;
  Key(w, os::kbDel);
  EXPECT_EQ(w->FileSize, 106);
  EXPECT_EQ(w->Buffer[10], 20);
  EXPECT_EQ(w->GetPosition(), 10);
  Key(w, os::kbIns);
  EXPECT_EQ(w->FileSize, 107);
  EXPECT_EQ(w->Buffer[10], 0);
  EXPECT_FALSE(w->SaveChanges(false, false, -1, 1));
  std::string expect = hundred.substr(0, 10) + std::string(1, '\0') + hundred.substr(20) + std::string(16, '\x7f');
  EXPECT_EQ(Disk("M.BIN"), expect);
  ViewerRunDialog = ViewerRunDialogDefault;
}

// Length changes of a file larger than the buffer go to the disk: every
// read and write that fails stops the move there, says so, and leaves
// the file before the place reached as it was.
TEST_F(ViewerEditTest, LengthChangesOnTheDiskUnderFaults) {
  std::string original(150000, '\0');
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>('a' + i % 26);
  const int64_t pos = 1000;
  struct Op {
    const char* What;
    bool Insert;
  };
  for (const Op& op : {Op{"insert", true}, Op{"delete", false}}) {
    for (os::FaultCall call : {os::FaultCall::Read, os::FaultCall::Write}) {
      for (int after = 0; after < 8; ++after) {
        SCOPED_TRACE(std::string(op.What) + " fault after " + std::to_string(after));
        TFileViewer* v = Viewer(File("D.BIN", original), 76, 4);
        ASSERT_FALSE(v->WholeFile);
        v->SetMode(vmHex);
        if (op.Insert) {
          v->InsertData.Position = std::to_string(pos);
          v->InsertData.Count = "70000";
          v->InsertData.Fill = "z";
        } else {
          v->DeleteData.Position = std::to_string(pos);
          v->DeleteData.Count = "70000";
        }
        ViewerRunDialog = [](int32_t, void*) -> uint32_t { return cmOK; };
        Boxes().clear();
        os::FailNextCalls(call, EIO, 1, after);
        if (op.Insert) v->InsertBytes();
        else v->DeleteBytes();
        os::ClearInjectedFaults();
        const std::string now = Disk("D.BIN");
        EXPECT_EQ(now.substr(0, pos), original.substr(0, pos)) << "intact before the place";
        std::string expect = op.Insert ? original.substr(0, pos) + std::string(70000, 'z') + original.substr(pos)
                                       : original.substr(0, pos) + original.substr(pos + 70000);
        // Done, or stopped with a message (the fault may also hit the
        // reading of the file afterwards).
        if (now != expect) {
          EXPECT_FALSE(Boxes().empty()) << "a stopped change says so";
        }
        if (v->IsValid) {
          EXPECT_EQ(v->FileSize, static_cast<int64_t>(now.size())) << "the view shows the file as it is";
        }
        FreeObject(v);
      }
    }
  }
  ViewerRunDialog = ViewerRunDialogDefault;
}


// A sparse file of 5 GiB with a marker in its last bytes: the end in every
// mode, a search back from it, positions and the size past 32 bits.
TEST_F(FileViewerTest, AFileBeyondFourGigabytes) {
  const int64_t size = int64_t{5} << 30;
  const std::string name = File("HUGE.BIN", "");
  std::filesystem::resize_file(Dir + "/HUGE.BIN", static_cast<std::uintmax_t>(size));
  {
    std::fstream f(Dir + "/HUGE.BIN", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(size - 8);
    f.write("QORMARK\n", 8);
  }
  InstallFileViewer();
  TView* w = ShellSeams.Viewers.NewViewerWindow(name);
  ASSERT_TRUE(w);
  Framework.Desktop->Insert(w);
  auto* vw = static_cast<TViewerWindow*>(w);
  TFileViewer* v = vw->Viewer;
  EXPECT_EQ(v->FileSize, size);
  EXPECT_FALSE(v->WholeFile);
  for (int32_t mode : {vmText, vmDump, vmHex, vmDisasm}) {
    SCOPED_TRACE(mode);
    v->SetMode(mode);
    v->WrapMode = mode == vmText ? 1 : 0;
    Key(v, os::kbCtrlPgUp);
    EXPECT_EQ(v->GetPosition(), 0);
    Key(v, os::kbCtrlPgDn);
    v->DrawView();
    bool seen = false;
    for (int r = 0; r < v->Size.Y; ++r) seen = seen || ViewRow(v, r).find(mode == vmDisasm ? "4D" : "QORMARK") != std::string::npos;
    EXPECT_TRUE(seen) << "the marker on the last screen";
    if (mode != vmText) {
      EXPECT_EQ(v->GetPosition(), size - 1);
    }
  }
  EXPECT_EQ(vw->Indicator->Maximum, size - 1);
  v->SetMode(vmHex);
  EXPECT_NE(vw->Info->Line('=').str().find("/000000013FFFFFFF"), std::string::npos) << "the 64-bit size";
  // Search back from the end.
  SearchSettings.FindText = "qormark";
  SearchSettings.SearchOptions = 0;
  SearchSettings.SearchDirection = kSearchBackward;
  v->FoundPos = size;
  v->FindAgain(false);
  EXPECT_EQ(v->GetPosition(), size - 8);
  ResetSearchSettings();
  v->SetPosition(size / 2 + 3);
  EXPECT_EQ(v->GetPosition(), size / 2 + 3);
  FreeObject(w);
  std::filesystem::remove(Dir + "/HUGE.BIN");
}


// The window's zoom cycle, its smallest size and the bounds the next
// window takes.
TEST_F(FileViewerTest, TheWindowsPlaces) {
  InstallFileViewer();
  const std::string name = File("Z.TXT", "zoom\n");
  auto* w = static_cast<TViewerWindow*>(ShellSeams.Viewers.NewViewerWindow(name));
  ASSERT_TRUE(w);
  Framework.Desktop->Insert(w);
  const TPoint desk = Framework.Desktop->Size;
  TRect small(5, 3, 40, 15);
  w->Locate(small);
  const TRect expect[] = {TRect(0, 0, desk.X, desk.Y), TRect(-1, 0, desk.X + 1, desk.Y), TRect(-1, -1, desk.X + 1, desk.Y + 1),
                          TRect(0, 0, desk.X, desk.Y)};
  for (const TRect& r : expect) {
    w->Zoom();
    EXPECT_TRUE(w->GetBounds() == r);
  }
  TPoint min, max;
  w->SizeLimits(min, max);
  EXPECT_EQ(min.X, 16);
  EXPECT_EQ(min.Y, 4);
  // With Interface Setup Options 0x20 the next window takes the last
  // bounds.
  InterfaceSetup.Options |= 0x20;
  w->Locate(small);
  auto* next = static_cast<TViewerWindow*>(ShellSeams.Viewers.NewViewerWindow(name));
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->GetBounds() == small);
  FreeObject(next);
  FreeObject(w);
}

// The stored viewer: bookmarks, the block, the code page and the settings
// come back; a code size other than 16, 32 or 64 reads as 16; damaged and
// cut forms read as a window or as nothing, never a crash.
TEST_F(FileViewerTest, TheStoredFormAndItsDamage) {
  InstallFileViewer();
  std::string bytes(3000, 'd');
  const std::string name = File("D.BIN", bytes);
  auto* w = static_cast<TViewerWindow*>(ShellSeams.Viewers.NewViewerWindow(name));
  ASSERT_TRUE(w);
  Framework.Desktop->Insert(w);
  TFileViewer* v = w->Viewer;
  v->SetMode(vmHex);
  v->SetPosition(1234);
  v->ToggleMark(4);
  v->BlockShown = 1;
  v->BlockStart = 100;
  v->BlockEnd = 50;
  v->Xlat->NextCodePage(0x3);
  v->DisasmBits = 32;
  Local<TMemoryStream> s;
  s.Put(w);
  std::string stored(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(stored.data(), stored.size());
  s.Seek(0);
  {
    Owned<TBaseObject> o(s.Get());
    auto* l = dynamic_cast<TViewerWindow*>(o.get());
    ASSERT_TRUE(l && l->Viewer && l->Info && l->Indicator && l->Margin) << s.Status;
    const TFileViewer& lv = *l->Viewer;
    EXPECT_EQ(lv.GetPosition(), 1234);
    EXPECT_EQ(lv.Marks[3].Top + lv.Marks[3].Delta, 1234);
    EXPECT_TRUE(lv.BlockShown);
    EXPECT_EQ(lv.BlockStart, 100);
    EXPECT_EQ(lv.BlockEnd, 50);
    EXPECT_EQ(lv.Xlat->CodePage, v->Xlat->CodePage);
    EXPECT_EQ(lv.DisasmBits, 32);
    EXPECT_EQ(l->Info->Viewer, l->Viewer);
    EXPECT_EQ(lv.Indicator, l->Indicator);
  }
  // The code size byte lies after the bookmarks: find it by its value.
  {
    Local<TMemoryStream> one;
    one.Put(v);
    std::string form(static_cast<std::size_t>(one.GetSize()), '\0');
    one.Seek(0);
    one.Read(form.data(), form.size());
    const std::size_t at = form.size() - 1 - 4 - 4 - 1 - 1 - 1 - 1 - 1;
    ASSERT_EQ(static_cast<uint8_t>(form[at]), 32);
    form[at] = 8;
    Local<TMemoryStream> back;
    back.Write(form.data(), form.size());
    back.Seek(0);
    Owned<TBaseObject> o(back.Get());
    auto* lv = dynamic_cast<TFileViewer*>(o.get());
    ASSERT_TRUE(lv) << back.Status;
    EXPECT_EQ(lv->DisasmBits, 16);
  }
  // Every cut, and fixed-seed flips of single bytes.
  for (std::size_t cut = 0; cut < stored.size(); ++cut) {
    Local<TMemoryStream> m;
    m.Write(stored.data(), cut);
    m.Seek(0);
    Owned<TBaseObject> d(m.Get());
  }
  uint32_t seed = 57;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string bad = stored;
    const std::size_t at = (seed >> 8) % bad.size();
    bad[at] = static_cast<char>(bad[at] ^ (1 << ((seed >> 4) & 7)));
    Local<TMemoryStream> m;
    m.Write(bad.data(), bad.size());
    m.Seek(0);
    Owned<TBaseObject> d(m.Get());
    if (auto* dw = dynamic_cast<TViewerWindow*>(d.get()); dw && dw->Viewer) dw->Viewer->DrawView();
  }
  FreeObject(w);
}


// The watch list's 12207: the viewer reads its file again, here grown.
TEST_F(FileViewerTest, AChangedFileIsReadAgain) {
  const std::string name = File("R.TXT", "one\n");
  TFileViewer* v = Viewer(name);
  ViewerDefaults.Options = 0x400;
  MiscSetup.ConfirmOptions = 0;
  test::WriteHostFile(Dir + "/R.TXT", "one\ntwo\nthree\n");
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmViewerFileChanged;
  v->HandleEvent(e);
  EXPECT_EQ(e.What, evNothing);
  EXPECT_EQ(v->FileSize, 14);
  EXPECT_EQ(Row(v, 2), "three");
  // Without the option and without edits it stays as it was.
  ViewerDefaults.Options = 0;
  test::WriteHostFile(Dir + "/R.TXT", "x\n");
  e.What = evCommand;
  e.Message.Command = cmViewerFileChanged;
  v->HandleEvent(e);
  EXPECT_EQ(v->FileSize, 14);
  EXPECT_EQ(v->FileOffsetToLine(0), 0);
}


// The block onto the clipboard and back: pasted on the last byte of a
// whole file it goes before that byte and becomes the block; a copy of
// the file added to an existing one.
TEST_F(ViewerEditTest, TheBlockAsDataAndTheCopy) {
  TFileViewer* v = Viewer(File("K.BIN", "abcdefgh"), 76, 4);
  v->SetMode(vmHex);
  v->BlockShown = 1;
  v->BlockStart = 1;
  v->BlockEnd = 4;
  Key(v, os::kbCtrlIns);
  ASSERT_TRUE(InternalClipboard);
  EXPECT_EQ(InternalClipboard->GetStr(InternalClipboard->Count - 1), "bcd");
  v->BlockShown = 0;
  v->SetPosition(7);
  Key(v, os::KeyCodeOf(os::PcKey::Insert, os::kModShift));
  EXPECT_EQ(std::string(v->Buffer.begin(), v->Buffer.end()), "abcdefgbcdh");
  EXPECT_TRUE(v->BlockShown);
  EXPECT_EQ(v->BlockStart, 7);
  EXPECT_EQ(v->BlockEnd, 10);
  Answers() = {cmYes};
  EXPECT_FALSE(v->SaveChanges(true, false, -1, 1));
  EXPECT_EQ(Disk("K.BIN"), "abcdefgbcdh");
  // Shift+Del cuts the block.
  Key(v, os::KeyCodeOf(os::PcKey::Delete, os::kModShift));
  EXPECT_EQ(std::string(v->Buffer.begin(), v->Buffer.end()), "abcdefgh");
  // A copy onto an existing file: the append button adds the whole file.
  File("T.BIN", "old:");
  Answers() = {cmOK};
  EXPECT_TRUE(v->WriteCopy("T:\\T.BIN"));
  EXPECT_EQ(Disk("T.BIN"), "old:abcdefgbcdh") << "the file as saved";
  Answers() = {cmYes};
  EXPECT_TRUE(v->WriteCopy("T:\\T.BIN"));
  EXPECT_EQ(Disk("T.BIN"), "abcdefgbcdh") << "Yes writes it anew";
  Answers() = {cmCancel};
  EXPECT_FALSE(v->WriteCopy("T:\\T.BIN"));
  FreeAndClear(InternalClipboard);
}


// Replace with the question: No skips a match, All replaces the rest and
// counts them; a replacement of another length is refused.
TEST_F(ViewerEditTest, ReplaceAsksAndCounts) {
  TFileViewer* v = Viewer(File("RP.TXT", "cat cat cat cat\n"), 40, 4);
  SearchSettings.FindText = "cat";
  SearchSettings.ReplaceText = "dog";
  SearchSettings.SearchOptions = kSearchAsk | kSearchCase;
  SearchSettings.SearchOrigin = 1;  // from the start
  ViewerRunDialog = [](int32_t Number, void*) -> uint32_t {
    EXPECT_EQ(Number, 123);
    return cmYes;  // replace all, asking at each
  };
  Answers() = {cmNo, cmYes, cmOK};  // skip, replace, then all the rest
  Boxes().clear();
  v->FindDialog(true);
  EXPECT_EQ(std::string(v->Buffer.begin(), v->Buffer.end()), "cat dog dog dog\n");
  EXPECT_NE(Boxes().back().find("%d"), std::string::npos) << "the count (text 783)";
  Answers() = {cmYes};
  EXPECT_FALSE(v->SaveChanges(false, false, -1, 1));
  EXPECT_EQ(Disk("RP.TXT"), "cat dog dog dog\n");
  SearchSettings.ReplaceText = "mouse";
  Boxes().clear();
  v->FoundPos = 0;
  v->FindAgain(false);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], GetString(1235).str()) << "refused before the search";
  EXPECT_EQ(v->Modified, 0);
  ResetSearchSettings();
  ViewerRunDialog = ViewerRunDialogDefault;
}


// The quick view follows the panel's current file and is stored as 3373;
// a stored one whose file is gone reads as nothing, damage as nothing or
// a view.
TEST_F(FileViewerTest, TheQuickView) {
  const std::string a = File("QA.TXT", "first\n"), b = File("QB.TXT", "second\n");
  auto* q = new TQuickViewer(TRect(0, 0, 40, 5), a);
  Framework.Desktop->Insert(q);
  EXPECT_TRUE(q->Embedded);
  const String bn(b);
  TPanelCurrentFile current;
  current.Path = bn;
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmViewerCurrentFile;
  e.Message.InfoPtr = &current;
  q->HandleEvent(e);
  EXPECT_EQ(q->FileName, bn);
  EXPECT_EQ(Row(q, 0), "second");
  Local<TMemoryStream> s;
  s.Put(q);
  std::string stored(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(stored.data(), stored.size());
  s.Seek(0);
  {
    Owned<TBaseObject> o(s.Get());
    auto* l = dynamic_cast<TQuickViewer*>(o.get());
    ASSERT_TRUE(l) << s.Status;
    EXPECT_EQ(l->FileName, bn);
  }
  uint32_t seed = 3373;
  for (std::size_t cut = 0; cut < stored.size(); ++cut) {
    seed = seed * 1103515245u + 12345u;
    std::string bad = stored.substr(0, cut) + stored.substr(cut);
    bad[cut] = static_cast<char>(bad[cut] ^ (1 << ((seed >> 4) & 7)));
    for (const std::string& form : {stored.substr(0, cut), bad}) {
      Local<TMemoryStream> m;
      m.Write(form.data(), form.size());
      m.Seek(0);
      Owned<TBaseObject> d(m.Get());
    }
  }
  ASSERT_EQ(unlink((Dir + "/QB.TXT").c_str()), 0);
  s.Seek(0);
  EXPECT_EQ(s.Get(), nullptr) << "its file is gone";
}


// An executable: detected on opening, its report run from the viewer and
// ended with Cancel back where the view stood.
TEST_F(FileViewerTest, TheExecutableReport) {
  const viewers::test::Bytes mz = viewers::test::MakeMz();
  TFileViewer* v = Viewer(File("P.EXE", std::string(mz.begin(), mz.end()) + std::string(5000, '\0')), 76, 10);
  ASSERT_TRUE(v->IsExecutable);
  v->SetMode(vmHex);
  v->SetPosition(3000);
  static int32_t shown = 0;
  ViewerRunDialog = [](int32_t Number, void*) -> uint32_t {
    shown = Number;
    return cmCancel;
  };
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmViewerExeReport;
  v->HandleEvent(e);
  EXPECT_GT(shown, 0) << "a header dialog";
  EXPECT_EQ(v->GetPosition(), 3000);
  EXPECT_EQ(v->Modified, 0);
  ViewerRunDialog = ViewerRunDialogDefault;
  TFileViewer* t = Viewer(File("T.TXT", "plain text\n"));
  EXPECT_FALSE(t->IsExecutable);
}


// Syntax colouring of text rows by the file's section of qor.hgl.
TEST_F(FileViewerTest, TextRowsColouredByTheirSection) {
  test::WriteHostFile(Dir + "/qor.hgl", "FILES *.PAS\nKEYWORDS1 begin\nEND\n");
  const String home = HomeDir;
  HomeDir = "T:\\";
  ViewerDefaults.Options = 0x4;
  TFileViewer* v = Viewer(File("A.PAS", "begin x\n"), 40, 4);
  ASSERT_TRUE(v->HighlightLoaded);
  v->DrawView();
  TPoint at;
  v->MakeGlobal(TPoint{0, 0}, at);
  const uint8_t keyword = Con.AttrAt(at.X, at.Y), plain = Con.AttrAt(at.X + 6, at.Y);
  EXPECT_NE(keyword, plain) << "the keyword in its colour";
  TFileViewer* t = Viewer(File("A.TXT", "begin x\n"), 40, 4);
  EXPECT_FALSE(t->HighlightLoaded);
  HomeDir = home;
}


// A click in hex mode: on a byte's second digit the digits and that odd
// column, right of the characters the row's last byte.
TEST_F(FileViewerTest, TheMouseInHexMode) {
  TFileViewer* v = Viewer(File("MO.BIN", std::string(64, 'm')), 76, 4);
  v->SetMode(vmHex);
  struct Case {
    int X, Y;
    uint8_t HexSide;
    int32_t CursorX;
  };
  const Case cases[] = {{10 + 3 * 2 + 1, 1, 1, 5}, {60 + 3, 0, 0, 3}, {75, 2, 0, 15}};
  for (const Case& c : cases) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = mbLeftButton;
    TPoint at;
    v->MakeGlobal(TPoint{c.X, c.Y}, at);
    e.Mouse.Where = at;
    Con.Mouse(Con.Now() + 10, at.X, at.Y, os::kMouB1);
    Con.Mouse(Con.Now() + 20, at.X, at.Y, 0);  // the release
    v->HandleEvent(e);
    EXPECT_EQ(v->CursorRow, c.Y);
    EXPECT_EQ(v->HexSide, c.HexSide) << c.X;
    EXPECT_EQ(v->CursorX, c.CursorX) << c.X;
  }
}

// A right press shows the framework's mouse rulers and nothing else.
TEST_F(FileViewerTest, ARightPressShowsTheMouseRulers) {
  TFileViewer* v = Viewer(File("RU.TXT", "one\ntwo\n"), 40, 4);
  static int shown;
  shown = 0;
  const auto saved = ShellSeams.Tools.ShowMouseRulers;
  ShellSeams.Tools.ShowMouseRulers = [](TEvent&) { ++shown; };
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Buttons = mbRightButton;
  v->MakeGlobal(TPoint{5, 1}, e.Mouse.Where);
  const int32_t row = v->CursorRow, x = v->CursorX;
  v->HandleEvent(e);
  ShellSeams.Tools.ShowMouseRulers = saved;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(e.What, evNothing);
  EXPECT_EQ(v->CursorRow, row);
  EXPECT_EQ(v->CursorX, x);
}

}  // namespace
}  // namespace qor
