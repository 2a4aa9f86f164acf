/*
 * Edits one attribute byte of a palette through views that reach each other by broadcasts to their
 * owner. Focusing a group hands its items to the item list, which focuses the item that group
 * remembers and broadcasts its palette index. TColorDisplay::SetColor takes a pointer to the byte
 * to edit and announces its value, from which the selectors set themselves without answering. A
 * choice in a selector comes back as a new foreground or background, and the display writes that
 * nibble straight into the byte. The group list owns the groups with their items; the item list
 * only borrows them.
 */
#include "ui/colours/colorviews.h"

#include <algorithm>
#include <string>

#include "core/numfmt.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/groups.h"

namespace qor {

// ---------------------------------------------------------------- groups and items

TColorItem* NewColorItem(std::string_view Name, int32_t Index, TColorItem* Next) {
  auto* i = new TColorItem;
  i->Name = NewStr(Name);
  i->Index = Index;
  i->Next = Next;
  return i;
}

// Items and Next are linked in, not copied, so disposing of the new group's list frees both chains
// as well. A list is built from its end, because the group that follows has to exist first.
TColorGroup* NewColorGroup(std::string_view Name, TColorItem* Items, TColorGroup* Next) {
  auto* g = new TColorGroup;
  g->Name = NewStr(Name);
  g->Items = Items;
  g->Next = Next;
  return g;
}

void DisposeColorGroups(TColorGroup* Groups) {
  while (TColorGroup* g = Groups) {
    // The link is taken before the node is deleted, as it cannot be read afterwards; the inner
    // loop does the same for the items.
    Groups = g->Next;
    while (TColorItem* i = g->Items) {
      g->Items = i->Next;
      DisposeStr(i->Name);
      delete i;
    }
    DisposeStr(g->Name);
    delete g;
  }
}

int32_t ColorItemCount(const TColorItem* Items) {
  int32_t n = 0;
  for (; Items; Items = Items->Next) ++n;
  return n;
}

namespace {

// Nil for a negative N and for one past the end, where the chain runs out before N reaches 0. With
// three items, N = 2 steps twice and gives the last.
const TColorItem* NthItem(const TColorItem* Items, int32_t N) {
  if (N < 0) return nullptr;
  for (; Items && N > 0; --N) Items = Items->Next;
  return Items;
}

// Whether Count more records of at least Least bytes each can follow.
bool Holds(TStream& S, int32_t Count, int64_t Least) { return Count >= 0 && Count <= (S.GetSize() - S.GetPos()) / Least; }

}  // namespace

void StoreColorGroups(TStream& S, const TColorGroup* Groups) {
  int32_t n = 0;
  for (const TColorGroup* g = Groups; g; g = g->Next) ++n;
  // The counts go ahead of their records because LoadColorGroups loops by them and has no end mark
  // to look for.
  S.WriteNum(n);
  for (const TColorGroup* g = Groups; g; g = g->Next) {
    S.WriteStr(g->Name);
    S.WriteNum(ColorItemCount(g->Items));
    for (const TColorItem* i = g->Items; i; i = i->Next) {
      S.WriteStr(i->Name);
      S.WriteNum(i->Index);
    }
  }
}

TColorGroup* LoadColorGroups(TStream& S) {
  // A group takes at least its name's length byte and its count, an item
  // its name's length byte and its index.
  constexpr int64_t kLeast = 5;
  const auto count = S.ReadNum<int32_t>();
  if (S.Status != stOk) return nullptr;
  // The count is checked against the bytes left before anything is allocated: with 20 bytes left,
  // at most 20 / 5 = 4 groups are believed.
  if (!Holds(S, count, kLeast)) {
    S.Error(stReadError, 0);
    return nullptr;
  }
  TColorGroup* first = nullptr;
  TColorGroup** tail = &first;
  for (int32_t k = 0; k < count && S.Status == stOk; ++k) {
    auto* g = new TColorGroup;
    *tail = g;
    // The group is linked in before its fields are read, so that after a failure the disposal from
    // first also reaches the half-read one. The items below are linked the same way.
    tail = &g->Next;
    g->Name = S.ReadStr();
    const auto items = S.ReadNum<int32_t>();
    if (S.Status != stOk) break;
    if (!Holds(S, items, kLeast)) {
      S.Error(stReadError, 0);
      break;
    }
    TColorItem** itemTail = &g->Items;
    for (int32_t i = 0; i < items && S.Status == stOk; ++i) {
      auto* item = new TColorItem;
      *itemTail = item;
      itemTail = &item->Next;
      item->Name = S.ReadStr();
      item->Index = S.ReadNum<int32_t>();
    }
  }
  // Nil is also the answer for a good stream with no groups, so a caller has to look at the
  // stream's status to tell the two apart.
  if (S.Status == stOk) return first;
  DisposeColorGroups(first);
  return nullptr;
}

// ---------------------------------------------------------------- TColorSelector

namespace {
constexpr uint8_t kSwatch = 0xDB;
constexpr uint8_t kMark = 8;
}  // namespace

// The broadcast mask is what lets cmColorSet reach HandleEvent; without it the grid would not
// follow the attribute being edited.
TColorSelector::TColorSelector(const TRect& Bounds, uint8_t ASelType) : TView(Bounds), SelType(ASelType) {
  Options |= ofSelectable | ofFirstClick;
  EventMask |= evBroadcast;
}

void TColorSelector::Load(TStream& S) {
  TView::Load(S);
  // Stream bytes are forced into range: Draw compares Color with 0-15, and a type other than 0
  // becomes csForeground.
  Color = S.ReadNum<uint8_t>() & 0x0F;
  SelType = S.ReadNum<uint8_t>() ? csForeground : csBackground;
}

void TColorSelector::Store(TStream& S) {
  TView::Store(S);
  S.WriteNum(Color);
  S.WriteNum(SelType);
}

void TColorSelector::Draw() {
  TDrawBuffer b(Size.X);
  const uint8_t blank = MapColor(6);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', blank, Size.X);
    // Only the first four rows carry colours; rows below stay blank.
    for (int32_t j = 0; y < 4 && j < 4; ++j) {
      const int32_t k = y * 4 + j;
      // k * 17 puts k in both nibbles (5 gives 0x55), while k alone is that colour on black.
      const auto attr = static_cast<uint8_t>(SelType == csForeground ? k * 17 : k);
      // Cells past the view's width are skipped, since the buffer is only Size.X wide.
      for (int32_t c = 0; c < 3 && 3 * j + c < Size.X; ++c) {
        const bool mark = k == Color && c == 1;
        // The mark on colour 0 would be black on black, so it is drawn with 0x70 instead.
        const uint8_t a = mark && k == 0 ? 0x70 : attr;
        b[3 * j + c] = static_cast<TDrawCell>((mark ? kMark : kSwatch) | (a << 8));
      }
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// The new colour goes out under the command of this grid's own nibble, so the display leaves the
// other nibble as it is.
void TColorSelector::Choose(uint8_t C) {
  Color = C & 0x0F;
  DrawView();
  MessageInt(Owner, evBroadcast, SelType == csForeground ? cmColorForegroundChanged : cmColorBackgroundChanged, Color);
}

void TColorSelector::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  switch (E.What) {
    case evMouseDown:
      // Follows the mouse while the button is held. Positions off the grid leave the last choice
      // standing.
      do {
        if (MouseInView(E.Mouse.Where)) {
          TPoint p;
          MakeLocal(E.Mouse.Where, p);
          // Three cells make one colour: X = 7, Y = 2 gives 2 * 4 + 7 / 3 = 10.
          if (p.X >= 0 && p.X < 12 && p.Y >= 0 && p.Y < 4) Choose(static_cast<uint8_t>(p.Y * 4 + p.X / 3));
        }
      } while (MouseEvent(E, evMouseMove));
      ClearEvent(E);
      break;
    case evKeyDown: {
      const uint32_t code = UiSeams.Keys.MapCtrlCursorKey(E.Key.KeyCode);
      int step = 0;
      // The steps are taken modulo 16, so left is 15 (one back) and up is 12 (one row back), which
      // avoids negative numbers. Up from colour 2 gives (2 + 12) % 16 = 14, the same column in the
      // last row. Other keys leave the event uncleared for someone else.
      if (code == os::kbLeft) step = 15;
      else if (code == os::kbRight) step = 1;
      else if (code == os::kbUp) step = 12;
      else if (code == os::kbDown) step = 4;
      else break;
      Choose(static_cast<uint8_t>((Color + step) % 16));
      ClearEvent(E);
      break;
    }
    case evBroadcast:
      // Color is set directly and not through Choose, which would broadcast the value back as a
      // change. Attribute 0x1E gives 14 to the foreground grid and 1 to the background grid.
      if (E.Message.Command == cmColorSet) {
        const auto attr = static_cast<uint8_t>(E.Message.InfoLong);
        Color = SelType == csForeground ? attr & 0x0F : (attr >> 4) & 0x0F;
        DrawView();
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- TMonoSelector

namespace {
// Normal, highlighted, underlined, inverse.
constexpr uint8_t kMonoAttrs[] = {0x07, 0x0F, 0x01, 0x70};
}  // namespace

TMonoSelector::TMonoSelector(const TRect& Bounds, TSItem* AStrings) : TRadioButtons(Bounds, AStrings) {
  EventMask |= evBroadcast;
}

// An item without an attribute of its own falls back to the first one, 0x07.
uint8_t TMonoSelector::AttrOf(int32_t Item) {
  return Item >= 0 && Item < static_cast<int32_t>(std::size(kMonoAttrs)) ? kMonoAttrs[Item] : kMonoAttrs[0];
}

// Two broadcasts, because the display changes one nibble for each. Inverse, 0x70, goes out as
// foreground 0 and then background 7.
void TMonoSelector::NewColor() {
  const uint8_t a = AttrOf(static_cast<int32_t>(Value));
  MessageInt(Owner, evBroadcast, cmColorForegroundChanged, a & 0x0F);
  MessageInt(Owner, evBroadcast, cmColorBackgroundChanged, (a >> 4) & 0x0F);
}

void TMonoSelector::Press(int32_t Item) {
  // The base goes first, since NewColor reads the item from Value; MovedTo keeps the same order.
  TRadioButtons::Press(Item);
  NewColor();
}

void TMonoSelector::MovedTo(int32_t Item) {
  TRadioButtons::MovedTo(Item);
  NewColor();
}

void TMonoSelector::HandleEvent(TEvent& E) {
  TRadioButtons::HandleEvent(E);
  if (E.What != evBroadcast || E.Message.Command != cmColorSet) return;
  const auto attr = static_cast<uint8_t>(E.Message.InfoLong);
  // Selects the first button with this attribute by setting the fields, not through Press, which
  // would send the colours back. An attribute that no button stands for leaves the selection as it
  // was.
  for (int32_t i = 0; i < Count(); ++i)
    if (AttrOf(i) == attr) {
      Value = static_cast<uint32_t>(i);
      Sel = i;
      DrawView();
      break;
    }
}

// ---------------------------------------------------------------- TColorDisplay

TColorDisplay::TColorDisplay(const TRect& Bounds, std::string_view AIndexText, std::string_view AValueText,
                             std::string_view ASampleText)
    : TView(Bounds), IndexText(NewStr(AIndexText)), ValueText(NewStr(AValueText)), SampleText(NewStr(ASampleText)) {
  EventMask |= evBroadcast;
}

void TColorDisplay::Done(bool Free) {
  DisposeStr(IndexText);
  DisposeStr(ValueText);
  DisposeStr(SampleText);
  IndexText = ValueText = SampleText = nullptr;
  TView::Done(Free);
}

void TColorDisplay::Load(TStream& S) {
  TView::Load(S);
  IndexText = S.ReadStr();
  ValueText = S.ReadStr();
  SampleText = S.ReadStr();
}

void TColorDisplay::Store(TStream& S) {
  TView::Store(S);
  S.WriteStr(IndexText);
  S.WriteStr(ValueText);
  S.WriteStr(SampleText);
}

void TColorDisplay::Draw() {
  uint8_t attr = Color ? *Color : 0;
  // Attribute 0 is black on black and would hide the texts, so ErrorAttr is used, also when there
  // is no byte. The value row still shows $00.
  if (attr == 0) attr = ErrorAttr;
  const uint8_t value = Color ? *Color : 0;
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    std::string text;
    if (y == 0)
      text = std::string(PStrView(IndexText)) + IntToStr(Index).str() + " $" +
             HexByte(static_cast<uint8_t>(Index >> 8)).str() + HexByte(static_cast<uint8_t>(Index)).str();
    else if (y == 1)
      text = std::string(PStrView(ValueText)) + "$" + HexByte(value).str();
    else
      text = std::string(PStrView(SampleText));
    MoveChar(b.Data(), ' ', attr, Size.X);
    // The text is cut to the view's width so that it stays inside the buffer. The max keeps a
    // negative width from turning into a huge unsigned length.
    MoveStr(b.Data(), std::string_view(text).substr(0, static_cast<std::size_t>(std::max(Size.X, 0))), attr);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

void TColorDisplay::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  // Without a byte to edit the broadcasts are ignored, so the selectors can be used with no entry
  // chosen.
  if (E.What != evBroadcast || !Color) return;
  const auto nibble = static_cast<uint8_t>(E.Message.InfoLong & 0x0F);
  // One nibble is replaced and the other kept: 0x1E with foreground 4 becomes 0x14, with
  // background 4 it becomes 0x4E.
  if (E.Message.Command == cmColorForegroundChanged) *Color = static_cast<uint8_t>((*Color & 0xF0) | nibble);
  else if (E.Message.Command == cmColorBackgroundChanged) *Color = static_cast<uint8_t>((*Color & 0x0F) | (nibble << 4));
  else return;
  DrawView();
}

// The pointer is kept and written through later, so the byte must stay where it is until SetColor
// is called again; a string holding it must not reallocate in between. Nil detaches the display
// and sends no broadcast.
void TColorDisplay::SetColor(uint8_t* AColor, int32_t AIndex) {
  Color = AColor;
  Index = AIndex;
  if (Color) MessageInt(Owner, evBroadcast, cmColorSet, *Color);
  DrawView();
}

// ---------------------------------------------------------------- TColorGroupList

TColorGroupList::TColorGroupList(const TRect& Bounds, TScrollBar* AScrollBar, TColorGroup* AGroups)
    : TListViewer(Bounds, 1, nullptr, AScrollBar), Groups(AGroups) {
  SetRange(GroupCount());
}

void TColorGroupList::Done(bool Free) {
  DisposeColorGroups(Groups);
  Groups = nullptr;
  TListViewer::Done(Free);
}

namespace {
// The range a list has after its stream form was read, with the top item
// kept on it.
void TakeRange(TListViewer& L, int32_t Range) {
  L.SetRange(Range);
  // A stored top item may lie beyond the new range: 9 with a range of 5 becomes 4, and an empty
  // list gives 0.
  L.TopItem = std::clamp(L.TopItem, 0, std::max(Range - 1, 0));
}
}  // namespace

void TColorGroupList::Load(TStream& S) {
  TListViewer::Load(S);
  Groups = LoadColorGroups(S);
  // The range comes from the groups just read, so a failed load, which gives nil, leaves an empty
  // list.
  TakeRange(*this, GroupCount());
}

void TColorGroupList::Store(TStream& S) {
  TListViewer::Store(S);
  StoreColorGroups(S, Groups);
}

TColorGroup* TColorGroupList::Group(int32_t Item) const {
  if (Item < 0) return nullptr;
  TColorGroup* g = Groups;
  for (; g && Item > 0; --Item) g = g->Next;
  return g;
}

int32_t TColorGroupList::GroupCount() const {
  int32_t n = 0;
  for (TColorGroup* g = Groups; g; g = g->Next) ++n;
  return n;
}

void TColorGroupList::FocusItem(int32_t Item) {
  TListViewer::FocusItem(Item);
  // Focused is read after the base has moved it. An empty list sends nil, on which the item list
  // drops its items.
  Message(Owner, evBroadcast, cmNewColorItem, Group(Focused));
}

String TColorGroupList::GetText(int32_t Item, int32_t MaxLen) {
  const TColorGroup* g = Group(Item);
  return String(PStrView(g ? g->Name : nullptr).substr(0, static_cast<std::size_t>(std::max(MaxLen, 0))));
}

void TColorGroupList::HandleEvent(TEvent& E) {
  TListViewer::HandleEvent(E);
  // The item list reports its focus here, and the group keeps it so that the same item is focused
  // when the group is chosen again.
  if (E.What == evBroadcast && E.Message.Command == cmSaveColorIndex)
    if (TColorGroup* g = Group(Focused)) g->Index = static_cast<int32_t>(E.Message.InfoLong);
}

// ---------------------------------------------------------------- TColorItemList

TColorItemList::TColorItemList(const TRect& Bounds, TScrollBar* AScrollBar, TColorItem* AItems)
    : TListViewer(Bounds, 1, nullptr, AScrollBar), Items(AItems) {
  SetRange(ColorItemCount(Items));
}

void TColorItemList::Load(TStream& S) {
  TListViewer::Load(S);
  // Its items are the group list's, given when a group is focused.
  TakeRange(*this, 0);
}

void TColorItemList::FocusItem(int32_t Item) {
  TListViewer::FocusItem(Item);
  // The position is saved before the index is announced. During a change of group this already
  // lands in the new group, because the group list moved its focus before broadcasting. An empty
  // list sends no palette index.
  MessageInt(Owner, evBroadcast, cmSaveColorIndex, Focused);
  if (const TColorItem* i = NthItem(Items, Focused)) MessageInt(Owner, evBroadcast, cmNewColorIndex, i->Index);
}

String TColorItemList::GetText(int32_t Item, int32_t MaxLen) {
  const TColorItem* i = NthItem(Items, Item);
  return String(PStrView(i ? i->Name : nullptr).substr(0, static_cast<std::size_t>(std::max(MaxLen, 0))));
}

void TColorItemList::HandleEvent(TEvent& E) {
  TListViewer::HandleEvent(E);
  if (E.What != evBroadcast || E.Message.Command != cmNewColorItem) return;
  const auto* g = static_cast<const TColorGroup*>(E.Message.InfoPtr);
  // The items stay the group's property and are not freed here.
  Items = g ? g->Items : nullptr;
  const int32_t count = ColorItemCount(Items);
  SetRange(count);
  // The remembered item is held inside the list: 7 in a group of three becomes 2. FocusItem then
  // broadcasts the palette index, which makes the rest of the dialog follow the new group.
  FocusItem(std::clamp(g ? g->Index : 0, 0, std::max(count - 1, 0)));
  DrawView();
}

}  // namespace qor
