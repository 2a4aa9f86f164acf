/*
 * Carries a window from construction or loading through selection, zooming and minimising to its
 * closing. The constructor sets the plain fields, then InitParts makes the scroll bars, frame and
 * icon line through virtual methods that a descendant may replace. SetState ties the enabled
 * commands to the selection, and HandleEvent carries those commands out after the group's views
 * have had the event. Window numbers come from one mask in Framework, which must be updated
 * whenever a window gains or loses its number. Commands chosen in a pop-up return through the
 * event queue.
 */
#include "ui/windows/windows.h"

#include <algorithm>

#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/screen/palette.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/operations.h"
#include "ui/windows/frames.h"
#include "ui/windows/iconlines.h"

namespace qor {

TPoint MinWinSize{16, 6};

namespace {

constexpr uint8_t kWindowCommands[] = {cmNext, cmPrev, cmTile, cmCascade, 195, 196};

// Number N is bit N of the mask, so 3 is 0x08. Values outside 1 to 9 are ignored, which lets
// callers pass 0 for a window without a number.
void MarkNumber(int16_t N, bool Used) {
  if (N < 1 || N > 9) return;
  if (Used) Framework.WindowNumbers = static_cast<uint16_t>(Framework.WindowNumbers | (1u << N));
  else Framework.WindowNumbers = static_cast<uint16_t>(Framework.WindowNumbers & ~(1u << N));
}

// The title without control characters: it goes to the system's title.
String PrintableTitle(std::string_view S) {
  // The cast to uint8_t matters where char is signed: bytes from 0x80 up would otherwise compare
  // as negative and be dropped.
  String r;
  for (char c : S)
    if (static_cast<uint8_t>(c) >= 0x20 && c != '\x7F') r.push_back(c);
  return r;
}

// Runs the menu resource Index as a W x H pop-up at Anchor's origin or
// where the mouse is released; the command chosen goes out with Info.
void RunPopupMenu(int32_t Index, int32_t W, int32_t H, TView* Anchor, void* Info, bool AtMouse) {
  TGroup* desk = Framework.Desktop;
  if (!desk) return;
  TView* menu = UiSeams.Resources.LoadMenuBox(Index);
  if (!menu) return;
  TPoint at;
  if (AtMouse) {
    TEvent e;
    // Swallows the movements until the button is released; e then holds the last position.
    while (desk->MouseEvent(e, evMouseMove)) {
    }
    desk->MakeLocal(e.Mouse.Where, at);
  } else {
    Anchor->MakeGlobal(TPoint{0, 0}, at);
    desk->MakeLocal(at, at);
  }
  // Keeps the whole menu on the desktop: one 27 columns wide starts at column 53 at most when the
  // desktop has 80. A menu larger than the desktop starts at 0.
  at.X = std::clamp(at.X, 0, std::max(desk->Size.X - W, 0));
  at.Y = std::clamp(at.Y, 0, std::max(desk->Size.Y - H, 0));
  TRect r(at.X, at.Y, at.X + W, at.Y + H);
  menu->Locate(r);
  menu->Options |= ofNotStored;
  Message(menu, evBroadcast, cmCommandSetChanged, nullptr);
  const uint32_t command = desk->ExecView(menu);
  FreeObject(menu);
  // Neither 0 nor cmCancel counts as a choice. The command is queued, so the menu is already freed
  // and the caller has finished with its event when the command is handled.
  if (command != 0 && command != cmCancel) PostCommand(desk, command, Info);
}

}  // namespace

void PostCommand(TView* From, uint32_t Command, void* Info) {
  TEvent e;
  e.What = evCommand;
  e.Message.Command = Command;
  e.Message.InfoPtr = Info;
  From->PutEvent(e);
}

// Only looks for a number; GiveWindowNumber marks it. With 1 and 2 taken the mask is 0x06, bit 3
// is the first one clear, and the result is 3.
int16_t AllocWindowNumber() {
  for (int16_t n = 1; n <= 9; ++n)
    if (!(Framework.WindowNumbers & (1u << n))) return n;
  return 0;
}

void GiveWindowNumber(TWindow& W) {
  // A window that has a number keeps it; taking a second would leave the first marked as used.
  if (W.Number != 0) return;
  W.Number = AllocWindowNumber();
  MarkNumber(W.Number, true);
}

void TakeWindowNumber(TWindow& W) {
  // The mask is updated first, while Number still tells which bit to clear.
  MarkNumber(W.Number, false);
  W.Number = 0;
}

void PopupWindowMenu(TWindow* Window, bool AtMouse) { RunPopupMenu(kWindowMenu, 27, 11, Window, Window, AtMouse); }

void PopupIconMenu(TWindowIconLine* Line, bool AtMouse) { RunPopupMenu(kIconLineMenu, 27, 7, Line, Line, AtMouse); }

// ---------------------------------------------------------------- life

TWindow::TWindow(const TRect& Bounds, std::string_view ATitle, int32_t ANumber, DeferParts) : TGroup(Bounds) {
  State |= sfShadow;
  Options |= ofSelectable | ofTopSelect;
  GrowMode = gfGrowAll | gfGrowRel | gfAnimated;
  Flags = wfMove | wfGrow | wfClose | wfZoom | wfMinimize;
  Title = NewStr(ATitle);
  if (ANumber != wnNoNumber) GiveWindowNumber(*this);
  // Gives Zoom bounds to return to even if the window starts at its largest size.
  ZoomRect = GetBounds();
}

TWindow::TWindow(const TRect& Bounds, std::string_view ATitle, int32_t ANumber)
    : TWindow(Bounds, ATitle, ANumber, DeferParts{}) {
  InitParts();
}

// An Init method may leave its part null, and that part is then skipped. The frame controls must
// be set before this point to be inserted here.
void TWindow::InitParts() {
  InitScrollBars();
  InitFrame();
  if (Frame) Insert(Frame);
  if (FrameControl1) Insert(FrameControl1);
  if (FrameControl2) Insert(FrameControl2);
  AttachIconLine();
}

TWindow::TWindow(LoadTag) : TGroup(kLoadTag) {}

// Serves both construction and loading. The line is made only when there is a desktop and the
// window may be minimised, so IconLine can stay null and its users must allow for that.
void TWindow::AttachIconLine() {
  if (!Framework.Desktop || !(Flags & wfMinimize)) return;
  InitIconLine();
  if (!IconLine) return;
  if (!Minimized()) IconLine->Hide();
  Framework.Desktop->Insert(IconLine);
}

void TWindow::Done(bool Free) {
  MarkNumber(Number, false);
  Number = 0;
  // The icon line goes with its window: a window freed without Close
  // (a dialog after its run) leaves no hidden line in the desktop.
  if (TWindowIconLine* line = IconLine) {
    // Both links are cut first, so the line's own Done finds no window to write to.
    IconLine = nullptr;
    line->Window = nullptr;
    FreeObject(line);
  }
  // The controls that leave may still write their counters into Info.
  LeaveSubViews();
  FrameControl1 = FrameControl2 = nullptr;
  Frame = nullptr;
  // Title and Info last until the controls have left, because a counter written on the way out
  // goes through SetInfo, which replaces Info.
  DisposeStr(Title);
  DisposeStr(Info);
  Title = Info = nullptr;
  TGroup::Done(Free);
}

void TWindow::Load(TStream& S) {
  TGroup::Load(S);
  // The fields must be read in the order in which Store writes them.
  Flags = S.ReadNum<uint8_t>();
  TRect zoom;
  zoom.A.X = S.ReadNum<int32_t>();
  zoom.A.Y = S.ReadNum<int32_t>();
  zoom.B.X = S.ReadNum<int32_t>();
  zoom.B.Y = S.ReadNum<int32_t>();
  ZoomRect = StoredRect(zoom);
  Number = S.ReadNum<int16_t>();
  Palette = S.ReadNum<int32_t>();
  // Claims the stored number in the mask again; a stored 12, for example, becomes 0.
  if (Number >= 1 && Number <= 9) MarkNumber(Number, true);
  else Number = 0;
  // Anything but a TFrame gives null here, and LoadWindow then drops the window.
  Frame = dynamic_cast<TFrame*>(GetSubViewPtr(S));
  // Title and Info are read in any case, so that the stream stays in step
  // when the window itself is dropped. A control made current while the
  // group loaded may have put its text into Info already: the stored one
  // replaces it.
  DisposeStr(Title);
  DisposeStr(Info);
  Title = S.ReadStr();
  Info = S.ReadStr();
  // A window whose stored form was damaged is dropped by its reader: it
  // leaves no icon line behind.
  if (Frame && S.Status == stOk) AttachIconLine();
}

// The icon line and OwnInfo are not written; Load makes the line anew. A change in the order or
// width of a field here needs the same change in Load.
void TWindow::Store(TStream& S) {
  TGroup::Store(S);
  S.WriteNum(Flags);
  S.WriteNum(ZoomRect.A.X);
  S.WriteNum(ZoomRect.A.Y);
  S.WriteNum(ZoomRect.B.X);
  S.WriteNum(ZoomRect.B.Y);
  S.WriteNum(Number);
  S.WriteNum(Palette);
  PutSubViewPtr(S, Frame);
  S.WriteStr(Title);
  S.WriteStr(Info);
}

// ---------------------------------------------------------------- slots

void TWindow::Close() {
  if (!Valid(cmClose)) return;
  // The line is told while the window still exists: it checks the sender, clears IconLine and
  // frees itself. After FreeObject no member may be touched.
  NotifyClose();
  FreeObject(this);
}

void TWindow::NotifyClose() {
  if (IconLine) Message(IconLine, evCommand, cmWindowClosing, this);
}

String TWindow::GetTitle(int32_t MaxSize) { return String(CutMiddleAnsi(PStrView(Title), MaxSize)); }

String TWindow::GetLongTitle(int32_t MaxSize) { return String(CutMiddleAnsi(PStrView(Info), MaxSize)); }

void TWindow::InitFrame() { Frame = new TFrame(GetExtent()); }

void TWindow::InitScrollBars() {}

void TWindow::InitIconLine() { IconLine = new TWindowIconLine(this); }

bool TWindow::IsSpecial() { return false; }

// A refusal by BusyAllows settles the matter, and the group's views are not asked.
bool TWindow::Valid(uint32_t Command) { return BusyAllows(this, Command) && TGroup::Valid(Command); }

TView* TWindow::LinkedView() { return IconLine; }

void TWindow::Zoom() {
  TPoint min, max;
  SizeLimits(min, max);
  // Toggles between the largest size and ZoomRect. A 40 x 10 window at (5, 3) saves (5, 3, 45, 13)
  // and moves to the origin at full size; the next call brings it back.
  if (Size != max) {
    ZoomRect = GetBounds();
    TRect r(TPoint{0, 0}, max);
    Locate(r);
  } else {
    TRect r = ZoomRect;
    Locate(r);
  }
}

void TWindow::SizeLimits(TPoint& Min, TPoint& Max) {
  TGroup::SizeLimits(Min, Max);
  Min = MinWinSize;
}

TPalette TWindow::GetPalette() {
  // A palette number outside 0 to 2 falls back to the first palette.
  return WindowPalettes[Palette >= 0 && Palette < 3 ? static_cast<std::size_t>(Palette) : 0];
}

uint32_t TWindow::Execute() {
  // The window cannot be minimised while it runs modally. The frame is redrawn to match, and
  // putting the saved Flags back also undoes other changes made to them during the run.
  const uint8_t saved = Flags;
  Flags &= ~wfMinimize;
  if (Frame) Frame->DrawView();
  const uint32_t result = TGroup::Execute();
  Flags = saved;
  return result;
}

void TWindow::SetTitle(std::string_view Text) {
  // The old string goes before Text is read, so Text must not point into Title. The same holds for
  // Info in SetInfo.
  DisposeStr(Title);
  Title = NewStr(Text);
  if (Frame) Frame->DrawView();
}

void TWindow::SetInfo(std::string_view Text) {
  if (!CounterShown && !OwnInfoSaved) {
    OwnInfoSaved = 1;
    OwnInfo = Text;
  }
  DisposeStr(Info);
  Info = NewStr(Text);
  if (Frame) Frame->DrawView();
}

void TWindow::SetCounterInfo(std::string_view Text) {
  if (PStrView(Info) == Text) return;
  // The former value is put back rather than 0, so a caller that had already raised the flag keeps
  // it raised.
  const uint8_t saved = CounterShown;
  CounterShown = 1;
  SetInfo(Text);
  CounterShown = saved;
}

TWindow* OwnerDialog(const TView* V) {
  return V->Owner && V->Owner->GetKind() == kDialogTypeNumber ? dynamic_cast<TWindow*>(V->Owner) : nullptr;
}

// Needs an icon line; HandleEvent checks for one. The line is selected before the window hides, so
// the selection passes to it. Once sfLinked is set, SetState sees a minimised window and enables
// the commands that restore it.
void TWindow::Minimize() {
  IconLine->Show();
  IconLine->Select();
  Hide();
  SetState(sfActive, false);
  SetState(sfLinked, true);
}

void TWindow::SetState(uint32_t AState, bool Enable) {
  TGroup::SetState(AState, Enable);
  if (AState == sfSelected || (AState == sfExposed && (State & sfSelected))) {
    // sfActive follows the selection. The inner call passes another state bit, so it does not
    // enter this block again.
    SetState(sfActive, Enable);
    if ((State & sfActive) && Title) UiSeams.Bridge.WindowTitle(PrintableTitle(GetTitle(255)));
    TCommandBits commands;
    for (uint8_t c : kWindowCommands) commands.Add(c);
    if (Flags & (wfMove | wfGrow)) commands.Add(cmResize);
    if (Flags & wfClose) commands.Add(cmClose);
    if (Flags & wfZoom) commands.Add(cmZoom);
    if ((Flags & wfMinimize) && !(State & sfModal)) {
      commands.Add(cmMinimize);
      commands.Add(cmCompanion);
    }
    if (Enable) EnableCommands(commands);
    else DisableCommands(commands);
  }
  TCommandBits restore;
  restore.Add(cmCompanion);
  if (Minimized()) {
    restore.Add(195);
    EnableCommands(restore);
  } else {
    DisableCommands(restore);
  }
}

void TWindow::HandleEvent(TEvent& E) {
  const bool modal = State & sfModal;
  // Tested before the group sees the key, so no control in the window can take it first.
  if (E.What == evKeyDown && (E.Key.KeyCode == os::kbCtrlShiftMWritten || E.Key.KeyCode == os::kbCtrlShiftM) && !modal &&
      Owner && (Options & ofSelectable) && !Minimized()) {
    PostCommand(this, cmMinimize, Owner);
    ClearEvent(E);
    return;
  }
  // An event that a view inside the window handles is cleared there and matches none of the cases
  // below.
  TGroup::HandleEvent(E);
  if (E.What == evCommand) {
    void* const info = E.Message.InfoPtr;
    const bool mine = info == nullptr || info == this;
    switch (E.Message.Command) {
      case cmMinimize:
        if (!IconLine || modal) return;
        Minimize();
        break;
      case cmWindowMenu:
        if (modal) return;
        ClearEvent(E);
        PopupWindowMenu(this, false);
        return;
      case cmResize: {
        if (!(Flags & (wfMove | wfGrow)) || !Owner) return;
        TPoint min, max;
        SizeLimits(min, max);
        // DragView needs the event that began the drag, so E is cleared only after the switch.
        DragView(E, static_cast<uint8_t>(DragMode | (Flags & (wfMove | wfGrow))), Owner->GetExtent(), min, max);
        break;
      }
      case cmClose:
        // The icon line closes its minimised window by naming it.
        if (!(Flags & wfClose) || !(info == this || (info == nullptr && !Minimized()))) return;
        // Cleared before Close, which destroys the window. A modal window is still inside Execute,
        // so it gets cmCancel through the queue to end its run instead.
        ClearEvent(E);
        if (modal) PostCommand(this, cmCancel, nullptr);
        else Close();
        return;
      case cmZoom:
        if (!(Flags & wfZoom) || !mine) return;
        Zoom();
        break;
      case cmCenterWindow:
        Center(ofCentered);
        break;
      case cmGetTitle:
        if (!info) return;
        *static_cast<String*>(info) = PStrValue(Title);
        break;
      default:
        // Returns without clearing E, so that other views can still handle the command.
        return;
    }
    ClearEvent(E);
  } else if (E.What == evKeyDown) {
    if (E.Key.KeyCode == os::kbTab) FocusNext(false);
    else if (E.Key.KeyCode == os::kbShiftTab) FocusNext(true);
    else if (E.Key.KeyCode == os::kbAltMinus && !modal) PopupWindowMenu(this, false);
    else return;
    ClearEvent(E);
  } else if (E.What == evBroadcast && E.Message.Command == cmSelectWindowNum && Number != 0 &&
             E.Message.InfoLong == Number && (Options & ofSelectable)) {
    Select();
    ClearEvent(E);
  }
}

}  // namespace qor
