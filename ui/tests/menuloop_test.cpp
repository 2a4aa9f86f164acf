// The menu loop, driven by scripted keys and mouse on the headless console:
// split, choice and check items, the ways in and out of pull-downs, the
// mouse, hot letters and hot keys, and menus with nothing to choose.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/cmdset.h"
#include "platform/keycodes.h"
#include "ui/menus/menuboxes.h"
#include "ui/status/statusline.h"
#include "ui/tests/menukit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::PcKey;
using test::MenuTest;
using test::NameOf;

constexpr uint8_t kShift = os::kModShift, kAlt = os::kModAlt, kCtrl = os::kModCtrl;

// The bar of the loop's cases, on row 0:
//  " File " (1-6): Open F3 (101, help context 7), Recent (split: one 111, two 112), a line,
//                  Wrap (checkable, 103), Exit (104)
//  " View " (7-12): a choice of Brief (301), Full (302), Wide (303)
//  " Help " (13-18): About (401), Index F4 (402, disabled)
// File's pull-down lies at (0, 1)-(16, 8): Recent on row 3, Wrap on row 5.
TMenu* LoopTree() {
  // The command leaves the set before the tree is built, because NewItem decides mfDisabled from
  // the command set at that moment.
  CmdSetExclude(Framework.CommandSet, 402);
  TMenu* m = NewMenu(NewSubMenu(
      "~F~ile", 0,
      NewMenu(NewItem(
          "~O~pen", "F3", os::kbF3, 101, 7,
          NewSubMenu("~R~ecent", 0, NewMenu(NewItem("~1~ one", "", 0, 111, 0, NewItem("~2~ two", "", 0, 112, 0, nullptr))),
                     NewMenuLine(NewItem("~W~rap", "", 0, 103, 0, NewItem("E~x~it", "", 0, 104, 0, nullptr)))))),
      NewSubMenu("~V~iew", 0,
                 NewMenu(NewItem("~B~rief", "", 0, 301, 0,
                                 NewItem("~F~ull", "", 0, 302, 0, NewItem("~W~ide", "", 0, 303, 0, nullptr)))),
                 NewSubMenu("~H~elp", 0,
                            NewMenu(NewItem("~A~bout", "", 0, 401, 0, NewItem("~I~ndex", "F4", os::kbF4, 402, 0, nullptr))),
                            nullptr))));
  TMenuItem* file = m->Items;
  // The builders take no such flags, so they are set on the finished tree: the second item of
  // File's pull-down is Recent, and file->Next is View.
  file->SubMenu->Items->Next->Flags |= mfSplit;
  file->Next->Flags |= mfChoice;
  TMenuItem* wrap = FindItemByCommand(103, m);
  wrap->Flags |= mfCheckable;
  // Derives the item's Param from its flags; Wrap is still unchecked here, so it starts out with
  // T951.
  UpdateCheckText(wrap);
  return m;
}

// Plays tables of menu sessions, each on a fresh tree and bar, because a session can change
// defaults, checks and the last split item.
class MenuLoop : public MenuTest {
 protected:
  // Script queues input before the menu runs. Result is what ExecView must return, 0 for a menu
  // closed without a choice. Check may be null; otherwise it looks at the tree after the run.
  struct Case {
    const char* What;
    std::function<void()> Script;
    uint32_t Result;
    std::function<void(TMenu*)> Check;
  };
  // A script is queued in full before ExecView, which returns only when the menu has closed.
  // Whatever must be seen while it is open therefore goes through Then, timed between two inputs.
  void RunCases(std::initializer_list<Case> Cases) {
    for (const Case& c : Cases) {
      SCOPED_TRACE(c.What);
      Menu = LoopTree();
      Bar = Put(new TMenuBar(TRect(0, 0, 80, 1), Menu));
      Framework.MenuBar = Bar;
      c.Script();
      EXPECT_EQ(App->ExecView(Bar), c.Result);
      // Input left over would play into the next case, so a menu that closes too early is reported
      // here, under its own name.
      EXPECT_TRUE(Con.ScriptDone()) << "the menu closed before its input was used up";
      EXPECT_EQ(Bar->Current, nullptr);
      // Has to come before FreeObject: the bar frees its tree, and after that neither Menu nor Bar
      // may be used until the next round sets them.
      if (c.Check) c.Check(Menu);
      FreeObject(Bar);
      App->ClearQueue();
      // A later case expects nullptr here after choosing an ordinary item, so the value must not
      // carry over from one case to the next.
      Framework.LastSplitItem = nullptr;
    }
  }
  TMenuItem* Item(uint32_t Command) { return FindItemByCommand(Command, Menu); }
  // NewSubMenu takes no command to search for, so Recent is reached by its position, second in
  // File's pull-down.
  TMenuItem* Recent() { return Menu->Items->SubMenu->Items->Next; }

  TMenu* Menu = nullptr;
  TMenuBar* Bar = nullptr;
};

// All three kinds of item are checked by the command returned and by the state left in the tree:
// LastSplitItem, the submenu's Default, and the flags and Param of Wrap.
TEST_F(MenuLoop, SplitChoiceAndCheckItems) {
  RunCases({
      {"Enter on a split item gives its submenu's default without opening it",
       [&] {
         // Alt+F opens File with Open current and Down moves to Recent. Enter then returns 111,
         // since NewMenu makes the first item of a list its default.
         Key(PcKey::F, kAlt);
         Key(PcKey::Down);
         Key(PcKey::Enter);
       },
       111, [&](TMenu*) { EXPECT_EQ(Framework.LastSplitItem, Recent()); }},
      {"Shift+Enter opens it",
       [&] {
         Key(PcKey::F, kAlt);
         Key(PcKey::Down);
         Key(PcKey::Enter, kShift);
         Then([&] { EXPECT_EQ(NameOf(Running()->Current), "~1~ one"); });
         // From One down to Two, so the result is 112 and cannot be mistaken for the default, 111.
         Key(PcKey::Down);
         Key(PcKey::Enter);
       },
       112,
       [&](TMenu*) {
         EXPECT_EQ(Framework.LastSplitItem, Recent());
         // Chosen through a split item, its default stays.
         EXPECT_EQ(NameOf(Recent()->SubMenu->Default), "~1~ one");
       }},
      {"Right opens it",
       [&] {
         Key(PcKey::F, kAlt);
         Key(PcKey::Down);
         Key(PcKey::Right);
         Key(PcKey::Enter);
       },
       111, nullptr},
      {"a click on its name chooses the default",
       [&] {
         Key(PcKey::F, kAlt);
         // Row 3 is Recent, and column 4 falls on its name.
         ClickAt(4, 3);
       },
       111, nullptr},
      {"a click on its last five columns opens it",
       [&] {
         Key(PcKey::F, kAlt);
         // The same row as in the case before, but the pull-down covers columns 0 to 15 and column
         // 13 is close to its right edge.
         ClickAt(13, 3);
         Then([&] { EXPECT_EQ(NameOf(Running()->Current), "~1~ one"); });
         Key(PcKey::Down);
         Key(PcKey::Enter);
       },
       112, nullptr},
      {"Space in a choice submenu moves the mark, Enter chooses",
       [&] {
         Key(PcKey::V, kAlt);
         Key(PcKey::Down);
         // Down has made Full current. Space makes it the default and leaves the menu open, which
         // the check and the two keys after it rely on.
         Key(PcKey::Space);
         Then([&] {
           TMenuView* box = Running();
           EXPECT_EQ(NameOf(box->Menu->Default), "~F~ull");
           // Row 1 holds the upper frame line and row 2 Brief, so Full is on row 3; column 7 is
           // the left frame line.
           EXPECT_EQ(Glyphs(7, 3, 8), "│♦Full  ");  // the mark, drawn in the item's line
         });
         Key(PcKey::Down);
         Key(PcKey::Enter);
       },
       303, [&](TMenu*) { EXPECT_EQ(NameOf(Menu->Items->Next->SubMenu->Default), "~W~ide"); }},
      {"Ins and Del set and clear a check; choosing toggles it",
       [&] {
         Key(PcKey::F, kAlt);
         Key(PcKey::Down);
         // The second Down steps over the separator: Open, Recent, then Wrap.
         Key(PcKey::Down);
         Key(PcKey::Insert);
         Then([&] {
           EXPECT_EQ(PStrValue(Item(103)->Param), "T950");
           EXPECT_TRUE(Item(103)->Flags & mfChecked);
           EXPECT_EQ(NameOf(Running()->Current), "E~x~it");  // the box moved on
         });
         // Insert moved on to Exit, so Up returns to Wrap. Delete moves on in the same way, which
         // is why another Up comes before Enter.
         Key(PcKey::Up);
         Key(PcKey::Delete);
         Then([&] { EXPECT_EQ(PStrValue(Item(103)->Param), "T951"); });
         Key(PcKey::Up);
         Key(PcKey::Enter);
       },
       103,
       [&](TMenu*) {
         // Delete had cleared the check before Enter, so a set flag shows that choosing the item
         // toggled it.
         EXPECT_TRUE(Item(103)->Flags & mfChecked);
         EXPECT_EQ(PStrValue(Item(103)->Param), "T950");
         EXPECT_EQ(Framework.LastSplitItem, nullptr);
       }},
  });
}

TEST_F(MenuLoop, WaysInAndOut) {
  RunCases({
      {"the second Alt tap closes, the first opened",
       [&] {
         // This tap stands for the one that opened the menu and must leave it running. The check
         // between the taps still finds the bar in front; the second tap ends the run with 0.
         AltTap();
         Then([&] { EXPECT_EQ(App->First(), Bar); });  // the bar in front while its menu runs
         AltTap();
       },
       0, [&](TMenu*) { EXPECT_EQ(App->First(), Desk); }},
      {"the second command 3 closes",
       [&] {
         TEvent e;
         e.What = evCommand;
         e.Message.Command = cmMenu;
         // Both events are in the queue before the run starts. The first counts as the opening
         // command, and only the second closes the menu.
         App->PutEvent(e);
         App->PutEvent(e);
       },
       0, nullptr},
      {"Esc in a pull-down closes the whole menu",
       [&] {
         Key(PcKey::F, kAlt);
         Key(PcKey::Esc);
       },
       0, nullptr},
      {"Left in a pull-down opens the previous bar item's",
       [&] {
         Key(PcKey::V, kAlt);
         Key(PcKey::Left);
         Then([&] { EXPECT_EQ(NameOf(Running()->Current), "~O~pen"); });
         Key(PcKey::Enter);
       },
       101, nullptr},
      {"Left in a box opened from a box closes the inner box only",
       [&] {
         Key(PcKey::F, kAlt);
         Key(PcKey::Down);
         Key(PcKey::Right);
         // Recent's box closes but File's stays with Recent current, so Down steps over the
         // separator to Wrap and Enter returns 103.
         Key(PcKey::Left);
         Key(PcKey::Down);
         Key(PcKey::Enter);
       },
       103, nullptr},
      {"Alt+letter in a pull-down goes to the bar and opens its item",
       [&] {
         Key(PcKey::F, kAlt);
         Key(PcKey::H, kAlt);
         Key(PcKey::Enter);
       },
       401, nullptr},
      {"a plain letter chooses in the pull-down",
       [&] {
         Key(PcKey::F, kAlt);
         Key(PcKey::X);
       },
       104, nullptr},
      {"a hot key chooses from anywhere in the tree",
       [&] {
         Key(PcKey::V, kAlt);
         Key(PcKey::F3);
       },
       101, nullptr},
      {"a disabled hot key does nothing",
       [&] {
         // F4 belongs to Index, whose command 402 is disabled. Had the key closed the menu, Esc
         // would be left in the script and ScriptDone would fail.
         Key(PcKey::F4);
         Key(PcKey::Esc);
       },
       0, nullptr},
      {"the help context is the current item's, else the outermost view's",
       [&] {
         // Open has help context 7 of its own. Recent has 0, so the question passes to the bar and
         // gives 99.
         Bar->HelpCtx = 99;
         Key(PcKey::F, kAlt);
         Then([&] { EXPECT_EQ(Running()->GetHelpCtx(), 7); });
         Key(PcKey::Down);
         Then([&] { EXPECT_EQ(Running()->GetHelpCtx(), 99); });
         Key(PcKey::Esc);
       },
       0, nullptr},
      {"Backspace returns to the item the menu opened at",
       [&] {
         // End goes to Help and Backspace back to File, where Down opens the pull-down and Enter
         // takes Open. Without the way back the result would be 401, from About.
         Key(PcKey::End);
         Key(PcKey::Backspace);
         Key(PcKey::Down);
         Key(PcKey::Enter);
       },
       101, nullptr},
      {"a click on a bar item opens it, the release over it keeps it open",
       [&] {
         ClickAt(9, 0);
         Then([&] { EXPECT_EQ(NameOf(Running()->Current), "~B~rief"); });
         Key(PcKey::Enter);
       },
       301, nullptr},
      {"the wheel steps through a pull-down",
       [&] {
         Key(PcKey::F, kAlt);
         // The pointer rests on the separator's row while the wheel moves the current item: Open
         // to Recent, on to Wrap, and back to Recent, whose default is 111.
         Con.Mouse(Step(), 5, 4, os::kMouWheelFwd);
         Con.Mouse(Step(), 5, 4, os::kMouWheelFwd);
         Con.Mouse(Step(), 5, 4, os::kMouWheelBack);
         Key(PcKey::Enter);
       },
       111, nullptr},
      // Last: its release is not the menu's any more.
      {"a press outside the menus closes them",
       [&] {
         Key(PcKey::F, kAlt);
         Press(60, 15);
       },
       0, nullptr},
  });
}

// A release just after the press that opened a menu with IgnoreMouseUp is
// not a choice; the next one is.
TEST_F(MenuLoop, TheReleaseAfterTheOpeningPressIsIgnored) {
  TMenu* m = NewMenu(NewItem("~C~opy", "", 0, 201, 0, NewItem("~P~aste", "", 0, 202, 0, nullptr)));
  // This press is taken by NextPress before the popup exists, so the first mouse event the popup
  // gets is the release.
  Press(32, 7);
  Release(32, 7);
  Key(PcKey::Down);
  ClickAt(32, 7);
  (void)NextPress();
  auto* popup = new TMenuPopup(TRect(30, 5, 60, 20), m);
  popup->IgnoreMouseUp = 1;
  EXPECT_EQ(App->ExecView(popup), 202u);  // Paste lies on row 7
  // Both releases are at the same place, so 202 alone would not tell which one chose. Only a
  // used-up script shows that the first was passed over.
  EXPECT_TRUE(Con.ScriptDone());
  FreeObject(popup);
  DisposeMenu(m);
}

// Here the bar is not executed by the test but sits in the running application, so the events
// around a menu session can be seen in their order.
TEST_F(MenuLoop, TheBarRunsOnAltLettersAndPutsTheCommandChosen) {
  auto* log = Put(new test::CommandLog);
  Menu = LoopTree();
  Bar = Put(new TMenuBar(TRect(0, 0, 80, 1), Menu));
  Key(PcKey::V, kAlt);
  Key(PcKey::Down);
  Key(PcKey::Enter);
  Key(PcKey::F3);  // a hot key while no menu runs becomes its command
  Key(PcKey::F4);  // a disabled one stays a key
  RunApp();
  ASSERT_EQ(log->Seen.size(), 4u);
  EXPECT_EQ(log->Seen[0].first, cmMenuBarOpened);
  EXPECT_EQ(log->Seen[0].second, Bar);
  // The bar reports that it has closed before the chosen command arrives, so whoever handles 302
  // no longer finds the menu open.
  EXPECT_EQ(log->Seen[1].first, cmMenuBarClosed);
  EXPECT_EQ(log->Seen[2], (std::pair<uint32_t, void*>{302, nullptr}));
  EXPECT_EQ(log->Seen[3], (std::pair<uint32_t, void*>{101, nullptr}));
}

// The application offers every key to the status line first: its key for
// command 3 opens the bar, and the second one closes it again.
TEST_F(MenuLoop, AStatusLineKeyOpensAndClosesTheBar) {
  auto* log = Put(new test::CommandLog);
  Menu = LoopTree();
  Bar = Put(new TMenuBar(TRect(0, 0, 80, 1), Menu));
  Framework.MenuBar = Bar;
  Framework.StatusLine = Put(new TStatusLine(TRect(0, 24, 80, 25),
                                             NewStatusDef(0, 0xFFFF, NewStatusKey("~F10~ Menu", os::kbF10, cmMenu, nullptr),
                                                          nullptr)));
  Key(PcKey::F10);
  // The key runs the bar itself without opening a pull-down, so the bar is the top modal view.
  Then([&] { EXPECT_EQ(Running(), Bar); });
  Key(PcKey::F10);
  RunApp();
  std::vector<uint32_t> commands;
  for (const auto& [c, info] : log->Seen) commands.push_back(c);
  // The command of F10 does not show up in the log: both times it is used up in opening or closing
  // the bar.
  EXPECT_EQ(commands, (std::vector<uint32_t>{cmMenuBarOpened, cmMenuBarClosed}));
}

TEST_F(MenuLoop, Broadcast52GreysEveryItemOfACommandInTheWholeTree) {
  TMenu* m = NewMenu(NewItem(
      "~C~lose", "", 0, 600, 0,
      NewSubMenu("~M~ore", 0, NewMenu(NewSubMenu("~D~eep", 0, NewMenu(NewItem("C~l~ose", "", 0, 600, 0, nullptr)),
                                                 NewItem("~K~eep", "", 0, 601, 0, nullptr))),
                 nullptr)));
  Put(new TMenuBar(TRect(0, 0, 80, 1), m));
  // The path is More, Deep, then the second Close, two levels below the bar.
  TMenuItem* deep = m->Items->Next->SubMenu->Items->SubMenu->Items;
  // The tree was built while 600 was available, so no item starts out disabled for it; the flags
  // below come from the broadcast.
  CmdSetExclude(Framework.CommandSet, 600);
  Message(App, evBroadcast, cmCommandSetChanged, nullptr);
  EXPECT_TRUE(m->Items->Flags & mfDisabled);
  EXPECT_TRUE(deep->Flags & mfDisabled);
  EXPECT_FALSE(FindItemByCommand(601, m)->Flags & mfDisabled);
  // Drawn in the disabled colour (the identity palette: attribute 3).
  EXPECT_EQ(Con.AttrAt(3, 0), 3);
  CmdSetInclude(Framework.CommandSet, 600);
  Message(App, evBroadcast, cmCommandSetChanged, nullptr);
  EXPECT_FALSE(deep->Flags & mfDisabled);
  EXPECT_EQ(Con.AttrAt(3, 0), 2);
}

// Menus with nothing to choose answer 0 to every key, whatever the kind;
// no walk over them goes round for ever.
TEST_F(MenuLoop, MenusWithoutNamedItemsAnswerNothing) {
  // Esc is missing because it ends the run; it is sent last.
  const PcKey keys[] = {PcKey::Down, PcKey::Up,   PcKey::End,  PcKey::Home, PcKey::PgDn, PcKey::PgUp,
                        PcKey::Tab,  PcKey::Left, PcKey::Right, PcKey::A,   PcKey::Space, PcKey::Enter,
                        PcKey::Backspace};
  for (bool separators : {false, true}) {
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(std::string(separators ? "separators" : "empty") + " kind " + std::to_string(kind));
      TMenu* m = NewMenu(separators ? NewMenuLine(NewMenuLine(nullptr)) : nullptr);
      TMenuView* v = kind == 0   ? static_cast<TMenuView*>(new TMenuBar(TRect(0, 0, 80, 1), m))
                     : kind == 1 ? static_cast<TMenuView*>(new TMenuBox(TRect(10, 5, 40, 20), m, nullptr))
                                 : new TScrollMenuBox(TRect(10, 5, 40, 20), m, nullptr);
      for (PcKey k : keys) Key(k);
      Key(PcKey::End, kCtrl);
      Key(PcKey::Home, kCtrl);
      Con.Mouse(Step(), 12, 6, os::kMouWheelFwd);
      Key(PcKey::Esc);
      EXPECT_EQ(App->ExecView(v), 0u);
      // Esc is the last input, so a used-up script means that none of the keys before it closed
      // the menu.
      EXPECT_TRUE(Con.ScriptDone());
      FreeObject(v);  // the bar frees its menu, the creator a box's
      if (kind != 0) DisposeMenu(m);
    }
  }
}

TEST_F(MenuLoop, TwoItemsOfOneHotLetterGetDistinctOnes) {
  UiSettings.InterfaceOptions |= 0x4000000;
  TMenu* m = NewMenu(NewItem("~S~ave", "", 0, 10, 0, NewItem("~S~ort", "", 0, 12, 0, NewItem("Quit", "", 0, 13, 0, nullptr))));
  auto* box = new TMenuBox(TRect(10, 5, 40, 20), m, nullptr);
  // Save keeps S. Sort finds it taken and moves on to its next letter, O, and Quit, which came
  // without a mark, gets Q. The names in the tree itself are rewritten, so they can be read after
  // the run.
  Key(PcKey::O);  // the letter Sort was given
  EXPECT_EQ(App->ExecView(box), 12u);
  EXPECT_EQ(NameOf(m->Items), "~S~ave");
  EXPECT_EQ(NameOf(m->Items->Next), "S~o~rt");
  EXPECT_EQ(NameOf(m->Items->Next->Next), "~Q~uit");
  FreeObject(box);
  DisposeMenu(m);
}

TEST_F(MenuLoop, CtrlInsPutsTheItemNameOnTheClipboard) {
  TMenu* m = NewMenu(NewItem("Se~l~ect all", "", 0, 10, 0, nullptr));
  auto* box = new TMenuBox(TRect(10, 5, 40, 20), m, nullptr);
  Key(PcKey::Insert, kCtrl);
  // Copying leaves the menu open, so it takes Esc to end the run, with 0. The copied text has lost
  // the marks of the hot letter.
  Key(PcKey::Esc);
  EXPECT_EQ(App->ExecView(box), 0u);
  EXPECT_EQ(App->Clipboard, std::vector<std::string>{"Select all"});
  FreeObject(box);
  DisposeMenu(m);
}

}  // namespace
}  // namespace qor
