/*
 * Gives a window the conduct of a dialog: keys and clicks become commands or moves between
 * controls, and certain commands end a modal run. It can also keep a copy of its data: SetData
 * makes the copy, HandleEvent compares the controls with it before passing an event on, and two
 * small views on the top frame line show the result and offer the way back through RestoreData.
 * Restoring is raised around that last pass, and paged dialogs read it to refill their pages and
 * keep the page shown.
 */
#include "ui/dialogs/dialogs.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/langtext.h"
#include "core/streams.h"
#include "ui/controls/inputline.h"
#include "ui/screen/drivers.h"
#include "ui/screen/palette.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/frames.h"

namespace qor {

namespace {

// Interface Setup AdvOptions: dialogs keep the data they were given.
constexpr uint32_t kDataMemory = 0x01;

// The commands that end a modal dialog.
constexpr uint32_t kEndingCommands[] = {cmOK, cmCancel, cmYes, cmNo, cmDefault, 15, 17, 18, 19, 31, 32, 33, 34, 35};

constexpr char kChangedMark = '\x0F';
constexpr char kSingleLine = '\xC4', kDoubleLine = '\xCD';

// Null when the owner is no dialog or there is none; callers that draw test Shown first.
TDialog* DialogOf(const TView* V) { return dynamic_cast<TDialog*>(V->Owner); }

// A view on the dialog's top frame line; shown only with the data memory
// on and the dialog's wfSavedData, else it hides itself at its first draw.
class TFrameControl : public TView {
 public:
  // Not stored with the dialog, so AfterLoad has to make these views anew.
  explicit TFrameControl(int32_t Column) : TView(TRect(Column, 0, Column + 1, 1)) { Options |= ofNotStored; }

 protected:
  bool Shown() const {
    const TDialog* d = DialogOf(this);
    return d && (UiSettings.InterfaceAdvOptions & kDataMemory) && (d->Flags & wfSavedData);
  }
  void Put(char C, uint8_t Attr) {
    TDrawBuffer b(1);
    MoveChar(b.Data(), static_cast<uint8_t>(C), Attr, 1);
    WriteLine(0, 0, 1, 1, b.Data());
  }
  // Takes itself out of the dialog's references when it goes.
  void Done(bool Free) override {
    // The dialog draws through FrameControl2 at events, so a pointer left behind would lead to a
    // freed view.
    if (TDialog* d = DialogOf(this)) {
      if (d->FrameControl1 == this) d->FrameControl1 = nullptr;
      if (d->FrameControl2 == this) d->FrameControl2 = nullptr;
    }
    TView::Done(Free);
  }
};

// Column 0: a click puts the saved data back.
class TRestoreIcon final : public TFrameControl {
 public:
  TRestoreIcon() : TFrameControl(0) {}
  void Draw() override {
    if (!Shown()) {
      Hide();
      return;
    }
    const String text = LangText(kRestoreIconText);
    Put(text.empty() ? ' ' : text[0], MapColor(3));
  }
  void HandleEvent(TEvent& E) override {
    TView::HandleEvent(E);
    if (E.What != evMouseDown) return;
    ClearEvent(E);
    // Sent as the key itself, so the click passes the same tests as the keyboard, including the
    // one for an open drop-down.
    Message(Owner, evKeyDown, kbRestoreData, nullptr);
  }
};

// Column 2: the frame's own line, or ☼ while the data differs from the
// saved copy.
class TChangeMark final : public TFrameControl {
 public:
  TChangeMark() : TFrameControl(2) {}
  void Draw() override {
    TDialog* d = DialogOf(this);
    if (!Shown() || (d->Options & ofNoChangeMark)) {
      Hide();
      return;
    }
    // The frame's colours: 5 dragged, 3 active, 1 inactive.
    const uint16_t color = (d->State & sfDragging) ? 5 : (d->State & sfActive) ? 3 : 1;
    // The frame's own colour makes the mark blend into the line; without a frame the view uses its
    // own palette.
    const auto attr = static_cast<uint8_t>(d->Frame ? d->Frame->GetColor(color) : GetColor(color));
    const char line = color == 3 ? kDoubleLine : kSingleLine;
    Put(d->ShownChanged ? kChangedMark : line, attr);
  }
};

}  // namespace

// ---------------------------------------------------------------- life

TDialog::TDialog(const TRect& Bounds, std::string_view ATitle, DeferParts)
    : TWindow(Bounds, ATitle, wnNoNumber, DeferParts{}) {
  Options |= ofCurrentLayout | ofModalSelectable;
  GrowMode = gfAnimated;
  Flags = wfMove | wfClose | wfMinimize;
  Palette = dpGrayDialog;
}

TDialog::TDialog(const TRect& Bounds, std::string_view ATitle) : TDialog(Bounds, ATitle, DeferParts{}) {
  // Runs once the delegated constructor has set flags and palette; a derived class that needs to
  // build its parts later uses the DeferParts form.
  InitParts();
}

TDialog::TDialog(LoadTag) : TWindow(kLoadTag) {}

void TDialog::Done(bool Free) {
  delete[] SavedData;
  SavedData = nullptr;
  SavedSize = 0;
  // The links point at views of this dialog and own nothing, so they are only cleared.
  std::fill(std::begin(Links), std::end(Links), nullptr);
  TWindow::Done(Free);
}

void TDialog::InitScrollBars() {
  // These are only created here; AfterLoad inserts them itself.
  FrameControl1 = new TRestoreIcon;
  FrameControl2 = new TChangeMark;
}

void TDialog::Load(TStream& S) {
  TWindow::Load(S);
  // A dialog stored in the older layout takes the gray palette.
  if (!(Options & (ofCurrentLayout | ofOlderLayout))) {
    Palette = dpGrayDialog;
    Options |= ofCurrentLayout;
  }
  for (auto index = S.ReadNum<uint8_t>(); index != 0 && S.Status == stOk; index = S.ReadNum<uint8_t>()) {
    // Would index past the end of Links. A failed read ends the loop through the status test.
    if (index > kLinkCount) {
      S.Error(stReadError, 0);
      return;
    }
    Links[index - 1] = GetSubViewPtr(S);
  }
}

void TDialog::Store(TStream& S) {
  TWindow::Store(S);
  for (int i = 0; i < kLinkCount; ++i) {
    if (!Links[i]) continue;
    // Numbered from 1 because 0 ends the list: links 0 and 2 go out as 1, pointer, 3, pointer, 0.
    S.WriteNum(static_cast<uint8_t>(i + 1));
    PutSubViewPtr(S, Links[i]);
  }
  S.WriteNum(uint8_t{0});
}

void TDialog::AfterLoad(bool FromResource) {
  TWindow::AfterLoad(FromResource);
  // Controls that already exist are not made twice.
  if (!FromResource || FrameControl1 || FrameControl2) return;
  InitScrollBars();
  Insert(FrameControl1);
  Insert(FrameControl2);
}

// ---------------------------------------------------------------- slots

TPalette TDialog::GetPalette() {
  switch (Palette) {
    case dpBlueDialog: return DialogPalette2;
    case dpErrorDialog: return DialogPalette1;
    default: return GrayDialogPalette;
  }
}

void TDialog::SizeLimits(TPoint& Min, TPoint& Max) {
  TWindow::SizeLimits(Min, Max);
  // The window's minimum stays, but a dialog may be larger than the window's maximum.
  Max = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
}

// Cancel never asks the controls, so a user can leave with unacceptable text in a line.
bool TDialog::Valid(uint32_t Command) { return Command == cmCancel || TWindow::Valid(Command); }

int32_t TDialog::GetKind() { return TypeNumber; }

bool TDialog::DataChanged() {
  if (!SavedData) return false;
  const uint32_t n = DataSize();
  // No data means no change. A record larger than the saved copy counts as changed and is not
  // compared, which would read past the copy.
  if (n == 0 || n > SavedSize) return n != 0;
  return GroupDataChanged(this, SavedData);
}

void TDialog::SetData(const void* Rec) {
  TWindow::SetData(Rec);
  const uint32_t n = DataSize();
  // The copy is allocated once and keeps its size; later calls refresh its contents.
  if ((UiSettings.InterfaceAdvOptions & kDataMemory) && n > 0 && !SavedData) {
    SavedData = new uint8_t[n]();
    SavedSize = n;
  }
  // RestoreData passes the copy itself as Rec, and memcpy must not copy a block onto itself. If 20
  // bytes were saved and the record has grown to 30, only 20 are copied.
  if (SavedData && Rec != SavedData) std::memcpy(SavedData, Rec, std::min(n, SavedSize));
}

// Needs SavedData; the key handler tests it before calling.
void TDialog::RestoreData() {
  Restoring = 1;
  SetData(SavedData);
  Restoring = 0;
  DrawView();
}

// The command is queued, so the event in hand is finished before it is acted on.
void TDialog::PutCommand(uint32_t Command) {
  TEvent e;
  e.What = evCommand;
  e.Message.Command = Command;
  e.Message.InfoPtr = nullptr;
  PutEvent(e);
}

// ---------------------------------------------------------------- events

void TDialog::HandleEvent(TEvent& E) {
  // While the user screen shows, the desktop's current view takes what a
  // dialog behind it would get.
  if (UiSeams.Shell.UserScreenInUse() && Framework.Desktop && Framework.Desktop->Current != this) {
    if (TView* current = Framework.Desktop->Current) current->HandleEvent(E);
    return;
  }
  // Compared before the event is handled, so a change this event makes shows at the next one. The
  // mark is redrawn only when the answer flips.
  if (FrameControl2) {
    Comparing = 1;
    const uint8_t changed = DataChanged() ? 1 : 0;
    if (changed != ShownChanged) {
      ShownChanged = changed;
      FrameControl2->DrawView();
    }
    Comparing = 0;
  }
  // Read beforehand, because handling the event can change State.
  const bool modal = State & sfModal;
  // A window that is not modal frees itself when it closes: nothing of
  // it is touched afterwards.
  if (!modal && E.What == evCommand && E.Message.Command == cmClose) {
    TWindow::HandleEvent(E);
    return;
  }
  TWindow::HandleEvent(E);
  // The controls had the event first; one they used up comes back cleared and matches no case.
  switch (E.What) {
    case evMouseWheel:
      SelectNext((E.Mouse.Buttons & mbWheelBack) != 0);
      ClearEvent(E);
      break;
    case evMouseDown:
      if (!modal) break;
      if (E.Mouse.Buttons & mbLeftButton) {
        Lock();
        // A click no control took gives the focus back to the current one.
        if (Current) Current->Refocus();
        Unlock();
      } else if (E.Mouse.Buttons & mbRightButton) {
        TEvent e;
        // With the setting at 1 the right button cancels; otherwise it acts like Enter.
        e.What = DriverSettings.MouseRightButton == 1 ? evCommand : evBroadcast;
        e.Message.Command = DriverSettings.MouseRightButton == 1 ? cmCancel : cmDefault;
        e.Message.InfoPtr = nullptr;
        PutEvent(e);
      }
      ClearEvent(E);
      break;
    case evKeyDown:
      switch (E.Key.KeyCode) {
        case kbRestoreData: {
          const bool open = FirstThat([](TView* P) { return P->IsOpenDropDown(); }) != nullptr;
          ClearEvent(E);
          // The key is used up in either case, but while a drop-down is open nothing is restored.
          if (SavedData && !open) RestoreData();
          break;
        }
        case os::kbEsc:
          ClearEvent(E);
          PutCommand(cmCancel);
          break;
        case os::kbEnter:
        case os::kbKpEnter: {
          ClearEvent(E);
          TEvent e;
          e.What = evBroadcast;
          // A broadcast does not reach the command case below, so Enter does not end the dialog by
          // itself.
          e.Message.Command = cmDefault;
          e.Message.InfoPtr = nullptr;
          PutEvent(e);
          break;
        }
        case os::kbLeft:
        case os::kbUp:
          ClearEvent(E);
          // Arrows arrive here only when the focused control left them, and then move between
          // controls as Tab does.
          Message(this, evKeyDown, os::kbShiftTab, nullptr);
          break;
        case os::kbRight:
        case os::kbDown:
          ClearEvent(E);
          Message(this, evKeyDown, os::kbTab, nullptr);
          break;
        default:
          break;
      }
      break;
    case evCommand: {
      const uint32_t command = E.Message.Command;
      if (command == cmAssemble || command == cmAssembleSecond) {
        // The dialog's first or second input line, in the order of its controls.
        std::vector<TInputLine*> lines;
        ForEach([&](TView* P) {
          // The views are visited from the front, the latest inserted first, so putting each at
          // the beginning turns C, B, A into A, B, C.
          if (auto* l = dynamic_cast<TInputLine*>(P)) lines.insert(lines.begin(), l);
        });
        const std::size_t which = command == cmAssemble ? 0 : 1;
        ClearEvent(E);
        if (which < lines.size()) {
          lines[which]->Select();
          // The second line gets cmAssemble as well; the line itself travels as the info pointer.
          Message(lines[which], evCommand, cmAssemble, lines[which]);
        }
      } else if (modal && std::find(std::begin(kEndingCommands), std::end(kEndingCommands), command) !=
                              std::end(kEndingCommands)) {
        // A dialog that is not modal leaves such a command uncleared for others.
        EndModal(command);
        ClearEvent(E);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace qor
