// The user menus: which file makes the menu, the items of both formats
// and their includes, the menu's keys, and the script of the chosen item
// with its parameter, run through the shell.
#include "shell/running/usermenu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "shell/config/config.h"
#include "shell/tests/cmdfileskit.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using namespace std::literals;

class UserMenuTest : public test::CmdFilesTest {
 protected:
  void SetUp() override {
    CmdFilesTest::SetUp();
    mkdir((Dir + "/work").c_str(), 0755);
    mkdir((Dir + "/work/sub").c_str(), 0755);
    Put(Dir + "/A.TXT", "");
    test::PanelReply().ActiveFile = "D:\\A.TXT";
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t) {
      String s;
      FormatStr(s, Text, Params);
      Boxes().push_back(s.str());
      return int32_t{kCmOK};
    };
    Boxes().clear();
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  // The items the menu of Kind gets, each "level:text" (">" before a marked
  // one, "~" before one of the simple format).
  std::vector<std::string> Items(uint32_t Kind, uint32_t* KindAfter = nullptr) {
    Local<TUserMenuItems> items;
    items.MenuKind = Kind;
    String loaded;
    LoadMenuFile(items, 0, "", loaded);
    if (KindAfter) *KindAfter = items.MenuKind;
    std::vector<std::string> out;
    for (int32_t i = 0; i < items.Count; ++i) {
      const TUserMenuItem* it = items.Item(i);
      out.push_back(std::string(it->Marked ? ">" : "") + (it->Kind ? "~" : "") + std::to_string(it->Level) + ":" +
                    std::string(PStrView(it->Text)));
    }
    return out;
  }
  // The script of the item the keys choose (after "#!/bin/sh"); "-" when
  // none was chosen.
  std::vector<std::string> Chosen(uint32_t Kind) {
    String script;
    if (!ExecUserMenu(Kind, script)) return {"-"};
    std::vector<std::string> lines = Lines(script.view());
    return lines.empty() ? lines : std::vector<std::string>(lines.begin() + 1, lines.end());
  }
};

TEST_F(UserMenuTest, TheMenuComesFromTheKindsFile) {
  Put(Home + "/qor.mnu", ">1 main\n");
  Put(Dir + "/qor.mnu", ">1 parent\n");
  const std::string local = Dir + "/work/qor.mnu";
  constexpr uint32_t kUpwards = 1u << 19;
  struct Case {
    uint32_t Kind;
    const char* Cwd;
    uint32_t Options;
    mode_t Mode;
    uid_t Owner;
    bool Abort;
    const char* Want;
    uint32_t KindAfter;
  } cases[] = {
      {cmUserMenu, "D:\\work", 0, 0644, 0, false, "main", cmUserMenu},
      {cmLocalUserMenu, "D:\\work", 0, 0644, 0, false, "local", cmLocalUserMenu},
      {cmLocalUserMenu, "D:\\work\\sub", 0, 0644, 0, false, "main", cmUserMenu},
      {cmLocalUserMenu, "D:\\work\\sub", kUpwards, 0644, 0, false, "local", cmLocalUserMenu},
      {cmLocalUserMenu, "D:\\work", 0, 0664, 0, false, "main", cmUserMenu},
      {cmLocalUserMenu, "D:\\work", kUpwards, 0644, 65534, false, "parent", cmLocalUserMenu},
      {cmLocalUserMenu, "D:\\work", 0, 0644, 0, true, "main", cmUserMenu},
  };
  const uint32_t options = InterfaceSetup.Options;
  for (const Case& c : cases) {
    Put(local, ">1 local\n", c.Mode);
    ASSERT_EQ(chown(local.c_str(), c.Owner, 0), 0);
    LfnChDir(c.Cwd);
    InterfaceSetup.Options = (options & ~kUpwards) | c.Options;
    UserAbort = c.Abort;
    uint32_t kind = 0;
    EXPECT_EQ(Items(c.Kind, &kind), std::vector<std::string>{"1:"s + c.Want}) << c.Cwd << " " << c.Mode;
    EXPECT_EQ(kind, c.KindAfter) << c.Cwd << " " << c.Mode;
  }
  UserAbort = false;
  // An association's menu waits in the temporary menu file.
  Put(Dir + "/swap/z0.mnu", ">1 temporary\n");
  EXPECT_EQ(Items(cmAssociationMenu), std::vector<std::string>{"1:temporary"});
  EXPECT_EQ(Items(cmUserMenu), std::vector<std::string>{"1:main"});
  // No main menu: the box names it, unless Options bit 22 keeps it quiet.
  std::remove((Home + "/qor.mnu").c_str());
  EXPECT_TRUE(Items(cmUserMenu).empty());
  EXPECT_EQ(Boxes(), std::vector<std::string>{GetString(541).str() + HomeDataFile(&TConfigSet::Menu).str()});
  InterfaceSetup.Options |= 1u << 22;
  EXPECT_TRUE(Items(cmUserMenu).empty());
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(UserMenuTest, BothFormatsGiveItemsAndIncludesGoOneLevelBelowTheItemBeforeThem) {
  Put(Home + "/qor.mnu",
      "; main\n"
      "a line before any item\n"
      ">1\n"
      ">1 F5 Build !.!\n"
      "make !.!\n"
      ">1 Tools\n"
      ">2 f12 Clean\n"
      "rm -f *.o\n"
      ">2 Sub\n"
      "{menufile=\"inc.mnu\"}\n"
      ">>1 Marked\n"
      ">x not a level\n"
      ">0 none\n"
      ">1\n"
      ">1 Last\n"
      "{menufile=\"qor.mnu\"}\n"
      "{ncmenufile=\"nc.mnu\"}\n");
  Put(Home + "/inc.mnu", ">1 Inc A\n>2 Inc B\n{menufile=\"loop.mnu\"}\n");
  Put(Home + "/loop.mnu", ">1 Loop\n{menufile=\"inc.mnu\"}\n");
  Put(Home + "/nc.mnu", "A:  Archive\n    tar cf x.tar .\n{\nB:  Inner\n}\n");
  EXPECT_EQ(Items(cmUserMenu), (std::vector<std::string>{"1:", "1:F5 Build A.TXT", "1:Tools", "2:f12 Clean", "2:Sub",
                                                          "3:Inc A", "4:Inc B", "5:Loop", ">1:Marked", "1:",
                                                          "1:Last", "~2:~A~ Archive", "~3:~B~ Inner"}));
  // Sixteen files deep, and no deeper.
  for (int k = 0; k < 20; ++k)
    Put(Home + "/d" + std::to_string(k) + ".mnu", ">1 D\n{menufile=\"d" + std::to_string(k + 1) + ".mnu\"}\n");
  Put(Home + "/qor.mnu", "{menufile=\"d0.mnu\"}\n");
  EXPECT_EQ(Items(cmUserMenu).size(), 15u);

  EXPECT_EQ(HotKeyOf("F5 x"), os::kbF5);
  EXPECT_EQ(HotKeyOf("f12 x"), os::KeyCodeOf(os::PcKey::F12));
  for (const char* none : {"F5", "F5x", "F13 x", "F0 x", "x F5 "}) EXPECT_EQ(HotKeyOf(none), 0u) << none;
}

TEST_F(UserMenuTest, AMenuIsBoundedInFilesReadAndItems) {
  // Six files that include each other twice: every path of the chains
  // would be read (the chain alone refuses a file again). Reading stops
  // at 256 files and the box says the menu is too large.
  for (int k = 0; k < 6; ++k) {
    std::string text = ">1 M" + std::to_string(k) + "\n";
    for (int j = 0; j < 6; ++j)
      if (j != k) text += "{menufile=\"m" + std::to_string(j) + ".mnu\"}\n{menufile=\"m" + std::to_string(j) + ".mnu\"}\n";
    Put(Home + "/m" + std::to_string(k) + ".mnu", text);
  }
  Put(Home + "/qor.mnu", "{menufile=\"m0.mnu\"}\n");
  const std::vector<std::string> items = Items(cmUserMenu);
  // Every file read gave its item, or was refused as one of its chain.
  EXPECT_GT(items.size(), 6u);
  EXPECT_LT(items.size(), 256u);
  EXPECT_EQ(items.front(), "1:M0");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("too large"), std::string::npos) << Boxes()[0];
  // One file of more than 10,000 items shows its first 10,000.
  Boxes().clear();
  std::string many;
  for (int i = 0; i < 10005; ++i) many += ">1 I" + std::to_string(i) + "\n";
  Put(Home + "/qor.mnu", many);
  EXPECT_EQ(Items(cmUserMenu).size(), 10000u);
  EXPECT_EQ(Boxes().size(), 1u);
  // A menu within the bounds says nothing.
  Boxes().clear();
  Put(Home + "/qor.mnu", ">1 One\n");
  EXPECT_EQ(Items(cmUserMenu).size(), 1u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(UserMenuTest, TheMenusKeysChooseAnItemAndItsLinesMakeTheScript) {
  Put(Home + "/qor.mnu",
      ">1\n"
      ">1 F5 Build !.!\n"
      "  make !.!  \n"
      "; not written\n"
      "\n"
      "{menufile=\"none.mnu\"}\n"
      "make install\n"
      ">1 Tools\n"
      ">2 f12 Clean\n"
      "rm -f *.o\n"
      ">1\n"
      ">1 Simple\n"
      "{ncmenufile=\"nc.mnu\"}\n");
  Put(Home + "/nc.mnu",
      "A:  Archive\n"
      "    tar cf x.tar .\n"
      "    'a remark\n"
      "    ; a comment\n"
      "    echo !.!\n"
      "  c:\n"
      "    echo never\n"
      "B:  Next\n");
  bool empty = false, separator = false;
  Watch([&] {
    empty |= Shows(" Empty line ");
    separator |= Shows("\u251c\u2500\u2500\u2500");
  });
  Key(20, os::PcKey::F5);
  EXPECT_EQ(Chosen(cmUserMenu), (std::vector<std::string>{"set -- - -", "make A.TXT", "", "make install"}));
  EXPECT_TRUE(empty);
  EXPECT_TRUE(separator);
  Key(20, os::PcKey::F12);
  EXPECT_EQ(Chosen(cmUserMenu), (std::vector<std::string>{"set -- - -", "rm -f *.o"}));
  // A submenu item opens its submenu; "  c:" ends the simple item.
  Key(20, os::PcKey::End);
  Key(30, os::PcKey::Enter);
  Key(40, os::PcKey::A);
  EXPECT_EQ(Chosen(cmUserMenu), (std::vector<std::string>{"set -- - -", "tar cf x.tar .", "echo A.TXT"}));
}

TEST_F(UserMenuTest, TheParameterArrivesAsWordsAndCancellingErasesTheListFiles) {
  Put(Dir + "/work/qor.mnu",
      ">1 Run\n"
      "<=!.!\n"
      "< Which words?\n" +
          Rec + " \"$$@\"\n" +
          ">1 Plain\n" + Rec + " \"$$@\" $3\n");
  LfnChDir("D:\\work");
  const auto lists = [&] {
    Put(Dir + "/z.0", "");
    Put(Dir + "/z.1", "");
    test::PanelReply().ActiveList = "D:\\z.0";
    test::PanelReply().PassiveList = "D:\\z.1";
  };
  lists();
  bool asked = false;
  Watch([&] { asked |= Shows("Which words?") && Shows("A.TXT"); });
  // The preset as it is; then words typed over it.
  Key(20, os::PcKey::Enter);
  Key(40, os::PcKey::Enter);
  EXPECT_EQ(Message(App, evCommand, cmLocalUserMenu, nullptr), App);
  EXPECT_TRUE(asked);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{Dir + "/z.0", Dir + "/z.1", "A.TXT"}));
  Key(20, os::PcKey::Enter);
  Type(40, "x; touch pwned");
  Key(80, os::PcKey::Enter);
  Message(App, evCommand, cmLocalUserMenu, nullptr);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{Dir + "/z.0", Dir + "/z.1", "x;", "touch", "pwned"}));
  EXPECT_FALSE(Exists(Dir + "/work/pwned"));
  // "$3" asks too, with no preset.
  Key(20, os::PcKey::Down);
  Key(30, os::PcKey::Enter);
  Type(50, "one two");
  Key(80, os::PcKey::Enter);
  Message(App, evCommand, cmLocalUserMenu, nullptr);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{Dir + "/z.0", Dir + "/z.1", "one", "two", "one"}));

  // Cancelling the question or the menu runs nothing and erases the lists.
  Key(20, os::PcKey::Enter);
  Key(40, os::PcKey::Esc);
  Message(App, evCommand, cmLocalUserMenu, nullptr);
  EXPECT_TRUE(Recorded().empty());
  EXPECT_FALSE(Exists(Dir + "/z.0") || Exists(Dir + "/z.1"));
  lists();
  Key(20, os::PcKey::Esc);
  Message(App, evCommand, cmLocalUserMenu, nullptr);
  EXPECT_FALSE(Exists(Dir + "/z.0") || Exists(Dir + "/z.1"));
  // F1 asks for the help of the kind.
  Key(20, os::PcKey::F1);
  Message(App, evCommand, cmLocalUserMenu, nullptr);
  Run(50);
  const std::vector<uint32_t>& done = test::ExecutedCommands();
  EXPECT_NE(std::find(done.begin(), done.end(), uint32_t{hcLocalUserMenu}), done.end());
  EXPECT_TRUE(Recorded().empty());
}

}  // namespace
}  // namespace qor
