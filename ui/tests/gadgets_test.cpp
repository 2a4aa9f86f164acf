// The small views of the masked lines' family: the check menu bar's marks
// and the keyboard button's place, its following of the settings, its
// click and its stream form.
#include <gtest/gtest.h>

#include <string>

#include "core/streams.h"
#include "ui/controls/kbdbutton.h"
#include "ui/menus/menuboxes.h"
#include "ui/screen/seams.h"
#include "ui/tests/dialogkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// Checks a menu bar that toggles a mark on the item whose command it gets, and a keyboard button
// whose place and visibility come from the interface settings. The live views are inserted into
// the application and examined through their fields and glyphs. The settings, the hooks in UiSeams
// and the fields of Framework are shared globals, so each step sets those it depends on before
// calling the view.
class Gadgets : public test::DialogTest {};

TEST_F(Gadgets, TheCheckMenuBarTogglesItsMarksPastDisabledItems) {
  // 16500 in two submenus, the first one's disabled; 16999 starts checked.
  TMenu* menu = NewMenu(NewSubMenu(
      "~A~", 0, NewMenu(NewItem(" Off", "", 0, 16500, 0, nullptr)),
      NewSubMenu("~B~", 0, NewMenu(NewItem(" On", "", 0, 16500, 0, NewItem("\xFBX", "", 0, 16999, 0, nullptr))),
                 nullptr)));
  TMenuItem* first = menu->Items->SubMenu->Items;
  TMenuItem* second = menu->Items->Next->SubMenu->Items;
  // The flags are set by hand, so the result does not depend on what NewItem put into them.
  first->Flags |= mfDisabled;
  second->Flags &= ~mfDisabled;
  second->Next->Flags &= ~mfDisabled;
  auto* bar = new TCheckMenuBar(TRect(0, 0, 80, 1), menu);
  App->Insert(bar);
  // The search passes the disabled item of the first submenu and goes on into the second.
  EXPECT_EQ(bar->FindItem(bar->Menu, 16500), second);
  EXPECT_EQ(bar->FindItem(bar->Menu, 16501), nullptr);
  EXPECT_FALSE(bar->IsChecked(16500));
  Command(bar, 16500);
  EXPECT_TRUE(bar->IsChecked(16500));
  EXPECT_EQ(PStrView(second->Name), "\xFBOn");
  EXPECT_EQ(PStrView(first->Name), " Off");
  Command(bar, 16500);
  EXPECT_EQ(PStrView(second->Name), " On");
  EXPECT_TRUE(bar->IsChecked(16999));
  Command(bar, 16999);
  EXPECT_FALSE(bar->IsChecked(16999));
  // Outside 16000-17000 nothing is marked; a disabled item is never found.
  second->Flags |= mfDisabled;
  Command(bar, 16500);
  EXPECT_EQ(PStrView(second->Name), " On");
}

TEST_F(Gadgets, TheKeyboardButtonSitsByTheInterfaceSettings) {
  struct Case {
    bool NoRow, Lower;
    TRect Bounds;
  };
  // Without the row option the top moves down by one and leaves a rectangle of no height; the
  // lower option moves both edges by one. So 23-24 becomes 24-24, 24-25, or 25-25 with both.
  const Case cases[] = {
      {false, false, TRect(0, 23, 1, 24)},
      {true, false, TRect(0, 24, 1, 24)},
      {false, true, TRect(0, 24, 1, 25)},
      {true, true, TRect(0, 25, 1, 25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.NoRow) + std::to_string(c.Lower));
    UiSettings.InterfaceOptions = c.NoRow ? 0x02 : 0;
    UiSettings.InterfaceAdvOptions = c.Lower ? 0x80 : 0;
    const TRect r = KeyboardButtonBounds(TRect(0, 0, 80, 25));
    EXPECT_TRUE(r.A == c.Bounds.A && r.B == c.Bounds.B);
  }
}

TEST_F(Gadgets, TheKeyboardButtonFollowsTheSettingsAndOpensTheTest) {
  UiSettings.InterfaceOptions = 0;
  UiSettings.InterfaceAdvOptions = 0;
  TKeyboardButton* b = InsertKeyboardButton(App);
  EXPECT_EQ(Framework.KeyboardButton, b);
  EXPECT_EQ(Glyphs(0, 23, 1), "*");
  EXPECT_NE(std::find(Framework.TimerViews.begin(), Framework.TimerViews.end(), b), Framework.TimerViews.end());
  UiSettings.InterfaceAdvOptions = 0x80;
  // Update is called directly instead of waiting for the timer.
  b->Update();
  EXPECT_EQ(b->Origin.Y, 24);
  UiSettings.InterfaceOptions = 0x02;
  b->Update();
  EXPECT_FALSE(b->State & sfVisible);
  // Nothing moves while the user screen shows.
  UiSettings.InterfaceOptions = 0;
  UiSeams.Shell.UserScreenShown = [] { return true; };
  b->Update();
  // The setting already allows the button again, but it stays hidden until an Update after the
  // user screen has gone.
  EXPECT_FALSE(b->State & sfVisible);
  UiSeams.Shell.UserScreenShown = [] { return false; };
  b->Update();
  EXPECT_TRUE(b->State & sfVisible);

  static int opened = 0;
  // The counter is static so that the hook needs no capture; it is reset because it outlives a
  // single run of the test.
  opened = 0;
  UiSeams.Games.KeyboardTestDialog = [] { ++opened; };
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Buttons = mbLeftButton;
  // Row 24 is where the button stands, as the lower option is still set.
  e.Mouse.Where = {0, 24};
  b->HandleEvent(e);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(e.What, evNothing);

  // The stream form carries the test's two settings bytes.
  Framework.KeyboardTestSettings[0] = 2;
  Framework.KeyboardTestSettings[1] = 1;
  Local<TMemoryStream> m;
  m.Put(b);
  // Cleared after writing, so the values checked below can only come from reading the stream.
  Framework.KeyboardTestSettings[0] = Framework.KeyboardTestSettings[1] = 0;
  m.Seek(0);
  Owned<TBaseObject> copy(m.Get());
  ASSERT_NE(dynamic_cast<TKeyboardButton*>(copy.get()), nullptr);
  EXPECT_EQ(Framework.KeyboardTestSettings[0], 2);
  EXPECT_EQ(Framework.KeyboardTestSettings[1], 1);
  EXPECT_EQ(static_cast<TView*>(copy.get())->TimerInterval, TKeyboardButton::kInterval);
  FreeObject(b);
  // Freeing the button also clears the global pointer, which would otherwise dangle.
  EXPECT_EQ(Framework.KeyboardButton, nullptr);
}

}  // namespace
}  // namespace qor
