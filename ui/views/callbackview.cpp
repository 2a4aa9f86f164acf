/*
 * Turns a view's periodic timer into a plain procedure call, and counts nested watch checks. Each
 * EnterWatchCheck needs its LeaveWatchCheck, or WatchCheckRunning stays true.
 */
#include "ui/views/callbackview.h"

#include "ui/views/framework.h"

namespace qor {

TCallbackView::TCallbackView(uint32_t Interval, void* Data, void (*ACallback)(void* Data))
    : TView(TRect()), Callback(ACallback), CallbackData(Data) {
  SetTimer(Interval);
}

void TCallbackView::Done(bool Free) {
  StopTimer();
  // Clears the shared pointer before the view goes, so that SetWatchInterval cannot reach a dead
  // view.
  if (Framework.WatchView == this) Framework.WatchView = nullptr;
  TView::Done(Free);
}

void TCallbackView::Update() {
  if (Callback) Callback(CallbackData);
}

void EnterWatchCheck() { ++Framework.WatchCheckDepth; }

void LeaveWatchCheck() {
  if (Framework.WatchCheckDepth > 0) --Framework.WatchCheckDepth;
}

bool WatchCheckRunning() { return Framework.WatchCheckDepth > 0; }

void SetWatchInterval(int32_t Minutes) {
  if (Framework.WatchView) Framework.WatchView->SetTimerMinutes(Minutes);
}

}  // namespace qor
