#include "panels/install.h"

#include <algorithm>

#include "panels/clipboard.h"
#include "panels/companions.h"
#include "panels/drive.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "panels/panelwin.h"
#include "panels/registry.h"
#include "panels/sizefmt.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "shell/running/cmdmacros.h"
#include "ui/screen/seams.h"

namespace qor {

namespace {

// The two panels' current files and list files, as the two-panel window
// fills the reply block; false when no panel answered.
bool QueryCurrentFiles(TPanelFiles& Files) {
  const TCurrentFilesReply* r = QueryCurrentFilesBlock();
  const bool answered = r->Active || r->Passive;
  if (r->Active) Files.ActiveFile = FileRecPath(r->Active);
  if (r->Passive) Files.PassiveFile = FileRecPath(r->Passive);
  Files.ActiveList = r->ActiveList;
  Files.PassiveList = r->PassiveList;
  FreePanelsCurrentFiles();
  return answered;
}

}  // namespace

void InstallPanelUiSeams() {
  InstallClipboardSeams();
  UiSeams.Panels.ScrollBarLeaves = PanelScrollBarLeaves;
  UiSeams.Panels.NotifyDirChanged = NotifyDirChanged;
  UiSeams.Panels.ReadDirectoryList = [](std::string_view Dir) -> TCollection* {
    int32_t dirs = 0, files = 0;
    int64_t total = 0;
    return ReadDirectoryList(Dir, false, dirs, files, total);
  };
  UiSeams.Panels.IsPanelWindow = [](const TView* V) { return dynamic_cast<const TPanelWindow*>(V) != nullptr; };
}

void DonePanels() {
  DoneClipboard();
  FreePanelsCurrentFiles();
  DoneDriveTexts();
}

void InstallPanels() {
  auto& p = ShellSeams.Panels;
  p.InstallUiSeams = InstallPanelUiSeams;
  p.FreeGlobals = DonePanels;
  p.RegisterTypes = RegisterPanelTypes;
  p.FormatSizeField = [](int64_t V, int32_t Width, int32_t Entry) { return FormatSizeField(V, Width, nullptr, Entry); };
  p.ApplySizeFormat = ApplySizeFormat;
  p.QueryCurrentFiles = QueryCurrentFiles;
  ShellServices.Panels.NoOperation = ClipboardNoOperation;
  ShellServices.Panels.FileSizeFormatDialog = SizeFormatSetup;
  ShellServices.Panels.NewPanelWindow = [](const TRect& Bounds, int32_t Drive) -> TView* {
    auto* w = new TPanelWindow(Bounds, "", static_cast<uint8_t>(std::clamp(Drive, 0, 26)));
    if (w->WindowOk) return w;
    FreeObject(w);
    return nullptr;
  };
  ShellServices.Panels.AskGenerateException = AskGenerateException;
  p.ActiveFileName = [] {
    TFilePanel* panel = ActivePanel;
    TFileRec* rec = panel ? panel->CurrentRec() : nullptr;
    return rec ? FileRecPath(rec) : String();
  };
}

}  // namespace qor
