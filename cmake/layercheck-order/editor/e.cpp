#include "panels/p.h"
#include "highlight/h.h"
#include "viewers/v.h"
#include "stray/s.h"
