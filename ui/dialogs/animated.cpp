/*
 * Zooms a dialog open and shut by changing its bounds step by step, and shows one of several pages
 * by splicing the page's ring of views into the dialog's own. Draw starts ZoomIn when AnimateShow
 * is set, and hiding or closing starts ZoomOut when ZoomOutPending is set; a non-zero ZoomPhase
 * meanwhile sends drawing, resizing and size limits down shorter paths. SavedLast is non-null
 * while a page is attached, and storing or transferring data detaches the page first. SelectPage
 * swaps pages in a fixed order: detach, change ActivePage, attach, redraw.
 */
#include "ui/dialogs/animated.h"

#include <algorithm>
#include <limits>

#include "core/collect.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/timers.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "ui/controls/clusters.h"
#include "ui/lists/listviewer.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/frames.h"

namespace qor {

namespace {

constexpr uint8_t kZoomingIn = 1, kZoomingOut = 0xFF;

constexpr uint32_t kCtrlShiftLeft = os::KeyCodeOf(os::PcKey::Left, os::kModCtrl | os::kModShift);
constexpr uint32_t kCtrlShiftRight = os::KeyCodeOf(os::PcKey::Right, os::kModCtrl | os::kModShift);

}  // namespace

// Paged dialogs count too, as the cast accepts derived classes; a null View gives false.
bool ZoomsItself(const TView* View) { return dynamic_cast<const TAnimatedDialog*>(View) != nullptr; }

// ---------------------------------------------------------------- TAnimatedDialog

TAnimatedDialog::TAnimatedDialog(const TRect& Bounds, std::string_view ATitle) : TDialog(Bounds, ATitle) {
  if (UiSettings.ExtExplodeValue != 0) AnimateShow = 1;
}

TAnimatedDialog::TAnimatedDialog(LoadTag) : TDialog(kLoadTag) {}

void TAnimatedDialog::Load(TStream& S) {
  TDialog::Load(S);
  AnimateShow = S.ReadNum<uint8_t>();
  ZoomOutPending = S.ReadNum<uint8_t>();
  // A dialog is never read in the middle of a zoom.
  S.ReadNum<uint8_t>();
  ZoomPhase = 0;
  StepDelay = S.ReadNum<uint8_t>();
  // The setting can only switch the zoom on; with it off, the stored value stands.
  if (UiSettings.ExtExplodeValue != 0) AnimateShow = 1;
}

void TAnimatedDialog::Store(TStream& S) {
  TDialog::Store(S);
  S.WriteNum(AnimateShow);
  S.WriteNum(ZoomOutPending);
  // Load reads this byte and drops it, but it must stay in the stream to keep StepDelay in its
  // place.
  S.WriteNum(ZoomPhase);
  S.WriteNum(StepDelay);
}

// For R from (10,5) to (50,20) the start is (30,12) and the end (34,14).
TRect TAnimatedDialog::ZoomCentre(const TRect& R) const {
  const TPoint a{R.A.X + (R.B.X - R.A.X) / 2, R.A.Y + (R.B.Y - R.A.Y) / 2};
  // An edge that would lie outside R takes R's edge at once.
  return TRect(a, TPoint{std::min(a.X + 4, R.B.X), std::min(a.Y + 2, R.B.Y)});
}

// Only a buffer option that was set comes back. ZoomPhase ends at 0 and not at its former value,
// so Body must not start another Animating.
template <class F>
void TAnimatedDialog::Animating(uint8_t AsPhase, F&& Body) {
  FreeBuffer();
  const uint32_t buffered = Options & ofBuffered;
  Options &= ~ofBuffered;
  ZoomPhase = AsPhase;
  Body();
  ZoomPhase = 0;
  Options |= buffered;
}

void TAnimatedDialog::Step(TRect& S) {
  // Locate gets a copy, so whatever it does to its argument cannot disturb the rectangle the zoom
  // loop counts with.
  TRect r = S;
  Locate(r);
  os::Console().Flush();
  SleepMs(StepDelay);
}

void TAnimatedDialog::ZoomIn() {
  const TRect r = GetBounds();
  // Cleared before the first step, because the steps draw the dialog and Draw would otherwise
  // start the zoom again.
  AnimateShow = 0;
  if (UiSettings.ExtExplodeValue != 0) ZoomOutPending = 1;
  // From (30,12)-(34,14) to (10,5)-(50,20) the left edge has 20 columns to go, the right 16, the
  // top 7 and the bottom 6 rows. The zoom thus takes 20 steps, about 300 ms at a StepDelay of 15,
  // and the edges that arrive early wait.
  Animating(kZoomingIn, [&] {
    TRect s = ZoomCentre(r);
    // Each edge still inside R moves out by one; a step that moves none
    // ends the zoom.
    while (s != r) {
      Step(s);
      TRect n = s;
      if (n.A.X > r.A.X) --n.A.X;
      if (n.A.Y > r.A.Y) --n.A.Y;
      if (n.B.X < r.B.X) ++n.B.X;
      if (n.B.Y < r.B.Y) ++n.B.Y;
      if (n == s) break;
      s = n;
    }
    // The loop ends without showing the rectangle that equals r, so the full size is set here.
    TRect whole = r;
    Locate(whole);
  });
}

void TAnimatedDialog::ZoomOut() {
  const TRect r = GetBounds();
  const TRect c = ZoomCentre(r);
  // Cleared first, so that a hide following Close does not zoom a second time.
  ZoomOutPending = 0;
  Animating(kZoomingOut, [&] {
    TRect s = r;
    while (s != c) {
      Step(s);
      TRect n = s;
      if (n.A.X < c.A.X) ++n.A.X;
      if (n.A.Y < c.A.Y) ++n.A.Y;
      if (n.B.X > c.B.X) --n.B.X;
      if (n.B.Y > c.B.Y) --n.B.Y;
      if (n == s) break;
      s = n;
    }
    TRect last = c;
    Locate(last);
  });
}

void TAnimatedDialog::Draw() {
  // ZoomIn returns with ZoomPhase back at 0, so this same call goes on to paint the whole dialog
  // normally.
  if (AnimateShow) ZoomIn();
  if (ZoomPhase != 0) AnimatedDraw();
  else TDialog::Draw();
}

void TAnimatedDialog::AnimatedDraw() {
  // The right and bottom edges are painted over what TDialog::Draw left, so the order matters; the
  // lock makes both passes appear as one.
  Lock();
  TDialog::Draw();
  const bool doubled = ZoomPhase == kZoomingOut || (State & sfModal);
  const uint16_t color = doubled ? 2 : 1;
  const int32_t right = Size.X - 1, bottom = Size.Y - 1;
  if (right >= 0 && bottom >= 0) {
    for (int32_t y = 1; y < bottom; ++y) WriteChar(right, y, doubled ? '\xBA' : '\xB3', color, 1);
    // At a width of 40 this fills columns 1 to 38; column 39 is the corner, written next.
    WriteChar(1, bottom, doubled ? '\xCD' : '\xC4', color, Size.X - 2);
    WriteChar(right, bottom, doubled ? '\xBC' : '\xD9', color, 1);
  }
  Unlock();
}

void TAnimatedDialog::ChangeBounds(const TRect& Bounds) {
  // During a zoom the controls are not told of the new size. Fitting them into 4 by 2 cells could
  // spoil their places, and after a zoom in or a hide the dialog is back at the size they were
  // laid out for.
  if (ZoomPhase == 0) {
    TDialog::ChangeBounds(Bounds);
    return;
  }
  // A pure move needs no new clip or frame size.
  if (Bounds.B - Bounds.A == Size) {
    SetBounds(Bounds);
    DrawView();
    return;
  }
  // While zooming only the frame follows the size.
  Lock();
  FreeBuffer();
  SetBounds(Bounds);
  Clip = GetExtent();
  if (Frame) Frame->SetBounds(GetExtent());
  DrawView();
  Unlock();
}

void TAnimatedDialog::SizeLimits(TPoint& Min, TPoint& Max) {
  if (ZoomPhase == 0) {
    TDialog::SizeLimits(Min, Max);
    return;
  }
  // The ordinary minimum would keep the dialog from shrinking to its centre rectangle.
  Min = {0, 0};
  Max = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
}

void TAnimatedDialog::SetState(uint32_t AState, bool Enable) {
  if (AState == sfActive && Enable && (State & sfSelected) && AnimateShow) {
    // Nothing draws before the zoom does.
    State |= sfNoDraw;
    TDialog::SetState(AState, Enable);
    State &= ~sfNoDraw;
    return;
  }
  // A dialog that is hidden while not selected vanishes without a zoom.
  if (AState == sfVisible && !Enable && (State & (sfSelected | sfVisible)) == (sfSelected | sfVisible) &&
      ZoomOutPending) {
    // ZoomOut leaves the dialog at its small centre rectangle, so the bounds are kept here. The
    // way back also runs inside Animating, since an ordinary ChangeBounds would grow the controls
    // by the difference.
    const TRect r = GetBounds();
    ZoomOut();
    if (UiSettings.ExtExplodeValue != 0) AnimateShow = 1;
    TDialog::SetState(AState, Enable);
    // Hidden, the dialog takes its bounds back for the next show.
    Animating(kZoomingOut, [&] {
      TRect back = r;
      Locate(back);
    });
    return;
  }
  TDialog::SetState(AState, Enable);
}

void TAnimatedDialog::Close() {
  // Asked before the zoom, so a refused close leaves the dialog standing at full size.
  if (!Valid(cmClose)) return;
  if (ZoomOutPending) ZoomOut();
  TDialog::Close();
}

// ---------------------------------------------------------------- TPagedDialog

TPagedDialog::TPagedDialog(const TRect& Bounds, std::string_view ATitle) : TAnimatedDialog(Bounds, ATitle) {}

TPagedDialog::TPagedDialog(LoadTag) : TAnimatedDialog(kLoadTag) {}

void TPagedDialog::Done(bool Free) {
  // Gives the shown controls back to their page group, so that they are freed with it; Current may
  // point at one of them and is cleared next.
  DetachPage();
  if (Current && Current->Owner != this) Current = nullptr;
  // The pages go first, each with its controls; hiding the dialog then
  // finds none to show.
  TCollection* pages = Pages;
  Pages = nullptr;
  ActivePage = nullptr;
  Selector = nullptr;
  FreeObject(pages);
  TAnimatedDialog::Done(Free);
}

void TPagedDialog::Load(TStream& S) {
  TAnimatedDialog::Load(S);
  Pages = S.GetAs<TCollection>();
  // Page casts its items without a check, so they are proved to be groups here. A derived
  // collection is refused before its items are looked at, since they need not be objects at all;
  // one wrong item drops all the pages.
  bool groups = !Pages || IsExactly<TCollection>(Pages);
  for (int32_t i = 0; groups && Pages && i < Pages->Count; ++i)
    groups = dynamic_cast<TGroup*>(static_cast<TBaseObject*>(Pages->At(i))) != nullptr;
  if (!groups) {
    FreeAndClear(Pages);
    // An error the stream already has is kept.
    if (S.Status == stOk) S.Error(stReadError, 0);
  }
  FirstPageCommand = S.ReadNum<int32_t>();
  Selector = GetSubViewPtr(S);
}

void TPagedDialog::Store(TStream& S) {
  const bool attached = SavedLast != nullptr;
  // While attached, the page group is empty and its controls hang in the dialog, so they would be
  // stored in the wrong place.
  DetachPage();
  TAnimatedDialog::Store(S);
  S.Put(Pages);
  S.WriteNum(FirstPageCommand);
  PutSubViewPtr(S, Selector);
  if (attached) AttachPage(true);
}

TGroup* TPagedDialog::Page(int32_t I) const {
  if (!Pages || I < 0 || I >= Pages->Count) return nullptr;
  return static_cast<TGroup*>(static_cast<TBaseObject*>(Pages->At(I)));
}

int32_t TPagedDialog::PageCount() const { return Pages ? Pages->Count : 0; }

TGroup* TPagedDialog::NewPage() {
  if (!Pages) Pages = new TCollection(4, 4);
  auto* page = new TGroup(GetExtent());
  Pages->Insert(page);
  return page;
}

void TPagedDialog::AttachPage() { AttachPage(false); }

void TPagedDialog::AttachPage(bool Keep) {
  TGroup* page = ActivePage;
  // An empty page or one already attached changes nothing; splicing twice would break the ring.
  if (!page || !page->Last || SavedLast) return;
  const bool keep = Keep || ComparingPages || Restoring;
  const bool exposed = Owner && (Owner->State & sfExposed);
  page->ForEach([&](TView* V) {
    V->Owner = this;
    if (!keep) {
      V->State &= ~(sfSelected | sfFocused);
      V->State |= sfVisible | sfActive;
    }
    if (exposed && (V->State & sfVisible)) V->State |= sfExposed;
  });
  // Last->Next is the first view of a ring. With the dialog's ring a, b and the page's p, q the
  // result is p, q, a, b and back to p; Last stays b.
  SavedLast = page->Last;
  SavedFirst_ = page->Last->Next;
  // The page's ring goes in front of the dialog's first view.
  if (Last) {
    TView* first = Last->Next;
    Last->Next = SavedFirst_;
    SavedLast->Next = first;
  } else {
    // A dialog without views of its own simply takes over the page's ring.
    Last = SavedLast;
  }
  // The page group now counts as empty, which is why DataSize, GetData and SetData detach before
  // they ask the pages.
  page->Last = nullptr;
}

void TPagedDialog::DetachPage() {
  TGroup* page = ActivePage;
  if (!page || !SavedLast) return;
  // The view before the page's first, wherever views went in meanwhile.
  TView* before = Last;
  while (before->Next != SavedFirst_) {
    before = before->Next;
    if (before == Last) return;
  }
  // The page's last view leads straight to its first, so the ring holds nothing else.
  if (before == SavedLast) {
    Last = nullptr;
  } else {
    // If n was inserted in front of p, q, a, b, then before is n; it now leads to a, and the ring
    // left is n, a, b.
    before->Next = SavedLast->Next;
    if (Last == SavedLast) Last = before;
  }
  SavedLast->Next = SavedFirst_;
  page->Last = SavedLast;
  // Out of the dialog the controls are off the screen.
  page->ForEach([&](TView* V) {
    V->Owner = page;
    V->State &= ~sfExposed;
  });
  SavedLast = SavedFirst_ = nullptr;
}

void TPagedDialog::SelectPage(int32_t I) {
  TGroup* page = Page(I);
  // An index outside the pages, such as the -1 HandleEvent may pass, leaves the shown page alone.
  if (!page) return;
  CurrentPage = I;
  // Must come before ActivePage changes, because DetachPage returns the controls to whatever group
  // that names.
  DetachPage();
  // A control of the page that went is current no more.
  if (Current && Current->Owner != this) Current = nullptr;
  ActivePage = page;
  Lock();
  AttachPage();
  if (!Current) ResetCurrent();
  Redraw();
  Unlock();
  // The last page is left out of the count, as it is from the keys' cycle: with 4 pages, page 0
  // reads "1 / 3".
  String info = IntToStr(I + 1);
  info += " / ";
  info += IntToStr(PageCount() - 1);
  SetInfo(info);
}

void TPagedDialog::ChangeBounds(const TRect& Bounds) {
  TAnimatedDialog::ChangeBounds(Bounds);
  // The pages keep their layout through a zoom for the same reason as the controls.
  if (ZoomPhase != 0) return;
  const TRect extent = GetExtent();
  for (int32_t i = 0; i < PageCount(); ++i) {
    TGroup* page = Page(i);
    if (page == ActivePage && SavedLast) {
      // Its controls are the dialog's now and followed with it.
      TRect r = extent;
      page->SetBounds(r);
    } else {
      page->ChangeBounds(extent);
    }
  }
}

uint32_t TPagedDialog::DataSize() {
  DetachPage();
  // Only the shown page is forgotten; CurrentPage stays, so DataChanged and a restoring SetData
  // can bring it back.
  ActivePage = nullptr;
  uint32_t n = TGroup::DataSize();
  // The record is the dialog's own data, then each page's in order: with 10 bytes of its own and
  // pages of 20 and 30, page 1 starts at 30 and the whole is 60.
  for (int32_t i = 0; i < PageCount(); ++i) n += Page(i)->DataSize();
  return n;
}

void TPagedDialog::GetData(void* Rec) {
  DetachPage();
  ActivePage = nullptr;
  TGroup::GetData(Rec);
  // Named with its class, since the override would add the pages to the offset.
  auto* p = static_cast<uint8_t*>(Rec) + TGroup::DataSize();
  for (int32_t i = 0; i < PageCount(); ++i) {
    Page(i)->GetData(p);
    p += Page(i)->DataSize();
  }
}

void TPagedDialog::SetData(const void* Rec) {
  DetachPage();
  ActivePage = nullptr;
  // Keeps HandleEvent from taking commands sent meanwhile as page changes.
  SettingData = 1;
  // Besides filling the dialog's own controls, this saves the copy of the whole record, because
  // the DataSize it calls is the override that includes the pages. A restore skips it and refills
  // only the pages.
  if (!Restoring) TAnimatedDialog::SetData(Rec);
  SettingData = 0;
  const auto* p = static_cast<const uint8_t*>(Rec) + TGroup::DataSize();
  for (int32_t i = 0; i < PageCount(); ++i) {
    TGroup* page = Page(i);
    // Its controls ask the dialog whether it restores.
    page->Owner = this;
    page->SetData(p);
    page->Owner = nullptr;
    p += page->DataSize();
  }
  if (Restoring) SelectPage(CurrentPage);
}

bool TPagedDialog::DataChanged() {
  // Makes AttachPage leave selection and focus as they are; this runs as events arrive, and the
  // user must not lose his place.
  ComparingPages = 1;
  bool changed = false;
  if (DataSize() != 0 && SavedData) {
    // Only the pages' data counts: it follows the dialog's own.
    uint32_t at = TGroup::DataSize();
    for (int32_t i = 0; i < PageCount() && !changed; ++i) {
      TGroup* page = Page(i);
      const uint32_t n = page->DataSize();
      // A page that reaches beyond the saved copy ends the comparison; 64 bits keep the sum from
      // wrapping.
      if (int64_t{at} + n > SavedSize) break;
      changed = GroupDataChanged(page, SavedData + at);
      at += n;
    }
  }
  ActivePage = Page(CurrentPage);
  Lock();
  AttachPage();
  Unlock();
  ComparingPages = 0;
  return changed;
}

uint16_t TPagedDialog::GetHelpCtx() {
  if (State & sfDragging) return 1;
  return ActivePage ? ActivePage->GetHelpCtx() : 0;
}

void TPagedDialog::SetState(uint32_t AState, bool Enable) {
  TAnimatedDialog::SetState(AState, Enable);
  // With no page attached, as before the first show or after a data transfer, a state change
  // brings up page 0.
  if (!SavedLast) SelectPage(0);
}

void TPagedDialog::HandleEvent(TEvent& E) {
  TAnimatedDialog::HandleEvent(E);
  switch (E.What) {
    case evKeyDown: {
      const uint32_t code = E.Key.KeyCode;
      const bool back = code == os::kbCtrlLeft || code == kCtrlShiftLeft;
      const bool ahead = code == os::kbCtrlRight || code == kCtrlShiftRight;
      // The keys cycle through all pages but the last.
      const int32_t cycle = PageCount() - 1;
      if ((!back && !ahead) || cycle < 1) break;
      // With 4 pages cycle is 3: back from page 0 goes to 2, ahead from 2 goes to 0. From page 3,
      // outside the cycle, back gives 2 and ahead 0.
      const int32_t to = back ? (CurrentPage <= 0 || CurrentPage > cycle ? cycle - 1 : CurrentPage - 1)
                              : (CurrentPage >= cycle - 1 ? 0 : CurrentPage + 1);
      // A drop-down selector is moved along, so that it names the page the keys chose.
      if (Selector && StreamTypeOf(Selector) == kDropDownListBoxTypeNumber) {
        if (auto* list = dynamic_cast<TListViewer*>(Selector)) {
          list->FocusItem(to);
          list->DrawView();
          list->CloseDropDown();
          list->Select();
        }
      }
      SelectPage(to);
      ClearEvent(E);
      break;
    }
    case evBroadcast: {
      const uint32_t command = E.Message.Command;
      if (command != cmScrollBarChanged && command != cmListItemSelected) break;
      auto* from = static_cast<TView*>(E.Message.InfoPtr);
      // Without a Selector, a matching broadcast from any view can choose the page.
      if (!from || (Selector && from != Selector)) break;
      int32_t page = -1;
      if (command == cmScrollBarChanged) {
        if (auto* bar = dynamic_cast<TScrollBar*>(from)) page = bar->Value;
        else if (auto* cluster = dynamic_cast<TCluster*>(from)) page = static_cast<int32_t>(cluster->Value);
      } else if (auto* list = dynamic_cast<TListViewer*>(from)) {
        page = list->Focused;
      }
      SelectPage(page);
      ClearEvent(E);
      break;
    }
    case evCommand: {
      // With FirstPageCommand 1000, command 1002 is page 2; in 64 bits a smaller command gives a
      // negative number and not a huge one.
      const int64_t page = int64_t{E.Message.Command} - FirstPageCommand;
      if (SettingData || page < 0 || page >= PageCount()) break;
      SelectPage(static_cast<int32_t>(page));
      ClearEvent(E);
      break;
    }
    default:
      break;
  }
}

}  // namespace qor
