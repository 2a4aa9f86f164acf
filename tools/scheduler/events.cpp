/*
 * Keeps the list of events, decides when one is due, runs it and writes the list back to its file.
 * InitScheduler takes the clock's snapshot, reads the file and arms each event against that
 * snapshot. SchedulerTick then fires at most one due event per call, and the firing updates, saves
 * and announces the list. Message boxes run their own loops in which further ticks may change the
 * list, so code that continues after a box must look its event up again.
 */
#include "tools/scheduler/events.h"

#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "core/timers.h"
#include "platform/clock.h"
#include "platform/osfile.h"
#include "shell/running/running.h"
#include "tools/scheduler/seams.h"
#include "ui/boxes/msgbox.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor::tools {

namespace {

enum : int32_t {
  kNoTextText = 1010,
  kRunQuestionText = 1011,
  kWriteErrorText = 1039,
};

// A list made empty grows by four.
constexpr int32_t kListLimit = 4, kListDelta = 4;
// The least an event takes in the file: five numbers, the text's length
// byte, the flags and the fired mark.
constexpr int64_t kMinEventBytes = 9;
// 53 weeks are 371 days, more than a year. Dates carry no year, so the cap guarantees that the
// weekly loop ends.
constexpr int32_t kMaxWeeklySteps = 53;

// The reminder: a warning box with OK. The question before a command with a
// dialog open: a confirmation with Yes and No (a plain box has neither).
constexpr uint32_t kReminderBox = kBoxWarning | kBoxOKButton;  // 0x0400
constexpr uint32_t kRunQuestionBox = kConfirmYesNo;            // 0x0A03
constexpr std::string_view kExecErrorText = "Error executing:";

bool Due(const TSchedulerEvent& E, const TYearMoment& Now) {
  if (E.Fired) return false;
  return (E.Flags & efDaily) ? EventTimeReached(E, Now) : EventDateReached(E, Now);
}

// The event file when it is the user's own and holds the event list; nil
// otherwise.
TEventCollection* ReadEventFile(std::string_view Name) {
  Local<TBufFileStream> s(Name, stOpenReadShared, 4096);
  // Ownership is checked on the open handle before a byte is read, since an event's text can be a
  // command to run.
  if (s.Status != stOk || !os::FileIsUsersOwn(s.Handle)) return nullptr;
  if (s.ReadNum<int32_t>() != TEventCollection::TypeNumber || s.Status != stOk) return nullptr;
  auto* list = new TEventCollection(kLoadTag);
  list->Load(s);
  if (list->Count == 0) FreeAndClear(list);
  return list;
}

// A dialog runs on the desktop: its loop's idle work is ticking now.
bool ModalWindowInFront() {
  const TGroup* desk = Framework.Desktop;
  return desk && desk->Current && (desk->Current->State & sfModal);
}

// Answering No skips only the command: Fire has already marked the event and still applies its
// delete, daily or weekly rule. After Yes, the walk ends at the first view that is not modal.
void RunCommandEvent(std::string_view Rest) {
  if (ModalWindowInFront()) {
    SchedulerSeams.FileOps.CompletionBeep();
    if (MessageBox(LangText(kRunQuestionText).view(), {}, kRunQuestionBox) != cmYes) return;
    for (TView* v = Framework.Desktop->Current; v && (v->State & sfModal); v = v->NextView()) v->EndModal(cmCancel);
  }
  const String line = TrimView(Rest);
  if (!ExecuteCommand(2, line.view())) MessageBox((String(kExecErrorText) + line).view(), {}, kErrorOK);
}

void Fire(TEventCollection& Events, TSchedulerEvent& E, const TYearMoment& Now) {
  // Set before the run, so that a tick inside the event's own box does not find it due again.
  E.Fired = 1;
  RunEvent(E);
  // The boxes of RunEvent run their own loops, whose ticks may have fired
  // and removed other events: E is found where it is now.
  if (const int32_t at = Events.IndexOf(&E); at >= 0) {
    // The flags are tried in this order: delete wins over daily, and daily over weekly. A weekly
    // event gets its new date but keeps Fired set for the rest of the run.
    if (E.Flags & efDelete) {
      Events.AtFree(at);
    } else if (E.Flags & efDaily) {
      E.Month = static_cast<uint8_t>(Now.Month);
      E.Day = static_cast<uint8_t>(Now.Day);
    } else if (E.Flags & efWeekly) {
      AdvanceWeekly(E, Now);
    }
  }
  SaveEvents();
  Message(Framework.Application, evBroadcast, cmSchedulerChanged, nullptr);
}

}  // namespace

// ---------------------------------------------------------------- the list

void TEventCollection::Done(bool Free) {
  DisposeStr(FileName);
  FileName = nullptr;
  TCollection::Done(Free);
}

void TEventCollection::Load(TStream& S) {
  const auto count = S.ReadNum<int32_t>();
  const auto limit = S.ReadNum<int32_t>();
  Delta = S.ReadNum<int32_t>();
  if (Delta < 1) Delta = kListDelta;
  if (S.Status != stOk) return;
  // With 90 bytes left there is room for 10 events, so a stored count of 1000 reads 10 at most and
  // ends in stReadError. A negative count reads none and is an error too.
  const int64_t room = (S.GetSize() - S.GetPos()) / kMinEventBytes;
  const auto n = static_cast<int32_t>(std::clamp<int64_t>(count, 0, room));
  SetLimit(std::max(limit, n));
  for (int32_t i = 0; i < n; ++i) {
    void* item = GetItem(S);
    if (S.Status != stOk || !AtInsert(Count, item)) {
      FreeItem(item);
      if (S.Status == stOk) S.Error(stReadError, 0);
      return;
    }
  }
  if (n != count) S.Error(stReadError, 0);
}

void TEventCollection::FreeEvent(TSchedulerEvent* E) {
  if (!E) return;
  DisposeStr(E->Text);
  delete E;
}

void TEventCollection::FreeItem(void* Item) { FreeEvent(static_cast<TSchedulerEvent*>(Item)); }

void* TEventCollection::GetItem(TStream& S) {
  auto* e = new TSchedulerEvent;
  e->Month = S.ReadNum<uint8_t>();
  e->Day = S.ReadNum<uint8_t>();
  e->Hour = S.ReadNum<uint8_t>();
  e->Minute = S.ReadNum<uint8_t>();
  e->Second = S.ReadNum<uint8_t>();
  e->Text = S.ReadStr();
  e->Flags = S.ReadNum<uint16_t>();
  e->Fired = S.ReadNum<uint8_t>() ? 1 : 0;
  // Clamping must come before arming: AdvanceWeekly uses Month - 1 as an index into MonthLengths,
  // and a month of 0 would reach before the table.
  ClampEventFields(*e);
  ArmEvent(*e);
  return e;
}

// Writes the fields in the order and widths GetItem reads them. Item must not be nil, which is why
// SaveEvents takes the placeholder out first.
void TEventCollection::PutItem(TStream& S, void* Item) {
  const auto& e = *static_cast<const TSchedulerEvent*>(Item);
  for (uint8_t b : {e.Month, e.Day, e.Hour, e.Minute, e.Second}) S.WriteNum(b);
  S.WriteStr(e.Text);
  S.WriteNum(e.Flags);
  S.WriteNum(e.Fired);
}

// Three events and the placeholder make a Count of 4 and give 3. While SaveEvents has the
// placeholder out, Count itself is the answer.
int32_t TEventCollection::EventCount() const {
  return Count > 0 && Items[Count - 1] == nullptr ? Count - 1 : Count;
}

TSchedulerEvent* TEventCollection::Event(int32_t Index) {
  return Index >= 0 && Index < EventCount() ? static_cast<TSchedulerEvent*>(Items[Index]) : nullptr;
}

// ---------------------------------------------------------------- the date rules

int32_t FebruaryDays(int32_t Year) {
  if (Year % 4 != 0) return 28;
  // Has to precede the test for 400, which 4000 would pass as well. By these rules 2000 and 2024
  // have 29 days, 1900 and 4000 have 28.
  if (Year % 4000 == 0) return 28;
  if (Year % 100 != 0) return 29;
  return Year % 400 == 0 ? 29 : 28;
}

bool EventTimeReached(const TSchedulerEvent& E, const TYearMoment& Now) {
  if (E.Hour != Now.Hour) return E.Hour < Now.Hour;
  if (E.Minute != Now.Minute) return E.Minute < Now.Minute;
  return E.Second <= Now.Second;
}

// Compares within one year only: on 5 January an event for 20 December is still to come, and on 20
// December one for 3 January counts as reached.
bool EventDateReached(const TSchedulerEvent& E, const TYearMoment& Now) {
  if (E.Month != Now.Month) return E.Month < Now.Month;
  if (E.Day != Now.Day) return E.Day < Now.Day;
  return EventTimeReached(E, Now);
}

void AdvanceWeekly(TSchedulerEvent& E, const TYearMoment& Now) {
  for (int32_t step = 0; step < kMaxWeeklySteps && EventDateReached(E, Now); ++step) {
    // From 29 January the sum is 36; less January's 31 days it becomes 5 February.
    int32_t day = E.Day + 7;
    const int32_t length = MonthLengths[E.Month - 1];
    if (day > length) {
      day -= length;
      E.Month = static_cast<uint8_t>(E.Month == 12 ? 1 : E.Month + 1);
    }
    E.Day = static_cast<uint8_t>(day);
  }
}

void ArmEvent(TSchedulerEvent& E) {
  const TYearMoment& at = StartSnapshot;
  const bool catchUp = E.Flags & efCatchUp;
  if (E.Flags & efDaily) {
    // Take a daily event at 08:00 and a start at 09:30. If it is recorded as fired today it stays
    // done. Otherwise catch-up leaves it unfired, so a tick will run it, and without catch-up it
    // counts as done for this run. A start at 07:00 arms it in any case.
    if (!EventTimeReached(E, at)) E.Fired = 0;
    else if (E.Month == at.Month && E.Day == at.Day && E.Fired) E.Fired = 1;
    else E.Fired = catchUp ? 0 : 1;
  } else if (!EventDateReached(E, at)) {
    E.Fired = 0;
  } else if ((E.Flags & efWeekly) && !catchUp) {
    AdvanceWeekly(E, at);
    E.Fired = 0;
  } else {
    E.Fired = E.Fired == 0 && catchUp ? 0 : 1;
  }
}

void ClampEventFields(TSchedulerEvent& E) {
  E.Month = std::clamp<uint8_t>(E.Month, 1, 12);
  E.Day = std::clamp<uint8_t>(E.Day, 1, 31);
  E.Hour = std::min<uint8_t>(E.Hour, 23);
  E.Minute = std::min<uint8_t>(E.Minute, 59);
  E.Second = std::min<uint8_t>(E.Second, 59);
}

TYearMoment MomentNow() {
  const os::LocalDateTime now = os::Clock().Now();
  return {now.Month, now.Day, now.Hour, now.Minute, now.Second};
}

// ---------------------------------------------------------------- loading, the tick, saving

void InitScheduler(std::string_view FileName) {
  FreeSchedulerEvents();
  // February's length and the snapshot must be set before the file is read, because GetItem arms
  // every event with them.
  MonthLengths[1] = static_cast<uint8_t>(FebruaryDays(os::Clock().Now().Year));
  StartSnapshot = MomentNow();
  TEventCollection* list = ReadEventFile(FileName);
  if (!list) list = new TEventCollection(kListLimit, kListDelta);
  list->FileName = NewStr(FileName);
  list->AtInsert(list->Count, nullptr);
  list->NextIndex = 0;
  SchedulerEvents = list;
}

void SchedulerTick(TEventCollection& Events) {
  const int32_t n = Events.EventCount();
  if (n == 0) return;
  const TYearMoment now = MomentNow();
  // With three events and NextIndex 2, the order is 2, 0, 1. The index moves on before Fire, so a
  // nested tick starts at the following event. After a firing the loop must stop, as n may no
  // longer be right.
  for (int32_t looked = 0; looked < n; ++looked) {
    if (Events.NextIndex < 0 || Events.NextIndex >= n) Events.NextIndex = 0;
    TSchedulerEvent* e = Events.Event(Events.NextIndex++);
    if (e && Due(*e, now)) {
      Fire(Events, *e, now);
      return;
    }
  }
}

int64_t SchedulerDueMs(TEventCollection& Events) {
  for (int32_t i = 0; i < Events.EventCount(); ++i) {
    const TSchedulerEvent* e = Events.Event(i);
    // At 25 hundredths past the second the wait is 1000 - 250 = 750 ms. An unfired event that is
    // months away counts here too.
    if (e && !e->Fired) return std::max(1, 1000 - os::Clock().Now().Hundredths * 10);
  }
  return -1;
}

void SaveEvents() {
  TEventCollection* list = SchedulerEvents;
  if (!list || !list->FileName) return;
  const std::string name(PStrView(list->FileName));
  if (list->EventCount() == 0) {
    EraseFile(name);
    return;
  }
  // The placeholder is not written; it is back before any box runs.
  if (list->EventCount() != list->Count) list->AtDelete(list->Count - 1);
  Local<TMemoryStream> s;
  s.Put(list);
  list->AtInsert(list->Count, nullptr);
  int32_t code = s.Status;
  if (code == stOk) {
    std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
    s.Seek(0);
    s.Read(bytes.data(), bytes.size());
    code = s.Status;
    if (code == stOk && !ReplaceFileContents(name, bytes)) code = IoError;
  }
  if (code != stOk) MessageBox((LangText(kWriteErrorText) + IntToStr(code) + "!").view(), {}, kErrorOK);
}

void RunEvent(TSchedulerEvent& E) {
  // The text is copied and the flag below is read before any box opens, because E may be deleted
  // while the box is up; nothing of E is used afterwards.
  const String s = E.Text ? PStrValue(E.Text) : LangText(kNoTextText);
  if (!s.empty() && s[0] == '>') {
    RunCommandEvent(s.view().substr(1));
    return;
  }
  SchedulerSeams.FileOps.CompletionBeep();
  // The box closes by itself through the delayed OK; once it has ended,
  // a delay still pending would confirm whatever dialog came next.
  const bool autoClose = E.Flags & efAutoClose;
  if (autoClose) ScheduleAppMessage(kAutoCloseMs, evCommand, cmOK);
  // The text is shown as it stands: no parameters, so no conversions.
  MessageBox(s.view(), {}, kReminderBox);
  if (autoClose) CancelScheduledMessage();
}

void FreeSchedulerEvents() { FreeAndClear(SchedulerEvents); }

}  // namespace qor::tools
