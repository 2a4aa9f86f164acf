/*
 * Keeps the state of long item lists as bits in byte arrays and ties the current item to a sibling
 * scroll bar. The shared template links the two both ways: MovedTo sets the bar, and the bar's
 * change broadcast comes back through HandleEvent to MovedTo. Check lists add a second array of
 * the same size for the ticks, and BitsSize has to be known before either array is sized or read.
 * The drop-down form changes its own height and page, noting its place in Open and restoring it in
 * Close.
 */
#include "ui/controls/scrollclusters.h"

#include <algorithm>
#include <cstring>

#include "core/numfmt.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/controls/sitems.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

// Normal and selected text, their hot letters, disabled text, the arrow.
constexpr std::string_view kDropDownPalette = "\x33\x34\x35\x36\x37\x38";
constexpr char kArrowDown = '\x1F', kArrowUp = '\x1E';

// The bytes for N items, as many as a byte count holds.
uint8_t BytesFor(int32_t N) { return static_cast<uint8_t>(std::min((N + 7) / 8, 255)); }

}  // namespace

// ---------------------------------------------------------------- the scrolling part

template <class Base>
TScrollingCluster<Base>::TScrollingCluster(const TRect& Bounds, TSItem* AStrings, TScrollBar* AScrollBar)
    : Base(Bounds, AStrings), ScrollBar(AScrollBar) {
  this->EventMask |= evBroadcast;
  // Rounded up to whole bytes: 33 items give (33 + 7) / 8 = 5. The cap of 255 is there because
  // BitsSize and its stream field are one byte, so the bits cover at most 2040 items.
  BitsSize = BytesFor(this->Count());
  EnableBits.assign(BitsSize, 0xFF);
  this->PageSize = this->Size.Y;
  Awaken();
}

template <class Base>
void TScrollingCluster<Base>::Done(bool Free) {
  EnableBits.clear();
  ScrollBar = nullptr;
  Base::Done(Free);
}

// The sign test comes first because -1 / 8 is 0 and would pass the size test, after which -1 % 8
// would give a negative shift.
template <class Base>
bool TScrollingCluster<Base>::Bit(const std::vector<uint8_t>& Bits, int32_t N) {
  return N >= 0 && static_cast<std::size_t>(N / 8) < Bits.size() && ((Bits[static_cast<std::size_t>(N / 8)] >> (N % 8)) & 1);
}

// N = 10 picks byte 1 and the mask 1 << 2 = 0x04. An N outside the array changes nothing.
template <class Base>
void TScrollingCluster<Base>::SetBit(std::vector<uint8_t>& Bits, int32_t N, bool On) {
  if (N < 0 || static_cast<std::size_t>(N / 8) >= Bits.size()) return;
  uint8_t& b = Bits[static_cast<std::size_t>(N / 8)];
  const auto bit = static_cast<uint8_t>(1u << (N % 8));
  b = static_cast<uint8_t>(On ? b | bit : b & ~bit);
}

template <class Base>
void TScrollingCluster<Base>::ReadBits(TStream& S, std::vector<uint8_t>& Bits) {
  Bits.assign(BitsSize, 0);
  if (BitsSize) S.Read(Bits.data(), Bits.size());
  if (S.Status != stOk) std::fill(Bits.begin(), Bits.end(), 0);
}

template <class Base>
void TScrollingCluster<Base>::LoadScrolling(TStream& S) {
  this->EventMask |= evBroadcast;
  this->PageSize = S.ReadNum<uint8_t>();
  this->TopOffset = S.ReadNum<uint8_t>();
  BitsSize = S.ReadNum<uint8_t>();
  // Follows BitsSize because ReadBits takes its length from it. The call is virtual: check boxes
  // read their ticks here, radio buttons read nothing.
  ReadValues(S);
  ReadBits(S, EnableBits);
  GetPeerViewPtr(S, ScrollBar);
  // A stored top of 40 in a list of 10 becomes 9. The inner max keeps the bounds in order, as
  // clamp requires, when the list is empty.
  this->TopOffset = std::clamp(this->TopOffset, 0, std::max(this->Count() - 1, 0));
  FollowBits();
}

// The fields go out in the order LoadScrolling reads them, so the two must change together.
// Clamping stores a page of 300 as 255, where a bare cast would give 44.
template <class Base>
void TScrollingCluster<Base>::StoreScrolling(TStream& S) {
  S.WriteNum(static_cast<uint8_t>(std::clamp(this->PageSize, 0, 255)));
  S.WriteNum(static_cast<uint8_t>(std::clamp(this->TopOffset, 0, 255)));
  S.WriteNum(BitsSize);
  WriteValues(S);
  S.Write(EnableBits.data(), EnableBits.size());
  PutPeerViewPtr(S, ScrollBar);
}

template <class Base>
void TScrollingCluster<Base>::Awaken() {
  Base::Awaken();
  // Values are 0-based items. An empty list gives the range 0 to 0, and the page step is at least
  // 1 even for a view without height.
  if (ScrollBar)
    ScrollBar->SetParams(this->Sel, 0, std::max(this->Count() - 1, 0), std::max(this->PageSize, 1), 1);
}

template <class Base>
bool TScrollingCluster<Base>::ButtonState(int32_t Item) {
  // The Count test matters because the constructor also sets the spare bits of the last byte: with
  // 5 items, bits 5 to 7 are 1.
  return Item < this->Count() && Bit(EnableBits, Item);
}

// Stops at the first enabled item. With none, or with an empty list, the view loses ofSelectable
// and HandleEvent then returns at once.
template <class Base>
void TScrollingCluster<Base>::FollowBits() {
  bool any = false;
  for (int32_t i = 0; i < this->Count() && !any; ++i) any = ButtonState(i);
  if (any) this->Options |= ofSelectable;
  else this->Options &= ~ofSelectable;
}

template <class Base>
void TScrollingCluster<Base>::SetButtonState(uint32_t Item, bool Enable) {
  if (Item < static_cast<uint32_t>(this->Count())) SetBit(EnableBits, static_cast<int32_t>(Item), Enable);
  FollowBits();
}

template <class Base>
void TScrollingCluster<Base>::MovedTo(int32_t Item) {
  if (Item < 0 || Item >= this->Count()) return;
  Base::MovedTo(Item);
  if (ScrollBar) ScrollBar->SetValue(Item);
  int32_t& top = this->TopOffset;
  const int32_t page = this->PageSize;
  // The page scrolls only as far as needed: with top 0 and page 5, item 7 gives top 7 - 5 + 1 = 3,
  // so items 3 to 7 show; going back to item 2 sets top to 2.
  if (page > 0) {
    if (Item >= top + page) top = Item - page + 1;
    else if (Item <= top) top = Item;
  }
}

template <class Base>
void TScrollingCluster<Base>::HandleEvent(TEvent& E) {
  if (!(this->Options & ofSelectable)) return;
  Base::HandleEvent(E);
  if (E.What != evBroadcast || !ScrollBar || E.Message.InfoPtr != ScrollBar) return;
  if (E.Message.Command == cmScrollBarChanged) {
    MovedTo(ScrollBar->Value);
    this->DrawView();
    this->ClearEvent(E);
  } else if (E.Message.Command == cmScrollBarClicked) {
    this->Select();
  }
}

// The member bodies are in this file and the header declares these instances extern, so a further
// base class needs its own line here.
template class TScrollingCluster<TRadioButtons>;
template class TScrollingCluster<TCheckBoxes>;

// ---------------------------------------------------------------- radio buttons

TScrollRadioButtons::TScrollRadioButtons(const TRect& Bounds, TSItem* AStrings, TScrollBar* AScrollBar)
    : TScrollingCluster(Bounds, AStrings, AScrollBar) {}

void TScrollRadioButtons::Load(TStream& S) {
  TRadioButtons::Load(S);
  LoadScrolling(S);
}

void TScrollRadioButtons::Store(TStream& S) {
  TRadioButtons::Store(S);
  StoreScrolling(S);
}

void TScrollRadioButtons::SetData(const void* Rec) {
  uint32_t v;
  std::memcpy(&v, Rec, sizeof v);
  // Capped so that a large unsigned value cannot turn negative in the cast; MovedTo then ignores
  // it if it lies beyond the list.
  MovedTo(static_cast<int32_t>(std::min<uint32_t>(v, 0x7FFFFFFF)));
}

// ---------------------------------------------------------------- check boxes

TScrollCheckBoxes::TScrollCheckBoxes(const TRect& Bounds, TSItem* AStrings, TScrollBar* AScrollBar)
    : TScrollingCluster(Bounds, AStrings, AScrollBar) {
  ValueBits.assign(BitsSize, 0);
}

void TScrollCheckBoxes::Done(bool Free) {
  ValueBits.clear();
  TScrollingCluster::Done(Free);
}

void TScrollCheckBoxes::Load(TStream& S) {
  TCheckBoxes::Load(S);
  LoadScrolling(S);
}

void TScrollCheckBoxes::Store(TStream& S) {
  TCheckBoxes::Store(S);
  StoreScrolling(S);
}

void TScrollCheckBoxes::ReadValues(TStream& S) { ReadBits(S, ValueBits); }

void TScrollCheckBoxes::WriteValues(TStream& S) { S.Write(ValueBits.data(), ValueBits.size()); }

uint32_t TScrollCheckBoxes::DataSize() { return (Options & ofPlainCluster) ? 0 : BitsSize; }

void TScrollCheckBoxes::GetData(void* Rec) {
  std::memcpy(Rec, ValueBits.data(), std::min<std::size_t>(DataSize(), ValueBits.size()));
  RedrawUnlessComparing();
}

void TScrollCheckBoxes::SetData(const void* Rec) {
  std::memcpy(ValueBits.data(), Rec, std::min<std::size_t>(DataSize(), ValueBits.size()));
  DrawView();
}

bool TScrollCheckBoxes::Mark(int32_t Item) { return Item < Count() && Bit(ValueBits, Item); }

void TScrollCheckBoxes::Press(int32_t Item) {
  MovedTo(Item);
  // A disabled item becomes current but keeps its tick, and Changed runs in either case.
  if (ButtonState(Item)) SetBit(ValueBits, Item, !Bit(ValueBits, Item));
  Changed();
}

void TScrollCheckBoxes::SetAll() {
  const bool none = std::all_of(ValueBits.begin(), ValueBits.end(), [](uint8_t B) { return B == 0; });
  std::fill(ValueBits.begin(), ValueBits.end(), none ? 0xFF : 0);
}

void TScrollCheckBoxes::InvertAll() {
  for (uint8_t& b : ValueBits) b = static_cast<uint8_t>(~b);
}

void TScrollCheckBoxes::ShowCounter() {
  if (!Owner || StreamTypeOf(Owner) != kTabViewTypeNumber) return;
  TWindow* d = OwnerDialog(Owner);
  if (!d) return;
  String text;
  // Sel is 0-based, so Sel 2 of 40 items reads 3 / 40. Otherwise the empty text is still passed on
  // and replaces an earlier counter.
  if ((d->State & sfSelected) && Sel >= 0) {
    text = IntToStr(Sel + 1);
    text += " / ";
    text += IntToStr(Count());
  }
  d->SetCounterInfo(text);
}

void TScrollCheckBoxes::Draw() {
  TCheckBoxes::Draw();
  ShowCounter();
}

// ---------------------------------------------------------------- the drop-down list

TDropDownCheckBoxes::TDropDownCheckBoxes(const TRect& Bounds, TSItem* AStrings, TScrollBar* AScrollBar,
                                         std::string_view ACaption, int32_t AExpandedHeight)
    : TScrollCheckBoxes(Bounds, AStrings, AScrollBar),
      Caption(NewStr(ACaption)),
      CollapsedHeight(std::max(Size.Y, 1)),
      ExpandedHeight(std::clamp(AExpandedHeight, 1, kMaxViewHeight)) {
  PageSize = CollapsedHeight;
}

void TDropDownCheckBoxes::Done(bool Free) {
  DisposeStr(Caption);
  Caption = nullptr;
  SavedPrev = nullptr;
  Lifted_ = {};
  TScrollCheckBoxes::Done(Free);
}

void TDropDownCheckBoxes::Load(TStream& S) {
  TScrollCheckBoxes::Load(S);
  Caption = S.ReadStr();
  CollapsedHeight = std::clamp(S.ReadNum<int32_t>(), 1, kMaxViewHeight);
  ExpandedHeight = std::clamp(S.ReadNum<int32_t>(), 1, kMaxViewHeight);
}

void TDropDownCheckBoxes::Store(TStream& S) {
  TScrollCheckBoxes::Store(S);
  S.WriteStr(Caption);
  S.WriteNum(CollapsedHeight);
  S.WriteNum(ExpandedHeight);
}

TPalette TDropDownCheckBoxes::GetPalette() { return kDropDownPalette; }

void TDropDownCheckBoxes::Open() {
  if (Expanded || !Owner) return;
  // The bar is given ExpandedHeight - 1 rows, which would be none for a one-row list, so it is
  // then left out.
  TScrollBar* bar = ScrollBar && ExpandedHeight > 1 ? ScrollBar : nullptr;
  // Noted before any resize or raise, so that Close can restore the earlier state through Lifted_.
  Lifted_.Note(this, bar);
  SavedPrev = Lifted_.ListPrev;
  GrowTo(Size.X, ExpandedHeight);
  PageSize = ExpandedHeight;
  Expanded = 1;
  if (bar) bar->GrowTo(bar->Size.X, ExpandedHeight - 1);
  Lifted_.Raise(this, bar);
  DrawView();
}

void TDropDownCheckBoxes::Close() {
  if (!Expanded) return;
  GrowTo(Size.X, CollapsedHeight);
  PageSize = CollapsedHeight;
  if (ScrollBar) ScrollBar->GrowTo(ScrollBar->Size.X, CollapsedHeight - 1);
  Lifted_.Restore(this, ScrollBar);
  SavedPrev = nullptr;
  // Cleared before Select, so that a Close reached from there returns at its first test.
  Expanded = 0;
  Select();
  DrawView();
}

void TDropDownCheckBoxes::CloseDropDown() { Close(); }

void TDropDownCheckBoxes::Draw() {
  if (Size.Y <= 1) {
    const auto color = static_cast<uint8_t>(GetColor((State & sfSelected) ? 2 : 1));
    TDrawBuffer b(Size.X);
    MoveChar(b.Data(), ' ', color, Size.X);
    if (Size.X > 1) MoveStr(b.Data() + 1, PStrView(Caption).substr(0, static_cast<std::size_t>(Size.X - 1)), color);
    // Written after the caption so that it wins the last column: at width 20 the caption may fill
    // columns 1 to 19, and the arrow then takes column 19.
    if (Size.X > 0) MoveChar(b.Data() + Size.X - 1, static_cast<uint8_t>(kArrowDown), static_cast<uint8_t>(GetColor(6)), 1);
    WriteLine(0, 0, Size.X, 1, b.Data());
    SetCursor(1, 0);
    if (ScrollBar) ScrollBar->Hide();
    return;
  }
  DrawMultiBox(" [ ] ", " X", true, 1);
  WriteChar(Size.X - 1, 0, CollapsedHeight < PageSize ? kArrowUp : kArrowDown, 6, 1);
  Expanded = 1;
  if (!ScrollBar) return;
  ScrollBar->Show();
  if (State & sfSelected) ScrollBar->MakeFirst();
  ScrollBar->DrawView();
}

void TDropDownCheckBoxes::HandleEvent(TEvent& E) {
  if (!(Options & ofSelectable)) return;
  if (Owner) Owner->Redraw();
  switch (E.What) {
    case evBroadcast:
      if (E.Message.Command == cmReleasedFocus && Expanded) {
        Close();
        ClearEvent(E);
        return;
      }
      break;
    case evKeyDown: {
      if (HotLetter(E)) return;
      if (!(State & sfSelected)) break;
      const uint32_t code = E.Key.KeyCode;
      // These keys count only while the list is open; otherwise they go on to the base class
      // uncleared.
      const bool closing = code == os::kbEnter || code == os::kbKpEnter || code == os::kbEsc;
      if (code == os::kbF4) {
        if (Expanded) Close();
        else Open();
      } else if (code == os::kbDown && Size.Y == 1) {
        Open();
      } else if (closing && Expanded) {
        Close();
      } else {
        break;
      }
      ClearEvent(E);
      return;
    }
    case evMouseDown: {
      Select();
      TPoint m;
      MakeLocal(E.Mouse.Where, m);
      if (m.Y != 0) break;
      // The last two columns count as the arrow: 18 and 19 at width 20. A closed one-row view
      // opens from any column, but an open list closes only from the arrow, so other clicks on its
      // first row go on to the base class.
      const bool arrow = m.X >= Size.X - 2;
      if (Expanded && arrow) Close();
      else if (!Expanded && (Size.Y == 1 || arrow)) Open();
      else break;
      ClearEvent(E);
      return;
    }
    default:
      break;
  }
  TScrollCheckBoxes::HandleEvent(E);
}

}  // namespace qor
