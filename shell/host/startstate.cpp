/*
 * Builds the swap desktop's file name and puts the start-up names and flags back to their load
 * values; the directories of core/progfiles.h are not touched.
 */
#include "shell/host/startstate.h"

#include <string>

#include "core/progfiles.h"

namespace qor {

String SwapDesktopFileName() { return SwapDirPath() + "qor" + std::string(1, kInstanceDigit) + ".swp"; }

void ResetStartupState() {
  TempParentDir.clear();
  SwapParentDir.clear();
  TempDir.clear();
  XltMask.clear();
  StartCurDir.clear();
  TempCmdName.clear();
  TempMenuName.clear();
  SwapFileName.clear();
  TempList0Name.clear();
  TempList1Name.clear();
  HideHiddenFiles = 0;
  // Not 0 like the other flags: a first pass is due.
  StartupPass = 1;
  Restarted = 0;
  RestartRequested = 0;
  ConfigWasMissing = 0;
  TempDirMissing = 0;
  RunAfterStart = 0;
  RunStartTime = 0;
}

}  // namespace qor
