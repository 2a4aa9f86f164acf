#include "core/registry.h"

namespace qor {

void RegisterCoreTypes() {
  // The core's persistent types register here as they are added.
}

}  // namespace qor
