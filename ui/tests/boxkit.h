// The fixture of the box tests: the stand-in application on a screen of
// the test's size, a desktop between its first and last rows, checks that
// run in the idle work while a box runs (the menu tests' Watcher), and a
// box that runs as the user sees it (its place, title, help context,
// texts and buttons).
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/keycodes.h"
#include "ui/controls/buttons.h"
#include "ui/controls/statictext.h"
#include "ui/dialogs/dialogs.h"
#include "ui/tests/menukit.h"
#include "ui/tests/viewkit.h"
#include "ui/windows/desktop.h"

namespace qor::test {

struct BoxKey {
  os::PcKey Key;
  uint8_t Mods = 0;
};

struct BoxShot {
  bool Seen = false;
  TRect Bounds;  // in the desktop
  uint16_t HelpCtx = 0;
  std::string Title;
  int32_t Palette = 0;
  std::vector<std::string> Texts;                         // the static texts, in their order
  std::vector<std::pair<std::string, uint32_t>> Buttons;  // title and command, left to right
  std::vector<int32_t> ButtonColumns, ButtonEnds;
  std::string Focused;  // the title of the focused button
};

class BoxTest : public ViewTest {
 protected:
  explicit BoxTest(int Cols = 80, int Rows = 25) : ViewTest(Cols, Rows) {}
  void SetUp() override {
    ViewTest::SetUp();
    DriverSettings.MouseOptions |= 0x02;
    ReinitMouse();
    Desk = Put(new TDesktop(TRect(0, 1, ScreenWidth, ScreenHeight - 1)));
    Framework.Desktop = Desk;
    Watch = Put(new Watcher);
    Watch->StartTimer();
  }

  // The view that runs modally now, as a box.
  static BoxShot Running() {
    BoxShot s;
    auto* d = dynamic_cast<TDialog*>(Framework.TopView);
    if (!d) return s;
    s.Seen = true;
    s.Bounds = d->GetBounds();
    s.HelpCtx = d->HelpCtx;
    s.Title = std::string(PStrView(d->Title));
    s.Palette = d->Palette;
    std::vector<TView*> views;  // in the order of insertion
    d->ForEach([&](TView* V) { views.insert(views.begin(), V); });
    std::vector<TButton*> buttons;
    for (TView* v : views) {
      if (auto* b = dynamic_cast<TButton*>(v)) buttons.push_back(b);
      else if (auto* t = dynamic_cast<TStaticText*>(v)) s.Texts.push_back(t->GetText().str());
    }
    std::sort(buttons.begin(), buttons.end(), [](TButton* A, TButton* B) { return A->Origin.X < B->Origin.X; });
    for (TButton* b : buttons) {
      s.Buttons.emplace_back(std::string(PStrView(b->Title)), b->Command);
      s.ButtonColumns.push_back(b->Origin.X);
      s.ButtonEnds.push_back(b->Origin.X + b->Size.X);
      if (b->State & sfFocused) s.Focused = std::string(PStrView(b->Title));
    }
    return s;
  }

  // F runs in the idle work of the run that starts next, then the keys
  // come, 10 ms apart.
  void WhileRunning(std::function<void()> F, const std::vector<BoxKey>& Keys) {
    int64_t at = Con.Now() + 10;
    Watch->Due.emplace_back(at, std::move(F));
    for (const BoxKey& k : Keys) Con.Key(at += 10, k.Key, k.Mods);
  }
  // The box of the run that starts next, taken before the keys come.
  BoxShot& ShotOfNextRun(const std::vector<BoxKey>& Keys) {
    Shot = BoxShot();
    WhileRunning([this] { Shot = Running(); }, Keys);
    return Shot;
  }

  TDesktop* Desk = nullptr;
  Watcher* Watch = nullptr;
  BoxShot Shot;
};

}  // namespace qor::test
