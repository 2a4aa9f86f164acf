// The event scheduler: a list of reminders, each for a month, a day and a
// time of day (no year), shown in a box when it falls due, or run as a
// command line when its text begins with '>'. Events repeat daily or
// weekly, may catch up on a moment that passed while the program was not
// running, may be deleted after firing and may close their box by
// themselves. The list lives in "qor.dat" in the home directory; it is read
// once as the application is made and examined from its idle work. An
// event fires at most once in a run: Fired is set before it runs and is
// cleared only by arming at the start and by the event editor.
//
// The last item of the list in memory is always a nil placeholder, the
// empty last line of the scheduler window; it is never written.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"

namespace qor::tools {

// Flags of an event: the event editor's five check boxes, in order.
enum : uint16_t {
  efDaily = 0x01,      // only the time counts; Month and Day record the day it last fired
  efWeekly = 0x02,     // after firing the date moves on by whole weeks
  efCatchUp = 0x04,    // a moment passed while the program was not running fires at the start
  efDelete = 0x08,     // removed after firing
  efAutoClose = 0x10,  // the reminder's box closes by itself after kAutoCloseMs
};

inline constexpr int32_t kAutoCloseMs = 2500;
// Broadcast to the application after every firing: open scheduler windows
// show the list again (info nil).
inline constexpr uint32_t cmSchedulerChanged = 8080;

struct TSchedulerEvent {
  uint8_t Month = 1;   // 1-12
  uint8_t Day = 1;     // 1-31
  uint8_t Hour = 0;    // 0-23
  uint8_t Minute = 0;  // 0-59
  uint8_t Second = 0;  // 0-59
  PString Text = nullptr;  // the reminder, or '>' and a command line; nil: none
  uint16_t Flags = 0;
  uint8_t Fired = 0;  // fired, or counts as done, until armed again
};

// A moment within a year.
struct TYearMoment {
  int32_t Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

class TEventCollection : public TCollection {
 public:
  static constexpr int32_t TypeNumber = 27004;

  int32_t NextIndex = 0;      // the event the next tick looks at first; not stored
  PString FileName = nullptr;  // the event file's full name; not stored

  using TCollection::TCollection;
  // The name, then the collection and its events.
  void Done(bool Free) override;
  // Count, Limit and Delta, then the events. The count is held to what
  // the rest of the stream can hold (an event takes at least 9 bytes) and
  // the events before a damaged one stay; a growth step below 1 is taken
  // as 4, so the list can always grow.
  void Load(TStream& S) override;
  // The event's text, then the event (nil: nothing).
  static void FreeEvent(TSchedulerEvent* E);
  void FreeItem(void* Item) override;
  // One event, its fields held within their ranges and armed against the
  // start snapshot.
  void* GetItem(TStream& S) override;
  void PutItem(TStream& S, void* Item) override;

  // The events, the placeholder not counted.
  int32_t EventCount() const;
  TSchedulerEvent* Event(int32_t Index);
};

// The one list; nil until InitScheduler ran.
inline TEventCollection* SchedulerEvents = nullptr;
// The moment the list was read: loading arms the events against it and
// the editor takes today's month and day from it.
inline TYearMoment StartSnapshot;
// The days of the months, January first; InitScheduler sets February's
// for the current year.
inline uint8_t MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// February's days in Year: 28 unless divisible by 4; 28 when divisible by
// 4000; 29 unless divisible by 100; then 29 only when divisible by 400.
int32_t FebruaryDays(int32_t Year);

// The date rules, within one calendar year.
bool EventTimeReached(const TSchedulerEvent& E, const TYearMoment& Now);
bool EventDateReached(const TSchedulerEvent& E, const TYearMoment& Now);
// At most 53 steps of a week while the date is reached, December running
// on into January.
void AdvanceWeekly(TSchedulerEvent& E, const TYearMoment& Now);
// Fired of a freshly read event, against StartSnapshot.
void ArmEvent(TSchedulerEvent& E);
// The month, day and time held within 1-12, 1-31, 0-23, 0-59, 0-59.
void ClampEventFields(TSchedulerEvent& E);

// The clock's month, day and time now.
TYearMoment MomentNow();

// February's length and the snapshot from the clock, then the list read
// from FileName: only when it is the user's own file (anybody else's, a
// missing or an empty one gives an empty list, without a message). Sets
// SchedulerEvents, freeing one there was.
void InitScheduler(std::string_view FileName);
// Examines the events from NextIndex on, in turn, until one fires or each
// was looked at once: an event not yet fired whose moment has come fires
// (RunEvent), then is deleted, moved to today (daily) or on by weeks
// (weekly); the list is saved and cmSchedulerChanged broadcast.
void SchedulerTick(TEventCollection& Events);
// The milliseconds until the tick is to look again: the start of the next
// second while an event waits to fire (moments are kept to the second, and
// a clock set forward is caught up at once), -1 when none does.
int64_t SchedulerDueMs(TEventCollection& Events);
// Writes SchedulerEvents to its file through a new file beside it (the
// old one stays whole when that fails, and text 1039 with the I/O code
// shows); a list without events erases the file.
void SaveEvents();
// Shows the reminder (text 1010 for none) after the completion beep, or
// runs the command line after '>' as a typed one; with a modal dialog open
// text 1011 asks first, and Yes cancels the modal windows in front.
void RunEvent(TSchedulerEvent& E);
// The list freed (the application's end).
void FreeSchedulerEvents();

}  // namespace qor::tools
