/*
 * Shows a small framed box whose text lines a busy operation rewrites, and polls input between
 * steps for a wish to stop. SetLine stores a line and either redraws its row or widens the whole
 * box; Draw paints everything from the stored lines and texts. The Cancel button, and Esc or Enter
 * in HandleEvent, lead to a cmCancel command carrying the button's address, by which a later break
 * check knows it. The checks differ in where they fetch an event and who receives one that is no
 * break; a break goes through Break, which sets the caller's Cancelled flag.
 */
#include "ui/boxes/statusbox.h"

#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/langtext.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/buttons.h"
#include "ui/keys/keyconv.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// The dialog colours 32-87 of the application.
const std::string kStatusPalette = [] {
  std::string p;
  for (int i = 32; i <= 87; ++i) p.push_back(static_cast<char>(i));
  return p;
}();
static_assert(87 - 32 + 1 == 56);

enum : uint16_t {
  kFrameColor = 2,
  kDraggedFrameColor = 3,
  kTextColor = 7,
  kPlainColor = 17,
  kPlainOtherColor = 31,
};

constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';

// Row of the frame with Text centred in it (none when empty).
void FrameRow(TDrawBuffer& B, int32_t Width, char Left, char Right, std::string_view Text, uint8_t Attr) {
  MoveChar(B.Data(), static_cast<uint8_t>(kHorizontal), Attr, Width);
  if (Width > 0) B[0] = static_cast<TDrawCell>((Attr << 8) | static_cast<uint8_t>(Left));
  if (Width > 1) B[Width - 1] = static_cast<TDrawCell>((Attr << 8) | static_cast<uint8_t>(Right));
  if (Text.empty() || Width < 4) return;
  // At most Width - 4 characters plus a blank on either side fill Width - 2 cells, so the text
  // fits exactly between the corners.
  const std::string t = " " + std::string(Text.substr(0, static_cast<std::size_t>(Width - 4))) + " ";
  // x is the column of the leading blank, one before the centred text: Width 40 and 10 characters
  // give 14, so the text covers columns 15 to 24.
  const int32_t x = std::max(1, (Width - static_cast<int32_t>(Text.size())) / 2 - 1);
  MoveStr(B.Data() + x, std::string_view(t).substr(0, static_cast<std::size_t>(Width - 1 - x)), Attr);
}

std::string_view LineText(TCollection* Lines, int32_t I) {
  return PStrView(static_cast<PString>(Lines->At(I)));
}

bool OnTopRow(const TView* V, const TEvent& E) {
  TPoint p;
  V->MakeLocal(E.Mouse.Where, p);
  return p.Y == 0;
}

// Null for any other kind of view, which lets the break checks take a plain TView that has no
// Cancel button.
TStatusBox* StatusBoxOf(TView* View) { return dynamic_cast<TStatusBox*>(View); }

// The address in InfoPtr must be this box's own button, so a cmCancel meant for another view does
// not stop the operation.
bool IsCancelOf(TView* View, const TEvent& E) {
  TStatusBox* box = StatusBoxOf(View);
  return E.What == evCommand && E.Message.Command == cmCancel && box && box->CancelButton &&
         E.Message.InfoPtr == box->CancelButton;
}

// A break: the event is used up, then the prompt, when there is one, asks.
void Break(TView* View, TEvent& E, uint8_t& Cancelled, const String* Prompt) {
  // The event is cleared before the question runs its own event loop. Answering anything but Yes
  // leaves Cancelled as it was; it is never set back to 0 here.
  View->ClearEvent(E);
  if (!Prompt) {
    Cancelled = 1;
    return;
  }
  if (MessageBox(Prompt->view(), {}, kConfirmYesNo) == cmYes) Cancelled = 1;
}

// A poll: the operation goes on at once when nothing came.
void GetApplicationEvent(TEvent& E) {
  // A count rather than a flag: a poll nested inside another leaves it above zero until the outer
  // one has returned.
  ++Framework.BreakPolls;
  if (Framework.Application) Framework.Application->GetEvent(E);
  else GetEvent(E);
  --Framework.BreakPolls;
}

}  // namespace

// ---- TStatusBox -------------------------------------------------------------

TStatusBox::TStatusBox(const TRect& Bounds, bool AHasCancel) : TGroup(Bounds), HasCancel(AHasCancel) {
  Options |= ofCentered | ofTopSelect;
  // It draws its frame and lines itself, straight through to its owner.
  Options &= ~(ofSelectable | ofBuffered);
  State |= sfShadow;
  Lines = new TUnsortedStringCollection(std::max(1, Size.Y), 10);
  // The slots are filled with nil up front because SetLine only replaces existing ones and ignores
  // an index beyond Count.
  for (int32_t i = 0; i < Size.Y - 1; ++i) Lines->Insert(nullptr);
  if (HasCancel) MakeCancelButton();
}

// Also called again by SetLine after the box has grown, when the old button has been freed. The
// width follows the title, with a minimum of 10 columns.
void TStatusBox::MakeCancelButton() {
  const String title = LangText(kStatusCancelText);
  const int32_t w = std::max(10, HotKeyTextLength(title.view()) + 4);
  CancelButton = new TButton(TRect(0, Size.Y - 3, w, Size.Y - 1), title.view(), cmCancel, bfDefault);
  CancelButton->Options |= ofCenterX;
  Insert(CancelButton);
}

// The button is a subview that the group disposes of, so only the pointer is dropped. Lines is nil
// from here on, which ShownLines and SetLine test for.
void TStatusBox::Done(bool Free) {
  FreeAndClear(Lines);
  CancelButton = nullptr;
  TGroup::Done(Free);
}

// With Cancel the two button rows are left out too: a box 8 high shows indexes 0 to 3 in rows 1 to
// 4, has the button in rows 5 and 6 and the frame in row 7. Without Cancel it shows indexes 0 to
// 5.
int32_t TStatusBox::ShownLines() const {
  const int32_t last = HasCancel ? Size.Y - 5 : Size.Y - 3;
  return std::min(last + 1, Lines ? Lines->Count : 0);
}

uint16_t TStatusBox::LineColor(int32_t) const { return kTextColor; }

void TStatusBox::DrawLine(int32_t Index, uint16_t Color) {
  const int32_t w = Size.X;
  TDrawBuffer b(w);
  const auto frame = static_cast<uint8_t>(GetColor(State & sfDragging ? kDraggedFrameColor : kFrameColor));
  MoveChar(b.Data(), ' ', static_cast<uint8_t>(GetColor(Color)), w);
  const std::string_view text = LineText(Lines, Index);
  // Centred, but never on the left frame column: 11 characters in a width of 40 start at column
  // 14. The cut below stops before the right frame column.
  const int32_t x = std::max(1, (w - static_cast<int32_t>(text.size())) / 2);
  MoveStr(b.Data() + x, text.substr(0, static_cast<std::size_t>(std::max(0, w - 1 - x))),
          static_cast<uint8_t>(GetColor(Color)));
  if (w > 0) b[0] = static_cast<TDrawCell>((frame << 8) | static_cast<uint8_t>(kVertical));
  if (w > 1) b[w - 1] = static_cast<TDrawCell>((frame << 8) | static_cast<uint8_t>(kVertical));
  WriteLine(0, Index + 1, w, 1, b.Data());
}

void TStatusBox::Draw() {
  const int32_t w = Size.X, h = Size.Y;
  const auto frame = static_cast<uint8_t>(GetColor(State & sfDragging ? kDraggedFrameColor : kFrameColor));
  TDrawBuffer b(w);
  FrameRow(b, w, kTopLeft, kTopRight, Title.view(), frame);
  WriteLine(0, 0, w, 1, b.Data());
  const int32_t shown = ShownLines();
  for (int32_t i = 0; i < shown; ++i) DrawLine(i, LineColor(i));
  // The rows below the lines: blank in the frame colour, between the
  // frame's sides, around the button.
  MoveChar(b.Data(), ' ', frame, w);
  if (w > 0) b[0] = static_cast<TDrawCell>((frame << 8) | static_cast<uint8_t>(kVertical));
  if (w > 1) b[w - 1] = static_cast<TDrawCell>((frame << 8) | static_cast<uint8_t>(kVertical));
  // For height 8 with Cancel, 4 lines are shown and this fills the 2 rows from row 5 on.
  if (h - 2 > shown) WriteLine(0, shown + 1, w, h - 2 - shown, b.Data());
  if (h > 1) {
    FrameRow(b, w, kBottomLeft, kBottomRight, Footer.view(), frame);
    WriteLine(0, h - 1, w, 1, b.Data());
  }
  // The subviews come last, otherwise the blank rows just written would cover the button.
  TGroup::Draw();
}

TPalette TStatusBox::GetPalette() { return std::string_view(kStatusPalette); }

void TStatusBox::SetLine(int32_t Index, std::string_view Text) {
  // An unchanged text ends here, so an operation may set the same line at every step without
  // causing any drawing.
  if (!Lines || Index < 0 || Index >= Lines->Count || LineText(Lines, Index) == Text) return;
  const int32_t ownerWidth = Owner ? Owner->Size.X : 0;
  const int32_t len = static_cast<int32_t>(Text.size());
  // A box grows at most to its owner's width; a longer text loses its
  // middle to fit.
  std::string fitted(Text);
  if (ownerWidth > 4 && len + 4 > ownerWidth) fitted = CutMiddleAnsi(Text, ownerWidth - 4);
  // fitted is a copy of its own, so freeing the old string cannot take the new text away even if
  // Text points into it. The slot itself stays and is refilled at once.
  Lines->FreeItem(Lines->At(Index));
  Lines->AtPut(Index, NewStr(fitted));
  const int32_t need = static_cast<int32_t>(fitted.size()) + 4;
  if (need > Size.X) {
    TRect r = GetBounds();
    // The edge named by WidenLeft gets the rounded-down half, the other one the rest. Growing from
    // 40 to 55 columns moves the right edge by 7 and the left by 8; the next growth swaps the
    // roles, so odd columns do not pile up on one side.
    const int32_t grow = (need - Size.X) / 2;
    if (!WidenLeft) {
      r.B.X += grow;
      r.A.X = r.B.X - need;
    } else {
      r.A.X -= grow;
      r.B.X = r.A.X + need;
    }
    WidenLeft ^= 1;
    if (Owner) {
      // Kept on the owner.
      if (r.B.X > ownerWidth) r.Move(ownerWidth - r.B.X, 0);
      if (r.A.X < 0) r.Move(-r.A.X, 0);
    }
    // The lock holds back the output, so that the move, the new button and the redraw appear as
    // one change.
    if (Owner) Owner->Lock();
    Locate(r);
    // The button was centred for the old width; a new one is centred for the new width when it is
    // inserted.
    if (CancelButton) {
      FreeAndClear(CancelButton);
      MakeCancelButton();
    }
    DrawView();
    if (Owner) Owner->Unlock();
  } else if (Index < ShownLines() && Exposed()) {
    // A line below the shown rows or in a covered box is only stored; a later Draw picks it up if
    // its row is shown.
    DrawLine(Index, LineColor(Index));
  }
}

void TStatusBox::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown) {
    const uint32_t k = E.Key.KeyCode;
    const TPoint ownerSize = Owner ? Owner->Size : TPoint{ScreenWidth, ScreenHeight};
    if (k == os::kbEsc || k == os::kbEnter || k == os::kbKpEnter) {
      if (CancelButton) {
        // The key does not cancel by itself: it queues the command the button would send, and the
        // next break check finds it. Without a button the key goes on to the group.
        TEvent c;
        c.What = evCommand;
        c.Message.Command = cmCancel;
        c.Message.InfoPtr = CancelButton;
        PutEvent(c);
        ClearEvent(E);
      }
    } else if (k == os::kbLeft || k == os::kbShiftLeft) {
      // At least one column stays on the owner: a box 40 wide stops at Origin.X = -39. The other
      // directions likewise keep the left column or the title row within reach.
      if (Origin.X + Size.X > 1) MoveTo(Origin.X - 1, Origin.Y);
      ClearEvent(E);
    } else if (k == os::kbRight || k == os::kbShiftRight) {
      if (Origin.X < ownerSize.X - 1) MoveTo(Origin.X + 1, Origin.Y);
      ClearEvent(E);
    } else if (k == os::kbUp || k == os::kbShiftUp) {
      if (Origin.Y > 0) MoveTo(Origin.X, Origin.Y - 1);
      ClearEvent(E);
    } else if (k == os::kbDown || k == os::kbShiftDown) {
      if (Origin.Y < ownerSize.Y - 1) MoveTo(Origin.X, Origin.Y + 1);
      ClearEvent(E);
    }
  } else if ((E.What == evMouseDown && OnTopRow(this, E)) || (E.What == evCommand && E.Message.Command == cmResize)) {
    if (Owner) {
      // The limits reach Size.Y - 1 rows below the owner. Passing Size as both least and greatest
      // size makes the drag a pure move.
      TRect limits = Owner->GetExtent();
      limits.B.Y += Size.Y - 1;
      DragView(E, dmDragMove, limits, Size, Size);
    }
    ClearEvent(E);
  } else if (E.What == evCommand && E.Message.Command == cmGetTitle) {
    if (E.Message.InfoPtr) *static_cast<String*>(E.Message.InfoPtr) = Title;
    ClearEvent(E);
  } else if (E.What == evCommand && (E.Message.Command == cmClose || E.Message.Command == cmQuit)) {
    // Swallowed, because the operation still uses the box while it runs.
    ClearEvent(E);
  } else if (E.What == evBroadcast && E.Message.Command == cmSelectStatusBox && E.Message.InfoPtr &&
             *static_cast<const String*>(E.Message.InfoPtr) == Title) {
    Select();
    ClearEvent(E);
  }
  // Reached for handled events too; ClearEvent has turned those into evNothing, which the group
  // has nothing to do with.
  TGroup::HandleEvent(E);
}

void TStatusBox::SetState(uint32_t AState, bool Enable) {
  const bool wasSelected = State & sfSelected;
  TGroup::SetState(AState, Enable);
  // Only a real change of selection goes on. The nested call with sfActive ends here as well,
  // since its bit is not sfSelected.
  if (!(AState & sfSelected) || wasSelected == Enable) return;
  SetState(sfActive, Enable);
  if (Enable && !Title.empty()) UiSeams.Bridge.WindowTitle(Title.view());
  TCommandBits windowCommands;
  windowCommands.Add(cmNext);
  windowCommands.Add(cmPrev);
  if (Enable) EnableCommands(windowCommands);
  else DisableCommands(windowCommands);
}

bool TStatusBox::Valid(uint32_t Command) { return Command != cmQuit && TGroup::Valid(Command); }

// ---- TTimedStatusBox, TPlainStatusBox ---------------------------------------

TTimedStatusBox::TTimedStatusBox(const TRect& Bounds, bool AHasCancel, int32_t AInterval)
    : TStatusBox(Bounds, AHasCancel), Interval(AInterval) {
  // The timer starts with the box, so the first check that looks at events comes one full Interval
  // later.
  NewTimer(Timer, Interval);
}

void TTimedStatusBox::SetLine(int32_t Index, std::string_view Text) {
  std::size_t skip = 0;
  while (skip < Text.size() && static_cast<uint8_t>(Text[skip]) < 32) ++skip;
  Text.remove_prefix(skip);
  if (Owner) {
    // With an owner 80 wide the text is cut to 72, so the box grows to 76 at most. Cutting first
    // also lets the base compare the cut text with the stored one and skip a repeat.
    const std::string cut = CutMiddleAnsi(Text, Owner->Size.X - 8);
    TStatusBox::SetLine(Index, cut);
  } else {
    TStatusBox::SetLine(Index, Text);
  }
}

bool TTimedStatusBox::TimerDue() {
  if (!TimerExpired(Timer)) return false;
  // Restarted from now, so an answer of true is used up by the caller that got it.
  NewTimer(Timer, Interval);
  return true;
}

bool TTimedStatusBox::CheckCancel(const String* Prompt) {
  if (TimerDue()) {
    // The constructor clears ofSelectable, so the hidden check runs unless the bit has been set on
    // the box afterwards.
    if (Options & ofSelectable) CheckBreakVisible(this, Cancelled, Prompt);
    else CheckBreakHidden(this, Cancelled, Prompt);
  }
  // Answered between intervals as well: once set, Cancelled stays set for every later call.
  return Cancelled;
}

TPlainStatusBox::TPlainStatusBox(const TRect& Bounds, bool AHasCancel) : TStatusBox(Bounds, AHasCancel) {}

uint16_t TPlainStatusBox::LineColor(int32_t Index) const {
  // With Current at -1 all lines share one colour; otherwise the current line keeps it and the
  // rest change to the other. SetCurrent just stores the index, so the colours follow at the next
  // draw.
  return Current == -1 || Index == Current ? kPlainColor : kPlainOtherColor;
}

// ---- The break checks ----------------------------------------------------------

void CheckBreakView(TView* View, uint8_t& Cancelled, const String* Prompt) {
  if (!View) return;
  TEvent e;
  GetApplicationEvent(e);
  // Tested after the poll, so an abort raised during it counts at once; the fetched event is then
  // dropped.
  if (UserAbort) {
    Cancelled = 1;
  } else if (e.What != evNothing) {
    // Enter is no break here, but the box's HandleEvent turns it into its cancel command, which a
    // following check then sees.
    if ((e.What == evKeyDown && e.Key.KeyCode == os::kbEsc) || IsCancelOf(View, e)) Break(View, e, Cancelled, Prompt);
    else View->HandleEvent(e);
  }
}

void CheckBreakVisible(TView* View, uint8_t& Cancelled, const String* Prompt) {
  if (!View) return;
  TEvent e;
  GetApplicationEvent(e);
  if (UserAbort) {
    Cancelled = 1;
  } else if (IsCancelOf(View, e)) {
    Break(View, e, Cancelled, Prompt);
  } else if (e.What == evCommand && e.Message.Command == cmQuit) {
    // Quit must not reach the application, which would otherwise try to end while the operation is
    // still running.
    View->ClearEvent(e);
  } else if (e.What != evNothing && Framework.Application) {
    Framework.Application->HandleEvent(e);
  }
}

void CheckBreakHidden(TView* View, uint8_t& Cancelled, const String* Prompt) {
  if (!View) return;
  TEvent e;
  // Queued events come first because the cancel command posted by HandleEvent waits there, where a
  // poll of keyboard and mouse would not find it.
  if (!UiSeams.Shell.TakeQueuedEvent(e)) GetEvent(e);
  if (UserAbort) {
    Cancelled = 1;
    return;
  }
  if (e.What == evNothing) return;
  static constexpr uint32_t kBreakKeys[] = {os::kbEsc, os::kbEnter, os::kbKpEnter, os::kbSpace,
                                            os::KeyCodeOf(os::PcKey::S, os::kModAlt)};
  const bool breakKey = e.What == evKeyDown && std::find(std::begin(kBreakKeys), std::end(kBreakKeys),
                                                         e.Key.KeyCode) != std::end(kBreakKeys);
  if (breakKey || IsCancelOf(View, e)) Break(View, e, Cancelled, Prompt);
  else View->HandleEvent(e);
}

}  // namespace qor
