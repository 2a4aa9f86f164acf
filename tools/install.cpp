#include "tools/install.h"

#include "core/streams.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "tools/scheduler/events.h"
#include "tools/scheduler/seams.h"
#include "tools/scheduler/window.h"

namespace qor::tools {

void RegisterToolTypes() {
  static TStreamRec schedulerDialog = StreamRec<TSchedulerDialog>();
  static TStreamRec schedulerList = StreamRec<TSchedulerList>();
  static TStreamRec eventCollection = StreamRec<TEventCollection>();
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
  ShellSeams.Tools.FreeGlobals = FreeSchedulerEvents;
  ShellServices.Tools.OpenScheduler = OpenScheduler;
}

void ResetToolState() {
  FreeSchedulerEvents();
  StartSnapshot = TYearMoment();
  MonthLengths[1] = 28;
  SchedulerSeams = TSchedulerSeams();
}

}  // namespace qor::tools
