#include "ui/registry.h"

#include "core/streams.h"
#include "ui/groups.h"
#include "ui/views.h"

namespace qor {

namespace {
TStreamRec RView = StreamRec<TView>(1);
TStreamRec RGroup = StreamRec<TGroup>(6);
}  // namespace

void RegisterUiTypes() {
  RegisterType(RView);
  RegisterType(RGroup);
}

}  // namespace qor
