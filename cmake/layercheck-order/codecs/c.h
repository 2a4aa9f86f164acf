#include "ui/views/v.h"
#include "core/x.h"
