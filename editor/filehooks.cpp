/*
 * Chains an exit routine onto the shell's hooks and pairs the input layer's one-time setup with
 * its teardown through a ready flag.
 */
#include "editor/filehooks.h"

#include "platform/console.h"
#include "shell/base/seams.h"
#include "ui/boxes/syserror.h"
#include "ui/screen/drivers.h"

namespace qor {
namespace {
// The end hook installed before this one; it runs after it.
void (*gPreviousExit)() = nullptr;
}  // namespace

void InitEditorFileUnit() {
  // On a repeated call the hook is already EditorExitHook; saving it would make that function call
  // itself endlessly.
  if (ShellSeams.Editor.ExitInputLayer != EditorExitHook) gPreviousExit = ShellSeams.Editor.ExitInputLayer;
  ShellSeams.Editor.ExitInputLayer = EditorExitHook;
  ShellSeams.Editor.InitInputLayer = InitInputLayer;
  os::SetBreakHandler(BreakHook);
}

void InitInputLayer() {
  if (InputLayerReady) return;
  InitSysErrStrings();
  InputLayerReady = 1;
}

void EditorExitHook() {
  if (InputLayerReady) {
    // Cleared first, so a repeated exit call skips the teardown.
    InputLayerReady = 0;
    DoneMouse();
    DoneSysError();
    DoneSysErrStrings();
  }
  if (gPreviousExit) gPreviousExit();
}

bool BreakHook() {
  os::CtrlBreakFlag = 1;
  return true;
}

}  // namespace qor
