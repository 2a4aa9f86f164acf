// Name completion: the hot keys, bare names from the directories of
// NameCompPaths, directories, the common part and its case, quoting for
// the program's lines and for the shell, the list that closes by itself,
// and the word completion.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/strings.h"
#include "platform/environ.h"
#include "testkit/testkit.h"
#include "ui/completion/completion.h"
#include "ui/controls/inputline.h"
#include "ui/dialogs/dialogs.h"
#include "ui/screen/drivers.h"
#include "ui/tests/menukit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::PcKey;

// A key completes only when its code, its double press and its shift state all fit the setting.
// Settings 1 and 3 both use Alt alone, but 3 wants it pressed twice; settings 0 and 7 refuse even
// the double Tab that 6 accepts.
TEST(CompletionKeys, EachSettingHasItsKey) {
  struct Case {
    uint16_t Setting;
    uint32_t Code;
    uint8_t Double, Shift;
    bool Completes;
  };
  const Case cases[] = {
      {0, os::kbTab, 1, 0, false},
      {1, os::kbAltAlone, 0, 0, true},
      {2, os::kbCtrlAlone, 0, 0, true},
      {2, os::kbAltAlone, 0, 0, false},
      {3, os::kbAltAlone, 0, 0, false},
      {3, os::kbAltAlone, 1, 0, true},
      {4, os::kbCtrlAlone, 1, 0, true},
      {5, os::kbCtrlSpace, 0, kbCtrlShift, true},
      {5, os::kbCtrlSpace, 0, 0, false},
      {6, os::kbTab, 0, 0, false},
      {6, os::kbTab, 1, 0, true},
      {7, os::kbTab, 1, 0, false},
  };
  for (const Case& c : cases) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = c.Code;
    e.Key.Double = c.Double;
    e.Key.ShiftByte = c.Shift;
    EXPECT_EQ(CompletionHotKey(c.Setting, e), c.Completes) << c.Setting << " " << std::hex << c.Code;
  }
}

class Completion : public test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Root = test::MakeTempDir("comp");
    ASSERT_EQ(mkdir((Root + "/Work").c_str(), 0700), 0);
    test::MapDrive('D', Root);
    LfnChDir("D:\\");
    UiSettings.NameCompPaths = "D:\\Work";
    UiSettings.NameCompOptions = 0;
  }
  void Put(const std::string& Name) { test::WriteHostFile(Root + "/" + Name, "x"); }
  // S completed with the cursor at Pos: the text, then the replaced name's
  // first position and the cursor.
  static std::string Complete(std::string_view S, int32_t Pos, int32_t* Word = nullptr, int32_t* Cursor = nullptr,
                              TCompletionForm Form = TCompletionForm::kProgramLine) {
    // CompleteFileName changes both positions in place, so they start as copies of Pos and are
    // handed out only when asked for. Positions count from 1.
    int32_t w = Pos, c = Pos;
    const String r = CompleteFileName(S, w, c, Form);
    if (Word) *Word = w;
    if (Cursor) *Cursor = c;
    return std::string(r.view());
  }
  // The host path behind drive D:. Put writes below it, and the shell line tests expect it in
  // their results.
  std::string Root;
};

TEST_F(Completion, NoSettingNoKeyAndNoDialog) {
  TEvent e;
  e.What = evKeyDown;
  for (uint32_t code : {os::kbTab, os::kbAltAlone, os::kbCtrlAlone, os::kbCtrlSpace}) {
    e.Key.KeyCode = code;
    e.Key.Double = 1;
    e.Key.ShiftByte = kbCtrlShift;
    EXPECT_FALSE(IsNameCompletionKey(e));
    EXPECT_FALSE(IsWordCompletionKey(e));
  }
  EXPECT_EQ(CompletionDialog(), nullptr);
  // The event still has Double set to 1 from the loop, which setting 6 requires of Tab.
  DriverSettings.NameCompNPHotkeys = 6;
  e.Key.KeyCode = os::kbTab;
  EXPECT_TRUE(IsNameCompletionKey(e));
  EXPECT_NE(CompletionDialog(), nullptr);
}

TEST_F(Completion, ABareNameFromThePathsKeepsTheirSpelling) {
  Put("Work/README.txt");
  Put("other.txt");
  int32_t word = 0, cursor = 0;
  EXPECT_EQ(Complete("type rea", 8, &word, &cursor), "type D:\\Work\\README.txt");
  // "type " fills positions 1 to 5, so the name starts at 6; the 18 characters put there end at 23
  // and the cursor stands behind them at 24.
  EXPECT_EQ(word, 6);
  EXPECT_EQ(cursor, 24);
  // A prefix of the current directory's entry.
  EXPECT_EQ(Complete("oth", 1), "D:\\other.txt");
  // Nothing found: the typed name as it was; nor is a line that would
  // grow beyond 255 characters cut.
  EXPECT_EQ(Complete("zzz", 1), "zzz");
  // The line has 244 characters. Replacing "rea" by the 18 characters of D:\Work\README.txt would
  // make 259, over the limit of 255, so the text and both positions come back unchanged.
  const std::string full = std::string(240, 'x') + " rea";
  EXPECT_EQ(Complete(full, 244, &word, &cursor), full);
  EXPECT_EQ(word, 244);
  EXPECT_EQ(cursor, 244);
}

TEST_F(Completion, DirectoriesGetABackslashUnlessTheOptionSaysNo) {
  ASSERT_EQ(mkdir((Root + "/Work/Sources").c_str(), 0700), 0);
  EXPECT_EQ(Complete("D:\\Work\\so", 1), "D:\\Work\\Sources\\");
  UiSettings.NameCompOptions = kCompNoBackslash;
  EXPECT_EQ(Complete("D:\\Work\\so", 1), "D:\\Work\\Sources");
  // A directory named whole: every entry of it is a candidate.
  Put("Work/Sources/only.c");
  // The option is still set, but it only governs the backslash after a completed directory; a name
  // that is already whole leads into the directory, whose single entry is then taken.
  EXPECT_EQ(Complete("D:\\Work\\Sources", 1), "D:\\Work\\Sources\\only.c");
}

TEST_F(Completion, TheCommonPartTakesTheCaseOfTheNameWhereItStopped) {
  Put("Work/ReadMe.txt");
  Put("Work/READMORE.md");
  // The names agree up to "readm" when case is ignored, and the result is spelled as in
  // READMORE.md. Below, "Not" comes from Notes.txt. Both are the later name in alphabetical order,
  // not the later one created.
  EXPECT_EQ(Complete("D:\\Work\\rea", 1), "D:\\Work\\READM");
  Put("Work/Notes.txt");
  Put("Work/NOTA.txt");
  EXPECT_EQ(Complete("D:\\Work\\no", 1), "D:\\Work\\Not");
}

TEST_F(Completion, BlanksAreQuotedAndAQuotedNameIsCompletedInsideItsQuotes) {
  Put("Work/my file.txt");
  int32_t word = 0, cursor = 0;
  EXPECT_EQ(Complete("D:\\Work\\my", 1, &word, &cursor), "\"D:\\Work\\my file.txt\"");
  // The added opening quote belongs to the replacement, so the word starts at 1. Below, the quote
  // was already typed at position 5 and the word starts behind it, at 6.
  EXPECT_EQ(word, 1);
  EXPECT_EQ(cursor, 22);
  const std::string typed = "cat \"D:\\Work\\my f\" x";
  EXPECT_EQ(Complete(typed, 17, &word, &cursor), "cat \"D:\\Work\\my file.txt\" x");
  EXPECT_EQ(word, 6);
  EXPECT_EQ(cursor, 26);  // behind the closing quote
}

TEST_F(Completion, TheCommandLineGetsTheHostPathQuotedForTheShell) {
  Put("Work/a;b.txt");
  Put("Work/README.txt");
  const TCompletionForm shell = TCompletionForm::kShellLine;
  // The semicolon would end the command in a shell, hence the single quotes; the README path below
  // needs none. The cursor of 99 there lies far beyond the line and counts as its end.
  EXPECT_EQ(Complete("cat D:\\Work\\a", 13, nullptr, nullptr, shell), "cat '" + Root + "/Work/a;b.txt'");
  EXPECT_EQ(Complete("cat " + Root + "/Work/RE", 99, nullptr, nullptr, shell), "cat " + Root + "/Work/README.txt");
  int32_t pos = 4;
  // One variable serves as both positions, so after the call it holds the cursor, one behind the
  // end of the result.
  const String done = UiSeams.Completion.CompleteShellName("rea", pos, pos);
  EXPECT_EQ(done, String(Root + "/Work/README.txt"));
  EXPECT_EQ(pos, static_cast<int32_t>(done.size()) + 1);
}

TEST_F(Completion, PathVariablesAreHostListsThroughTheDriveMap) {
  UiSettings.NameCompPaths = "%PATH%,D:\\Work";
  os::Environment().Set("PATH", "/usr/bin:" + Root + "/Work:relative:/bin");
  const std::vector<String> paths = CompletionPaths();
  // PATH is split at colons and its relative item dropped, which leaves three, and the D:\Work
  // written in the setting makes four. Duplicates stay in this list.
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[0], "C:\\usr\\bin");
  EXPECT_EQ(paths[1], "D:\\Work");
  EXPECT_EQ(paths[2], "C:\\bin");
  EXPECT_EQ(paths[3], "D:\\Work");
  // Outside every drive an item is left out.
  setenv("QORDRIVES", ("C=;D=" + Root).c_str(), 1);
  os::ReloadDrives();
  // Without drive C: the two bin directories have no name to be listed under, so only the two
  // D:\Work items remain.
  EXPECT_EQ(CompletionPaths(), (std::vector<String>{"D:\\Work", "D:\\Work"}));
}

// Two paths that are one directory (here a link to it) list its entries
// once: the candidates share that directory, which goes in front.
TEST_F(Completion, APathDirectoryReachedTwiceIsReadOnce) {
  Put("Work/prog1");
  Put("Work/prog2");
  ASSERT_EQ(symlink((Root + "/Work").c_str(), (Root + "/Link").c_str()), 0);
  // The same directory under three names: directly, through the link, and with other case and a
  // trailing backslash. The result uses the first spelling.
  UiSettings.NameCompPaths = "D:\\Work;D:\\Link;D:\\work\\";
  EXPECT_EQ(CollectCompletion("", "pro"), "D:\\Work\\prog");
}

TEST_F(Completion, TheListClosesAfterTheIdleTimeWhichEveryEventStartsAgain) {
  Put("Work/alpha1");
  Put("Work/alpha2");
  Put("Work/alpha3");
  UiSettings.NameCompOptions = kCompListNames;
  const int64_t t0 = Con.Now();
  // The list closes after 2000 ms without an event. Down at 1500 moves the end from 2000 to 3500,
  // so the check at 3000 must still find the dialog on top.
  Con.Key(t0 + 1500, PcKey::Down);
  Watch->Due.emplace_back(t0 + 3000, [] { EXPECT_NE(dynamic_cast<TCompletionDialog*>(Framework.TopView), nullptr); });
  EXPECT_EQ(CollectCompletion("D:\\Work", "al"), "D:\\Work\\alpha");
  EXPECT_GE(Con.Now(), t0 + 3500);
  EXPECT_LT(Con.Now(), t0 + 3700);
  // Empty only if the check at 3000 was really run.
  EXPECT_TRUE(Watch->Due.empty());
  // Enter chooses; the place of the list is kept.
  Key(PcKey::Down);
  Key(PcKey::Enter);
  EXPECT_EQ(CollectCompletion("D:\\Work", "al"), "D:\\Work\\alpha2");
  // Esc or another key closes it without a choice.
  Key(PcKey::Down);
  Key(PcKey::Esc);
  // The entry Down had moved to is dropped, but the common part of the three names is still filled
  // in.
  EXPECT_EQ(CollectCompletion("D:\\Work", "al"), "D:\\Work\\alpha");
}

TEST_F(Completion, WordsFromASortedList) {
  Local<TStringCollection> words(10, 10);
  for (const char* w : {"apple", "Apricot", "banana", "bandana", "cherry"}) words.Insert(NewStr(w));
  EXPECT_EQ(CompleteFromList(&words, "x"), "");
  EXPECT_EQ(CompleteFromList(&words, "CH"), "cherry");
  // banana and bandana differ right after "ban", so nothing can be added; "ap" is the same with
  // apple and Apricot, whose capital does not matter.
  EXPECT_EQ(CompleteFromList(&words, "ban"), "ban");
  EXPECT_EQ(CompleteFromList(&words, "ap"), "ap");
  UiSettings.NameCompOptions = kCompListWords;
  Key(PcKey::Down);
  Key(PcKey::Space);
  EXPECT_EQ(CompleteFromList(&words, "ban"), "bandana");

  UiSettings.NameCompOptions = 0;
  // The word position comes in just behind "che" and goes out as its start, 5; the six letters of
  // cherry then put the cursor at 11.
  int32_t word = 8, cursor = 0;
  EXPECT_EQ(CompleteWord("eat che now", word, cursor, &words, 0, false), "eat cherry now");
  EXPECT_EQ(word, 5);
  EXPECT_EQ(cursor, 11);
  word = 5;
  // The last argument makes the word overwrite: CHERRY covers positions 5 to 10, which takes the
  // blank and three of the six X, and the length stays 13.
  EXPECT_EQ(CompleteWord("eat ch XXXXXX", word, cursor, &words, kCaseUpper, true), "eat CHERRYXXX");
  word = 6;
  // Without a list the text stays as it is, but the word position still moves back from 6 to the
  // start of "che".
  EXPECT_EQ(CompleteWord("eat che now", word, cursor, nullptr, 0, false), "eat che now");
  EXPECT_EQ(word, 5);
  EXPECT_EQ(cursor, 3);
}

TEST_F(Completion, TheInputLineCompletesOnTheKey) {
  Put("Work/README.txt");
  DriverSettings.NameCompNPHotkeys = 6;
  auto* d = new TDialog(TRect(0, 0, 50, 5), "");
  auto* line = new TInputLine(TRect(1, 1, 40, 2), 60);
  d->Insert(line);
  Desk->Insert(d);
  line->Select();
  line->Data = "x rea";
  // The end of "x rea". The completed text has 20 characters, well within the line's limit of 60.
  line->CurPos = 5;
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = os::kbTab;
  e.Key.Double = 1;
  line->HandleEvent(e);
  EXPECT_EQ(line->Data, "x D:\\Work\\README.txt");
}

}  // namespace
}  // namespace qor
