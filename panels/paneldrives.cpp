// The file panel's changes of drive and directory that the dispatcher
// runs itself: the drive menu, a drive's or a path's directory, and the
// re-read after a directory changed elsewhere. Other drives than disks
// come in through their own switches.
#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/strings.h"
#include "panels/companions.h"
#include "panels/panel.h"
#include "shell/base/services.h"
#include "shell/cmdline/histories.h"
#include "shell/host/dirchoice.h"
#include "shell/host/startstate.h"
#include "ui/windows/desktop.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

// The disk panel shows Path (read, recorded in the directory history).
void ShowDiskDir(TFilePanel& P, const String& Path) {
  P.LockUpdate();
  P.Dir = Path;
  P.ReadDrive();
  AddDirHistory(P.Dir.view());
  P.UnlockUpdate();
  P.RedrawAll();
}

}  // namespace

void TFilePanel::ChooseDrive(TEvent& Event) {
  if (Busy) return;
  ClearEvent(Event);
  UserAbort = false;
  LastTop = -1;
  if (!ShellServices.Panels.ExecDriveMenu) return;
  TPoint at;
  MakeGlobal(TPoint{Size.X / 2, 1}, at);
  if (Framework.Desktop) Framework.Desktop->MakeLocal(at, at);
  String path = ShellServices.Panels.ExecDriveMenu(at.X, at.Y);
  if (path.empty()) {
    DrawView();
    return;
  }
  if (DriveKind() != kDriveKindDisk || !Drive) return;
  ClearIOErrors();
  Drive->SetDir(path.view());
  if (UserAbort) {
    DrawView();
    if (!ActiveDir.empty()) LfnChDir(ActiveDir.view());
    return;
  }
  Drive->GetDir(path);
  ShowDiskDir(*this, path);
}

void TFilePanel::GoToDriveOrPath(TEvent& Event, bool IsPath) {
  if (Busy) return;
  const auto* given = static_cast<const String*>(Event.Message.InfoPtr);
  String s = given ? *given : String();
  ClearEvent(Event);
  Event.Message.InfoPtr = &Drive;
  if (DriveKind() != kDriveKindDisk || !Drive || s.empty()) return;
  if (!IsPath) {
    const int drive = UpCaseChar(s[0]) - 64;
    if (drive < 1 || drive > 26) return;
    LfnGetDir(drive, s);
  }
  if (UserAbort) return;
  s = GetValidDirectory(s.view(), Dir.view());
  if (s.empty() || s == Dir) return;
  Drive->SetDir(s.view());
  Drive->GetDir(s);
  ShowDiskDir(*this, s);
}

void TFilePanel::PanelChangedNotify(const String* ChangedDir) {
  if (UpdateLock < 0) UpdateLock = 0;
  if (Busy || UpdateLock > 0 || !Drive) return;
  String s;
  if (ChangedDir)
    s = *ChangedDir;
  else
    Drive->GetDir(s);
  if (Drive->Contains(s.view(), true)) {
    Drive->Reopen(s.view());
    Reread();
    return;
  }
  if (DriveKind() != kDriveKindDisk || s.empty() || Dir.empty() || UpCaseChar(s[0]) != UpCaseChar(Dir[0])) return;
  if (PanelOptions & kPoFreeRow) Drive->GetFreeSpaceText(FreeText);
  RedrawAll();
}

}  // namespace qor
