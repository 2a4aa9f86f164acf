/*
 * Implements the base view: its place in its owner, and how it is shown, focused, dragged, timed,
 * stored and sent messages. Moves and drags go through Locate, which limits the size, calls
 * ChangeBounds and repaints what was uncovered; SetState changes a flag and carries out what
 * follows from it. GetEvent fetches events up the owner chain, while Message hands one straight to
 * a receiver and takes its ClearEvent as the answer. Framework keeps plain pointers to views in
 * its timer and busy lists, so Done must run before a view's memory goes.
 */
#include "ui/views/views.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/screen/screen.h"
#include "ui/views/animation.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

// The width is never below kMaxViewWidth + 1. Only a wider buffer leaves the inline cells for a
// zeroed heap array, and the destructor tells the two apart by the pointer.
TDrawBuffer::TDrawBuffer(int32_t Width) : Width_(std::max(Width, kMaxViewWidth + 1)) {
  if (Width_ > kMaxViewWidth + 1) Cells_ = new TDrawCell[static_cast<std::size_t>(Width_)]();
}

TDrawBuffer::~TDrawBuffer() {
  if (Cells_ != Inline_) delete[] Cells_;
}

namespace {

constexpr int32_t kNoLimit = std::numeric_limits<int32_t>::max();

// The state bits that are not stored.
constexpr uint32_t kPlaceBits = sfActive | sfSelected | sfFocused | sfExposed;

// Val limited to [Min, Max]; Max wins when the two cross.
int32_t Range(int32_t Val, int32_t Min, int32_t Max) { return std::min(std::max(Val, Min), Max); }

}  // namespace

int32_t Saturate32(int64_t V) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TPoint StoredPoint(TPoint P) {
  return {std::clamp(P.X, -kMaxViewCoord, kMaxViewCoord), std::clamp(P.Y, -kMaxViewCoord, kMaxViewCoord)};
}

TPoint StoredSize(TPoint S) {
  return {std::clamp(S.X, 0, kMaxViewWidth), std::clamp(S.Y, 0, kMaxViewHeight)};
}

TRect StoredRect(const TRect& R) {
  const TPoint a = StoredPoint(R.A);
  // The size is measured between the corners as given, not from the limited one, so a rectangle
  // far outside keeps its size when its corner is pulled in. The subtraction is done in 64 bits
  // because extreme corners would overflow 32.
  const TPoint s = StoredSize({Saturate32(int64_t{R.B.X} - R.A.X), Saturate32(int64_t{R.B.Y} - R.A.Y)});
  return TRect(a, a + s);
}

// ---------------------------------------------------------------- life

TView::TView(const TRect& Bounds) {
  State = sfVisible;
  SetBounds(Bounds);
  DragMode = dmLimitLoY;
  EventMask = evDefaultMask;
  HintRef = -1;
}

TView::TView(LoadTag) : TBaseObject(kLoadTag) {}

void TView::Done(bool Free) {
  // Hiding comes first, while the view still has an owner to repaint through. The lists in
  // Framework are cleared before the base Done, which may free the object.
  Hide();
  if (Owner) Owner->Delete(this);
  StopTimer();
  // A mark of an operation never outlives the view: a later view at the
  // same address is not busy.
  std::erase(Framework.BusyViews, this);
  TBaseObject::Done(Free);
}

void TView::Load(TStream& S) {
  TBaseObject::Load(S);
  auto point = [&S] {
    TPoint p;
    p.X = S.ReadNum<int32_t>();
    p.Y = S.ReadNum<int32_t>();
    return p;
  };
  // Every view loader comes through here: the stored geometry is outside
  // input and is bounded once, for all of them.
  Origin = StoredPoint(point());
  Size = StoredSize(point());
  Cursor = StoredPoint(point());
  GrowMode = S.ReadNum<uint8_t>();
  DragMode = S.ReadNum<uint8_t>();
  HintCtx = S.ReadNum<uint16_t>();
  HelpCtx = S.ReadNum<uint16_t>();
  State = S.ReadNum<uint32_t>();
  Options = S.ReadNum<uint32_t>();
  EventMask = S.ReadNum<uint32_t>();
  TimerInterval = S.ReadNum<uint32_t>();
  // ExtraValue is in the stream only when Options says so, which is why Options has to be read
  // before it. The order and widths of all these reads must match Store.
  if (Options & ofExtraValue) ExtraValue = S.ReadNum<int32_t>();
  // The bits Store leaves out tell a view's place in a live tree (its
  // owner's current, focused, on the screen); a damaged stream may hold
  // them, and they would make the group being loaded select and focus
  // views that are not even inserted yet.
  State &= ~(sfNoDraw | kPlaceBits);
  HintRef = -1;
}

void TView::Store(TStream& S) {
  TBaseObject::Store(S);
  S.WriteNum(Origin.X);
  S.WriteNum(Origin.Y);
  S.WriteNum(Size.X);
  S.WriteNum(Size.Y);
  S.WriteNum(Cursor.X);
  S.WriteNum(Cursor.Y);
  S.WriteNum(GrowMode);
  S.WriteNum(DragMode);
  S.WriteNum(HintCtx);
  S.WriteNum(HelpCtx);
  S.WriteNum(State & ~kPlaceBits);
  S.WriteNum(Options);
  S.WriteNum(EventMask);
  S.WriteNum(TimerInterval);
  if (Options & ofExtraValue) S.WriteNum(ExtraValue);
}

// ---------------------------------------------------------------- slots

void TView::Awaken() {}

void TView::CalcBounds(TRect& Bounds, TPoint Delta) {
  Bounds = GetBounds();
  // S is the owner's new size and D its change, so S - D is the old size. Relative growth scales
  // the edge by new over old, rounded by adding half the old size: edge 40 in an owner grown from
  // 80 to 100 gives (4000 + 40) / 80 = 50. The product is taken in 64 bits to avoid overflow.
  auto grow = [](int32_t& I, int32_t S, int32_t D, bool Relative) {
    // An owner that was 0 wide or high has nothing to scale from: its
    // views move with the edge instead.
    if (Relative && S != D)
      I = static_cast<int32_t>((int64_t{I} * S + (S - D) / 2) / (S - D));
    else
      I += D;
  };
  const bool rel = GrowMode & gfGrowRel;
  int32_t s = Owner ? Owner->Size.X : 0;
  if (GrowMode & gfGrowLoX) grow(Bounds.A.X, s, Delta.X, rel);
  if (GrowMode & gfGrowHiX) grow(Bounds.B.X, s, Delta.X, rel);
  // Without an owner the default SizeLimits allows any width, so the width is capped here as well.
  if (Bounds.B.X - Bounds.A.X > kMaxViewWidth) Bounds.B.X = Bounds.A.X + kMaxViewWidth;
  s = Owner ? Owner->Size.Y : 0;
  if (GrowMode & gfGrowLoY) grow(Bounds.A.Y, s, Delta.Y, rel);
  if (GrowMode & gfGrowHiY) grow(Bounds.B.Y, s, Delta.Y, rel);
  TPoint min, max;
  SizeLimits(min, max);
  // The limits move only the far corner; the near one stays where growing put it.
  Bounds.B.X = Bounds.A.X + Range(Bounds.B.X - Bounds.A.X, min.X, max.X);
  Bounds.B.Y = Bounds.A.Y + Range(Bounds.B.Y - Bounds.A.Y, min.Y, max.Y);
}

// Takes the bounds as they are. Limiting the size and repainting the area left behind are Locate's
// work, so calling this directly skips both.
void TView::ChangeBounds(const TRect& Bounds) {
  SetBounds(Bounds);
  DrawView();
}

uint32_t TView::DataSize() { return 0; }

void TView::Draw() {
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), ' ', static_cast<uint8_t>(GetColor(1)), Size.X);
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

void TView::EndModal(uint32_t Command) {
  // The command goes to the modal view in charge. When that is this view the base does nothing,
  // which also stops the call from recursing; a view that runs its own modal loop has to override
  // this.
  if (TView* p = TopView(); p && p != this) p->EndModal(Command);
}

uint32_t TView::Execute() { return cmCancel; }

void TView::GetData(void*) {}

void TView::GetEvent(TEvent& Event) {
  if (Owner) Owner->GetEvent(Event);
}

uint16_t TView::GetHelpCtx() { return (State & sfDragging) ? 1 : HelpCtx; }

TPalette TView::GetPalette() { return {}; }

uint16_t TView::GetColor(uint16_t Color) { return MapCPair(Color); }

void TView::NotifyClose() {}

void TView::HandleEvent(TEvent& Event) {
  if (Event.What == evMouseMove) SetMouseShape(GetMouseShape(Event));
  // The hook sees the event before the click handling below and can consume it, in which case the
  // view is not focused by it.
  if (EventHook && EventHook(this, Event)) {
    ClearEvent(Event);
    return;
  }
  // A click on an unselected view first tries to focus it. The click is then used up unless the
  // focus was granted and ofFirstClick is set, so normally a second click is needed to act on the
  // contents.
  if (Event.What == evMouseDown && !(State & (sfSelected | sfDisabled)) && (Options & ofSelectable)) {
    if (!Focus() || !(Options & ofFirstClick)) ClearEvent(Event);
  }
}

void TView::PutEvent(TEvent& Event) {
  if (Owner) Owner->PutEvent(Event);
}

void TView::SetData(const void*) {}

void TView::SetState(uint32_t AState, bool Enable) {
  // AState should be a single flag. The switch below compares whole values, so a combined mask
  // would set its bits but trigger none of the actions tied to them.
  if (Enable) State |= AState;
  else State &= ~AState;
  if (!Owner) return;
  switch (AState) {
    case sfVisible:
      // A view can be exposed only while its owner is, so showing it inside an unexposed owner
      // leaves sfExposed alone.
      if (Owner->State & sfExposed) SetState(sfExposed, Enable);
      if (Enable) DrawShow(nullptr);
      else DrawHide(nullptr);
      // A selectable view that appears or vanishes can change which view the owner should have as
      // current.
      if (Options & ofSelectable) Owner->ResetCurrent();
      break;
    case sfCursorVis:
    case sfCursorIns:
      if (State & sfFocused) ResetCursor();
      break;
    case sfShadow:
      DrawUnderView(true, nullptr);
      break;
    case sfFocused:
      ResetCursor();
      // The broadcast carries this view, so its siblings can tell who gained or lost the focus.
      Message(Owner, evBroadcast, Enable ? cmReceivedFocus : cmReleasedFocus, this);
      if (State & sfExposed) PendingPointerMove = true;
      break;
    default:
      break;
  }
}

void TView::SizeLimits(TPoint& Min, TPoint& Max) {
  Min = {0, 0};
  Max = Owner ? Owner->Size : TPoint{kNoLimit, kNoLimit};
}

bool TView::Valid(uint32_t) { return true; }

void TView::Update() {}

int32_t TView::GetMouseShape(TEvent&) { return 0; }

int32_t TView::GetKind() { return TypeNumber; }

void TView::Refocus() {
  // Going off and on again resets the cursor and sends both focus broadcasts. The flag ends up set
  // even if the view was not focused before.
  SetState(sfFocused, false);
  SetState(sfFocused, true);
}

void TView::Center(uint32_t Flags) {
  if (!Owner || !((Flags | Options) & ofCentered)) return;
  const uint32_t f = Flags | Options;
  // Origin is written directly, past Locate, hence the redraw of the whole owner below. The
  // division rounds down: a view 31 wide in an owner 80 wide starts at column 24.
  if (f & ofCenterX) Origin.X = (Owner->Size.X - Size.X) / 2;
  if (f & ofCenterY) Origin.Y = (Owner->Size.Y - Size.Y) / 2;
  Owner->Redraw();
}

void TView::Activate() {
  // The owner is selected before the view itself. The result of Focus is not looked at; the last
  // line selects the view if Focus has not done so.
  if (Owner && !(Owner->State & sfSelected)) Owner->Select();
  if (!(State & sfFocused)) Focus();
  if (!(State & sfSelected)) Select();
}

void TView::RefreshData() {}
void TView::BeforeInsert(TView*) {}
void TView::AfterInsert(TView*) {}
void TView::BeforeDelete(TView*) {}
void TView::AfterDelete(TView*) {}

uint16_t TView::GetHintCtx() {
  // The view's own hint wins; otherwise the help context is translated. While the view is dragged
  // the base GetHelpCtx answers 1, which is not in the table, so the answer is 0.
  if (HintCtx) return HintCtx;
  switch (GetHelpCtx()) {
    case 16553: return 4;
    case 16593: return 430;
    case 48012:
    case 48013: return 431;
    case 21003: return 55;
    case 21012: return 432;
    default: return 0;
  }
}

int32_t TView::GetHintRef(int32_t* Data) {
  if (Data) *Data = HintData;
  return HintRef;
}

TView* TView::LinkedView() { return nullptr; }

bool TView::IsPagedDialog() { return false; }
int32_t StreamTypeOf(const TView* V) {
  const TStreamRec* r = FindStreamRec(V->TypeLink());
  // A class that is not registered for streams has no record and gets type 0.
  return r ? r->ObjType : 0;
}

bool TView::IsRestoringData() { return false; }
bool TView::IsComparingData() { return false; }
bool TView::IsOpenDropDown() { return false; }
void TView::CloseDropDown() {}
bool TView::ListOpenedByCompletion() { return false; }

// Compares byte for byte with what GetData delivers now, so Data must hold at least DataSize()
// bytes. The buffer starts zeroed, so bytes GetData does not write count as 0. A view without data
// never differs, and Data is not read then.
bool TView::DataDiffers(const void* Data) {
  const uint32_t n = DataSize();
  if (n == 0) return false;
  std::vector<uint8_t> mine(n);
  GetData(mine.data());
  return std::memcmp(mine.data(), Data, n) != 0;
}

// ---------------------------------------------------------------- geometry

void TView::SetBounds(const TRect& R) {
  Origin = R.A;
  Size = R.B - R.A;
}

void TView::GetBounds(TRect& R) const { R = TRect(Origin, Origin + Size); }
TRect TView::GetBounds() const { return TRect(Origin, Origin + Size); }
void TView::GetExtent(TRect& R) const { R = TRect(TPoint{0, 0}, Size); }
TRect TView::GetExtent() const { return TRect(TPoint{0, 0}, Size); }

void TView::GetClipRect(TRect& R) const {
  R = GetBounds();
  // Bounds and the owner's Clip are both in the owner's coordinates; the move afterwards makes the
  // result local. Bounds (10,5)-(30,10) with Clip (0,0)-(25,8) leave (10,5)-(25,8), which becomes
  // (0,0)-(15,3).
  if (Owner) R.Intersect(Owner->Clip);
  R.Move(-Origin.X, -Origin.Y);
}

void TView::MakeGlobal(TPoint Source, TPoint& Dest) const {
  for (const TView* p = this; p; p = p->Owner) Source = Source + p->Origin;
  Dest = Source;
}

// Takes off the origins up to the outermost view: global (10,6) is (2,3) in a view at (3,1) whose
// owner, the outermost, is at (5,2). Source is a copy, so the same variable may serve as Dest, as
// MouseInView does.
void TView::MakeLocal(TPoint Source, TPoint& Dest) const {
  for (const TView* p = this; p; p = p->Owner) Source = Source - p->Origin;
  Dest = Source;
}

bool TView::MouseInView(TPoint Where) const {
  MakeLocal(Where, Where);
  return GetExtent().Contains(Where);
}

// Bounds is also an output: its far corner is pulled to the size limits, so the caller sees the
// bounds really used. Bounds equal to the present ones cause no drawing at all.
void TView::Locate(TRect& Bounds) {
  TPoint min, max;
  SizeLimits(min, max);
  Bounds.B.X = Bounds.A.X + Range(Bounds.B.X - Bounds.A.X, min.X, max.X);
  Bounds.B.Y = Bounds.A.Y + Range(Bounds.B.Y - Bounds.A.Y, min.Y, max.Y);
  TRect r = GetBounds();
  if (Bounds == r) return;
  ChangeBounds(Bounds);
  if (Owner && (State & sfVisible)) {
    // r still holds the old bounds, the area to repaint, as ChangeBounds has drawn the view at its
    // new place. With a shadow the new bounds are added and the far corner extended, because the
    // shadow lies outside both rectangles.
    if (State & sfShadow) {
      r.Union(Bounds);
      r.B = r.B + UiSettings.ShadowSize;
    }
    DrawUnderRect(r, nullptr);
  }
}

void TView::MoveTo(int32_t X, int32_t Y) {
  TRect r(X, Y, X + Size.X, Y + Size.Y);
  Locate(r);
}

void TView::GrowTo(int32_t X, int32_t Y) {
  TRect r(Origin.X, Origin.Y, Origin.X + X, Origin.Y + Y);
  Locate(r);
}

// ---------------------------------------------------------------- visibility

void TView::Show() {
  if (!(State & sfVisible)) SetState(sfVisible, true);
}

void TView::Hide() {
  if (!(State & sfVisible)) return;
  // The closing animation needs the view still on the screen, so it runs before the flag is
  // cleared.
  if ((GrowMode & gfAnimated) && (State & (sfActive | sfFocused))) Implode(this);
  SetState(sfVisible, false);
}

void TView::ShowCursor() {
  SetState(sfCursorVis, true);
  SetNormalCursorShape();
}

void TView::HideCursor() { SetState(sfCursorVis, false); }
void TView::BlockCursor() { SetState(sfCursorIns, true); }
void TView::NormalCursor() { SetState(sfCursorIns, false); }

void TView::SetCursor(int32_t X, int32_t Y) {
  Cursor = {X, Y};
  ResetCursor();
}

// ---------------------------------------------------------------- order and focus

void TView::Select() {
  // The companion is told even when this view is not selectable; Message ignores a nil receiver.
  if (State & sfLinked) Message(LinkedView(), evCommand, cmCompanion, nullptr);
  if (!(Options & ofSelectable)) return;
  if (Options & ofTopSelect) MakeFirst();
  else if (Owner) Owner->SetCurrent(this, NormalSelect);
}

// Asks from the outermost owner inwards, since each Focus calls its owner's first. It is refused
// when an owner refuses or when the current sibling has ofValidate and fails its check for losing
// the focus. A view already selected, or modal, answers true without asking.
bool TView::Focus() {
  bool result = true;
  if (!(State & (sfSelected | sfModal)) && Owner) {
    result = Owner->Focus();
    if (result) {
      TView* cur = Owner->Current;
      if (cur && (cur->Options & ofValidate) && !cur->Valid(cmReleasedFocus)) result = false;
      else Select();
    }
  }
  // Sent after a refusal too, so it does not prove that the view has the focus.
  Message(Owner, evBroadcast, cmViewFocused, this);
  return result;
}

void TView::MakeFirst() { PutInFrontOf(Owner ? Owner->First() : nullptr); }

void TView::PutInFrontOf(TView* Target) {
  // Nothing to do when the view is already in front of Target, and a Target in another owner is
  // ignored. A hidden view is only relinked, as nothing on the screen changes.
  if (!Owner || Target == this || Target == NextView() || (Target && Target->Owner != Owner)) return;
  if (!(State & sfVisible)) {
    Owner->RemoveView(this);
    Owner->InsertView(this, Target);
    return;
  }
  TView* lastView = NextView();
  if (lastView) {
    TView* p = lastView;
    while (p && p != Target) p = p->NextView();
    if (!p) lastView = Target;
  }
  State &= ~sfVisible;
  if (lastView == Target) DrawHide(lastView);
  Owner->RemoveView(this);
  Owner->InsertView(this, Target);
  State |= sfVisible;
  if (lastView != Target) DrawShow(lastView);
  if (Options & ofSelectable) {
    Owner->ResetCurrent();
    Owner->ResetCursor();
  }
}

// The siblings form a ring in which the last view's Next leads back to the first. Answering nil at
// Last is what lets loops over NextView end.
TView* TView::NextView() const { return (Owner && Owner->Last != this) ? Next : nullptr; }

// Follows the ring until it comes back, so the first view's predecessor is the last one and a lone
// view is its own. The view must be linked into a ring, or the walk runs into a nil Next.
TView* TView::Prev() const {
  const TView* p = this;
  while (p->Next != this) p = p->Next;
  return const_cast<TView*>(p);
}

// A top view set in Framework takes precedence; otherwise it is the nearest modal view, starting
// with this one.
TView* TView::TopView() const {
  if (Framework.TopView) return Framework.TopView;
  for (const TView* p = this; p; p = p->Owner)
    if (p->State & sfModal) return const_cast<TView*>(p);
  return nullptr;
}

// ---------------------------------------------------------------- events

void TView::ClearEvent(TEvent& Event) {
  Event.What = evNothing;
  // Message answers with this pointer, so the sender learns which view handled the event.
  Event.Message.InfoPtr = this;
}

void TView::KeyEvent(TEvent& Event, uint32_t Mask) {
  // Events outside Mask are taken from the queue and dropped while waiting.
  do GetEvent(Event);
  while (!(Event.What & Mask));
}

bool TView::MouseEvent(TEvent& Event, uint32_t Mask) {
  // The button release ends the wait whatever Mask says, and it is the only case answered with
  // false; drag loops run on that.
  do GetEvent(Event);
  while (!(Event.What & (Mask | evMouseUp)));
  return Event.What != evMouseUp;
}

bool TView::CommandEnabled(uint32_t Command) const { return qor::CommandEnabled(Command); }

namespace {

// Moves and sizes View as a drag asks, within Limits and the size limits.
void MoveGrow(TView* View, TPoint P, TPoint S, uint8_t Mode, const TRect& Limits, TPoint MinSize, TPoint MaxSize) {
  S.X = Range(S.X, MinSize.X, MaxSize.X);
  S.Y = Range(S.Y, MinSize.Y, MaxSize.Y);
  // At least one column and row stay within Limits: from 0 to 80, a view 20 wide may start
  // anywhere from -19 to 79. The mode bits below then hold single edges fully inside. If the view
  // is too large for both edges, the far one wins because it is applied last.
  P.X = Range(P.X, Limits.A.X - S.X + 1, Limits.B.X - 1);
  P.Y = Range(P.Y, Limits.A.Y - S.Y + 1, Limits.B.Y - 1);
  if (Mode & dmLimitLoX) P.X = std::max(P.X, Limits.A.X);
  if (Mode & dmLimitLoY) P.Y = std::max(P.Y, Limits.A.Y);
  if (Mode & dmLimitHiX) P.X = std::min(P.X, Limits.B.X - S.X);
  if (Mode & dmLimitHiY) P.Y = std::min(P.Y, Limits.B.Y - S.Y);
  TRect r(P.X, P.Y, P.X + S.X, P.Y + S.Y);
  View->Locate(r);
}

// The pointer in View's owner's coordinates.
TPoint InOwner(TView* View, TPoint Where) {
  if (View->Owner) View->Owner->MakeLocal(Where, Where);
  return Where;
}

void MouseDrag(TView* View, TEvent& Event, bool Move, uint8_t Mode, const TRect& Limits, TPoint MinSize,
               TPoint MaxSize) {
  const TPoint start = InOwner(View, Event.Mouse.Where);
  // The offset keeps the grabbed cell under the pointer. A view at (10,5) grabbed at (14,5) has
  // offset (-4,0), so the pointer at (20,8) puts it at (16,8). When sizing, the same sum gives the
  // old size plus the pointer's travel.
  const TPoint offset = Move ? View->Origin - start : View->Size - start;
  while (View->MouseEvent(Event, evMouseMove)) {
    const TPoint p = InOwner(View, Event.Mouse.Where) + offset;
    if (Move) MoveGrow(View, p, View->Size, Mode, Limits, MinSize, MaxSize);
    else MoveGrow(View, View->Origin, p, Mode, Limits, MinSize, MaxSize);
  }
}

}  // namespace

// A mouse-down event starts a drag that lasts until the button is released. With another event the
// view is moved by keys, and the loop keeps control until Enter, Esc, the right button or one
// finished mouse drag. Both ways out clear sfDragging.
void TView::DragView(TEvent& Event, uint8_t Mode, const TRect& Limits, TPoint MinSize, TPoint MaxSize) {
  SetState(sfDragging, true);
  if (Event.What == evMouseDown) {
    MouseDrag(this, Event, Mode & dmDragMove, Mode, Limits, MinSize, MaxSize);
    SetState(sfDragging, false);
    return;
  }
  const TRect saved = GetBounds();
  TRect unzoomed = saved;
  while (true) {
    KeyEvent(Event, evKeyDown | evMouseDown);
    if (Event.What == evMouseDown) {
      if (Event.Mouse.Buttons & mbRightButton) break;
      if (!MouseInView(Event.Mouse.Where)) continue;
      TPoint local;
      MakeLocal(Event.Mouse.Where, local);
      // The last column and the last row act as the sizing grip. Where growing is not allowed,
      // they move the view like the rest of it.
      const bool edge = local.X == Size.X - 1 || local.Y == Size.Y - 1;
      if (edge && (Mode & dmDragGrow)) MouseDrag(this, Event, false, Mode, Limits, MinSize, MaxSize);
      else if (Mode & dmDragMove) MouseDrag(this, Event, true, Mode, Limits, MinSize, MaxSize);
      else continue;
      break;
    }
    const uint32_t code = Event.Key.KeyCode;
    if (code == os::kbEnter || code == os::kbKpEnter) break;
    if (code == os::kbEsc) {
      // Locate may write into the rectangle it is given, so it gets a copy of the saved bounds.
      TRect r = saved;
      Locate(r);
      break;
    }
    const bool shift = code & os::kbShiftBits;
    const uint32_t plain = code & ~0x30000u;  // the key without Shift
    TPoint p = Origin, s = Size;
    int32_t dx = 0, dy = 0;
    switch (plain) {
      case os::kbLeft: dx = -1; break;
      case os::kbRight: dx = 1; break;
      case os::kbUp: dy = -1; break;
      case os::kbDown: dy = 1; break;
      case os::kbCtrlLeft: dx = -8; break;
      case os::kbCtrlRight: dx = 8; break;
      case os::kbCtrlUp: dy = -4; break;
      case os::kbCtrlDown: dy = 4; break;
      default: break;
    }
    if (dx || dy) {
      // Plain and Ctrl arrows move, the same keys with Shift size. A step the mode does not allow
      // is ignored.
      if (!shift && (Mode & dmDragMove)) p = p + TPoint{dx, dy};
      else if (shift && (Mode & dmDragGrow)) s = s + TPoint{dx, dy};
      else continue;
      MoveGrow(this, p, s, Mode, Limits, MinSize, MaxSize);
      continue;
    }
    const uint8_t scan = Event.Key.ScanCode();
    const auto keyIs = [scan](os::PcKey K) { return scan == os::KeyDef(K).Scan || scan == os::KeyDef(K).CtrlScan; };
    const bool home = keyIs(os::PcKey::Home), end = keyIs(os::PcKey::End);
    const bool pgUp = keyIs(os::PcKey::PgUp), pgDn = keyIs(os::PcKey::PgDn);
    // These keys are recognised by scan code, with or without Ctrl. A keypad digit shares the scan
    // code but carries a character, so the test for 0 keeps it out.
    const bool navigation = Event.Key.CharCode() == 0 && (home || end || pgUp || pgDn);
    if (navigation && (Mode & dmDragMove)) {
      if (home) p.X = Limits.A.X;
      if (end) p.X = Limits.B.X - s.X;
      if (pgUp) p.Y = Limits.A.Y;
      if (pgDn) p.Y = Limits.B.Y - s.Y;
      MoveGrow(this, p, s, Mode, Limits, MinSize, MaxSize);
    } else if ((code == os::kbSpace || code == os::kbShiftSpace) && (Mode & dmDragMove)) {
      // Centres on both axes: within 0 to 80 a view 30 wide goes to column 25. With Ctrl, below,
      // the row is kept.
      p = {(Limits.A.X + Limits.B.X - s.X) / 2, (Limits.A.Y + Limits.B.Y - s.Y) / 2};
      MoveGrow(this, p, s, Mode, Limits, MinSize, MaxSize);
    } else if ((code == os::kbCtrlSpace || code == os::kbCtrlSpaceWritten || code == os::kbCtrlShiftSpace ||
                code == os::kbCtrlShiftSpaceWritten) &&
               (Mode & dmDragMove)) {
      p.X = (Limits.A.X + Limits.B.X - s.X) / 2;
      MoveGrow(this, p, s, Mode, Limits, MinSize, MaxSize);
    } else if (code == os::kbAltZ && (Mode & dmDragMove) && (Mode & dmDragGrow)) {
      // Alt+Z: the whole desktop, and back.
      const TRect whole = Framework.Desktop ? Framework.Desktop->GetExtent() : Limits;
      TRect r = GetBounds() == whole ? unzoomed : whole;
      // The bounds to return to are noted just before zooming, so moves made since the start are
      // kept. A view that filled the desktop from the start has no others and stays as it is.
      if (r == whole) unzoomed = GetBounds();
      Locate(r);
    }
  }
  SetState(sfDragging, false);
}

// ---------------------------------------------------------------- timers

void TView::SetTimer(uint32_t Interval) {
  if (Interval != TimerInterval) {
    if (Interval == 0) StopTimer();
    else if (TimerInterval == 0) StartTimer();
  }
  TimerInterval = Interval;
}

void TView::SetTimerMinutes(int32_t Minutes) {
  SetTimer(static_cast<uint32_t>(std::max(SecsToMs(Minutes), 0)));
}

void TView::StartTimer() {
  auto& list = Framework.TimerViews;
  // A view is listed once at most, so starting again only restarts its timer.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  // The cap is applied while the value is still unsigned; a huge interval would turn negative in
  // the cast.
  NewTimer(Timer, static_cast<int32_t>(std::min<uint32_t>(TimerInterval, kMsPerDay)));
}

void TView::StopTimer() {
  auto& list = Framework.TimerViews;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TimerPass() {
  // An Update may start or stop timers: the pass walks a copy and skips
  // views that left the list meanwhile.
  const std::vector<TView*> views = Framework.TimerViews;
  for (TView* v : views) {
    const auto& list = Framework.TimerViews;
    // Only the address is compared here, so a view freed by an earlier Update is never
    // dereferenced.
    if (std::find(list.begin(), list.end(), v) == list.end()) continue;
    const int32_t slack = v->TimerSlackMs();
    // Interval 0 means an update on each pass. A view with slack may run early, so that it shares
    // a pass already under way: with 40 ms left and a slack of 50 it runs now.
    if (v->TimerInterval == 0 || TimerExpired(v->Timer) || (slack > 0 && TimerRemainingMs(v->Timer) <= slack)) {
      v->Update();
      // Update may have stopped the timer or freed the view, so it is looked up again before its
      // timer is touched. The reference shows the live list, not the copy.
      if (std::find(list.begin(), list.end(), v) != list.end())
        NewTimer(v->Timer, static_cast<int32_t>(std::min<uint32_t>(v->TimerInterval, kMsPerDay)));
    }
  }
  UpdateScreen(false);
}

int32_t TimerViewsDueMs(int32_t EveryPassMs) {
  // Stays -1 when no listed view asks to be woken. With 300 and 120 ms remaining the answer is
  // 120; a view with interval 0 counts as EveryPassMs.
  int32_t due = -1;
  for (TView* v : Framework.TimerViews) {
    if (!v->TimerWakes()) continue;
    const int32_t ms = v->TimerInterval == 0 ? EveryPassMs : TimerRemainingMs(v->Timer);
    if (due < 0 || ms < due) due = ms;
  }
  return due;
}

// ---------------------------------------------------------------- messages

void* MessageMarked(TView* Receiver, uint32_t What, uint32_t Command, void* InfoPtr, uint32_t Reserved) {
  if (!Receiver) return nullptr;
  TEvent e;
  e.What = What;
  e.Source = 0;
  e.Message.Command = Command;
  e.Message.InfoPtr = InfoPtr;
  e.Message.Reserved = Reserved;
  Receiver->HandleEvent(e);
  // An event that was not cleared counts as unhandled and gives nil. Otherwise InfoPtr is the
  // answer, which ClearEvent has set to the handling view.
  return e.What == evNothing ? e.Message.InfoPtr : nullptr;
}

void* Message(TView* Receiver, uint32_t What, uint32_t Command, void* InfoPtr) {
  return MessageMarked(Receiver, What, Command, InfoPtr, 0);
}

void* MessageInt(TView* Receiver, uint32_t What, uint32_t Command, int32_t Info) {
  if (!Receiver) return nullptr;
  TEvent e;
  e.What = What;
  e.Message.Command = Command;
  e.Message.InfoLong = Info;
  Receiver->HandleEvent(e);
  return e.What == evNothing ? e.Message.InfoPtr : nullptr;
}

// ---------------------------------------------------------------- peer references

void PutPeerViewPtr(TStream& S, TView* P) {
  // A nil view, or storing outside a group's peer links, is written as 0, so the field always
  // takes the same space.
  S.WriteNum<int32_t>(P && Framework.PeerLinks ? Framework.PeerLinks->PeerIndex(P) : 0);
}

void GetPeerViewRef(TStream& S, const TPeerFixup& F) {
  // The index is read in every case to keep the stream in step. The peer itself is not looked up
  // here: the reference is left with the peer links as a fixup, and 0 or a failed read leaves
  // none.
  const auto index = S.ReadNum<int32_t>();
  if (index > 0 && S.Status == stOk && Framework.PeerLinks) Framework.PeerLinks->AddFixup(index, F);
}

}  // namespace qor
