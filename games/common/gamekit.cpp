#include "games/common/gamekit.h"

#include "core/strtypes.h"
#include "platform/clock.h"
#include "ui/controls/buttons.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {

int64_t StepTime() { return os::Clock().MonotonicMs() * 10; }

int64_t ElapsedHundredths() { return os::Clock().MonotonicMs() / 10; }

bool BoardMayStep() { return !UiSeams.Shell.UserScreenShown(); }

bool AnswerTitle(const TEvent& E, std::string_view Title) {
  if (E.What != evCommand || E.Message.Command != cmGetTitle) return false;
  if (auto* s = static_cast<String*>(E.Message.InfoPtr)) *s = Title;
  return true;
}

TWindow* WindowOf(TView* V) {
  for (TView* p = V ? V->Owner : nullptr; p; p = p->Owner)
    if (auto* w = dynamic_cast<TWindow*>(p)) return w;
  return nullptr;
}

void CloseWindowOf(TView* V) {
  TWindow* w = WindowOf(V);
  if (!w) return;
  // A modal window ends its run; any other would free the board under
  // its own handler, so the close waits in the queue.
  if (w->State & sfModal) {
    Message(w, evCommand, cmClose, w);
    return;
  }
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmClose;
  e.Message.InfoPtr = w;
  w->PutEvent(e);
}

bool PassToCommandLine(TEvent& E) {
  if (E.What != evKeyDown || E.Key.CharCode() == 0) return false;
  TView* line = UiSeams.Shell.CommandLine();
  if (!line) return false;
  line->HandleEvent(E);
  return E.What == evNothing;
}

TButton* NewKeyButton(const TRect& Bounds, std::string_view Title, uint32_t Key) {
  return new TButton(Bounds, Title, Key, bfKey);
}

std::string KeyButtonTitle(char Glyph, int Pad) {
  std::string s(static_cast<std::size_t>(Pad), ' ');
  return s + Glyph + s;
}

}  // namespace qor
