// File associations: the entry the held keys' brackets and the masks
// choose, the lines its script gets, which file decides, the built-in
// viewer and editor, an entry that offers a menu, and every name through
// the shell.
#include "shell/running/assoc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/strings.h"
#include "platform/fs.h"
#include "shell/running/running.h"
#include "shell/tests/cmdfileskit.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

using namespace std::literals;

// Each test writes its own qor.ext under Home or Dir, sets the held keys through ShiftState, and
// asks Found for the resulting script lines. The panel is a canned reply, so a macro such as !.!
// takes its value from PanelReply().ActiveFile and not from the name handed to Found.
class AssocTest : public test::CmdFilesTest {
 protected:
  void SetUp() override {
    CmdFilesTest::SetUp();
    Put(Dir + "/A.TXT", "");
    test::PanelReply().ActiveFile = "D:\\A.TXT";
  }
  void TearDown() override {
    // ShiftState is a global, so a key left held here would choose another bracket in the next
    // test.
    ShiftState = 0;
    CmdFilesTest::TearDown();
  }
  // The association's script lines after "#!/bin/sh"; "-" when there was
  // none.
  std::vector<std::string> Found(std::string_view Name, std::string_view Ext, String* Single = nullptr) {
    String single;
    TAssociationRun run;
    // Single is written only on success. A caller that starts with an empty string still has it
    // empty after a "-" result.
    if (!FindAssociation(Name, Ext, single, run)) return {"-"};
    if (Single) *Single = single;
    std::vector<std::string> lines = Lines(run.Script.view());
    EXPECT_EQ(run.Script, TempBatName);
    EXPECT_EQ(lines.empty() ? "" : lines.front(), "#!/bin/sh");
    return lines.empty() ? lines : std::vector<std::string>(lines.begin() + 1, lines.end());
  }
};

TEST_F(AssocTest, TheHeldKeysBracketsAndTheMasksChooseTheEntry) {
  // Braces hold the entry for no held key, round brackets the one for Shift, square brackets the
  // one for Alt. The "." in the fifth entry stands for a name without extension, and both ";" and
  // "," separate masks. A doubled "}}" or an escaped "\}" gives a plain "}" and does not close the
  // entry.
  Put(Home + "/qor.ext",
      "; associations\n"
      " txt { echo an indented line is no header }\n"
      "txt { cat !.! }\n"
      "txt ( echo shift !.! )\n"
      "txt [ echo alt\n"
      "  ; a comment inside\n"
      "\n"
      "  echo .! ]\n"
      "., me { echo none }\n"
      "c;h,cpp { echo a}}b\n"
      "  echo c\\}d }\n"
      "log { echo never closed\n");
  // Want holds the script lines after the shell line. Single is the command when the entry has
  // just one line, and empty otherwise: B.H yields two lines, so its Single is "". Alt wins when
  // Shift is held with it, and a bracket kind without an entry does not fall back to the braces,
  // as README with Alt shows.
  struct Case {
    const char* Name;
    const char* Ext;
    uint8_t Shift;
    std::vector<std::string> Want;
    const char* Single;
  } cases[] = {
      {"A", "TXT", 0, {"cat A.TXT"}, "cat A.TXT"},
      {"a", "txt", kbLeftShift, {"echo shift A.TXT"}, "echo shift A.TXT"},
      {"A", "TXT", kbAltShift | kbRightShift, {"echo alt", "echo .TXT"}, ""},
      {"README", "", 0, {"echo none"}, "echo none"},
      {"X", "ME", 0, {"echo none"}, "echo none"},
      {"B", "H", 0, {"echo a}b", "echo c}d"}, ""},
      {"W", "LOG", 0, {"-"}, ""},  // the file ends before the bracket
      {"Q", "ZIP", 0, {"-"}, ""},
      {"README", "", kbAltShift, {"-"}, ""},
  };
  for (const Case& c : cases) {
    ShiftState = c.Shift;
    String single;
    EXPECT_EQ(Found(c.Name, c.Ext, &single), c.Want) << c.Name << "." << c.Ext << " " << int{c.Shift};
    EXPECT_EQ(single, c.Single) << c.Name << "." << c.Ext;
  }
  // The shift keys the panel saw when it took the key count for one run.
  ShiftState = 0;
  // The saved keys are used up by the first lookup, which sets PanelShiftState back to 0. The
  // second lookup therefore gets the plain "cat" entry.
  PanelShiftState = kbLeftShift;
  EXPECT_EQ(Found("a", "txt"), std::vector<std::string>{"echo shift A.TXT"});
  EXPECT_EQ(PanelShiftState, 0);
  EXPECT_EQ(Found("A", "TXT"), std::vector<std::string>{"cat A.TXT"});
}

// A view of the desktop that notes the commands it gets.
class CommandProbe : public TView {
 public:
  // Without ofSelectable the probe could not become the desktop's current view, which the test
  // relies on to receive the commands.
  CommandProbe() : TView(TRect(0, 0, 1, 1)) { Options |= ofSelectable; }
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand) {
      Got.push_back(E.Message.Command);
      ClearEvent(E);
    }
  }
  std::vector<uint32_t> Got;
};

TEST_F(AssocTest, TheBuiltInViewerAndEditorTakeTheFileAndNothingRuns) {
  // The words viewer and editor count in either case, and the text after the closing bracket is
  // ignored. The editor entry stands in round brackets, so it needs Shift.
  Put(Home + "/qor.ext", "txt {viewer} echo no\ndoc (Editor)\n");
  auto* probe = new CommandProbe;
  Framework.Desktop->Insert(probe);
  probe->Select();
  EXPECT_EQ(Found("A", "TXT"), std::vector<std::string>{"-"});
  // FindAssociation returns false here as it does for a missing entry; UserAbort is what tells
  // that the file has been dealt with.
  EXPECT_TRUE(UserAbort);
  ShiftState = kbLeftShift;
  EXPECT_EQ(Found("A", "DOC"), std::vector<std::string>{"-"});
  EXPECT_EQ(probe->Got, (std::vector<uint32_t>{150, 151}));
}

TEST_F(AssocTest, ALocalFileCountsFirstWhenTheUserMayTrustIt) {
  Put(Home + "/qor.ext", "txt { echo home }\n");
  const std::string local = Dir + "/qor.ext";
  // The local file is passed over when its group (0664) or others (0646) may write it, or when it
  // belongs to user 65534. A file that passes but has no closed entry for the name also leaves the
  // choice to the one in Home.
  struct Case {
    mode_t Mode;
    uid_t Owner;
    const char* Text;
    const char* Want;
  } cases[] = {
      {0644, 0, "txt { echo local }\n", "echo local"},
      {0600, 0, "doc { echo local }\n", "echo home"},   // no entry for the file
      {0644, 0, "txt { echo unclosed\n", "echo home"},  // none closed
      {0664, 0, "txt { echo local }\n", "echo home"},
      {0646, 0, "txt { echo local }\n", "echo home"},
      {0644, 65534, "txt { echo local }\n", "echo home"},
  };
  for (const Case& c : cases) {
    Put(local, c.Text, c.Mode);
    // The owner is set anew in each round, which needs the right to give files away, so the test
    // has to run as root.
    ASSERT_EQ(chown(local.c_str(), c.Owner, 0), 0);
    EXPECT_EQ(Found("A", "TXT"), std::vector<std::string>{c.Want}) << c.Mode << " " << c.Owner;
  }
  // Reached through a link it is not the user's either.
  std::remove(local.c_str());
  Put(Dir + "/swap/real.ext", "txt { echo local }\n");
  ASSERT_EQ(symlink((Dir + "/swap/real.ext").c_str(), local.c_str()), 0);
  EXPECT_EQ(Found("A", "TXT"), std::vector<std::string>{"echo home"});

  // No file anywhere: the box names the home directory's, cut in the
  // middle.
  std::remove(local.c_str());
  std::remove((Home + "/qor.ext").c_str());
  // Static, because the hook below is a lambda without captures and can reach no local variable;
  // it is cleared since it outlives the test.
  static std::vector<std::string> boxes;
  boxes.clear();
  CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
    String s;
    FormatStr(s, Text, Params);
    boxes.push_back(s.str() + "|" + std::to_string(Options));
    return int32_t{kCmOK};
  };
  EXPECT_EQ(Found("A", "TXT"), std::vector<std::string>{"-"});
  const String home = HomeDataFile(&TConfigSet::Extensions);
  EXPECT_EQ(boxes, std::vector<std::string>{GetString(194).str() + CutMiddleAnsi(home.view(), 40) + "|1025"});
}

TEST_F(AssocTest, TheScriptRunsThroughTheShellWithTheListFilesAndEveryNameAsOneWord) {
  Put(Dir + "/z.0", "");
  test::PanelReply().ActiveList = "D:\\z.0";
  // Rec notes its arguments. "$1" is the active panel's list file as a host path, and "$2" is "-"
  // because no second list is set.
  Put(Home + "/qor.ext", "rec { " + Rec + " \"$1\" \"$2\" !.! }\ntxt { cat !.! > out.log }\n");
  Put(Dir + "/A.REC", "");
  test::PanelReply().ActiveFile = "D:\\A.REC";
  EXPECT_TRUE(ExecFile("D:\\A.REC", true));
  EXPECT_EQ(Recorded(), (std::vector<std::string>{Dir + "/z.0", "-", "A.REC"}));
  EXPECT_FALSE(Exists(Dir + "/swap/z0.bat"));

  // Each file contains its own name, so out.log equals the name only if cat received it as a
  // single word, with no substitution done and "-n.txt" not read as an option.
  for (const std::string name : {"a;touch pwned.txt", "$(touch pwned).txt", "`touch pwned`.txt", "it's.txt", "-n.txt"}) {
    Put(Dir + "/" + name, name);
    std::string program;
    ASSERT_EQ(os::HostToProgramPath(Dir + "/" + name, program), 0);
    test::PanelReply().ActiveFile = program;
    std::remove((Dir + "/out.log").c_str());
    EXPECT_TRUE(ExecFile(program, true)) << name;
    EXPECT_EQ(test::ReadHostFile(Dir + "/out.log"), name) << name;
  }
  const std::vector<std::string> names = test::HostDirNames(Dir);
  // A name split or expanded by the shell would have run touch and left one of these two files.
  // The count compares whole names, so the test's own files, such as "a;touch pwned.txt", do not
  // match.
  EXPECT_EQ(std::count(names.begin(), names.end(), "pwned"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "pwned.txt"), 0);
}

TEST_F(AssocTest, AnEntryWhoseFirstLineIsAnItemOffersAMenu) {
  // A line starting with ">" is a menu item, and the lines up to the next item are its commands.
  // Macros are filled in for titles too, so the box shows "View A.TXT".
  Put(Home + "/qor.ext",
      "txt {\n"
      ">1 View !.!\n"
      "echo view !.! }}\n"
      ">1 Edit\n"
      "echo edit\n"
      "}\n");
  bool shown = false;
  Watch([&] { shown |= Shows(" View A.TXT "); });
  // Keys are queued on the virtual clock before Found is called, because Found does not return
  // until the menu is answered. Down at 20 ms moves to the second item and Enter at 40 ms takes
  // it.
  Key(20, os::PcKey::Down);
  Key(40, os::PcKey::Enter);
  // The chosen item's script first sets $1 and $2, both "-" as no panel list is given, and then
  // holds that item's commands alone.
  EXPECT_EQ(Found("A", "TXT"), (std::vector<std::string>{"set -- - -", "echo edit"}));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(Exists(Dir + "/swap/z0.mnu"));
  // The first item, as the menu file holds it; Esc chooses none.
  Key(20, os::PcKey::Enter);
  EXPECT_EQ(Found("A", "TXT"), (std::vector<std::string>{"set -- - -", "echo view A.TXT }"}));
  Key(20, os::PcKey::Esc);
  EXPECT_EQ(Found("A", "TXT"), std::vector<std::string>{"-"});
  // The temporary menu file is gone after a cancelled menu as well as after a choice.
  EXPECT_FALSE(Exists(Dir + "/swap/z0.mnu"));
}

}  // namespace
}  // namespace qor
