// The editor's command dispatcher: the program-wide key map, the handling
// of one event of an editor view (keys through the key map or typed,
// wheel, mouse, broadcasts and every editor command), and its companions:
// the commands' state, the save question, the close check, the status
// line's clicks and the choice of the highlighting.
#pragma once

#include <array>
#include <cstdint>

#include "core/objects.h"
#include "core/strtypes.h"
#include "editor/keymap.h"
#include "ui/screen/events.h"

namespace qor {

class TEditor;
class TStream;
class TView;

class TCollection;

// The bit of EditorDefaults.OptionsE that shows the line numbers.
inline constexpr uint32_t kLineNumbersBit = 7;

#pragma pack(push, 1)
// The highlight dialog (170): the names (its list box owns them) and the
// chosen one.
struct TChooseHighlightRec {
  TCollection* Names;
  int32_t Selection;
};
#pragma pack(pop)
static_assert(sizeof(TChooseHighlightRec) == 12);
// The password dialog (171) exchanges the password itself.
using TPasswordRec = String;
// The name dialog of a new editor window (36): the name.
using TEditorNameRec = String;

// The key map loaded from the dialogs resource while it is empty.
void EnsureEditorKeyMap();

// Every editor view made is alive until its Done; each gets a new Serial.
void NoteEditorAlive(TEditor& E, bool Alive);
// The view E with that Serial has not ended.
bool EditorAlive(const TEditor* E, uint64_t Serial);

// One event of the editor: handled ones are cleared.
void HandleEditorEvent(TEditor& E, TEvent& Event);
void UpdateEditorCommands(TEditor& E);
void UpdateUndoCommands(TEditor& E);
// False when the user cancelled.
bool SaveWithPrompt(TEditor& E, bool NoQuestion, bool Force, bool ErrorKind, bool SaveAsKind, bool Encrypt);
// The editor's Valid.
bool CloseCheck(uint32_t Command, TEditor& E);
// The mouse on the editor window's status line (Editor: its editor).
void HandleInfoLineClick(TView& StatusView, TEditor& Editor, TEvent& Event);
void ChooseHighlight(TEditor& E);

}  // namespace qor
