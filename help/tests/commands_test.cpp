// The help commands on the headless desktop, over test help files: the
// table of contents, the index, help on the word at the cursor, the
// previous topic and the hidden window brought back, and the dialog that
// edits the list of installed help files.
#include "help/viewer/helpcommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/strings.h"
#include "help/kinds/catalog.h"
#include "help/tests/testkind.h"
#include "help/viewer/viewerwindow.h"
#include "ui/screen/screen.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using os::PcKey;
using test::ScriptKey;
using test::TestKeyword;
using test::TestTopic;

// A window whose view answers the word at its cursor.
class TWordWindow : public TWindow {
 public:
  using TWindow::TWindow;
  std::string Word;
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand && E.Message.Command == cmHelpWordAtCursor) {
      *static_cast<String*>(E.Message.InfoPtr) = Word;
      ClearEvent(E);
      return;
    }
    TWindow::HandleEvent(E);
  }
};

class HelpCommandsTest : public test::DialogTest {
 protected:
  void SetUp() override {
    using namespace std::string_literals;
    DialogTest::SetUp();
    RegisterHelpKind(&test::TTestHelpFile::Open);
    HelpFileList = new TAppendStringCollection(10, 10);
  }
  // A test file of topics 1-3 (each linking to the next) with these
  // keywords, on the list.
  std::string Install(const std::vector<TestKeyword>& Keywords) {
    std::vector<TestTopic> topics;
    for (int32_t n = 1; n <= 3; ++n)
      topics.push_back({n, "Topic " + std::to_string(n), "Topic " + std::to_string(n) + " \x02next\x02", {{1, n + 1}}});
    const std::string name = test::WriteTestHelp(topics, Keywords);
    HelpFileList->Insert(NewStr(name));
    return name;
  }
  static THelpViewer* Viewer() { return HelpViewerWindow ? HelpViewerWindow->Viewer : nullptr; }
  // The topic shown: -1 for none, 0 for the index.
  static int32_t Shown() {
    THelpViewer* v = Viewer();
    return v && v->Page && v->Page->Entry ? v->Page->Entry->TopicId : -1;
  }
  static bool Visible() { return HelpViewerWindow && (HelpViewerWindow->State & sfVisible); }
  static std::vector<std::string> Entries(TCollection* L) {
    std::vector<std::string> v;
    for (int32_t i = 0; L && i < L->Count; ++i) v.emplace_back(PStrView(static_cast<PString>(L->Items[i])));
    return v;
  }
  // The keys that type Text.
  static std::vector<ScriptKey> Typed(std::string_view Text) {
    std::vector<ScriptKey> keys;
    for (char c : Text) {
      bool shifted = false;
      const PcKey k = os::KeyOfChar(static_cast<uint8_t>(c), shifted);
      keys.push_back({k, static_cast<uint8_t>(shifted ? os::kModShift : 0)});
    }
    return keys;
  }
  // Ins, the name typed into the file dialog, Enter.
  static std::vector<ScriptKey> Added(std::string_view Name) {
    std::vector<ScriptKey> keys{{PcKey::Insert}};
    for (const ScriptKey& k : Typed(Name)) keys.push_back(k);
    keys.push_back({PcKey::Enter});
    return keys;
  }
};

TEST_F(HelpCommandsTest, ContentsIndexAndTheWordAtTheCursor) {
  Install({{2, "Print"}, {3, "Table of contents"}});
  // The table of contents is the topic of its keyword.
  HelpCommand(cmHelpTableOfContents);
  ASSERT_TRUE(Visible());
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(Desk->Current, HelpViewerWindow);
  // With no view answering, help on the word opens the index.
  HelpCommand(cmHelpOnWord);
  EXPECT_EQ(Shown(), 0);
  // The focused view's word, found by its beginning whatever its case.
  auto* w = new TWordWindow(TRect(0, 0, 30, 8), "Editor", wnNoNumber);
  Desk->Insert(w);
  w->Word = "PRI";
  HelpCommand(cmHelpOnWord);
  EXPECT_EQ(Shown(), 2);
  EXPECT_EQ(Desk->Current, HelpViewerWindow);
  // A word no keyword begins with: the index again.
  w->MakeFirst();
  w->Word = "zebra";
  HelpCommand(cmHelpOnWord);
  EXPECT_EQ(Shown(), 0);
  // A keyword no entry begins with leaves the index's cursor at its start.
  ShowHelpKeyword("zz");
  EXPECT_EQ(Viewer()->PageCursor, (TPoint{0, 0}));
  ShowHelpKeyword("print");
  EXPECT_EQ(Viewer()->SearchText, "Print");
  // Refused, a topic only says so.
  ShowHelpTopic(1, 1, true);
  EXPECT_EQ(Shown(), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], std::string(GetString(kHelpTopicRefusedText).view()) + "|" + std::to_string(kInformationOK));
}

TEST_F(HelpCommandsTest, WithoutATableOfContentsTheIndexOpens) {
  Install({{1, "Tables"}});
  // "Table of contents" is no beginning of "Tables", nor the reverse.
  HelpCommand(cmHelpTableOfContents);
  EXPECT_EQ(Shown(), 0);
}

TEST_F(HelpCommandsTest, ThePreviousTopicGoesBackOrBringsTheWindowBack) {
  Install({{1, "One"}});
  // With no window it is the table of contents, here the index.
  HelpCommand(cmHelpPreviousTopic);
  ASSERT_TRUE(Visible());
  EXPECT_EQ(Shown(), 0);
  const int16_t number = HelpViewerWindow->Number;
  EXPECT_GT(number, 0);
  Viewer()->ShowTopic(1, 1);
  Viewer()->FollowLink(0);
  ASSERT_EQ(Shown(), 2);
  HelpCommand(cmHelpPreviousTopic);
  EXPECT_EQ(Shown(), 1);
  // Closed, the window is only hidden and gives its number up.
  THelpViewerWindow* window = HelpViewerWindow;
  window->Close();
  EXPECT_EQ(HelpViewerWindow, window);
  EXPECT_FALSE(Visible());
  EXPECT_EQ(window->Number, 0);
  TWindow* other = Open(TRect(0, 0, 20, 6), "Other", AllocWindowNumber());
  EXPECT_EQ(other->Number, number);
  // Brought back it takes the next free number, its page and history kept.
  HelpCommand(cmHelpPreviousTopic);
  ASSERT_TRUE(Visible());
  EXPECT_EQ(Shown(), 1);
  EXPECT_GT(HelpViewerWindow->Number, 0);
  EXPECT_NE(HelpViewerWindow->Number, number);
  EXPECT_EQ(Desk->Current, HelpViewerWindow);
  HelpCommand(cmHelpShowIndex);
  EXPECT_EQ(Shown(), 0);
  HelpCommand(cmHelpPreviousTopic);
  EXPECT_EQ(Shown(), 1);
  HelpCommand(cmHelpPreviousTopic);
  EXPECT_EQ(Shown(), 0);
}

TEST_F(HelpCommandsTest, TheInstallDialogEditsACopyThatOKMakesTheList) {
  HelpFileList->Insert(NewStr("a.ng|Alpha guide"));
  HelpFileList->Insert(NewStr("b.tph"));
  const std::string file = Install({{1, "Installed"}});
  const std::vector<std::string> before = Entries(HelpFileList);
  {
    Local<TInstallHelpDialog> d;
    EXPECT_EQ(d.ListBox->GetText(0, 255), "Alpha guide - a.ng");
    EXPECT_EQ(d.ListBox->GetText(1, 255), "b.tph");
    EXPECT_EQ(d.ListBox->GetText(1, 3), "b.t");
    // Del takes the focused entry out; the same file may come twice.
    std::vector<ScriptKey> keys{{PcKey::Delete}};
    for (int i = 0; i < 2; ++i)
      for (const ScriptKey& k : Added(file)) keys.push_back(k);
    keys.push_back({PcKey::Esc});
    EXPECT_EQ(Run(&d, keys), cmCancel);
    EXPECT_EQ(Entries(d.WorkingCopy), (std::vector<std::string>{"b.tph", file, file, file}));
    EXPECT_EQ(d.ListBox->Range, 4);
  }
  // Cancelled, the list is as it was.
  EXPECT_EQ(Entries(HelpFileList), before);
  // On the desktop: deleting in an empty list does nothing, an added file
  // shows at once and a deleted one goes, OK makes the list.
  HelpFileList->FreeAll();
  auto* d = new TInstallHelpDialog;
  Desk->Insert(d);
  TPoint row;
  d->ListBox->MakeGlobal({0, 0}, row);
  const auto shown = [&] { return Glyphs(row.X, row.Y, d->ListBox->Size.X); };
  EXPECT_TRUE(Key(d, os::kbDel));
  EXPECT_EQ(d->WorkingCopy->Count, 0);
  const std::string blank = shown();
  for (int i = 0; i < 2; ++i) {
    Script(Added(file));
    EXPECT_TRUE(Key(d, os::kbIns));
    App->ClearQueue();
  }
  EXPECT_EQ(shown(), (" " + file + blank).substr(0, blank.size()));
  EXPECT_TRUE(Key(d, os::kbDel));
  EXPECT_TRUE(Key(d, os::kbDel));
  EXPECT_EQ(shown(), blank);
  EXPECT_EQ(d->WorkingCopy->Count, 0);
  Script(Added(file));
  Key(d, os::kbIns);
  App->ClearQueue();
  Command(d, cmOK);
  EXPECT_EQ(Entries(HelpFileList), (std::vector<std::string>{file}));
  FreeObject(d);
}

TEST_F(HelpCommandsTest, InstallingRebuildsTheCatalogueAndItsIndex) {
  Install({{1, "First"}});
  HelpCommand(cmHelpShowIndex);
  ASSERT_EQ(Viewer()->LinkTexts.size(), 1u);
  const std::string second = test::WriteTestHelp({{7, "Seven", "Seven", {}}}, {{7, "Second"}});
  std::vector<ScriptKey> keys = Added(second);
  keys.push_back({PcKey::Enter});
  Script(keys);
  HelpCommand(cmHelpInstallFiles);
  App->ClearQueue();
  ASSERT_EQ(HelpFileList->Count, 2);
  ASSERT_TRUE(HelpCatalog);
  EXPECT_EQ(HelpCatalog->FileCount, 2);
  // The index shown was dropped; the command builds a new one.
  EXPECT_EQ(Viewer()->Page, nullptr);
  HelpCommand(cmHelpShowIndex);
  ASSERT_EQ(Viewer()->LinkTexts.size(), 2u);
  EXPECT_EQ(Viewer()->LinkTexts[1].first, "Second");
  Viewer()->FollowLink(1);
  EXPECT_EQ(Shown(), 7);
  // A cancelled dialog leaves the catalogue alone.
  THelpCatalog* catalog = HelpCatalog;
  Script({{PcKey::Esc}});
  HelpCommand(cmHelpInstallFiles);
  App->ClearQueue();
  EXPECT_EQ(HelpCatalog, catalog);
}

TEST_F(HelpCommandsTest, OnASmallScreenTheDialogAndTheWindowHoldTheirViews) {
  const uint16_t width = ScreenWidth, height = ScreenHeight;
  const struct {
    uint16_t Width, Height;
    TPoint Dialog;
  } cases[] = {{80, 25, {60, 15}}, {81, 25, {61, 15}}, {30, 12, {30, 12}}, {40, 16, {36, 12}}};
  for (const auto& c : cases) {
    ScreenWidth = c.Width;
    ScreenHeight = c.Height;
    Local<TInstallHelpDialog> d;
    EXPECT_EQ(d.Size, c.Dialog) << c.Width << "x" << c.Height;
    EXPECT_GE(d.ListBox->Size.Y, 1);
    EXPECT_GE(d.ListBox->Size.X, 1);
  }
  ScreenWidth = width;
  ScreenHeight = height;
  // The desktop less 15 columns each side would leave nothing.
  Desk->ChangeBounds(TRect(0, 1, 40, 8));
  EnsureHelpViewer();
  ASSERT_TRUE(HelpViewerWindow);
  EXPECT_GE(HelpViewerWindow->Size.X, kHelpViewerMinSize.X);
  EXPECT_GE(HelpViewerWindow->Size.Y, kHelpViewerMinSize.Y);
  EXPECT_GT(HelpViewerWindow->Viewer->Size.X, 0);
  EXPECT_GT(HelpViewerWindow->Viewer->Size.Y, 0);
}

}  // namespace
}  // namespace qor
