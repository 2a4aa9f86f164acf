// The application's event fetch, its key and macro handling, the idle
// work with its wait for input, the sleep heuristic, the idle command and
// the screen savers.
#include "shell/appevents.h"

#include <algorithm>

#include "core/collect.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/timers.h"
#include "platform/console.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/cmdline/macros.h"
#include "shell/config/config.h"
#include "shell/executor.h"
#include "shell/gadgets/clock.h"
#include "shell/gadgets/grabber.h"
#include "shell/handled.h"
#include "shell/host/startstate.h"
#include "shell/startup.h"
#include "ui/keys/keyconv.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"

namespace qor {
namespace {

constexpr int32_t kMacroSlotCount = 9;
// The idle command runs after this many timer seconds without input.
constexpr int32_t kIdleCommandSecs = 3600;
// RefreshMark: the panels are refreshed this many hundredths after it.
constexpr int32_t kRefreshMarkAge = 30;
// 24 hours of 60 minutes, 60 seconds and 100 hundredths; RefreshMarkAge wraps on it.
constexpr int32_t kHundredthsPerDay = 8640000;
// The sleep heuristic's windows in timer seconds, its passes, its loop.
constexpr int32_t kFirstIdleWindow = 5, kIdleWindow = 3, kBusyPasses = 100;
constexpr int32_t kSleepLoopMs = 1080, kSleepPauseMs = 2;
// Startup Defaults: UnLoad 0x01 runs the idle command after an hour
// without input; Slices 0x02 the sleep heuristic.
constexpr uint16_t kUnloadWhenIdle = 0x01, kSleepHeuristic = 0x02;
// System Setup Options 0x10: the keyboard macros.
constexpr uint16_t kMacrosOn = 0x10;
// Interface Setup Options 0x800000: Shift+Tab switches the windows.
constexpr uint32_t kShiftTabSwitches = 0x800000;
// Screen savers: the hot-corner rounds.
constexpr int kHotCornerRounds = 5;

constexpr uint32_t kbAltQ = os::KeyCodeOf(os::PcKey::Q, os::kModAlt);
constexpr uint32_t kbAltF5 = os::KeyCodeOf(os::PcKey::F5, os::kModAlt);
constexpr uint32_t kbCtrlO = os::KeyCodeOf(os::PcKey::O, os::kModCtrl);
constexpr uint32_t kbGrabKey = os::KeyCodeOf(os::PcKey::Insert, os::kModAlt | os::kModShift);
constexpr uint32_t kbQuickRunFirst = os::KeyCodeOf(os::PcKey::F1, os::kModCtrl | os::kModShift);
constexpr uint32_t kbQuickRunLast = os::KeyCodeOf(os::PcKey::F10, os::kModCtrl | os::kModShift);
constexpr uint32_t kbRecordFirst = os::KeyCodeOf(os::PcKey::D1, os::kModAlt | os::kModShift);
constexpr uint32_t kbPlayFirst = os::KeyCodeOf(os::PcKey::D1, os::kModAlt | os::kModCtrl);
static_assert(kbAltQ == 0x81000 && kbAltF5 == 0x86C00 && kbCtrlO == 0x4180F && kbGrabKey == 0xBA200);
// The code arithmetic below relies on this layout: the low byte is 0 and the next byte counts up
// by one for each key, so F1 to F10 run from 0x5E to 0x67.
static_assert(kbQuickRunFirst == 0x75E00 && kbQuickRunLast == 0x76700);
static_assert(kbRecordFirst == 0xB7800 && kbPlayFirst == 0xC7800);

// The timer's milliseconds until its ElapsedSecs reaches Secs.
int64_t MsUntilElapsedSecs(const TEventTimer& T, int32_t Secs) {
  // A timer second is 100500 / 92, about 1092 ms, and adding 91 rounds the division up. For 60
  // seconds that is 65544 - 9 = 65535 ms. An overdue time gives 0, because IdleWaitMs would ignore
  // a negative one.
  const int64_t needed = (int64_t{Secs} * 60 * 1675 + 91) / 92 - 9;
  return std::max<int64_t>(needed - ElapsedMs(T), 0);
}

// The comparison is strict: the command is due at 3601 elapsed seconds, which is why IdleWaitMs
// asks for kIdleCommandSecs + 1. A forced command skips every other condition.
bool IdleCommandDue(const TShellApp& App) {
  return AppState.ForceIdleCommand || ((StartupDefaults.UnLoad & kUnloadWhenIdle) && !AppState.CurrentSaver &&
                                       ElapsedSecs(App.InactivityTimer) > kIdleCommandSecs);
}

// The age of RefreshMark in hundredths, across midnight.
int32_t RefreshMarkAge() {
  // The inner remainder keeps the sign of the difference, so a day is added before the second one.
  // A mark of 8639990 read at 20 gives -8639970, then 30.
  return ((TimeOfDayHundredths() - AppState.RefreshMark) % kHundredthsPerDay + kHundredthsPerDay) % kHundredthsPerDay;
}

bool CtrlHeld() { return GetShiftState() & kbCtrlShift; }

// The macro key's slot and kind: Alt+Shift+1-9 record, Ctrl+Alt+1-9 play.
bool MacroSlotOf(uint32_t KeyCode, int32_t& Slot, bool& Record) {
  // The digits follow each other in steps of 0x100, so 9 lies 0x800 above 1.
  const bool record = KeyCode >= kbRecordFirst && KeyCode <= kbRecordFirst + 0x800 && (KeyCode & 0xFF) == 0;
  const bool play = KeyCode >= kbPlayFirst && KeyCode <= kbPlayFirst + 0x800 && (KeyCode & 0xFF) == 0;
  if (!record && !play) return false;
  // Slots count from 0: Alt+Shift+3 is 0xB7A00, its second byte 0x7A, less 0x78 is slot 2.
  Slot = static_cast<int32_t>((KeyCode >> 8) & 0xFF) - 0x78;
  Record = record;
  return true;
}

// Null means that no slots exist yet or that nothing was recorded in this one; callers must allow
// for both.
TMacroBuffer* SlotBuffer(int32_t Slot) {
  TCollection* slots = AppState.MacroSlots;
  return slots && Slot < slots->Count ? static_cast<TMacroBuffer*>(slots->At(Slot)) : nullptr;
}

void StopPlaying() {
  AppState.Playing = false;
  // A recording in progress keeps its buffer, since GetEvent goes on adding keys to it.
  AppState.CurrentMacro = AppState.Recording ? AppState.CurrentMacro : nullptr;
}

bool IsDialog(TView* V) { return V && V->GetKind() == kDialogTypeNumber; }

}  // namespace

// ---------------------------------------------------------------- the queue

void TShellApp::PutEvent(TEvent& Event) {
  if (Event.What == evNothing) return;
  TEvent* q = AppState.Queue;
  // A full queue drops its oldest event to make room for the new one at the end.
  if (AppState.QueueCount >= kQueueSize) {
    std::copy(q + 1, q + kQueueSize, q);
    AppState.QueueCount = kQueueSize - 1;
  }
  q[AppState.QueueCount++] = Event;
}

// Events leave in the order in which they came, the rest moving down one place. On an empty queue
// Event stays untouched.
bool TShellApp::TakeQueued(TEvent& Event) {
  if (AppState.QueueCount <= 0) return false;
  TEvent* q = AppState.Queue;
  Event = q[0];
  std::copy(q + 1, q + AppState.QueueCount, q);
  --AppState.QueueCount;
  return true;
}

// ---------------------------------------------------------------- the fetch

void TShellApp::FetchEvent(TEvent& Event) {
  FollowScreenResize();
  // The sources are asked in a fixed order: the single pending event, the queue, then the drivers.
  // The loop turns again only when the drivers had nothing and the idle work queued something.
  for (;;) {
    Event.What = evNothing;
    if (PendingPointerMove) {
      // Cleared before the move is handled, so a fetch made from within the handler does not send
      // it a second time. The move goes straight to the views and is not returned.
      PendingPointerMove = false;
      TEvent move;
      move.What = evMouseMove;
      move.Mouse = TMouseEventData{};
      move.Mouse.Where = MouseWhere;
      HandleEvent(move);
    }
    // This slot goes ahead of the queue and, unlike a queued event, leaves the inactivity timer
    // running.
    if (AppState.PendingEvent.What != evNothing) {
      Event = AppState.PendingEvent;
      AppState.PendingEvent.What = evNothing;
      break;
    }
    if (TakeQueued(Event)) {
      NewTimer(InactivityTimer, 0);
      ResetSleepHeuristic();
      break;
    }
    AppState.QueueCount = 0;
    qor::GetEvent(Event);
    if (Event.What == evNothing) {
      TEvent tick;
      GetTickEvent(tick);
      // A tick is handled here and never returned; Event stays evNothing, so the idle branch below
      // still runs.
      if (tick.What == evTick) HandleTickEvent(tick);
    }
    // A key dropped here counts as no input: the idle branch is taken and the inactivity timer
    // runs on.
    if (Event.What == evKeyDown && UiSeams.Bridge.IsBGWindow()) Event.What = evNothing;
    // The move is sent at the start of the next fetch, after the caller has handled the release.
    if (Event.What == evMouseUp && !(DriverSettings.MouseOptions & 0x02)) PendingPointerMove = true;
    // Of the driver events only moves and key presses restart the inactivity timer; the others,
    // mouse buttons included, pass through the idle work first.
    if (!(Event.What & (evMouseMove | evKeyDown))) {
      Idle();
      // Without this turn an event that Idle has just queued would be left for a later fetch.
      if (Event.What == evNothing && AppState.QueueCount > 0) continue;
      if (Event.What == evNothing) {
        // The first empty pass after a delivered event returns without a wait, so the caller gets
        // evNothing once before the fetch may sleep.
        if (AppState.AnswerPending) {
          AppState.AnswerPending = false;
        } else if (const int64_t wait = IdleWaitMs(); wait != 0) {
          os::Console().WaitForInput(wait);
        } else {
          os::Console().Flush();
        }
      }
      if (IdleCommandDue(*this)) RunIdleCommand();
    } else {
      NewTimer(InactivityTimer, 0);
      ResetSleepHeuristic();
    }
    // A left press in the top-left cell becomes a queued Alt+F5, which a later GetEvent passes to
    // ApplicationKeys; the press itself is swallowed.
    if (Event.What == evMouseDown && Event.Mouse.Where.X == 0 && Event.Mouse.Where.Y == 0) {
      if (Event.Mouse.Buttons & mbLeftButton) {
        TEvent key;
        key.What = evKeyDown;
        key.Source = 0;
        key.Key = TKeyEventData{};
        key.Key.KeyCode = kbAltF5;
        PutEvent(key);
        Event.What = evNothing;
      } else if (Event.Mouse.Buttons & mbRightButton) {
        ShellSeams.Tools.ShowMouseRulers(Event);
        Event.What = evNothing;
      }
    }
    break;
  }
  // Any event, or an operation under way, starts the saver's time afresh, so a long operation is
  // not covered by a saver.
  if (Event.What != evNothing || Framework.OperationDepth > 0) {
    NewTimer(AppState.ScreenSaverTimer, 0);
  } else if (!AppState.CurrentSaver && SaverMinutes() > 0 &&
             ElapsedSecs(AppState.ScreenSaverTimer) >= SaverMinutes() * 60) {
    StartScreenSaver();
    NewTimer(AppState.ScreenSaverTimer, 0);
  }
  if (Event.What == evMouseDown && (Event.Mouse.Buttons & mbLeftButton) && Framework.StatusLine &&
      !AppState.CurrentSaver) {
    const TPoint where = Event.Mouse.Where;
    // The status line gets the press only if it is the first visible view found under the pointer,
    // so a view found before it keeps the press.
    TView* under = FirstThat([&](TView* V) { return (V->State & sfVisible) && V->MouseInView(where); });
    if (under == Framework.StatusLine) Framework.StatusLine->HandleEvent(Event);
  }
  // The grabber uses up the press, and the return skips the command line refresh and AnswerPending
  // below.
  if (Event.What == evMouseDown && (Event.Mouse.Buttons & mbLeftButton) && GrabModifierHeld(ShiftState)) {
    GrabScreenWithMouse(Event.Mouse.Where.X, Event.Mouse.Where.Y);
    Event.What = evNothing;
    return;
  }
  RefreshCommandLine();
  if (Event.What != evNothing) {
    // A resize that landed while the event was read (its signal comes with
    // the bytes) is followed before the event is handled, so that nothing
    // opens against the size before it.
    FollowScreenResize();
    AppState.AnswerPending = true;
  }
}

void TShellApp::RefreshCommandLine() {
  TView* cmd = AppState.CmdLine;
  // Until the command line can be drawn the request stays set, so a later fetch makes up for it.
  // Once it can, the request is spent even if the panels or the help hold the line.
  if (!AppState.CommandLineRefresh || Framework.OperationDepth > 0 || AppState.CurrentSaver || !cmd ||
      cmd->Size.Y <= 0 || !(cmd->State & sfVisible))
    return;
  AppState.CommandLineRefresh = false;
  if (!AppState.PanelsHoldCommandLine && !AppState.HelpHoldsCommandLine) cmd->Update();
}

bool TShellApp::Valid(uint32_t Command) {
  // With an end signal pending the first question still goes to the views; from the second on the
  // answer is yes, so a view that refuses can hold up the end only once. The count rises only for
  // questions other than cmValid asked under a signal.
  if (Command != cmValid && EndSignal() != 0 && EndSignalAsks++ > 0) return true;
  return TGroup::Valid(Command);
}

// Builds on FetchEvent: an end request comes first, then macro playback may replace the event,
// then the application's keys, the recorder and the status line see it in that order, and last
// come the commands that run at once.
void TShellApp::GetEvent(TEvent& Event) {
  // A signal asked the program to end: the topmost modal view ends. Views
  // that run loops of their own (menus, the grabber, the blank screen, the
  // completion list) end on Esc, which they get until the application's own
  // loop is the one asking; without it they would ask again for ever. That
  // loop never asks once its end is set, so a loop that asks then is another.
  if (TakeEndRequest()) {
    Event.What = evNothing;
    if (const TView* top = TopView(); EndSignal() != 0 && (EndState != 0 || (top && top != this))) {
      Event.What = evKeyDown;
      Event.Key = TKeyEventData{};
      Event.Key.KeyCode = os::kbEsc;
    }
    return;
  }
  FetchEvent(Event);
  // While a macro plays, its keys take the place of empty fetches and of typed keys; mouse events
  // pass through and use up no macro key. Esc stops the macro and is itself swallowed.
  if (AppState.Playing) {
    if (Event.What == evKeyDown && Event.Key.KeyCode == os::kbEsc) {
      StopPlaying();
      Event.What = evNothing;
    } else if (Event.What == evKeyDown || Event.What == evNothing) {
      PlayMacroKey(Event);
    }
  }
  if (Event.What == evNothing) {
    if (AppState.RefreshMark != 0 && RefreshMarkAge() > kRefreshMarkAge) {
      // Cleared before the message, so a mark set while the panels refresh is kept.
      AppState.RefreshMark = 0;
      Message(Framework.Desktop, evCommand, cmPanelsRefresh, nullptr);
    }
    return;
  }
  if (Event.What == evKeyDown) {
    if (Event.Key.KeyCode == 0) {
      Event.What = evNothing;
      return;
    }
    // The order matters: keys taken here, the macro keys among them, never reach the recording,
    // while a key that the status line turns into a command is still recorded as a key.
    ApplicationKeys(Event);
    if (Event.What == evKeyDown && AppState.Recording && AppState.CurrentMacro)
      AppState.CurrentMacro->Add(Event.Key.KeyCode, Event.Key.ShiftByte);
    if (Event.What == evKeyDown && Framework.StatusLine) Framework.StatusLine->HandleEvent(Event);
  }
  if (Event.What == evCommand && RunsAtOnce(Event.Message.Command)) {
    ExecCommand(Event);
    // Carried out: the handlers after the fetch must not run it again. Quit
    // goes on, so that the loop ends with it.
    if (Event.Message.Command != cmQuit) ClearEvent(Event);
  }
}

// The end of the buffer is met when a key beyond it is wanted, so the last
// key still counts as played (a second start of the same macro repeats it).
void TShellApp::PlayMacroKey(TEvent& Event) {
  TMacroBuffer* m = AppState.CurrentMacro;
  // The rewind needs the same macro started twice running and Ctrl still held. With three keys,
  // indices 0 to 2 are played and the fourth call either starts at 0 again or stops. The test of
  // Count keeps an empty macro from being read.
  if (m && m->Count > 0 && AppState.PlayIndex >= m->Count && AppState.RepeatMacro && CtrlHeld())
    AppState.PlayIndex = 0;
  if (!m || AppState.PlayIndex >= m->Count) {
    // Event is left as it came, so a key typed at this moment goes on to the views.
    StopPlaying();
    return;
  }
  Event.What = evKeyDown;
  Event.Source = 0;
  Event.Key = TKeyEventData{};
  Event.Key.KeyCode = m->Get(AppState.PlayIndex++);
  Event.Key.ShiftByte = ShiftState;
  if (Clock) Clock->Update();
}

// The keys the application takes before the views: with the desktop
// focused the notepad, the user screen and the window switch; the grabber,
// the quick-run sections and the macro keys everywhere.
void TShellApp::ApplicationKeys(TEvent& Event) {
  const uint32_t code = Event.Key.KeyCode;
  TGroup* desk = Framework.Desktop;
  if (desk && (desk->State & sfFocused)) {
    uint32_t command = 0;
    bool taken = true;
    if (code == kbAltQ) {
      // Over a dialog the key is still taken, but no notepad opens.
      if (!IsDialog(TopView())) ShellSeams.Editor.OpenNotepad();
    } else if (code == kbAltF5) {
      if (!AppState.UserScreenShown) command = cmBlankScreen;
    } else if (code == kbCtrlO) {
      if (!AppState.UserScreenShown) command = cmUserScreen;
    } else if (code == os::kbShiftTab && !IsDialog(desk->Current) && (UiSettings.InterfaceOptions & kShiftTabSwitches)) {
      command = cmSwitchWindow;
    } else {
      taken = false;
    }
    if (taken) {
      ClearEvent(Event);
      if (command) Message(this, evCommand, command, nullptr);
      return;
    }
  }
  if (code == kbGrabKey) {
    ClearEvent(Event);
    GrabScreen(true);
    return;
  }
  if (code >= kbQuickRunFirst && code <= kbQuickRunLast && (code & 0xFF) == 0 && Current == desk) {
    // F1 has 0x5E in the second byte and gives 1, F10 has 0x67 and gives 10.
    const auto number = static_cast<int32_t>(((code >> 8) & 0xFF) - 0x5E + 1);
    if (ShellSeams.Later.QuickRunSection(number, QuickRunText_)) {
      Event.What = evCommand;
      Event.Message = TMessageEventData{};
      Event.Message.Command = cmRunCommandLine;
      // The command carries only a pointer, so the text lives in the application object; the next
      // quick-run key writes over it.
      Event.Message.InfoPtr = &QuickRunText_;
    } else {
      ClearEvent(Event);
    }
    return;
  }
  // From here on only keys that are not macro keys remain. They forget the last played slot, so a
  // macro repeats only when started twice in a row; Alt or Ctrl alone does not count, being
  // pressed on the way to the play key.
  if (MacroKey(Event)) return;
  if (code != os::kbAltAlone && code != os::kbCtrlAlone && !AppState.Recording && !AppState.Playing)
    AppState.LastPlayedSlot = -1;
}

// True means that the key is used up, which also holds when macros are switched off or the slot to
// play is empty.
bool TShellApp::MacroKey(TEvent& Event) {
  int32_t slot = 0;
  bool record = false;
  if (!MacroSlotOf(Event.Key.KeyCode, slot, record)) return false;
  ClearEvent(Event);
  if (!(SystemSetup.Options & kMacrosOn)) return true;
  if (record) {
    if (!AppState.MacroSlots) {
      AppState.MacroSlots = new TCollection(kMacroDelta, kMacroDelta);
      // The slots are filled with nulls so that AtPut and SlotBuffer find an entry at each index
      // from 0 to 8.
      for (int32_t i = 0; i < kMacroSlotCount; ++i) AppState.MacroSlots->Insert(nullptr);
    }
    // Any record key ends a running recording, whichever slot it names; the finished buffer stays
    // in its own slot.
    if (AppState.Recording) {
      AppState.Recording = false;
      AppState.CurrentMacro = nullptr;
    } else {
      auto* fresh = new TMacroBuffer;
      TMacroBuffer* old = SlotBuffer(slot);
      // The new buffer takes the slot before the old one is freed, so the slot never holds a freed
      // macro.
      AppState.MacroSlots->AtPut(slot, fresh);
      FreeObject(old);
      AppState.CurrentMacro = fresh;
      AppState.Recording = true;
      AppState.Playing = false;
    }
  } else {
    AppState.Recording = false;
    AppState.CurrentMacro = SlotBuffer(slot);
    AppState.Playing = AppState.CurrentMacro != nullptr;
    AppState.PlayIndex = 0;
    // Compared before LastPlayedSlot is set below, otherwise each start would look like a repeat.
    AppState.RepeatMacro = slot == AppState.LastPlayedSlot;
    AppState.LastPlayedSlot = slot;
  }
  return true;
}

// ---------------------------------------------------------------- idle work

void TShellApp::Idle() {
  ShellSeams.Tools.SchedulerTick();
  CheckScheduledMessage();
  if (StartupDefaults.Slices & kSleepHeuristic) SleepHeuristic();
  if (PostEvent.What != evNothing && TimerExpired(PostTimer)) {
    TEvent e = PostEvent;
    PutEvent(e);
    // A posted command is queued twice, first as the command and then as a broadcast with the same
    // message.
    if (e.What == evCommand) {
      e.What = evBroadcast;
      PutEvent(e);
    }
    PostEvent.What = evNothing;
  }
  if (!UiSeams.Bridge.IsBGWindow()) {
    if (Framework.StatusLine) Framework.StatusLine->Update();
    if (Framework.CommandSetChanged) {
      // Reset before the broadcast, so a change made by its handlers is announced in the next
      // pass.
      Framework.CommandSetChanged = false;
      Message(this, evBroadcast, cmCommandSetChanged, nullptr);
    }
  }
  TimerPass();
  if (AppState.CtrlReleaseCommand && !CtrlHeld()) {
    AppState.CtrlReleaseCommand = false;
    Message(this, evCommand, cmCtrlReleased, nullptr);
  }
  AppState.CommandLineRefresh = true;
}

// Gives the milliseconds until the earliest piece of timed work: 0 means do not wait, -1 that
// nothing is due. Work that Idle or the fetch does by time needs its due time here, or it is late
// until some input arrives.
int64_t TShellApp::IdleWaitMs() {
  if (AppState.QueueCount > 0 || AppState.PendingEvent.What != evNothing || AppState.Playing || PendingPointerMove ||
      Framework.BreakPolls > 0)
    return 0;
  int64_t wait = -1;
  const auto due = [&](int64_t Ms) {
    if (Ms >= 0 && (wait < 0 || Ms < wait)) wait = Ms;
  };
  due(TimerViewsDueMs(kIdlePassMs));
  due(ScheduledMessageDueMs());
  due(ShellSeams.Tools.SchedulerDueMs());
  due(DriverEventDueMs());
  if (PostEvent.What != evNothing) due(TimerRemainingMs(PostTimer));
  // One hundredth is 10 ms: at an age of 10 the wait is (31 - 10) * 10 = 210 ms, as GetEvent wants
  // the age above 30.
  if (AppState.RefreshMark != 0) due(int64_t{kRefreshMarkAge + 1 - RefreshMarkAge()} * 10);
  // Idle finds the release of Ctrl by looking at the shift state, so the wait is kept to one idle
  // pass.
  if (AppState.CtrlReleaseCommand) due(kIdlePassMs);
  if ((StartupDefaults.UnLoad & kUnloadWhenIdle) && !AppState.CurrentSaver)
    due(MsUntilElapsedSecs(InactivityTimer, kIdleCommandSecs + 1));
  if (SaverMinutes() > 0 && !AppState.CurrentSaver && Framework.OperationDepth == 0)
    due(MsUntilElapsedSecs(AppState.ScreenSaverTimer, SaverMinutes() * 60));
  if (StartupDefaults.Slices & kSleepHeuristic)
    due(AppState.IdleState == -1 ? TimerRemainingMs(SleepTimer) : TimerRemainingMs(AppState.IdleWindowTimer));
  return wait;
}

void TShellApp::ResetSleepHeuristic() {
  NewTimerSecs(AppState.IdleWindowTimer, kIdleWindow);
  AppState.IdleState = -2;
}

void TShellApp::SleepHeuristic() {
  // The states: -3 opens the first window, -2 lets a window pass after input, 0 and above count
  // idle passes, and -1 sleeps.
  int32_t& state = AppState.IdleState;
  if (state == -3) {
    NewTimerSecs(AppState.IdleWindowTimer, kFirstIdleWindow);
    state = 0;
  } else if (state == -2) {
    if (TimerExpired(AppState.IdleWindowTimer)) {
      NewTimerSecs(AppState.IdleWindowTimer, kIdleWindow);
      state = 0;
    }
  } else if (state >= 0) {
    ++state;
    if (TimerExpired(AppState.IdleWindowTimer)) {
      // More than 100 passes within a window show a loop that only turns, and sleeping starts.
      // With fewer, the count begins again in a new window.
      if (state > kBusyPasses) {
        state = -1;
        NewTimer(SleepTimer, kSleepPauseMs);
      } else {
        state = 0;
        NewTimerSecs(AppState.IdleWindowTimer, kIdleWindow);
      }
    }
  } else if (TimerExpired(SleepTimer)) {
    // Idle came back later than the 2 ms pause allows, so the program was busy in between. A
    // quicker return sleeps again.
    ResetSleepHeuristic();
  } else {
    // Waiting for input in one go, not polling the drivers.
    NewTimer(SleepTimer, kSleepLoopMs);
    for (;;) {
      TEvent e;
      qor::GetEvent(e);
      if (e.What != evNothing) {
        // The event is queued, not handled here; FetchEvent takes it from the queue and that
        // resets the heuristic.
        PutEvent(e);
        break;
      }
      if (TimerExpired(SleepTimer)) break;
      os::Console().WaitForInput(TimerRemainingMs(SleepTimer));
    }
    NewTimer(SleepTimer, kSleepPauseMs);
  }
}

void TShellApp::HandleTickEvent(TEvent& Event) { HandleEvent(Event); }

void TShellApp::EventError(TEvent& Event) {
  // The top-right cell starts the saver: on a screen 80 wide, X 79 and Y 0.
  if (Event.What == evMouseMove && Event.Mouse.Where.Y == 0 && Event.Mouse.Where.X == Size.X - 1 &&
      !AppState.CurrentSaver && ScreenSaverSetup.Mouse > 0)
    StartScreenSaver();
}

void TShellApp::WaitForInput() {
  TEvent e;
  do {
    GetEvent(e);
  } while (!(e.What & (evKeyDown | evMouseDown)));
  if (e.What == evMouseDown && (e.Mouse.Buttons & mbLeftButton)) {
    // The press goes back into the queue before the grabber starts, so a fetch made there still
    // finds it.
    PutEvent(e);
    GrabScreen(false);
  }
  ClearEvent(e);
}

// ---------------------------------------------------------------- idle command and savers

void RunIdleCommand() {
  TShellApp* app = Application();
  if (!app) return;
  // Restarted, so the command runs once per idle period, not every pass.
  NewTimer(app->InactivityTimer, 0);
  // The message carries a pointer to this string, so it is static and outlives the call.
  static String command;
  command = os::GetEnv("QORIDLE");
  if (command.empty() || AppState.ForceIdleCommand) {
    AppState.ForceIdleCommand = false;
    TView* target = Framework.Desktop ? static_cast<TView*>(Framework.Desktop) : app;
    target->EndModal(cmClose);
  } else {
    Message(app, evCommand, cmRunCommandLine, &command);
  }
}

// Not forced, so a saver time of 0 makes this do nothing.
void StartScreenSaver() { RunScreenSaver(ScreenSaverList, -1, true, true, false, false); }

void RunScreenSaver(TCollection* List, int32_t Index, bool OfferSetup, bool HotCorner, bool Forced, bool DefaultSaver) {
  TShellApp* app = Application();
  // SaverRunning stops a second start from the set-up or the event calls below, which can lead
  // back here. Every return between setting and clearing it must reset it.
  if (AppState.SaverRunning || !app) return;
  char letter = 0;
  String entry;
  if (DefaultSaver && !AppState.CurrentSaver) {
    letter = 'M';
  } else {
    const bool topRight = MouseWhere.X == app->Size.X - 1 && MouseWhere.Y == 0;
    const bool bottomRight = MouseWhere.X == app->Size.X - 1 && MouseWhere.Y == app->Size.Y - 1;
    if (!Forced && SaverMinutes() == 0) return;
    if (WindowedSession || Framework.OperationDepth > 0 || AppState.CurrentSaver ||
        (ScreenSaverSetup.Mouse > 0 && bottomRight))
      return;
    AppState.SaverRunning = true;
    const auto empty = [&] { return !List || List->Count <= 0; };
    if (empty() && OfferSetup && !AppState.SaverSetupRunning) {
      AppState.SaverSetupRunning = true;
      TEvent setup;
      setup.What = evCommand;
      setup.Message.Command = cmSaverSetup;
      ExecuteAppCommand(setup);
      AppState.SaverSetupRunning = false;
      // The set-up may have replaced the list, so it is read again and the old index dropped.
      List = ScreenSaverList;
      Index = -1;
    }
    if (empty()) {
      AppState.SaverRunning = false;
      return;
    }
    // An index outside the list is treated like -1 and picks an entry at random.
    if (Index < 0 || Index >= List->Count) Index = Random(List->Count);
    if (HotCorner && topRight) {
      for (int round = 0; round < kHotCornerRounds; ++round) {
        app->Idle();
        os::Console().WaitForInput(TShellApp::kIdlePassMs);
        TEvent e;
        app->GetEvent(e);
        // Moving the mouse away during the five rounds calls the saver off.
        if (e.What == evMouseMove) {
          AppState.SaverRunning = false;
          return;
        }
      }
    }
    entry = PStrValue(static_cast<PString>(List->At(Index)));
    // An entry that starts with '*' names a built-in saver by its hot-key letter; any other text
    // goes to RunExternalSaver.
    if (!entry.empty() && entry[0] == '*') letter = HotKeyChar(entry.view());
    AppState.SaverRunning = false;
  }
  if (letter == 0) {
    TEvent poll;
    qor::GetEvent(poll);
    ShellSeams.Games.RunExternalSaver(entry.view());
    return;
  }
  TView* saver = ShellSeams.Games.NewScreenSaver(letter, app->GetExtent(), letter == 'L' ? 1 : 0);
  if (!saver) return;
  const bool held = letter == '2';
  if (held) AppState.SaverRunning = true;
  // Set before the view runs, because the fetch tests it to hold back another saver and the
  // unforced idle command.
  AppState.CurrentSaver = saver;
  const uint32_t result = app->ExecView(saver);
  FreeObject(saver);
  AppState.CurrentSaver = nullptr;
  if (held) AppState.SaverRunning = false;
  if (result == cmCancel) RunIdleCommand();
}

void BlankUntilInput() {
  TShellApp* app = Application();
  if (!app) return;
  auto* desk = dynamic_cast<TDesktop*>(Framework.Desktop);
  const char pattern = desk && desk->Background ? desk->Background->Pattern : kBackgroundPattern;
  auto* cover = new TBackground(app->GetExtent(), pattern);
  // While this is set ApplicationKeys swallows Alt+F5 and Ctrl+O, so the cover cannot be opened on
  // top of itself.
  AppState.UserScreenShown = true;
  if (AppState.CmdLine) AppState.CmdLine->SetState(sfDisabled, true);
  SetCursorShape(0);
  app->Insert(cover);
  // Until a program has run there is no saved screen to show: the terminal
  // shows its own, as it was before the program started.
  const bool terminalScreen = !SavedScreenShowsSomething();
  if (terminalScreen) os::Console().ShowTerminalScreen(true);
  app->WaitForInput();
  if (terminalScreen) os::Console().ShowTerminalScreen(false);
  if (AppState.CmdLine) AppState.CmdLine->SetState(sfDisabled, false);
  AppState.UserScreenShown = false;
  // The cover is freed last, after the terminal, the command line and the flag are back as before.
  FreeObject(cover);
}

}  // namespace qor
