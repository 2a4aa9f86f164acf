/*
 * Keeps a clickable cell on the application's left edge in step with the interface settings.
 * InsertKeyboardButton places and registers the button once; afterwards Update recomputes the same
 * rectangle on each timer tick, so a changed setting needs no message to the button. The timer
 * starts in the normal constructor or, for a loaded button, in Load, and Done stops it before the
 * view goes.
 */
#include "ui/controls/kbdbutton.h"

#include "core/streams.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// Interface Setup Options: no bottom row of the button's own; AdvOptions:
// the views of the bottom rows go one row lower.
constexpr uint32_t kNoButtonRow = 0x02;
constexpr uint32_t kLowerRows = 0x80;

constexpr std::string_view kKeyboardButtonPalette = "\x02\x03\x04\x05\x06\x07";

}  // namespace

TRect KeyboardButtonBounds(const TRect& AppExtent) {
  TRect r;
  r.A.X = AppExtent.A.X;
  r.B.X = r.A.X + 1;
  // With an extent whose B.Y is 25 the button covers row 23, or row 24 once kLowerRows is set;
  // kNoButtonRow makes A.Y equal B.Y.
  r.B.Y = (UiSettings.InterfaceAdvOptions & kLowerRows) ? AppExtent.B.Y : AppExtent.B.Y - 1;
  r.A.Y = (UiSettings.InterfaceOptions & kNoButtonRow) ? r.B.Y : r.B.Y - 1;
  return r;
}

TKeyboardButton* InsertKeyboardButton(TGroup* App) {
  auto* b = new TKeyboardButton(KeyboardButtonBounds(App->GetExtent()));
  App->Insert(b);
  Framework.KeyboardButton = b;
  return b;
}

TKeyboardButton::TKeyboardButton(const TRect& Bounds) : TView(Bounds) {
  Options |= ofNotStored;
  TimerInterval = kInterval;
  StartTimer();
}

TKeyboardButton::TKeyboardButton(LoadTag) : TView(kLoadTag) {}

void TKeyboardButton::Done(bool Free) {
  StopTimer();
  // The shared pointer is cleared only if it names this button, so another registered one stays
  // reachable.
  if (Framework.KeyboardButton == this) Framework.KeyboardButton = nullptr;
  TView::Done(Free);
}

void TKeyboardButton::Load(TStream& S) {
  TView::Load(S);
  S.Read(Framework.KeyboardTestSettings, sizeof Framework.KeyboardTestSettings);
  TimerInterval = kInterval;
  StartTimer();
}

void TKeyboardButton::Store(TStream& S) {
  TView::Store(S);
  S.Write(Framework.KeyboardTestSettings, sizeof Framework.KeyboardTestSettings);
}

TPalette TKeyboardButton::GetPalette() { return kKeyboardButtonPalette; }

void TKeyboardButton::Draw() {
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), '*', static_cast<uint8_t>(GetColor(1)), Size.X);
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

void TKeyboardButton::HandleEvent(TEvent& E) {
  if (E.What == evMouseDown) {
    UiSeams.Games.KeyboardTestDialog();
    ClearEvent(E);
    return;
  }
  TView::HandleEvent(E);
}

void TKeyboardButton::Update() {
  // Leaving before Show and MakeFirst keeps the button from being raised over the user screen or a
  // saver.
  if (UiSeams.Shell.UserScreenShown() || UiSeams.Shell.CurrentSaver()) return;
  if (UiSettings.InterfaceOptions & kNoButtonRow) {
    Hide();
    return;
  }
  Show();
  if (Framework.Application) {
    TRect r = KeyboardButtonBounds(Framework.Application->GetExtent());
    Locate(r);
  }
  MakeFirst();
  DrawView();
}

}  // namespace qor
