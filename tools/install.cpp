#include "tools/install.h"

#include "core/streams.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "tools/calendar/calendar.h"
#include "tools/dictionary/dictwindow.h"
#include "tools/dictionary/words.h"

namespace qor::tools {

void RegisterToolTypes() {
  static TStreamRec calendarView = StreamRec<TCalendarView>();
  static TStreamRec calendarWindow = StreamRec<TCalendarWindow>();
  RegisterType(calendarView);
  RegisterType(calendarWindow);
}

void InstallToolSeams() {
  ShellSeams.Tools.RegisterTypes = RegisterToolTypes;
  ShellServices.Tools.OpenCalendar = OpenCalendar;
  ShellServices.Tools.NewWordDictWindow = OpenWordDictionary;
}

void ResetToolState() {
  CalendarWindow = nullptr;
  SundayFirstFlag = false;
  ResetWordBuffers();
  SetAlphabet(Alphabet(TDictLanguage::English));
}

}  // namespace qor::tools
