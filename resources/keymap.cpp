// The editor's key map in its source form: a layout of type TEditorKeyMap
// whose fields are bind lines, one per binding in order:
//   bind <command> <key> <key> <sequence> <sequence> [<name>]
// A key is a name of the key table with modifiers before it
// (Ctrl+Shift+Left, Alt+X, F2), "-" for none; a sequence is Ctrl+<letter>
// or Ctrl+<letter>,<key> (the key's scan code follows the letter), "-"
// for none; the name (at most 20 characters) makes the command usable in
// macros.
#include <string>

#include "core/registry.h"
#include "editor/keymap.h"
#include "platform/keycodes.h"
#include "resources/compiler.h"
#include "resources/keymap.h"

namespace qor::res {
namespace {

bool KeyByName(std::string_view Name, os::PcKey& Key) {
  for (std::size_t i = 1; i < static_cast<std::size_t>(os::PcKey::Count); ++i)
    if (Name == os::kPcKeys[i].Name) {
      Key = static_cast<os::PcKey>(i);
      return true;
    }
  return false;
}

// "Ctrl+Shift+Left" as its key and modifiers.
bool ParseKey(std::string_view S, os::PcKey& Key, uint8_t& Mods) {
  Mods = 0;
  for (std::size_t plus; (plus = S.find('+')) != std::string_view::npos && plus + 1 < S.size();) {
    const std::string_view mod = S.substr(0, plus);
    if (mod == "Shift") Mods |= os::kModShift;
    else if (mod == "Ctrl") Mods |= os::kModCtrl;
    else if (mod == "Alt") Mods |= os::kModAlt;
    else return false;
    S.remove_prefix(plus + 1);
  }
  return KeyByName(S, Key);
}

bool ParseKeyCode(std::string_view S, uint32_t& Code) {
  Code = 0;
  if (S == "-") return true;
  os::PcKey key;
  uint8_t mods;
  if (!ParseKey(S, key, mods)) return false;
  Code = os::KeyCodeOf(key, mods);
  return true;
}

bool ParseSequence(std::string_view S, uint8_t (&Seq)[2]) {
  Seq[0] = Seq[1] = 0;
  if (S == "-") return true;
  const std::size_t comma = S.find(',');
  os::PcKey key;
  uint8_t mods;
  if (!ParseKey(S.substr(0, comma), key, mods) || mods != os::kModCtrl) return false;
  const uint32_t code = os::KeyCodeOf(key, mods);
  const uint8_t letter = static_cast<uint8_t>(code);
  if (letter < 1 || letter > 26) return false;
  Seq[0] = letter;
  if (comma == std::string_view::npos) return true;
  if (!ParseKey(S.substr(comma + 1), key, mods) || mods != 0) return false;
  Seq[1] = static_cast<uint8_t>(os::KeyCodeOf(key) >> 8);
  return Seq[1] != 0;
}

}  // namespace

bool IsKeyMapLayout(const TLayout& L) { return L.Dialog.Type == "TEditorKeyMap"; }

TBaseObject* BuildKeyMap(TLayout& L, bool First, TDiagnostics& Diag) {
  static TStreamRec keyMap = StreamRec<TEditorKeyMap>();
  RegisterType(keyMap);
  if (!First) return Diag.Failed() ? nullptr : new TEditorKeyMap;
  TEditorKeyTable table;
  bool ok = true;
  if (!L.Controls.empty() || !L.Record.empty() || !L.Dialog.Menu.empty()) {
    Diag.Error(L.File, L.Dialog.Line, "a key map has bind lines only");
    ok = false;
  }
  for (const TField& f : L.Dialog.Fields) {
    auto fail = [&](std::string_view Message) {
      Diag.Error(L.File, f.Line, Message);
      ok = false;
    };
    if (f.Name != "bind") {
      fail("TEditorKeyMap has no field " + f.Name);
      continue;
    }
    if (f.Values.size() < 5 || f.Values.size() > 6) {
      fail("expected: bind <command> <key> <key> <sequence> <sequence> [<name>]");
      continue;
    }
    if (table.Count >= kEditorKeyBindings) {
      fail("more than " + std::to_string(kEditorKeyBindings) + " bindings");
      continue;
    }
    TEditorKeyBinding b{};
    int64_t cmd = 0;
    if (!ParseNumber(f.Values[0], cmd) || cmd < 1 || cmd > 0xFFFF) {
      fail("not a command: " + f.Values[0]);
      continue;
    }
    b.Command = static_cast<uint32_t>(cmd);
    if (!ParseKeyCode(f.Values[1], b.Key1) || !ParseKeyCode(f.Values[2], b.Key2)) {
      fail("not a key of the key table: " + (ParseKeyCode(f.Values[1], b.Key1) ? f.Values[2] : f.Values[1]));
      continue;
    }
    if (!ParseSequence(f.Values[3], b.Seq1) || !ParseSequence(f.Values[4], b.Seq2)) {
      fail("not a sequence Ctrl+<letter>[,<key>]: " + (ParseSequence(f.Values[3], b.Seq1) ? f.Values[4] : f.Values[3]));
      continue;
    }
    if (f.Values.size() == 6) {
      if (f.Values[5].size() > 20) {
        fail("a name of more than 20 characters: " + f.Values[5]);
        continue;
      }
      b.Name = f.Values[5];
    }
    table.Bindings[static_cast<std::size_t>(table.Count++)] = b;
  }
  if (!ok) return nullptr;
  EditorKeyMap = table;
  return new TEditorKeyMap;
}

}  // namespace qor::res
