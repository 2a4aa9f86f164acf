#include "shell/seams.h"

namespace qor {

TShellSeams ShellSeams;

}  // namespace qor
