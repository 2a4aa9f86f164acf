#include "shell/registry.h"

#include "core/streams.h"
#include "shell/calendar.h"
#include "shell/macros.h"
#include "shell/trashcan.h"

namespace qor {

void RegisterShellTypes() {
  static TStreamRec trashCan = StreamRec<TTrashCan>();
  static TStreamRec macroBuffer{TMacroBuffer::TypeNumber, &typeid(TMacroBuffer), &LoadMacroBuffer,
                                &StoreAs<TMacroBuffer>, nullptr, &NewBlank<TMacroBuffer>};
  static TStreamRec calendarView = StreamRec<TCalendarView>();
  static TStreamRec calendarWindow = WindowStreamRec<TCalendarWindow>();
  RegisterType(trashCan);
  RegisterType(macroBuffer);
  RegisterType(calendarView);
  RegisterType(calendarWindow);
}

}  // namespace qor
