// The editor's key map: up to 256 bindings, each a command with two keys,
// two Ctrl-letter sequences and a name for macros, searched in order. Its
// stream form is the count, then all 256 bindings as they lie in memory;
// the resource compiler writes it with the same type.
#pragma once

#include <array>
#include <cstdint>

#include "core/objects.h"
#include "core/streams.h"
#include "core/strtypes.h"

namespace qor {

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
  void Load(TStream& S) override {
    int32_t count = 0;
    S.Read(&count, sizeof count);
    S.Read(EditorKeyMap.Bindings.data(), sizeof(TEditorKeyBinding) * kEditorKeyBindings);
    EditorKeyMap.Count = S.Status == 0 && count >= 0 && count <= kEditorKeyBindings ? count : 0;
  }
  void Store(TStream& S) override {
    S.Write(&EditorKeyMap.Count, sizeof EditorKeyMap.Count);
    S.Write(EditorKeyMap.Bindings.data(), sizeof(TEditorKeyBinding) * kEditorKeyBindings);
  }
};

}  // namespace qor
