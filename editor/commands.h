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
#include "ui/screen/events.h"

namespace qor {

class TEditor;
class TStream;
class TView;

#pragma pack(push, 1)
// One binding: the command sent, two keys, two Ctrl-letter sequences
// (letter number 1-26, then the following key's scan code or 0; both 0:
// none) and the command's name for macros.
struct TEditorKeyBinding {
  uint32_t Command;
  uint32_t Key1;
  uint32_t Key2;
  uint8_t Seq1[2];
  uint8_t Seq2[2];
  ShortStr<20> Name;
};
#pragma pack(pop)
static_assert(sizeof(TEditorKeyBinding) == 37);

inline constexpr int32_t kEditorKeyBindings = 256;

struct TEditorKeyTable {
  int32_t Count = 0;
  std::array<TEditorKeyBinding, kEditorKeyBindings> Bindings{};
};
// The key map of every editor, searched in order; empty until the first
// editor window loads it from the dialogs resource (object 79).
inline TEditorKeyTable EditorKeyMap;
inline constexpr int32_t kEditorKeyMapResource = 79;

// The stream form of the key map: the count, then all 256 bindings.
class TEditorKeyMap : public TBaseObject {
 public:
  static constexpr int32_t TypeNumber = 12335;
  TEditorKeyMap() = default;
  explicit TEditorKeyMap(LoadTag) {}
  // A count outside 0 .. 256 reads as none.
  void Load(TStream& S) override;
  void Store(TStream& S) override;
};

// The key map loaded from the dialogs resource while it is empty.
void EnsureEditorKeyMap();

// Every editor view made is alive until its Done; each gets a new Serial.
void NoteEditorAlive(TEditor& E, bool Alive);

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
