// The fixture of the dialog and control tests: the desktop of DeskTest,
// keys and commands handed to a view as the drivers would give them, modal
// runs of a dialog on a key script, and a record of the message boxes.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/boxhooks.h"
#include "core/objects.h"
#include "core/seams.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/tests/deskkit.h"
#include "ui/views/commands.h"

namespace qor::test {

// A key of the script: the PC key and its modifiers.
struct ScriptKey {
  os::PcKey Key;
  uint8_t Mods = 0;
};

class DialogTest : public DeskTest {
 public:
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }

 protected:
  void SetUp() override {
    DeskTest::SetUp();
    Boxes().clear();
    // A box shows "text|params|options" and answers its default button.
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
      std::string line(Text);
      for (const FmtArg& p : Params) line += "|" + std::to_string(p.number());
      Boxes().push_back(line + "|" + std::to_string(Options));
      return DefaultBoxAnswer(Options);
    };
  }

  // A key event from the keyboard (source 1) with the driver's code.
  static TEvent KeyEvent(uint32_t Code, uint8_t Double = 0) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = Code;
    e.Key.Double = Double;
    e.Source = 1;
    return e;
  }
  // Code handed to V; whether V (or what it passed it to) used it up.
  static bool Key(TView* V, uint32_t Code, uint8_t Double = 0) {
    TEvent e = KeyEvent(Code, Double);
    V->HandleEvent(e);
    return e.What == evNothing;
  }
  static void Keys(TView* V, std::initializer_list<uint32_t> Codes) {
    for (uint32_t c : Codes) Key(V, c);
  }
  // The characters of Text typed one by one.
  static void Type(TView* V, std::string_view Text) {
    for (char c : Text) {
      bool shifted = false;
      const os::PcKey k = os::KeyOfChar(static_cast<uint8_t>(c), shifted);
      Key(V, os::KeyCodeOf(k, shifted ? os::kModShift : 0));
    }
  }
  // P stored and read back as the stream's reader reads it.
  static Owned<TBaseObject> StoredAndLoaded(TBaseObject* P) {
    Local<TMemoryStream> m;
    m.Put(P);
    m.Seek(0);
    return Owned<TBaseObject>(m.Get());
  }
  static bool Command(TView* V, uint32_t Command, void* Info = nullptr) {
    return Message(V, evCommand, Command, Info) != nullptr;
  }

  // Script keys from now on, 10 ms apart.
  void Script(const std::vector<ScriptKey>& Keys) {
    int64_t at = Con.Now();
    for (const ScriptKey& k : Keys) Con.Key(at += 10, k.Key, k.Mods);
  }
  // Runs D modally on the desktop with the script; what ended it.
  uint32_t Run(TView* D, const std::vector<ScriptKey>& Keys) {
    Script(Keys);
    const uint32_t r = Desk->ExecView(D);
    App->ClearQueue();
    return r;
  }
};

}  // namespace qor::test
