#include "ui/views/framework.h"

#include "ui/views/commands.h"

namespace qor {

TFramework Framework;
TUiSettings UiSettings;

TFramework::TFramework() { InitCommandSet(CommandSet); }

}  // namespace qor
