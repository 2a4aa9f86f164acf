#pragma once
#include "low/internal/p.h"
#include "top/t.h"
