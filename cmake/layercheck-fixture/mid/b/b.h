#pragma once
#include "mid/a/a.h"
  #  include "low/internal/p.h"
