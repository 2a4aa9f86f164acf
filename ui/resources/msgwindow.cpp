/*
 * Builds windows that hold one text and decides when they enter the view tree. The constructor
 * starts a timer and notes the target in InsertState; PollMessageWindow inserts the window through
 * Show once the timer has run out, ShowMessageWindowNow without waiting. Show then overwrites
 * InsertState with kShown. ShowMessageWindow skips the timer and inserts into the desktop itself.
 */
#include "ui/resources/msgwindow.h"

#include <algorithm>

#include "ui/controls/statictext.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/screen/screen.h"

namespace qor {

namespace {
constexpr int32_t kStartMs = 4;
constexpr int32_t kMessagePalette = 2;

// kShown makes further calls do nothing, so polls may go on after the window is up. Without a host
// the state stays as it was and a later poll tries again.
void Show(TMessageWindow* W) {
  if (W->InsertState == TMessageWindow::kShown) return;
  TGroup* host = W->InsertState == TMessageWindow::kForApplication ? Framework.Application : Framework.Desktop;
  if (!host) return;
  host->Insert(W);
  W->InsertState = TMessageWindow::kShown;
}
}  // namespace

TMessageWindow::TMessageWindow(const TRect& Bounds, std::string_view Text, int32_t ANumber)
    : TWindow(Bounds, "", ANumber) {
  Flags = 0;
  Options = (Options & ~ofSelectable) | ofCentered;
  Palette = kMessagePalette;
  State |= sfShadow;
  TRect r = GetExtent();
  r.Grow(-1, -1);
  Insert(new TStaticText(r, Text));
  InsertState = !Text.empty() && Text[0] == ' ' ? kForApplication : kForDesktop;
  NewTimer(StartTimer, kStartMs);
}

TMessageWindow* NewMessageWindow(std::string_view Text) {
  const bool forApp = !Text.empty() && Text[0] == ' ';
  const TGroup* host = forApp ? Framework.Application : Framework.Desktop;
  const int32_t room = host ? host->Size.X : ScreenWidth;
  // The rectangle starts at column 1, so right is the width + 1: a text of 20 in a room of 80
  // gives 24, a width of 23.
  const int32_t right = std::min<int32_t>(static_cast<int32_t>(Text.size()) + 4, room + 1);
  auto* w = new TMessageWindow(TRect(1, 1, std::max(right, 3), 8), Text, 0);
  UpdateScreen(false);
  return w;
}

void PollMessageWindow(TMessageWindow* W) {
  if (W && TimerExpired(W->StartTimer)) Show(W);
}

void ShowMessageWindowNow(TMessageWindow* W) {
  if (!W) return;
  // A timer set to now has not expired yet: the window goes in directly.
  NewTimer(W->StartTimer, 0);
  Show(W);
}

TMessageWindow* OpenMessageWindow(std::string_view Text) {
  TMessageWindow* w = NewMessageWindow(Text);
  ShowMessageWindowNow(w);
  return w;
}

TMessageWindow* ShowMessageWindow(std::string_view Text) {
  auto* w = new TMessageWindow(TRect(1, 1, 30, 8), Text, wnNoNumber);
  if (Framework.Desktop) {
    Framework.Desktop->Insert(w);
    w->InsertState = TMessageWindow::kShown;
  }
  UpdateScreen(false);
  return w;
}

}  // namespace qor
