// Buttons: how they draw in the normal and the flat style, the mouse, the
// hot keys in each phase, key buttons, greying with the command set, and
// the clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/streams.h"
#include "ui/controls/buttons.h"
#include "ui/controls/inputline.h"
#include "ui/dialogs/dialogs.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using os::PcKey;

class Buttons : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    D = new TDialog(TRect(0, 0, 40, 10), "Buttons");
    Line = new TInputLine(TRect(2, 2, 20, 3), 20);
    D->Insert(Line);
    Ok = new TButton(TRect(2, 4, 12, 6), "O~K~", cmOK, bfDefault);
    D->Insert(Ok);
    Other = new TButton(TRect(14, 4, 24, 6), "~O~ther", 300, 0);
    D->Insert(Other);
    D->SelectNext(false);
    Desk->Insert(D);
  }
  // The commands the presses put, in order.
  std::vector<uint32_t> Put() {
    std::vector<uint32_t> out;
    while (!App->QueueEmpty()) {
      TEvent e;
      App->GetEvent(e);
      if (e.What == evCommand) out.push_back(e.Message.Command);
      if (e.What == evKeyDown) out.push_back(e.Key.KeyCode | 0x80000000u);
    }
    return out;
  }
  // The application handles the script; the commands that came, each
  // taken out before it is handled.
  std::vector<uint32_t> Drive() {
    std::vector<uint32_t> out;
    while (!App->QueueEmpty() || !Con.ScriptDone()) {
      TEvent e;
      App->GetEvent(e);
      if (e.What == evCommand) out.push_back(e.Message.Command);
      else if (e.What != evNothing) App->HandleEvent(e);
    }
    return out;
  }
  // Row Y of a button of the dialog as the screen shows it (the desktop
  // starts on row 1).
  std::string Row(const TButton* B, int Y) { return Glyphs(B->Origin.X, B->Origin.Y + 1 + Y, B->Size.X); }

  TDialog* D = nullptr;
  TInputLine* Line = nullptr;
  TButton* Ok = nullptr;
  TButton* Other = nullptr;
};

TEST_F(Buttons, DrawWithShadowAndMarkersOrFlat) {
  EXPECT_EQ(Row(Ok, 0), " ►  OK  ◄▄");  // the default button
  EXPECT_EQ(Row(Ok, 1), "  ▀▀▀▀▀▀▀▀");
  EXPECT_EQ(Row(Other, 0), "  Other  ▄");
  const uint8_t body = Con.AttrAt(Other->Origin.X + 1, Other->Origin.Y + 1);
  EXPECT_NE(body, Con.AttrAt(Other->Origin.X + 9, Other->Origin.Y + 1));  // the shadow column
  Other->DrawState(true);
  EXPECT_EQ(Row(Other, 0), "   Other  ");
  UiSettings.InterfaceOptions |= 0x100000;
  D->Redraw();
  EXPECT_EQ(Row(Ok, 0), "►[  OK  ]◄");
  EXPECT_EQ(Row(Ok, 1), "          ");
  Other->Select();
  EXPECT_EQ(Row(Other, 0), ">[Other ]<");
}

TEST_F(Buttons, HotKeysPressFromAnywhereThePlainLetterOnlyAfterTheFocusedControl) {
  // Alt+K presses OK while the line has the focus.
  EXPECT_TRUE(Key(D, os::KeyCodeOf(PcKey::K, os::kModAlt)));
  // A plain letter is the line's...
  Key(D, os::KeyCodeOf(PcKey::K));
  EXPECT_EQ(Line->Data, "k");
  // ...but reaches the buttons in the post-process phase when a button
  // has the focus.
  Ok->Focus();
  Key(D, os::KeyCodeOf(PcKey::O));
  EXPECT_EQ(Put(), (std::vector<uint32_t>{cmOK, 300}));
  // Keys that are not from the keyboard press nothing.
  TEvent e = KeyEvent(os::KeyCodeOf(PcKey::K, os::kModAlt));
  e.Source = 0;
  D->HandleEvent(e);
  EXPECT_TRUE(Put().empty());
  // Space and Enter press the focused button.
  Other->Focus();
  Keys(D, {os::kbSpace, os::kbEnter});
  EXPECT_EQ(Put(), (std::vector<uint32_t>{300, 300}));
}

TEST_F(Buttons, APressCountsOnlyWhereTheMouseIsReleased) {
  const int x = Ok->Origin.X + 3, y = Ok->Origin.Y + 1;
  Con.Mouse(Con.Now() + 10, x, y, os::kMouB1);
  Con.Mouse(Con.Now() + 20, x + 30, y, os::kMouB1);  // dragged off
  Con.Mouse(Con.Now() + 30, x + 30, y, 0);
  Click(Con.Now() + 40, Ok->Origin.X, y);  // the shadow column is no button
  Click(Con.Now() + 60, x, y);
  EXPECT_EQ(Drive(), std::vector<uint32_t>{cmOK});
  // A greyed button takes no click.
  Ok->SetState(sfDisabled, true);
  Click(Con.Now() + 10, x, y);
  EXPECT_TRUE(Drive().empty());
}

TEST_F(Buttons, KeyButtonsPutTheirKeyAndDisabledCommandsGreyTheOthers) {
  TCommandBits off;
  off.Add(cmOK);
  DisableCommands(off);
  CmdSetExclude(Framework.CommandSet, os::kbEsc);
  auto* esc = new TButton(TRect(26, 4, 36, 6), "Esc", os::kbEsc, bfKey);
  D->Insert(esc);
  Line->Focus();
  Message(D, evBroadcast, cmCommandSetChanged, nullptr);
  EXPECT_TRUE(Ok->GetState(sfDisabled));
  EXPECT_FALSE(esc->GetState(sfDisabled));
  // Disabled: colour 4, and Enter's broadcast does not press it.
  EXPECT_EQ(Con.AttrAt(Ok->Origin.X + 1, Ok->Origin.Y + 1), Ok->GetColor(4) & 0xFF);
  Key(D, os::kbEnter);
  esc->Press();
  EXPECT_EQ(Put(), std::vector<uint32_t>{os::kbEsc | 0x80000000u});
  // The same key button in a modal run ends it as Esc does.
  Script({{PcKey::Tab}, {PcKey::Tab}, {PcKey::Space}});
  EXPECT_EQ(Desk->ExecView(D), cmCancel);
}

TEST_F(Buttons, CtrlInsCopiesTheTitleAndTheStreamFormKeepsTheButton) {
  Ok->Focus();
  Key(D, os::kbCtrlIns);
  EXPECT_EQ(App->Clipboard, std::vector<std::string>{"O~K~"});
  Owned<TBaseObject> back = StoredAndLoaded(Other);
  auto* b = dynamic_cast<TButton*>(back.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PStrView(b->Title), "~O~ther");
  EXPECT_EQ(b->Command, 300u);
  EXPECT_EQ(b->Flags, 0);
}

}  // namespace
}  // namespace qor
