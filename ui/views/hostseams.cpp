/*
 * Holds the replaceable function tables through which the program's parts are reached, and shows
 * new dialogs and windows with their help. ExecDialogOn and InsertWindow first pass the view
 * through ShellSeams.VerifyNewView and take over its ownership.
 */
#include "ui/views/hostseams.h"

#include "core/memory.h"
#include "ui/commands.h"
#include "ui/framework.h"
#include "ui/groups.h"
#include "ui/views.h"

namespace qor {

TShellSeams ShellSeams;
TBridgeSeams BridgeSeams;
TPanelSeams PanelSeams;
TViewerSeams ViewerSeams;
TEditorSeams EditorSeams;
TToolSeams ToolSeams;
TGameSeams GameSeams;

// A view that fails is destroyed here, so callers must go on with the returned pointer only.
TView* DefaultVerifyNewView(TView* View) {
  if (!View) return nullptr;
  if (IsLowMemory() || !View->Valid(cmValid)) {
    FreeObject(View);
    return nullptr;
  }
  return View;
}

bool NoAssembler(std::string_view, uint32_t, int32_t, std::string&, String& Error) {
  Error = "no assembler";
  return false;
}

void ResetHostSeams() {
  ShellSeams = TShellSeams();
  BridgeSeams = TBridgeSeams();
  PanelSeams = TPanelSeams();
  ViewerSeams = TViewerSeams();
  EditorSeams = TEditorSeams();
  ToolSeams = TToolSeams();
  GameSeams = TGameSeams();
}

uint32_t ExecDialogOn(TGroup* Host, TView* Dialog, void* Data, void (*Setup)(TView* Dialog)) {
  TView* d = ShellSeams.VerifyNewView(Dialog);
  if (!d) return cmCancel;
  if (!Host) {
    FreeObject(d);
    return cmCancel;
  }
  // Setup runs after SetData and can therefore adjust the filled dialog. Data is written back only
  // if the result is not cmCancel.
  if (Data) d->SetData(Data);
  if (Setup) Setup(d);
  const uint32_t result = Host->ExecView(d);
  if (result != cmCancel && Data) d->GetData(Data);
  FreeObject(d);
  return result;
}

uint32_t ExecDialogWithData(TView* Dialog, void* Data) {
  return ExecDialogOn(Framework.Desktop ? Framework.Desktop : Framework.Application, Dialog, Data, nullptr);
}

TView* InsertWindow(TView* Window) {
  TView* w = ShellSeams.VerifyNewView(Window);
  TGroup* desk = Framework.Desktop;
  // The desktop's current view may refuse to give up the focus; the new window is then destroyed
  // and nil returned.
  if (w && desk && desk->Valid(cmReleasedFocus)) {
    desk->Insert(w);
    w->Select();
  } else {
    FreeObject(w);
    w = nullptr;
  }
  ShellSeams.Idle();
  return w;
}

}  // namespace qor
