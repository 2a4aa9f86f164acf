#include "editor/e.h"
#include "x86/d.h"
