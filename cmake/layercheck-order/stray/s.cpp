#include "core/x.h"
