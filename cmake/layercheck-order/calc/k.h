#include "platform/y.h"
