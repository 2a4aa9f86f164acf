#include "shell/registry.h"

#include "core/streams.h"
#include "shell/macros.h"
#include "shell/trashcan.h"
#include "shell/userscreen.h"

namespace qor {

void RegisterShellTypes() {
  static TStreamRec trashCan = StreamRec<TTrashCan>();
  static TStreamRec macroBuffer{TMacroBuffer::TypeNumber, &typeid(TMacroBuffer), &LoadMacroBuffer,
                                &StoreAs<TMacroBuffer>, nullptr, &NewBlank<TMacroBuffer>};
  static TStreamRec userScreenWindow{TUserScreenWindow::TypeNumber, &typeid(TUserScreenWindow),
                                     &LoadUserScreenWindow, &StoreAs<TUserScreenWindow>, nullptr,
                                     &NewBlank<TUserScreenWindow>};
  static TStreamRec userScreenView = StreamRec<TUserScreenView>();
  RegisterType(trashCan);
  RegisterType(macroBuffer);
  RegisterType(userScreenWindow);
  RegisterType(userScreenView);
}

}  // namespace qor
