/*
 * Runs the modal editor for one event and turns what was typed back into that event. The month
 * grid builds on the shell's calendar view, filters keys around the base class, and keeps the
 * chosen day in the fields the view highlights. Announcing a day sends a broadcast to the dialog,
 * from which the month and day fields each take their part. EditEventDialog works on a packed
 * record and writes to the event only after the dialog has ended without cancel.
 */
#include "tools/scheduler/editor.h"

#include <algorithm>
#include <cstring>

#include "core/langtext.h"
#include "core/numfmt.h"
#include "platform/keycodes.h"
#include "ui/controls/buttons.h"
#include "ui/controls/clusters.h"
#include "ui/controls/labels.h"
#include "ui/controls/sitems.h"
#include "ui/dialogs/dialogs.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"

namespace qor::tools {

namespace {

enum : int32_t {
  kFlagsLabelText = 44,
  kOKText = 77,
  kCancelText = 83,
  kHelpText = 84,
  kMonthText = 1015,
  kDayText = 1016,
  kHourText = 1017,
  kMinuteText = 1018,
  kSecondText = 1019,
  kTextLabelText = 1020,
  kDailyText = 1021,  // 1021-1025: the five flags in bit order
  kPickerText = 1026,
};

constexpr uint16_t hcEventEditor = 48088;

// The picker's own codes for Up and Down, which the month view would take
// for the previous and next month; no key delivers them.
constexpr uint32_t kPickerUp = 0x1000000 | os::kbUp;
constexpr uint32_t kPickerDown = 0x1000000 | os::kbDown;

// A number field: decimal digits after leading blanks; anything else
// (an empty field too) is 0.
int32_t FieldValue(std::string_view S) {
  // Only leading blanks are skipped: " 7" gives 7, but "7 " gives 0. The editor's number fields
  // hold two characters, so the value is at most 99 and v cannot overflow.
  const std::size_t from = S.find_first_not_of(' ');
  if (from == std::string_view::npos) return 0;
  int32_t v = 0;
  for (char c : S.substr(from)) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A number right-aligned in the two characters of a field; 0 empty.
ShortStr<2> FieldText(int32_t V) {
  // An hour of 0 shows as an empty field, which FieldValue reads back as 0; 7 becomes " 7".
  ShortStr<2> s;
  if (V) s = IntToStrPad(V, 2, ' ').view();
  return s;
}

}  // namespace

// ---------------------------------------------------------------- the picker

TDatePicker::TDatePicker(const TRect& Bounds) : ::qor::TCalendarView(Bounds) { Options |= ofFramed; }

int32_t TDatePicker::LastDay() const { return DaysInMonth(Year, Month); }

// Year and month are set with the day, so the highlight falls in the month on show. Callers may
// overshoot: 0 becomes 1, and 35 in a 30-day month becomes 30.
void TDatePicker::SelectDay(int32_t Day) {
  TodayYear = Year;
  TodayMonth = Month;
  TodayDay = std::clamp(Day, 1, LastDay());
  DrawView();
}

void TDatePicker::Announce() { Message(Owner, evBroadcast, cmDayChosen, this); }

// Works in three stages: codes are rewritten, the base class gets whatever is not the picker's own
// key, and what it leaves unhandled moves the selected day.
void TDatePicker::HandleEvent(TEvent& E) {
  const bool selected = State & sfSelected;
  // The wheel steps a week, as Up and Down do.
  if (E.What == evMouseWheel && selected) {
    E.What = evKeyDown;
    E.Key.KeyCode = (E.Mouse.Buttons & mbWheelBack) ? kPickerUp : kPickerDown;
  }
  bool space = false, own = false;
  if (E.What == evKeyDown) {
    const uint32_t code = E.Key.KeyCode;
    if (code == os::kbUp) E.Key.KeyCode = kPickerUp;
    if (code == os::kbDown) E.Key.KeyCode = kPickerDown;
    space = code == os::kbSpace || code == os::kbShiftSpace;
    own = code == os::kbLeft || code == os::kbShiftLeft || code == os::kbRight || code == os::kbShiftRight ||
          code == os::kbTab || code == os::kbShiftTab;
  }
  const int32_t year = Year, month = Month;
  if (!own) ::qor::TCalendarView::HandleEvent(E);
  // After Space the month view shows today with today's day; any other
  // change of the month or the year selects the 1st.
  if ((Year != year || Month != month) && !space) SelectDay(1);
  if (!selected || E.What == evNothing) return;

  if (E.What == evMouseDown) {
    TPoint p;
    MakeLocal(E.Mouse.Where, p);
    if (p.Y >= 2) {
      // Days start at row 2 in columns four characters wide. If DayOfWeek gives 4 for the 1st, a
      // press at X 12, Y 2 yields 0 + 3 + 2 - 4 = 1. Blank cells before or after the month fall
      // outside its days and are clamped by SelectDay.
      SelectDay((p.Y - 2) * 7 + p.X / 4 + 2 - DayOfWeek(Year, Month, 1));
      if (E.Mouse.Double) Announce();
    }
    ClearEvent(E);
    return;
  }
  if (E.What != evKeyDown) return;
  const int32_t day = TodayDay, last = LastDay();
  switch (E.Key.KeyCode) {
    case os::kbLeft:
    case os::kbShiftLeft:
      // Left and Right wrap within the month, while week steps stop at its ends: in a 31-day month
      // Down from the 28th gives min(35, 31) = 31, and Up from the 5th gives 1.
      SelectDay(day > 1 ? day - 1 : last);
      break;
    case os::kbRight:
    case os::kbShiftRight:
      SelectDay(day < last ? day + 1 : 1);
      break;
    case kPickerUp:
      SelectDay(day > 7 ? day - 7 : 1);
      break;
    case kPickerDown:
      SelectDay(std::min(day + 7, last));
      break;
    case os::kbEnter:
    case os::kbKpEnter:
      Announce();
      break;
    default:
      // Tab and unknown keys leave uncleared, so the dialog can still act on them.
      return;
  }
  ClearEvent(E);
}

// ---------------------------------------------------------------- the month and day fields

TDateFieldLine::TDateFieldLine(const TRect& Bounds) : TInputLine(Bounds, 2) { EventMask |= evBroadcast; }

void TDateFieldLine::HandleEvent(TEvent& E) {
  TInputLine::HandleEvent(E);
  if (E.What != evBroadcast || E.Message.Command != cmDayChosen || (State & sfSelected)) return;
  if (const auto* p = dynamic_cast<const TDatePicker*>(static_cast<TView*>(E.Message.InfoPtr))) {
    const ShortStr<2> s = FieldText(TakenFrom(*p));
    SetData(&s);
    DrawView();
  }
}

// ---------------------------------------------------------------- the dialog

bool EditEventDialog(int32_t Title, bool IsNew, TSchedulerEvent& E) {
  auto* d = new TDialog(TRect(0, 0, 66, 17), LangText(Title).view());
  d->Options |= ofCentered;
  d->HelpCtx = hcEventEditor;
  const auto labelled = [d](TView* Control, const TRect& Label, int32_t Text) {
    d->Insert(Control);
    d->Insert(new TLabel(Label, LangText(Text).view(), Control));
    return Control;
  };
  // The data controls are inserted in the order of TEventEditData's members; a new field needs the
  // same place in both.
  TView* first = labelled(new TEventMonthLine(TRect(9, 2, 13, 3)), TRect(2, 2, 9, 3), kMonthText);
  labelled(new TEventDayLine(TRect(19, 2, 23, 3)), TRect(14, 2, 19, 3), kDayText);
  labelled(new TInputLine(TRect(33, 2, 37, 3), 2), TRect(27, 2, 33, 3), kHourText);
  labelled(new TInputLine(TRect(43, 2, 47, 3), 2), TRect(38, 2, 43, 3), kMinuteText);
  labelled(new TInputLine(TRect(53, 2, 57, 3), 2), TRect(48, 2, 53, 3), kSecondText);
  labelled(new TInputLine(TRect(13, 4, 60, 5), 255), TRect(2, 4, 13, 5), kTextLabelText);
  TSItem* items = nullptr;
  // Each new item goes in front of the chain built so far, so counting down from 1025 leaves the
  // daily box first, at bit 0.
  for (int32_t text = kDailyText + 4; text >= kDailyText; --text) items = NewSItem(LangText(text).view(), items);
  labelled(new TCheckBoxes(TRect(3, 7, 34, 12), items), TRect(2, 6, 31, 7), kFlagsLabelText);
  labelled(new TDatePicker(TRect(36, 7, 63, 15)), TRect(45, 6, 55, 7), kPickerText);
  d->Insert(new TButton(TRect(2, 14, 12, 16), LangText(kOKText).view(), cmOK, bfDefault));
  d->Insert(new TButton(TRect(13, 14, 23, 16), LangText(kCancelText).view(), cmCancel, 0));
  d->Insert(new TButton(TRect(24, 14, 34, 16), LangText(kHelpText).view(), cmHelp, 0));
  first->Select();

  TEventEditData data;
  if (!IsNew) {
    data.Month = FieldText(E.Month);
    data.Day = FieldText(E.Day);
    data.Hour = FieldText(E.Hour);
    data.Minute = FieldText(E.Minute);
    data.Second = FieldText(E.Second);
    data.Text = PStrView(E.Text);
    data.Flags = E.Flags;
  }
  if (ExecDialogWithData(d, &data) == cmCancel) return false;

  const int32_t month = FieldValue(data.Month.view()), day = FieldValue(data.Day.view());
  // Two digits fit the uint8_t casts; ClampEventFields then turns a month of 13 into 12 and a
  // minute of 75 into 59.
  E.Month = static_cast<uint8_t>(month ? month : StartSnapshot.Month);
  E.Day = static_cast<uint8_t>(day ? day : StartSnapshot.Day);
  E.Hour = static_cast<uint8_t>(FieldValue(data.Hour.view()));
  E.Minute = static_cast<uint8_t>(FieldValue(data.Minute.view()));
  E.Second = static_cast<uint8_t>(FieldValue(data.Second.view()));
  ClampEventFields(E);
  DisposeStr(E.Text);
  E.Text = NewStr(data.Text.view());
  E.Flags = static_cast<uint16_t>(data.Flags);
  // The event is not armed against the start here: if its moment has already passed, it is due
  // when a tick next looks at it.
  E.Fired = 0;
  return true;
}

}  // namespace qor::tools
