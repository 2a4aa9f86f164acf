#include "fileops/f.h"
#include "shell/app/a.h"
