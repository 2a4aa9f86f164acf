// The minimal application: the stand-in for the shell's application
// (shell/app/app.h) that the framework's tests and test programs run on,
// behind the same Framework pointers. It draws straight into the screen
// buffer, keeps the application's queue of 15 events, polls the drivers
// and the ticks, runs the idle work, and keeps a clipboard in memory.
// Given a menu bar and a status line (Framework.MenuBar,
// Framework.StatusLine), it offers every key to the status line first,
// updates it in the idle work and brings the bar to the front while the
// bar's menu runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "ui/menus/menus.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/screen/drivers.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/views/views.h"
#include "ui/screen/seams.h"

namespace qor::test {

// A palette that maps every entry to itself, so colour numbers of views
// are attributes.
inline std::string IdentityPalette() {
  std::string p;
  for (int i = 1; i <= 253; ++i) p.push_back(static_cast<char>(i));
  return p;
}

// Runs its function in every idle pass of the application: a hidden view
// whose timer has interval 0.
class IdleWatch : public TView {
 public:
  explicit IdleWatch(std::function<void()> F) : TView(TRect()), F_(std::move(F)) {
    State &= ~sfVisible;
    StartTimer();
  }
  void Update() override { F_(); }

 private:
  std::function<void()> F_;
};

class TestApp : public TGroup {
 public:
  static constexpr int kQueueSize = 15;

  // Over the whole screen; it becomes Framework.Application, and the idle
  // and clipboard seams lead to it (the clipboard exchange's own may take
  // their place: panels/clipboard.h).
  TestApp() : TGroup(TRect(0, 0, ScreenWidth, ScreenHeight)) {
    State = sfVisible | sfSelected | sfFocused | sfExposed;
    UseScreenBuffer();
    Framework.Application = this;
    UiSeams.Shell.Idle = [] {
      if (TestApp* a = Running()) a->Idle();
    };
    UiSeams.Shell.TakeQueuedEvent = [](TEvent& E) {
      TestApp* a = Running();
      return a && a->TakeQueued(E);
    };
    UiSeams.Panels.ImportClipboard = [] {};
    UiSeams.Panels.PutClipboardText = [](std::string_view Text) {
      if (TestApp* a = Running()) a->Clipboard.assign(1, std::string(Text));
    };
    UiSeams.Panels.ClipboardFirstLine = [](std::string& Line) {
      TestApp* a = Running();
      if (!a || a->Clipboard.empty()) return false;
      Line = a->Clipboard.front();
      return true;
    };
  }
  void Done(bool Free) override {
    if (Framework.Application == this) {
      Framework.Application = nullptr;
      Framework.Desktop = nullptr;
      Framework.MenuBar = nullptr;
      Framework.StatusLine = nullptr;
    }
    TGroup::Done(Free);
  }

  static TestApp* Running() { return dynamic_cast<TestApp*>(Framework.Application); }

  // A resized screen is followed first; then queued events, the drivers,
  // the ticks (handled at once); the idle work runs when neither a key nor
  // a mouse move came.
  void GetEvent(TEvent& E) override {
    FollowScreenResize();
    if (TakeQueued(E)) return;
    qor::GetEvent(E);
    if (E.What == evNothing) {
      GetTickEvent(E);
      if (E.What == evTick) {
        HandleEvent(E);
        E.What = evNothing;
      }
    }
    if (!(E.What & (evKeyDown | evMouseMove))) {
      Idle();
      if (E.What == evNothing) TakeQueued(E);
    }
    if (E.What == evKeyDown && Framework.StatusLine) Framework.StatusLine->HandleEvent(E);
  }
  // An event of class 0 is ignored; a full queue drops its oldest.
  void PutEvent(TEvent& E) override {
    if (E.What == evNothing) return;
    if (QueueCount_ == kQueueSize) {
      for (int i = 1; i < kQueueSize; ++i) Queue_[i - 1] = Queue_[i];
      --QueueCount_;
    }
    Queue_[QueueCount_++] = E;
  }
  bool QueueEmpty() const { return QueueCount_ == 0; }
  void ClearQueue() { QueueCount_ = 0; }
  // The oldest queued event into E, the others moving up; false when none.
  bool TakeQueued(TEvent& E) {
    if (QueueCount_ == 0) return false;
    E = Queue_[0];
    for (int i = 1; i < QueueCount_; ++i) Queue_[i - 1] = Queue_[i];
    --QueueCount_;
    return true;
  }

  // The clipboard requests of the views, after the views had the event;
  // the menu bar in front of the desktop while its menu runs, behind it
  // afterwards.
  void HandleEvent(TEvent& E) override {
    TGroup::HandleEvent(E);
    if (E.What != evCommand) return;
    switch (E.Message.Command) {
      case cmMenuBarOpened:
      case cmMenuBarClosed: {
        TView* front = E.Message.Command == cmMenuBarOpened ? Framework.MenuBar : Framework.Desktop;
        if (Framework.MenuBar && E.Message.InfoPtr == Framework.MenuBar && front) front->MakeFirst();
        break;
      }
      case cmClipboardPut:
        UiSeams.Panels.PutClipboardText(static_cast<const String*>(E.Message.InfoPtr)->view());
        break;
      case cmClipboardPutLong:
        UiSeams.Panels.PutClipboardText(*static_cast<const std::string*>(E.Message.InfoPtr));
        break;
      case cmClipboardGet:
        PasteFirstClipboardLine(*static_cast<String*>(E.Message.InfoPtr));
        break;
      default:
        break;
    }
  }

  // The identity palette, or with AppPalettes the application's palette of
  // the kind Framework.PaletteKind selects.
  TPalette GetPalette() override {
    if (AppPalettes) return AppPalette().view();
    return std::string_view(Palette);
  }

  // The status line follows the modal view, broadcast 52 goes out while
  // the enabled commands changed, then the timed views.
  virtual void Idle() {
    if (Framework.StatusLine) Framework.StatusLine->Update();
    if (Framework.CommandSetChanged) {
      Framework.CommandSetChanged = false;
      Message(this, evBroadcast, cmCommandSetChanged, nullptr);
    }
    TimerPass();
    if (IdleSleepMs) os::Clock().Sleep(IdleSleepMs);
  }

  std::string Palette = IdentityPalette();
  bool AppPalettes = false;
  // A terminal program sleeps this long per idle pass instead of spinning.
  uint32_t IdleSleepMs = 0;
  // The clipboard of the seams' defaults: its lines.
  std::vector<std::string> Clipboard;

 private:
  TEvent Queue_[kQueueSize];
  int QueueCount_ = 0;
};

}  // namespace qor::test
