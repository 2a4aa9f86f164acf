/*
 * Shows one string of a collection at a time as wrapped static text and steps through them by
 * mouse, keys or scroll bar. Current counts from 1, while SetCurrent and the bar count from 0.
 * HandleEvent works out a 0-based target, SetCurrent takes it or keeps the old line, and Draw gets
 * the string through GetText.
 */
#include "ui/controls/textlines.h"

#include <algorithm>

#include "core/numfmt.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/controls/sitems.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {

TTextLineList::TTextLineList(const TRect& Bounds, TSItem* Items, TScrollBar* AScrollBar)
    : TStaticText(Bounds, ""), ScrollBar(AScrollBar) {
  Options = ofSelectable;
  EventMask |= evBroadcast;
  // Fills Lines before FollowLines, which takes the bar's range from Lines.Count.
  SItemsToCollection(&Lines, Items);
  FollowLines();
}

TTextLineList::TTextLineList(LoadTag) : TStaticText(kLoadTag), Lines(kLoadTag) {}

void TTextLineList::Done(bool Free) {
  Lines.Done(false);
  ScrollBar = nullptr;
  TStaticText::Done(Free);
}

void TTextLineList::Load(TStream& S) {
  // Calls TView and not TStaticText because this view's stream form has no Text field; Store skips
  // it in the same way.
  TView::Load(S);
  Lines.Load(S);
  GetPeerViewPtr(S, ScrollBar);
  Current = 1;
}

void TTextLineList::Store(TStream& S) {
  TView::Store(S);
  Lines.Store(S);
  PutPeerViewPtr(S, ScrollBar);
}

void TTextLineList::FollowLines() {
  if (ScrollBar) ScrollBar->SetParams(Current - 1, 0, std::max(Lines.Count - 1, 0), Lines.Count, 1);
}

void TTextLineList::Awaken() {
  TStaticText::Awaken();
  FollowLines();
}

String TTextLineList::GetText() {
  if (Current < 1 || Current > Lines.Count) return String();
  return PStrValue(static_cast<PString>(Lines.At(Current - 1)));
}

void TTextLineList::SetCurrent(int32_t Index) {
  if (Index < 0 || Index >= Lines.Count) return;
  Current = Index + 1;
  if (ScrollBar) ScrollBar->SetValue(Index);
}

void TTextLineList::Draw() {
  TStaticText::Draw();
  TWindow* d = OwnerDialog(this);
  if (!d) return;
  String text;
  if ((d->State & sfSelected) && Current >= 1) {
    text = IntToStr(Current);
    text += " / ";
    text += IntToStr(Lines.Count);
  }
  d->SetCounterInfo(text);
}

void TTextLineList::HandleEvent(TEvent& E) {
  TStaticText::HandleEvent(E);
  const int32_t n = Lines.Count, at = Current - 1;
  int32_t to = -1;
  switch (E.What) {
    case evMouseDown:
      Select();
      // Wraps past the end: with 3 lines, at = 2 gives 3 % 3 = 0. The test for n avoids a division
      // by zero.
      to = n > 0 ? (at + 1) % n : -1;
      break;
    case evKeyDown:
      switch (E.Key.KeyCode) {
        case os::kbSpace:
        case os::kbDown:
        case os::kbPgDn:
        case os::KeyCodeOf(os::PcKey::PgDn, os::kModShift):
          to = n > 0 ? (at + 1) % n : -1;
          break;
        case os::kbUp:
        case os::kbPgUp:
        case os::KeyCodeOf(os::PcKey::PgUp, os::kModShift):
          // Adding n keeps the sum from going negative: from the first of 3 lines, (0 + 3 - 1) % 3
          // = 2.
          to = n > 0 ? (at + n - 1) % n : -1;
          break;
        case os::kbHome: to = 0; break;
        case os::kbEnd: to = n - 1; break;
        default: return;
      }
      break;
    case evBroadcast:
      if (!ScrollBar || E.Message.InfoPtr != ScrollBar) return;
      if (E.Message.Command == cmScrollBarClicked) {
        Select();
        return;
      }
      if (E.Message.Command != cmScrollBarChanged) return;
      to = ScrollBar->Value;
      break;
    default:
      return;
  }
  // Refuses -1, and also 0 from Home in an empty list; the event is cleared all the same.
  SetCurrent(to);
  ClearEvent(E);
  DrawView();
}

}  // namespace qor
