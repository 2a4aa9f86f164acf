#include "panels/seams.h"

namespace qor {

TPanelsSeams PanelsSeams;

}  // namespace qor
