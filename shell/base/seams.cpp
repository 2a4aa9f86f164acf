#include "shell/base/seams.h"

namespace qor {

TShellSeams ShellSeams;

}  // namespace qor
