// The scheduler window: the events of SchedulerEvents, one line each (its
// date or "daily", its time and its text), with the empty last line on
// which new events are added. The user adds, edits, deletes and moves
// events; every change but the reordering with Ctrl+Up and Ctrl+Down is
// saved at once. Any number of these windows may be open; they come back
// with the desktop file.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "tools/scheduler/events.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/listviewer.h"

namespace qor::tools {

// The window's commands (its buttons, Ins and Del, and the list's Space
// and double click).
enum : uint32_t {
  cmEditEvent = 0,
  cmAddEvent = 2,
  cmDeleteEvent = 3,
  cmMoveEvent = 12,
};

class TSchedulerList : public TListViewer {
 public:
  static constexpr int32_t TypeNumber = 27003;

  using TListViewer::TListViewer;

  // The event's when (FormatEventWhen) and its text (text 1010 for none;
  // a command line after text 1014); the placeholder's line is empty.
  String GetText(int32_t Item, int32_t MaxLen) override;
  // Space and a double click become cmEditEvent for the window; Ctrl+Up
  // and Ctrl+Down swap the focused event with its neighbour (never with
  // the placeholder), without saving.
  void HandleEvent(TEvent& E) override;
  // The range set to the list's items again, and drawn.
  void Update() override;
};

class TSchedulerDialog : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 27002;

  TSchedulerList* List = nullptr;  // a subview

  // Centred, 71 x 17, the list with its two bars, the buttons, the list
  // selected on its first line.
  TSchedulerDialog();
  explicit TSchedulerDialog(LoadTag Tag) : TDialog(Tag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // Ins adds, Del deletes; the commands of the buttons; cmSchedulerChanged
  // shows the list again (and goes on to the other scheduler windows).
  void HandleEvent(TEvent& E) override;
};

// The date and the time of the event's line: text 1012 for a daily event,
// else a blank and the date of this year; text 1013; the time with its
// seconds.
String FormatEventWhen(const TSchedulerEvent& E);

// The operations of the window on its list: a new event before the
// focused line; the focused event edited (a new one on the placeholder),
// deleted after a question, or moved with the cursor until Enter (saved)
// or Esc (put back). Each acts on its event where it is when it ends, and
// on nothing when the tick removed it meanwhile.
void AddEvent(TSchedulerList& List);
void EditEvent(TSchedulerList& List);
void DeleteEvent(TSchedulerList& List);
void MoveEvent(TSchedulerList& List);

// One more scheduler window on the desktop.
void OpenScheduler();

}  // namespace qor::tools
