#include "top/t.h"
#include "mid/b/b.h"
#include "gtest/gtest.h"
#include "low/internal/p.h"
