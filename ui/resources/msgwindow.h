// Message windows: a framed text that a long operation shows while it
// works. A window is made first and shown only once its start time (4 ms)
// has passed at one of the operation's polls, so quick work shows nothing;
// its creator frees it when the work ends. A text that begins with a blank
// is meant for the application, any other for the desktop.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/timers.h"
#include "ui/windows/windows.h"

namespace qor {

class TStaticText;

class TMessageWindow : public TWindow {
 public:
  enum : uint8_t { kForDesktop = 0, kForApplication = 1, kShown = 2 };

  TEventTimer StartTimer;
  uint8_t InsertState = kForDesktop;

  // No frame buttons, not selectable, centred, window palette 2, a shadow;
  // Text in a static text over the whole interior. ANumber wnNoNumber:
  // none; any other value: the next free one.
  TMessageWindow(const TRect& Bounds, std::string_view Text, int32_t ANumber);
};

// The window for Text, its width the text's length + 3 (cut to the width
// of where it will be shown, the text then wraps), not inserted yet; the
// screen is brought up to date.
TMessageWindow* NewMessageWindow(std::string_view Text);
// Inserts W where it is meant to go once its start time has passed;
// nothing for nil or a window already shown.
void PollMessageWindow(TMessageWindow* W);
// Shows W at once.
void ShowMessageWindowNow(TMessageWindow* W);
// NewMessageWindow, shown at once.
TMessageWindow* OpenMessageWindow(std::string_view Text);
// A 29-column window without a number, inserted into the desktop at once.
TMessageWindow* ShowMessageWindow(std::string_view Text);

}  // namespace qor
