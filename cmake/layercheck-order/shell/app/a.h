#include "shell/cmdline/l.h"
#include "shell/base/b.h"
