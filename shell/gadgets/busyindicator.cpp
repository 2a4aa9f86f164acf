/*
 * Turns a one-cell bar by timer: Update hides the view, leaves it as it stands or advances and
 * redraws it, and TimerWakes tests the same conditions, so the two must change together.
 */
#include "shell/gadgets/busyindicator.h"

#include "shell/app/app.h"
#include "shell/config/config.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

constexpr uint32_t kBusyIndicatorOff = 1u << 30;  // Interface Setup Options
constexpr char kTurns[] = "|/-\\";

}  // namespace

TBusyIndicator::TBusyIndicator(const TRect& Bounds) : TView(Bounds) {
  // Shown by its first turn, when the settings want it.
  State &= ~sfVisible;
  SetTimer(kInterval);
}

TBusyIndicator::TBusyIndicator(LoadTag) : TView(kLoadTag) {}

void TBusyIndicator::Load(TStream& S) {
  TView::Load(S);
  TimerInterval = kInterval;
  StartTimer();
}

// The mask keeps the index within the four bars; 256 is a multiple of 4, so the counter's wrap
// from 255 to 0 skips none.
void TBusyIndicator::Draw() { WriteChar(0, 0, kTurns[Counter & 3], GetColor(1), 1); }

void TBusyIndicator::Update() {
  if (AppState.UserScreenShown || AppState.CurrentSaver) return;
  if (InterfaceSetup.Options & kBusyIndicatorOff) {
    Hide();
    return;
  }
  Show();
  ++Counter;
  // Worked out from the desktop at each turn, so the bar follows a change of its size.
  if (const TGroup* desk = Framework.Desktop) MoveTo(desk->Origin.X + desk->Size.X - 1, desk->Origin.Y);
  MakeFirst();
  DrawView();
}

bool TBusyIndicator::TimerWakes() {
  return !AppState.UserScreenShown && !AppState.CurrentSaver && !(InterfaceSetup.Options & kBusyIndicatorOff);
}

TView* CreateBusyIndicator(const TRect& Extent) {
  return new TBusyIndicator(TRect(Extent.B.X - 1, Extent.A.Y, Extent.B.X, Extent.A.Y + 1));
}

}  // namespace qor
