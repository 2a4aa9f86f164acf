/*
 * Builds, searches, stores and frees menu trees, and runs the modal loop that lets the user choose
 * from them. HandleEvent puts the triggering event back and has the owner execute the view;
 * Execute calls RunMenu, which reads that event again as its first. For a submenu RunMenu executes
 * a new box whose ParentMenu is this view, so open menus are nested calls, and a chosen command
 * travels outwards as their results. Events a submenu cannot use are put back for the menu outside
 * it. Current is set while a menu runs; Default remembers the place between runs.
 */
#include "ui/menus/menus.h"

#include <vector>

#include "core/runerror.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/keys/keyconv.h"
#include "ui/menus/menuboxes.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/views/hotkeys.h"

namespace qor {

namespace {

// The stream form's item marker and list end.
constexpr uint8_t kItemFollows = 0xFF;
constexpr uint8_t kListEnd = 0;

// The menus map their colours 1-6 to the owner's entries 2-7, or 57-62.
constexpr std::string_view kMenuPalette{"\x02\x03\x04\x05\x06\x07", 6};
constexpr std::string_view kAltMenuPalette{"\x39\x3A\x3B\x3C\x3D\x3E", 6};

bool Named(const TMenuItem* P) { return P && P->Name; }
bool Enabled(const TMenuItem* P) { return !(P->Flags & mfDisabled); }

}  // namespace

// ---------------------------------------------------------------- records

TMenuItem* NewItem(std::string_view Name, std::string_view Param, uint32_t KeyCode, uint32_t Command,
                   uint16_t AHelpCtx, TMenuItem* Next) {
  if (Name.empty() || Command == 0) return Next;
  auto* p = new TMenuItem;
  p->Next = Next;
  p->Name = NewStr(Name);
  p->Param = NewStr(Param);
  p->Command = Command;
  p->KeyCode = KeyCode;
  p->HelpCtx = AHelpCtx;
  p->Flags = mfCommand;
  // The same test as in RecalcDisabled, which keeps the flag up to date later.
  if (Command == kNoCommand || !CommandAvailable(Command)) p->Flags |= mfDisabled;
  return p;
}

TMenuItem* NewSubMenu(std::string_view Name, uint16_t AHelpCtx, TMenu* ASubMenu, TMenuItem* Next) {
  if (Name.empty() || !ASubMenu) {
    // The call takes over the submenu, so it is freed here when no item is made to hold it.
    DisposeMenu(ASubMenu);
    return Next;
  }
  auto* p = new TMenuItem;
  p->Next = Next;
  p->Name = NewStr(Name);
  p->HelpCtx = AHelpCtx;
  p->Flags = mfSubMenu;
  p->SubMenu = ASubMenu;
  return p;
}

TMenuItem* NewMenuLine(TMenuItem* Next) {
  auto* p = new TMenuItem;
  p->Next = Next;
  return p;
}

TMenu* NewMenu(TMenuItem* Items) {
  auto* m = new TMenu;
  m->Items = m->Default = Items;
  return m;
}

void DisposeMenu(TMenu* Menu) {
  if (!Menu) return;
  for (TMenuItem* p = Menu->Items; p;) {
    TMenuItem* next = p->Next;
    if (p->Name) {
      DisposeStr(p->Name);
      DisposeStr(p->Param);
      // A shared submenu has another holder, so freeing it here would leave that one with a dead
      // pointer.
      if (!(p->Flags & mfSharedSubMenu)) DisposeMenu(p->SubMenu);
    }
    if (Framework.LastSplitItem == p) Framework.LastSplitItem = nullptr;
    delete p;
    p = next;
  }
  delete Menu;
}

int32_t MenuItemCount(const TMenu* Menu) {
  int32_t n = 0;
  for (const TMenuItem* p = Menu ? Menu->Items : nullptr; p; p = p->Next) ++n;
  return n;
}

TMenuItem* MenuItemAt(const TMenu* Menu, int32_t Index) {
  TMenuItem* p = Menu && Index >= 0 ? Menu->Items : nullptr;
  for (; p && Index > 0; --Index) p = p->Next;
  return p;
}

TMenuItem* FindMenuItem(TMenu* Menu, uint32_t Key, uint32_t Mode) {
  if (!Menu) return nullptr;
  // Key counts from 1 here, as MenuItemIndex does: 5 finds index 4, and 0 is taken as the first
  // item.
  if (Mode & kFindByIndex) return MenuItemAt(Menu, Key <= 1 ? 0 : static_cast<int32_t>(std::min<uint32_t>(Key - 1, INT32_MAX)));
  for (TMenuItem* p = Menu->Items; p; p = p->Next) {
    // A submenu is searched, but the command of the item that opens it is not compared, unlike in
    // FindItemByCommand.
    if (IsSubMenuItem(p) && p->SubMenu) {
      if (TMenuItem* q = FindMenuItem(p->SubMenu, Key, Mode)) return q;
    } else if (p->Command == Key) {
      return p;
    }
  }
  return nullptr;
}

TMenuItem* FindItemByCommand(uint32_t Command, TMenu* Menu) {
  for (TMenuItem* p = Menu ? Menu->Items : nullptr; p; p = p->Next) {
    if (IsSubMenuItem(p))
      if (TMenuItem* q = FindItemByCommand(Command, p->SubMenu)) return q;
    // Compared after the search below it, so an inner item wins over the submenu item that leads
    // to it.
    if (p->Command == Command) return p;
  }
  return nullptr;
}

int32_t MenuItemIndex(const TMenuItem* Item, const TMenu* Menu) {
  int32_t i = 1;
  for (const TMenuItem* p = Menu ? Menu->Items : nullptr; p; p = p->Next, ++i)
    if (p == Item) return i;
  return 0;
}

bool IsSubMenuItem(const TMenuItem* Item) { return Named(Item) && (Item->Flags & mfSubMenu); }

void StoreMenuDefaults(TStream& S, TMenu* Menu) {
  if (!Menu) return;
  // One number per menu, outer before inner, with nothing to tell the menus apart:
  // LoadMenuDefaults must walk a tree of the same shape. 0 stands for no default and is read back
  // as the first item.
  S.WriteNum<int32_t>(MenuItemIndex(Menu->Default, Menu));
  for (TMenuItem* p = Menu->Items; p; p = p->Next)
    if (IsSubMenuItem(p)) StoreMenuDefaults(S, p->SubMenu);
}

void LoadMenuDefaults(TStream& S, TMenu* Menu) {
  if (!Menu) return;
  const auto n = S.ReadNum<uint32_t>();
  TMenuItem* p = S.Status == stOk ? FindMenuItem(Menu, n, kFindByIndex) : nullptr;
  Menu->Default = p ? p : Menu->Items;
  for (TMenuItem* q = Menu->Items; q; q = q->Next)
    if (IsSubMenuItem(q)) LoadMenuDefaults(S, q->SubMenu);
}

void SetItemParam(TMenuItem* Item, std::string_view S) {
  // S must not be a view of the old parameter, which is freed before the copy is made.
  DisposeStr(Item->Param);
  Item->Param = NewStr(S);
}

void UpdateCheckText(TMenuItem* Item) {
  if (Item && (Item->Flags & mfCheckable)) SetItemParam(Item, GetString((Item->Flags & mfChecked) ? 950 : 951));
}

// ---------------------------------------------------------------- stream form

void StoreMenu(TStream& S, const TMenu* Menu) {
  for (const TMenuItem* p = Menu ? Menu->Items : nullptr; p; p = p->Next) {
    S.WriteNum(kItemFollows);
    S.WriteStr(p->Name);
    S.WriteNum(p->Command);
    S.WriteNum(p->Flags);
    S.WriteNum(p->KeyCode);
    S.WriteNum(p->HintCtx);
    S.WriteNum(p->HelpCtx);
    // A separator ends here in the stream. LoadItems stops at the same place, and the two must
    // keep the same order and width of fields.
    if (!p->Name) continue;
    if (p->Flags & mfSubMenu) StoreMenu(S, p->SubMenu);
    else S.WriteStr(p->Param);
  }
  S.WriteNum(kListEnd);
}

namespace {

TMenu* LoadItems(TStream& S, int32_t Depth) {
  auto* m = new TMenu;
  // The limit ends the recursion on a damaged stream; an empty menu is still answered, so the tree
  // stays whole for DisposeMenu.
  if (Depth > kMaxObjectNesting) {
    S.Error(stReadError, 0);
    return m;
  }
  TMenuItem** tail = &m->Items;
  while (S.Status == stOk) {
    const auto marker = S.ReadNum<uint8_t>();
    if (S.Status != stOk || marker == kListEnd) break;
    if (marker != kItemFollows) {
      S.Error(stReadError, 0);
      break;
    }
    // The item is linked in before its fields are read, so a read that fails midway leaves it in
    // the tree, to be freed with the rest.
    auto* p = new TMenuItem;
    *tail = p;
    tail = &p->Next;
    p->Name = S.ReadStr();
    p->Command = S.ReadNum<uint32_t>();
    // A loaded submenu is the item's own copy: it is never shared.
    p->Flags = S.ReadNum<uint8_t>() & ~mfSharedSubMenu;
    p->KeyCode = S.ReadNum<uint32_t>();
    p->HintCtx = S.ReadNum<uint16_t>();
    p->HelpCtx = S.ReadNum<uint16_t>();
    if (!p->Name) continue;
    if (p->Flags & mfSubMenu) p->SubMenu = LoadItems(S, Depth + 1);
    else p->Param = S.ReadStr();
  }
  m->Default = m->Items;
  return m;
}

}  // namespace

TMenu* LoadMenu(TStream& S) { return LoadItems(S, 0); }

// ---------------------------------------------------------------- the view

TMenuView::TMenuView(const TRect& Bounds) : TView(Bounds) {
  EventMask |= evBroadcast;
  GrowMode |= gfAnimated;
}

TMenuView::TMenuView(LoadTag) : TView(kLoadTag) {}

void TMenuView::Load(TStream& S) {
  TView::Load(S);
  Menu = LoadMenu(S);
}

void TMenuView::Store(TStream& S) {
  TView::Store(S);
  StoreMenu(S, Menu);
}

uint16_t TMenuView::GetHelpCtx() {
  TMenuView* outer = this;
  // The innermost current item with a help context wins; without one the outermost view's own
  // counts.
  for (TMenuView* v = this; v; v = v->ParentMenu) {
    if (v->Current && v->Current->HelpCtx) return v->Current->HelpCtx;
    outer = v;
  }
  return outer->HelpCtx;
}

TPalette TMenuView::GetPalette() { return AltPalette ? kAltMenuPalette : kMenuPalette; }

uint16_t TMenuView::GetHintCtx() { return Current && Current->HintCtx ? Current->HintCtx : HintCtx; }

void TMenuView::GetItemRect(TMenuItem*, TRect&) { Abstract(); }

TMenuView* TMenuView::NewSubView(const TRect& Bounds, TMenu* AMenu, TMenuView* AParentMenu) {
  // RunMenu calls this on the top menu, so that view decides the kind and the palette of the boxes
  // at every depth.
  auto* box = new TScrollMenuBox(Bounds, AMenu, AParentMenu, {});
  box->AltPalette = AltPalette;
  return box;
}

bool TMenuView::OpensOnRight() { return false; }
bool TMenuView::KeepsLeft() { return false; }
void TMenuView::PageJump(bool) {}

TMenuItem* TMenuView::FindItem(char Ch) {
  // A 0 finds nothing, so the result of AltCodeToChar can be passed in unchecked.
  if (Ch == 0 || !Menu) return nullptr;
  const char up = UpCaseChar(Ch);
  for (TMenuItem* p = Menu->Items; p; p = p->Next) {
    if (!Named(p) || !Enabled(p)) continue;
    const std::string_view name = p->Name->view();
    const std::size_t mark = name.find('~');
    // The letter after the first '~' counts: 'f' finds "~F~ile". A '~' at the very end marks
    // nothing.
    if (mark != std::string_view::npos && mark + 1 < name.size() && UpCaseChar(name[mark + 1]) == up) return p;
  }
  return nullptr;
}

namespace {

TMenuItem* FindHotKey(TMenu* Menu, uint32_t KeyCode) {
  for (TMenuItem* p = Menu ? Menu->Items : nullptr; p; p = p->Next) {
    if (!Named(p)) continue;
    if (IsSubMenuItem(p)) {
      // The disabled flag of the submenu item itself is not looked at: the hot keys below it are
      // still found.
      if (TMenuItem* q = FindHotKey(p->SubMenu, KeyCode)) return q;
    } else if (Enabled(p) && p->KeyCode == KeyCode) {
      return p;
    }
  }
  return nullptr;
}

}  // namespace

// A KeyCode of 0 would match an item that has no hot key.
TMenuItem* TMenuView::HotKey(uint32_t KeyCode) { return KeyCode ? FindHotKey(Menu, KeyCode) : nullptr; }

TMenuView* TMenuView::TopMenu() {
  TMenuView* p = this;
  while (p->ParentMenu) p = p->ParentMenu;
  return p;
}

// ---------------------------------------------------------------- the loop's steps

bool TMenuView::MouseInOwner(TPoint Where) {
  // The bar's item that opened this box counts as part of it, so a press there does not close the
  // box.
  if (!ParentMenu || !ParentMenu->IsBar() || !ParentMenu->Current) return false;
  TPoint p;
  ParentMenu->MakeLocal(Where, p);
  TRect r;
  ParentMenu->GetItemRect(ParentMenu->Current, r);
  return r.Contains(p);
}

bool TMenuView::MouseInMenus(TPoint Where) {
  for (TMenuView* p = ParentMenu; p; p = p->ParentMenu)
    if (p->MouseInView(Where)) return true;
  return false;
}

void TMenuView::TrackMouse(TPoint Where, bool& MouseActive) {
  TPoint p;
  MakeLocal(Where, p);
  // Away from the items nothing is current. MouseActive is set but not cleared here: it tells
  // RunMenu that the pointer has once been on an item.
  Current = nullptr;
  for (TMenuItem* q = Menu->Items; q; q = q->Next) {
    TRect r;
    GetItemRect(q, r);
    if (r.Contains(p)) {
      Current = q;
      MouseActive = true;
      return;
    }
  }
}

// Every walk over the list stops after one full round, so a menu without
// a named item (empty, or separators alone) cannot keep it going.
void TMenuView::TrackKey(bool Forward) {
  if (!Menu->Items) return;
  if (!Current) {
    Current = Menu->Items;
    return;
  }
  const int32_t n = MenuItemCount(Menu);
  TMenuItem* p = Current;
  for (int32_t i = 0; i < n; ++i) {
    if (Forward) {
      p = p->Next ? p->Next : Menu->Items;
    } else {
      TMenuItem* q = Menu->Items;
      // The list has no back links, so the item before p is found from the head, and before the
      // first comes the last. With A, a separator and B, going back from B passes the separator
      // and ends on A; from A it ends on B.
      if (q == p) {
        while (q->Next) q = q->Next;
      } else {
        while (q->Next != p) q = q->Next;
      }
      p = q;
    }
    if (p->Name) {
      Current = p;
      return;
    }
  }
}

namespace {

TMenuItem* LastNamed(const TMenu* M) {
  TMenuItem* last = nullptr;
  for (TMenuItem* p = M->Items; p; p = p->Next)
    if (p->Name) last = p;
  return last;
}

}  // namespace

void TMenuView::PageKey(bool Down) {
  if (!Menu->Items) return;
  // The rows between the frame lines. Separators count as steps: in a box of 12 rows the key moves
  // 10 items, from index 3 to 13.
  const int32_t page = Size.Y - 2;
  if (!Down) {
    for (int32_t i = 0; i < page && Current && Current != Menu->Items; ++i) {
      TMenuItem* q = Menu->Items;
      while (q->Next != Current) q = q->Next;
      Current = q;
    }
    if (!Current) Current = Menu->Items;
    for (TMenuItem* p = Current; p; p = p->Next)
      if (p->Name) {
        Current = p;
        return;
      }
    return;
  }
  if (!Current) Current = Menu->Items;
  for (int32_t i = 0; i < page; ++i) {
    if (!Current->Next) {
      Current = LastNamed(Menu);
      break;
    }
    Current = Current->Next;
  }
  while (Current && !Current->Name) Current = Current->Next;
  if (!Current) Current = LastNamed(Menu);
}

void TMenuView::AllocateHotLetters() {
  THotKeyAllocator a;
  std::vector<String> names;
  for (TMenuItem* p = Menu->Items; p; p = p->Next) {
    if (!p->Name) continue;
    names.push_back(PStrValue(p->Name));
    // The names are registered before AutoAssign gets the first one; i then follows them in the
    // same order, as both loops skip separators.
    a.Register(names.back());
  }
  std::size_t i = 0;
  for (TMenuItem* p = Menu->Items; p; p = p->Next) {
    if (!p->Name) continue;
    String& s = names[i++];
    a.AutoAssign(s);
    if (s.view() != p->Name->view()) {
      DisposeStr(p->Name);
      p->Name = NewStr(s);
    }
  }
}

// ---------------------------------------------------------------- the loop

uint32_t TMenuView::Execute() { return RunMenu(false); }

// Each round reads an event, turns it into an action, then opens the current submenu or takes the
// current command in one common place. autoSelect makes a bar open the pull-down of whatever item
// becomes current; byEnter tells running a split item's default from opening its submenu. The
// AltKeys branches belong to TAltMenuBox and stand before the general ones for the same key, an
// order that has to be kept.
uint32_t TMenuView::RunMenu(bool AltKeys) {
  enum { DoNothing, DoSelect, DoReturn } action;
  bool autoSelect = false, mouseActive = false, menuKeySeen = false, byEnter = false;
  uint32_t result = 0;
  TMenuItem* itemShown = nullptr;
  TEvent e;
  if (!Menu) return 0;
  // The check for a menu comes first, so this message is paired with the closing one at the end.
  if (IsBar()) Message(Owner, evCommand, cmMenuBarOpened, this);
  Current = EntryItem = Menu->Default;
  if (UiSettings.InterfaceOptions & 0x4000000) AllocateHotLetters();
  const bool parentIsBar = ParentMenu && ParentMenu->IsBar();
  // The second Alt tap, or command cmMenu, closes; the first is the one
  // that opened the menu.
  auto menuKey = [&] {
    if (!menuKeySeen) {
      menuKeySeen = true;
      ClearEvent(e);
      return;
    }
    action = DoReturn;
    // Under a bar the event is kept and put back at the end, so the bar gets it too.
    if (!parentIsBar) ClearEvent(e);
  };
  auto select = [&](bool ByEnter) {
    action = DoSelect;
    byEnter = ByEnter;
    if (IsBar()) autoSelect = true;
  };
  do {
    action = DoNothing;
    GetEvent(e);
    if (e.What == evMouseWheel && !AltKeys && (MouseInView(e.Mouse.Where) || MouseInOwner(e.Mouse.Where))) {
      const uint32_t key = (e.Mouse.Buttons & mbWheelBack) ? os::kbUp : os::kbDown;
      e.What = evKeyDown;
      e.Key = TKeyEventData{};
      e.Key.KeyCode = key;
    }
    switch (e.What) {
      case evMouseDown:
        IgnoreMouseUp = 0;
        // A press elsewhere closes the menu; a submenu puts the press back, so that the menus
        // outside it get to see it.
        if (MouseInView(e.Mouse.Where) || MouseInOwner(e.Mouse.Where)) {
          TrackMouse(e.Mouse.Where, mouseActive);
          if (IsBar()) autoSelect = true;
        } else {
          action = DoReturn;
        }
        break;
      case evMouseUp: {
        // IgnoreMouseUp discards one release; a press or a move before it cancels that.
        const bool ignored = IgnoreMouseUp && !AltKeys;
        IgnoreMouseUp = 0;
        if (ignored) break;
        TrackMouse(e.Mouse.Where, mouseActive);
        if (MouseInOwner(e.Mouse.Where)) {
          // TrackMouse found nothing here, as the pointer is on the bar, so the default is
          // restored and the box stays open.
          Current = Menu->Default;
        } else if (Named(Current)) {
          TPoint p;
          MakeLocal(e.Mouse.Where, p);
          const int32_t marks = (UiSettings.InterfaceOptions & 0x4000) ? 4 : 5;
          action = DoSelect;
          // Left of the mark drawn by DrawItems a split item runs its default; from the mark on it
          // opens. In a box 20 wide the mark begins at column 15, or at 16 with compact frames.
          byEnter = p.X < Size.X - marks;
        } else if (AltKeys || !mouseActive) {
          // With AltKeys, or while no item has been pointed at, the release leaves the menu open
          // on its default.
          Current = Menu->Default ? Menu->Default : Menu->Items;
        } else if (!Current) {
          action = DoReturn;
        }
        break;
      }
      case evMouseMove:
        IgnoreMouseUp = 0;
        if (!PendingPointerMove && ((DriverSettings.MouseOptions & kMouseTracksMoves) || e.Mouse.Buttons)) {
          TrackMouse(e.Mouse.Where, mouseActive);
          // The pointer went back to an outer menu: this one closes, and the move is put back for
          // that menu.
          if (!MouseInView(e.Mouse.Where) && !MouseInOwner(e.Mouse.Where) && MouseInMenus(e.Mouse.Where))
            action = DoReturn;
        }
        break;
      case evKeyDown: {
        const uint32_t key = MapCtrlCursorKey(e.Key.KeyCode);
        const bool box = !IsBar();
        if (AltKeys && key == os::kbCtrlIns) {
          result = 3068;
          action = DoReturn;
        } else if (key == os::kbCtrlIns) {
          if (Named(Current)) {
            String text = StripHotKeyMarks(Current->Name->view());
            Message(Framework.Application, evCommand, cmClipboardPut, &text);
          }
        } else if (key == os::kbUp || key == os::kbDown) {
          if (box) TrackKey(key == os::kbDown);
          else if (key == os::kbDown) autoSelect = true;
        } else if (key == os::kbLeft) {
          if (AltKeys) TrackKey(false);
          else if (!KeepsLeft()) {
            // A submenu returns with the key uncleared, so a bar outside it moves on and, with
            // autoSelect, opens the neighbour.
            if (!ParentMenu) TrackKey(false);
            else action = DoReturn;
          }
        } else if (key == os::kbRight) {
          if (AltKeys) TrackKey(true);
          else if (OpensOnRight()) select(false);
          else if (!ParentMenu) TrackKey(true);
          else action = DoReturn;
        } else if (key == os::kbBack) {
          if (EntryItem) Current = EntryItem;
        } else if (key == os::kbTab || key == os::kbShiftTab) {
          if (!ParentMenu) TrackKey(key == os::kbTab);
          else action = DoReturn;
        } else if (key == os::kbHome) {
          Current = Menu->Items;
        } else if (key == os::kbEnd) {
          Current = Menu->Items;
          if (box) {
            TrackKey(false);
          } else {
            for (int32_t n = MenuItemCount(Menu); n > 0 && Current && Current->Next; --n) TrackKey(true);
          }
        } else if (key == os::kbCtrlHome || key == os::kbCtrlEnd) {
          if (box) PageJump(key == os::kbCtrlEnd);
        } else if (key == os::kbPgUp || key == os::kbPgDn) {
          if (box) PageKey(key == os::kbPgDn);
        } else if (key == os::kbSpace && !AltKeys) {
          // In a choice list Space moves the default, and with it the mark, without closing;
          // elsewhere it selects.
          if (ParentMenu && ParentMenu->Current && (ParentMenu->Current->Flags & mfChoice)) {
            if (Current) Menu->Default = Current;
            DrawView();
          } else {
            select(false);
          }
        } else if (key == os::kbEnter || key == os::kbKpEnter || (key == os::kbShiftEnter && !AltKeys)) {
          // Shift-Enter opens a split item's submenu, where plain Enter runs its default.
          select(key != os::kbShiftEnter);
        } else if ((key == os::kbIns || key == os::kbDel) && AltKeys) {
          if (Current) {
            if (key == os::kbDel) Current->Flags |= mfDisabled;
            else Current->Flags &= ~mfDisabled;
            DrawView();
          }
          TrackKey(true);
        } else if (key == os::kbIns || key == os::kbDel) {
          if (Current && (Current->Flags & mfCheckable)) {
            if (key == os::kbIns) Current->Flags |= mfChecked;
            else Current->Flags &= ~mfChecked;
            UpdateCheckText(Current);
            DrawView();
            if (box) TrackKey(true);
            else autoSelect = true;
          }
        } else if (AltKeys && key == os::kbCtrlDel) {
          if (Named(Current)) {
            String name = PStrValue(Current->Name);
            if (!name.empty()) name.back() = name.back() == '-' ? ' ' : '-';
            DisposeStr(Current->Name);
            Current->Name = NewStr(name);
            DrawView();
          }
          TrackKey(true);
        } else if (AltKeys && (key == os::kbCtrl1 || key == os::kbCtrl2)) {
          // The mark moves to the current item: its name ends in it, no
          // other name does.
          const char mark = key == os::kbCtrl1 ? '1' : '2';
          if (Named(Current) && Enabled(Current)) {
            for (TMenuItem* p = Menu->Items; p; p = p->Next) {
              if (!p->Name || p->Name->size() == 0) continue;
              String name = PStrValue(p->Name);
              if (p == Current) name.back() = mark;
              else if (name.back() == mark) name.back() = ' ';
              else continue;
              DisposeStr(p->Name);
              p->Name = NewStr(name);
            }
            DrawView();
          }
        } else if (AltKeys && (key == os::kbF2 || key == os::kbF3 || key == os::kbF4)) {
          result = key == os::kbF2 ? 3064 : key == os::kbF3 ? 3069 : 3072;
          action = DoReturn;
        } else if (key == os::kbAltAlone) {
          menuKey();
        } else if (key == os::kbEsc) {
          action = DoReturn;
          // Under a bar Esc is kept for the bar, so one press closes both.
          if (!parentIsBar) ClearEvent(e);
        } else {
          char ch = AltCodeToChar(key);
          TMenuView* target = this;
          // An Alt letter is looked up in the top menu, a plain one in this menu.
          if (ch) target = TopMenu();
          else ch = static_cast<char>(e.Key.CharCode());
          TMenuItem* p = target->FindItem(ch);
          if (!p) {
            TMenuItem* h = TopMenu()->HotKey(key);
            if (h && CommandEnabled(h->Command)) {
              result = h->Command;
              action = DoReturn;
            }
          } else if (target == this) {
            Current = p;
            select(true);
          } else if (!ParentMenu || ParentMenu->Current != p) {
            // The key is put back level by level until the bar makes the other item current; for
            // the item already open the box stays.
            action = DoReturn;
          }
        }
        break;
      }
      case evCommand:
        if (e.Message.Command == cmMenu) {
          autoSelect = false;
          menuKey();
        } else {
          action = DoReturn;
        }
        break;
      default:
        break;
    }
    // Not TMenuView::HandleEvent, which would start this menu again.
    if (e.What != evNothing) TView::HandleEvent(e);
    if (Current != itemShown) {
      itemShown = Current;
      DrawView();
    }
    // Valid for one event after a submenu: OpensOnRight and KeepsLeft have read it by now.
    SubMenuClosed = 0;
    if ((action == DoSelect || (action == DoNothing && autoSelect)) && Named(Current) && Enabled(Current)) {
      if (Current->Flags & mfSubMenu) {
        Framework.LastSplitItem = Current;
        if (byEnter && (Current->Flags & mfSplit)) {
          // A split item chosen by Enter answers its submenu's default without opening it.
          result = Current->SubMenu && Current->SubMenu->Default ? Current->SubMenu->Default->Command : 0;
        } else if (Current->SubMenu && Owner) {
          SubMenuClosed = 1;
          // The submenu's loop reads this event first, so it can follow the pointer at once.
          if (e.What & (evMouseDown | evMouseMove)) PutEvent(e);
          TRect r;
          GetItemRect(Current, r);
          r.Move(Origin.X, Origin.Y);
          TRect bounds(r.A.X - (IsBar() ? 1 : 0), r.B.Y, Owner->Size.X, Owner->Size.Y);
          if (!(UiSettings.InterfaceAdvOptions & 0x80)) --bounds.B.Y;
          TMenuView* sub = TopMenu()->NewSubView(bounds, Current->SubMenu, this);
          result = Owner->ExecView(sub);
          // Frees the box alone: the items stay in the menu tree, as a box does not own a menu
          // handed to it.
          FreeObject(sub);
        }
      } else if (action == DoSelect) {
        result = Current->Command;
        if (ParentMenu && ParentMenu->Current)
          Framework.LastSplitItem = (ParentMenu->Current->Flags & mfSplit) ? ParentMenu->Current : nullptr;
      }
    }
    // A disabled command is never answered: it is forgotten, so that no
    // later way out of the loop hands it on.
    if (result != 0 && CommandEnabled(result)) {
      // A command answered by a submenu ends this level as well, and so on outwards; the event
      // that chose it is not put back.
      action = DoReturn;
      ClearEvent(e);
    } else if (action != DoReturn) {
      result = 0;
    }
  } while (action != DoReturn);
  // A leftover event goes on to the outer menu; a menu without a parent passes on commands alone
  // and swallows the rest.
  if (e.What != evNothing && (ParentMenu || e.What == evCommand)) PutEvent(e);
  if (Current) {
    // Compared with the item's own command, since an outer level also gets the result of an inner
    // one and must not toggle for it.
    if (result != 0 && result == Current->Command && (Current->Flags & mfCheckable)) {
      Current->Flags ^= mfChecked;
      UpdateCheckText(Current);
    }
    // The item becomes the default for the next time, except in a split item's submenu, where that
    // would change the command Enter runs.
    if (!ParentMenu || (ParentMenu->Current && !(ParentMenu->Current->Flags & mfSplit))) Menu->Default = Current;
    Current = nullptr;
    DrawView();
  }
  if (IsBar()) Message(Owner, evCommand, cmMenuBarClosed, this);
  return result;
}

// ---------------------------------------------------------------- events

bool TMenuView::RecalcDisabled(TMenu* M) {
  bool changed = false;
  for (TMenuItem* p = M ? M->Items : nullptr; p; p = p->Next) {
    if (!p->Name) continue;
    if (IsSubMenuItem(p)) {
      // With |= the call is made whatever changed holds, so the walk goes on through the other
      // submenus after a first change.
      changed |= RecalcDisabled(p->SubMenu);
      continue;
    }
    const bool off = p->Command == kNoCommand || !CommandAvailable(p->Command);
    if (off != !Enabled(p)) {
      p->Flags ^= mfDisabled;
      changed = true;
    }
  }
  return changed;
}

void TMenuView::HandleEvent(TEvent& Event) {
  if (Menu) {
    auto run = [&] {
      // Put back first, so that RunMenu reads the opening event itself and tracks the press or
      // finds the letter's item.
      PutEvent(Event);
      const uint32_t c = Owner ? Owner->ExecView(this) : 0;
      // The result is sent on as an ordinary command event; the menu does not carry it out.
      if (c != 0 && CommandEnabled(c)) {
        TEvent ce;
        ce.What = evCommand;
        ce.Message.Command = c;
        PutEvent(ce);
      }
      ClearEvent(Event);
    };
    switch (Event.What) {
      case evMouseDown:
        run();
        break;
      case evCommand:
        if (Event.Message.Command == cmMenu) run();
        break;
      case evKeyDown:
        if (FindItem(AltCodeToChar(Event.Key.KeyCode))) {
          run();
        } else if (TMenuItem* p = HotKey(Event.Key.KeyCode); p && CommandEnabled(p->Command)) {
          // A hot key sends its command without opening the menu.
          Event.What = evCommand;
          Event.Message.Command = p->Command;
          Event.Message.InfoPtr = nullptr;
          PutEvent(Event);
          ClearEvent(Event);
        }
        break;
      case evBroadcast:
        if (Event.Message.Command == cmCommandSetChanged && RecalcDisabled(Menu)) DrawView();
        break;
      default:
        break;
    }
  }
  TView::HandleEvent(Event);
}

}  // namespace qor
