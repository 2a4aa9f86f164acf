#pragma once
#include <vector>
#include "low/x.h"
#include "mid/b/b.h"
