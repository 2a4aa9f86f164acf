#include "shell/base/services.h"

namespace qor {

TShellServices ShellServices;

}  // namespace qor
