// The hex viewer tests' fixture: files in drive T, viewers on them without
// a window, and a record of the message boxes they show.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/collect.h"
#include "core/objects.h"
#include "core/registry.h"
#include "core/seams.h"
#include "platform/keycodes.h"
#include "testkit/testkit.h"
#include "ui/registry.h"
#include "ui/views/commands.h"
#include "viewers/hex/hexviewer.h"

namespace qor::test {

// Each test starts with a fresh temp directory mapped as drive T, the core, UI and hex viewer
// types registered, and the message box seam replaced by a recorder. Key and Command hand events
// straight to a viewer's HandleEvent, with no event loop between. Tests then compare the viewer's
// fields, its pending patches, the recorded boxes and the bytes on the host disk.
class HexTest : public testing::Test {
 protected:
  void SetUp() override {
    Dir = MakeTempDir("hex");
    MapDrive('T', Dir);
    InitXlatTables();
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterHexViewerTypes();
    // Both are function statics that outlive a test, so the last test's boxes and answer would
    // leak into this one.
    Boxes().clear();
    Answer() = 0;
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
      std::string line(Text);
      // Text "Bad" with parameters "T:\A" and 5 and options 1 is recorded as "Bad|T:\A|5|1".
      for (const FmtArg& p : Params)
        line += "|" + (p.kind() == FmtArg::Kind::Text ? std::string(p.text()) : std::to_string(p.number()));
      Boxes().push_back(line + "|" + std::to_string(Options));
      // A nonzero answer is not used up: it serves each later box until a test changes it.
      return static_cast<int32_t>(Answer() ? Answer() : static_cast<uint32_t>(DefaultBoxAnswer(Options)));
    };
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  // The answer of the next boxes (0: their default button).
  static uint32_t& Answer() {
    static uint32_t a = 0;
    return a;
  }
  // A file of T with Bytes; its program name.
  std::string File(const std::string& Name, std::string_view Bytes) {
    WriteHostFile(Dir + "/" + Name, Bytes);
    return "T:\\" + Name;
  }
  // Reads the disk, so changes still pending in a viewer don't show here.
  std::string Host(const std::string& Name) { return ReadHostFile(Dir + "/" + Name); }
  static THexViewer* Viewer(const std::string& Name, int32_t Width = 80, int32_t Height = 20,
                            int32_t Mode = hmHex) {
    // The tests put the returned pointer into an Owned.
    return THexViewer::New(TRect(0, 0, Width, Height), Mode, Name);
  }
  static void Key(THexViewer& V, os::PcKey K, uint8_t Mods = 0) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = os::KeyCodeOf(K, Mods);
    // The event is local, so a test that asks whether a key was consumed must build its own.
    V.HandleEvent(e);
  }
  static void Command(THexViewer& V, uint32_t Cmd, int64_t Info = 0) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = Cmd;
    e.Message.InfoLong = Info;
    V.HandleEvent(e);
  }
  // The pending patches as "pos:old>new".
  static std::vector<std::string> PatchList(THexViewer& V) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < V.Patches->Count; ++i) {
      const TBytePatch* p = V.Patches->PatchAt(i);
      // Bytes are in decimal: 41h typed over '0' at position 0 gives "0:48>65".
      out.push_back(std::to_string(p->Pos) + ":" + std::to_string(p->OldByte) + ">" + std::to_string(p->NewByte));
    }
    return out;
  }

  std::string Dir;
};

}  // namespace qor::test
