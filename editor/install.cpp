/*
 * Puts the real saving, file-watching, block, paragraph, bracket and macro code behind the
 * editor's hooks and the shell's seams. EditorHooks is changed in place, so resetting that table
 * drops these entries until the function runs again.
 */
#include "editor/install.h"

#include "editor/blockcmds.h"
#include "editor/brackets.h"
#include "editor/editor.h"
#include "editor/macros.h"
#include "editor/moves.h"
#include "editor/paragraph.h"
#include "editor/save.h"
#include "editor/watch.h"
#include "shell/base/seams.h"

namespace qor {

void InstallEditorFileLayer() {
  EditorHooks.Save = SaveEditorFile;
  EditorHooks.SaveAs = SaveEditorFileAs;
  // The hook passes only the editor; the file name is read at the time of the call.
  EditorHooks.WatchFile = [](TEditor& E) { WatchFile(&E, E.FileName); };
  // The view goes off every entry, also one under a name it had before.
  EditorHooks.UnwatchFile = [](TEditor& E) { UnwatchView(&E); };
  EditorHooks.CheckWatchedFiles = [](TEditor& Writer) { CheckWatchedFiles(&Writer); };
  ShellSeams.Editor.BroadcastFileChanged = BroadcastFileChanged;
  ShellSeams.Editor.RestartFileWatch = RestartFileWatch;
  // Evaluated on every call, so the answer follows the count as it changes.
  ShellSeams.Editor.SecretOnScreen = [] { return SecretViewsShown > 0; };
  InstallEditorMoves();
  EditorHooks.BlockCommand = RunBlockCommand;
  EditorHooks.ParagraphCommand = RunParagraphCommand;
  EditorHooks.MarkParagraph = MarkParagraph;
  EditorHooks.BracketCommand = RunBracketCommand;
  EditorHooks.MatchAtCursor = MatchAtCursor;
  EditorHooks.MacroCommand = RunMacroCommand;
  EditorHooks.LoadMacro = LoadEditorMacro;
  EditorHooks.HasMacro = HasMacro;
  InstallEditorMacroSeams();
}

}  // namespace qor
