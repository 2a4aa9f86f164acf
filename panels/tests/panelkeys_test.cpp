// The panel on a directory drive of its own: the position stack, the key
// table and the Enter path, what Enter hands the application to run, the
// selections and the comparison of two panels.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/seams.h"
#include "panels/companions.h"
#include "panels/drivemenu.h"
#include "panels/install.h"
#include "panels/panelwin.h"
#include "panels/seams.h"
#include "panels/panel.h"
#include "panels/registry.h"
#include "panels/selection.h"
#include "panels/tags.h"
#include "panels/viewmodes.h"
#include "shell/base/services.h"
#include "shell/handled.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/tests/testapp.h"
#include "ui/tests/uitest.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;

// The application hears the commands that run things: 10500 taken when a
// command line is "typed", 10501 with the file to run.
class RecordingApp : public test::TestApp {
 public:
  bool LineTyped = false;
  std::vector<uint32_t> Commands;
  std::vector<std::string> Ran;
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand && (E.Message.Command == 10500 || E.Message.Command == 10501)) {
      Commands.push_back(E.Message.Command);
      if (E.Message.Command == 10501) Ran.emplace_back(static_cast<String*>(E.Message.InfoPtr)->view());
      if (E.Message.Command == 10501 || LineTyped) ClearEvent(E);
      return;
    }
    test::TestApp::HandleEvent(E);
  }
};

// The panels' window: it records the commands its panels send it.
class Window : public TGroup {
 public:
  std::vector<uint32_t> Commands;
  explicit Window(const TRect& R) : TGroup(R) {}
  TPalette GetPalette() override { return PanelWindowPalette; }
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand && E.Message.Command != cmPanelDirShown && E.Message.Command != cmActiveDirChanged &&
        E.Message.Command != cmPanelCurrentFile)
      Commands.push_back(E.Message.Command);
    TGroup::HandleEvent(E);
  }
};

class PanelKeys : public test::UiTest {
 protected:
  PanelKeys() : test::UiTest(80, 25) {}
  void SetUp() override {
    test::UiTest::SetUp();
    os::Environment().Set("QORDLG", QOR_RES_FILES);
    RegisterPanelTypes();
    InstallPanelRows();
    FileManagerSetup.Show = 0;
    PanelDefaults.Show = 0;
    PanelDefaults.Sorting = 0;
    Host = test::MakeTempDir("disk");
    test::MapDrive('D', Host);
    App = new RecordingApp;
    Win = new Window(TRect(0, 0, 80, 25));
    App->Insert(Win);
    CmdLineText.clear();
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
      std::string line(Text);
      for (const FmtArg& p : Params) line += "|" + std::to_string(p.number());
      Boxes().push_back(line + "|" + std::to_string(Options));
      return BoxAnswer();
    };
    Boxes().clear();
    BoxAnswer() = cmNo;
  }
  void TearDown() override {
    FreeObject(App);
    DoneDriveTexts();
    ResetPanelState();
    CmdLineText.clear();
    test::UiTest::TearDown();
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> b;
    return b;
  }
  static int32_t& BoxAnswer() {
    static int32_t a = 0;
    return a;
  }

  void Dir(const std::string& Rel) { ASSERT_EQ(mkdir((Host + "/" + Rel).c_str(), 0755), 0); }
  void File(const std::string& Rel, std::string_view Bytes = "x") { test::WriteHostFile(Host + "/" + Rel, Bytes); }

  // A panel of 6 rows and 2 item columns on Dir, focused.
  TFilePanel* MakePanel(std::string_view At, int32_t X = 2) {
    auto* bar = new TPanelScrollBar(TRect(X + 30, 2, X + 31, 8));
    Win->Insert(bar);
    auto* p = new TFilePanel(TRect(X, 2, X + 30, 8), 4, bar);
    Win->Insert(p);
    p->Drive->SetDir(At);
    p->ReadDrive();
    p->Select();
    return p;
  }
  static std::string CurName(TFilePanel* P) { return P->CurrentRec() ? std::string(P->CurrentRec()->NameText()) : ""; }
  static int32_t IndexOf(TFilePanel* P, std::string_view Name) {
    for (int32_t i = 0; i < P->Files->Count; ++i)
      if (P->Files->Rec(i)->NameText() == Name) return i;
    return -1;
  }
  static void Focus(TFilePanel* P, std::string_view Name) { P->SetCurrent(IndexOf(P, Name)); }
  // The key sent as the keyboard sends it; true when the panel took it.
  static bool Key(TFilePanel* P, uint32_t Code, void* Info = nullptr) {
    TEvent e;
    e.What = evKeyDown;
    e.Message.Command = Code;
    e.Message.InfoPtr = Info;
    P->HandleEvent(e);
    return e.What == evNothing;
  }
  static std::vector<std::string> Selected(TFilePanel* P) {
    std::vector<std::string> s;
    for (int32_t i = 0; i < P->Files->Count; ++i)
      if (P->Files->Rec(i)->Selected) s.emplace_back(P->Files->Rec(i)->NameText());
    return s;
  }

  std::string Host;
  RecordingApp* App = nullptr;
  Window* Win = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(PanelKeys, ThePositionStackHoldsAtMost255AndPopsNothingWhenEmpty) {
  TFilePanel* p = MakePanel("D:\\");
  p->PopDirPos();
  EXPECT_EQ(p->DirPosCount, 0);
  for (int i = 0; i < 300; ++i) {
    p->SaveDirPos();
    p->PushDirPos();
  }
  EXPECT_EQ(p->DirPosCount, 255);
  EXPECT_FALSE(p->RestoreDirPos("x"));  // the slot above the top was never pushed
}

TEST_F(PanelKeys, GoingUpLandsOnTheDirectoryLeftAtTheSameScrollPosition) {
  for (char c = 'a'; c <= 'p'; ++c) Dir(std::string("d") + c);
  File("dk/inner");
  TFilePanel* p = MakePanel("D:\\");
  Focus(p, "dk");
  p->DrawView();
  const int32_t index = p->Current(), top = p->TopItem;
  ASSERT_GT(top, 0);
  ASSERT_TRUE(Key(p, os::kbEnter));
  EXPECT_EQ(std::string(p->Dir.view()), "D:\\dk");
  EXPECT_EQ(CurName(p), "..");
  Focus(p, "inner");
  Focus(p, "..");
  ASSERT_TRUE(Key(p, os::kbEnter));
  EXPECT_EQ(std::string(p->Dir.view()), "D:\\");
  EXPECT_EQ(p->Current(), index);
  EXPECT_EQ(p->TopItem, top);
  EXPECT_EQ(p->DirPosCount, 0);

  // Down again; meanwhile an entry before it appears: the name decides.
  ASSERT_TRUE(Key(p, os::kbEnter));
  Dir("da0");
  Focus(p, "..");
  ASSERT_TRUE(Key(p, os::kbCtrlPgUp));
  EXPECT_EQ(CurName(p), "dk");
  EXPECT_EQ(p->Current(), index + 1);
}

TEST_F(PanelKeys, TheKeyTable) {
  Dir("sub");
  Dir("sub/deep");
  File("sub/deep/x");
  File("plain");
  File("win.com");
  File("zz");
  FileManagerSetup.Options2 |= 0x08;  // a root lists ".." too
  TFilePanel* p = MakePanel("D:\\");

  // Enter on ".." at a root: the drive menu of the panel's side.
  Focus(p, "..");
  EXPECT_TRUE(Key(p, os::kbEnter));
  EXPECT_EQ(Win->Commands, (std::vector<uint32_t>{206}));

  // A command line with text runs instead; a double click enters all the
  // same.
  App->LineTyped = true;
  Focus(p, "sub");
  EXPECT_TRUE(Key(p, os::kbEnter));
  EXPECT_EQ(std::string(p->Dir.view()), "D:\\");
  EXPECT_TRUE(Key(p, os::kbEnter, reinterpret_cast<void*>(intptr_t{-1})));
  EXPECT_EQ(std::string(p->Dir.view()), "D:\\sub");
  App->LineTyped = false;

  // Ctrl+End: the first file; Ctrl+\: the root; Ctrl+Home: the root with
  // the cursor on the directory that led here.
  ASSERT_TRUE(Key(p, os::kbEnter, reinterpret_cast<void*>(intptr_t{-1})));  // on "..": up again
  Focus(p, "sub");
  ASSERT_TRUE(Key(p, os::kbCtrlPgDn));
  Focus(p, "deep");
  ASSERT_TRUE(Key(p, os::kbCtrlPgDn));
  EXPECT_EQ(std::string(p->Dir.view()), "D:\\sub\\deep");
  EXPECT_TRUE(Key(p, os::kbCtrlEnd));
  EXPECT_EQ(CurName(p), "x");
  EXPECT_TRUE(Key(p, os::kbCtrlHome));
  EXPECT_EQ(std::string(p->Dir.view()), "D:\\");
  EXPECT_EQ(CurName(p), "sub");
  Focus(p, "sub");
  ASSERT_TRUE(Key(p, os::kbCtrlPgDn));
  EXPECT_TRUE(Key(p, KeyCodeOf(PcKey::Backslash, os::kModCtrl)));
  EXPECT_EQ(std::string(p->Dir.view()), "D:\\");

  // Alt+0 is nobody's key; Alt+1 goes to quick directory 1 in its stored
  // case, Alt+2 (not set) says so.
  EXPECT_FALSE(Key(p, KeyCodeOf(PcKey::D0, os::kModAlt)));
  PanelSettings.QuickDirs[0] = NewStr("D:\\sub\\deep");
  EXPECT_TRUE(Key(p, KeyCodeOf(PcKey::D1, os::kModAlt)));
  EXPECT_EQ(std::string(p->Dir.view()), "D:\\sub\\deep");
  DisposeStr(PanelSettings.QuickDirs[0]);
  PanelSettings.QuickDirs[0] = nullptr;
  EXPECT_TRUE(Key(p, KeyCodeOf(PcKey::D2, os::kModAlt)));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], GetString(1059).str() + "|2|" + std::to_string(0x402));
  Boxes().clear();
  p->PanelChangeDir("D:\\sub");

  // WIN.COM asks first (No: nothing runs), and with the refusal option
  // only says so.
  Focus(p, "win.com");
  EXPECT_TRUE(Key(p, os::kbEnter));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], GetString(818).str() + "win.com ?|" + std::to_string(0xA03));
  EXPECT_TRUE(App->Ran.empty());
  FileManagerSetup.Options |= 0x10000;
  EXPECT_TRUE(Key(p, os::kbEnter));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1], GetString(1035).str() + "win.com|" + std::to_string(0x402));
  EXPECT_TRUE(App->Ran.empty());
  FileManagerSetup.Options &= ~0x10000u;
  BoxAnswer() = cmYes;
  EXPECT_TRUE(Key(p, os::kbEnter));
  EXPECT_EQ(App->Ran, (Names{"D:\\win.com"}));
  // Alt+Home and Alt+Enter run the file without the command line.
  Focus(p, "zz");
  EXPECT_TRUE(Key(p, KeyCodeOf(PcKey::Home, os::kModAlt)));
  EXPECT_TRUE(Key(p, KeyCodeOf(PcKey::Enter, os::kModAlt)));
  EXPECT_EQ(App->Ran, (Names{"D:\\win.com", "D:\\zz", "D:\\zz"}));

  // Ctrl+Del with a selection: exactly those leave, the cursor stays on
  // its record.
  p->Files->Rec(IndexOf(p, "plain"))->Selected = 1;
  p->Files->Rec(IndexOf(p, "sub"))->Selected = 1;
  p->RecountSelection();
  Focus(p, "zz");
  EXPECT_TRUE(Key(p, os::kbCtrlDel));
  EXPECT_EQ(IndexOf(p, "plain"), -1);
  EXPECT_EQ(IndexOf(p, "sub"), -1);
  EXPECT_EQ(CurName(p), "zz");
  EXPECT_EQ(p->SelCount, 0);
}

TEST_F(PanelKeys, EnterHandsTheApplicationTheFilesWholePath) {
  const std::string names[] = {"a b", "a;touch pwned", "$(touch pwned)", "`touch pwned`", "it's", "two\nlines",
                               "-rf", "ls"};
  for (const std::string& n : names) {
    File(n, "#!/bin/sh\n");
    chmod((Host + "/" + n).c_str(), 0755);
  }
  TFilePanel* p = MakePanel("D:\\");
  std::vector<std::string> expected;
  for (int32_t i = 0; i < p->Files->Count; ++i) {
    TFileRec* r = p->Files->Rec(i);
    if (r->IsUpDir) continue;
    p->SetCurrent(i);
    EXPECT_TRUE(Key(p, os::kbEnter));
    expected.push_back("D:\\" + std::string(r->NameText()));
  }
  EXPECT_EQ(App->Ran, expected);
  EXPECT_EQ(App->Ran.size(), std::size(names));
}

// The mask prompt answers with Mask and the check boxes Check, or cancels.
struct MaskAnswer {
  static std::string& Mask() {
    static std::string m;
    return m;
  }
  static int32_t& Check() {
    static int32_t c = 0;
    return c;
  }
  static uint32_t& End() {
    static uint32_t e = cmOK;
    return e;
  }
  static void Hook(TView* D) {
    TFileMaskRec rec;
    rec.Mask = Mask();
    rec.Check = Check();
    D->SetData(&rec);
    TEvent e;
    e.What = evCommand;
    e.Message.Command = End();
    test::TestApp::Running()->PutEvent(e);
  }
  static void Arm(std::string M, int32_t C = 0, uint32_t E = cmOK) {
    Mask() = std::move(M);
    Check() = C;
    End() = E;
    SetDialogSetupHook(Hook);
  }
};

TEST_F(PanelKeys, SelectionsByMaskInvertAndTheCursorOnUpCollectsAll) {
  Dir("dir.bak");
  File("a.bak");
  File("b.txt");
  File("c.doc");
  Dir("sub");
  TFilePanel* p = MakePanel("D:\\sub\\..");
  p->PanelChangeDir("D:\\sub\\..");
  ASSERT_EQ(std::string(p->Dir.view()), "D:\\sub");
  p->PanelChangeDir("D:\\sub");  // up again: the root, cursor on "sub"
  ASSERT_EQ(CurName(p), "sub");

  // Inverted *.BAK selects every file not ending in .BAK; directories stay.
  MaskAnswer::Arm("*.bak", 1);
  EXPECT_TRUE(Key(p, KeyCodeOf(PcKey::KpPlus)));
  EXPECT_EQ(Selected(p), (Names{"b.txt", "c.doc"}));
  EXPECT_EQ(p->SelCount, 2);
  // Inverting twice gives the marks back.
  InvertSelection(p, false);
  EXPECT_EQ(Selected(p), (Names{"a.bak"}));
  InvertSelection(p, false);
  EXPECT_EQ(Selected(p), (Names{"b.txt", "c.doc"}));
  // Cancel changes nothing.
  MaskAnswer::Arm("*", 0, cmCancel);
  EXPECT_FALSE(SelectByMask(p, true, false));
  EXPECT_EQ(Selected(p), (Names{"b.txt", "c.doc"}));
  // Remembered, unselected, restored.
  RememberSelection(p, true);
  UnselectAll(p);
  EXPECT_TRUE(Selected(p).empty());
  RememberSelection(p, false);
  EXPECT_EQ(Selected(p), (Names{"b.txt", "c.doc"}));

  // Nothing selected and the cursor on "..": every record is collected.
  UnselectAll(p);
  p->PanelChangeDir("D:\\sub\\..");
  Owned<TFileCollection> one(CollectFiles(p, false));
  EXPECT_EQ(one, nullptr);  // an empty directory but ".."
  p->PanelChangeDir("D:\\sub");
  File("sub/in");
  p->PanelChangeDir("D:\\sub\\..");
  Owned<TFileCollection> all(CollectFiles(p, false));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->Count, 1);
  EXPECT_EQ(all->Rec(0)->NameText(), "in");
  EXPECT_EQ(all->KeepItems, 1);
}

TEST_F(PanelKeys, TheSavedSelectionFollowsTheMarks) {
  FileManagerSetup.Options2 |= 0x20;
  InitTagList();
  File("a");
  File("b");
  TFilePanel* p = MakePanel("D:\\");
  MaskAnswer::Arm("a");
  ASSERT_TRUE(SelectByMask(p, true, false));
  EXPECT_TRUE(TagList->Holds("D:\\a"));
  EXPECT_FALSE(TagList->Holds("D:\\b"));
  p->ReadDrive();  // read afresh: the list marks it again
  EXPECT_EQ(Selected(p), (Names{"a"}));
  UnselectAll(p);
  EXPECT_TRUE(TagList->Empty());
}

// Dialog 25 answers with Options and the mask.
struct CompareAnswer {
  static int32_t& Options() {
    static int32_t o = 0;
    return o;
  }
  static void Hook(TView* D) {
    TCompareOptions rec;
    rec.Options = Options();
    rec.Mask = "*";
    D->SetData(&rec);
    TEvent e;
    e.What = evCommand;
    e.Message.Command = cmOK;
    test::TestApp::Running()->PutEvent(e);
  }
};

TEST_F(PanelKeys, ComparingThePanels) {
  for (const char* d : {"l", "r"}) Dir(d);
  File("l/same", "1");
  File("r/same", "1");
  File("l/size", "1");
  File("r/size", "22");
  File("l/onlyl");
  File("r/onlyr");
  Dir("l/tree");
  Dir("r/tree");
  File("l/tree/f", "abc");
  File("r/tree/f", "abc");
  Dir("l/loop");
  Dir("r/loop");
  ASSERT_EQ(symlink("..", (Host + "/l/loop/up").c_str()), 0);
  ASSERT_EQ(symlink("..", (Host + "/r/loop/up").c_str()), 0);
  TFilePanel* left = MakePanel("D:\\l", 2);
  TFilePanel* right = MakePanel("D:\\r", 40);
  auto run = [&](int32_t Options) {
    CompareAnswer::Options() = Options;
    SetDialogSetupHook(CompareAnswer::Hook);
    ComparePanels(left, right);
    std::vector<Names> marks{Selected(left), Selected(right)};
    return marks;
  };
  // No criteria: the names without a counterpart.
  EXPECT_EQ(run(0), (std::vector<Names>{{"onlyl"}, {"onlyr"}}));
  // 0x40: those that have one; directories never without 0x80.
  EXPECT_EQ(run(0x40), (std::vector<Names>{{"same", "size"}, {"same", "size"}}));
  // By size with trees: the equal trees and the loop (a link is an entry,
  // never entered) are equal too.
  EXPECT_EQ(run(0x40 | 0x80 | 0x01), (std::vector<Names>{{"loop", "tree", "same"}, {"loop", "tree", "same"}}));
}

TEST_F(PanelKeys, ViewModesStepAroundAndColumnsComeAndGo) {
  File("a");
  TFilePanel* p = MakePanel("D:\\");
  p->Drive->SetViewMode(13);
  StepViewMode(p, true);
  EXPECT_EQ(p->Drive->ViewMode, 1);
  StepViewMode(p, false);
  EXPECT_EQ(p->Drive->ViewMode, 13);
  EXPECT_EQ(p->ViewMode, 13);

  TColumnLayout& l = p->Drive->Layout;
  l.Letters = "NSDT";
  const uint8_t widths[27] = {13, 10, 9, 6};
  std::copy(std::begin(widths), std::end(widths), l.Widths);
  ToggleColumn(p, 'E');
  EXPECT_EQ(l.Letters.str(), "NSDTE");
  EXPECT_EQ(l.Widths[4], 40);
  ToggleColumn(p, 'E');
  EXPECT_EQ(l.Letters.str(), "NSDT");
  EXPECT_TRUE(std::equal(std::begin(widths), std::end(widths), l.Widths));
  // A column in the middle goes and the widths after it close the gap.
  l.Letters = "NPS";
  l.Widths[0] = 13, l.Widths[1] = 40, l.Widths[2] = 10, l.Widths[3] = 0;
  ToggleColumn(p, 'P');
  EXPECT_EQ(l.Letters.str(), "NS");
  EXPECT_EQ(l.Widths[1], 10);
  EXPECT_EQ(l.Widths[2], 0);
  // The only column stays.
  l.Letters = "E";
  ToggleColumn(p, 'E');
  EXPECT_EQ(l.Letters.str(), "E");
}

TEST_F(PanelKeys, TheSortMenusSwitchesKeepItOpenAndUnsortedReadsAgain) {
  File("c");
  File("a");
  File("b");
  TFilePanel* p = MakePanel("D:\\");
  Framework.Desktop = App;
  Focus(p, "b");
  std::vector<std::string> labels;
  int step = 0;
  auto* watch = new test::IdleWatch([&] {
    auto* box = dynamic_cast<TMenuView*>(Framework.TopView);
    if (!box) return;
    TEvent e;
    e.What = evKeyDown;
    if (step == 0) {
      e.Key.KeyCode = os::kbEnd;  // the last switch, then Enter
      App->PutEvent(e);
      e.Key.KeyCode = os::kbEnter;
    } else if (step == 1) {
      labels.emplace_back(PStrView(box->Current->Name));
      e.Key.KeyCode = 'u';  // unsorted
    } else {
      return;
    }
    ++step;
    App->PutEvent(e);
  });
  App->Insert(watch);
  SortMenu(p);
  App->Delete(watch);
  FreeObject(watch);
  Framework.Desktop = nullptr;
  EXPECT_EQ(step, 2);
  EXPECT_TRUE(p->PanelOptions & kPoDirsByName);
  ASSERT_EQ(labels.size(), 1u);  // the menu came again on the switch, now on
  EXPECT_NE(labels[0].find(GetString(950).str()), std::string::npos);
  EXPECT_EQ(p->SortMode, 10);
  EXPECT_EQ(CurName(p), "b");
}

TEST_F(PanelKeys, EnterOnUpAtARootAsksForTheDriveOfThePanelsOwnSide) {
  auto* w = new TPanelWindow(TRect(0, 0, 80, 22), "", 4);
  ASSERT_EQ(w->WindowOk, 1);
  App->Insert(w);
  FileManagerSetup.Options2 |= 0x08;
  for (TFilePanel* p : {w->LeftFilePanel, w->RightFilePanel}) {
    p->Drive->SetDir("D:\\");
    p->ReadDrive();
    Focus(p, "..");
    DriveMenuLeftPanel = p != w->LeftFilePanel;
    EXPECT_TRUE(Key(p, os::kbEnter));
    // The window's 205 (left) or 206 (right) marks the side its drive
    // menu is for.
    EXPECT_EQ(DriveMenuLeftPanel, p == w->LeftFilePanel);
  }
  DriveMenuLeftPanel = false;
}

TEST_F(PanelKeys, TheExecutorsPanelCommandsAreEnabledOnceThePanelsFillThem) {
  for (uint32_t c : {17063u, 177u, 3006u}) EXPECT_FALSE(CommandHandled(c)) << c;
  InstallPanels();
  for (uint32_t c : {17063u, 177u, 3006u}) EXPECT_TRUE(CommandHandled(c)) << c;
  ShellServices = TShellServices();
}

}  // namespace
}  // namespace qor
