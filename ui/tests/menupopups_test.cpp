// The menus other code opens: the window and icon-line menus from the
// dialogs file the build writes, the frame menu of a document window, the
// translation-table menu and the file choice menu.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>

#include "core/codepage.h"
#include "core/strings.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "testkit/testkit.h"
#include "ui/keys/keyconv.h"
#include "ui/menus/filechoice.h"
#include "ui/screen/drivers.h"
#include "ui/menus/popups.h"
#include "ui/resources/resources.h"
#include "ui/tests/menukit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/framemenu.h"
#include "ui/windows/iconlines.h"

namespace qor {
namespace {

using os::PcKey;
using test::MenuTest;
using test::NameOf;

// With the resource files the build wrote (english).
class WindowMenus : public MenuTest {
 protected:
  // The base comes first: it creates the Watch that Then depends on.
  void SetUp() override {
    MenuTest::SetUp();
    os::Environment().Set("QORDLG", QOR_RES_FILES);
    DoneResources();
  }
};

TEST_F(WindowMenus, TheWindowMenuOpensAtTheWindowWithItsItemsState) {
  auto* w = new TWindow(TRect(10, 5, 50, 15), "Title", wnNoNumber);
  w->Flags &= ~wfClose;  // so Close stays disabled
  Desk->Insert(w);
  // The check and the key are queued before the menu is opened, because PopupWindowMenu returns
  // only when the menu has closed. The check has the earlier step, so it runs before T ends the
  // menu.
  Then([&] {
    auto* box = dynamic_cast<TMenuPopup*>(Running());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetBounds(), TRect(10, 5, 37, 16));
    EXPECT_EQ(box->Owner, Desk);
    // Bounds count from the desktop, Glyphs from the screen, whose row 0 is above the desktop. The
    // box's row 5 is therefore screen row 6, its first item is on row 7, and the frame line is one
    // column inside the bounds, at 11.
    EXPECT_EQ(Glyphs(11, 7, 11), "│*Move/Size");
    EXPECT_TRUE(FindItemByCommand(cmClose, box->Menu)->Flags & mfDisabled);
    EXPECT_FALSE(FindItemByCommand(cmZoom, box->Menu)->Flags & mfDisabled);
  });
  Key(PcKey::T);  // Tile
  PopupWindowMenu(w, false);
  EXPECT_TRUE(Con.ScriptDone());
  TEvent e;
  // The choice is not carried out by the menu but waits in the queue as a command, with the window
  // as its info.
  App->GetEvent(e);
  EXPECT_EQ(e.What, evCommand);
  EXPECT_EQ(e.Message.Command, cmTile);
  EXPECT_EQ(e.Message.InfoPtr, w);
}

TEST_F(WindowMenus, TheIconLineMenuStaysOnTheDesktop) {
  TWindow* w = Open(TRect(10, 5, 50, 15), "Title");
  ASSERT_NE(w->IconLine, nullptr);
  Message(w, evCommand, cmMinimize, nullptr);
  TView* line = w->IconLine;
  Then([&] {
    auto* box = dynamic_cast<TMenuPopup*>(Running());
    ASSERT_NE(box, nullptr);
    // The desktop is 23 rows high, so the box takes its rows 16 to 22 and ends with the last one
    // instead of hanging over the edge.
    EXPECT_EQ(box->GetBounds(), TRect(0, Desk->Size.Y - 7, 27, Desk->Size.Y));
    EXPECT_EQ(NameOf(box->Current), "~R~estore");
  });
  Key(PcKey::Enter);
  PopupIconMenu(w->IconLine, false);
  TEvent e;
  App->GetEvent(e);
  EXPECT_EQ(e.Message.Command, cmCompanion);
  // The command carries the icon line, not the window it belongs to.
  EXPECT_EQ(e.Message.InfoPtr, line);
}

// The frame menu of a document window through the framework's own seam:
// a box at the window's origin, its command handed to the window.
TEST_F(WindowMenus, TheFrameMenuZoomsItsWindow) {
  auto* w = new TFrameMenuWindow(TRect(5, 3, 40, 12), "Doc", wnNoNumber);
  Desk->Insert(w);
  w->Select();
  Then([&] {
    TMenuView* box = Running();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Origin, (TPoint{5, 3}));
    EXPECT_EQ(box->Size, (TPoint{15, 7}));
  });
  Key(PcKey::Z);
  w->PopupFrameMenu();
  // No event is fetched first: the window has already handled the command by the time
  // PopupFrameMenu returns, unlike in the two menus above.
  EXPECT_EQ(w->GetBounds(), Desk->GetExtent());
}

// Gives each test an empty host directory that the code under test sees as drive D, so "D:\\xlt\\"
// is Root + "/xlt".
class XltAndFileMenus : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Root = test::MakeTempDir("menus");
    test::MapDrive('D', Root);
  }
  // Hides the fixture's Put, which inserts views; in these tests Put writes a file, its name
  // relative to Root.
  void Put(const std::string& Name, std::string_view Bytes) { test::WriteHostFile(Root + "/" + Name, Bytes); }
  std::string Root;
};

TEST_F(XltAndFileMenus, TheXltMenuListsTheTablesAndLoadsTheChosenOne) {
  mkdir((Root + "/xlt").c_str(), 0700);
  Put("xlt/win.xlt", "CD");
  Put("xlt/Koi.xlt", "AB");
  const String saved = XltDir();
  // The directory is a global setting, so it is put back as soon as the menu returns, before any
  // expectation is checked.
  XltDir() = "D:\\xlt\\";
  Then([&] {
    auto* box = dynamic_cast<TScrollMenuBox*>(Running());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Origin, (TPoint{10, 5}));
    EXPECT_EQ(box->HelpCtx, hcXltMenu);
    EXPECT_EQ(Glyphs(12, 6, 10), " XLT Menu ");
    // Koi comes first although win was written first. The items show the names without their
    // extension, and the letters are dealt out in list order.
    EXPECT_EQ(NameOf(box->Menu->Items), " ~A : ~Koi");
    EXPECT_EQ(NameOf(box->Menu->Items->Next), " ~B : ~win");
  });
  Key(PcKey::B);
  Local<TXlatTable> x;
  x.Menu();
  XltDir() = saved;
  EXPECT_TRUE(x.Loaded);
  EXPECT_EQ(x.Name, "win");
  // The file's two bytes are a pair, from and to: "CD" turns C into D.
  EXPECT_EQ(x.Table['C'], 'D');
}

TEST_F(XltAndFileMenus, CapitalizedNames) {
  struct Case {
    const char* In;
    const char* Out;
  };
  // A letter is a capital at the start and after anything that is not a letter, such as a digit,
  // dot, underscore, hyphen or blank; the others become small.
  const Case cases[] = {{"MY_PALETTE.PAL", "My_Palette.Pal"}, {"blue2x.pal", "Blue2X.Pal"}, {"", ""},
                        {"a-b c", "A-B C"},                    {"\xA0\xA1x", "\x80\x81X"}};  // "абx": after a letter that is not ASCII too
  for (const Case& c : cases) EXPECT_EQ(CapitalizeName(c.In), c.Out) << c.In;
}

TEST_F(XltAndFileMenus, TheFileChoiceMenuOffersTheMatchingFiles) {
  mkdir((Root + "/colors").c_str(), 0700);
  // A directory whose name matches the mask, like the empty file and readme.txt below, must not be
  // offered.
  mkdir((Root + "/colors/sub.pal").c_str(), 0700);
  Put("colors/MY_PALETTE.PAL", "p");
  Put("colors/blue2x.pal", "p");
  Put("colors/empty.pal", "");
  Put("colors/readme.txt", "t");
  // Space and Back say which extra items are offered; SpaceChosen and BackChosen are what the same
  // two variables must hold afterwards.
  struct Case {
    const char* What;
    bool Space, Back;
    std::vector<std::pair<PcKey, uint8_t>> Keys;
    std::string Result;
    bool SpaceChosen, BackChosen;
  };
  const Case cases[] = {
      {"Enter takes the current file's item", true, true, {{PcKey::Enter, 0}}, "D:\\colors\\Blue2X.Pal", false,
       false},
      {"the Backspace item comes first", true, true, {{PcKey::Home, 0}, {PcKey::Enter, 0}}, "", false, true},
      {"the Space item second", true, true, {{PcKey::Home, 0}, {PcKey::Down, 0}, {PcKey::Enter, 0}}, "", true,
       false},
      {"cancelled", true, false, {{PcKey::Esc, 0}}, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Then([&] {
      TMenuView* box = Running();
      ASSERT_NE(box, nullptr);
      std::set<std::string> files;
      int extras = 0;
      for (TMenuItem* p = box->Menu->Items; p; p = p->Next) {
        // Hot letters may have been given to the extra items.
        const std::string name = NameOf(p), shown(StripHotKeyMarks(name).view());
        if (p->Command == 30999 || p->Command == 30998) {
          EXPECT_EQ(shown, p->Command == 30999 ? "\x1B T1037" : "  T1036");
          ++extras;
        } else {
          // Cuts off the hot key in front of the name, four characters as in "~1~ ".
          files.insert(name.substr(4));
        }
      }
      EXPECT_EQ(extras, (c.Space ? 1 : 0) + (c.Back ? 1 : 0));
      EXPECT_EQ(files, (std::set<std::string>{"Blue2X.Pal", "My_Palette.Pal"}));
      // The current file was passed as BLUE2X.PAL, so it is found regardless of case.
      EXPECT_EQ(NameOf(box->Menu->Default).substr(4), "Blue2X.Pal");
    });
    for (const auto& [k, mods] : c.Keys) Key(k, mods);
    // Copies, because the call uses them both ways: in, whether the item is offered; out, whether
    // it was chosen. An empty result with both false means cancelled.
    bool space = c.Space, back = c.Back;
    EXPECT_EQ(FileChoiceMenu("D:\\colors\\", "*.pal", "BLUE2X.PAL", true, space, back), c.Result);
    EXPECT_EQ(space, c.SpaceChosen);
    EXPECT_EQ(back, c.BackChosen);
    EXPECT_TRUE(Con.ScriptDone());
  }
}

// Forty files: hot keys 1-9, 0 and A-Z for the first 36, none after; a
// long name shown cut in its middle; the box inside the application's
// rows, scrolling.
TEST_F(XltAndFileMenus, ManyFilesGetHotKeysAndTheBoxScrolls) {
  mkdir((Root + "/many").c_str(), 0700);
  // Names f10 to f48, 39 files, and the long one makes forty.
  for (int i = 0; i < 39; ++i) Put("many/f" + std::to_string(10 + i) + ".pal", "x");
  const std::string longName = "n" + std::string(45, 'a') + ".pal";
  ASSERT_EQ(longName.size(), 50u);
  Put("many/" + longName, "x");
  Then([&] {
    TMenuView* box = Running();
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->Origin.Y, 1);
    // The lower bound is exclusive, so 24 allows the box to reach row 23. Forty items do not fit
    // in there, which forces scrolling.
    EXPECT_LE(box->Origin.Y + box->Size.Y, 24);
    const std::string keys = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int k = 0;
    bool sawLong = false;
    for (TMenuItem* p = box->Menu->Items; p; p = p->Next, ++k) {
      const std::string name = NameOf(p);
      const std::string prefix = k < 36 ? "~" + keys.substr(static_cast<std::size_t>(k), 1) + "~ " : "  ";
      EXPECT_EQ(name.substr(0, prefix.size()), prefix) << k;
      if (name.find("...") != std::string::npos) {
        // CStrLen leaves out the hot key marks, so either prefix counts as 2: "~1~ " shows a key
        // and a blank, the other two blanks. The name of 50 characters is cut to 39, dots
        // included.
        EXPECT_EQ(CStrLen(name), 2 + 39);
        sawLong = true;
      }
    }
    EXPECT_EQ(k, 40);
    EXPECT_TRUE(sawLong);
  });
  Key(PcKey::Esc);
  bool space = false, back = false;
  EXPECT_EQ(FileChoiceMenu("D:\\many\\", "*.pal", "", true, space, back), "");
}

TEST_F(XltAndFileMenus, AnEmptyDirectoryGivesTheExtraItemsOrNothing) {
  mkdir((Root + "/none").c_str(), 0700);
  for (bool extras : {false, true}) {
    SCOPED_TRACE(extras);
    // Even without a single item the menu opens and waits for Esc, so this check does run in both
    // rounds.
    Then([&] { EXPECT_EQ(MenuItemCount(Running()->Menu), extras ? 2 : 0); });
    Key(PcKey::Esc);
    bool space = extras, back = extras;
    EXPECT_EQ(FileChoiceMenu("D:\\none\\", "*.pal", "", false, space, back), "");
    // In the second round both go in as true, so Esc has to clear them.
    EXPECT_FALSE(space || back);
  }
}

}  // namespace
}  // namespace qor
