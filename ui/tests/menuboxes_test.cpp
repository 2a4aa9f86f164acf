// The menu views as they are sized, drawn and moved: the bar, the box with
// its frames, marks, counter and scroll indicator, the scrolling box cut to
// its space, the video-mode box's own keys and the pop-up's plain letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "ui/keys/keyconv.h"
#include "ui/menus/menuboxes.h"
#include "ui/tests/menukit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::PcKey;
using test::MenuTest;
using test::NameOf;

constexpr uint8_t kShift = os::kModShift, kCtrl = os::kModCtrl, kAlt = os::kModAlt;

// A menu of plain items with these names, commands 1, 2, ...; "-" is a
// separator.
TMenu* Items(const std::vector<std::string>& Names) {
  TMenuItem* list = nullptr;
  // The list is built from the last name to the first, because each new item is given the item
  // that follows it. The test runs before the decrement, so an empty vector makes no pass and the
  // unsigned index never wraps inside the loop. A separator uses up a number too: in {"~a~", "-",
  // "~b~"} the last item has command 3, not 2.
  for (std::size_t i = Names.size(); i-- > 0;)
    list = Names[i] == "-" ? NewMenuLine(list) : NewItem(Names[i], "", 0, static_cast<uint32_t>(i + 1), 0, list);
  return NewMenu(list);
}

// Boxes given to Show belong to the fixture: a test that uses it must free neither the box nor its
// menu, while one that runs its own box frees both itself, box first.
class MenuBoxes : public MenuTest {
 protected:
  void TearDown() override {
    // The views go before the menus, since a box still points at its menu while it is being freed.
    for (TView* v : Shown) FreeObject(v);
    for (TMenu* m : Menus) DisposeMenu(m);
    MenuTest::TearDown();
  }
  // A box on the application, drawn; freed with its menu at the end.
  template <class Box>
  Box* Show(Box* B) {
    Shown.push_back(Put(B));
    // The menu is noted here, while the box is alive, because TearDown disposes the menus after
    // the boxes that pointed to them are gone.
    Menus.push_back(B->Menu);
    return B;
  }
  std::vector<TView*> Shown;
  std::vector<TMenu*> Menus;
};

TEST_F(MenuBoxes, SizeFollowsTitleItemsTextsAndSubmenus) {
  struct Case {
    const char* What;
    const char* Title;
    // A maker instead of a menu, so that each menu exists only while its own case runs and the
    // table owns nothing.
    TMenu* (*Make)();
    TRect Bounds;
    TRect Want;
  };
  // The widths wanted here fit the length of the name without its tildes plus 6, plus 3 for a
  // submenu, with 10 as the least: "Submenu" gives 7 + 6 + 3 = 16. A key text adds its length and
  // 2: 14 + 7 + 8 = 29, so from column 5 to 34. The height is the number of lines plus 2. In the
  // last case a box of 10 by 4 is set against the corner (80, 25), hence (70, 21).
  const Case cases[] = {
      {"a title of six gives twelve", "Drives", [] { return Items({"~A~"}); }, TRect(0, 0, 80, 25),
       TRect(0, 0, 12, 3)},
      {"no title: at least ten", "", [] { return Items({"~A~"}); }, TRect(0, 0, 80, 25), TRect(0, 0, 10, 3)},
      {"a name with its key text",
       "", [] { return NewMenu(NewItem("~L~ong name here", "Ctrl+F5", 0, 9, 0, nullptr)); }, TRect(5, 2, 80, 25),
       TRect(5, 2, 34, 5)},
      {"a submenu item takes three more", "",
       [] { return NewMenu(NewSubMenu("~S~ubmenu", 0, Items({"~x~"}), nullptr)); }, TRect(0, 0, 80, 25),
       TRect(0, 0, 16, 3)},
      {"separators count in the height", "", [] { return Items({"~a~", "-", "~b~"}); }, TRect(0, 0, 80, 25),
       TRect(0, 0, 10, 5)},
      {"too little room: from the right and bottom edges", "", [] { return Items({"~a~", "~b~"}); },
       TRect(75, 22, 80, 25), TRect(70, 21, 80, 25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TMenu* m = c.Make();
    Local<TMenuBox> box(c.Bounds, m, nullptr, c.Title);
    EXPECT_EQ(box.GetBounds(), c.Want);
    box.Done(false);
    DisposeMenu(m);
  }
}

// A box of every kind of line, plain (a blank column outside the frame)
// and with compact frames (the frame on the outermost columns).
TEST_F(MenuBoxes, FramesItemsKeyTextsAndSubmenuMarks) {
  // With these options cleared the bottom and right edges are plain frame, which the expected
  // lines rely on; the counter test below sets some of them.
  UiSettings.InterfaceAdvOptions = 0;
  // Called once per case, because Show hands the menu to the fixture and two boxes sharing one
  // menu would have it disposed of twice.
  auto make = [] {
    TMenu* m = NewMenu(NewItem("~O~pen", "F3", 0, 1, 0,
                               NewSubMenu("~R~ecent", 0, Items({"~a~"}),
                                          NewMenuLine(NewSubMenu("~S~plit", 0, Items({"~b~"}), nullptr)))));
    // Open, Recent, the separator, then Split: the fourth item gets the flag, and its mark is
    // drawn as [►] instead of ►.
    m->Items->Next->Next->Next->Flags |= mfSplit;
    return m;
  };
  struct Case {
    const char* What;
    uint32_t Options;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {"plain", 0,
       {" ┌───────────┐ ", " │ Open   F3 │ ", " │ Recent  ► │ ", " ├───────────┤ ", " │ Split  [►]│ ",
        " └───────────┘ "}},
      {"compact", 0x4000,
       {"┌─────────────┐", "│ Open     F3 │", "│ Recent    ► │", "├─────────────┤", "│ Split    [►]│",
        "└─────────────┘"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Only the bit under test changes; the other interface options stay as they were.
    UiSettings.InterfaceOptions = (UiSettings.InterfaceOptions & ~0x4000u) | c.Options;
    auto* box = Show(new TMenuBox(TRect(10, 5, 80, 25), make(), nullptr));
    // "Recent" is the widest line: 6 + 6 + 3 for its submenu makes 15, in both frame styles. Four
    // lines and two borders make 6.
    ASSERT_EQ(box->Size, (TPoint{15, 6}));
    for (std::size_t i = 0; i < c.Lines.size(); ++i)
      EXPECT_EQ(Glyphs(10, 5 + static_cast<int>(i), 15), c.Lines[i]) << "line " << i;
  }
}

TEST_F(MenuBoxes, TheCounterCountsNamedItemsAndTheThumbFollows) {
  UiSettings.InterfaceAdvOptions = 0x02 | 0x08 | 0x10;
  auto* box = Show(new TMenuBox(TRect(10, 5, 80, 25),
                                Items({"~O~ne", "~T~wo", "-", "T~h~ree", "~F~our", "F~i~ve", "-", "~S~ix", "S~e~ven"}),
                                nullptr));
  ASSERT_EQ(box->Size, (TPoint{11, 11}));
  box->EntryItem = box->Menu->Items;
  // The index counts from 1 and includes separators, so 4 is "Three". The counter leaves
  // separators out: "Three" is the third named item, and nine lines less two separators are seven,
  // hence "3 / 7". The thumb goes by lines again and stands on the fourth row.
  box->Current = FindMenuItem(box->Menu, 4, kFindByIndex);
  // Current and EntryItem were set directly, not by keys, so the box has to be redrawn before the
  // screen is read.
  box->DrawView();
  EXPECT_EQ(Glyphs(10, 15, 11), " └ 3 / 7 ┘ ");
  EXPECT_EQ(GlyphColumn(19, 6, 9), "▒▒▒■▒▒▒▒▒");  // the thumb on the current item's row
  EXPECT_EQ(Glyphs(10, 6, 5), " │*On");        // the mark of the item the menu opened at
  // One item: the indicator shows the whole range.
  auto* one = Show(new TMenuBox(TRect(40, 5, 80, 25), Items({"~O~nly"}), nullptr));
  one->Current = one->Menu->Items;
  one->DrawView();
  EXPECT_EQ(Glyphs(40 + one->Size.X - 2, 6, 1), "▓");
}

TEST_F(MenuBoxes, AScrollingBoxIsCutToTheDesktopAndScrolls) {
  UiSettings.InterfaceAdvOptions = 0;  // no counter over the arrow
  std::vector<std::string> names;
  for (int i = 1; i <= 40; ++i) names.push_back("Item " + std::to_string(100 + i));
  TMenu* m = Items(names);
  TScrollMenuBox* box = TScrollMenuBox::InitAt(m, nullptr, "");
  // The desktop is 23 rows high, screen rows 1 to 23, which leaves 21 rows for items between the
  // borders.
  EXPECT_EQ(box->Size.Y, Desk->Size.Y);
  // The keys and the checks are queued and run in this order inside ExecView below. They hold box
  // by reference, so it must not be freed before that call returns.
  Then([&] {
    EXPECT_EQ(Glyphs(box->Origin.X + 4, 1, 3), "───");  // nothing above
    EXPECT_EQ(Glyphs(box->Origin.X + 4, 23, 3), " ▼ ");
  });
  Key(PcKey::PgDn);
  Then([&] {
    // PgDn moves by the 21 rows shown, from Item 101 to Item 122. The box scrolls only as far as
    // needed: one item is hidden above, so the rows show 102 to 122.
    EXPECT_EQ(NameOf(box->Current), "Item 122");
    EXPECT_EQ(box->TopItem, 1);
    EXPECT_EQ(Glyphs(box->Origin.X + 4, 1, 3), " ▲ ");
    EXPECT_EQ(Glyphs(box->Origin.X + 3, 2, 8), "Item 102");
  });
  Key(PcKey::End, kCtrl);  // the last row shown
  Then([&] { EXPECT_EQ(NameOf(box->Current), "Item 122"); });
  Key(PcKey::End);
  Then([&] {
    // TopItem is the number of items hidden above: 40 less the 21 shown is 19, so Item 120 is on
    // the first row and Item 140 on the last.
    EXPECT_EQ(box->TopItem, 19);
    EXPECT_EQ(Glyphs(box->Origin.X + 4, 23, 3), "───");
  });
  Key(PcKey::Enter);
  EXPECT_EQ(Desk->ExecView(box), 40u);
  FreeObject(box);
  DisposeMenu(m);
}

TEST_F(MenuBoxes, KeysMoveABoxWithinTheScreen) {
  struct Case {
    const char* What;
    TPoint At;
    std::vector<std::pair<PcKey, uint8_t>> Keys;
    TPoint Want;
  };
  // Each box is 10 by 4 on a screen of 80 by 25. A sideways step is cut at the edge: 60, 68, 76,
  // then 79. A step of four rows is taken whole or not at all: from 14 the box reaches 18 and
  // stays, since 22 + 4 is past 25, while from 13 it reaches 17 and then 21, which just fits.
  // Upwards, 3 becomes -1, and with the bottom then at 3 the next step is refused.
  const Case cases[] = {
      {"Shift+Right one column", {30, 5}, {{PcKey::Right, kShift}}, {31, 5}},
      {"Shift+Left and Shift+Up", {30, 5}, {{PcKey::Left, kShift}, {PcKey::Up, kShift}}, {29, 4}},
      {"Ctrl+Right by eight, then up to the last column", {60, 5}, {{PcKey::Right, kCtrl}, {PcKey::Right, kCtrl},
                                                                     {PcKey::Right, kCtrl}, {PcKey::Right, kCtrl}},
       {79, 5}},
      {"Ctrl+Down keeps four rows from its top to the screen's end", {30, 14},
       {{PcKey::Down, kCtrl}, {PcKey::Down, kCtrl}, {PcKey::Down, kCtrl}}, {30, 18}},
      {"Ctrl+Down to the last place that keeps four rows", {30, 13}, {{PcKey::Down, kCtrl}, {PcKey::Down, kCtrl}},
       {30, 21}},
      {"Ctrl+Up while the bottom is below row 4", {30, 3}, {{PcKey::Up, kCtrl}, {PcKey::Up, kCtrl}}, {30, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TMenu* m = Items({"~a~", "~b~"});
    auto* box = new TMenuBox(TRect(c.At.X, c.At.Y, 80, 25), m, nullptr);
    for (const auto& [k, mods] : c.Keys) Key(k, mods);
    // The moving keys leave the box running; Esc ends it with 0, so the origin can be read
    // afterwards.
    Key(PcKey::Esc);
    EXPECT_EQ(App->ExecView(box), 0u);
    EXPECT_EQ(box->Origin, c.Want);
    FreeObject(box);
    DisposeMenu(m);
  }
}

TEST_F(MenuBoxes, APressOnTheFrameDragsTheBox) {
  TMenu* m = Items({"~a~", "~b~"});
  auto* box = new TMenuBox(TRect(30, 5, 80, 25), m, nullptr);
  Press(30, 6);
  // The button is still held at the new cell, which makes this a drag. The box moves by the
  // distance from the press, 5 columns and 3 rows, so (30, 5) becomes (35, 8).
  Con.Mouse(Step(), 35, 9, os::kMouB1);
  Release(35, 9);
  Key(PcKey::Enter);  // the box still runs, at its new place
  EXPECT_EQ(App->ExecView(box), 1u);
  EXPECT_EQ(box->Origin, (TPoint{35, 8}));
  FreeObject(box);
  DisposeMenu(m);
}

TEST_F(MenuBoxes, TheVideoModeBoxHasItsOwnKeys) {
  struct Case {
    const char* What;
    std::vector<std::pair<PcKey, uint8_t>> Keys;
    uint32_t Result;
    std::vector<std::string> Names;
    uint8_t FirstFlags;
  };
  // The last character of a name is its mark. In the first case Ctrl+1 writes 1 over the 2 of the
  // second mode and blanks the first, so no mode has mark 2 afterwards. In the '-' case End comes
  // before each Ctrl+Del because that key moves on; three presses on the last mode set, clear and
  // set the mark.
  const Case cases[] = {
      {"Ctrl+1 moves mark 1 to a mode that had mark 2",
       {{PcKey::Down, 0}, {PcKey::D1, kCtrl}, {PcKey::F2, 0}}, 3064, {"80x25  ", "80x50 1", "94x30  "}, mfCommand},
      {"Ctrl+2 moves mark 2", {{PcKey::End, 0}, {PcKey::D2, kCtrl}, {PcKey::F3, 0}}, 3069,
       {"80x25 1", "80x50  ", "94x30 2"}, mfCommand},
      {"Del disables and moves down; a disabled mode takes no mark",
       {{PcKey::Delete, 0}, {PcKey::Up, 0}, {PcKey::D2, kCtrl}, {PcKey::F4, 0}}, 3072,
       {"80x25 1", "80x50 2", "94x30  "}, mfCommand | mfDisabled},
      {"Ins enables again", {{PcKey::Delete, 0}, {PcKey::Up, 0}, {PcKey::Insert, 0}, {PcKey::Esc, 0}}, 0,
       {"80x25 1", "80x50 2", "94x30  "}, mfCommand},
      {"Ctrl+Del marks a mode with '-' and back, then moves down",
       {{PcKey::End, 0}, {PcKey::Delete, kCtrl}, {PcKey::End, 0}, {PcKey::Delete, kCtrl}, {PcKey::End, 0},
        {PcKey::Delete, kCtrl}, {PcKey::Insert, kCtrl}},
       3068, {"80x25 1", "80x50 2", "94x30 -"}, mfCommand},
      {"Enter chooses", {{PcKey::Down, 0}, {PcKey::Enter, 0}}, 2, {"80x25 1", "80x50 2", "94x30  "}, mfCommand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TMenu* m = Items({"~8~0x25 1", "8~0~x50 2", "~9~4x30  "});
    auto* box = new TAltMenuBox(TRect(20, 5, 80, 25), m, nullptr);
    for (const auto& [k, mods] : c.Keys) Key(k, mods);
    EXPECT_EQ(App->ExecView(box), c.Result);
    // The box must have closed on the last key of the case: an earlier end would leave keys in the
    // script.
    EXPECT_TRUE(Con.ScriptDone());
    std::vector<std::string> names;
    // The names keep their tildes when a mark is changed, so these are stripped before comparing.
    for (TMenuItem* p = m->Items; p; p = p->Next) names.push_back(std::string(StripHotKeyMarks(NameOf(p)).view()));
    EXPECT_EQ(names, c.Names);
    EXPECT_EQ(m->Items->Flags, c.FirstFlags);
    FreeObject(box);
    DisposeMenu(m);
  }
}

TEST_F(MenuBoxes, APopupTakesPlainLettersAndSwallowsAltLetters) {
  auto* log = Put(new test::CommandLog);
  auto* popup = Show(new TMenuPopup(TRect(30, 5, 80, 25),
                                    NewMenu(NewItem("~C~opy", "", os::kbF2, 201, 0,
                                                    NewItem("~P~aste", "", 0, 202, 0, nullptr)))));
  // The pop-up is not run by ExecView here: it gets its keys as the selected view while the
  // application runs, so it must be selectable first.
  popup->Options |= ofSelectable;
  popup->Select();
  Key(PcKey::P);         // Paste
  Key(PcKey::C, kCtrl);  // Ctrl with the letter's key: Copy
  Key(PcKey::F2);        // the hot key: Copy
  Key(PcKey::X, kAlt);   // no item: swallowed
  RunApp();
  std::vector<uint32_t> commands;
  for (const auto& [c, info] : log->Seen) commands.push_back(c);
  // Four keys but three commands: Alt+X leaves no entry.
  EXPECT_EQ(commands, (std::vector<uint32_t>{202, 201, 201}));
}

TEST_F(MenuBoxes, TheBarDrawsTheItemsThatFit) {
  // An item takes its name and a blank on either side, starting at column 1: File has columns 1 to
  // 6 and View 7 to 12. Help would need 13 to 18, beyond the 14 columns of the bar, and is left
  // out.
  auto* bar = Put(new TMenuBar(TRect(0, 0, 14, 1), Items({"~F~ile", "-", "~V~iew", "~H~elp"})));
  EXPECT_EQ(Glyphs(0, 0, 14), "  File  View  ");
  TRect r;
  bar->GetItemRect(bar->Menu->Items->Next, r);
  EXPECT_TRUE(r.Empty());  // separators take no room
  bar->GetItemRect(bar->Menu->Items->Next->Next, r);
  EXPECT_EQ(r, TRect(7, 0, 13, 1));
}

}  // namespace
}  // namespace qor
