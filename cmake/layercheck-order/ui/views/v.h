#include "codecs/c.h"
