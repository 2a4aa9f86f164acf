// The hex viewer's keys: typing bytes, taking them back, bookmarks, the
// block, the modes, and moving through a file larger than the 64 KB
// window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/collect.h"
#include "platform/keycodes.h"
#include "viewers/hex/hexviewer.h"
#include "viewers/tests/hexkit.h"

namespace qor {
namespace {

using os::PcKey;
using test::HexTest;
using V = std::vector<std::string>;

class HexKeys : public HexTest {
 protected:
  // A viewer in edit mode on "0123456789ABCDEF..." of N bytes.
  Owned<THexViewer> Editing(int32_t N = 64, int32_t Mode = hmHex) {
    std::string bytes;
    for (int32_t i = 0; i < N; ++i) bytes += "0123456789ABCDEF"[i % 16];
    Owned<THexViewer> v(Viewer(File("K.BIN", bytes), 80, 20, Mode));
    Key(*v, PcKey::F3);
    EXPECT_TRUE(v->EditMode);
    return v;
  }
};

TEST_F(HexKeys, TypingHexDigits) {
  auto v = Editing();
  Key(*v, PcKey::D4);
  EXPECT_EQ(v->Buffer[0], 0x40);
  EXPECT_EQ(v->LowNibble, 1) << "the cursor waits on the second digit";
  EXPECT_EQ(v->CursorFilePos(), 0);
  Key(*v, PcKey::D1);
  EXPECT_EQ(v->Buffer[0], 0x41);
  EXPECT_EQ(v->LowNibble, 0);
  EXPECT_EQ(v->CursorFilePos(), 1);
  EXPECT_EQ(PatchList(*v), (V{"0:48>65"}));
  // A letter that is no digit does nothing in the digits.
  Key(*v, PcKey::G);
  EXPECT_EQ(v->Buffer[1], '1');
  // In the characters the character itself.
  Key(*v, PcKey::Tab);
  Key(*v, PcKey::Z, os::kModShift);
  EXPECT_EQ(v->Buffer[1], 'Z');
  EXPECT_EQ(v->CursorFilePos(), 2);
}

TEST_F(HexKeys, BackspaceTakesAChangeBack) {
  auto v = Editing();
  Key(*v, PcKey::D4);
  Key(*v, PcKey::D1);
  Key(*v, PcKey::Backspace);
  EXPECT_EQ(v->Buffer[0], '0');
  EXPECT_EQ(v->Patches->Count, 0);
  EXPECT_EQ(v->CursorFilePos(), 0);
  // Without a patch only the cursor moves.
  Key(*v, PcKey::Right);
  Key(*v, PcKey::Right);
  Key(*v, PcKey::Backspace);
  EXPECT_EQ(v->CursorFilePos(), 1);
  EXPECT_EQ(v->Buffer[1], '1');
  // Alt+Backspace: the cursor's own byte, then left; Ctrl+Backspace, then right.
  Key(*v, PcKey::D7);
  Key(*v, PcKey::D7);
  Key(*v, PcKey::Left);
  Key(*v, PcKey::Backspace, os::kModAlt);
  EXPECT_EQ(v->Buffer[1], '1');
  EXPECT_EQ(v->CursorFilePos(), 0);
  // Without edit mode typing changes nothing.
  Key(*v, PcKey::F3);
  Key(*v, PcKey::D9);
  EXPECT_EQ(v->Buffer[0], '0');
}

TEST_F(HexKeys, BookmarksAndTheBlock) {
  auto v = Editing();
  Key(*v, PcKey::Right);
  Key(*v, PcKey::D3, os::kModAlt);
  EXPECT_EQ(v->Marks[3], 1);
  Key(*v, PcKey::D3, os::kModAlt);
  EXPECT_EQ(v->Marks[3], -1) << "the second press clears it";
  Key(*v, PcKey::D3, os::kModAlt);
  Key(*v, PcKey::End);
  Key(*v, PcKey::D3, os::kModCtrl);
  EXPECT_EQ(v->CursorFilePos(), 1);
  // Ins: start, fix, remove.
  Key(*v, PcKey::Insert);
  EXPECT_EQ(v->BlockState, 1);
  Key(*v, PcKey::Right);
  Key(*v, PcKey::Right);
  v->Draw();
  EXPECT_EQ(v->BlockStart, 1);
  EXPECT_EQ(v->BlockEnd, 4);
  Key(*v, PcKey::Insert);
  Key(*v, PcKey::Right);
  v->Draw();
  EXPECT_EQ(v->BlockEnd, 4) << "a fixed block stays";
  Key(*v, PcKey::LBracket, os::kModCtrl);
  EXPECT_EQ(v->CursorFilePos(), 1);
  Key(*v, PcKey::Insert);
  EXPECT_EQ(v->BlockState, 0);
  EXPECT_EQ(v->BlockEnd, 0);
  Key(*v, PcKey::A, os::kModAlt);
  EXPECT_EQ(v->BlockEnd, v->FileSize);
}

TEST_F(HexKeys, ModesAndSettings) {
  auto v = Editing();
  Key(*v, PcKey::F4);
  EXPECT_EQ(v->Mode, hmAsm);
  Key(*v, PcKey::F2);
  EXPECT_EQ(v->DisasmBits, 32);
  Key(*v, PcKey::F2);
  Key(*v, PcKey::F2);
  EXPECT_EQ(v->DisasmBits, 16);
  Key(*v, PcKey::Enter);
  EXPECT_EQ(v->Mode, hmHex);
  Key(*v, PcKey::F6);
  EXPECT_EQ(v->CharMap[10], 250);
  EXPECT_EQ(v->CharMap[200], 250);
  Key(*v, PcKey::F4);
  Key(*v, PcKey::F4);
  EXPECT_EQ(v->Mode, hmTxt);
  // Keys mode Txt has no use for are left to the window.
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = os::kbTab;
  v->HandleEvent(e);
  EXPECT_EQ(e.What, evKeyDown);
}

TEST_F(HexKeys, PageUpInAsmNearTheStart) {
  auto v = Editing(4000, hmAsm);
  const int32_t top = v->TopOffset;
  Key(*v, PcKey::PgUp);
  EXPECT_EQ(v->TopOffset, top) << "at the start nothing moves";
  for (int i = 0; i < 3; ++i) Key(*v, PcKey::Right, os::kModCtrl);
  EXPECT_EQ(v->TopOffset, 3);
  Key(*v, PcKey::PgUp);
  EXPECT_EQ(v->TopOffset, 0) << "at most the bytes before the top";
}

TEST_F(HexKeys, CtrlPgDnShowsTheEnd) {
  auto v = Editing(100);
  Key(*v, PcKey::PgDn, os::kModCtrl);
  EXPECT_EQ(v->TopOffset, 0) << "100 bytes fit on the screen";
  auto w = Editing(1000);
  Key(*w, PcKey::PgDn, os::kModCtrl);
  EXPECT_EQ(w->TopOffset, 1000 - 16 * 20);
  Key(*w, PcKey::End, os::kModCtrl);
  Key(*w, PcKey::End);
  EXPECT_EQ(w->CursorFilePos(), 999);
}

// Through a file of 200 KB and back, page by page and line by line: the
// byte under the cursor is always the file's byte there.
TEST_F(HexKeys, MovingThroughTheWindowKeepsBytesAndPositions) {
  std::string bytes(200000, '\0');
  uint32_t seed = 7;
  for (char& c : bytes) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 24);
  }
  Owned<THexViewer> v(Viewer(File("BIG.BIN", bytes)));
  auto check = [&](const char* What) {
    const int64_t p = v->CursorFilePos();
    ASSERT_GE(p, 0) << What;
    ASSERT_LT(p, v->FileSize) << What;
    ASSERT_EQ(v->Buffer[static_cast<std::size_t>(p - v->BufFilePos)], static_cast<uint8_t>(bytes[static_cast<std::size_t>(p)]))
        << What << " at " << p;
  };
  int64_t last = -1;
  for (int i = 0; i < 800 && v->CursorFilePos() != last; ++i) {
    last = v->CursorFilePos();
    Key(*v, PcKey::PgDn);
    check("PgDn");
  }
  Key(*v, PcKey::End, os::kModCtrl);
  Key(*v, PcKey::End);
  EXPECT_EQ(v->CursorFilePos(), 199999);
  for (int i = 0; i < 100; ++i) {
    Key(*v, PcKey::Up);
    check("Up");
  }
  for (int i = 0; i < 1000 && v->BufFilePos + v->TopOffset > 0; ++i) {
    Key(*v, PcKey::PgUp);
    check("PgUp");
  }
  EXPECT_EQ(v->BufFilePos + v->TopOffset, 0);
  for (int i = 0; i < 5000; ++i) Key(*v, PcKey::Down);
  check("Down");
  EXPECT_GT(v->BufFilePos, 0) << "the window moved";
  v->SetPosition(150000, false);
  EXPECT_EQ(v->CursorFilePos(), 150000);
  check("SetPosition");
  // In mode Txt the lines step back from the top without leaving the file.
  v->Mode = hmTxt;
  v->Relayout();
  for (int i = 0; i < 50; ++i) Key(*v, PcKey::Up);
  for (int i = 0; i < 50; ++i) Key(*v, PcKey::PgUp);
  EXPECT_GE(v->BufFilePos + v->TopOffset, 0);
  Key(*v, PcKey::PgDn, os::kModCtrl);
  EXPECT_EQ(v->BufFilePos + v->Rows[static_cast<std::size_t>(v->LastRow)].Offset +
                v->Rows[static_cast<std::size_t>(v->LastRow)].Count,
            200000);
}

// A sparse file of 5 GiB: to its last byte, a byte typed there and saved.
TEST_F(HexKeys, AFileBeyondFourGigabytes) {
  const int64_t size = int64_t{5} << 30;
  const std::string name = File("HUGE.BIN", "");
  std::filesystem::resize_file(Dir + "/HUGE.BIN", static_cast<std::uintmax_t>(size));
  Owned<THexViewer> v(Viewer(name));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->FileSize, size);
  Key(*v, PcKey::PgDn, os::kModCtrl);
  Key(*v, PcKey::End, os::kModCtrl);
  Key(*v, PcKey::End);
  EXPECT_EQ(v->CursorFilePos(), size - 1);
  Key(*v, PcKey::F3);
  Key(*v, PcKey::D4);
  Key(*v, PcKey::D1);
  EXPECT_EQ(PatchList(*v), (V{std::to_string(size - 1) + ":0>65"}));
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmHexSave;
  v->HandleEvent(e);
  EXPECT_EQ(v->Patches->Count, 0);
  std::ifstream in(Dir + "/HUGE.BIN", std::ios::binary);
  in.seekg(size - 1);
  EXPECT_EQ(in.get(), 0x41);
  // Going to a position past 4 GiB and back to the start.
  v->SetPosition(size / 2 + 3, false);
  EXPECT_EQ(v->CursorFilePos(), size / 2 + 3);
  Key(*v, PcKey::PgUp, os::kModCtrl);
  EXPECT_EQ(v->CursorFilePos(), 0);
  std::filesystem::remove(Dir + "/HUGE.BIN");
}

}  // namespace
}  // namespace qor
