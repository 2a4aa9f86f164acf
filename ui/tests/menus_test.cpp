// Menu trees: the builders, the walkers over them, their stream form with
// its damaged forms, and the remembered defaults.
#include <gtest/gtest.h>

#include <string>

#include "core/cmdset.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/menus/menus.h"
#include "ui/tests/uitest.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using test::UiTest;

// Bytes of a stream, and a stream of bytes.
std::string Bytes(TStream& S) {
  std::string b(static_cast<std::size_t>(S.GetSize()), '\0');
  S.Seek(0);
  S.Read(b.data(), b.size());
  return b;
}

std::string Stored(const TMenu* M) {
  Local<TMemoryStream> s;
  StoreMenu(s, M);
  return Bytes(s);
}

std::string NameOf(const TMenuItem* P) { return P && P->Name ? std::string(P->Name->view()) : std::string(); }

using MenuTrees = UiTest;

TEST_F(MenuTrees, BuildersLeaveOutWhatTheyCannotMake) {
  TMenuItem* tail = NewMenuLine(nullptr);
  EXPECT_EQ(NewItem("", "F2", 0, 10, 0, tail), tail);
  EXPECT_EQ(NewItem("~S~ave", "F2", 0, 0, 0, tail), tail);
  // A submenu left out by an empty name goes with it (the leak check of the
  // sanitizers' build sees it).
  EXPECT_EQ(NewSubMenu("", 0, NewMenu(NewItem("~A~", "", 0, 10, 0, nullptr)), tail), tail);
  EXPECT_EQ(NewSubMenu("~S~ub", 0, nullptr, tail), tail);
  TMenu* m = NewMenu(tail);
  EXPECT_EQ(m->Default, tail);
  EXPECT_EQ(tail->Name, nullptr);
  DisposeMenu(m);
}

TEST_F(MenuTrees, AnItemIsDisabledWhenItsCommandIsNotAvailable) {
  CmdSetExclude(Framework.CommandSet, 700);
  DriverSettings.SystemAdvanced &= ~0x10u;  // the games are not offered
  struct Case {
    uint32_t Command;
    bool Disabled;
  };
  const Case cases[] = {{701, false}, {700, true}, {kNoCommand, true}, {17056, true}, {cmOK, false}};
  for (const Case& c : cases) {
    TMenu* m = NewMenu(NewItem("~X~", "", 0, c.Command, 0, nullptr));
    EXPECT_EQ(m->Items->Flags, c.Disabled ? mfCommand | mfDisabled : mfCommand) << c.Command;
    DisposeMenu(m);
  }
}

TEST_F(MenuTrees, DisposeKeepsASharedSubMenuAndForgetsTheLastSplitItem) {
  TMenu* shared = NewMenu(NewItem("~A~", "", 0, 10, 0, nullptr));
  TMenu* m = NewMenu(NewSubMenu("~O~wn", 0, NewMenu(NewItem("~B~", "", 0, 11, 0, nullptr)),
                                NewSubMenu("~S~hared", 0, shared, nullptr)));
  m->Items->Next->Flags |= mfSharedSubMenu;
  Framework.LastSplitItem = m->Items;
  DisposeMenu(m);
  EXPECT_EQ(Framework.LastSplitItem, nullptr);
  EXPECT_EQ(NameOf(shared->Items), "~A~");
  DisposeMenu(shared);
  DisposeMenu(nullptr);
}

TEST_F(MenuTrees, WalkersFindItemsByCommandAndByPosition) {
  // Top: a(1) [sub: b(2) [subsub: c(3)] d(1)] line e(4)
  TMenu* m = NewMenu(NewItem(
      "~a~", "", 0, 1, 0,
      NewSubMenu("~s~", 0,
                 NewMenu(NewItem("~b~", "", 0, 2, 0,
                                 NewSubMenu("~t~", 0, NewMenu(NewItem("~c~", "", 0, 3, 0, nullptr)),
                                            NewItem("~d~", "", 0, 1, 0, nullptr)))),
                 NewMenuLine(NewItem("~e~", "", 0, 4, 0, nullptr)))));
  struct Case {
    uint32_t Key;
    uint32_t Mode;
    const char* Found;
  };
  const Case cases[] = {
      {1, 0, "~a~"},          {3, 0, "~c~"},  {4, 0, "~e~"},          {9, 0, ""},
      {0, 0, ""},  // the separator has command 0
      {0, kFindByIndex, "~a~"}, {1, kFindByIndex, "~a~"}, {2, kFindByIndex, "~s~"}, {4, kFindByIndex, "~e~"},
      {5, kFindByIndex, ""},  {0xFFFFFFFF, kFindByIndex, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Key) + " mode " + std::to_string(c.Mode));
    TMenuItem* p = FindMenuItem(m, c.Key, c.Mode);
    if (c.Key == 0 && c.Mode == 0) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->Name, nullptr);
    } else {
      EXPECT_EQ(NameOf(p), c.Found);
    }
  }
  // By command, a submenu is searched before the item itself; the first
  // of two items with command 1 is the top one.
  EXPECT_EQ(NameOf(FindItemByCommand(1, m)), "~a~");
  EXPECT_EQ(NameOf(FindItemByCommand(3, m)), "~c~");
  EXPECT_EQ(FindItemByCommand(9, m), nullptr);
  EXPECT_EQ(MenuItemIndex(m->Items->Next->Next->Next, m), 4);
  EXPECT_EQ(MenuItemIndex(m->Items->Next->SubMenu->Items, m), 0);
  EXPECT_EQ(MenuItemIndex(m->Items, nullptr), 0);
  EXPECT_TRUE(IsSubMenuItem(m->Items->Next));
  EXPECT_FALSE(IsSubMenuItem(m->Items));
  EXPECT_FALSE(IsSubMenuItem(m->Items->Next->Next));
  EXPECT_EQ(FindMenuItem(nullptr, 1, 0), nullptr);
  DisposeMenu(m);
}

TEST_F(MenuTrees, CheckTextsComeFromTheLanguageFile) {
  TMenu* m = NewMenu(NewItem("~W~rap", "", 0, 10, 0, NewItem("~P~lain", "x", 0, 11, 0, nullptr)));
  m->Items->Flags |= mfCheckable | mfChecked;
  UpdateCheckText(m->Items);
  EXPECT_EQ(PStrValue(m->Items->Param), "T950");
  m->Items->Flags &= ~mfChecked;
  UpdateCheckText(m->Items);
  EXPECT_EQ(PStrValue(m->Items->Param), "T951");
  UpdateCheckText(m->Items->Next);  // not checkable: its text stays
  EXPECT_EQ(PStrValue(m->Items->Next->Param), "x");
  DisposeMenu(m);
}

// The stream form, byte for byte: an item and a separator.
TEST_F(MenuTrees, StoredFormOfAnItemAndASeparator) {
  TMenu* m = NewMenu(NewItem("~A~", "F1", 0x1E00, 300, 3, NewMenuLine(nullptr)));
  m->Items->HintCtx = 2;
  const std::string want =
      std::string("\xFF\x03~A~\x2C\x01\x00\x00\x10\x00\x1E\x00\x00\x02\x00\x03\x00\x02" "F1", 21) +
      std::string("\xFF\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 15) + std::string(1, '\0');
  EXPECT_EQ(Stored(m), want);
  DisposeMenu(m);
}

// A tree of every kind of item goes through storing and loading whole; a
// named item that is neither a command nor a submenu item keeps its text
// and the items after it.
TEST_F(MenuTrees, StreamRoundTripOfEveryKindOfItem) {
  TMenu* m = NewMenu(NewItem(
      "~O~pen", "F3", os::kbF3, 101, 7,
      NewSubMenu("~R~ecent", 8, NewMenu(NewItem("~1~", "", 0, 111, 0, NewItem("~2~", "", 0, 112, 0, nullptr))),
                 NewMenuLine(NewItem(
                     "~W~rap", "T951", 0, 103, 0,
                     NewSubMenu("~V~iew", 0, NewMenu(NewItem("~B~rief", "", 0, 301, 0, nullptr)),
                                NewItem("~P~lain", "p", 0, 105, 0, NewItem("~L~ast", "", 0, 106, 0, nullptr))))))));
  TMenuItem* recent = m->Items->Next;
  recent->Flags |= mfSplit;
  recent->HintCtx = 44;
  TMenuItem* wrap = recent->Next->Next;
  wrap->Flags |= mfCheckable;
  wrap->Next->Flags |= mfChoice | mfSharedSubMenu;
  TMenuItem* plain = wrap->Next->Next;
  plain->Flags = 0;  // named, neither 0x10 nor 0x20

  Local<TMemoryStream> s;
  StoreMenu(s, m);
  const std::string once = Bytes(s);
  s.Seek(0);
  TMenu* back = LoadMenu(s);
  EXPECT_EQ(s.Status, stOk);
  EXPECT_EQ(s.GetPos(), s.GetSize());
  // A loaded submenu is the item's own: never shared.
  TMenuItem* view = FindMenuItem(back, 5, kFindByIndex);
  EXPECT_EQ(view->Flags, mfSubMenu | mfChoice);
  view->Flags |= mfSharedSubMenu;
  EXPECT_EQ(Stored(back), once);
  view->Flags &= ~mfSharedSubMenu;
  EXPECT_EQ(back->Default, back->Items);
  EXPECT_EQ(back->Items->Next->SubMenu->Default, back->Items->Next->SubMenu->Items);
  EXPECT_EQ(NameOf(back->Items->Next->SubMenu->Items->Next), "~2~");
  EXPECT_EQ(back->Items->Next->Flags, mfSubMenu | mfSplit);
  EXPECT_EQ(back->Items->Next->HintCtx, 44);
  EXPECT_EQ(back->Items->Next->HelpCtx, 8);
  const TMenuItem* p = FindMenuItem(back, 6, kFindByIndex);
  EXPECT_EQ(PStrValue(p->Param), "p");
  EXPECT_EQ(NameOf(p->Next), "~L~ast");
  DisposeMenu(back);
  wrap->Next->Flags &= ~mfSharedSubMenu;  // its submenu goes with this tree after all
  DisposeMenu(m);
}

TEST_F(MenuTrees, DamagedStreamsLoadWhatWasThereWithAnError) {
  struct Case {
    const char* What;
    std::string Bytes;
    int32_t Items;  // in the top list
  };
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += std::string("\xFF\x01S\x00\x00\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00\x00", 16);
  const Case cases[] = {
      {"cut inside an item", std::string("\xFF\x03~A~\x05\x00", 7), 1},
      {"cut where the next marker should be", std::string("\xFF\x00", 2) + std::string(13, '\0'), 1},
      {"a marker that is neither 0xFF nor 0", std::string("\xFF\x00", 2) + std::string(13, '\0') + "\x07", 1},
      {"submenus nested a hundred thousand deep", deep, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Local<TMemoryStream> s;
    s.Write(c.Bytes.data(), c.Bytes.size());
    s.Seek(0);
    TMenu* m = LoadMenu(s);
    EXPECT_EQ(s.Status, stReadError);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MenuItemCount(m), c.Items);
    DisposeMenu(m);
  }
}

TEST_F(MenuTrees, DefaultsAreRememberedDepthFirstAndAPositionBeyondTheListKeepsTheFirst) {
  auto tree = [] {
    return NewMenu(NewItem(
        "~a~", "", 0, 1, 0,
        NewSubMenu("~s~", 0, NewMenu(NewItem("~b~", "", 0, 2, 0, NewItem("~c~", "", 0, 3, 0, nullptr))),
                   NewItem("~d~", "", 0, 4, 0, nullptr))));
  };
  TMenu* m = tree();
  m->Default = m->Items->Next->Next;
  TMenu* sub = m->Items->Next->SubMenu;
  sub->Default = sub->Items->Next;
  Local<TMemoryStream> s;
  StoreMenuDefaults(s, m);
  EXPECT_EQ(Bytes(s), std::string("\x03\x00\x00\x00\x02\x00\x00\x00", 8));
  TMenu* again = tree();
  s.Seek(0);
  LoadMenuDefaults(s, again);
  EXPECT_EQ(NameOf(again->Default), "~d~");
  EXPECT_EQ(NameOf(again->Items->Next->SubMenu->Default), "~c~");
  // A desktop file of another menu: numbers beyond the lists, or none.
  for (const std::string& stored : {std::string("\x07\x00\x00\x00\xFF\xFF\xFF\xFF", 8), std::string("\x02", 1)}) {
    Local<TMemoryStream> d;
    d.Write(stored.data(), stored.size());
    d.Seek(0);
    LoadMenuDefaults(d, again);
    EXPECT_EQ(again->Default, again->Items);
    EXPECT_EQ(again->Items->Next->SubMenu->Default, again->Items->Next->SubMenu->Items);
  }
  DisposeMenu(again);
  DisposeMenu(m);
}

}  // namespace
}  // namespace qor
