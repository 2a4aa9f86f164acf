// The extended input line: what it does apart from the short one. Its
// long text and record slot, the completion on its first 255 characters,
// the clipboard as a long text and from the internal clipboard, the keys it
// leaves to its owner, and its stream form.
#include <gtest/gtest.h>

#include <string>

#include "core/streams.h"
#include "ui/controls/inputline.h"
#include "ui/dialogs/dialogs.h"
#include "ui/screen/seams.h"
#include "ui/tests/dialogkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;
constexpr uint8_t C = os::kModCtrl, S = os::kModShift;

class ExtInputLines : public test::DialogTest {
 protected:
  TExtInputLine* Line(int32_t MaxLen, const std::string& Text) {
    D = new TDialog(TRect(0, 0, 40, 8), "Lines");
    Desk->Insert(D);
    auto* l = new TExtInputLine(TRect(2, 2, 22, 3), MaxLen);
    D->Insert(l);
    std::string text = Text;
    TLongStrSlot slot{&text};
    l->SetData(&slot);
    return l;
  }
  static std::string Record(TExtInputLine* L) {
    std::string out = "untouched";
    TLongStrSlot slot{&out};
    L->GetData(&slot);
    return out;
  }

  TDialog* D = nullptr;
};

TEST_F(ExtInputLines, TakesALongTextUpToMaxLen) {
  TExtInputLine* l = Line(1000, "");
  for (int i = 0; i < 1001; ++i) Key(l, 'a' | (KeyCodeOf(PcKey::A) & 0xFF00));
  EXPECT_EQ(l->Data, std::string(1000, 'a'));
  EXPECT_EQ(l->CurPos, 999);  // the cursor stays on the last character
  EXPECT_EQ(Record(l), std::string(1000, 'a'));
  EXPECT_EQ(l->DataSize(), sizeof(TLongStrSlot));
}

TEST_F(ExtInputLines, SetDataKeepsTheCursorAndSelectsNothing) {
  TExtInputLine* l = Line(100, "abcdef");
  Keys(l, {os::kbEnd, os::kbLeft});
  std::string text = "ghijklmn";
  TLongStrSlot slot{&text};
  l->SetData(&slot);
  EXPECT_EQ(l->Data, "ghijklmn");
  EXPECT_EQ(l->CurPos, 5);
  EXPECT_EQ(l->SelStart, l->SelEnd);
  // A text beyond MaxLen is cut; a slot without a string empties the line.
  text = std::string(150, 'x');
  l->SetData(&slot);
  EXPECT_EQ(l->Data.size(), 100u);
  TLongStrSlot none;
  l->SetData(&none);
  EXPECT_EQ(l->Data, "");
  EXPECT_EQ(l->CurPos, 0);
}

TEST_F(ExtInputLines, CompletionWorksOnTheFirst255CharactersAndGetDataCutsToMaxLen) {
  UiSeams.Completion.IsNameCompletionKey = [](const TEvent& E) { return E.Key.KeyCode == os::kbTab + 0x40000; };
  static std::string seen;
  UiSeams.Completion.CompleteFileName = [](std::string_view Text, int32_t& Word, int32_t& Cursor) {
    seen = Text;
    Word = 1;
    Cursor = 11;
    return String("0123456789" + std::string(Text.size() > 100 ? Text.substr(10) : std::string(190, 'r')));
  };
  // The completed head replaces the first 255 characters; the rest
  // follows it.
  TExtInputLine* l = Line(1000, std::string(1000, 'q'));
  Key(l, os::kbTab + 0x40000);
  EXPECT_EQ(seen.size(), 255u);
  EXPECT_EQ(l->Data, "0123456789" + std::string(990, 'q'));
  EXPECT_EQ(l->SelStart, 0);
  EXPECT_EQ(l->SelEnd, 10);
  EXPECT_EQ(Record(l).size(), 1000u);
  // A completion longer than MaxLen stays in the line; the record takes
  // MaxLen characters.
  l = Line(100, std::string(60, 'p'));
  Key(l, os::kbTab + 0x40000);
  EXPECT_EQ(l->Data.size(), 200u);
  EXPECT_EQ(Record(l), "0123456789" + std::string(90, 'r'));
}

TEST_F(ExtInputLines, CopiesALongTextAndPastesTheInternalClipboardsFirstLine) {
  TExtInputLine* l = Line(2000, std::string(600, 'c'));
  Key(l, os::kbCtrlIns);
  ASSERT_EQ(App->Clipboard.size(), 1u);
  EXPECT_EQ(App->Clipboard[0].size(), 600u);  // not cut to a short string

  // An empty clipboard pastes nothing.
  App->Clipboard.clear();
  Keys(l, {os::kbEnd, KeyCodeOf(PcKey::Insert, S)});
  EXPECT_EQ(l->Data.size(), 600u);

  // The paste reads the internal clipboard itself, after filling it.
  static int imports = 0;
  imports = 0;
  UiSeams.Panels.ImportClipboard = [] { ++imports; };
  App->Clipboard = {"first line"};
  Key(l, KeyCodeOf(PcKey::Insert, S));
  EXPECT_EQ(imports, 1);
  EXPECT_EQ(l->Data.substr(600), "first line");

  // A masked line copies nothing; its cut only deletes.
  App->Clipboard.clear();
  l->Options |= ofMasked;
  Keys(l, {KeyCodeOf(PcKey::Home, S), os::kbCtrlIns, KeyCodeOf(PcKey::Delete, S)});
  EXPECT_TRUE(App->Clipboard.empty());
  EXPECT_EQ(l->Data, "");
}

TEST_F(ExtInputLines, LeavesTheWordDeletionsToItsOwnerAndAlwaysTakesCtrlBAndY) {
  TExtInputLine* l = Line(100, "one two");
  Key(l, os::kbEnd);
  for (uint32_t code : {KeyCodeOf(PcKey::T, C) | 0x14, KeyCodeOf(PcKey::Backspace, C), os::kbCtrlDel})
    EXPECT_FALSE(Key(l, code)) << std::hex << code;
  EXPECT_EQ(l->Data, "one two");
  // 0x19 without a scan code clears, even while the character table runs.
  Framework.CharTableOpen = true;
  Key(l, 0x19);
  EXPECT_EQ(l->Data, "");
  Key(l, 0x19);  // and an empty line gets its undo copy back
  EXPECT_EQ(l->Data, "one two");
}

TEST_F(ExtInputLines, StoresItsLongTextAndIsLeftOutOfTheSavedDataMark) {
  Local<TExtInputLine> src(TRect(0, 0, 10, 1), 500);
  src.Data = std::string(300, 'z');
  src.CurPos = 299;
  Owned<TBaseObject> back = StoredAndLoaded(&src);
  auto* l = dynamic_cast<TExtInputLine*>(back.get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Data, src.Data);
  EXPECT_EQ(l->MaxLen, 500);
  EXPECT_EQ(l->CurPos, 299);
  EXPECT_EQ(l->GetKind(), kExtInputLineTypeNumber);
}

}  // namespace
}  // namespace qor
