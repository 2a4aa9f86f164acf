// The file viewer: the rows of its modes, its buffer over large files,
// scrolling back and forth, and its window in the desktop form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/registry.h"
#include "core/seams.h"
#include "platform/keycodes.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "editor/moves.h"
#include "editor/search.h"
#include "core/strings.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "viewers/text/fileviewer.h"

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
  EXPECT_EQ(vw->Info->Line('='), "F==<--------->===DOS===={00-255}=Mix==<=>==01101111-111-6F="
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

}  // namespace
}  // namespace qor
