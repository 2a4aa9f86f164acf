#include "core/x.h"
#include "calc/k.h"
