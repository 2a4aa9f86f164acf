#include "fileops/seams.h"

namespace qor {

TFileOpsSeams FileOpsSeams;

}  // namespace qor
