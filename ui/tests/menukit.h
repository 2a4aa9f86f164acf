// The fixture of the menu tests: the desktop of DeskTest (rows 1-23), input
// scripted in steps of 20 ms of the virtual clock, checks that run in the
// idle work at their step while a menu is open, and the commands that
// reach the application.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "ui/menus/menuboxes.h"
#include "ui/tests/deskkit.h"

namespace qor::test {

// Runs the checks due in the application's idle work (a timer view of
// interval 0 is updated on every idle pass).
class Watcher : public TView {
 public:
  Watcher() : TView(TRect()) { State &= ~sfVisible; }
  void Update() override {
    while (!Due.empty() && os::Clock().MonotonicMs() >= Due.front().first) {
      const std::function<void()> f = std::move(Due.front().second);
      Due.pop_front();
      f();
    }
  }
  std::deque<std::pair<int64_t, std::function<void()>>> Due;
};

// Writes down the commands that reach the application, with their info.
class CommandLog : public TView {
 public:
  CommandLog() : TView(TRect()) {
    State &= ~sfVisible;
    Options |= ofPostProcess;
    EventMask = evCommand;
  }
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand) Seen.emplace_back(E.Message.Command, E.Message.InfoPtr);
  }
  std::vector<std::pair<uint32_t, void*>> Seen;
};

class MenuTest : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    Watch = Put(new Watcher);
    Watch->StartTimer();
  }

  // Input at the next step.
  void Key(os::PcKey K, uint8_t Mods = 0) { Con.Key(Step(), K, Mods); }
  // Alt pressed and let go alone.
  void AltTap() {
    const int64_t t = Step();
    Con.Shift(t, os::kShAlt | os::kShLeftAltDown);
    Con.Shift(t + 5, 0);
  }
  void Press(int X, int Y, uint16_t Button = os::kMouB1) { Con.Mouse(Step(), X, Y, Button); }
  void Release(int X, int Y) { Con.Mouse(Step(), X, Y, 0); }
  void ClickAt(int X, int Y) {
    Press(X, Y);
    Release(X, Y);
  }
  // F runs in the idle work after the input so far, before the next.
  void Then(std::function<void()> F) { Watch->Due.emplace_back(Step(), std::move(F)); }
  int64_t Step() {
    T = std::max(T, Con.Now()) + 20;
    return T;
  }
  // The application's events until the mouse press the script begins
  // with, which a test hands on itself.
  TEvent NextPress() {
    TEvent e;
    do App->GetEvent(e);
    while (e.What != evMouseDown);
    return e;
  }
  // The menu view that runs modally now (checks inside a run).
  static TMenuView* Running() { return dynamic_cast<TMenuView*>(Framework.TopView); }

  Watcher* Watch = nullptr;
  int64_t T = 0;
};

// The name of an item as text, "" for a separator or nil.
inline std::string NameOf(const TMenuItem* P) { return P && P->Name ? std::string(P->Name->view()) : std::string(); }

}  // namespace qor::test
