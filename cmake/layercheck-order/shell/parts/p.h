#include "shell/app/a.h"
