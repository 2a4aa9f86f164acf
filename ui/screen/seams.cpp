#include "ui/screen/seams.h"

namespace qor {

TUiSeams UiSeams;

}  // namespace qor
