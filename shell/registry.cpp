#include "shell/registry.h"

#include "core/streams.h"
#include "shell/busyindicator.h"
#include "shell/macros.h"
#include "shell/trashcan.h"

namespace qor {

void RegisterShellTypes() {
  static TStreamRec trashCan = StreamRec<TTrashCan>();
  static TStreamRec busyIndicator = StreamRec<TBusyIndicator>();
  static TStreamRec macroBuffer{TMacroBuffer::TypeNumber, &typeid(TMacroBuffer), &LoadMacroBuffer,
                                &StoreAs<TMacroBuffer>, nullptr, &NewBlank<TMacroBuffer>};
  RegisterType(trashCan);
  RegisterType(macroBuffer);
  RegisterType(busyIndicator);
}

}  // namespace qor
