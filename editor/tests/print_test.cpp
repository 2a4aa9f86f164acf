// Printing: the print file a text or its block gives (line ends, form
// feed, long lines, UTF-8), the question, a cancel, and the hand-over of
// the file to a recording spooler on the PATH.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/ini.h"
#include "core/progfiles.h"
#include "editor/commands.h"
#include "editor/print.h"
#include "editor/tests/filekit.h"
#include "platform/environ.h"
#include "shell/running/print.h"
#include "shell/tests/appkit.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

using V = std::vector<std::string>;

// The application as far as printing sees it: the files it is asked to
// print.
class TPrintRecorder : public TGroup {
 public:
  TPrintRecorder() : TGroup(TRect(0, 0, 80, 25)) {}
  // Stands in for the application at the end of a print: command 3056 carries a pointer to a
  // String with the program path, and the text is copied out because the pointer belongs to the
  // sender. Clearing the event marks it as handled; other events are left untouched.
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand && E.Message.Command == 3056) {
      Printed.push_back(std::string(static_cast<const String*>(E.Message.InfoPtr)->view()));
      ClearEvent(E);
    }
  }
  std::vector<std::string> Printed;
};

// Points the swap directory at the test's own drive, so the print files land in Dir, and installs
// the recorder as the application, so a finished file is noted instead of going to a spooler.
class Printing : public test::EditorFiles {
 protected:
  void SetUp() override {
    EditorFiles::SetUp();
    SwapDir = "T:\\";
    Framework.Application = &App;
  }
  void TearDown() override {
    // The global pointer is cleared first, so nothing can reach App while it is being taken down.
    Framework.Application = nullptr;
    App.Done(false);
  }

  // The print files in the swap directory.
  std::vector<std::string> PrintFiles() const {
    std::vector<std::string> out;
    // Directory order is unspecified, so the tests check that there is exactly one file before
    // they use the first entry. The extension must match in upper case.
    for (const auto& f : std::filesystem::directory_iterator(Dir))
      if (f.path().extension() == ".PRN") out.push_back(f.path().filename().string());
    return out;
  }
  void Print(TEditor& E, uint32_t Command) {
    TEvent ev;
    ev.What = evCommand;
    ev.Message.Command = Command;
    HandleEditorEvent(E, ev);
  }

  TPrintRecorder App;
};

TEST_F(Printing, TheTextWithLineEndsAndFormFeed) {
  Owned<TEditor> e(test::NewEditor({"one", "two", "three"}));
  // Static, so that the lambda can set it without a capture.
  static int64_t asked = 0;
  CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t) {
    if (Text == "T510" && Params.size() == 1) asked = Params[0].number();
    return int32_t{kCmYes};
  };
  Print(*e, 3049);
  EXPECT_EQ(asked, 3);
  ASSERT_EQ(PrintFiles().size(), 1u);
  const std::string file = PrintFiles()[0];
  // The last line gets a line end too, although the text has none after it; the form feed comes
  // once, at the very end.
  EXPECT_EQ(Get(file), "one\r\ntwo\r\nthree\r\n\x0C");
  EXPECT_EQ(App.Printed, V{"T:\\" + file});
}

TEST_F(Printing, LongLinesGoOnAndTextIsUtf8) {
  const std::string longLine(300, 'a');
  Owned<TEditor> e(test::NewEditor({longLine, "\xAF\xE0\xA8\xA2\xA5\xE2 \xC4"}));
  Answers() = {kCmYes};
  Print(*e, 3049);
  ASSERT_EQ(PrintFiles().size(), 1u);
  // The 300 characters are split as 253 + 47, with a line end after each part. The second line's
  // code page 866 bytes come out as UTF-8: two bytes for each letter, three for the box-drawing
  // character.
  EXPECT_EQ(Get(PrintFiles()[0]), std::string(253, 'a') + "\r\n" + std::string(47, 'a') + "\r\n" +
                                      "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x94\x80\r\n\x0C");
}

TEST_F(Printing, BlockOrWholeText) {
  struct Case {
    uint32_t Command;
    bool Shown;
    std::string File;
  };
  // The block runs from column 1 of "two" to column 2 of "three", which gives "wo" and "th".
  // Command 3075 falls back to the whole text when the block is hidden; 3049 ignores even a shown
  // block.
  for (const Case& c : {Case{3075, true, "wo\r\nth\r\n\x0C"}, Case{3075, false, "one\r\ntwo\r\nthree\r\n\x0C"},
                        Case{3049, true, "one\r\ntwo\r\nthree\r\n\x0C"}}) {
    // Files of the previous case would break the count of one below.
    for (const std::string& f : PrintFiles()) std::filesystem::remove(Host(f));
    Owned<TEditor> e(test::NewEditor({"one", "two", "three"}));
    e->BlockStart = {1, 1};
    e->BlockEnd = {2, 2};
    e->BlockVisible = c.Shown;
    Answers() = {kCmYes};
    Print(*e, c.Command);
    ASSERT_EQ(PrintFiles().size(), 1u);
    EXPECT_EQ(Get(PrintFiles()[0]), c.File) << c.Command << " " << c.Shown;
  }
}

TEST_F(Printing, DeclinedOrCancelled) {
  Owned<TEditor> e(test::NewEditor({"one", "two", "three"}));
  Answers() = {kCmNo};
  Print(*e, 3049);
  EXPECT_TRUE(PrintFiles().empty());
  // A break: the partial file stays, nothing is printed.
  Answers() = {kCmYes};
  UserAbort = true;
  Print(*e, 3049);
  // The flag is global, so it must be reset before it can stop a later print. The break took
  // effect after the first line, hence no form feed in the file.
  UserAbort = false;
  ASSERT_EQ(PrintFiles().size(), 1u);
  EXPECT_EQ(Get(PrintFiles()[0]), "one\r\n");
  EXPECT_TRUE(App.Printed.empty());
}

TEST(PrintProgress, Bar) {
  // The bar has 25 cells and the filled part is rounded down: 4 of 10 gives 10, 2 of 3 gives 16
  // (from 16.67), and 3 of 3 fills it.
  EXPECT_EQ(PrintProgressBar(4, 10), std::string(10, '\xDB') + std::string(15, '\xB1'));
  EXPECT_EQ(PrintProgressBar(2, 3), std::string(16, '\xDB') + std::string(9, '\xB1'));
  EXPECT_EQ(PrintProgressBar(3, 3), std::string(25, '\xDB'));
}

// The spooler: a recording lp on the PATH gets the file as its one
// argument; none on the PATH, or one that fails, gives text 14.
TEST_F(Printing, HandedToTheSpooler) {
  const std::string bin = test::MakeTempDir("bin");
  const std::string record = bin + "/args";
  const std::string oldPath = os::GetHostEnv("PATH");
  // With only the still empty directory on the PATH, no spooler of the host can be found. The file
  // name holds a space, a quote and a dollar sign, which a shell would split or expand if it were
  // passed unquoted.
  os::Environment().Set("PATH", bin);
  Put("A B'$x.PRN", "text\x0C");
  EXPECT_FALSE(PrintFileOnHost("T:\\A B'$x.PRN"));
  EXPECT_EQ(BoxTexts(), V{"T14|T:\\A B'$x.PRN"});

  // Each argument is recorded in its own brackets, so a name split in two would show as two pairs.
  test::WriteHostFile(bin + "/lp", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + record + "'\n");
  std::filesystem::permissions(bin + "/lp", std::filesystem::perms::owner_all);
  EXPECT_TRUE(PrintFileOnHost("T:\\A B'$x.PRN"));
  EXPECT_EQ(test::ReadHostFile(record), "[" + Host("A B'$x.PRN") + "]");
  // A file handed over successfully is deleted; the failed attempt above left it in place for this
  // one.
  EXPECT_FALSE(std::filesystem::exists(Host("A B'$x.PRN")));

  // The configuration's command, typed text with the name after it, and a
  // spooler that fails.
  HomeDir = "T:\\";
  Put("qor.ini", "[Printer Defaults]\r\nCommand=" + bin + "/lp -d 'a b'\r\n");
  IniClose();
  Put("B.PRN", "text");
  EXPECT_TRUE(PrintFileOnHost("T:\\B.PRN"));
  // The quoted 'a b' in the configured command stays one argument, and the file name follows as
  // the last.
  EXPECT_EQ(test::ReadHostFile(record), "[-d][a b][" + Host("B.PRN") + "]");
  Put("qor.ini", "[Printer Defaults]\r\nCommand=false\r\n");
  IniClose();
  Put("B.PRN", "text");
  Boxes().clear();
  EXPECT_FALSE(PrintFileOnHost("T:\\B.PRN"));
  EXPECT_EQ(BoxTexts(), V{"T14|T:\\B.PRN"});
  EXPECT_TRUE(std::filesystem::exists(Host("B.PRN")));
  IniClose();
  os::Environment().Set("PATH", oldPath);
}

// The application carries out command 3056 with the name it is given.
class PrintInApp : public test::AppTest {};

// Here the real application handles the command, and the directory on the PATH holds lpr but no
// lp, so this covers the other spooler name.
TEST_F(PrintInApp, TheCommandReachesTheSpooler) {
  const std::string dir = test::MakeTempDir("spool");
  const std::string oldPath = os::GetHostEnv("PATH");
  os::Environment().Set("PATH", dir);
  test::WriteHostFile(dir + "/lpr", "#!/bin/sh\nprintf '%s' \"$1\" > '" + dir + "/args'\n");
  std::filesystem::permissions(dir + "/lpr", std::filesystem::perms::owner_all);
  test::WriteHostFile(dir + "/X.PRN", "text\x0C");
  std::string program;
  ASSERT_EQ(os::HostToProgramPath(dir + "/X.PRN", program), 0);
  const String name = program;
  Message(App, evCommand, 3056, const_cast<String*>(&name));
  os::Environment().Set("PATH", oldPath);
  // The command carried the program path, yet the spooler receives the host path.
  EXPECT_EQ(test::ReadHostFile(dir + "/args"), dir + "/X.PRN");
  EXPECT_FALSE(std::filesystem::exists(dir + "/X.PRN"));
}

}  // namespace
}  // namespace qor
