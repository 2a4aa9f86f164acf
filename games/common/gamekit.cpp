/*
 * Stateless helpers for the game boards: time units, event routing, buttons and the text rows of
 * side panels. Whatever concerns a window climbs from a view through its owners with WindowOf, and
 * a close request ends in PostClose. The clock, the command line and the user screen are reached
 * through os::Clock and UiSeams.
 */
#include "games/common/gamekit.h"

#include <algorithm>

#include "core/langtext.h"
#include "core/strtypes.h"
#include "platform/clock.h"
#include "ui/controls/buttons.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {

// 1234 ms give 12340 here but 123 in ElapsedHundredths, which drops the rest, so the two must not
// be mixed in one difference.
int64_t StepTime() { return os::Clock().MonotonicMs() * 10; }

int64_t ElapsedHundredths() { return os::Clock().MonotonicMs() / 10; }

bool BoardMayStep() { return !UiSeams.Shell.UserScreenShown(); }

bool AnswerTitle(const TEvent& E, std::string_view Title) {
  if (E.What != evCommand || E.Message.Command != cmGetTitle) return false;
  // A nil InfoPtr skips only the copy; the request still counts as answered.
  if (auto* s = static_cast<String*>(E.Message.InfoPtr)) *s = Title;
  return true;
}

TWindow* WindowOf(TView* V) {
  // The search starts at the owner, so a V that is itself a window is passed over.
  for (TView* p = V ? V->Owner : nullptr; p; p = p->Owner)
    if (auto* w = dynamic_cast<TWindow*>(p)) return w;
  return nullptr;
}

void PostClose(TWindow* W) {
  if (!W) return;
  if (W->State & sfModal) {
    Message(W, evCommand, cmClose, W);
    return;
  }
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmClose;
  e.Message.InfoPtr = W;
  W->PutEvent(e);
}

void CloseWindowOf(TView* V) { PostClose(WindowOf(V)); }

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

TButton* NewTextButton(const TRect& Bounds, int32_t Text, uint32_t Command) {
  return new TButton(Bounds, LangText(Text).view(), Command, 0);
}

bool SelectOpenGame(TView* V) {
  if (!V) return false;
  // V may be the window itself, which WindowOf would not return, so the cast comes first.
  auto* w = dynamic_cast<TWindow*>(V);
  if (!w) w = WindowOf(V);
  if (w) w->Select();
  return true;
}

std::string KeyButtonTitle(char Glyph, int Pad) {
  std::string s(static_cast<std::size_t>(Pad), ' ');
  return s + Glyph + s;
}

namespace {

// Text cut or padded with blanks to Width shown columns ("~" not counted).
std::string FitShown(std::string_view Text, int32_t Width) {
  std::string out;
  int32_t shown = 0;
  bool high = false;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const bool doubled = Text[i] == '~' && i + 1 < Text.size() && Text[i + 1] == '~';
    if (Text[i] == '~' && !doubled) {
      high = !high;
      out += '~';
      continue;
    }
    // Marks are handled before this test, so one right after the last column still gets through:
    // "~Ab~c" at Width 2 gives "~Ab~", and "~Abc~" gives the same through the closing mark added
    // below.
    if (shown == Width) break;
    ++shown;
    out += Text[i];
    if (doubled) out += Text[++i];
  }
  // A cut inside a highlight closes it.
  if (high) out += '~';
  return out + std::string(static_cast<std::size_t>(Width - shown), ' ');
}

}  // namespace

std::string PanelTop(std::string_view Heading, int32_t Width) {
  const int32_t inside = std::max(Width - 2, 0);
  std::string title = " " + std::string(Heading) + " ";
  if (static_cast<int32_t>(title.size()) > inside) title.resize(static_cast<std::size_t>(inside));
  // "Best" at Width 13 has 11 columns inside and a title of 6, so 2 line characters stand before
  // it and 3 after.
  const std::size_t left = (static_cast<std::size_t>(inside) - title.size()) / 2;
  std::string row(static_cast<std::size_t>(inside), '\xC4');
  row.replace(left, title.size(), title);
  return "\xDA" + row + "\xBF";
}

std::string PanelRow(std::string_view Text, int32_t Width) {
  return "\xB3" + FitShown(Text, std::max(Width - 2, 0)) + "\xB3";
}

std::string PanelBottom(int32_t Width) {
  return "\xC0" + std::string(static_cast<std::size_t>(std::max(Width - 2, 0)), '\xC4') + "\xD9";
}

}  // namespace qor
