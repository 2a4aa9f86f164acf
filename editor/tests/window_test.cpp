// Editor windows on the application's desktop: the view's cells with line
// numbers, scrolling, the block and the view-only filter; the status line
// and the bookmark bar; the zoom cycle; opening windows, a second window
// on a file and the single notepad; a reload that fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/langtext.h"
#include "core/seams.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/install.h"
#include "editor/open.h"
#include "editor/registry.h"
#include "panels/registry.h"
#include "editor/window.h"
#include "panels/clipboard.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "shell/base/seams.h"
#include "shell/desktopfile.h"
#include "shell/streamtable.h"
#include "shell/tests/scriptkit.h"
#include "testkit/testkit.h"
#include "ui/boxes/msgbox.h"
#include "ui/dialogs/dialogs.h"
#include "ui/menus/menus.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"

namespace qor {
namespace {

class EditorWindows : public test::ScriptedAppTest {
 protected:
  void SetUp() override {
    ScriptedAppTest::SetUp();
    Dir = test::MakeTempDir("editwin");
    test::MapDrive('T', Dir);
    InstallEditorFileLayer();
    InstallEditorWindows();
    // The bytes as they are: no tabs, trimming, backups or locks.
    EditorDefaults.Options &= ~((1u << 0) | (1u << 7) | (1u << 12) | (1u << 13) | (1u << 14) | (1u << 27));
    EditorDefaults.OptionsE &= ~((1u << 7) | (1u << 11) | (1u << 14));
    Asked.clear();
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t) {
      Asked.emplace_back(Text);
      return Answer;
    };
  }
  void TearDown() override {
    for (TEditWindow* w : Windows) FreeObject(w);
    ScriptedAppTest::TearDown();
  }

  void Put(std::string_view Name, std::string_view Bytes) const { test::WriteHostFile(Dir + "/" + std::string(Name), Bytes); }
  // A window on T:\Name at Bounds of the desktop, drawn.
  TEditWindow* Open(std::string_view Name, const TRect& Bounds = TRect(0, 0, 60, 20)) {
    TEditWindow* w = TEditWindow::New(Bounds, "T:\\" + std::string(Name));
    if (!w) return nullptr;
    Windows.push_back(w);
    Framework.Desktop->Insert(w);
    w->Select();
    w->Editor->ShowHighlight = w->Editor->HiliteCurLine = w->Editor->ShowCurColumn = 0;
    w->Editor->DrawView();
    const auto& c = w->Editor->Highlight.Colors;
    EXPECT_TRUE(c[0] != c[5] && c[0] != c[7] && c[5] != c[7]);
    return w;
  }
  // The cursor put at P, the bars following, the window drawn.
  static void Place(TEditWindow& W, TPoint P) {
    W.Editor->CurPos = P;
    W.Editor->SetScrollBars(P.X, P.Y);
    W.Editor->DrawView();
  }
  static std::string Lines(int N) {
    std::string s;
    for (int i = 1; i <= N; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
  }
  // Cells [X, X + N) of the view's row Y: the characters, and the
  // attributes as one letter each (t text, n cursor-line number field,
  // m block, other '?').
  std::string Chars(TView& V, int X, int Y, int N) const {
    TPoint at;
    V.MakeGlobal(TPoint{X, Y}, at);
    std::string s;
    for (int i = 0; i < N; ++i) s += static_cast<char>(Con.CharAt(at.X + i, at.Y));
    return s;
  }
  std::string Attrs(TEditor& E, int X, int Y, int N) const {
    TPoint at;
    E.MakeGlobal(TPoint{X, Y}, at);
    const auto& c = E.Highlight.Colors;
    std::string s;
    for (int i = 0; i < N; ++i) {
      const uint8_t a = Con.AttrAt(at.X + i, at.Y);
      s += a == c[0] ? 't' : a == c[5] ? 'n' : a == c[7] ? 'm' : '?';
    }
    return s;
  }
  static void Key(TView& V, uint32_t Code) {
    TEvent ev;
    ev.What = evKeyDown;
    ev.Key.KeyCode = Code;
    V.HandleEvent(ev);
  }

  inline static std::vector<std::string> Asked;
  inline static int32_t Answer = cmOK;
  std::string Dir;
  std::vector<TEditWindow*> Windows;
};

TEST_F(EditorWindows, LineNumbersScrollingAndTheBlockInTheirCells) {
  Put("H.TXT", Lines(100));
  EditorDefaults.OptionsE |= 1u << 7;
  EditorDefaults.LineNumDisplay = 1;
  TEditWindow* w = Open("H.TXT");
  ASSERT_NE(w, nullptr);
  TEditor& e = *w->Editor;
  EXPECT_EQ(e.LineNumWidth, 4);
  // The cursor line's number field in its own colour, the separator and
  // the text in the text colour; every fifth line numbered.
  EXPECT_EQ(Chars(e, 0, 0, 10), "  .\xB3line 1");
  EXPECT_EQ(Attrs(e, 0, 0, 10), "nnnttttttt");
  EXPECT_EQ(Chars(e, 0, 6, 4), "  .\xB3");
  EXPECT_EQ(Chars(e, 0, 9, 11), " 10\xB3line 10");
  EXPECT_EQ(Attrs(e, 0, 9, 11), "ttttttttttt");

  // The cursor at the text width's column scrolls it 8 columns short of
  // the right edge.
  const int32_t width = e.Size.X - e.LineNumWidth;
  Place(*w, TPoint{width, 0});
  EXPECT_EQ(e.Delta.X, 8);
  EXPECT_EQ(e.Cursor.X, width - 8 + e.LineNumWidth);

  // A stream block ending beyond its short last line is pulled to its end;
  // its cells take the block colour, the number field does not.
  e.BlockStart = TPoint{2, 1};
  e.BlockEnd = TPoint{40, 2};
  e.BlockVisible = 1;
  Place(*w, TPoint{0, 2});
  EXPECT_EQ(e.BlockEnd, (TPoint{6, 2}));
  EXPECT_EQ(Attrs(e, 0, 1, 12), "ttttttmmmmmm");
  EXPECT_EQ(Attrs(e, 0, 2, 12), "nnntmmmmmmtt");
}

TEST_F(EditorWindows, AViewOnlyTextTakesOnlyTheMovingKeys) {
  Put("V.TXT", Lines(60));
  TEditWindow* w = Open("V.TXT");
  ASSERT_NE(w, nullptr);
  TEditor& e = *w->Editor;
  e.ViewOnly = 1;
  TEvent ev;
  ev.What = evKeyDown;
  ev.Key.KeyCode = 'a';
  e.HandleEvent(ev);
  EXPECT_EQ(ev.What, evKeyDown);  // left for the window and the desktop
  EXPECT_EQ(e.GetLineText(0), "line 1");
  Key(*w, os::kbDown);
  Key(*w, os::kbRight);
  EXPECT_EQ(e.CurPos, (TPoint{1, 1}));
  Key(*w, os::kbPgDn);
  EXPECT_GT(e.CurPos.Y, 1);
  // Ctrl+digit still goes to a bookmark: set one, then jump back to it.
  e.Marks[0] = TPoint{0, 0};
  Key(*w, os::KeyCodeOf(os::PcKey::D1, os::kModCtrl));
  EXPECT_EQ(e.CurPos, (TPoint{0, 0}));
  EXPECT_FALSE(e.Modified);
}

// Esc and F10 pass the view-only filter and reach the application as in
// any editor: F10 opens the menu bar, Esc closes it; a letter typed in
// between changes nothing.
TEST_F(EditorWindows, AViewOnlyWindowLetsEscAndF10Through) {
  Put("F.TXT", Lines(3));
  TEditWindow* w = Open("F.TXT");
  ASSERT_NE(w, nullptr);
  w->Editor->ViewOnly = 1;
  std::vector<bool> menu;
  auto look = [&] { menu.push_back(dynamic_cast<TMenuView*>(Framework.TopView) != nullptr); };
  Press(os::PcKey::F10);
  Then(look);
  Press(os::PcKey::Esc);
  Then(look);
  TypeText("x");
  Then(look);
  Run(1000);
  EXPECT_EQ(menu, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(w->Editor->GetLineText(0), "line 1");
  EXPECT_FALSE(w->Editor->Modified);
}

TEST_F(EditorWindows, TheCharacterTableTypesEveryKey) {
  Put("C.TXT", "ab\r\n");
  TEditWindow* w = Open("C.TXT");
  ASSERT_NE(w, nullptr);
  TEditor& e = *w->Editor;
  static TEditor* gE;
  gE = &e;
  UiSeams.Tools.CharTableDialog = [] {
    // The keys the table hands on while it runs, a moving key among them.
    for (uint32_t k : {uint32_t{'x'}, uint32_t{0xB0}}) Key(*gE, k);
  };
  TEvent ev;
  ev.What = evCommand;
  ev.Message.Command = 12138;
  e.HandleEvent(ev);
  EXPECT_EQ(ev.What, evNothing);
  EXPECT_EQ(e.GetLineText(0), "x\xB0" "ab");
  EXPECT_EQ(e.CharTableActive, 0);
}

// Ctrl+K waits for the second key of its sequence: a click instead runs
// nothing and still reaches the editor.
TEST_F(EditorWindows, AClickAfterAPrefixKeyIsStillDelivered) {
  Put("K.TXT", "one\r\ntwo\r\n");
  TEditWindow* w = Open("K.TXT");
  ASSERT_NE(w, nullptr);
  static std::vector<TPoint> clicks;
  clicks.clear();
  EditorHooks.EditorMouse = [](TEditor& E, TEvent& Ev) {
    TPoint p;
    E.MakeLocal(Ev.Mouse.Where, p);
    clicks.push_back(p);
  };
  TPoint at;
  w->Editor->MakeGlobal(TPoint{2, 1}, at);
  Press(os::PcKey::K, os::kModCtrl);
  Con.Mouse(Step(), at.X, at.Y, os::kMouB1);
  Con.Mouse(Step(), at.X, at.Y, 0);
  Press(os::PcKey::Q, os::kModCtrl);
  Press(os::PcKey::C);
  Run(1000);
  EXPECT_EQ(clicks, (std::vector<TPoint>{TPoint{2, 1}}));
  // A sequence after it still works: Ctrl+Q, C goes to the text's end.
  EXPECT_EQ(w->Editor->CurPos.Y, w->Editor->LineCount() - 1);
  EXPECT_GT(w->Editor->CurPos.Y, 0);
}

// The status line for an unchanged 20-line DOS file with CR LF ends,
// bookmarks 1 and 3, the cursor on "A" at line 7, column 3.
TEST_F(EditorWindows, TheStatusLineHoldsEveryFieldInPlace) {
  std::string text;
  for (int i = 1; i <= 20; ++i) text += std::string(i == 7 ? "abA def" : "x") + (i < 20 ? "\r\n" : "");
  Put("S.TXT", text);
  TEditWindow* w = Open("S.TXT", TRect(0, 0, 78, 20));
  ASSERT_NE(w, nullptr);
  TEditor& e = *w->Editor;
  e.Converter->CodePage = 1;
  e.PersistentBlocks = 0;
  e.LineEnd = 1;
  e.Marks[0] = TPoint{0, 2};
  e.Marks[2] = TPoint{5, 6};
  Place(*w, TPoint{2, 6});
  const std::string f(1, '\xCD');
  const std::string want = f + f + f + "<1-3------>" + f + f + f + "DOS" + f + f + f + f + "[065-41]" + f + "CrLf" + f +
                           "(\x1D)" + f + "3:7/20" + f;
  EXPECT_EQ(w->Indicator->Size.X, static_cast<int32_t>(want.size()));
  EXPECT_EQ(Chars(*w->Indicator, 0, 0, static_cast<int>(want.size())), want);
  // Bookmark 3 lies after the cursor: its digit has the colours swapped;
  // bookmark 1 above does not.
  TPoint at;
  w->Indicator->MakeGlobal(TPoint{0, 0}, at);
  const uint8_t plain = Con.AttrAt(at.X + 4, at.Y);
  EXPECT_EQ(Con.AttrAt(at.X + 6, at.Y), static_cast<uint8_t>((plain << 4) | (plain >> 4)));
  EXPECT_EQ(Con.AttrAt(at.X + 3, at.Y), plain);
  // The bookmark bar shows the digits of the lines in view.
  EXPECT_EQ(Chars(*w->InfoLine, 0, 2, 1), "1");
  EXPECT_EQ(Chars(*w->InfoLine, 0, 6, 1), "3");
  EXPECT_EQ(Chars(*w->InfoLine, 0, 3, 1), "\xBA");

  // A narrow window cuts the line at its width minus 4; the horizontal
  // bar keeps a column.
  TRect narrow(0, 0, 30, 20);
  w->Locate(narrow);
  e.DrawView();
  EXPECT_EQ(w->Indicator->Size.X, 26);
  EXPECT_EQ(Chars(*w->Indicator, 0, 0, 26), want.substr(0, 26));
  EXPECT_GE(e.HScrollBar->Size.X, 1);
}

TEST_F(EditorWindows, ZoomCyclesThroughFourPlaces) {
  Put("Z.TXT", "z\r\n");
  TEditWindow* w = Open("Z.TXT", TRect(5, 3, 40, 15));
  ASSERT_NE(w, nullptr);
  const TPoint d = Framework.Desktop->Size;
  const TRect r1(-1, 0, d.X + 1, d.Y), r2(-1, -1, d.X + 1, d.Y + 1), r3(0, 0, d.X, d.Y), r4(2, 2, d.X - 2, d.Y - 2);
  std::vector<TRect> seen;
  for (int i = 0; i < 4; ++i) {
    w->Zoom();
    seen.push_back(w->GetBounds());
  }
  EXPECT_EQ(seen, (std::vector<TRect>{r3, r1, r2, r3}));
  w->Editor->IsNotepad = 1;
  TRect again(5, 3, 40, 15);
  w->Locate(again);
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    w->Zoom();
    seen.push_back(w->GetBounds());
  }
  EXPECT_EQ(seen, (std::vector<TRect>{r3, r1, r2, r4}));
  w->Editor->IsNotepad = 0;
}

TEST_F(EditorWindows, SortingBookmarksCompactsThenOrders) {
  Put("B.TXT", Lines(60));
  TEditWindow* w = Open("B.TXT");
  ASSERT_NE(w, nullptr);
  TEditor& e = *w->Editor;
  e.Marks.fill(TPoint{-1, -1});
  e.Marks[1] = TPoint{0, 50};
  e.Marks[2] = TPoint{0, 10};
  e.Marks[3] = TPoint{4, 10};
  e.Marks[4] = TPoint{2, 10};
  SortBookmarks(*w->InfoLine);
  EXPECT_EQ(e.Marks[0], (TPoint{0, 10}));
  EXPECT_EQ(e.Marks[1], (TPoint{2, 10}));
  EXPECT_EQ(e.Marks[2], (TPoint{4, 10}));
  EXPECT_EQ(e.Marks[3], (TPoint{0, 50}));
  EXPECT_EQ(e.Marks[4], (TPoint{-1, -1}));
}

TEST_F(EditorWindows, AFailedReloadKeepsTheText) {
  Put("R.TXT", "kept\r\n");
  TEditWindow* w = Open("R.TXT");
  ASSERT_NE(w, nullptr);
  TEditor& e = *w->Editor;
  e.CurPos = TPoint{2, 0};
  e.Marks[0] = TPoint{1, 0};
  ReloadEditorFile(e, "T:\\MISSING.TXT", false);
  EXPECT_EQ(e.FileLoaded, 0);
  EXPECT_EQ(e.GetLineText(0), "kept");
  EXPECT_EQ(e.CurPos, (TPoint{2, 0}));
  EXPECT_NE(e.FileName.view().find("R.TXT"), std::string_view::npos);
  // The same name as a new file is taken, empty and modified.
  ReloadEditorFile(e, ";new;T:\\MISSING.TXT", false);
  EXPECT_EQ(e.FileLoaded, 1);
  EXPECT_EQ(e.LineCount(), 1);
  EXPECT_EQ(e.Modified, 1);
  EXPECT_NE(e.FileName.view().find("MISSING.TXT"), std::string_view::npos);
}

// A second window on a file: answered by the editor showing it, which the
// host's case-sensitive names keep apart from its case twin.
TEST_F(EditorWindows, ASecondWindowOnAFileFollowsTheSetting) {
  Put("README.TXT", "upper\r\n");
  Put("readme.txt", "lower\r\n");
  TEditWindow* upper = Open("README.TXT");
  ASSERT_NE(upper, nullptr);
  const std::string shown(upper->Editor->FileName.view());
  const std::string twin = shown.substr(0, shown.size() - 10) + "readme.txt";
  struct Case {
    uint8_t Setting;
    int32_t Answer;
    bool Allowed;
    std::size_t Asked;
  };
  for (const Case c : {Case{0, cmYes, true, 1}, Case{0, cmNo, false, 1}, Case{1, cmOK, true, 0}, Case{2, cmOK, false, 0}}) {
    MiscSetup.ConfirmOpenNewWin = c.Setting;
    Answer = c.Answer;
    Asked.clear();
    EXPECT_EQ(AllowSecondWindow(shown), c.Allowed) << int(c.Setting);
    EXPECT_EQ(Asked.size(), c.Asked) << int(c.Setting);
    // The twin is another file: nobody answers, nothing is asked.
    EXPECT_TRUE(AllowSecondWindow(twin)) << int(c.Setting);
    EXPECT_EQ(Asked.size(), c.Asked) << int(c.Setting);
  }
}

TEST_F(EditorWindows, TheNewOrOpenCommandNamesAndChecksTheFile) {
  Put("README.TXT", "upper\r\n");
  static std::vector<std::string> titles;
  titles.clear();
  CoreSeams.Ui.ExecFileDialog = [](std::string_view, std::string_view Title, std::string_view, uint32_t, uint8_t) {
    titles.emplace_back(Title);
    return String(titles.size() == 1 ? "T:\\README.TXT" : "");
  };
  // With Options bit 15 the file dialog comes at once.
  EditorDefaults.Options |= 1u << 15;
  NewOrOpenEditor(nullptr, nullptr);
  EXPECT_EQ(titles, (std::vector<std::string>{std::string(LangText(513).view())}));
  auto* picked = dynamic_cast<TEditWindow*>(Framework.Desktop->Current);
  ASSERT_NE(picked, nullptr);
  Windows.push_back(picked);
  EXPECT_TRUE(picked->Editor->FileName.view().ends_with("README.TXT"));
  EXPECT_EQ(picked->Editor->GetLineText(0), "upper");
  MiscSetup.ConfirmOpenNewWin = 1;
  struct Case {
    std::string Typed;
    os::PcKey Answer;  // Alt+U: upper case
    const char* Opened;  // the end of the window's file name; nil: none
    std::size_t Boxes;
  };
  EditorDefaults.Options &= ~(1u << 15);
  for (const Case& c : {Case{"T:\\Readme.txt", os::PcKey::U, "README.TXT", 0}, Case{"T:\\a|b", os::PcKey::Enter, nullptr, 1},
                        Case{"T:\\Fresh.txt", os::PcKey::Enter, "Fresh.txt", 0},
                        Case{"T:\\x.txt", os::PcKey::Esc, nullptr, 0}}) {
    TypeText(c.Typed);
    Press(c.Answer, c.Answer == os::PcKey::U ? os::kModAlt : 0);
    Asked.clear();
    TView* before = Framework.Desktop->Current;
    NewOrOpenEditor(nullptr, nullptr);
    auto* w = dynamic_cast<TEditWindow*>(Framework.Desktop->Current);
    EXPECT_EQ(Asked.size(), c.Boxes) << c.Typed;
    if (!c.Opened) {
      EXPECT_EQ(Framework.Desktop->Current, before) << c.Typed;
      continue;
    }
    ASSERT_NE(w, nullptr) << c.Typed;
    ASSERT_NE(w, before) << c.Typed;
    Windows.push_back(w);
    EXPECT_TRUE(w->Editor->FileName.view().ends_with(c.Opened)) << c.Typed;
    // A file that is not there yet starts modified.
    EXPECT_EQ(w->Editor->Modified, c.Typed == "T:\\Fresh.txt") << c.Typed;
  }
}

TEST_F(EditorWindows, TheNotepadTwiceGetsTwoEntriesAndStaysUnmodified) {
  const std::string dir = test::MakeTempDir("jotter");
  os::Environment().Set("JOTTERIX", "  " + dir + "  ");
  OpenNotepadWindow();
  ASSERT_NE(NotepadWindow, nullptr);
  Windows.push_back(static_cast<TEditWindow*>(NotepadWindow));
  OpenNotepadWindow();
  TEditor& e = *static_cast<TEditWindow*>(NotepadWindow)->Editor;
  EXPECT_EQ(e.IsNotepad, 1);
  // The notepad's file in the directory the environment names, blanks
  // at its ends trimmed.
  const std::string name(e.FileName.view());
  EXPECT_TRUE(name.ends_with("\\qor.smp")) << name;
  EXPECT_NE(name.find(dir.substr(dir.rfind('/') + 1) + "\\"), std::string::npos) << name;
  EXPECT_EQ(e.Modified, 0);
  std::vector<std::string> lines;
  for (int32_t i = 0; i < e.LineCount(); ++i) lines.push_back(e.GetLineText(i));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(lines[1].starts_with(LangText(873).view())) << lines[1];
  EXPECT_NE(lines[1].find("05-03-2024 12:34:56"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], lines[1]);
  EXPECT_EQ(lines[4], "");
  os::Environment().Unset("JOTTERIX");
}

// 17080: the block's lines in a new window on the desktop's whole extent,
// its cursor at the start, the text it came from as it was.
TEST_F(EditorWindows, TheBlockInAWindowOfItsOwn) {
  Put("B2.TXT", "one\r\ntwo\r\nthree\r\n");
  TEditWindow* w = Open("B2.TXT");
  ASSERT_NE(w, nullptr);
  TEditor& e = *w->Editor;
  e.BlockStart = {1, 0};
  e.BlockEnd = {2, 1};
  e.BlockVisible = 1;
  Message(&e, evCommand, 17080, nullptr);
  auto* n = dynamic_cast<TEditWindow*>(Framework.Desktop->Current);
  ASSERT_NE(n, nullptr);
  ASSERT_NE(n, w);
  Windows.push_back(n);
  TEditor& b = *n->Editor;
  std::vector<std::string> lines;
  for (int32_t i = 0; i < b.LineCount(); ++i) lines.push_back(b.GetLineText(i));
  EXPECT_EQ(lines, (std::vector<std::string>{"ne", "tw"}));
  EXPECT_TRUE(std::string(b.FileName.view()).ends_with("Untitled.TXT")) << b.FileName.view();
  EXPECT_EQ(b.CurPos, (TPoint{0, 0}));
  EXPECT_EQ(n->GetBounds(), Framework.Desktop->GetExtent());
  EXPECT_EQ(e.LineCount(), 4);
  EXPECT_EQ(e.GetLineText(1), "two");
  EXPECT_EQ(e.Modified, 0);
  // Typing into the new text goes to its own lines.
  Key(*n, 'X');
  EXPECT_EQ(b.GetLineText(0), "Xne");
  EXPECT_EQ(e.GetLineText(0), "one");
}

// The clipboard window opened while a dialog runs comes up modally over
// the dialog with the clipboard's text; once closed, no clipboard window
// is left, and the dialog goes on.
TEST_F(EditorWindows, TheClipboardWindowOverADialogIsModalAndGoes) {
  PutClipboardText("held");
  bool modal = false, dialogAfter = false;
  std::string first;
  Then([] { OpenClipboardWindow(); });
  Then([&] {
    if (!ClipboardWindow) return;
    modal = Framework.TopView == ClipboardWindow && ClipboardWindow->GetState(sfModal);
    TEditor* e = static_cast<TEditWindow*>(ClipboardWindow)->Editor;
    first = e->GetLineText(0);
    // The close the editor's keys send.
    Message(e, evCommand, cmClose, nullptr);
  });
  Then([&] { dialogAfter = dynamic_cast<TDialog*>(Framework.TopView) != nullptr; });
  Press(os::PcKey::Esc);
  auto* dialog = new TDialog(TRect(10, 5, 50, 15), "dialog");
  ExecModalView(dialog);
  FreeObject(dialog);
  EXPECT_TRUE(modal) << "the clipboard window ran modally";
  EXPECT_EQ(first, "held");
  EXPECT_TRUE(dialogAfter);
  EXPECT_EQ(ClipboardWindow, nullptr);
  EXPECT_EQ(Framework.Desktop->FirstThat([](TView* V) { return dynamic_cast<TEditWindow*>(V) != nullptr; }), nullptr);
}

// The window written into qor.dsk and read back: its file read again,
// with its cursor, its block and its bookmarks.
TEST_F(EditorWindows, TheWindowComesBackFromTheDesktopWithBlockAndBookmarks) {
  ShellSeams.Editor.RegisterTypes = RegisterEditorTypes;
  RegisterAllStreamTypes();
  // The frame and scroll bars are registered with the panels' types.
  RegisterPanelTypes();
  AnswerBoxes(os::PcKey::Esc);
  Put("D.TXT", Lines(40));
  TEditWindow* w = Open("D.TXT");
  ASSERT_NE(w, nullptr);
  TEditor& e = *w->Editor;
  Place(*w, {3, 25});
  e.BlockStart = {1, 21};
  e.BlockEnd = {4, 22};
  e.BlockVisible = 1;
  e.Marks[0] = {0, 30};
  e.Marks[3] = {2, 5};
  e.SyncMarks();
  SaveDesktopNow();
  Windows.clear();
  FreeObject(w);
  ASSERT_EQ(Framework.Desktop->FirstThat([](TView* V) { return dynamic_cast<TEditWindow*>(V) != nullptr; }), nullptr);
  ReadDesktop();
  auto* back = static_cast<TEditWindow*>(
      Framework.Desktop->FirstThat([](TView* V) { return dynamic_cast<TEditWindow*>(V) != nullptr; }));
  EXPECT_TRUE(BoxTexts.empty());
  ASSERT_NE(back, nullptr);
  Windows.push_back(back);
  ASSERT_NE(back->Editor, nullptr);
  TEditor& b = *back->Editor;
  EXPECT_EQ(b.LineCount(), 41);
  EXPECT_EQ(b.GetLineText(25), "line 26");
  EXPECT_EQ(b.CurPos, (TPoint{3, 25}));
  EXPECT_EQ(b.BlockStart, (TPoint{1, 21}));
  EXPECT_EQ(b.BlockEnd, (TPoint{4, 22}));
  EXPECT_EQ(b.BlockVisible, 1);
  EXPECT_EQ(b.Marks[0], (TPoint{0, 30}));
  EXPECT_EQ(b.Marks[3], (TPoint{2, 5}));
  EXPECT_EQ(b.Marks[1], (TPoint{-1, -1}));
  // The bookmarks name their lines again: a line inserted above moves them.
  b.CurPos = {0, 0};
  b.InsertLine(0, "new");
  b.SyncMarks();
  EXPECT_EQ(b.Marks[0], (TPoint{0, 31}));
  EXPECT_EQ(b.Marks[3], (TPoint{2, 6}));
}

}  // namespace
}  // namespace qor
