#include "panels/p.h"
