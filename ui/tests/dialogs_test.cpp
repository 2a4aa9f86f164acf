// Dialogs: the keys and commands of a modal run, the saved data with its
// mark and restore icon, the user-screen rule, the older stored layout and
// the links in the stream form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/streams.h"
#include "ui/controls/buttons.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/dialogs/dialogs.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/tests/dialogkit.h"
#include "ui/windows/iconlines.h"

namespace qor {
namespace {

using os::PcKey;
using test::ScriptKey;

class Dialogs : public test::DialogTest {
 protected:
  // "Name" with its label, OK (the default) and Cancel; the line current.
  TDialog* Form(bool WithDefault = true) {
    auto* d = new TDialog(TRect(10, 3, 50, 12), "Form");
    Line = new TInputLine(TRect(3, 2, 20, 3), 20);
    d->Insert(Line);
    d->Insert(new TLabel(TRect(2, 1, 10, 2), "~N~ame", Line));
    Ok = new TButton(TRect(24, 2, 34, 4), "O~K~", cmOK, WithDefault ? bfDefault : 0);
    d->Insert(Ok);
    Cancel = new TButton(TRect(24, 5, 34, 7), "Cancel", cmCancel, 0);
    d->Insert(Cancel);
    d->SelectNext(false);
    return d;
  }
  // Command events into the application's queue, before a run takes them.
  void Queue(const std::vector<uint32_t>& Commands) {
    for (uint32_t c : Commands) {
      TEvent e;
      e.What = evCommand;
      e.Message.Command = c;
      App->PutEvent(e);
    }
  }

  TInputLine* Line = nullptr;
  TButton* Ok = nullptr;
  TButton* Cancel = nullptr;
};

TEST_F(Dialogs, KeysAndCommandsOfAModalRun) {
  struct Case {
    const char* Name;
    std::vector<uint32_t> Queued;
    std::vector<ScriptKey> Keys;
    bool WithDefault;
    uint32_t Ends;
  };
  const Case cases[] = {
      {"Esc from the input line", {}, {{PcKey::A}, {PcKey::Esc}}, true, cmCancel},
      {"Enter presses the default button", {}, {{PcKey::Enter}}, true, cmOK},
      {"Down moves to OK, again to Cancel, which Enter presses", {}, {{PcKey::Down}, {PcKey::Down}, {PcKey::Enter}},
       true, cmCancel},
      {"Up from OK comes back to the line", {}, {{PcKey::Tab}, {PcKey::Up}, {PcKey::Esc}}, true, cmCancel},
      {"Enter without a default button does nothing", {}, {{PcKey::Enter}, {PcKey::Esc}}, false, cmCancel},
      {"16 does not end the run, 17 does", {16, 17}, {}, true, 17},
      {"15 ends it", {15}, {}, true, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDialog* d = Form(c.WithDefault);
    Queue(c.Queued);
    Script(c.Keys);
    EXPECT_EQ(Desk->ExecView(d), c.Ends);
    EXPECT_TRUE(Con.ScriptDone());
    App->ClearQueue();
    FreeObject(d);
    // Its icon line went with it.
    EXPECT_EQ(Desk->FirstThat([](TView* V) { return dynamic_cast<TIconLine*>(V) != nullptr; }), nullptr);
  }
}

TEST_F(Dialogs, AClickBesideTheControlsCancelsOrPressesTheDefaultByTheMouseSetup) {
  for (uint16_t rightMB : {1, 0}) {
    SCOPED_TRACE(rightMB);
    DriverSettings.MouseRightButton = rightMB;
    TDialog* d = Form();
    // A right click on the dialog's empty space; a left one first only
    // gives the focus back to the current control.
    Click(Con.Now() + 10, 15, 10, os::kMouB1);
    Click(Con.Now() + 30, 15, 10, os::kMouB2);
    EXPECT_EQ(Desk->ExecView(d), rightMB == 1 ? cmCancel : cmOK);
    App->ClearQueue();
    FreeObject(d);
  }
}

TEST_F(Dialogs, TheDefaultRoleFollowsTheFocusedButton) {
  TDialog* d = Form();
  Desk->Insert(d);
  EXPECT_TRUE(Ok->AmDefault);
  Cancel->Focus();
  EXPECT_FALSE(Ok->AmDefault);
  EXPECT_TRUE(Cancel->AmDefault);
  Line->Focus();
  EXPECT_TRUE(Ok->AmDefault);
  EXPECT_FALSE(Cancel->AmDefault);
}

TEST_F(Dialogs, ChangedDataShowsTheMarkAndTheIconPutsTheDataBack) {
  TDialog* d = Form();
  d->Flags |= wfSavedData;
  String rec = "old";
  d->SetData(&rec);
  Desk->Insert(d);
  const int x = d->Origin.X, y = d->Origin.Y + 1;  // the frame's top row on the screen
  EXPECT_EQ(Glyphs(x, y, 3), "T══");  // the icon (text 383 of the fixture: "T383") and the mark
  Type(d, "new");
  Key(d, os::kbHome);  // the next event compares
  EXPECT_EQ(Line->Data, "new");
  EXPECT_EQ(Glyphs(x + 2, y, 1), "☼");
  // A click on the icon sends the restore key.
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Buttons = mbLeftButton;
  e.Mouse.Where = {x, y};
  App->HandleEvent(e);
  EXPECT_EQ(Line->Data, "old");
  Key(d, os::kbHome);
  EXPECT_EQ(Glyphs(x + 2, y, 1), "═");
  // Without the data memory the frame shows neither.
  UiSettings.InterfaceAdvOptions &= ~1u;
  TDialog* plain = Form();
  plain->Flags |= wfSavedData;
  plain->SetData(&rec);
  Desk->Insert(plain);
  EXPECT_EQ(plain->SavedData, nullptr);
  EXPECT_EQ(Glyphs(plain->Origin.X, plain->Origin.Y + 1, 3), "╔═[");
}

TEST_F(Dialogs, WhileTheUserScreenShowsTheDesktopsCurrentViewTakesTheEvents) {
  TDialog* d = Form();
  Desk->Insert(d);
  auto* front = new test::Probe(TRect(0, 0, 5, 2), 'p');
  front->Options |= ofSelectable;
  front->Clears = true;
  Desk->Insert(front);
  front->Select();
  UiSeams.Shell.UserScreenInUse = [] { return true; };
  EXPECT_TRUE(Key(d, os::kbEsc));  // taken by the probe
  EXPECT_TRUE(App->QueueEmpty());
}

TEST_F(Dialogs, ADialogOnTheDesktopClosesOnTheCloseCommand) {
  TDialog* d = Form();
  Desk->Insert(d);
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmClose;
  e.Message.InfoPtr = d;
  Desk->HandleEvent(e);  // freed under its own handler, nothing touched after
  EXPECT_EQ(e.What, evNothing);
  EXPECT_FALSE(Desk->ContainsView(d));
}

TEST_F(Dialogs, StoredWithoutTheCurrentLayoutItLoadsGrayAndKeepsItsLinks) {
  for (bool current : {true, false}) {
    SCOPED_TRACE(current ? "current layout" : "older layout");
    Local<TDialog> d(TRect(0, 0, 30, 8), "Old");
    d.Palette = dpErrorDialog;
    if (!current) d.Options &= ~ofCurrentLayout;
    auto* line = new TInputLine(TRect(1, 1, 10, 2), 5);
    d.Insert(line);
    d.Links[2] = line;
    Owned<TBaseObject> back = StoredAndLoaded(&d);
    auto* l = dynamic_cast<TDialog*>(back.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Palette, current ? dpErrorDialog : dpGrayDialog);
    EXPECT_TRUE(l->Options & ofCurrentLayout);
    EXPECT_NE(dynamic_cast<TInputLine*>(l->Links[2]), nullptr);
    EXPECT_EQ(l->Links[0], nullptr);
    // The frame's icon and mark come only with the dialogs file.
    EXPECT_EQ(l->FrameControl1, nullptr);
    l->AfterLoad(true);
    EXPECT_NE(l->FrameControl1, nullptr);
    EXPECT_NE(l->FrameControl2, nullptr);
  }
}

}  // namespace
}  // namespace qor
