// The editor's key map written from its bind lines and read back as the
// program reads it; faulty lines refused by file and line.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "editor/keymap.h"
#include "platform/keycodes.h"
#include "resources/tests/compiledkit.h"

namespace qor {
namespace {

// What the compiler needs besides a key map: both languages of texts, hints and strings, most of
// them empty.
const std::map<std::string, std::string> kBase = {
    {"texts/english.txt", "1\tOne\n"},
    {"texts/russian.txt", "1\tОдин\n"},
    {"hints/english.txt", ""},
    {"hints/russian.txt", ""},
    {"dialogs/english.strings", ""},
    {"dialogs/russian.strings", ""},
};

std::map<std::string, std::string> WithKeys(const std::string& Binds) {
  auto tree = kBase;
  tree["dialogs/keys.layout"] = "dialog 79 TEditorKeyMap\n" + Binds;
  return tree;
}

// Loading a key map fills the global EditorKeyMap, so each test has to hand it back empty.
class KeyMapSource : public test::CompiledTree {
 protected:
  void TearDown() override {
    EditorKeyMap = TEditorKeyTable();
    CompiledTree::TearDown();
  }
};

// A bind line gives the command, two keys, two sequences and a name, with "-" for an empty place.
// The three lines cover a full binding, one without a name and one with two sequences.
TEST_F(KeyMapSource, BindLinesBecomeTheTableTheProgramLoads) {
  Compile(WithKeys("  bind 12101 F2 - Ctrl+K,S - Save\n"
                   "  bind 12110 Ctrl+Shift+Left Alt+X - - # no name\n"
                   "  bind 13011 Ctrl+1 - Ctrl+Q,1 Ctrl+W GotoMark1\n"),
          {});
  // Emptied after compiling, so the three bindings counted below can only come from loading the
  // object.
  EditorKeyMap = TEditorKeyTable();
  Owned<TBaseObject> o(Dialog(79));
  ASSERT_NE(dynamic_cast<TEditorKeyMap*>(o.get()), nullptr);
  ASSERT_EQ(EditorKeyMap.Count, 3);
  // The bindings are packed: their fields are read by value.
  const TEditorKeyBinding& save = EditorKeyMap.Bindings[0];
  EXPECT_EQ(uint32_t{save.Command}, 12101u);
  EXPECT_EQ(uint32_t{save.Key1}, os::kbF2);
  EXPECT_EQ(uint32_t{save.Key2}, 0u);
  // A sequence is two bytes: the control character, K being the 11th letter, and then the scan
  // code of the second key, 0x1F for S.
  EXPECT_EQ(save.Seq1[0], 11);    // Ctrl+K
  EXPECT_EQ(save.Seq1[1], 0x1F);  // then S
  EXPECT_EQ(save.Seq2[0], 0);
  EXPECT_EQ(save.Name.view(), "Save");
  const TEditorKeyBinding& word = EditorKeyMap.Bindings[1];
  EXPECT_EQ(uint32_t{word.Key1}, os::kbCtrlShiftLeft);
  EXPECT_EQ(uint32_t{word.Key2}, os::KeyCodeOf(os::PcKey::X, os::kModAlt));
  // The "#" starts a comment, so "no name" is not taken for the name.
  EXPECT_TRUE(word.Name.empty());
  const TEditorKeyBinding& mark = EditorKeyMap.Bindings[2];
  EXPECT_EQ(uint32_t{mark.Key1}, os::kbCtrl1);
  EXPECT_EQ(mark.Seq1[0], 17);
  // The scan code of the key 1, not its character; Q before it is the 17th letter.
  EXPECT_EQ(mark.Seq1[1], 0x02);
  EXPECT_EQ(mark.Seq2[0], 23);  // Ctrl+W alone
  EXPECT_EQ(mark.Seq2[1], 0);
}

// A sequence is Ctrl with a letter and then, if wanted, a key without Ctrl, which rules out Alt+K,
// Ctrl+1 and Ctrl+K,Ctrl+S. The long name has 21 letters, one over the limit.
TEST_F(KeyMapSource, FaultyBindLinesAreRefusedByLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"  bind 12101 F13 - - -\n", "keys.layout:2: not a key of the key table: F13"},
      {"  bind 12101 Hyper+F2 - - -\n", "keys.layout:2: not a key of the key table: Hyper+F2"},
      {"  bind 12101 - - Alt+K -\n", "keys.layout:2: not a sequence"},
      {"  bind 12101 - - Ctrl+1 -\n", "keys.layout:2: not a sequence"},
      {"  bind 12101 - - Ctrl+K,Ctrl+S -\n", "keys.layout:2: not a sequence"},
      {"  bind x F2 - - -\n", "keys.layout:2: not a command: x"},
      {"  bind 12101 F2 -\n", "keys.layout:2: expected: bind"},
      {"  bind 1 - - - - ABCDEFGHIJKLMNOPQRSTU\n", "keys.layout:2: a name of more than 20"},
      {"  bounds 0 0 1 1\n", "keys.layout:2: TEditorKeyMap has no field bounds"},
  };
  for (const auto& [line, message] : cases) {
    const std::string src = test::WriteSourceTree(WithKeys(line));
    res::TCompileSetup setup{src, test::MakeTempDir("out")};
    res::TDiagnostics diag;
    std::vector<std::string> notes;
    EXPECT_FALSE(res::CompileResources(setup, diag, notes)) << line;
    ASSERT_FALSE(diag.Errors.empty()) << line;
    EXPECT_NE(diag.Errors[0].find(message), std::string::npos) << diag.Errors[0];
  }
  std::string many;
  for (int i = 0; i <= kEditorKeyBindings; ++i) many += "  bind 1 - - - -\n";
  const std::string src = test::WriteSourceTree(WithKeys(many));
  res::TCompileSetup setup{src, test::MakeTempDir("out")};
  res::TDiagnostics diag;
  std::vector<std::string> notes;
  EXPECT_FALSE(res::CompileResources(setup, diag, notes));
  // The table's overflow is reported once and brings no further messages.
  ASSERT_EQ(diag.Errors.size(), 1u) << testing::PrintToString(diag.Errors);
  EXPECT_NE(diag.Errors[0].find(":258: more than 256 bindings"), std::string::npos) << diag.Errors[0];
}

}  // namespace
}  // namespace qor
