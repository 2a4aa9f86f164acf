#include "viewers/install.h"

#include <cstring>

#include "shell/base/services.h"
#include "viewers/converter/converter.h"

namespace qor {

void InstallViewerServices() { ShellServices.Viewers.LoadConverterDialog = LoadConverterDialog; }

void ResetViewerState() { std::memset(ConverterValue, 0, sizeof ConverterValue); }

}  // namespace qor
