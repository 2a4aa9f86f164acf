// The deliverable QOR.
#include <new>

#include "archives/archiver.h"
#include "core/crc32c.h"
#include "core/runerror.h"
#include "editor/filehooks.h"
#include "editor/install.h"
#include "editor/open.h"
#include "editor/registry.h"
#include "fileops/copyengine.h"
#include "fileops/makedir.h"
#include "games/action/actiongames.h"
#include "games/arcade/arcadegames.h"
#include "games/board/boardgames.h"
#include "games/registry.h"
#include "games/sysinfo/cpudialog.h"
#include "games/sysinfo/cpuinfo.h"
#include "help/helpwindow.h"
#include "panels/install.h"
#include "panels/seams.h"
#include "platform/args.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "shell/host/crash.h"
#include "shell/running/cmdfiles.h"
#include "shell/startup.h"
#include "tools/install.h"
#include "ui/colours/palettefiles.h"
#include "viewers/install.h"

int main(int argc, char** argv) {
  qor::os::SetProgramArgs(argc, argv);
  qor::InstallCrashHandling();
  std::set_new_handler([] { qor::RunError(qor::kReHeapOverflow); });
  qor::InitChecksumRoutine();
  qor::ShellSeams.Games.CompilerDefines = &qor::CompilerDefines;
  qor::ShellSeams.Games.RegisterTypes = qor::RegisterGameTypes;
  // The panels' seams and services; the start-up sets the framework's
  // seams of the panels after each reset of the framework.
  qor::InstallPanels();
  qor::ShellSeams.Editor.RegisterTypes = qor::RegisterEditorTypes;
  qor::InstallEditorFileLayer();
  qor::InitEditorFileUnit();
  qor::InstallEditorWindows();
  qor::ShellSeams.FileOps.MakeDirPath = qor::MakeDirPath;
  qor::PanelsSeams.FileOps.CopyFiles = qor::CopyFiles;
  qor::InstallArchiveSeams();
  qor::ShellSeams.Later.LoadPaletteFile = qor::LoadPaletteFile;
  // The services of the subsystems that the executor calls.
  qor::ShellServices.Games.CpuInfoDialog = qor::CpuInfoDialog;
  qor::InstallBoardGames();
  qor::InstallActionGames();
  qor::InstallArcadeGames();
  // The viewers' services (the number converter).
  qor::InstallViewerServices();
  // The help window and context help.
  qor::InstallHelp();
  // The tools' types, seams and services.
  qor::tools::InstallToolSeams();
  // The association file, the quick-run file and the busy indicator.
  qor::InstallCommandFiles();
  return qor::MainBody();
}
