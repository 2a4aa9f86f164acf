#include "core/registry.h"

#include "core/codepage.h"
#include "core/streams.h"

namespace qor {

void RegisterCoreTypes() {
  static TStreamRec xlatTable = StreamRec<TXlatTable>(TXlatTable::kStreamType);
  RegisterType(xlatTable);
}

}  // namespace qor
