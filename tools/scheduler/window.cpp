/*
 * Shows the events in a window and carries out adding, editing, deleting and moving them. The list
 * turns a double click or Space into a command, the window turns Del and Ins into commands, and
 * one dispatcher in the window calls the matching operation. The operations change the shared
 * SchedulerEvents directly, then save it. While a dialog or box is open a tick may remove events,
 * so each operation finds its event again by pointer before changing the list.
 */
#include "tools/scheduler/window.h"

#include <algorithm>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "tools/scheduler/editor.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/buttons.h"
#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor::tools {

namespace {

enum : int32_t {
  kDeleteQuestionText = 177,
  kOKText = 77,
  kHelpText = 84,
  kNoTextText = 1010,
  kDailyWhenText = 1012,
  kWhenSeparatorText = 1013,
  kCommandText = 1014,
  kNewEventText = 1027,
  kEditEventText = 1028,
  kWindowTitleText = 1029,
  kListLabelText = 1030,
  kEditButtonText = 1031,  // 1031-1034: edit, add, delete, move
};

constexpr uint16_t hcScheduler = 48086;
constexpr uint16_t hcMovingEvent = 48087;
constexpr int32_t kWhenPartWidth = 15;

TEventCollection* Events() { return SchedulerEvents; }
// The list's lines: its events and the placeholder.
int32_t LineCount() { return Events() ? Events()->Count : 0; }

// The range follows the list's items, and the lines are drawn again.
void ShowList(TSchedulerList& List) {
  List.SetRange(LineCount());
  List.DrawView();
}

// E moved from where it is to the event line To.
void MoveTo(TEventCollection& List, TSchedulerEvent* E, int32_t To) {
  const int32_t at = List.IndexOf(E);
  if (at < 0 || at == To) return;
  // AtDelete only takes the pointer out; the event lives on. To is its index after the removal:
  // moving A to 2 in A, B, C gives B, C, A. To must stay below EventCount so that the placeholder
  // remains last.
  List.AtDelete(at);
  List.AtInsert(To, E);
}

}  // namespace

// ---------------------------------------------------------------- the line

String FormatEventWhen(const TSchedulerEvent& E) {
  String date;
  if (E.Flags & efDaily) {
    date = LangText(kDailyWhenText);
  } else {
    // An event stores no year, so the current one is used to format its date.
    FormatDateStr(E.Day, E.Month, os::Clock().Now().Year, date);
    date = " " + date;
  }
  TruncStr(date, kWhenPartWidth);
  String time;
  FormatTimeStr(false, E.Hour, E.Minute, E.Second, time);
  TruncStr(time, kWhenPartWidth);
  return date + LangText(kWhenSeparatorText) + time;
}

// ---------------------------------------------------------------- the list

String TSchedulerList::GetText(int32_t Item, int32_t MaxLen) {
  const TSchedulerEvent* e = Events() ? Events()->Event(Item) : nullptr;
  if (!e) return {};
  String s = e->Text ? PStrValue(e->Text) : LangText(kNoTextText);
  if (!s.empty() && s[0] == '>') s = LangText(kCommandText) + TrimView(s.view().substr(1));
  String line = FormatEventWhen(*e) + s;
  TruncStr(line, MaxLen);
  return line;
}

void TSchedulerList::HandleEvent(TEvent& E) {
  // The event is rewritten, not cleared: the window looks at the same event after its base class
  // has passed it to the list, and finds cmEditEvent there.
  if ((E.What == evMouseDown && E.Mouse.Double) || (E.What == evKeyDown && E.Key.KeyCode == os::kbSpace)) {
    E.What = evCommand;
    E.Message.Command = cmEditEvent;
    E.Message.InfoPtr = nullptr;
    return;
  }
  TListViewer::HandleEvent(E);
  if (E.What != evKeyDown || !Events()) return;
  const uint32_t code = E.Key.KeyCode;
  if (code != os::kbCtrlUp && code != os::kbCtrlDown) return;
  // The placeholder keeps its place: it takes no part, and the last event
  // does not go below it.
  const int32_t last = Events()->EventCount() - 1;
  // With three events last is 2: focus 3 is the placeholder and cannot move, and event 2 cannot go
  // down past it.
  if (Focused > last || (code == os::kbCtrlDown && Focused == last)) return;
  if (MoveListItem(code == os::kbCtrlUp, Events(), this)) ClearEvent(E);
}

void TSchedulerList::Update() { ShowList(*this); }

// ---------------------------------------------------------------- the window

TSchedulerDialog::TSchedulerDialog() : TDialog(TRect(5, 3, 76, 20), LangText(kWindowTitleText).view()) {
  Options |= ofCentered;
  HelpCtx = hcScheduler;
  auto* hbar = new TScrollBar(TRect(3, 13, 55, 14));
  hbar->SetRange(0, 255);
  hbar->Options |= ofPostProcess;
  Insert(hbar);
  auto* vbar = new TScrollBar(TRect(55, 3, 56, 13));
  vbar->Options |= ofPostProcess;
  Insert(vbar);
  List = new TSchedulerList(TRect(3, 3, 55, 13), 1, hbar, vbar);
  Insert(List);
  Insert(new TLabel(TRect(2, 2, 56, 3), LangText(kListLabelText).view(), List));
  const uint32_t commands[] = {cmEditEvent, cmAddEvent, cmDeleteEvent, cmMoveEvent};
  // Button i takes text 1031 + i and commands[i], so both must keep the same order.
  for (int32_t i = 0; i < 4; ++i)
    Insert(new TButton(TRect(57, 3 + 2 * i, 69, 5 + 2 * i), LangText(kEditButtonText + i).view(), commands[i], 0));
  Insert(new TButton(TRect(57, 11, 69, 13), LangText(kOKText).view(), cmClose, bfDefault));
  Insert(new TButton(TRect(57, 13, 69, 15), LangText(kHelpText).view(), cmHelp, 0));
  List->Select();
  List->SetRange(LineCount());
  List->FocusItem(0);
  DrawView();
}

void TSchedulerDialog::Load(TStream& S) {
  TDialog::Load(S);
  List = dynamic_cast<TSchedulerList*>(GetSubViewPtr(S));
  // The number of lines comes from the events now in memory, which may differ from when the window
  // was stored.
  if (List) List->SetRange(LineCount());
}

void TSchedulerDialog::Store(TStream& S) {
  TDialog::Store(S);
  PutSubViewPtr(S, List);
}

void TSchedulerDialog::HandleEvent(TEvent& E) {
  // The base class goes first, so that commands made by the list or the buttons reach the
  // dispatcher below in the same call.
  TDialog::HandleEvent(E);
  if (E.What == evKeyDown && (E.Key.KeyCode == os::kbDel || E.Key.KeyCode == os::kbIns)) {
    const uint32_t command = E.Key.KeyCode == os::kbDel ? cmDeleteEvent : cmAddEvent;
    E.What = evCommand;
    E.Message.Command = command;
    E.Message.InfoPtr = nullptr;
  }
  if (E.What == evBroadcast && E.Message.Command == cmSchedulerChanged) {
    // Every scheduler window shows the change: the broadcast goes on.
    if (List) List->Update();
    return;
  }
  if (E.What != evCommand) return;
  const uint32_t command = E.Message.Command;
  if (command != cmClose && command != cmAddEvent && command != cmEditEvent && command != cmDeleteEvent &&
      command != cmMoveEvent)
    return;
  ClearEvent(E);
  if (command == cmClose) {
    Close();
    return;
  }
  if (!List) return;
  if (command == cmAddEvent) AddEvent(*List);
  else if (command == cmEditEvent) EditEvent(*List);
  else if (command == cmDeleteEvent) DeleteEvent(*List);
  else MoveEvent(*List);
}

// ---------------------------------------------------------------- the operations

void AddEvent(TSchedulerList& List) {
  auto* e = new TSchedulerEvent;
  const bool made = EditEventDialog(kNewEventText, true, *e);
  // The tick may have removed events while the editor was open.
  TEventCollection* events = Events();
  // Three events with the focus on the placeholder insert at 3 and push the placeholder to 4. Once
  // inserted, the list owns the event and e is set to nil; after a cancel or a failed insertion it
  // is freed below.
  if (made && events && events->AtInsert(std::clamp(List.Focused, 0, events->EventCount()), e)) {
    e = nullptr;
    List.SetRange(LineCount());
    SaveEvents();
    List.DrawView();
  }
  if (e) TEventCollection::FreeEvent(e);
  List.Select();
}

void EditEvent(TSchedulerList& List) {
  TEventCollection* events = Events();
  TSchedulerEvent* old = events ? events->Event(List.Focused) : nullptr;
  if (!old) {
    AddEvent(List);
    return;
  }
  // The editor works on a copy, so cancel leaves the original alone and a tick may free the
  // original meanwhile. The text needs its own heap copy, or both events would free the same
  // string. After the dialog, old is only compared until IndexOf has found it.
  auto* copy = new TSchedulerEvent(*old);
  copy->Text = NewStr(PStrView(old->Text));
  if (EditEventDialog(kEditEventText, false, *copy)) {
    // Where the event is now; when the tick removed it, the copy goes.
    if (const int32_t at = events->IndexOf(old); at >= 0) {
      events->AtPut(at, copy);
      TEventCollection::FreeEvent(old);
      copy = nullptr;
      SaveEvents();
      List.DrawView();
    }
  }
  TEventCollection::FreeEvent(copy);
  List.Select();
}

void DeleteEvent(TSchedulerList& List) {
  TEventCollection* events = Events();
  if (TSchedulerEvent* e = events ? events->Event(List.Focused) : nullptr) {
    const String question = LangText(kDeleteQuestionText) + List.GetText(List.Focused, 255) + "?";
    if (MessageBox(question.view(), {}, kConfirmYesNo) == cmYes) {
      // The tick may have removed the event while the question was open; then there is nothing
      // left to delete.
      if (const int32_t at = events->IndexOf(e); at >= 0) {
        events->AtFree(at);
        List.SetRange(LineCount());
        SaveEvents();
      }
    }
  }
  List.Select();
  List.DrawView();
}

void MoveEvent(TSchedulerList& List) {
  TEventCollection* events = Events();
  TSchedulerEvent* e = events ? events->Event(List.Focused) : nullptr;
  if (!e) return;
  const int32_t from = List.Focused;
  TView* window = List.Owner;
  const uint16_t help = window ? window->HelpCtx : 0;
  if (window) window->HelpCtx = hcMovingEvent;
  for (;;) {
    TEvent ev;
    List.GetEvent(ev);
    // Kept as it arrived, because the list's HandleEvent may clear or rewrite ev before the keys
    // are tested below.
    const TEvent got = ev;
    List.HandleEvent(ev);
    // The tick may have removed it meanwhile: then nothing is put back.
    const int32_t at = events->IndexOf(e);
    if (at < 0) break;
    // The event follows the focus that the list's own keys have just moved. With the focus on the
    // placeholder it stays put, which keeps the placeholder last.
    if (List.Focused < events->EventCount() && List.Focused != at) {
      MoveTo(*events, e, List.Focused);
      List.DrawView();
    }
    const uint32_t key = got.What == evKeyDown ? got.Key.KeyCode : 0;
    if (key == os::kbEnter || key == os::kbKpEnter || (got.What == evCommand && got.Message.Command == cmOK)) {
      SaveEvents();
      break;
    }
    if (key == os::kbEsc) {
      // Events may have gone while moving: if it started at 4 among five events and one was
      // removed, the last place is now 3, and it goes there.
      const int32_t back = std::min(from, events->EventCount() - 1);
      MoveTo(*events, e, back);
      List.FocusItemNum(back);
      break;
    }
  }
  if (window) window->HelpCtx = help;
  List.Select();
}

void OpenScheduler() {
  // Each call opens another window on the same events; cmSchedulerChanged keeps them in step after
  // a firing.
  if (Framework.Desktop) InsertWindow(new TSchedulerDialog);
}

}  // namespace qor::tools
