/*
 * Each function that receives a new view also takes over its ownership: the view is freed on
 * refusal or after its modal run, or else handed to the desktop. A caller must therefore not touch
 * a dialog after the call, and may use a window only through the pointer InsertWindow returns.
 */
#include "ui/views/application.h"

#include <string>

#include "core/memory.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/views/views.h"

namespace qor {

TView* DefaultVerifyNewView(TView* View) {
  if (!View) return nullptr;
  if (IsLowMemory() || !View->Valid(cmValid)) {
    FreeObject(View);
    return nullptr;
  }
  return View;
}

uint32_t ExecDialogOn(TGroup* Host, TView* Dialog, void* Data, void (*Setup)(TView* Dialog)) {
  // From here on only d counts, since the default check has already freed a view it refuses.
  TView* d = UiSeams.Shell.VerifyNewView(Dialog);
  if (!d) return cmCancel;
  if (!Host) {
    FreeObject(d);
    return cmCancel;
  }
  if (Data) d->SetData(Data);
  if (Setup) Setup(d);
  const uint32_t result = Host->ExecView(d);
  // The data must be read before the dialog is freed below.
  if (result != cmCancel && Data) d->GetData(Data);
  FreeObject(d);
  return result;
}

uint32_t ExecDialogWithData(TView* Dialog, void* Data) {
  return ExecDialogOn(Framework.Desktop ? Framework.Desktop : Framework.Application, Dialog, Data, nullptr);
}

TView* InsertWindow(TView* Window) {
  TView* w = UiSeams.Shell.VerifyNewView(Window);
  TGroup* desk = Framework.Desktop;
  // The desktop is asked before the insertion, so a refusal leaves its views unchanged.
  if (w && desk && desk->Valid(cmReleasedFocus)) {
    desk->Insert(w);
    w->Select();
  } else {
    FreeObject(w);
    w = nullptr;
  }
  UiSeams.Shell.Idle();
  return w;
}

void PasteFirstClipboardLine(String& Target) {
  UiSeams.Panels.ImportClipboard();
  std::string line;
  if (UiSeams.Panels.ClipboardFirstLine(line)) Target = line;
  else Target.clear();
}

}  // namespace qor
