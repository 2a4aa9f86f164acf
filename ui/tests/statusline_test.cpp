// The status line: the item set of the shift keys held, clicks that send a
// command or press a key, typed keys and letters, the hint, the modal
// view's help context, and its stream form.
#include <gtest/gtest.h>

#include <string>

#include "core/cmdset.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/status/statusline.h"
#include "ui/tests/menukit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::PcKey;
using test::MenuTest;

class StatusLines : public MenuTest {
 protected:
  TStatusLine* Line(TStatusDef* Defs) {
    auto* line = Put(new TStatusLine(TRect(0, 24, 80, 25), Defs));
    Framework.StatusLine = line;
    return line;
  }
  std::string Row(int N = 40) { return Glyphs(0, 24, N); }
};

TEST_F(StatusLines, TheShiftKeysHeldChooseTheItems) {
  TStatusLine* line = Line(NewStatusDef(
      0, 0xFFFF,
      NewStatusKey(":~S~hift ", os::kbF1, 900,
                   NewStatusKey("+~C~trl ", os::kbF1, 901,
                                NewStatusKey("-~A~lt ", os::kbF1, 902,
                                             NewStatusKey("!~3~ ", os::kbF1, 903,
                                                          NewStatusKey("^~C~A ", os::kbF1, 904,
                                                                       NewStatusKey("#~S~A ", os::kbF1, 905,
                                                                                    NewStatusKey("%~S~C ", os::kbF1, 906,
                                                                                                 NewStatusKey("~P~lain ", os::kbF1, 907, nullptr)))))))),
      nullptr));
  struct Case {
    uint8_t Shift;
    const char* Shown;
  };
  const Case cases[] = {
      {0, "Plain "},
      {kbRightShift, "Shift "},
      {kbLeftShift, "Shift "},
      {kbLeftShift | kbRightShift, "Shift "},  // both Shift keys are one
      {kbCtrlShift, "Ctrl "},
      {kbAltShift, "Alt "},
      {kbCtrlShift | kbAltShift, "CA "},
      {kbRightShift | kbAltShift, "SA "},
      {kbLeftShift | kbCtrlShift, "SC "},
      {kbRightShift | kbCtrlShift | kbAltShift, "3 "},
      {kbCapsState, "Plain "},  // a lock light is no shift key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    ShiftState = c.Shift;
    line->Update();
    const std::string shown = c.Shown;
    EXPECT_EQ(Row(static_cast<int>(shown.size()) + 1), shown + " ");
  }
  // Where the shift state only echoes the last key, the plain set stays.
  Con.LiveShift = false;
  ShiftState = kbCtrlShift;
  line->Update();
  EXPECT_EQ(Row(7), "Plain  ");
}

TEST_F(StatusLines, AClickSendsTheCommandOrPressesTheKey) {
  CmdSetExclude(Framework.CommandSet, 501);
  TStatusLine* line = Line(NewStatusDef(
      0, 0xFFFF,
      NewStatusKey("~F2~ Save ", os::kbF2, kStatusKeyItem,
                   NewStatusKey("~F3~ View ", kStatusIndirectKey, os::KeyCodeOf(PcKey::F3, os::kModShift),
                                NewStatusKey("~F4~ Edit ", os::kbF4, 500, NewStatusKey("~F5~ Off ", os::kbF5, 501, nullptr)))),
      nullptr));
  EXPECT_EQ(Row(31), "F2 Save F3 View F4 Edit F5 Off ");
  EXPECT_EQ(Con.AttrAt(27, 24), 3);  // the disabled item in its colour
  struct Case {
    int X;
    uint32_t What;
    uint32_t Code;  // key code or command
    uint8_t ShiftByte;
  };
  const Case cases[] = {
      {3, evKeyDown, 0x3C00, 0},     // a key item presses its key: F2
      {10, evKeyDown, os::KeyCodeOf(PcKey::F3, os::kModShift), 3},  // an indirect one the key in its command
      {20, evCommand, 500, 0},       // any other its command
      {27, evNothing, 0, 0},         // but a disabled one nothing
      {50, evNothing, 0, 0},         // beyond the items
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.X);
    ClickAt(c.X, 24);
    TEvent press = NextPress();
    App->HandleEvent(press);
    EXPECT_EQ(press.What, evNothing);
    TEvent e;
    App->GetEvent(e);
    ASSERT_EQ(e.What, c.What);
    if (c.What == evKeyDown) {
      EXPECT_EQ(e.Key.KeyCode, c.Code);
      EXPECT_EQ(e.Key.ShiftByte, c.ShiftByte);
    } else if (c.What == evCommand) {
      EXPECT_EQ(e.Message.Command, c.Code);
      EXPECT_EQ(e.Message.InfoPtr, nullptr);
    }
  }
  (void)line;
}

TEST_F(StatusLines, KeysAndLettersBecomeEnabledCommandsOnly) {
  CmdSetExclude(Framework.CommandSet, 501);
  CmdSetExclude(Framework.CommandSet, 503);
  TStatusLine* line = Line(NewStatusDef(
      0, 0xFFFF,
      NewStatusKey("~F2~ Save ", os::kbF2, kStatusKeyItem,
                   NewStatusKey("~F4~ Edit ", os::kbF4, 500,
                                NewStatusKey("~F5~ Off ", os::kbF5, 501,
                                             NewStatusKey("E~x~it ", kStatusLetterItem, 502,
                                                          NewStatusKey("~Q~uit ", kStatusLetterItem, 503,
                                                                       NewStatusKey(":Shifted ", os::kbF6, 504, nullptr)))))),
      nullptr));
  struct Case {
    PcKey Key;
    uint8_t Mods;
    uint32_t Command;  // 0: the key stays
  };
  const Case cases[] = {
      {PcKey::F4, 0, 500},
      {PcKey::F5, 0, 0},  // disabled
      {PcKey::F2, 0, 0},  // a key item is for the mouse
      {PcKey::X, 0, 502},
      {PcKey::X, os::kModShift, 502},  // the letter without regard to case
      {PcKey::Q, 0, 0},                // a disabled letter item sends nothing
      {PcKey::F6, 0, 504},             // every item counts, whatever its shift set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Key));
    TEvent e;
    e.What = evKeyDown;
    const os::KeyPacket k = os::MakeKeyPacket(c.Key, c.Mods);
    e.Key.KeyCode = os::ComposeKeyCode(k.Char, k.Scan, static_cast<uint8_t>(k.Shift));
    line->HandleEvent(e);
    if (c.Command) {
      EXPECT_EQ(e.What, evCommand);
      EXPECT_EQ(e.Message.Command, c.Command);
    } else {
      EXPECT_EQ(e.What, evKeyDown);
    }
  }
}

TEST_F(StatusLines, TheHintIsCutAndTheModalViewChoosesTheItems) {
  TStatusLine* line = Line(NewStatusDef(
      0, 99, NewStatusKey("~A~ One", os::kbF1, 900, nullptr),
      NewStatusDef(100, 199, NewStatusKey("~B~ Two", os::kbF1, 901, nullptr),
                   NewStatusDef(hcPagedDialog, hcPagedDialog, NewStatusKey("~P~aged", os::kbF1, 902, nullptr), nullptr))));
  Local<TView> first(TRect(0, 0, 1, 1)), second(TRect(0, 0, 1, 1)), credits(TRect(0, 0, 1, 1));
  first.HelpCtx = 50;
  second.HelpCtx = 150;
  credits.HelpCtx = 48083;
  class Paged : public TView {
   public:
    using TView::TView;
    bool IsPagedDialog() override { return true; }
  };
  Local<Paged> paged(TRect(0, 0, 1, 1));
  Framework.TopView = &first;
  line->Update();
  EXPECT_EQ(Row(6), "A One ");
  Framework.TopView = &second;
  EXPECT_EQ(Row(6), "A One ");  // until the next Update
  line->Update();
  EXPECT_EQ(Row(6), "B Two ");
  Framework.TopView = &paged;
  line->Update();
  EXPECT_EQ(Row(6), "Paged ");
  // No items for the context: the hint of 48083 alone.
  Framework.TopView = &credits;
  line->Update();
  EXPECT_EQ(Row(7), "│ T952 ");
  // The hint text: 31 characters at most, ending one column before the edge.
  line->SetHintText("A hint text far longer than thirty-one characters");
  EXPECT_EQ(line->HintText.size(), 31u);
  line->Update();
  EXPECT_EQ(Glyphs(47, 24, 33), " A hint text far longer than thi ");
  Framework.TopView = nullptr;
}

TEST_F(StatusLines, StoredAndLoadedWithItsDefinitions) {
  auto* line = new TStatusLine(
      TRect(0, 24, 80, 25),
      NewStatusDef(0, 9, NewStatusKey("~F1~ Help ", os::kbF1, 9, NewStatusKey(":~F2~ Shifted", os::kbF2, 10, nullptr)),
                   NewStatusDef(10, 20, nullptr, nullptr)));
  line->HelpCtx = 5;
  Framework.StatusLine = line;
  Local<TMemoryStream> s;
  s.Put(line);
  FreeObject(line);
  EXPECT_EQ(Framework.StatusLine, nullptr);  // gone with the line
  s.Seek(0);
  auto* back = s.GetAs<TStatusLine>();
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->Items, nullptr);  // found for the stored help context
  EXPECT_EQ(PStrValue(back->Items->Text), "~F1~ Help ");
  EXPECT_EQ(back->Items->KeyCode, os::kbF1);
  EXPECT_EQ(PStrValue(back->Items->Next->Text), ":~F2~ Shifted");
  ASSERT_NE(back->Defs->Next, nullptr);
  EXPECT_EQ(back->Defs->Next->Min, 10);
  EXPECT_EQ(back->Defs->Next->Items, nullptr);
  FreeObject(back);
}

}  // namespace
}  // namespace qor
