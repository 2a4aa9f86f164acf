/*
 * Connects the tools to the rest of the program: it registers their stream types, fills the hook
 * tables through which the shell and the editor call them, and puts their global state back to
 * starting values. The shell gets the type registration as a hook as well, so installing the hooks
 * does not itself register anything.
 */
#include "tools/install.h"

#include <string>

#include "calc/expr.h"
#include "calc/notation.h"
#include "core/streams.h"
#include "editor/seams.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "tools/calculator/calcwindow.h"
#include "tools/calculator/rulers.h"
#include "tools/calendar/calendar.h"
#include "tools/dictionary/dictwindow.h"
#include "tools/dictionary/words.h"
#include "tools/scheduler/events.h"
#include "tools/scheduler/seams.h"
#include "tools/scheduler/window.h"

namespace qor::tools {

void RegisterToolTypes() {
  // The records are static so that they outlive this call. The word dictionary window has none, as
  // it is not kept in the desktop file.
  static TStreamRec calcInputLine = StreamRec<TCalcInputLine>();
  static TStreamRec calculator = StreamRec<TCalculator>();
  static TStreamRec calendarView = StreamRec<TCalendarView>();
  static TStreamRec calendarWindow = StreamRec<TCalendarWindow>();
  static TStreamRec schedulerDialog = StreamRec<TSchedulerDialog>();
  static TStreamRec schedulerList = StreamRec<TSchedulerList>();
  static TStreamRec eventCollection = StreamRec<TEventCollection>();
  RegisterType(calcInputLine);
  RegisterType(calculator);
  RegisterType(calendarView);
  RegisterType(calendarWindow);
  RegisterType(schedulerDialog);
  RegisterType(schedulerList);
  RegisterType(eventCollection);
}

void InstallToolSeams() {
  ShellSeams.Tools.RegisterTypes = RegisterToolTypes;
  ShellSeams.Tools.LoadScheduler = InitScheduler;
  ShellSeams.Tools.SchedulerTick = [] {
    if (SchedulerEvents) SchedulerTick(*SchedulerEvents);
  };
  // Without an event collection the answer is -1, and the tick above does nothing.
  ShellSeams.Tools.SchedulerDueMs = []() -> int64_t { return SchedulerEvents ? SchedulerDueMs(*SchedulerEvents) : -1; };
  ShellSeams.Tools.FreeGlobals = FreeSchedulerEvents;
  ShellSeams.Tools.ShowMouseRulers = ShowMouseRulers;
  ShellServices.Tools.OpenCalculator = OpenCalculator;
  ShellServices.Tools.OpenCalendar = OpenCalendar;
  // The editor's expression and number conversion commands.
  EditorSeams.CalcEvaluate = [](std::string_view Expression, long double& Value) {
    // Failure is reported through the global CalcFailed, so it is read after the call; Value is
    // overwritten even when the result is false.
    Value = CalcEvaluate(Expression);
    return !CalcFailed;
  };
  EditorSeams.CalcFormatNumber = [](long double Value, int32_t Notation) {
    return std::string(FormatCalcValue(Value, Notation, true).view());
  };
  ShellServices.Tools.NewWordDictWindow = OpenWordDictionary;
  ShellServices.Tools.OpenScheduler = OpenScheduler;
}

void ResetToolState() {
  ResetCalculatorState();
  InitRulerUnit();
  CalendarWindow = nullptr;
  SundayFirstFlag = false;
  ResetWordBuffers();
  // The collation tables are global: words sorted under another language's alphabet would no
  // longer be in order for searching after this.
  SetAlphabet(Alphabet(TDictLanguage::English));
  FreeSchedulerEvents();
  StartSnapshot = TYearMoment();
  // February goes back to its length in a common year.
  MonthLengths[1] = 28;
  SchedulerSeams = TSchedulerSeams();
}

}  // namespace qor::tools
