// What every test of the editor gets: the editor's hooks, the shell's
// seams, the editor's program-wide values, the editor settings, the
// highlight switch and the framework put back first; the editor's and the
// core's persistent types registered.
#include "editor/tests/editorkit.h"

#include "core/arrays.h"
#include "core/codepage.h"
#include "core/progfiles.h"
#include "core/registry.h"
#include "editor/moves.h"
#include "editor/seams.h"
#include "editor/registry.h"
#include "editor/search.h"
#include "editor/watch.h"
#include "shell/config/config.h"
#include "shell/windows/savedstate.h"
#include "shell/base/seams.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor::test {
namespace {

// The comma expression registers the lambda while the statics are initialised; the constant is
// true and serves only to trigger that. The recorder hook and the recorded steps both go here, so
// a test that wants undo steps installs the recorder itself.
const bool kReset = (OnEachTest([] {
                       DoneWatchList();
                       ResetFramework();
                       EditorHooks = TEditorHooks();
                       EditorSeams = TEditorSeams();
                       ShellSeams = TShellSeams();
                       EditorDefaults = TEditorDefaults();
                       // Bits 0 and 1: under this mask the code page guess does not come out as
                       // UTF-8. A test that needs it sets bit 2 as well, as 0x07 does.
                       EditorUsedCodePages = 3;
                       HighlightSwitch = 0;
                       TextPassword.clear();
                       SecretViewsShown = 0;
                       NotepadWindow = ClipboardWindow = nullptr;
                       PendingTempName.clear();
                       PendingArcInfo.clear();
                       HomeDir.clear();
                       RecordedSteps().clear();
                       ResetSearchSettings();
                       GotoLineText = GotoColumnText = TEditorGotoRec();
                       RegisterCoreTypes();
                       RegisterEditorTypes();
                     }),
                     true);

}  // namespace

TEditor* NewEditor(const std::vector<std::string>& Lines, std::string_view Name) {
  auto* e = new TEditor(TRect(0, 0, 60, 20), nullptr, nullptr, Name);
  // The lines go in as they are written.
  const uint8_t trim = e->TrimBlanks;
  e->TrimBlanks = 0;
  // Index -1 appends, so the lines keep their order.
  for (const std::string& l : Lines) e->InsertLine(-1, l);
  e->TrimBlanks = trim;
  // Cleared after the inserts, since each of them marks the text as modified.
  e->Modified = 0;
  e->InsertMode = 1;
  return e;
}

// Reads through GetLineText, so a pending edit of the working line is returned in place of the
// stored text.
std::vector<std::string> LinesOf(TEditor& E) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < E.LineCount(); ++i) out.push_back(E.GetLineText(i));
  return out;
}

std::vector<std::string>& RecordedSteps() {
  static std::vector<std::string> steps;
  return steps;
}

void RecordUndoSteps() {
  EditorHooks.RecordUndo = [](TEditor&, int32_t Kind, int32_t Y, int32_t X, TUndoData& Data) {
    std::string s = std::to_string(Kind) + " " + std::to_string(Y) + "," + std::to_string(X) + " " + Data.Text;
    if (Data.Count) s += " #" + std::to_string(Data.Count);
    for (int32_t i = 0; Data.Lines && i < Data.Lines->Count; ++i) s += "|" + Data.Lines->GetStr(i);
    // The hook owns the list it is handed; without this each step with lines would leak.
    FreeAndClear(Data.Lines);
    RecordedSteps().push_back(s);
  };
}

}  // namespace qor::test
