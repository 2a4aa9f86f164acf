/*
 * Connects the viewers to the shell by filling function slots, and puts the viewers' shared global
 * state back to its defaults. Most slots are assigned directly, while InstallFileViewer sets up
 * its own part. Type registration is itself a slot, so installing registers no types; that waits
 * until the slot is called.
 */
#include "viewers/install.h"

#include <cstring>

#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "viewers/converter/converter.h"
#include "viewers/exe/exeinfo.h"
#include "viewers/exe/petables.h"
#include "viewers/fido/fidotext.h"
#include "viewers/fido/msgfile.h"
#include "viewers/fido/packet.h"
#include "viewers/hex/hexviewer.h"
#include "viewers/html/htmlview.h"
#include "viewers/text/fileviewer.h"

namespace qor {

void InstallViewerServices() {
  ShellServices.Viewers.LoadConverterDialog = LoadConverterDialog;
  // The slot's bool argument is dropped; OpenPacket gets the name alone.
  ShellSeams.Viewers.ViewFidoPacket = [](bool, std::string_view Name) { return viewers::OpenPacket(Name); };
  ShellSeams.Viewers.ViewFidoMessage = [](std::string_view Name) { return viewers::OpenMsgFile(Name); };
  ShellServices.Viewers.OpenHtmlViewer = OpenHtmlViewer;
  ShellSeams.Viewers.NewHexViewerWindow = NewHexViewerWindow;
  InstallFileViewer();
  ShellSeams.Viewers.RegisterTypes = [] {
    RegisterHexViewerTypes();
    RegisterHtmlTypes();
    RegisterFileViewerTypes();
  };
}

void ResetViewerState() {
  std::memset(ConverterValue, 0, sizeof ConverterValue);
  viewers::ResetExeRecords();
  viewers::ExeSelectedDirectory = 0;
  viewers::ResetFidoState();
  HtmlSearch = THtmlSearchState();
  HexFindRec = THexFindRec();
  HexReplaceRec = THexReplaceRec();
  HexGoToRec = THexGoToRec();
  HexScreenFileRec = THexScreenFileRec();
  HexFillRec = THexFillRec();
  HexBlockFileRec = THexBlockFileRec();
  HexInsertFileRec = THexInsertFileRec();
  HexCountFillRec = THexCountFillRec();
  HexDeleteCountRec = THexDeleteCountRec();
  // The dialog hooks are function pointers, so a replacement put in by one test would otherwise
  // still answer in the next.
  HexRunDialog = HexRunDialogDefault;
  LastWrapMode = 0;
  ViewerRunDialog = ViewerRunDialogDefault;
}

}  // namespace qor
