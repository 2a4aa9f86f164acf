// The two-panel window on a desktop of the headless console, its two file
// panels on a fixture drive: the sides and the divider, Tab, hiding a
// side, maximising, the title, the current-files block and the stored
// form.
#include "panels/panelwin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects.h"
#include "core/streams.h"
#include "panels/companions.h"
#include "panels/filerec.h"
#include "panels/install.h"
#include "panels/panel.h"
#include "panels/registry.h"
#include "panels/seams.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "shell/base/services.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"
#include "ui/tests/deskkit.h"
#include "ui/views/commands.h"

namespace qor {
namespace {

// The commands the application hears.
class Recorder : public TGroup {
 public:
  Recorder() : TGroup(TRect(0, 0, 1, 1)) {}
  std::vector<uint32_t> Got;
  void HandleEvent(TEvent& E) override {
    if (E.What & (evCommand | evBroadcast)) Got.push_back(E.Message.Command);
  }
};

class PanelWindowTest : public test::DeskTest {
 protected:
  void SetUp() override {
    test::DeskTest::SetUp();
    os::Environment().Set("QORDLG", QOR_RES_FILES);
    RegisterPanelTypes();
    FileManagerSetup.Show = 0;
    PanelDefaults.Show = 0;
    PanelDefaults.LeftPanel = 0;
    test::WriteHostFile(Host + "/alpha", "a");
    test::WriteHostFile(Host + "/beta", "bb");
    test::MapDrive('D', Host);
    W = new TPanelWindow(TRect(0, 0, 80, 22), "", 4);
    ASSERT_EQ(W->WindowOk, 1);
    Desk->Insert(W);
  }
  void TearDown() override {
    if (Framework.Application == &Rec) Framework.Application = SavedApp;
    DoneDriveTexts();
    ResetPanelState();
    test::DeskTest::TearDown();
  }
  void Command(uint32_t C) { Message(W, evCommand, C, nullptr); }
  void Key(uint32_t K) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = K;
    W->HandleEvent(e);
  }
  void RecordApplication() {
    SavedApp = Framework.Application;
    Framework.Application = &Rec;
  }

  std::string Host = test::MakeTempDir("twopanel");
  TPanelWindow* W = nullptr;
  Recorder Rec;
  TGroup* SavedApp = nullptr;
};

TEST_F(PanelWindowTest, BuildsTwoFilePanelsAroundTheDividerWithTheRightOneSelected) {
  ASSERT_NE(W->LeftFilePanel, nullptr);
  ASSERT_NE(W->RightFilePanel, nullptr);
  EXPECT_EQ(W->LeftView, W->LeftFilePanel);
  EXPECT_EQ(W->RightView, W->RightFilePanel);
  EXPECT_EQ(W->LeftKind, kSideFiles);
  EXPECT_EQ(W->RightKind, kSideFiles);
  EXPECT_FALSE(W->LeftSelected());
  const TRect l = W->LeftFilePanel->GetBounds(), r = W->RightFilePanel->GetBounds(), d = W->Divider->GetBounds();
  EXPECT_EQ(l.A.X, 1);
  EXPECT_LE(l.B.X, d.A.X + 1);
  EXPECT_EQ(r.A.X, d.B.X);
  EXPECT_EQ(r.B.X, 79);  // the scroll bar takes the frame's column
  EXPECT_EQ(W->LeftFilePanel->Dir.view().substr(0, 2), "D:");
  EXPECT_EQ(W->RightFilePanel->Files->Count, 2);  // a root lists no ".."

  Key(os::kbTab);
  EXPECT_TRUE(W->LeftSelected());
  Key(os::kbTab);
  EXPECT_FALSE(W->LeftSelected());
}

TEST_F(PanelWindowTest, HidingTheOnlyVisibleSideAsksTheApplicationInstead) {
  RecordApplication();
  Command(203);
  EXPECT_FALSE(W->LeftVisible());
  EXPECT_TRUE(W->RightVisible());
  EXPECT_FALSE(W->Divider->GetState(sfVisible));
  Rec.Got.clear();
  Command(204);
  EXPECT_TRUE(W->RightVisible());
  EXPECT_EQ(Rec.Got, std::vector<uint32_t>{11015});
  Command(203);
  EXPECT_TRUE(W->LeftVisible());
  EXPECT_TRUE(W->Divider->GetState(sfVisible));
}

TEST_F(PanelWindowTest, DividerKeysStopOneColumnFromTheEdgesAndRestWhileASideIsMaximised) {
  const uint32_t left = os::KeyCodeOf(os::PcKey::Left, os::kModAlt | os::kModShift);
  const uint32_t right = os::KeyCodeOf(os::PcKey::Right, os::kModAlt | os::kModShift);
  for (int i = 0; i < 100; ++i) Key(left);
  const int32_t leftmost = W->Divider->GetBounds().A.X;
  EXPECT_EQ(leftmost, 2);
  for (int i = 0; i < 100; ++i) Key(right);
  EXPECT_EQ(W->Divider->GetBounds().B.X, 80 - 2);
  Command(211);  // the right side takes the window
  ASSERT_TRUE(W->SideMaximised());
  const TRect before = W->Divider->GetBounds();
  Key(left);
  EXPECT_EQ(W->Divider->GetBounds(), before);
  Command(211);
  EXPECT_FALSE(W->SideMaximised());
}

TEST_F(PanelWindowTest, TitleAndTheCurrentFilesBlockActiveSideFirst) {
  Command(3028);
  EXPECT_EQ(std::string(W->GetTitle(80).view()).rfind("Panels: D:", 0), 0u);
  W->LeftFilePanel->SetCurrent(0);
  W->RightFilePanel->SetCurrent(1);
  TCurrentFilesReply* r = QueryCurrentFilesBlock();
  ASSERT_NE(r->Active, nullptr);
  ASSERT_NE(r->Passive, nullptr);
  EXPECT_EQ(r->Active->NameText(), "beta");  // the right side is selected
  EXPECT_EQ(r->Passive->NameText(), "alpha");
  FreePanelsCurrentFiles();
}

TEST_F(PanelWindowTest, KindsWithoutAFactoryLeaveTheSideAndAFactoryShowsTheKind) {
  Command(207);
  EXPECT_EQ(W->LeftKind, kSideFiles);
  EXPECT_EQ(W->LeftView, W->LeftFilePanel);
  PanelsSeams.Kinds.MakeInfoPanel = [](const TRect& B) -> TView* { return new TView(B); };
  Command(207);
  EXPECT_EQ(W->LeftKind, kSideInfo);
  EXPECT_EQ(W->LeftView, W->InfoPanel);
  EXPECT_FALSE(W->LeftFilePanel->GetState(sfVisible));
  Command(207);  // the same kind again: the file panel comes back
  EXPECT_EQ(W->LeftKind, kSideFiles);
  EXPECT_EQ(W->LeftView, W->LeftFilePanel);
}

TEST_F(PanelWindowTest, StoredWindowComesBackAndAFormOfForeignViewsLoadsAsNil) {
  W->LeftFilePanel->SetCurrent(1);
  Local<TMemoryStream> s;
  s.Put(W);
  ASSERT_EQ(s.Status, stOk);
  s.Seek(0);
  auto* q = s.GetAs<TPanelWindow>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->WindowOk, 1);
  ASSERT_NE(q->LeftFilePanel, nullptr);
  EXPECT_NE(q->LeftFilePanel, q->RightFilePanel);
  EXPECT_EQ(q->LeftKind, kSideFiles);
  FreeObject(q);
  // The same form with the divider's reference pointing at a file panel.
  Local<TMemoryStream> t;
  W->Divider = reinterpret_cast<TPanelDivider*>(W->LeftFilePanel);
  t.Put(W);
  W->Divider = static_cast<TPanelDivider*>(
      W->FirstThat([](TView* V) { return dynamic_cast<TPanelDivider*>(V) != nullptr; }));
  t.Seek(0);
  EXPECT_EQ(t.GetAs<TPanelWindow>(), nullptr);
}

// Window, Close on a selected panel window: the desktop closes one of two,
// keeps the last one unless File Manager Setup allows it, and the frame's
// close icon and the menu's item are one command, enabled.
TEST_F(PanelWindowTest, TheDesktopClosesAPanelWindowButKeepsTheLastUnlessTheSetupAllows) {
  InstallPanelUiSeams();
  auto* second = new TPanelWindow(TRect(0, 0, 80, 22), "", 4);
  Desk->Insert(second);
  second->Select();
  EXPECT_TRUE(CommandEnabled(cmClose));
  Message(Desk, evCommand, cmClose, nullptr);
  EXPECT_FALSE(OnDesk(second));
  ASSERT_EQ(Desk->Current, W);
  EXPECT_TRUE(CommandEnabled(cmClose));
  Message(Desk, evCommand, cmClose, nullptr);
  EXPECT_TRUE(OnDesk(W));  // the last one stays
  UiSettings.FileManagerOptions |= 0x40000000;
  Message(Desk, evCommand, cmClose, nullptr);
  EXPECT_FALSE(OnDesk(W));
  W = nullptr;
}

TEST_F(PanelWindowTest, TheShellFindsTheWindowAndItsCommandsAreEnabled) {
  EXPECT_EQ(FindPanelWindow(), W);
  W->Select();
  W->SetState(sfSelected, true);
  EXPECT_TRUE(CommandEnabled(202));
  EXPECT_FALSE(CommandEnabled(200));  // no tree is made here
}

}  // namespace
}  // namespace qor
