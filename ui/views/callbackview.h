// An invisible view whose periodic timer calls a procedure: the drive map
// and the editor's file-change watch list run their periodic work this way.
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor {

class TCallbackView : public TView {
 public:
  // Called without argument when CallbackData is nil, else with it.
  void (*Callback)(void* Data) = nullptr;
  void* CallbackData = nullptr;
  // How much earlier the callback may run (TView::TimerSlackMs).
  int32_t SlackMs = 0;

  // An empty view whose timer runs every Interval milliseconds.
  TCallbackView(uint32_t Interval, void* Data, void (*ACallback)(void* Data));
  // Stops the timer first.
  void Done(bool Free) override;
  void Update() override;
  int32_t TimerSlackMs() override { return SlackMs; }
};

// The watch list's check raises the depth while it runs and lowers it
// afterwards (never below 0); its callback skips the check meanwhile.
void EnterWatchCheck();
void LeaveWatchCheck();
bool WatchCheckRunning();
// Sets the timer of the watch list's view (Framework.WatchView) in minutes.
void SetWatchInterval(int32_t Minutes);

}  // namespace qor
