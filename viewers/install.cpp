#include "viewers/install.h"

#include <cstring>

#include "shell/base/services.h"
#include "viewers/converter/converter.h"
#include "viewers/exe/exeinfo.h"
#include "viewers/exe/petables.h"

namespace qor {

void InstallViewerServices() { ShellServices.Viewers.LoadConverterDialog = LoadConverterDialog; }

void ResetViewerState() {
  std::memset(ConverterValue, 0, sizeof ConverterValue);
  viewers::ResetExeRecords();
  viewers::ExeSelectedDirectory = 0;
}

}  // namespace qor
