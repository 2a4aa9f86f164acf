/*
 * Draws the menu bar and the framed boxes and maps items to screen cells, while the event loop
 * itself is inherited from TMenuView. Draw and GetItemRect step through the items with matching
 * arithmetic, so a change of layout has to be made in both or clicks land on the wrong item.
 * DrawItems paints the plain and the scrolling box alike; the scrolling one first settles TopItem,
 * on which its GetItemRect and PageJump then rely. GetEvent filters what the loop sees, turning
 * frame presses and shifted cursor keys into moves of the box.
 */
#include "ui/menus/menuboxes.h"

#include <algorithm>
#include <string>

#include "platform/keycodes.h"
#include "ui/keys/keyconv.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// The colour pairs of an item: normal, selected, disabled, selected
// disabled; each the colour of the text and of its hot letter.
uint16_t ItemColors(TView& V, bool AppColors, const TMenuItem* P, bool Selected) {
  const bool off = P->Flags & mfDisabled;
  if (AppColors) return V.GetAppColor(off ? (Selected ? 0x170017 : 0x140014) : (Selected ? 0x180016 : 0x150013));
  return V.GetColor(off ? (Selected ? 0x0505 : 0x0202) : (Selected ? 0x0604 : 0x0301));
}

// The frame in groups of five: blank, left, fill, right, blank.
enum FrameGroup { kTop, kBottom, kItemLine, kSeparator };
constexpr uint8_t kFrame[4][5] = {{0x20, 0xDA, 0xC4, 0xBF, 0x20},
                                  {0x20, 0xC0, 0xC4, 0xD9, 0x20},
                                  {0x20, 0xB3, 0x20, 0xB3, 0x20},
                                  {0x20, 0xC3, 0xC4, 0xB4, 0x20}};
constexpr char kSubMenuMark[] = " \x10 ";
constexpr char kSplitMark[] = "[\x10]";
constexpr char kChoiceMark = '\x04';
constexpr char kEntryMark = '*';
constexpr char kTrack = '\xB1', kThumb = '\xFE', kWholeRange = '\xB2';
constexpr char kUpArrow[] = " \x1E ";
constexpr char kDownArrow[] = " \x1F ";

// Writes that stay inside the buffer, whatever the box's size and texts.
void PutChar(TDrawBuffer& B, int32_t X, char C, uint8_t Attr) {
  // The character goes through uint8_t first: a negative char would otherwise spill its sign bits
  // into the attribute in the high byte.
  if (X >= 0 && X < B.Width()) B[X] = static_cast<TDrawCell>(static_cast<uint8_t>(C) | (Attr << 8));
}
void PutStr(TDrawBuffer& B, int32_t X, std::string_view S, uint8_t Attr) {
  for (std::size_t i = 0; i < S.size(); ++i) PutChar(B, X + static_cast<int32_t>(i), S[i], Attr);
}
void PutCStr(TDrawBuffer& B, int32_t X, std::string_view S, uint16_t Attrs) {
  // All or nothing, unlike PutStr, which clips cell by cell: MoveCStr gets a bare pointer and
  // cannot know where the buffer ends.
  if (X >= 0 && X + CStrLen(S) <= B.Width()) MoveCStr(&B[X], S, Attrs);
}

void FrameLine(TDrawBuffer& B, int32_t Width, int32_t Compact, FrameGroup G, uint8_t FrameAttr, uint8_t FillAttr) {
  const uint8_t* g = kFrame[G];
  // The number of frame cells on a side. With Compact 0 they are entries 0, 1 and 3, 4 of the
  // group; with Compact 1 the outer blanks drop out and entries 1 and 3 remain.
  const int32_t n = 2 - Compact;
  for (int32_t x = n; x < Width - n; ++x) PutChar(B, x, static_cast<char>(g[2]), FillAttr);
  for (int32_t i = 0; i < n; ++i) {
    PutChar(B, i, static_cast<char>(g[Compact + i]), FrameAttr);
    PutChar(B, Width - n + i, static_cast<char>(g[3 + i]), FrameAttr);
  }
}

}  // namespace

// ---------------------------------------------------------------- the bar

TMenuBar::TMenuBar(const TRect& Bounds, TMenu* AMenu) : TMenuView(Bounds) {
  GrowMode = gfGrowHiX;
  Menu = AMenu;
  Options |= ofPreProcess;
}

TMenuBar::TMenuBar(LoadTag) : TMenuView(kLoadTag) {}

void TMenuBar::Done(bool Free) {
  if (Framework.MenuBar == this) Framework.MenuBar = nullptr;
  DisposeMenu(Menu);
  Menu = nullptr;
  Current = EntryItem = nullptr;
  TMenuView::Done(Free);
}

void TMenuBar::Draw() {
  TDrawBuffer b(Size.X);
  const uint16_t normal = GetColor(0x0301);
  MoveChar(b.Data(), ' ', static_cast<uint8_t>(normal), Size.X);
  int32_t x = 1;
  for (TMenuItem* p = Menu ? Menu->Items : nullptr; p; p = p->Next) {
    if (!p->Name) continue;
    const int32_t len = CStrLen(p->Name->view());
    // An item that does not fit is left out, and so are those after it, since x still advances.
    // With Size.X 20, x 10 and a name of 9, the name fills columns 11 to 19 and PutChar drops the
    // trailing blank at column 20.
    if (x + len < Size.X) {
      const uint16_t c = ItemColors(*this, false, p, p == Current);
      PutChar(b, x, ' ', static_cast<uint8_t>(c));
      PutCStr(b, x + 1, p->Name->view(), c);
      PutChar(b, x + len + 1, ' ', static_cast<uint8_t>(c));
    }
    x += len + 2;
  }
  WriteLine(0, 0, Size.X, 1, b.Data());
}

int32_t TMenuBar::GetMouseShape(TEvent& Event) {
  if (Event.Mouse.Where == TPoint{0, 0}) return 0x1F;
  return TMenuView::GetMouseShape(Event);
}

// Steps as Draw does. A separator gets a rectangle of no width, which the mouse cannot hit; an
// item not in the menu gives an empty one.
void TMenuBar::GetItemRect(TMenuItem* Item, TRect& R) {
  int32_t x = 1;
  for (TMenuItem* p = Menu ? Menu->Items : nullptr; p; p = p->Next) {
    const int32_t w = p->Name ? CStrLen(p->Name->view()) + 2 : 0;
    if (p == Item) {
      R = TRect(x, 0, x + w, 1);
      return;
    }
    x += w;
  }
  R = TRect();
}

// ---------------------------------------------------------------- the box

namespace {

TRect BoxBounds(const TRect& Bounds, const TMenu* AMenu, std::string_view ATitle) {
  int32_t w = ATitle.empty() ? 10 : static_cast<int32_t>(ATitle.size()) + 6;
  int32_t h = 2;
  for (const TMenuItem* p = AMenu ? AMenu->Items : nullptr; p; p = p->Next) {
    ++h;
    if (!p->Name) continue;
    int32_t l = CStrLen(p->Name->view()) + 6;
    if (p->Param) l += CStrLen(p->Param->view()) + 2;
    if (IsSubMenuItem(p)) l += 3;
    w = std::max(w, l);
  }
  TRect r = Bounds;
  // A box that does not fit is pushed back from the far edge: 14 columns from column 70 in an area
  // ending at 80 start at 66. One larger than the area begins before it, even at a negative row;
  // TScrollMenuBox cuts the rows afterwards.
  if (r.A.X + w < r.B.X) r.B.X = r.A.X + w;
  else r.A.X = r.B.X - w;
  if (r.A.Y + h < r.B.Y) r.B.Y = r.A.Y + h;
  else r.A.Y = r.B.Y - h;
  return r;
}

}  // namespace

TMenuBox::TMenuBox(const TRect& Bounds, TMenu* AMenu, TMenuView* AParentMenu, std::string_view ATitle)
    : TMenuView(BoxBounds(Bounds, AMenu, ATitle)) {
  State |= sfShadow;
  Options |= ofPreProcess;
  Menu = AMenu;
  ParentMenu = AParentMenu;
  if (!ATitle.empty()) Title = NewStr(" " + std::string(ATitle) + " ");
}

TMenuBox::TMenuBox(LoadTag) : TMenuView(kLoadTag) {}

void TMenuBox::Load(TStream& S) {
  TMenuView::Load(S);
  OwnsMenu = true;
}

void TMenuBox::Done(bool Free) {
  DisposeStr(Title);
  Title = nullptr;
  if (OwnsMenu) {
    DisposeMenu(Menu);
    Menu = nullptr;
    OwnsMenu = false;
  }
  Current = EntryItem = nullptr;
  TMenuView::Done(Free);
}

int32_t TMenuBox::Compact() { return (UiSettings.InterfaceOptions & 0x4000) ? 1 : 0; }

void TMenuBox::Draw() { DrawItems(0, false); }

void TMenuBox::DrawItems(int32_t First, bool Scrolls) {
  const int32_t b = Compact(), w = Size.X, h = Size.Y;
  const uint32_t adv = UiSettings.InterfaceAdvOptions;
  const auto normal = static_cast<uint8_t>(AppColors ? GetAppColor(0x150013) : GetColor(0x0301));
  MinIndex = 0;
  CurIndex = std::max(MenuItemIndex(Current, Menu) - 1, 0);
  LastIndex = std::max(MenuItemCount(Menu) - 1, 0);
  // The scroll indicator's thumb row.
  const int64_t l = h < 3 ? 2 : h, range = LastIndex - MinIndex;
  // Scales the index to the rows between the frame lines, rounding to the nearest. With 21 items
  // in a box of 12 rows, index 10 gives (10 * 9 + 10) / 20 + 1 = 6, index 0 gives row 1 and index
  // 20 row 10.
  int64_t thumb = range == 0 ? 1 : ((int64_t{CurIndex} - MinIndex) * (l - 3) + range / 2) / range + 1;
  if (thumb < 0 || thumb > l - 3) thumb = l - 2;
  const TMenuItem* parentItem = ParentMenu ? ParentMenu->Current : nullptr;
  const bool choice = parentItem && (parentItem->Flags & mfChoice);

  TDrawBuffer buf(w);
  FrameLine(buf, w, b, kTop, normal, normal);
  if (Title) PutStr(buf, w / 2 - static_cast<int32_t>(Title->size()) / 2, Title->view(), normal);
  if (Scrolls && First > 0) PutStr(buf, 4, kUpArrow, normal);
  WriteLine(0, 0, w, 1, buf.Data());
  TMenuItem* p = MenuItemAt(Menu, First);
  // p may run out before the rows do, and the rest is drawn blank; after the loop it is the first
  // item below the last row, which the down arrow relies on.
  for (int32_t y = 1; y < h - 1; ++y, p = p ? p->Next : nullptr) {
    if (!p) {
      FrameLine(buf, w, b, kItemLine, normal, normal);
    } else if (!p->Name) {
      FrameLine(buf, w, b, kSeparator, normal, normal);
    } else {
      const uint16_t c = ItemColors(*this, AppColors, p, p == Current);
      FrameLine(buf, w, b, kItemLine, normal, static_cast<uint8_t>(c));
      PutCStr(buf, 3 - b, p->Name->view(), c);
      if (IsSubMenuItem(p)) {
        PutStr(buf, w - 5 + b, (p->Flags & mfSplit) ? kSplitMark : kSubMenuMark, static_cast<uint8_t>(c));
      } else if (p->Param) {
        // The parameter is right-aligned to end. In a box 20 wide without compact frames "F3"
        // takes columns 15 and 16; with SplitMarks set it moves to 12 and 13, clear of the marks
        // in 15 to 17.
        const int32_t end = w - 4 + b - (SplitMarks ? 3 : 0);
        PutCStr(buf, end - CStrLen(p->Param->view()) + 1, p->Param->view(), c);
      }
      if (choice && p == Menu->Default) PutChar(buf, 2 - b, kChoiceMark, static_cast<uint8_t>(c));
      else if (!choice && (adv & 0x02) && p == EntryItem) PutChar(buf, 2 - b, kEntryMark, static_cast<uint8_t>(c));
    }
    if (adv & 0x08) {
      char mark = LastIndex == MinIndex ? kWholeRange : kTrack;
      if (h > 3 && y == thumb) mark = kThumb;
      PutChar(buf, w - 2 + b, mark, normal);
    }
    WriteLine(0, y, w, 1, buf.Data());
  }
  if (h < 2) return;
  FrameLine(buf, w, b, kBottom, normal, normal);
  if (Scrolls && p) PutStr(buf, 4, kDownArrow, normal);
  if ((adv & 0x10) && Current && Current->Name) {
    int32_t n = 0, m = 0;
    for (const TMenuItem* q = Menu->Items; q; q = q->Next) {
      if (!q->Name) continue;
      ++m;
      if (q == Current) n = m;
    }
    const std::string counter = " " + std::to_string(n) + " / " + std::to_string(m) + " ";
    const int32_t start = (w - static_cast<int32_t>(counter.size())) / 2;
    if (start >= 2 && start <= w - 2) PutStr(buf, start, counter, normal);
  }
  WriteLine(0, h - 1, w, 1, buf.Data());
}

void TMenuBox::NoteSplitMarks() {
  // Settled once before the loop draws, because a single split item shifts the parameters of the
  // whole box in DrawItems.
  SplitMarks = 0;
  for (const TMenuItem* p = Menu ? Menu->Items : nullptr; p; p = p->Next)
    if (IsSubMenuItem(p) && (p->Flags & mfSplit)) SplitMarks = 1;
}

uint32_t TMenuBox::Execute() {
  NoteSplitMarks();
  return TMenuView::Execute();
}

// Runs inside the menu loop's own read, so a move or a drag comes back as a cleared event and the
// loop has nothing to act on.
void TMenuBox::GetEvent(TEvent& Event) {
  TMenuView::GetEvent(Event);
  if (Event.What == evMouseDown && MouseInView(Event.Mouse.Where)) {
    TPoint p;
    MakeLocal(Event.Mouse.Where, p);
    const int32_t edge = Compact() ? 1 : 2;
    if (p.X < edge || p.X >= Size.X - edge || p.Y == 0 || p.Y == Size.Y - 1) {
      if (Owner) DragView(Event, DragMode | dmDragMove, Owner->GetExtent(), Size, Size);
      ClearEvent(Event);
    }
    return;
  }
  if (Event.What != evKeyDown) return;
  const uint32_t k = Event.Key.KeyCode;
  const bool shift = ShiftState & (kbLeftShift | kbRightShift);
  TPoint g;
  MakeGlobal(TPoint{0, 0}, g);
  const int32_t left = g.X, right = g.X + Size.X - 1, top = g.Y, bottom = g.Y + Size.Y - 1;
  int32_t dx = 0, dy = 0;
  if (k == os::kbShiftRight || (k == os::kbRight && shift)) {
    dx = left < ScreenWidth - 1 ? 1 : 0;
  } else if (k == os::kbShiftLeft || (k == os::kbLeft && shift)) {
    dx = right > 1 ? -1 : 0;
  } else if (k == os::kbCtrlRight || k == os::kbCtrlShiftRight) {
    // Up to 8 columns, fewer near the edge: on a screen 80 wide a left edge at 75 moves 4.
    dx = std::clamp(ScreenWidth - 1 - left, 0, 8);
  } else if (k == os::kbCtrlLeft || k == os::kbCtrlShiftLeft) {
    dx = -std::clamp(right - 1, 0, 8);
  } else if (k == os::kbShiftDown || (k == os::kbDown && shift)) {
    dy = top < ScreenHeight - 1 ? 1 : 0;
  } else if (k == os::kbShiftUp || (k == os::kbUp && shift)) {
    dy = bottom > 1 ? -1 : 0;
  } else if (k == os::kbCtrlDown || k == os::kbCtrlShiftDown) {
    // Four rows stay between its top and the screen's end.
    dy = top + 4 <= ScreenHeight - 4 ? 4 : 0;
  } else if (k == os::kbCtrlUp || k == os::kbCtrlShiftUp) {
    dy = bottom > 4 ? -4 : 0;
  } else {
    return;
  }
  if (dx || dy) {
    TRect r = GetBounds();
    r.Move(dx, dy);
    Locate(r);
  }
  // Cleared even when the box could not move, or the key would go on to the menu loop.
  ClearEvent(Event);
}

int32_t TMenuBox::GetMouseShape(TEvent& Event) {
  if (MouseInView(Event.Mouse.Where)) {
    TPoint p;
    MakeLocal(Event.Mouse.Where, p);
    const int32_t edge = Compact() ? 1 : 2;
    if (p.X < edge || p.X >= Size.X - edge) return 0x1D;
    if (p.Y == 0 || p.Y == Size.Y - 1) return 0x12;
  }
  return TMenuView::GetMouseShape(Event);
}

void TMenuBox::GetItemRect(TMenuItem* Item, TRect& R) {
  // The first item lies on row 1, below the frame's top line. Separators get a full row here, so
  // the mouse can make one current; the loop therefore tests for a name before it uses the item.
  const int32_t i = MenuItemIndex(Item, Menu) - 1;
  R = i < 0 ? TRect() : TRect(2, 1 + i, Size.X - 2, 2 + i);
}

// SubMenuClosed is set for the first event after a submenu. A Right that the submenu handed back
// thus does not reopen it but goes on to the parent, up to the bar.
bool TMenuBox::OpensOnRight() { return SubMenuClosed == 0 && IsSubMenuItem(Current); }

// A Left that has just closed a submenu stops here, so one press closes one level.
bool TMenuBox::KeepsLeft() { return SubMenuClosed != 0; }

// ---------------------------------------------------------------- the scrolling box

TScrollMenuBox::TScrollMenuBox(const TRect& Bounds, TMenu* AMenu, TMenuView* AParentMenu, std::string_view ATitle)
    : TMenuBox(Bounds, AMenu, AParentMenu, ATitle) {
  TRect r = GetBounds();
  // The box may start above the area when it has many items: 40 items need 42 rows, so in an area
  // of rows 1 to 23 the top comes out at -18. With a parent at row 0 it is cut to rows 0 to 23,
  // which leaves 22 for items.
  r.A.Y = std::max({r.A.Y, 0, AParentMenu ? AParentMenu->Origin.Y : 0});
  r.B.Y = std::max(std::min(r.B.Y, Bounds.B.Y), r.A.Y);
  SetBounds(r);
}

TScrollMenuBox* TScrollMenuBox::InitAt(TMenu* AMenu, TMenuView* AParentMenu, std::string_view ATitle) {
  const TGroup* desk = Framework.Desktop;
  TRect r = desk ? desk->GetExtent() : TRect(0, 0, ScreenWidth, ScreenHeight);
  if (AParentMenu) r.A = AParentMenu->Origin + TPoint{2, 1};
  auto* box = new TScrollMenuBox(r, AMenu, AParentMenu, ATitle);
  if (!AParentMenu) box->Options |= ofCentered;
  box->TopItem = 0;
  return box;
}

void TScrollMenuBox::Draw() {
  const int32_t count = MenuItemCount(Menu);
  const int32_t i = MenuItemIndex(Current, Menu) - 1;
  // Scrolls no further than needed to show the current item. In a box of 12 rows, 10 of them for
  // items, with TopItem 0, index 15 gives 15 - 12 + 3 = 6; going back to index 3 then gives 3.
  if (i >= 0) TopItem = std::max(i > Size.Y - 3 ? i - Size.Y + 3 : 0, std::min(TopItem, i));
  TopItem = std::clamp(TopItem, 0, std::max(count - 1, 0));
  DrawItems(TopItem, true);
}

void TScrollMenuBox::GetItemRect(TMenuItem* Item, TRect& R) {
  const int32_t i = MenuItemIndex(Item, Menu) - 1;
  const int32_t y = 1 + i - TopItem;
  R = i < 0 || y < 1 || y > Size.Y - 2 ? TRect() : TRect(2, y, Size.X - 2, y + 1);
}

void TScrollMenuBox::PageJump(bool Forward) {
  const int32_t n = MenuItemCount(Menu);
  if (n == 0) return;
  int64_t i = Forward ? int64_t{TopItem} + Size.Y - 3 : TopItem;
  i = ((i % n) + n) % n;
  // A separator is stepped over towards the middle of the page; adding n - 1 modulo n is one step
  // back. k ends the search in a menu of separators alone.
  for (int32_t k = 0; k < n && !MenuItemAt(Menu, static_cast<int32_t>(i))->Name; ++k) i = (i + (Forward ? n - 1 : 1)) % n;
  Current = MenuItemAt(Menu, static_cast<int32_t>(i));
}

uint32_t TAltMenuBox::Execute() {
  // Bypasses TMenuBox::Execute to pass true to RunMenu, so it has to note the split marks itself.
  NoteSplitMarks();
  return RunMenu(true);
}

// ---------------------------------------------------------------- the pop-up

TMenuPopup::TMenuPopup(const TRect& Bounds, TMenu* AMenu) : TMenuBox(Bounds, AMenu, nullptr, {}) {}

TMenuPopup::TMenuPopup(LoadTag) : TMenuBox(kLoadTag) {}

void TMenuPopup::HandleEvent(TEvent& Event) {
  if (Event.What == evKeyDown && Menu) {
    const uint32_t key = Event.Key.KeyCode;
    const char ch = ScanCodeChar(key & ~os::kbShiftBits);
    TMenuItem* p = ch ? FindItem(ch) : nullptr;
    // A letter does not open a submenu here; such a key, like one that matches no letter, is tried
    // as a hot key.
    if (!p || IsSubMenuItem(p)) p = HotKey(key);
    if (p && CommandEnabled(p->Command)) {
      // The command is queued as an event of its own and the key is cleared, so
      // TMenuView::HandleEvent below finds no key to handle.
      Event.What = evCommand;
      Event.Message.Command = p->Command;
      Event.Message.InfoPtr = nullptr;
      PutEvent(Event);
      ClearEvent(Event);
    } else if ((key & os::kbAltBit) && AltCodeToChar(key)) {
      ClearEvent(Event);
    }
  }
  TMenuView::HandleEvent(Event);
}

}  // namespace qor
