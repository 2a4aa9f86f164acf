/*
 * Keeps the items twice: as a linked menu, which the pop-up runs, and as a 1-based table of
 * pointers into that menu, for stepping and drawing. AddItem fills both, so an item's number, its
 * slot and its command stay in step. The keys, the pop-up's answer and SetData all meet in
 * Current, which Draw shows and GetData returns less 1.
 */
#include "ui/choices/popupchoice.h"

#include <algorithm>
#include <cstring>

#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/controls/sitems.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// Colours of the owner: the line and the focused line.
constexpr uint16_t kLineColor = 17, kFocusedColor = 18;

// Constant expressions, because HandleEvent uses them as case labels.
constexpr uint32_t kShiftPgUp = os::KeyCodeOf(os::PcKey::PgUp, os::kModShift);
constexpr uint32_t kShiftPgDn = os::KeyCodeOf(os::PcKey::PgDn, os::kModShift);
constexpr uint32_t kCtrlShiftDown = os::KeyCodeOf(os::PcKey::Down, os::kModCtrl | os::kModShift);
static_assert(os::kbCtrlDown == 0x49100 && kCtrlShiftDown == 0x79100);

}  // namespace

// Uses up the chain: each node and its string are freed once AddItem is through with them, so the
// caller must not touch AItems afterwards.
TPopupChoice::TPopupChoice(const TRect& Bounds, TSItem* AItems) : TView(Bounds) {
  Options |= ofSelectable | ofFirstClick;
  ChoiceMenu = NewMenu(nullptr);
  // Slot 0 is a null filler that lets Items[i] be item i.
  Items.assign(1, nullptr);
  for (TSItem* p = AItems; p;) {
    AddItem(PStrView(p->Value));
    TSItem* next = p->Next;
    DisposeStr(p->Value);
    delete p;
    p = next;
  }
}

// The table only points into the menu, so it is emptied along with it. With Count at 0, Draw no
// longer looks into the table.
void TPopupChoice::Done(bool Free) {
  DisposeMenu(ChoiceMenu);
  ChoiceMenu = nullptr;
  Items.clear();
  Count = 0;
  TView::Done(Free);
}

// Count goes up even when NewItem gives nothing, so later items keep their numbers: the third name
// gets command 62103 whatever came before it. The max keeps a line narrower than 2 from turning
// into a huge unsigned length.
void TPopupChoice::AddItem(std::string_view Name) {
  ++Count;
  const std::string_view name = Name.substr(0, static_cast<std::size_t>(std::max(Size.X - 2, 0)));
  TMenuItem* item = NewItem(name, "", 0, kChoiceCommandBase + static_cast<uint32_t>(Count), 0, nullptr);
  if (item) {
    TMenuItem** last = &ChoiceMenu->Items;
    while (*last) last = &(*last)->Next;
    *last = item;
  }
  // An item without a name is an empty place that is never chosen.
  Items.push_back(item);
}

void TPopupChoice::Load(TStream& S) {
  TView::Load(S);
  Current = S.ReadNum<int32_t>();
  const auto count = S.ReadNum<int32_t>();
  ChoiceMenu = NewMenu(nullptr);
  Items.assign(1, nullptr);
  // Every name takes at least its length byte.
  if (count < 0 || count > S.GetSize() - S.GetPos()) {
    // An error the stream already carries is kept.
    if (S.Status == stOk) S.Error(stReadError, 0);
    return;
  }
  for (int32_t i = 0; i < count && S.Status == stOk; ++i) AddItem(S.ReadString());
  Current = 1;
}

void TPopupChoice::Store(TStream& S) {
  TView::Store(S);
  S.WriteNum(Current);
  S.WriteNum(Count);
  // An empty place is written as an empty name, which keeps the numbering of the items after it.
  for (int32_t i = 1; i <= Count; ++i) S.WriteString(Items[static_cast<std::size_t>(i)] ? PStrView(Items[static_cast<std::size_t>(i)]->Name) : "");
}

uint32_t TPopupChoice::DataSize() { return sizeof(int32_t); }

void TPopupChoice::GetData(void* Rec) {
  const int32_t v = Current - 1;
  std::memcpy(Rec, &v, sizeof v);
}

void TPopupChoice::SetData(const void* Rec) {
  int32_t v;
  std::memcpy(&v, Rec, sizeof v);
  // With 4 items a record of 9 becomes item 4 and -1 becomes item 1. Count is tested first because
  // clamp needs an upper bound not below the lower one.
  Current = Count > 0 ? std::clamp(v, 0, Count - 1) + 1 : 1;
  DrawView();
}

// The line's colour depends on sfFocused, so a change of state needs a redraw.
void TPopupChoice::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  DrawView();
}

void TPopupChoice::Draw() {
  const auto color = static_cast<uint8_t>(GetColor((State & sfFocused) ? kFocusedColor : kLineColor));
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), ' ', color, Size.X);
  if (Size.X > 0) MoveChar(b.Data(), '[', color, 1);
  if (Count > 0 && Items[static_cast<std::size_t>(Current)] && Size.X > 1)
    MoveCStr(b.Data() + 1, PStrView(Items[static_cast<std::size_t>(Current)]->Name), static_cast<uint16_t>(color | color << 8));
  if (Size.X > 1) MoveChar(b.Data() + Size.X - 1, ']', color, 1);
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

bool TPopupChoice::Enabled(int32_t I) const {
  if (I < 1 || I > Count) return false;
  const TMenuItem* item = Items[static_cast<std::size_t>(I)];
  return item && CommandEnabled(item->Command);
}

void TPopupChoice::StepTo(int32_t Step) {
  int32_t i = Current;
  for (int32_t k = 0; k < Count; ++k) {
    // Adding Count keeps the remainder from going negative: from item 1 of 5, a step of -1 gives
    // (0 - 1 + 5) % 5 + 1 = 5.
    i = (i - 1 + Step + Count) % Count + 1;
    if (Enabled(i)) {
      Current = i;
      return;
    }
  }
}

void TPopupChoice::Popup() {
  if (Count == 0 || !ChoiceMenu->Items) return;
  auto* box = new TMenuPopup(TRect(0, 0, 0, 0), ChoiceMenu);
  // The chosen item's row lies on the line.
  TRect r = box->GetExtent();
  TPoint at;
  MakeGlobal({0, 0}, at);
  // Row 0 of the box is its frame, so item n lies n rows below the top: with the line on row 10
  // and item 3 chosen, the box starts at row 7.
  r.Move(at.X - 2, at.Y - Current);
  r.B.X -= 2;
  // A box that would start above the screen is moved down to row 0, and the chosen item then no
  // longer covers the line.
  if (r.A.Y < 0) r.Move(0, -r.A.Y);
  r.B.Y = r.A.Y + Count + 2;
  box->Locate(r);
  ChoiceMenu->Default = Items[static_cast<std::size_t>(Current)];
  box->AppColors = 1;
  box->IgnoreMouseUp = 1;
  TGroup* host = Framework.Application ? Framework.Application : Owner;
  const uint32_t result = host ? host->ExecView(box) : 0;
  FreeObject(box);
  // Only a command of the items chooses.
  if (result > kChoiceCommandBase && result <= kChoiceCommandBase + static_cast<uint32_t>(Count)) {
    Current = static_cast<int32_t>(result - kChoiceCommandBase);
    DrawView();
  }
}

void TPopupChoice::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What == evMouseDown) {
    Select();
    ClearEvent(E);
    Popup();
    return;
  }
  if (E.What != evKeyDown || !(State & sfFocused)) return;
  const uint32_t code = E.Key.KeyCode;
  const uint8_t ch = E.Key.CharCode();
  switch (code) {
    case os::kbSpace:
    case os::kbDown:
    case os::kbPgDn:
    case kShiftPgDn: StepTo(1); break;
    case os::kbUp:
    case os::kbPgUp:
    case kShiftPgUp: StepTo(-1); break;
    case os::kbHome:
      for (int32_t i = 1; i <= Count; ++i)
        if (Enabled(i)) {
          Current = i;
          break;
        }
      break;
    case os::kbEnd: {
      int32_t i = Count;
      while (i > 0 && !Enabled(i)) --i;
      // When no item is enabled the search ends at 0, and the max keeps Current a valid 1-based
      // number.
      Current = std::max(i, 1);
      break;
    }
    case os::kbF4:
    case os::kbCtrlDown:
    case kCtrlShiftDown:
      ClearEvent(E);
      Popup();
      return;
    default:
      // The letter only opens the menu: its event is cleared first, so it does not pick an item
      // itself. Other keys leave through the return uncleared.
      if ((code & os::kbModifierBits) == 0 && ch > 0x20) {
        ClearEvent(E);
        Popup();
      }
      return;
  }
  ClearEvent(E);
  DrawView();
}

}  // namespace qor
