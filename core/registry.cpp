#include "core/registry.h"

#include "core/codepage.h"
#include "core/collect.h"
#include "core/streams.h"

namespace qor {

namespace {
TStreamRec RCollection = StreamRec<TCollection>(50);
TStreamRec RStringCollection = StreamRec<TStringCollection>(51);
TStreamRec RStringList = LoadOnlyStreamRec<TStringList>(52);
TStreamRec RCStringCollection = StreamRec<TCStringCollection>(69);
TStreamRec RMemLimitStringCollection = StreamRec<TMemLimitStringCollection>(1061);
TStreamRec RUnsortedStringCollection = StreamRec<TUnsortedStringCollection>(16344);
TStreamRec RXlatTable = StreamRec<TXlatTable>(TXlatTable::kStreamType);
}  // namespace

void RegisterCoreTypes() {
  RegisterType(RCollection);
  RegisterType(RStringCollection);
  RegisterType(RStringList);
  RegisterType(RCStringCollection);
  RegisterType(RMemLimitStringCollection);
  RegisterType(RUnsortedStringCollection);
  RegisterType(RXlatTable);
}

}  // namespace qor
