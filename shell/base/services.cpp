#include "shell/services.h"

namespace qor {

TShellServices ShellServices;

}  // namespace qor
