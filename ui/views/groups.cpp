/*
 * Runs a set of subviews kept in a circular list: Last points at the backmost and Last->Next is
 * the frontmost. Events enter through HandleEvent and reach the subviews through HandleByView,
 * which filters by phase, state and mask. Drawing goes into a cell buffer when there is one, and
 * LockFlag holds back the group's redraw until the outermost Unlock. ExecView wraps Execute, whose
 * loop runs until EndModal sets EndState and Valid agrees. Data records are laid out from back to
 * front, while streams hold the subviews from front to back, with references between siblings
 * written as 1-based positions.
 */
#include "ui/views/groups.h"

#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/screen/screen.h"
#include "ui/views/animation.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

// The walk runs from front to back, so the list is reversed afterwards. Being a copy, it stays
// unchanged if the ring is altered while a caller goes through it.
std::vector<TView*> BackToFront(const TGroup& G) {
  std::vector<TView*> v;
  G.FirstThat([&](TView* P) {
    v.push_back(P);
    return false;
  });
  std::reverse(v.begin(), v.end());
  return v;
}

namespace {

// Installs a group's peer-view links for the time it stores itself.
struct GroupStore final : TPeerViewLinks {
  // The previous links are saved and put back by the destructor, so a group stored inside another
  // numbers its own subviews and the outer group then continues with its own.
  explicit GroupStore(TGroup* G) : Group(G), Saved(Framework.PeerLinks) { Framework.PeerLinks = this; }
  ~GroupStore() override { Framework.PeerLinks = Saved; }
  // IndexOf gives -1 for a view that is not here or is not stored; it is written as 0, which
  // loading treats as no reference.
  int32_t PeerIndex(TView* View) override { return std::max(Group->IndexOf(View), 0); }
  void AddFixup(int32_t, const TPeerFixup&) override {}

  TGroup* Group;
  TPeerViewLinks* Saved;
};

}  // namespace

// Collects the peer-view references of the subviews being loaded, with
// the position in the stream each refers to, in the order they were read.
struct GroupLoad final : TPeerViewLinks {
  explicit GroupLoad(int32_t N) : Saved(Framework.PeerLinks), Count(N) { Framework.PeerLinks = this; }
  ~GroupLoad() override { Framework.PeerLinks = Saved; }
  int32_t PeerIndex(TView*) override { return 0; }
  void AddFixup(int32_t Index, const TPeerFixup& F) override {
    // Indexes outside 1..Count are dropped here, so Load can use those in Pending without checking
    // them again.
    if (Index >= 1 && Index <= Count) Pending.push_back({Index, F});
  }

  TPeerViewLinks* Saved;
  int32_t Count;
  std::vector<std::pair<int32_t, TPeerFixup>> Pending;
};

// ---------------------------------------------------------------- life

TGroup::TGroup(const TRect& Bounds) : TView(Bounds) {
  Options |= ofSelectable | ofBuffered;
  Clip = GetExtent();
  EventMask = 0xFFFFFFFFu;
}

TGroup::TGroup(LoadTag) : TView(kLoadTag) {}

// Hiding the group first means that the subviews are hidden inside a group that is already
// invisible.
void TGroup::LeaveSubViews() {
  Hide();
  ForEach([](TView* P) { P->Hide(); });
  // The current view leaves while every sibling it may reach (a
  // scroller's bars) is still there.
  SetCurrent(nullptr, NormalSelect);
}

// The loop ends only when Last becomes nil, so it relies on each destroyed subview leaving the
// ring. The buffer goes after the subviews, and the base part last.
void TGroup::Done(bool Free) {
  LeaveSubViews();
  while (Last) FreeObject(Last);
  FreeBuffer();
  Current = nullptr;
  TView::Done(Free);
}

void TGroup::Load(TStream& S) {
  TView::Load(S);
  Clip = GetExtent();
  // The count is checked before it sizes Loaded_, so a damaged stream cannot ask for a huge table.
  // With 40 bytes left, for instance, at most 10 subviews are accepted. An error already in the
  // stream is kept.
  const auto count = S.ReadNum<int32_t>();
  // Every stored subview takes at least its 4-byte type number.
  const int64_t room = (S.GetSize() - S.GetPos()) / 4;
  if (count < 0 || count > room) {
    if (S.Status == stOk) S.Error(stReadError, 0);
    return;
  }
  // This must be read before GroupLoad installs its links. Only the outermost load awakens, since
  // Awaken passes down through the nested groups and would otherwise reach them more than once.
  const bool outermost = Framework.PeerLinks == nullptr;
  Loaded_.assign(static_cast<std::size_t>(count), nullptr);
  {
    GroupLoad load(count);
    for (int32_t i = 0; i < count && S.Status == stOk; ++i) {
      // The mark remembers how many references were pending before this view, so that exactly its
      // own can be taken back.
      const std::size_t mark = load.Pending.size();
      // Anything but a whole view (another kind of object, an abstract
      // type, a damaged one) is a stream error and nil.
      TView* view = S.GetAs<TView>();
      // A view that read as nil is gone, and so are the references it
      // asked to be filled.
      if (!view) load.Pending.resize(mark);
      Loaded_[static_cast<std::size_t>(i)] = view;
      // A nil target appends at the back, so reading from front to back rebuilds the same Z-order.
      // Hide, Show and the insert hooks are not involved.
      if (view) InsertView(view, nullptr);
    }
    // After an error the group goes as a whole, unfilled.
    if (S.Status != stOk) return;
    // References are filled only after all subviews are read, because a view may refer to a
    // sibling that comes later. Position 1 is Loaded_[0]; a position that read as nil gives a nil
    // reference.
    for (const auto& [index, f] : load.Pending)
      f.Assign(f.Slot, Loaded_[static_cast<std::size_t>(index) - 1]);
  }
  SetCurrent(GetSubViewPtr(S), NormalSelect);
  if (outermost && !Framework.NoAwaken) Awaken();
}

void TGroup::Store(TStream& S) {
  TView::Store(S);
  GroupStore store(this);
  int32_t count = 0;
  // The count must take in exactly the views that the second walk puts, or Load would read the
  // wrong number of objects.
  ForEach([&](TView* P) { count += !(P->Options & ofNotStored); });
  S.WriteNum(count);
  ForEach([&](TView* P) {
    if (!(P->Options & ofNotStored)) S.Put(P);
  });
  // The index of the current view follows the subviews, where Load reads it once they exist.
  PutSubViewPtr(S, Current);
}

TView* TGroup::GetSubViewPtr(TStream& S) {
  const auto index = S.ReadNum<int32_t>();
  if (index < 1 || S.Status != stOk) return nullptr;
  // Loaded_ keeps nil entries, so positions stay right when a view failed to load: if the second
  // of three is nil, index 3 still finds the third, although the ring holds only two.
  if (!Loaded_.empty())
    return static_cast<std::size_t>(index) <= Loaded_.size() ? Loaded_[static_cast<std::size_t>(index) - 1] : nullptr;
  return At(index);
}

void TGroup::PutSubViewPtr(TStream& S, TView* View) { S.WriteNum<int32_t>(View ? std::max(IndexOf(View), 0) : 0); }

// ---------------------------------------------------------------- slots

void TGroup::Awaken() {
  ForEach([](TView* P) { P->Awaken(); });
}

void TGroup::ChangeBounds(const TRect& Bounds) {
  // A move without a change of size keeps the buffer and leaves the subviews alone, as their
  // coordinates are relative to the group. Growing from 40x10 to 50x12 gives a delta of (10, 2),
  // from which each subview calculates its new bounds.
  const TPoint delta = (Bounds.B - Bounds.A) - Size;
  if (delta == TPoint{0, 0}) {
    SetBounds(Bounds);
    DrawView();
    return;
  }
  // The old buffer has the old dimensions, so it is dropped before the size changes and a new one
  // is made from the new Size. A screen buffer is not owned and survives both calls. The lock then
  // joins the subviews' changes into one redraw.
  FreeBuffer();
  SetBounds(Bounds);
  Clip = GetExtent();
  GetBuffer();
  Lock();
  ForEach([&](TView* P) {
    TRect r;
    P->CalcBounds(r, delta);
    P->ChangeBounds(r);
  });
  Unlock();
}

uint32_t TGroup::DataSize() {
  uint32_t n = 0;
  ForEach([&](TView* P) { n += P->DataSize(); });
  return n;
}

void TGroup::Draw() {
  if (!Buffer) {
    GetBuffer();
    if (Buffer) {
      // LockFlag is raised by hand because Unlock would call DrawView on reaching zero and so
      // start another draw from within this one.
      ++LockFlag;
      Redraw();
      --LockFlag;
    }
  }
  TPoint dims;
  if (const TDrawCell* buf = CellBuffer(dims)) {
    WriteBuf(0, 0, dims.X, dims.Y, buf);
  } else {
    // Without a buffer the subviews draw directly, with Clip narrowed for the time of the redraw
    // and then set back to the whole extent.
    GetClipRect(Clip);
    Redraw();
    Clip = GetExtent();
  }
}

// Setting EndState is what ends the loop in Execute. A group that is not modal itself leaves the
// command to the base class.
void TGroup::EndModal(uint32_t Command) {
  if (State & sfModal) EndState = Command;
  else TView::EndModal(Command);
}

// EndState 0 means keep running, so a modal run cannot end with command 0. When Valid refuses the
// command, EndState is cleared and the loop goes on. Events that nobody consumed go to EventError.
uint32_t TGroup::Execute() {
  do {
    EndState = 0;
    do {
      TEvent e;
      GetEvent(e);
      HandleEvent(e);
      if (e.What != evNothing) EventError(e);
    } while (EndState == 0);
  } while (!Valid(EndState));
  return EndState;
}

// Rec must have room for DataSize() bytes. Each view takes its part right after the one behind it:
// with sizes 4 and 2, the backmost fills bytes 0-3 and the next one bytes 4-5. SetData and
// GroupDataChanged step through the record in the same way.
void TGroup::GetData(void* Rec) {
  auto* p = static_cast<uint8_t*>(Rec);
  for (TView* v : BackToFront(*this)) {
    v->GetData(p);
    p += v->DataSize();
  }
}

void TGroup::SetData(const void* Rec) {
  const auto* p = static_cast<const uint8_t*>(Rec);
  for (TView* v : BackToFront(*this)) {
    v->SetData(p);
    p += v->DataSize();
  }
}

uint16_t TGroup::GetHelpCtx() {
  const uint16_t h = Current ? Current->GetHelpCtx() : 0;
  return h ? h : TView::GetHelpCtx();
}

// Returns true once the event is consumed, which stops the FirstThat walks in HandleEvent.
// Disabled views miss positional and focused events but still get broadcasts. Mouse moves are
// passed on whatever the view's EventMask says.
bool TGroup::HandleByView(TView* View, TEvent& Event) {
  if (!View) return false;
  if ((View->State & sfDisabled) && (Event.What & (evPositional | evFocused))) return false;
  if (Phase == phPreProcess && !(View->Options & ofPreProcess)) return false;
  if (Phase == phPostProcess && !(View->Options & ofPostProcess)) return false;
  if ((Event.What & View->EventMask) || Event.What == evMouseMove) View->HandleEvent(Event);
  return Event.What == evNothing;
}

void TGroup::HandleEvent(TEvent& Event) {
  if (!(Event.What & EventMask)) return;
  TView::HandleEvent(Event);
  // In a dialog, an Alt+arrow key is used up even when no view lies in that direction, as long as
  // there is a current view.
  if (Event.What == evKeyDown && GetKind() == kDialogTypeNumber && SelectByDirection(Event.Key.KeyCode)) {
    ClearEvent(Event);
    return;
  }
  // No check is needed between the phases: a consumed event is evNothing, which matches no mask.
  // Phase goes back to phFocused because HandleByView also applies its phase filters to other
  // events.
  if (Event.What & evFocused) {
    Phase = phPreProcess;
    FirstThat([&](TView* P) { return HandleByView(P, Event); });
    Phase = phFocused;
    HandleByView(Current, Event);
    Phase = phPostProcess;
    FirstThat([&](TView* P) { return HandleByView(P, Event); });
    Phase = phFocused;
  } else if (Event.What & evPositional) {
    Phase = phFocused;
    const TPoint where = Event.Mouse.Where;
    // Only the frontmost visible view under the pointer is offered the event; if it leaves it
    // alone, the views behind are not tried.
    HandleByView(FirstThat([&](TView* P) { return (P->State & sfVisible) && P->MouseInView(where); }), Event);
  } else {
    Phase = phFocused;
    FirstThat([&](TView* P) { return HandleByView(P, Event); });
  }
}

bool TGroup::SelectByDirection(uint32_t KeyCode) {
  int dir = -1;
  switch (KeyCode) {
    case os::kbAltRight: dir = 0; break;
    case os::kbAltLeft: dir = 1; break;
    case os::kbAltUp: dir = 2; break;
    case os::kbAltDown: dir = 3; break;
    default: return false;
  }
  if (!Current) return false;
  const TPoint from = Current->Origin;
  TView* best = nullptr;
  double bestDistance = 0;
  FirstThat([&](TView* P) {
    if (!(P->Options & ofSelectable) || (P->State & (sfSelected | sfDisabled)) || !P->Exposed()) return false;
    const int32_t dx = P->Origin.X - from.X, dy = P->Origin.Y - from.Y;
    const bool side = dir == 0 ? dx > 0 : dir == 1 ? dx < 0 : dir == 2 ? dy < 0 : dy > 0;
    if (!side) return false;
    // Distances between the origins are compared as squares, with a row weighing 2.46 times a
    // column. For Alt+Right, a view 10 columns away scores 100 and beats one 2 columns and 4 rows
    // away, which scores about 100.8. On a tie the view nearer the front wins.
    const double d = double(dx) * dx + (2.46 * dy) * (2.46 * dy);
    if (!best || d < bestDistance) best = P, bestDistance = d;
    return false;
  });
  if (best) best->Select();
  return true;
}

// The switch compares the whole value, so flags must be passed one at a time to reach the
// subviews. Focus goes only to the current view, and exposure only to visible ones. A group no
// longer exposed gives up its buffer, which GetBuffer makes again when needed.
void TGroup::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  switch (AState) {
    case sfActive:
    case sfDragging:
      Lock();
      ForEach([&](TView* P) { P->SetState(AState, Enable); });
      Unlock();
      break;
    case sfFocused:
      if (Current) Current->SetState(sfFocused, Enable);
      break;
    case sfExposed:
      ForEach([&](TView* P) {
        if (P->State & sfVisible) P->SetState(sfExposed, Enable);
      });
      if (!Enable) FreeBuffer();
      break;
    default:
      break;
  }
}

// Releasing the focus concerns only the current view, and only if it has ofValidate. Any other
// command needs the consent of every subview, and the first refusal ends the walk.
bool TGroup::Valid(uint32_t Command) {
  if (Command == cmReleasedFocus) return !(Current && (Current->Options & ofValidate)) || Current->Valid(Command);
  return !FirstThat([&](TView* P) { return !P->Valid(Command); });
}

int32_t TGroup::GetKind() { return TypeNumber; }

void TGroup::RefreshData() {
  ForEach([](TView* P) { P->RefreshData(); });
}

// The hook is passed to the view itself with itself as argument. If that view is a group, the test
// against this stops the call from repeating forever. The three hooks below work alike.
void TGroup::BeforeInsert(TView* View) {
  if (View && View != this) View->BeforeInsert(View);
}
void TGroup::AfterInsert(TView* View) {
  if (View && View != this) View->AfterInsert(View);
}
void TGroup::BeforeDelete(TView* View) {
  if (View && View != this) View->BeforeDelete(View);
}
void TGroup::AfterDelete(TView* View) {
  if (View && View != this) View->AfterDelete(View);
}

int32_t TGroup::GetHintRef(int32_t* Data) {
  if (Current) {
    const int32_t r = Current->GetHintRef(Data);
    if (r != -1) return r;
  }
  return TView::GetHintRef(Data);
}

void TGroup::ResetCursor() {
  if (Current) Current->ResetCursor();
}

bool TGroup::DataDiffers(const void* Data) { return GroupDataChanged(this, Data); }

bool TGroup::IsRestoringData() { return Owner && Owner->IsRestoringData(); }
bool TGroup::IsComparingData() { return Owner && Owner->IsComparingData(); }

// An unhandled event climbs from owner to owner; a group without an owner drops it.
void TGroup::EventError(TEvent& Event) {
  if (Owner) Owner->EventError(Event);
}

// ---------------------------------------------------------------- the subviews

void TGroup::Insert(TView* View) {
  BeforeInsert(View);
  InsertBefore(View, First());
  AfterInsert(View);
}

// Only links the ring and sets Owner; callers do the checks. Inserting before the first view makes
// it the new first and leaves Last alone, since the predecessor of the first is Last. In an empty
// ring the view points to itself.
void TGroup::InsertView(TView* View, TView* Target) {
  View->Owner = this;
  if (Target) {
    Target = Target->Prev();
    View->Next = Target->Next;
    Target->Next = View;
  } else {
    View->Next = Last ? Last->Next : View;
    if (Last) Last->Next = View;
    Last = View;
  }
}

// Searches for the predecessor, as the ring is singly linked, and does nothing if View is absent.
// When Last leaves, its predecessor becomes Last, or nil if it was the only view.
void TGroup::RemoveView(TView* View) {
  if (!Last) return;
  TView* q = Last;
  while (q->Next != View && q->Next != Last) q = q->Next;
  if (q->Next != View) return;
  q->Next = View->Next;
  if (View == Last) Last = View->Next == View ? nullptr : q;
}

// A view that already has an owner, or a Target from another group, is ignored. The view is hidden
// while it is linked and placed, and shown again only if it was visible before.
void TGroup::InsertBefore(TView* View, TView* Target) {
  if (!View || View->Owner || (Target && Target->Owner != this)) return;
  const uint32_t saved = View->State;
  View->Hide();
  InsertView(View, Target);
  View->Center(0);
  if (saved & sfVisible) {
    if (View->GrowMode & gfAnimated) Explode(View);
    View->Show();
  }
  if (State & sfActive) View->SetState(sfActive, true);
}

// The view is unlinked but not destroyed, so the caller has it afterwards. Its sfVisible flag is
// set back directly, without drawing, so that a later insertion shows it again.
void TGroup::Delete(TView* View) {
  BeforeDelete(View);
  const uint32_t saved = View->State;
  View->Hide();
  // A current view that leaves stops being current, so the group never
  // points at a view it no longer holds.
  if (Current == View) SetCurrent(nullptr, NormalSelect);
  RemoveView(View);
  // The table would otherwise keep a pointer to a view that may soon be destroyed.
  Loaded_.clear();
  View->Owner = nullptr;
  View->Next = nullptr;
  if (saved & sfVisible) View->State |= sfVisible;
  AfterDelete(View);
}

TView* TGroup::First() const { return Last ? Last->Next : nullptr; }

TView* TGroup::At(int32_t Index) const {
  if (Index < 1) return nullptr;
  return FirstThat([&](TView*) { return --Index == 0; });
}

// Counts only stored views, to match the positions in a stream: with A, an unstored B, and C, the
// results are 1, -1 and 2.
int32_t TGroup::IndexOf(TView* View) const {
  int32_t i = 0;
  const TView* found = FirstThat([&](TView* P) {
    if (P->Options & ofNotStored) return false;
    ++i;
    return P == View;
  });
  return found ? i : -1;
}

bool TGroup::ContainsView(TView* View) const {
  return View && FirstThat([View](TView* P) { return P == View; }) != nullptr;
}

TView* TGroup::FirstMatch(uint32_t AState, uint32_t AOptions) const {
  return FirstThat([&](TView* P) { return (P->State & AState) == AState && (P->Options & AOptions) == AOptions; });
}

TView* TGroup::FindViewOfType(const std::type_info& Type) const {
  return FirstThat([&](TView* P) { return P->TypeLink() == Type; });
}

void TGroup::ActivateCurrentOfType(const std::type_info& Type) {
  if (Current && Current->TypeLink() == Type) Current->SetState(sfActive, true);
}

// ---------------------------------------------------------------- selection

void TGroup::SetCurrent(TView* View, TSelectMode Mode) {
  if (Current == View) return;
  Lock();
  if (Current && (State & sfFocused)) Current->SetState(sfFocused, false);
  if (Mode != EnterSelect && Current) Current->SetState(sfSelected, false);
  if (Mode != LeaveSelect && View) View->SetState(sfSelected, true);
  if (View && (State & sfFocused)) View->SetState(sfFocused, true);
  Current = View;
  Unlock();
}

void TGroup::ResetCurrent() { SetCurrent(FirstMatch(sfVisible, ofSelectable), NormalSelect); }

// The walk goes round the ring once and gives nil when it comes back to Current, so Current must
// be in this ring.
TView* TGroup::NextSelectable(bool Forwards) const {
  if (!Current) return nullptr;
  TView* p = Current;
  do {
    p = Forwards ? p->Next : p->Prev();
  } while (p != Current &&
           !((p->State & sfVisible) && !(p->State & sfDisabled) && (p->Options & ofSelectable)));
  return p == Current ? nullptr : p;
}

void TGroup::SelectNext(bool Forwards) {
  if (TView* p = NextSelectable(Forwards)) p->Select();
}

void TGroup::FocusNext(bool Forwards) {
  if (TView* p = NextSelectable(Forwards)) p->Focus();
}

// ---------------------------------------------------------------- drawing

void TGroup::Lock() {
  if (Buffer || LockFlag) ++LockFlag;
}

void TGroup::Unlock() {
  if (LockFlag && --LockFlag == 0) DrawView();
}

void TGroup::Redraw() { DrawSubViews(First(), nullptr); }

void TGroup::DrawSubViews(TView* From, TView* Upto) {
  for (TView* p = From; p && p != Upto; p = p->NextView()) p->DrawView();
}

void TGroup::GetBuffer() {
  if (!(State & sfExposed) || !(Options & ofBuffered) || Buffer) return;
  if (Size.X <= 0 || Size.Y <= 0) return;
  // The size is worked out in 64 bits so that large dimensions cannot wrap. If no memory is
  // available, Buffer stays nil and Draw takes its direct path.
  const uint64_t bytes = uint64_t(uint32_t(Size.X)) * uint32_t(Size.Y) * sizeof(TDrawCell);
  if (bytes > SIZE_MAX / 2) return;
  Buffer = static_cast<TDrawCell*>(SafeGetMem(static_cast<std::size_t>(bytes)));
  if (!Buffer) return;
  std::memset(Buffer, 0, static_cast<std::size_t>(bytes));
  OwnBuffer_ = true;
  BufSize_ = Size;
}

void TGroup::FreeBuffer() {
  if (!(Options & ofBuffered) || !Buffer || !OwnBuffer_) return;
  FreeMem(Buffer);
  Buffer = nullptr;
  OwnBuffer_ = false;
  BufSize_ = {};
}

// The lambda receives itself as an argument in order to recurse. This group's own buffer is kept;
// the nested ones are made again when their groups draw.
void TGroup::RedrawAll() {
  const auto drop = [](TGroup* G, auto& Self) -> void {
    G->ForEach([&](TView* P) {
      if (auto* g = dynamic_cast<TGroup*>(P)) {
        g->FreeBuffer();
        Self(g, Self);
      }
    });
  };
  drop(this, drop);
  TGroup::Redraw();
}

// Must be called again whenever the screen buffer is replaced, as FollowScreenResize does before
// it changes the bounds. With OwnBuffer_ false, FreeBuffer never releases the screen's memory.
void TGroup::UseScreenBuffer() {
  if (OwnBuffer_) FreeMem(Buffer);
  OwnBuffer_ = false;
  OnScreen_ = true;
  Buffer = ScreenBuffer;
  BufSize_ = {ScreenWidth, ScreenHeight};
}

// ---------------------------------------------------------------- modal runs

uint32_t TGroup::ExecView(TView* View) {
  if (!View) return cmCancel;
  const uint32_t saveOptions = View->Options;
  TGroup* const saveOwner = View->Owner;
  TView* const saveTop = Framework.TopView;
  TView* const saveCurrent = Current;
  TCommandBits saveCommands;
  GetCommands(saveCommands);
  Framework.TopView = View;
  if (!(View->Options & ofModalSelectable)) View->Options &= ~ofSelectable;
  View->SetState(sfModal, true);
  SetCurrent(View, EnterSelect);
  if (!saveOwner) Insert(View);
  ++Framework.ModalDepth;
  const uint32_t result = View->Execute();
  --Framework.ModalDepth;
  // Sent before the view is removed, while it is still in its group.
  if (result != cmCancel) Message(View, evBroadcast, cmModalDone, nullptr);
  if (!saveOwner) Delete(View);
  SetCurrent(saveCurrent, LeaveSelect);
  View->SetState(sfModal, false);
  View->Options = saveOptions;
  Framework.TopView = saveTop;
  // Commands enabled or disabled during the run go back to what they were before it.
  SetCommands(saveCommands);
  return result;
}

// ---------------------------------------------------------------- data comparison

bool GroupDataChanged(TGroup* Group, const void* Data) {
  const auto* p = static_cast<const uint8_t*>(Data);
  for (TView* v : BackToFront(*Group)) {
    const int32_t kind = v->GetKind();
    const bool skipped =
        (kind == kListBoxTypeNumber && StreamTypeOf(v) != kDropDownListBoxTypeNumber) || kind == kExtInputLineTypeNumber;
    if (!skipped) {
      auto* sub = kind == TGroup::TypeNumber ? dynamic_cast<TGroup*>(v) : nullptr;
      if (sub ? GroupDataChanged(sub, p) : v->DataDiffers(p)) return true;
    }
    // The position also moves past skipped views, since their data still takes up room in the
    // record.
    p += v->DataSize();
  }
  return false;
}

}  // namespace qor
