#include "viewers/install.h"

#include <cstring>

#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "viewers/converter/converter.h"
#include "viewers/exe/exeinfo.h"
#include "viewers/exe/petables.h"
#include "viewers/hex/hexviewer.h"

namespace qor {

void InstallViewerServices() {
  ShellServices.Viewers.LoadConverterDialog = LoadConverterDialog;
  ShellSeams.Viewers.NewHexViewerWindow = NewHexViewerWindow;
  ShellSeams.Viewers.RegisterTypes = RegisterHexViewerTypes;
}

void ResetViewerState() {
  std::memset(ConverterValue, 0, sizeof ConverterValue);
  viewers::ResetExeRecords();
  viewers::ExeSelectedDirectory = 0;
  HexFindRec = THexFindRec();
  HexReplaceRec = THexReplaceRec();
  HexGoToRec = THexGoToRec();
  HexScreenFileRec = THexScreenFileRec();
  HexFillRec = THexFillRec();
  HexBlockFileRec = THexBlockFileRec();
  HexInsertFileRec = THexInsertFileRec();
  HexCountFillRec = THexCountFillRec();
  HexDeleteCountRec = THexDeleteCountRec();
  HexRunDialog = HexRunDialogDefault;
}

}  // namespace qor
