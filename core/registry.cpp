/*
 * Builds one stream record per persistent core type at namespace scope and passes them all to
 * RegisterType in a single start-up call.
 */
#include "core/registry.h"

#include "core/codepage.h"
#include "core/collect.h"
#include "core/streams.h"

namespace qor {

namespace {
// These records have static storage, so each outlives the call that registers it; a local record
// would be gone once RegisterCoreTypes returned.
TStreamRec RCollection = StreamRec<TCollection>();
TStreamRec RStringCollection = StreamRec<TStringCollection>();
TStreamRec RStringList = LoadOnlyStreamRec<TStringList>();
TStreamRec RCStringCollection = StreamRec<TCStringCollection>();
TStreamRec RMemLimitStringCollection = StreamRec<TMemLimitStringCollection>();
TStreamRec RUnsortedStringCollection = StreamRec<TUnsortedStringCollection>();
TStreamRec RXlatTable = StreamRec<TXlatTable>();
TStreamRec RCardinalCollection = StreamRec<TCardinalCollection>();
}  // namespace

void RegisterCoreTypes() {
  RegisterType(RCollection);
  RegisterType(RStringCollection);
  RegisterType(RStringList);
  RegisterType(RCStringCollection);
  RegisterType(RMemLimitStringCollection);
  RegisterType(RUnsortedStringCollection);
  RegisterType(RXlatTable);
  RegisterType(RCardinalCollection);
}

}  // namespace qor
