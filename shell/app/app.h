// The application object: the root of the view tree, owner of the
// desktop, the menu bar, the status line, the title line and the clock,
// and the place where every event enters the program. Its modal loop is
// the group's Execute; it adds an event queue of its own, the fetch that
// combines the queue, keyboard-macro playback and recording and the input
// drivers, the inactivity handling (the idle command, the screen saver),
// the idle work, and the keys and commands handled before and after the
// views.
//
// The idle pass waits for input (os::ConsoleBackend::WaitForInput) until
// the next timer is due instead of sleeping a fixed time, so an idle
// program wakes only when something is to be done.
//
// Every room of the shell sees the application here; its construction and
// end, its event fetch and idle work and its commands reach every room and
// lie at the top of the shell (shell/appinit.cpp, shell/appevents.cpp,
// shell/appcommands.cpp).
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "core/timers.h"
#include "ui/screen/events.h"
#include "ui/views/groups.h"

namespace qor {

class TCollection;
class TMacroBuffer;
class TMacroClockView;
class TTrashCan;

// The one-row title view on the application's last row (or the row below
// it, unseen, with Interface Setup AdvOptions bit 0x80): "QOR" and the
// hint of the modal view; a click on "QOR" asks for the about box.
class TTitleLine : public TView {
 public:
  explicit TTitleLine(const TRect& Bounds);
  void Done(bool Free) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
};
// The character between "QOR" and the hint.
inline char TitleSeparator = '\xB3';

class TShellApp : public TGroup {
 public:
  static constexpr int kQueueSize = 15;

  TEventTimer InactivityTimer;  // restarted by every key and mouse move
  uint8_t Busy = 0;
  TMacroClockView* Clock = nullptr;
  TEventTimer PostTimer;
  TEvent PostEvent;
  TEventTimer SleepTimer;
  // How often the end a signal asked for was put to the views.
  int32_t EndSignalAsks = 0;

  // The framework layers (below), then the trash can on the desktop and the
  // clock on top; it becomes Framework.Application and the framework's
  // seams of the application lead to it.
  TShellApp();
  // The framework layers torn down, the screen given back (Suspend).
  void Done(bool Free) override;

  void GetEvent(TEvent& Event) override;
  // The views are asked as a group's are; once a signal asked the run to
  // end, they are asked once (their boxes answer by themselves then), and a
  // view that still refuses, its save failed, no longer holds the end: a
  // program whose terminal is gone would otherwise ask for ever.
  bool Valid(uint32_t Command) override;
  uint16_t GetHelpCtx() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
  // A class 0 event is ignored; a full queue drops its oldest.
  void PutEvent(TEvent& Event) override;
  // A mouse move into the top-right cell that nobody took starts the
  // screen saver.
  void EventError(TEvent& Event) override;
  void Redraw() override;
  // The group's change, then the application's own rows laid out again as
  // a start at the new size lays them out (PlaceOwnViews): a screen made
  // tiny and large again loses none of them.
  void ChangeBounds(const TRect& Bounds) override;
  // The menu bar, the desktop, the status line, the title line, the
  // keyboard button and the command line (the desktop's last row) in the
  // places of the layout for the application's size.
  void PlaceOwnViews();

  // The idle work: the scheduler, the delayed message, the sleep heuristic,
  // the posted event, the status line and the enabled commands, the timed
  // views, the Ctrl release, the command-line refresh mark. It never waits.
  virtual void Idle();
  virtual void InitDesktop();
  virtual void InitMenuBar();
  virtual void InitScreen();
  virtual void InitStatusLine();
  virtual void InitCommandLine();
  // The error box of language text 15.
  virtual void OutOfMemory();
  // Execute; its end command.
  virtual uint32_t Run();
  // The screen and the input given back to the terminal, and taken again.
  virtual void Suspend(bool Final);
  virtual void Resume();
  virtual void HandleTickEvent(TEvent& Event);
  // Events until a key or a mouse press; a left press goes back into the
  // queue and the screen text grabber runs first.
  virtual void WaitForInput();
  virtual void GetTileRect(TRect& R);

  // -1 keeps the mode, 0 steps to the next mode of the cycle that can be
  // set, any other mode is set (the previous one again when it fails);
  // then the application takes the screen and broadcast 3071 goes out.
  void SetScreenMode(int32_t Mode);
  void SetBusy() { Busy = 1; }
  void ClearBusy() { Busy = 0; }

  // How long the idle pass may wait for input: until the first thing that
  // is due, -1 (until input) when nothing is; 0 when work is waiting.
  int64_t IdleWaitMs();
  // The idle pass waits this long per pass while a view wants every pass.
  static constexpr int32_t kIdlePassMs = 10;

  // The commands the application carries out itself and the executor's:
  // one dispatch (the commands executed at once from the fetch come here
  // too).
  void ExecCommand(TEvent& Event);

 private:
  void FetchEvent(TEvent& Event);
  bool TakeQueued(TEvent& Event);
  void PlayMacroKey(TEvent& Event);
  void ApplicationKeys(TEvent& Event);
  bool MacroKey(TEvent& Event);
  void ResetSleepHeuristic();
  void SleepHeuristic();
  void MouseGrab(TEvent& Event);
  void RefreshCommandLine();
  void InitFrameworkLayers();
  void DoneFrameworkLayers();
  void InitTitleLine();

  // The command of the quick-run section that command 11011 carries.
  String QuickRunText_;
};

// The module state of the application, put back by ResetAppState (tests,
// a restart of the main body).
struct TAppState {
  TEvent Queue[TShellApp::kQueueSize];
  int32_t QueueCount = 0;
  // Returned before the queue (the HTML viewer fills it).
  TEvent PendingEvent;
  TEventTimer ScreenSaverTimer;
  TView* CurrentSaver = nullptr;
  bool SaverRunning = false;
  bool SaverSetupRunning = false;
  bool ForceIdleCommand = false;
  bool CommandLineRefresh = false;
  // Set by the panels: a time of day in hundredths of a second; 0: none.
  int32_t RefreshMark = 0;
  // Set by the panels while Ctrl is held during a panel action.
  bool CtrlReleaseCommand = false;
  // The panels' and the help window's holds on the command-line refresh.
  bool PanelsHoldCommandLine = false;
  bool HelpHoldsCommandLine = false;
  int32_t IdleState = -3;
  TEventTimer IdleWindowTimer;
  // The last fetch gave an event: the next one that finds nothing neither
  // waits nor sends the screen, so that the views that handled the event
  // draw all of its answer first.
  bool AnswerPending = false;
  bool UserScreenShown = false;
  // A user screen window exists (shell/windows/userscreen.h).
  bool UserScreenExists = false;
  // The keyboard macros: nine slots (nil entries allowed), the buffer being
  // recorded or played, the position in it.
  TCollection* MacroSlots = nullptr;
  bool Recording = false;
  bool Playing = false;
  TMacroBuffer* CurrentMacro = nullptr;
  int32_t PlayIndex = 0;
  int32_t LastPlayedSlot = -1;
  bool RepeatMacro = false;
  // Views the application made, nil while there are none.
  TView* CmdLine = nullptr;
  TTitleLine* TitleLine = nullptr;
};
extern TAppState AppState;

// Frees the macro slots and puts every field back.
void ResetAppState();

// The application, nil while there is none.
TShellApp* Application();

// Puts Event into the application's queue (nothing without one).
void PutAppEvent(const TEvent& Event);
// The command {Command, Info} into the application's queue.
void PutAppCommand(uint32_t Command, void* Info = nullptr);

// The saver time of Screen Savers Time, in minutes.
int32_t SaverMinutes();

}  // namespace qor
