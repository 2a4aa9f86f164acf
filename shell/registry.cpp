/*
 * Describes the shell's streamable types to the stream layer, one record for each, so that objects
 * of these types can be stored and loaded again by type number.
 */
#include "shell/registry.h"

#include "core/streams.h"
#include "shell/cmdline/histories.h"
#include "shell/cmdline/macros.h"
#include "shell/gadgets/busyindicator.h"
#include "shell/gadgets/calendar.h"
#include "shell/gadgets/trashcan.h"
#include "shell/windows/savedstate.h"
#include "shell/windows/userscreen.h"

namespace qor {

void RegisterShellTypes() {
  // The records are static, so they are built once and outlive this call. A new type needs both a
  // record here and a RegisterType call below.
  static TStreamRec trashCan = StreamRec<TTrashCan>();
  static TStreamRec busyIndicator = StreamRec<TBusyIndicator>();
  // Written out field by field because loading goes through a function of its own,
  // LoadMacroBuffer; storing and blank creation use the common templates. The user screen window
  // is handled the same way.
  static TStreamRec macroBuffer{TMacroBuffer::TypeNumber, &typeid(TMacroBuffer), &LoadMacroBuffer,
                                &StoreAs<TMacroBuffer>, nullptr, &NewBlank<TMacroBuffer>};
  static TStreamRec hexViewHistory = StreamRec<THexViewHistory>();
  static TStreamRec editHistory = StreamRec<TEditHistory>();
  static TStreamRec viewHistory = StreamRec<TViewHistory>();
  static TStreamRec savedState = StreamRec<TSavedStateView>();
  static TStreamRec userScreenWindow{TUserScreenWindow::TypeNumber, &typeid(TUserScreenWindow),
                                     &LoadUserScreenWindow, &StoreAs<TUserScreenWindow>, nullptr,
                                     &NewBlank<TUserScreenWindow>};
  static TStreamRec userScreenView = StreamRec<TUserScreenView>();
  static TStreamRec calendarView = StreamRec<TCalendarView>();
  static TStreamRec calendarWindow = WindowStreamRec<TCalendarWindow>();
  RegisterType(trashCan);
  RegisterType(macroBuffer);
  RegisterType(hexViewHistory);
  RegisterType(editHistory);
  RegisterType(viewHistory);
  RegisterType(savedState);
  RegisterType(userScreenWindow);
  RegisterType(userScreenView);
  RegisterType(busyIndicator);
  RegisterType(calendarView);
  RegisterType(calendarWindow);
}

}  // namespace qor
