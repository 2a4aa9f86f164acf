#include "viewers/install.h"

#include <cstring>

#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "viewers/converter/converter.h"
#include "viewers/exe/exeinfo.h"
#include "viewers/exe/petables.h"
#include "viewers/html/htmlview.h"

namespace qor {

void InstallViewerServices() {
  ShellServices.Viewers.LoadConverterDialog = LoadConverterDialog;
  ShellServices.Viewers.OpenHtmlViewer = OpenHtmlViewer;
  ShellSeams.Viewers.RegisterTypes = RegisterHtmlTypes;
}

void ResetViewerState() {
  std::memset(ConverterValue, 0, sizeof ConverterValue);
  viewers::ResetExeRecords();
  viewers::ExeSelectedDirectory = 0;
  HtmlSearch = THtmlSearchState();
}

}  // namespace qor
