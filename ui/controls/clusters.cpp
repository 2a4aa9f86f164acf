/*
 * Shows a set of items in columns, each with a mark, and lets keys and mouse move among them and
 * press them. HandleEvent passes the mouse to HandleMouse and keys to HandleKey, which ask
 * KeyTarget, HotLetter or FindSel for the item, then move Sel and call Press. Radio buttons, check
 * boxes and multi-state boxes supply their own Press and marks and differ in how they read Value.
 * EnableMask says which of the first 32 items may be used, and a cluster with none enabled stops
 * being selectable. TopOffset and PageSize limit the display to one page of a longer list.
 */
#include "ui/controls/clusters.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/controls/sitems.h"
#include "ui/keys/keyconv.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

// Normal text, selected text, the hot letters of both, disabled text.
constexpr std::string_view kClusterPalette = "\x10\x11\x12\x12\x1F";

// Interface Setup Options: the flat style of the controls; the cursor
// keys stop at the ends instead of wrapping round.
constexpr uint32_t kFlatStyle = 0x100000;
constexpr uint32_t kNoWrap = 0x1000000;
// Interface Setup AdvOptions: the current item's text in the dialog's
// frame; a dialog with this option keeps its own text there.
constexpr uint32_t kFocusLineInfo = 0x20;
constexpr uint32_t ofNoFocusLineInfo = 0x100000;

// The commands that copy the current item's text, as Ctrl+Ins does.
constexpr uint32_t kCopyCommand = 19023, kCopyCommandOther = 21;

constexpr uint32_t kbAltSpace = os::KeyCodeOf(os::PcKey::Space, os::kModAlt);
static_assert(kbAltSpace == 0x83920);

// KeyTarget: the key is none of the cursor keys.
constexpr int32_t kNotAMove = -2;

// A cell's character, its colour kept.
void PutChar(TDrawCell* B, char C) { MoveChar(B, static_cast<uint8_t>(C), 0, 1); }

}  // namespace

// ---------------------------------------------------------------- life

TCluster::TCluster(const TRect& Bounds, TSItem* AStrings) : TView(Bounds) {
  // ofCurrentLayout records that a stored cluster carries an enable mask; Load depends on it to
  // know what to read.
  Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess | ofCurrentLayout;
  Strings.SetLimit(SItemCount(AStrings));
  SItemsToCollection(&Strings, AStrings);
  // Column 2 is where the mark stands inside an icon such as " [ ] ".
  SetCursor(2, 0);
  ShowCursor();
}

TCluster::TCluster(LoadTag) : TView(kLoadTag) {}

void TCluster::Done(bool Free) {
  // Strings is a member of the cluster, so its contents go but the collection object itself is not
  // freed.
  Strings.Done(false);
  TView::Done(Free);
}

void TCluster::Load(TStream& S) {
  TView::Load(S);
  Value = S.ReadNum<uint32_t>();
  Sel = S.ReadNum<int32_t>();
  if (Options & (ofCurrentLayout | ofOlderLayout)) {
    EnableMask = S.ReadNum<uint32_t>();
  } else {
    // The older layout has no mask, so all items start enabled. Setting the flag makes the next
    // Store describe correctly the mask it writes.
    EnableMask = 0xFFFFFFFF;
    Options |= ofCurrentLayout;
  }
  Strings.Load(S);
  // The current item is one of the items.
  Sel = std::clamp(Sel, 0, std::max(Count() - 1, 0));
  // Paging is not stored; a loaded cluster starts unpaged, at its first item.
  PageSize = TopOffset = 0;
  // ofSelectable came from the stream with the options and must agree with the mask just read.
  FollowButtonStates();
}

void TCluster::Store(TStream& S) {
  // The base part writes Options first, and Load needs them before it can decide whether a mask
  // follows.
  TView::Store(S);
  S.WriteNum(Value);
  S.WriteNum(Sel);
  S.WriteNum(EnableMask);
  Strings.Store(S);
}

// ---------------------------------------------------------------- data

uint32_t TCluster::DataSize() { return (Options & ofPlainCluster) ? 0 : sizeof Value; }

void TCluster::RedrawUnlessComparing() {
  // While the owner merely compares data, GetData is a plain read and the screen stays untouched.
  if (!Owner || !Owner->IsComparingData()) DrawView();
}

void TCluster::GetData(void* Rec) {
  std::memcpy(Rec, &Value, DataSize());
  RedrawUnlessComparing();
}

void TCluster::SetData(const void* Rec) {
  if (DataSize() == 0) return;
  uint32_t v;
  std::memcpy(&v, Rec, sizeof v);
  // Bits in KeepMask survive from the old value. With Value 0101, KeepMask 0100 and a new 0010
  // (binary) the result is 0110.
  Value = KeepMask ? (Value & KeepMask) | (v & ~KeepMask) : v;
  DrawView();
}

// Each item has its own help context, counted from the cluster's: HelpCtx 100 with item 2 current
// gives 102. 0 means no help and stays 0.
uint16_t TCluster::GetHelpCtx() { return HelpCtx == 0 ? 0 : static_cast<uint16_t>(HelpCtx + Sel); }

TPalette TCluster::GetPalette() { return kClusterPalette; }

// ---------------------------------------------------------------- items

std::string_view TCluster::Text(int32_t Item) {
  if (Item < 0 || Item >= Count()) return {};
  return PStrView(static_cast<PString>(Strings.Items[Item]));
}

// The mask has 32 bits, so items from 32 on count as disabled; the range test also keeps the shift
// within what the language defines.
bool TCluster::ButtonState(int32_t Item) { return Item >= 0 && Item < 32 && ((EnableMask >> Item) & 1); }

bool TCluster::Mark(int32_t) { return false; }

// The result is an index into the Marker string of DrawMultiBox: 0 for its first character, 1 for
// its second.
uint8_t TCluster::MultiMark(int32_t Item) { return Mark(Item) ? 1 : 0; }

void TCluster::Press(int32_t) {}

void TCluster::Changed() { Message(Owner, evBroadcast, cmClusterChanged, this); }

void TCluster::MovedTo(int32_t Item) {
  Sel = Item;
  if (State & sfSelected) UpdateInfo(false);
}

void TCluster::FollowButtonStates() {
  // The mask cannot describe more than 32 items, so a longer cluster keeps its option as it is.
  if (Count() > 32) return;
  bool any = false;
  for (int32_t i = 0; i < Count() && !any; ++i) any = ButtonState(i);
  // With no item enabled, or no items, the cluster drops out of focus selection, and HandleEvent
  // then ignores what reaches it.
  if (any) Options |= ofSelectable;
  else Options &= ~ofSelectable;
}

void TCluster::SetButtonState(uint32_t AMask, bool Enable) {
  if (Enable) EnableMask |= AMask;
  else EnableMask &= ~AMask;
  FollowButtonStates();
}

void TCluster::SetAll() {}

void TCluster::InvertAll() {}

void TCluster::UpdateInfo(bool Leaving) {
  if (!(UiSettings.InterfaceAdvOptions & kFocusLineInfo) || Count() == 0) return;
  TWindow* d = OwnerDialog(this);
  if (!d || (d->Options & ofNoFocusLineInfo)) return;
  // On leaving, the frame gets back the dialog's own text, which may be empty.
  if (Leaving) {
    d->SetCounterInfo(d->OwnInfo);
    return;
  }
  // A text of the dialog's own takes precedence over the item's, except in a paged dialog.
  if (!d->OwnInfo.empty() && !d->IsPagedDialog()) return;
  const String text = TrimRightView(StripHotKeyMarks(Text(Sel)));
  d->SetCounterInfo(text.empty() ? std::string() : "[~" + text.str() + "~]");
}

void TCluster::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  // The comparisons are exact, so a call that changes several state bits at once passes by both
  // branches.
  if (AState == sfSelected) {
    UpdateInfo(!Enable);
    DrawView();
  } else if (AState == sfFocused) {
    UpdateInfo(!Enable);
  }
}

// ---------------------------------------------------------------- layout and drawing

int32_t TCluster::Column(int32_t Item) {
  const int32_t h = Height();
  // The first column needs no measuring.
  if (Item < h) return 0;
  // Each column before Item's is its widest text + 6 wide; past the items
  // a column is 6 wide.
  const int64_t shown = std::max(Count() - TopOffset, 0);
  // With 3 rows, item 6 lies in column 2. If the widest texts before it are 4 and 7 characters
  // long, it starts at (4 + 6) + (7 + 6) = 23.
  const int64_t columns = Item / h;
  int64_t col = 0;
  for (int64_t c = 0; c < columns; ++c) {
    const int64_t first = c * h;
    if (first >= shown) {
      // The remaining empty columns are added in one step, so a large Item does not lengthen the
      // loop.
      col += (columns - c) * 6;
      break;
    }
    int32_t width = 0;
    for (int64_t r = 0; r < h && first + r < shown; ++r)
      width = std::max(width, CStrLen(Text(static_cast<int32_t>(TopOffset + first + r))));
    col += width + 6;
  }
  // The sum is kept in 64 bits and limited here, so very long lists cannot wrap round to a
  // negative column.
  return Saturate32(col);
}

int32_t TCluster::FindSel(TPoint P) {
  if (!GetExtent().Contains(P)) return -1;
  const int32_t h = Height();
  // Goes on a column at a time until the next one starts right of the point. Each column is at
  // least 6 wide, so the loop ends. With 3 rows, a click in row 1 of the second column gives i = 3
  // and item TopOffset + 4.
  int32_t i = 0;
  while (P.X >= Column(i + h)) i += h;
  const int64_t s = int64_t{TopOffset} + i + P.Y;
  // The space below the last item of a short column belongs to no item.
  return s < Count() ? static_cast<int32_t>(s) : -1;
}

void TCluster::DrawMultiBox(std::string_view Icon, std::string_view Marker, bool ForceIcons, int32_t EndShift) {
  const uint16_t normal = GetColor(0x0301), current = GetColor(0x0402), disabled = GetColor(0x0505);
  const bool plain = (Options & ofPlainCluster) && !ForceIcons;
  const bool flat = UiSettings.InterfaceOptions & kFlatStyle;
  const bool selected = State & sfSelected;
  const int32_t h = Height();
  // A paging cluster shows one page.
  int32_t shown = std::max(Count() - TopOffset, 0);
  // Items beyond the page stay hidden even if there is room for them.
  if (PageSize > 0) shown = std::min(shown, PageSize);
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', static_cast<uint8_t>(normal), Size.X);
    // A screen row holds every h-th item: with 3 rows, row 1 shows items 1, 4, 7 and so on,
    // counted from TopOffset.
    for (int32_t cur = y; cur < shown; cur += h) {
      const int32_t item = TopOffset + cur, col = Column(cur);
      const std::string_view text = Text(item);
      // Only what the row's 512 cells can hold.
      if (col >= Size.X || col + CStrLen(text) + 5 >= kMaxViewWidth + 1) continue;
      // Disabled takes precedence: such an item keeps its grey colour even when it is the current
      // one.
      const uint16_t color = !ButtonState(item) ? disabled : (item == Sel && selected) ? current : normal;
      // Fills to the right edge; the next column then overwrites its own part, so columns must be
      // drawn from left to right.
      MoveChar(b.Data() + col, ' ', static_cast<uint8_t>(color), Size.X - col);
      if (!plain) {
        MoveStr(b.Data() + col, Icon, static_cast<uint8_t>(color));
        const uint8_t state = MultiMark(item);
        // A state without a character in Marker shows as a blank.
        PutChar(b.Data() + col + 2, state < Marker.size() ? Marker[state] : ' ');
      }
      MoveCStr(b.Data() + col + (plain ? 1 : 5), text, color);
      if (flat && selected && item == Sel) {
        PutChar(b.Data() + col, '>');
        // The closing marker goes into the last cell before the next column, moved left by
        // EndShift.
        const int32_t end = Column(cur + h) - 1 - EndShift;
        if (end > col && end < Size.X) PutChar(b.Data() + end, '<');
      }
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
  // Negative when the current item is on an earlier page; the cursor then has no place to stand.
  const int32_t at = Sel - TopOffset;
  if (plain || at < 0) HideCursor();
  else SetCursor(Column(at) + 2, Row(at));
}

// ---------------------------------------------------------------- events

int32_t TCluster::StepRight(int32_t From) {
  // Without pages, stepping past the end goes on in the next row of the first column. With 3 rows
  // and 8 items, 1 goes to 4, then 7, then (10 + 1) % 3 = 2.
  const int32_t n = Count(), h = Height();
  int64_t i = int64_t{From} + h;
  if (PageSize > 0) {
    const int64_t end = int64_t{TopOffset} + PageSize;
    if (i >= end) {
      if (From == end - 1) {
        i = end;  // the first item of the next page
      } else {
        // The same wrap within a page. With TopOffset 6, 3 rows and pages of 6, item 10 gives i =
        // 13, then 20 % 9 = 2, and adding 6 gives item 8, the start of the next row.
        i = (TopOffset + i + 1) % (int64_t{TopOffset} + h);
        // If a page is a single column, the remainder is already the next item: with TopOffset 6
        // and pages of 3, item 7 gives 17 % 9 = 8.
        if (PageSize != h) i += TopOffset;
      }
    }
  } else if (i >= n) {
    i = (i + 1) % h;
  }
  return i >= n ? 0 : static_cast<int32_t>(i);
}

int32_t TCluster::StepLeft(int32_t From) {
  const int32_t n = Count(), h = Height();
  // From the first item, Left wraps round to the last.
  if (From <= 0) return n - 1;
  int64_t i = int64_t{From} - h;
  if (PageSize > 0) {
    // The page's first item steps back to the last one of the page before; the others wrap to the
    // end of the row above.
    if (i < TopOffset) i = From == TopOffset ? From - 1 : int64_t{(PageSize + h - 1) / h} * h + i - 1;
  } else if (i < 0) {
    // The mirror of StepRight. With 3 rows and 8 items, 1 gives -2, then 9 - 2 - 1 = 6, the last
    // column one row up.
    i = int64_t{(n + h - 1) / h} * h + i - 1;
  }
  // The last column may be short: with 7 items, 2 wraps to 7, which does not exist, and is limited
  // to 6.
  return static_cast<int32_t>(std::clamp<int64_t>(i, 0, n - 1));
}

// Answers the item to go to, -1 for a cursor key that leads nowhere, or kNotAMove. The difference
// matters to FocusedKey, which uses up the key in the first two cases.
int32_t TCluster::KeyTarget(uint32_t Code) {
  const int32_t n = Count();
  const bool noWrap = UiSettings.InterfaceOptions & kNoWrap;
  // From Sel, step by step, the first enabled item within count + 1
  // tries; a step answering -1 ends the search.
  auto search = [&](auto Step) {
    int32_t i = Sel;
    // The limit on tries ends the search when no item can be reached, for example when all are
    // disabled.
    for (int32_t k = 0; k <= n && n > 0; ++k) {
      i = Step(i);
      if (i < 0) return -1;
      if (ButtonState(i)) return i;
    }
    return -1;
  };
  switch (Code) {
    case os::kbHome: return n > 0 ? 0 : -1;
    case os::kbEnd: return n - 1;
    // Ctrl+Home and Ctrl+End stay on the page. With TopOffset 6, pages of 6 and 10 items, Ctrl+End
    // gives min(11, 9) = 9.
    case os::kbCtrlHome: return n > 0 ? std::min(TopOffset, n - 1) : -1;
    case os::kbCtrlEnd: return PageSize > 0 ? std::min(TopOffset + PageSize - 1, n - 1) : n - 1;
    // Without paging PageSize is 0, so the step stays where it is and an enabled current item is
    // simply found again.
    case os::kbPgUp: return search([&](int32_t i) { return i - PageSize < 0 ? n - 1 : i - PageSize; });
    case os::kbPgDn: return search([&](int32_t i) { return int64_t{i} + PageSize >= n ? 0 : i + PageSize; });
    case os::kbUp: return search([&](int32_t i) { return i - 1 < 0 ? (noWrap ? -1 : n - 1) : i - 1; });
    case os::kbDown: return search([&](int32_t i) { return i + 1 >= n ? (noWrap ? -1 : 0) : i + 1; });
    case os::kbRight:
      // Without wrapping, Right stops only at the very last item; from the end of other rows it
      // still goes on to the next row.
      if (noWrap && Sel == n - 1) return -1;
      return search([&](int32_t i) { return StepRight(i); });
    case os::kbLeft:
      if (noWrap && Sel == 0) return -1;
      return search([&](int32_t i) { return StepLeft(i); });
    default: return kNotAMove;
  }
}

bool TCluster::HotLetter(TEvent& E) {
  if (E.What != evKeyDown) return false;
  const uint32_t code = E.Key.KeyCode;
  const auto ch = static_cast<char>(E.Key.CharCode());
  const char alt = AltCodeToChar(code);
  // As with buttons, a bare letter counts only after the focused view has declined it, while the
  // Alt form works in either phase.
  const bool post = Owner && Owner->Phase == phPostProcess;
  for (int32_t i = 0; i < Count(); ++i) {
    const char hot = HotKeyChar(Text(i));
    if (hot == 0) continue;
    const bool hit = code == CharToAltCode(hot) ||
                     (post && ((ch != 0 && UpCaseChar(ch) == hot) || (alt != 0 && UpCaseChar(alt) == hot)));
    if (!hit) continue;
    // A disabled item's letter leaves the key to others.
    if (!ButtonState(i)) return false;
    // If another view refuses to give up the focus, nothing is pressed, but the key is used up all
    // the same.
    if (Focus()) {
      MovedTo(i);
      Press(i);
      DrawView();
    }
    ClearEvent(E);
    return true;
  }
  return false;
}

bool TCluster::HandleMouse(TEvent& E) {
  TPoint m;
  MakeLocal(E.Mouse.Where, m);
  // The right button turns pages; without paging it is left to others.
  if (E.Mouse.Buttons & mbRightButton) {
    if (PageSize <= 0) return false;
    // The first item of the next page that is enabled, at most count + 1
    // pages on.
    const int32_t n = Count();
    int64_t start = int64_t{TopOffset} + PageSize;
    for (int32_t k = 0; k <= n; ++k) {
      // Past the last page the search begins again at the first.
      if (start >= n) start = 0;
      if (ButtonState(static_cast<int32_t>(start))) {
        MovedTo(static_cast<int32_t>(start));
        // Rounds down to the start of a page: with pages of 5, item 10 gives TopOffset 10.
        TopOffset = static_cast<int32_t>(start / PageSize * PageSize);
        DrawView();
        break;
      }
      start += PageSize;
    }
    ClearEvent(E);
    return true;
  }
  if (!(E.Mouse.Buttons & mbLeftButton)) return false;
  // Sel is set directly, not through MovedTo, so a radio button's Value does not change before the
  // mouse is released.
  if (const int32_t i = FindSel(m); i != -1 && ButtonState(i)) Sel = i;
  DrawView();
  // While the button is held the cursor shows on the current item only.
  do {
    MakeLocal(E.Mouse.Where, m);
    if (FindSel(m) == Sel) ShowCursor();
    else HideCursor();
  } while (MouseEvent(E, evMouseMove));
  ShowCursor();
  MakeLocal(E.Mouse.Where, m);
  // Presses only if the mouse is released over the item that is current; dragging off it cancels
  // the press.
  if (FindSel(m) == Sel && ButtonState(Sel)) Press(Sel);
  DrawView();
  ClearEvent(E);
  return true;
}

// True means that the key is used up, even if the cursor stayed where it was.
bool TCluster::FocusedKey(uint32_t Code) {
  switch (Code) {
    case kbAltSpace: InvertAll(); return true;
    case os::kbCtrlSpace: SetAll(); return true;
    case os::kbCtrlIns: {
      String text = Text(Sel);
      // The text goes out as the address of a local string, so the receiver must copy it during
      // the call.
      if (Framework.Application) Message(Framework.Application, evCommand, cmClipboardPut, &text);
      return true;
    }
    default: {
      const int32_t to = KeyTarget(Code);
      if (to == kNotAMove) return false;
      if (to >= 0) {
        MovedTo(to);
        // Shows the page that holds the target: with pages of 5, item 12 gives 12 / 5 * 5 = 10.
        if ((Code == os::kbPgUp || Code == os::kbPgDn) && PageSize > 0) TopOffset = to / PageSize * PageSize;
      }
      return true;
    }
  }
}

bool TCluster::HandleKey(TEvent& E) {
  // The Shift forms of the keys act as the plain ones.
  const uint32_t code = MapCtrlCursorKey(E.Key.KeyCode) & ~os::kbShiftBits;
  const bool focused = State & sfFocused;
  if (focused && FocusedKey(code)) {
    DrawView();
    ClearEvent(E);
    return true;
  }
  // Hot letters are tried without the focus too, since the cluster takes part in the pre- and
  // post-process phases.
  if (HotLetter(E)) return true;
  // Space comes last, so a hot letter takes precedence, and it works only with the focus;
  // elsewhere it stays free for the view being typed into.
  if (focused && code == os::kbSpace) {
    Press(Sel);
    DrawView();
    ClearEvent(E);
    return true;
  }
  return false;
}

void TCluster::HandleEvent(TEvent& E) {
  MapCtrlKeyEvent(E);
  TView::HandleEvent(E);
  // With every item disabled, only the base handler sees the events.
  if (!(Options & ofSelectable)) return;
  switch (E.What) {
    case evCommand:
      if (E.Message.Command == kCopyCommand || E.Message.Command == kCopyCommandOther) {
        ClearEvent(E);
        // Sent to itself as the key, so that copying follows one path through FocusedKey, which
        // acts only with the focus.
        Message(this, evKeyDown, os::kbCtrlIns, nullptr);
      }
      break;
    case evMouseWheel: {
      Select();
      // Read before the event is rewritten as a key press.
      const bool up = E.Mouse.Buttons & mbWheelBack;
      E.What = evKeyDown;
      E.Key = TKeyEventData{};
      E.Key.KeyCode = up ? os::kbUp : os::kbDown;
      // A turn of the wheel thus obeys the same rules as Up and Down, including skipped disabled
      // items and the no-wrap option.
      HandleKey(E);
      break;
    }
    case evMouseDown:
      HandleMouse(E);
      break;
    case evKeyDown:
      HandleKey(E);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- radio buttons

void TRadioButtons::Draw() { DrawMultiBox(" ( ) ", " \x07"); }

// Value is the index of the chosen item, not a set of bits.
bool TRadioButtons::Mark(int32_t Item) { return Item >= 0 && static_cast<uint32_t>(Item) == Value; }

void TRadioButtons::Press(int32_t Item) {
  Value = static_cast<uint32_t>(Item);
  Changed();
}

// Moving to an item also chooses it, but without the cmClusterChanged broadcast that Press sends.
void TRadioButtons::MovedTo(int32_t Item) {
  TCluster::MovedTo(Item);
  Value = static_cast<uint32_t>(Item);
}

void TRadioButtons::SetData(const void* Rec) {
  TCluster::SetData(Rec);
  // The current item follows the data, so the cursor stands on the chosen button.
  Sel = static_cast<int32_t>(Value);
}

void TRadioButtons::SetButtonState(uint32_t AMask, bool Enable) {
  // Here AMask is an item's number, not a mask: 3 becomes the bit 8. Numbers from 32 on have no
  // bit and are ignored.
  if (AMask < 32) TCluster::SetButtonState(1u << AMask, Enable);
}

// ---------------------------------------------------------------- check boxes

void TCheckBoxes::Draw() { DrawMultiBox(" [ ] ", " X"); }

// Each item owns the bit of its index in Value.
bool TCheckBoxes::Mark(int32_t Item) { return Item >= 0 && Item < 32 && ((Value >> Item) & 1); }

void TCheckBoxes::Press(int32_t Item) {
  // A disabled item keeps its bit, though the broadcast below is sent in either case.
  if (ButtonState(Item)) Value ^= 1u << Item;
  Changed();
}

// Works as a switch: with nothing marked it sets all 32 bits, otherwise it clears them.
void TCheckBoxes::SetAll() { Value = Value == 0 ? 0xFFFFFFFF : 0; }

void TCheckBoxes::InvertAll() { Value = ~Value; }

// ---------------------------------------------------------------- multi-state check boxes

TMultiCheckBoxes::TMultiCheckBoxes(const TRect& Bounds, TSItem* AStrings, uint8_t ASelRange, uint32_t AFlags,
                                   std::string_view AStates)
    : TCluster(Bounds, AStrings), SelRange(ASelRange), Flags(AFlags), States(NewStr(AStates)) {}

void TMultiCheckBoxes::Done(bool Free) {
  // The state characters belong to this object and go before the base part.
  DisposeStr(States);
  States = nullptr;
  TCluster::Done(Free);
}

void TMultiCheckBoxes::Load(TStream& S) {
  // The base part comes first, then the three fields in the order of Store.
  TCluster::Load(S);
  SelRange = S.ReadNum<uint8_t>();
  Flags = S.ReadNum<uint32_t>();
  States = S.ReadStr();
}

void TMultiCheckBoxes::Store(TStream& S) {
  TCluster::Store(S);
  S.WriteNum(SelRange);
  S.WriteNum(Flags);
  S.WriteStr(States);
}

void TMultiCheckBoxes::Draw() { DrawMultiBox(" [ ] ", PStrView(States)); }

int32_t TMultiCheckBoxes::Shift(int32_t Item) const {
  // The second byte of Flags is the number of bits per item, the lowest byte the mask of one item.
  // With 0x0203 item 3 starts at bit 6, while item 16 would start at bit 32 and gets -1.
  const int64_t s = int64_t{(Flags >> 8) & 0xFF} * Item;
  return Item < 0 || s >= 32 ? -1 : static_cast<int32_t>(s);
}

uint8_t TMultiCheckBoxes::MultiMark(int32_t Item) {
  const int32_t s = Shift(Item);
  // With Flags 0x0203 and Value 0x24, item 1 gives (0x24 >> 2) & 3 = 1 and item 2 gives (0x24 >>
  // 4) & 3 = 2. An item without bits reads as state 0.
  return s < 0 ? 0 : static_cast<uint8_t>((Value >> s) & Flags & 0xFF);
}

void TMultiCheckBoxes::Press(int32_t Item) {
  int32_t state = MultiMark(Item) - 1;
  // Each press counts down and wraps to the top: with SelRange 3 the states run 0, 2, 1, 0. A
  // stored state beyond the range also goes to the top.
  if (state < 0 || state >= SelRange) state = std::max(SelRange - 1, 0);
  if (const int32_t s = Shift(Item); s >= 0) {
    // An 8-bit mask shifted by up to 31 needs more than 32 bits; the cast below drops what lies
    // above. With Flags 0x0203, putting state 2 into item 1 uses mask 0xC and sets 0x8.
    const uint64_t mask = uint64_t{Flags & 0xFF} << s;
    Value = static_cast<uint32_t>((Value & ~mask) | ((static_cast<uint64_t>(state) << s) & mask));
  }
  Changed();
}

}  // namespace qor
