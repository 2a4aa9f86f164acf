// The input line: its editing keys, the validator's refusals, the
// clipboard through the application, its drawing with arrows, selection
// and the length counter in its dialog's frame, its record, and lines of
// no length or one column and stored texts beyond their length.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include <string>
#include <vector>

#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/environ.h"
#include "ui/resources/resources.h"
#include "ui/controls/inputline.h"
#include "ui/controls/validators.h"
#include "ui/dialogs/dialogs.h"
#include "ui/screen/seams.h"
#include "ui/tests/dialogkit.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// A recording stand-in for fasm, first on PATH while it lives: it keeps
// its argument list and the source it got, answers nop at origin 0 or 1
// with 90 and anything else with an error line.
class FakeAssembler {
 public:
  FakeAssembler() : Dir_(test::MakeTempDir("fasm")) {
    test::WriteHostFile(Dir_ + "/fasm",
                        "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > '" + Dir_ + "/argv'\n"
                        "cat \"$3\" > '" + Dir_ + "/source'\n"
                        "if grep -q '^nop$' \"$3\" && ! grep -q '^org 0*[2-9A-F]' \"$3\"; then printf '\\220' > \"$4\"; exit 0; fi\n"
                        "echo 'flat assembler'; echo 'error: bad operand.'; exit 2\n");
    chmod((Dir_ + "/fasm").c_str(), 0700);
    for (const auto& [name, value] : os::Environment().List()) Env_.Set(name, value);
    Env_.Set("PATH", Dir_ + ":/usr/bin:/bin");
    os::SetEnvironment(&Env_);
  }
  ~FakeAssembler() { os::SetEnvironment(nullptr); }
  // No fasm anywhere on PATH.
  void Remove() {
    std::remove((Dir_ + "/fasm").c_str());
    Env_.Set("PATH", Dir_);
  }
  std::string Source() const { return test::ReadHostFile(Dir_ + "/source"); }
  std::string Argv() const { return test::ReadHostFile(Dir_ + "/argv"); }

 private:
  std::string Dir_;
  os::MapEnvironment Env_;
};

using os::KeyCodeOf;
using os::PcKey;
constexpr uint8_t C = os::kModCtrl, S = os::kModShift, A = os::kModAlt;

// Counts the line's broadcasts to its dialog.
class Listener : public TView {
 public:
  Listener() : TView(TRect(0, 0, 0, 0)) { EventMask |= evBroadcast; }
  void HandleEvent(TEvent& E) override {
    if (E.What != evBroadcast) return;
    if (E.Message.Command == cmLineMoved) ++Moved;
    if (E.Message.Command == cmLineChanged) ++Changed;
  }
  int Moved = 0, Changed = 0;
};

class InputLines : public test::DialogTest {
 protected:
  // A line of MaxLen in a dialog of its own, holding Text (all selected).
  TInputLine* Line(int32_t MaxLen, std::string_view Text, int32_t Width = 20) {
    D = new TDialog(TRect(0, 0, 40, 8), "Lines");
    Desk->Insert(D);
    auto* l = new TInputLine(TRect(2, 2, 2 + Width, 3), MaxLen);
    D->Insert(l);
    Set(l, Text);
    return l;
  }
  static void Set(TInputLine* L, std::string_view Text) {
    String rec = Text;
    L->SetData(&rec);
  }
  static std::string Text(const TInputLine* L) { return L->Data.str(); }
  static std::string Selected(const TInputLine* L) {
    return L->Data.str().substr(static_cast<std::size_t>(L->SelStart),
                                static_cast<std::size_t>(L->SelEnd - L->SelStart));
  }

  TDialog* D = nullptr;
};

TEST_F(InputLines, ShiftKeysExtendTheSelectionFromItsOtherEnd) {
  TInputLine* l = Line(40, "one two three");
  Keys(l, {os::kbHome, os::kbRight, os::kbRight, os::kbRight, os::kbRight});
  Keys(l, {KeyCodeOf(PcKey::Right, S), KeyCodeOf(PcKey::Right, S), KeyCodeOf(PcKey::Right, S)});
  EXPECT_EQ(Selected(l), "two");
  EXPECT_EQ(l->CurPos, 7);
  Key(l, KeyCodeOf(PcKey::End, S));
  EXPECT_EQ(Selected(l), "two three");
  Key(l, KeyCodeOf(PcKey::Home, S));  // from the far end back past the anchor
  EXPECT_EQ(Selected(l), "one ");
  EXPECT_EQ(l->CurPos, 0);
  Key(l, KeyCodeOf(PcKey::Right, C | S));
  EXPECT_EQ(l->CurPos, 4);
  EXPECT_EQ(l->SelStart, l->SelEnd);  // back at the anchor: nothing selected
  Key(l, os::kbRight);  // an unshifted key drops the selection
  EXPECT_EQ(l->SelStart, l->SelEnd);
}

TEST_F(InputLines, CtrlBackspaceDeletesOneRunPerKey) {
  TInputLine* l = Line(40, "cmd C:\\dir\\name");
  Key(l, os::kbEnd);
  std::vector<std::string> left;
  for (int i = 0; i < 9; ++i) {
    Key(l, KeyCodeOf(PcKey::Backspace, C));
    left.push_back(Text(l));
  }
  EXPECT_EQ(left, (std::vector<std::string>{"cmd C:\\dir\\", "cmd C:\\dir", "cmd C:\\", "cmd C:", "cmd C", "cmd ",
                                             "cmd", "", ""}));
  // Ctrl+T deletes to the right: a word, a blank run, one delimiter.
  Set(l, "ab  ,cd");
  for (const char* want : {"  ,cd", ",cd", "cd", ""}) {
    Key(l, KeyCodeOf(PcKey::T, C));
    EXPECT_EQ(Text(l), want);
  }
}

TEST_F(InputLines, CaseKeysChangeTheWordAtTheCursorOrWithShiftTheWholeText) {
  struct Case {
    PcKey Key;
    const char* Word;
    const char* Whole;
  };
  const Case cases[] = {
      {PcKey::LBracket, "foo BAR baz", "FOO BAR BAZ"},  {PcKey::RBracket, "foo bar baz", "foo bar baz"},
      {PcKey::Backslash, "foo Bar baz", "Foo Bar Baz"}, {PcKey::Quote, "foo BaR baz", "FOO BaR BAZ"},
      {PcKey::Semicolon, "foo rAb baz", "zab rAb oof"},
  };
  TInputLine* l = Line(40, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(os::KeyDef(c.Key).Name);
    Set(l, "foo bAr baz");
    l->CurPos = 5;
    Key(l, KeyCodeOf(c.Key, C));
    EXPECT_EQ(Text(l), c.Word);
    Set(l, "foo bAr baz");
    Key(l, KeyCodeOf(c.Key, C | S));
    EXPECT_EQ(Text(l), c.Whole);
  }
  // The random case keeps the letters.
  Set(l, "foo bAr baz");
  Key(l, KeyCodeOf(PcKey::Period, C | S));
  EXPECT_EQ(UpStr(l->Data), "FOO BAR BAZ");
  // Ctrl+keypad / toggles the character under the cursor and steps on.
  Set(l, "ab");
  Keys(l, {KeyCodeOf(PcKey::KpDivide, C), KeyCodeOf(PcKey::KpDivide, C), KeyCodeOf(PcKey::KpDivide, C)});
  EXPECT_EQ(Text(l), "AB");
}

TEST_F(InputLines, BlanksAndNulsAreSqueezedOrRemovedQuotesKept) {
  struct Case {
    uint32_t Code;
    std::string Before, After;
  };
  const Case cases[] = {
      {KeyCodeOf(PcKey::Kp5, C), "a  b  \"c  d\"", "a b \"c d\""},
      {KeyCodeOf(PcKey::Kp5, C | S), "a  b  \"c  d\"", "ab\"cd\""},
      {KeyCodeOf(PcKey::Kp5, C | A | S), "a  b 'c  d' \"e f\"", "ab'c  d'\"e f\""},
      {KeyCodeOf(PcKey::Backquote, C), std::string("a\0\0\0b\0", 6), std::string("a\0b\0", 4)},
      {KeyCodeOf(PcKey::Backquote, C | S), std::string("a\0\0b", 4), "ab"},
      {KeyCodeOf(PcKey::Backquote, C | A | S), std::string("\0'\0'", 4), std::string("'\0'", 3)},
  };
  TInputLine* l = Line(40, "");
  for (const Case& c : cases) {
    Set(l, c.Before);
    Key(l, os::kbEnd);
    Key(l, c.Code);
    EXPECT_EQ(Text(l), c.After) << std::hex << c.Code;
    EXPECT_LE(l->CurPos, static_cast<int32_t>(c.After.size()));
  }
}

TEST_F(InputLines, CtrlYEmptiesAndRefillsAndAltBackspaceUndoes) {
  TInputLine* l = Line(20, "abc");
  Key(l, KeyCodeOf(PcKey::Y, C));
  EXPECT_EQ(Text(l), "");
  Key(l, KeyCodeOf(PcKey::Y, C));
  EXPECT_EQ(Text(l), "abc");
  EXPECT_EQ(l->CurPos, 0);
  Type(l, "x");
  EXPECT_EQ(Text(l), "xabc");
  Key(l, KeyCodeOf(PcKey::Backspace, A));
  EXPECT_EQ(Text(l), "abc");
  Key(l, KeyCodeOf(PcKey::Backspace, A));  // the copy is used up
  EXPECT_EQ(Text(l), "abc");
}

TEST_F(InputLines, TypingInsertsOverwritesAndReplacesTheSelection) {
  TInputLine* l = Line(20, "hello");
  Type(l, "J");  // all selected: replaced
  EXPECT_EQ(Text(l), "J");
  Set(l, "hello");
  Key(l, os::kbHome);
  Key(l, os::kbIns);
  Type(l, "JE");
  EXPECT_EQ(Text(l), "JEllo");
  Key(l, os::kbIns);
  Type(l, "x");
  EXPECT_EQ(Text(l), "JExllo");
  // Upper-case lines upper-case what is typed.
  l->Options |= ofUpperCase;
  Type(l, "q");
  EXPECT_EQ(Text(l), "JExQllo");
  // A character made with Alt held on the keypad is typed as it is.
  TEvent e = KeyEvent('q');
  e.Key.ShiftByte = kbAltShift;
  l->HandleEvent(e);
  EXPECT_EQ(Text(l), "JExQqllo");
}

TEST_F(InputLines, ARefusedKeyRestoresTextCursorAndSelection) {
  TInputLine* l = Line(10, "");
  l->SetValidator(new TRangeValidator(0, 100));
  int32_t v = 42;
  l->SetData(&v);
  ASSERT_EQ(Selected(l), "42");
  Type(l, "-");
  EXPECT_EQ(Text(l), "42");
  EXPECT_EQ(Selected(l), "42");
  EXPECT_EQ(l->CurPos, 0);
  Key(l, os::kbEnd);
  Type(l, "1");  // 421 passes while typing and fails at the end
  EXPECT_EQ(Text(l), "421");
  EXPECT_FALSE(l->Valid(cmOK));
  EXPECT_TRUE(l->Valid(cmCancel));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Value not in the range %d to %d|0|100|1025"});
}

TEST_F(InputLines, AFullLineKeepsTheCursorOnItsLastCharacter) {
  TInputLine* l = Line(10, "");
  Type(l, "0123456789AB");
  EXPECT_EQ(Text(l), "0123456789");
  EXPECT_EQ(l->CurPos, 9);
  Key(l, os::kbHome);
  Key(l, os::kbEnd);
  EXPECT_EQ(l->CurPos, 9);
}

TEST_F(InputLines, TheClipboardGoesThroughTheApplicationButNeverFromAMaskedLine) {
  TInputLine* l = Line(20, "secret");
  Key(l, os::kbCtrlIns);
  EXPECT_EQ(App->Clipboard, std::vector<std::string>{"secret"});
  Keys(l, {os::kbHome, KeyCodeOf(PcKey::Right, S), KeyCodeOf(PcKey::Right, S)});
  Key(l, KeyCodeOf(PcKey::Delete, S));  // cut
  EXPECT_EQ(App->Clipboard, std::vector<std::string>{"se"});
  EXPECT_EQ(Text(l), "cret");
  App->Clipboard.clear();
  l->Options |= ofMasked;
  Set(l, "hidden");
  Key(l, os::kbCtrlIns);
  Key(l, KeyCodeOf(PcKey::Delete, S));
  EXPECT_TRUE(App->Clipboard.empty());
  EXPECT_EQ(Text(l), "");  // cut deletes without copying
  // The line draws a masked text as security characters.
  Type(l, "ab");
  EXPECT_EQ(Glyphs(3, 3, 3), "··" " ");
}

TEST_F(InputLines, PasteSelectsWhatCameUnlessTheEditorSaysOtherwise) {
  App->Clipboard = {"pasted"};
  TInputLine* l = Line(20, "ab");
  Keys(l, {os::kbHome, os::kbRight});
  Key(l, KeyCodeOf(PcKey::Insert, S));
  EXPECT_EQ(Text(l), "apastedb");
  EXPECT_EQ(Selected(l), "pasted");
  EXPECT_EQ(l->CurPos, 1);
  UiSettings.EditorOptionsE |= 0x20000;
  Set(l, "ab");  // all selected: replaced
  Key(l, KeyCodeOf(PcKey::Insert, S));
  EXPECT_EQ(Text(l), "pasted");
  EXPECT_EQ(l->CurPos, 6);
  EXPECT_EQ(l->SelStart, l->SelEnd);
}

TEST_F(InputLines, CtrlEnterTwiceInsertsTheDateOrWithShiftTheTime) {
  TInputLine* l = Line(40, "");
  Key(l, os::kbCtrlEnter);
  EXPECT_EQ(Text(l), "");
  Key(l, os::kbCtrlEnter, 1);
  EXPECT_EQ(Text(l), TrimView(CurrentDateOrTimeStr(false)));
  Set(l, "");
  Key(l, KeyCodeOf(PcKey::Enter, C | S), 1);
  EXPECT_EQ(Text(l), TrimView(CurrentDateOrTimeStr(true)));
}

TEST_F(InputLines, TellsItsDialogOfMovesAndChanges) {
  TInputLine* l = Line(20, "abc");
  auto* ear = new Listener;
  D->Insert(ear);
  Key(l, os::kbEnd);
  EXPECT_EQ(ear->Moved, 1);
  EXPECT_EQ(ear->Changed, 0);
  Type(l, "d");
  EXPECT_EQ(ear->Moved, 2);
  EXPECT_EQ(ear->Changed, 1);
  EXPECT_FALSE(Key(l, os::kbUp));  // left to the dialog
  EXPECT_FALSE(Key(l, os::kbTab));
  // Ctrl+A selects all and again nothing.
  Command(l, cmSelectAllToggle);
  EXPECT_EQ(Selected(l), "abcd");
  Command(l, cmSelectAllToggle);
  EXPECT_EQ(Selected(l), "");
}

TEST_F(InputLines, DrawsArrowsSelectionAndTheCounterInItsDialog) {
  TInputLine* l = Line(20, "abcdefghijkl", 8);
  // Six characters show between the margins; more follow on the right.
  EXPECT_EQ(Glyphs(2, 3, 8), " abcdef◄");
  EXPECT_EQ(Con.AttrAt(3, 3), Con.AttrAt(8, 3));  // all selected
  EXPECT_NE(Con.AttrAt(3, 3), Con.AttrAt(9, 3));
  EXPECT_EQ(PStrView(D->Info), "(~12 : 20~)");
  Key(l, os::kbEnd);
  EXPECT_EQ(Glyphs(2, 3, 8), "►hijkl  ");
  EXPECT_EQ(l->Cursor.X, 6);
  // Leaving, the line takes its counter out of the frame; a dialog with an
  // information text of its own keeps it.
  auto* other = new TInputLine(TRect(2, 4, 10, 5), 5);
  D->Insert(other);
  other->Select();
  EXPECT_EQ(PStrView(D->Info), "(~0 : 5~)");
  auto* own = new TDialog(TRect(0, 10, 30, 16), "Own");
  own->SetInfo("mine");
  Desk->Insert(own);
  auto* first = new TInputLine(TRect(1, 1, 10, 2), 5);
  own->Insert(first);
  own->Insert(new TInputLine(TRect(1, 2, 10, 3), 5));
  first->Select();
  EXPECT_EQ(PStrView(own->Info), "mine");
}

TEST_F(InputLines, LinesOfNoLengthOrOneColumnAndStoredTextsBeyondTheirLength) {
  TInputLine* none = Line(0, "");
  Type(none, "abc");
  Keys(none, {os::kbEnd, os::kbHome, os::kbLeft, KeyCodeOf(PcKey::Backspace, C), KeyCodeOf(PcKey::Insert, S)});
  EXPECT_EQ(Text(none), "");
  EXPECT_EQ(none->CurPos, 0);
  EXPECT_EQ(none->DataSize(), 1u);
  TInputLine* narrow = Line(20, "abc", 1);
  Type(narrow, "defghij");
  Key(narrow, os::kbEnd);
  narrow->DrawView();
  EXPECT_EQ(Text(narrow), "defghij");
  // A line made without area is not selectable but has its data.
  auto* hidden = new TInputLine(TRect(0, 0, 0, 0), 5);
  EXPECT_FALSE(hidden->Options & ofSelectable);
  EXPECT_EQ(hidden->DataSize(), 6u);
  FreeObject(hidden);

  // Stored forms: the length kept within 0..255, the text and the
  // positions within the length.
  struct Case {
    int32_t MaxLen;
    std::string Text;
    int32_t WantMax;
    std::string Want;
  };
  const Case cases[] = {{3, "abcdefgh", 3, "abc"}, {300, std::string(255, 'x'), 255, std::string(255, 'x')},
                        {-5, "ab", 0, ""}};
  for (const Case& c : cases) {
    Local<TInputLine> src(TRect(0, 0, 10, 1), 255);
    src.Data = c.Text;
    src.MaxLen = c.MaxLen;
    src.CurPos = src.SelEnd = 1000;
    Owned<TBaseObject> back = StoredAndLoaded(&src);
    auto* l = dynamic_cast<TInputLine*>(back.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->MaxLen, c.WantMax);
    EXPECT_EQ(Text(l), c.Want);
    EXPECT_EQ(l->CurPos, static_cast<int32_t>(c.Want.size()));
    EXPECT_LE(l->SelEnd, l->CurPos);
    // Its record holds no more than the length allows.
    std::string rec(static_cast<std::size_t>(l->DataSize()), '?');
    l->GetData(rec.data());
    EXPECT_EQ(rec[0], static_cast<char>(c.Want.size()));
  }
}

TEST_F(InputLines, TheMouseSetsTheCursorSelectsAndScrolls) {
  TInputLine* l = Line(40, "abcdefghijklmnop", 10);  // columns 2-11 of the dialog, row 3 of the screen
  Key(l, os::kbHome);
  Click(Con.Now() + 10, 6, 3);  // the fifth cell of text
  RunApp();
  EXPECT_EQ(l->CurPos, 3);
  EXPECT_EQ(l->SelStart, l->SelEnd);
  // Pressed at one place and released at another: the span between.
  Con.Mouse(Con.Now() + 10, 4, 3, os::kMouB1);
  Con.Mouse(Con.Now() + 20, 8, 3, os::kMouB1);
  Con.Mouse(Con.Now() + 30, 8, 3, 0);
  RunApp();
  EXPECT_EQ(Selected(l), "bcde");
  // A press on the right margin scrolls while more text follows.
  Click(Con.Now() + 10, 11, 3);
  RunApp();
  EXPECT_EQ(l->FirstPos, 1);
  // A double click selects all.
  Con.Mouse(Con.Now() + 10, 5, 3, os::kMouB1);
  Con.Mouse(Con.Now() + 20, 5, 3, 0);
  Con.Mouse(Con.Now() + 30, 5, 3, os::kMouB1);
  Con.Mouse(Con.Now() + 40, 5, 3, 0);
  RunApp();
  EXPECT_EQ(Selected(l), "abcdefghijklmnop");
}

TEST_F(InputLines, TheNeighboursComeThroughTheirSeams) {
  TInputLine* l = Line(40, "ab");
  Key(l, os::kbEnd);
  // Quick directories: the command inserts one; Alt+digit asks the desktop.
  UiSeams.Panels.GetQuickDir = [](int32_t N, String& Path) {
    Path = "C:\\Q" + std::to_string(N);
    return N == 3;
  };
  Command(l, cmQuickDirFirst + 3);
  EXPECT_EQ(Text(l), "abC:\\Q3");
  EXPECT_EQ(Selected(l), "C:\\Q3");
  Command(l, cmQuickDirFirst + 4);
  EXPECT_EQ(Text(l), "abC:\\Q3");
  // Alt+4 goes round through the desktop back to the focused line.
  Set(l, "");
  EXPECT_TRUE(Key(l, KeyCodeOf(PcKey::D4, A)));
  EXPECT_EQ(Text(l), "C:\\Q3");
  // The assembler: dialog 6 edits the instruction, the bytes come in, or
  // the error shows centred in a box of the application.
  static std::string asked;
  UiSeams.Resources.ExecResourceDialog = [](int32_t Index, void* Data, bool) {
    asked = std::to_string(Index);
    auto* rec = static_cast<TAssemblerRec*>(Data);
    rec->Text = asked == "6" ? "nop" : "";
    rec->Mode = 1;
    return uint32_t{cmOK};
  };
  FakeAssembler fasm;
  Set(l, "ab");
  Key(l, os::kbEnd);
  Key(l, os::kbLeft);
  Message(D, evCommand, cmAssemble, nullptr);  // the dialog hands it to its first line
  EXPECT_EQ(asked, "6");
  EXPECT_EQ(Text(l), "a\x90" "b");
  // The source names the mode and the origin (the cursor); the argument
  // list is the assembler's own, with the memory switch.
  EXPECT_EQ(fasm.Source(), "use32\norg 000000001h\nnop\n");
  const std::string argv = fasm.Argv();
  EXPECT_EQ(argv.substr(0, 6), "-m\n64\n");
  EXPECT_NE(argv.find(".asm\n"), std::string::npos);
  Key(l, os::kbEnd);
  Command(l, cmAssemble, l);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"\x03" "Bad operand.|1153"});
  // Without the assembler on PATH.
  fasm.Remove();
  Command(l, cmAssemble, l);
  EXPECT_EQ(Boxes().back(), "\x03" "Assembler not available.|1153");
  // Ctrl+B opens the character table, whose characters arrive as typed
  // keys while it is open.
  static int tables = 0;
  UiSeams.Tools.CharTableDialog = [] { ++tables; };
  Set(l, "");
  Key(l, KeyCodeOf(PcKey::B, C));
  EXPECT_EQ(tables, 1);
  Key(l, 0x02);
  EXPECT_EQ(tables, 2);  // without the table open: Ctrl+B again
  Framework.CharTableOpen = true;
  Key(l, 0x02);
  Key(l, 0x19);
  EXPECT_EQ(Text(l), "\x02\x19");
}

TEST_F(InputLines, TheProgramsAssemblerDialogTakesTheInstructionAndTheMode) {
  os::Environment().Set("QORDLG", QOR_RES_FILES);
  DoneResources();
  FakeAssembler fasm;
  TInputLine* l = Line(40, "");
  // The instruction, Tab to the code's buttons, Down to 32-bit, Enter.
  Script({{PcKey::N}, {PcKey::O}, {PcKey::P}, {PcKey::Tab}, {PcKey::Down}, {PcKey::Enter}});
  Command(l, cmAssemble, l);
  EXPECT_TRUE(Con.ScriptDone());
  EXPECT_EQ(Framework.AssemblerRec.Text, "nop");
  EXPECT_EQ(Framework.AssemblerRec.Mode, 1);
  EXPECT_EQ(fasm.Source().substr(0, 6), "use32\n");
  EXPECT_EQ(Text(l), "\x90");
}

TEST_F(InputLines, TheRecordIsTheTextOrTheValidatorsField) {
  TInputLine* l = Line(5, "");
  char rec[6] = {7, 'a', 'b', 'c', 'd', 'e'};  // a length beyond MaxLen is cut
  l->SetData(rec);
  EXPECT_EQ(Text(l), "abcde");
  char out[6];
  l->GetData(out);
  EXPECT_EQ(std::string(out, 6), std::string("\x05" "abcde", 6));
  EXPECT_FALSE(l->DataDiffers(out));
  out[3] = 'X';
  EXPECT_TRUE(l->DataDiffers(out));
  EXPECT_TRUE(l->DataDiffers(rec));  // a length beyond the line's differs
  l->SetValidator(new TRangeValidator(-100, 100));
  EXPECT_EQ(l->DataSize(), 4u);
  int32_t v = -42;
  l->SetData(&v);
  EXPECT_EQ(Text(l), "-42");
  Type(l, "7");
  l->GetData(&v);
  EXPECT_EQ(v, 7);
  l->Validator->Options &= ~voTransfer;
  EXPECT_EQ(l->DataSize(), 6u);
}

}  // namespace
}  // namespace qor
