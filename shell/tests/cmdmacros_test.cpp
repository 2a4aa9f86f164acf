// The command macros: every form for the active, the passive and the
// program's own file, shown and for the shell; names that hold the macro
// letters, "%" and what the shell reads; through the real /bin/sh, exactly
// the file's host name arrives, wherever the template puts it.
#include "shell/running/cmdmacros.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/args.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "shell/base/seams.h"
#include "shell/running/running.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

using namespace std::literals;

TPanelFiles Active(std::string_view File, std::string_view Passive = {}) {
  TPanelFiles f;
  f.ActiveFile = File;
  f.PassiveFile = Passive;
  return f;
}

// The program's own name without its extension, as "#" gives it.
std::string OwnName() {
  std::string name = os::ExecutablePath().substr(os::ExecutablePath().rfind('/') + 1);
  return name.substr(0, name.rfind('.'));
}

TEST(CommandMacros, EveryFormGivesItsPartOfThePath) {
  const TPanelFiles doc = Active("C:\\DOC\\A.TXT");
  struct Case {
    std::string Template;
    std::string Want;
  } cases[] = {
      {"!:", "C:"},
      {"!\\", "\\DOC\\"},
      {"!/", "\\DOC"},
      {"!~\\ !~/", "\\DOC\\ \\DOC"},
      {"!", "A"},
      {"~!", "A"},
      {".!", ".TXT"},
      {".!~", ".TXT"},
      {"!.!", "A.TXT"},
      {"!:!\\!.!", "C:\\DOC\\A.TXT"},
      {"$ $.$ $:$\\", "  "},  // no passive panel
      {"!! $$ ## !!!", "! $ # !A"},
      {"~!~\\", "~\\DOC\\"},  // the longer form wins
      // What the shell reads stays the shell's.
      {"echo $HOME $1 ${x} $(pwd) $_", "echo $HOME $1 ${x} $(pwd) $_"},
      {"# comment !", "# comment A"},
      {"true\n# comment", "true\n# comment"},
      {"#", OwnName()},
      {"x # y", "x " + OwnName() + " y"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandMacros(c.Template, doc, false), c.Want) << c.Template;

  // A root directory; the passive panel; the archive's extracted file.
  EXPECT_EQ(ExpandMacros("[!/] [!\\]", Active("C:\\A.TXT"), false), "[] [\\]");
  EXPECT_EQ(ExpandMacros("$.$ $/", Active("C:\\DOC\\A.TXT", "D:\\X\\P.DAT"), false), "P.DAT \\X");
  ExtractedFileName = "C:\\TMP\\M.ZIP";
  EXPECT_EQ(ExpandMacros("!.!", doc, false), "M.ZIP");
  ExtractedFileName.clear();
}

TEST(CommandMacros, NamesAreInsertedAsTheyAreAndNeverExpandedAgain) {
  const TPanelFiles odd = Active("C:\\D!R\\A$B#%!.T~", "C:\\$\\!.!");
  EXPECT_EQ(ExpandMacros("!\\!.! $\\$.$", odd, false), "\\D!R\\A$B#%!.T~ \\$\\!.!");
  EXPECT_EQ(ExpandMacros("!.!", odd, true), "A$B#%%!.T~");
  // A file name put into the command line comes back as it was.
  String name = "a!b$c#d";
  EscapeMacroChars(name);
  EXPECT_EQ(name.str(), "a!!b$$c##d");
  EXPECT_EQ(ExpandMacros(name.view(), odd, false), "a!b$c#d");
}

TEST(CommandMacros, TheCommandLinesMacrosAreShownWhenTheyFit) {
  ShellSeams.Panels.QueryCurrentFiles = [](TPanelFiles& F) {
    F.ActiveFile = "C:\\DOC\\" + std::string(200, 'N') + ".TXT";
    return true;
  };
  String cmd = "view !.!";
  ASSERT_TRUE(ExpandTypedMacros(cmd));
  EXPECT_EQ(cmd.str(), "view " + std::string(200, 'N') + ".TXT");
  cmd = "cmp !.! !.!";
  EXPECT_FALSE(ExpandTypedMacros(cmd));
  EXPECT_EQ(cmd.str(), "cmp !.! !.!");
}

TEST(CommandMacros, ForTheShellGiveHostPaths) {
  const std::string dir = test::MakeTempDir("macros");
  test::WriteHostFile(dir + "/A.TXT", "");
  test::MapDrive('D', dir);
  const TPanelFiles doc = Active("d:\\a.txt");
  EXPECT_EQ(ExpandMacrosForShell("cat !:!\\!.! !/ $", doc), "cat " + dir + "/A.TXT " + dir + " ");
  test::MapDrive('E', "/");
  EXPECT_EQ(ExpandMacrosForShell("[!/] [!\\] [!:]", Active("E:\\x")), "[] [/] []");
  // Typed text goes as typed, in UTF-8.
  EXPECT_EQ(ExpandMacrosForShell("echo \x80 $HOME", doc), "echo \xd0\x90 $HOME");
}

TEST(CommandMacros, ALiteralHashOpensAComment) {
  // "##" is "#": the rest of its line is a comment, which a name holding a
  // newline would end; such a name cannot go there.
  const std::string dir = test::MakeTempDir("hash");
  test::MapDrive('D', dir);
  for (const char* name : {"plain", "x\n'; touch pwned; '"}) {
    test::WriteHostFile(dir + "/" + name, "");
    std::string program;
    ASSERT_EQ(os::HostToProgramPath(dir + "/" + name, program), 0);
    const std::string line = ExpandMacrosForShell("echo ## !.!", Active(program));
    EXPECT_EQ(line, std::string(name) == "plain" ? "echo # plain" : "") << name;
  }
}

// Names that would run commands, break words or are no text, in every
// place a template may put them: each arrives as its host bytes.
TEST(CommandMacros, EveryNameArrivesExactlyThroughTheShell) {
  const std::string dir = test::MakeTempDir("names");
  test::MapDrive('D', dir);
  const std::string args = test::MakeTempDir("args") + "/args";
  os::Environment().Set("ARGREC_ARGS", args);
  const std::string names[] = {
      "a b",   "a;touch pwned", "$(touch pwned)", "`touch pwned`",     "it's", "say \"hi\"",
      "new\nline", "-rf",       "\xe4\xb8\xad.txt", "\xff\xfe.bin",
  };
  for (const std::string& name : names) {
    test::WriteHostFile(dir + "/" + name, "");
    std::string program;
    ASSERT_EQ(os::HostToProgramPath(dir + "/" + name, program), 0);
    const std::string word = name[0] == '-' ? "./" + name : name;
    const std::string tmpl = std::string(QOR_ARGREC) + " !.! \"!.!\" '!.!' x!.! \"x!.!\" !:!\\!.! \"!\\!.!\"";
    ASSERT_TRUE(RunCommand(ExpandMacrosForShell(tmpl, Active(program)), "", false, true)) << name;
    const std::string full = dir + "/" + name;
    EXPECT_EQ(test::ReadHostFile(args), word + "\0"s + word + "\0"s + word + "\0x"s + name + "\0x"s + name + "\0"s +
                                            full + "\0"s + full + "\0"s)
        << name;
  }
  EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);
  EXPECT_NE(access("pwned", F_OK), 0);
  os::Environment().Unset("ARGREC_ARGS");
}

}  // namespace
}  // namespace qor
