/*
 * Shows a collection of strings that the box owns: NewList frees the old one when another arrives,
 * and Done frees the last. Whatever changes the list also resets the range, which the focus is
 * then held to. GetData hands out the list's pointer without giving up ownership. While the owner
 * restores its data, the list is never replaced.
 */
#include "ui/controls/listbox.h"

#include <algorithm>
#include <cstring>

#include "core/collect.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// The collections whose items are heap strings.
bool HoldsHeapStrings(TCollection* C) {
  if (dynamic_cast<TLongStringCollection*>(C)) return false;
  // GetText casts each item to PString, so a collection with other items must not get in.
  return dynamic_cast<THeapStrItems<TCollection>*>(C) || dynamic_cast<THeapStrItems<TSortedCollection>*>(C);
}

}  // namespace

TListBox::TListBox(const TRect& Bounds, int32_t ANumCols, TScrollBar* AScrollBar)
    : TListViewer(Bounds, ANumCols, nullptr, AScrollBar) {
  SetRange(0);
}

TListBox::TListBox(LoadTag) : TListViewer(kLoadTag) {}

void TListBox::Done(bool Free) {
  FreeAndClear(List);
  TListViewer::Done(Free);
}

void TListBox::Load(TStream& S) {
  TListViewer::Load(S);
  List = S.GetAs<TCollection>();
  if (List && !HoldsHeapStrings(List)) {
    FreeAndClear(List);
    S.Error(stGetError, 0);
  }
  // The range is the list's.
  SetRange(List ? List->Count : 0);
  if (Focused != kNoFocus) FocusItem(Focused);
}

void TListBox::Store(TStream& S) {
  TListViewer::Store(S);
  S.Put(List);
}

uint32_t TListBox::DataSize() { return sizeof(TListBoxRec); }

void TListBox::GetData(void* Rec) {
  const TListBoxRec r{List, Focused};
  std::memcpy(Rec, &r, sizeof r);
}

bool TListBox::Restoring() const { return Owner && Owner->IsRestoringData(); }

void TListBox::SetData(const void* Rec) {
  TListBoxRec r;
  std::memcpy(&r, Rec, sizeof r);
  // Compared before NewList can change List. During a restore a different list leaves everything
  // as it was, while the same list gets its focus back. The focus is clamped: 9 on a list of 5
  // items becomes 4.
  const bool same = r.List == List;
  NewList(r.List);
  if (Restoring() && !same) return;
  // The focus stays on the list.
  FocusItem(Range > 0 ? std::clamp(r.Focused, 0, Range - 1) : 0);
  if (!Restoring()) DrawView();
}

int32_t TListBox::GetKind() { return TypeNumber; }

void TListBox::NewList(TCollection* AList) {
  if (Restoring()) return;
  // Passing the current list again must not free it; this only refreshes the range after items
  // were added or removed.
  if (AList != List) {
    FreeObject(List);
    List = AList;
  }
  SetRange(List ? List->Count : 0);
  if (Range > 0) FocusItem(0);
  DrawView();
}

String TListBox::GetText(int32_t Item, int32_t MaxLen) {
  if (!List || Item < 0 || Item >= List->Count) return String();
  String s = PStrView(static_cast<PString>(List->At(Item)));
  TruncStr(s, MaxLen);
  return s;
}

void TListBox::HandleEvent(TEvent& E) {
  TListViewer::HandleEvent(E);
  if (E.What != evKeyDown || !(Options & ofMovesItems)) return;
  const uint32_t code = E.Key.KeyCode;
  // The key is used up only if an item moved; at either end of the list it stays available to
  // others.
  if ((code == os::kbCtrlUp || code == os::kbCtrlDown) && MoveListItem(code == os::kbCtrlUp, List, this))
    ClearEvent(E);
}

// Swaps the focused item with its neighbor and lets the focus follow: with row 2 focused, Up
// exchanges items 2 and 1 and focuses row 1. Range and Count are both checked, since the view's
// range may differ from the collection's size.
bool MoveListItem(bool Up, TCollection* List, TListViewer* View) {
  if (!List || !View) return false;
  const int32_t u = View->Focused;
  if (u < 0 || u >= List->Count) return false;
  if (Up) {
    if (u == 0) return false;
  } else if (u == View->Range - 1 || u + 1 >= List->Count) {
    return false;
  }
  const int32_t to = Up ? u - 1 : u + 1;
  List->Exchange(u, to);
  View->FocusItemNum(to);
  return true;
}

}  // namespace qor
