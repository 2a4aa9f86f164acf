// The history dialogs on the application's desktop (today is 5 March
// 2024): the search line, locking and deleting entries, their dates, what
// the command and file histories do with the entry chosen, and the option
// bits that switch histories off.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/collect.h"
#include "platform/keycodes.h"
#include "shell/base/seams.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/histories.h"
#include "shell/cmdline/historydialogs.h"
#include "shell/config/config.h"
#include "shell/tests/scriptkit.h"
#include "testkit/testkit.h"
#include "ui/controls/inputline.h"
#include "ui/dialogs/dialogs.h"
#include "ui/tests/modaltexts.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

using os::PcKey;

// Runs the real history dialogs from a prepared script and checks what they show, return and leave
// behind. A test typically fills a history, queues keys with Press and TypeText and checks with
// Then, and after that calls the dialog, which works through the queue while it is open; a step
// queued after the call comes too late for it. Box finds the open dialog's list for the queued
// checks, while Names and FileNames read the stored collection once the dialog has returned. An
// empty Due at the end shows that the dialogs used up the whole script.
class HistoryDialogs : public test::ScriptedAppTest {
 protected:
  void SetUp() override {
    ScriptedAppTest::SetUp();
    // The histories are globals, so they are emptied after the base set-up, whatever it left in
    // them, and again before the base tears down.
    FreeHistories();
  }
  void TearDown() override {
    FreeHistories();
    ScriptedAppTest::TearDown();
  }
  static THistoryListBox* Box() { return InModal<THistoryListBox>(); }
  // The entries, marks and all: of a history of heap strings, and of a
  // file history (records whose first field is the name).
  static std::vector<std::string> Names(TCollection* C) {
    std::vector<std::string> out;
    // A null collection gives an empty vector, so a history that does not exist compares equal to
    // one without entries.
    for (int32_t i = 0; C && i < C->Count; ++i) out.emplace_back(PStrView(static_cast<PString>(C->At(i))));
    return out;
  }
  static std::vector<std::string> FileNames(TCollection* C) {
    std::vector<std::string> out;
    // The cast holds only while the name stays the very first field of the record.
    for (int32_t i = 0; C && i < C->Count; ++i) out.emplace_back(PStrView(*static_cast<PString*>(C->At(i))));
    return out;
  }
};

TEST_F(HistoryDialogs, TheSearchLineFindsTheLastNameLocksAndDatesShowInFileHistories) {
  // The file history puts the newest entry first: ANNA is 0, NOTES 1 and README 2, and the indexes
  // below rely on that.
  for (const char* n : {"C:\\DOC\\README.TXT", "C:\\READ\\NOTES.TXT", "C:\\DOC\\ANNA.TXT"})
    AddEditHistory(nullptr, n, TEditHistoryBlock());
  HistorySetup.Options = kHistoryDates | kHistorySearch | kHistoryTypeToSearch;
  Then([&] {
    // A failed ASSERT leaves only this lambda, not the test; the steps queued after it still run.
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->GetText(0, 255), "05-03-2024  C:\\DOC\\ANNA.TXT");
    EXPECT_NE(Box()->SearchLine, nullptr);
    EXPECT_EQ(Box()->Size.X, 71);  // the dialog as wide as the desktop less 4
  });
  TypeText("rea");
  Then([&] {
    EXPECT_EQ(Box()->SearchLine->Data, "rea");
    EXPECT_EQ(Box()->Focused, 2);  // README.TXT, not the directory READ
  });
  Press(PcKey::Tab, os::kModShift);  // back to the list
  // The first Space locks entry 2, so Delete only beeps and the range stays 3; the second Space
  // unlocks it, and Delete then gets as far as its question.
  Press(PcKey::Space);
  Press(PcKey::Delete);
  Then([&] {
    EXPECT_TRUE(Box()->IsSelected(2));
    EXPECT_EQ(Con.Beeps.size(), 1u);
    EXPECT_EQ(Box()->Range, 3);
  });
  Press(PcKey::Space);
  Press(PcKey::Delete);
  // The literal is split because D is a hex digit: in one piece, \x03D would be read as a single
  // escape.
  Then([&] { EXPECT_EQ(test::ModalTexts(), "\x03" "Delete the entry?"); });
  Press(PcKey::Enter);  // OK to the question
  Then([&] { EXPECT_EQ(Box()->Range, 2); });
  Press(PcKey::Esc);
  EditHistoryDialog();
  EXPECT_TRUE(Due.empty());
  // The leading space is the mark of an entry that is not locked.
  EXPECT_EQ(FileNames(EditHistory), (std::vector<std::string>{" C:\\DOC\\ANNA.TXT", " C:\\READ\\NOTES.TXT"}));
}

TEST_F(HistoryDialogs, EnterRunsTheNewestCommandAndCtrlEnterOnlyPutsItIn) {
  const std::string dir = test::MakeTempDir("ran");
  const std::string run = "touch " + dir + "/ran";
  // The command history keeps the newest entry last, unlike the file histories: "echo make" is 0
  // and the touch command 1, where the focus starts.
  for (const std::string& l : {std::string("echo make"), run}) AddCmdHistory(l);
  Then([&] {
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->Focused, 1);
    EXPECT_EQ(Box()->GetText(1, 255), " " + run);  // no dates here
  });
  Press(PcKey::Enter);
  CmdHistoryDialog();
  EXPECT_EQ(test::HostDirNames(dir), (std::vector<std::string>{"ran"}));
  EXPECT_EQ(CmdLineText, "");  // taken for running
  // The command just run is still the last entry, so one Up goes from 1 to 0, "echo make".
  Press(PcKey::Up);
  Press(PcKey::Enter, os::kModCtrl);
  CmdHistoryDialog();
  EXPECT_EQ(CmdLineText, "echo make");
  EXPECT_TRUE(Due.empty());
}

TEST_F(HistoryDialogs, EntriesMoveWithShiftAndEditAndDeleteByTheButtons) {
  for (const char* l : {"one", "two", "three"}) AddCmdHistory(l);
  // One past the last of the three entries; deleting one must bring it down to 2, again one past
  // the end.
  CmdHistoryPos = 3;
  MiscSetup.ConfirmOptions &= static_cast<uint16_t>(~0x2000);
  // The focus starts on "three" at 2 and goes along with the entry to 1: one, three, two.
  Press(PcKey::Up, os::kModShift);  // "three" before "two"
  Then([&] { EXPECT_EQ(Box()->Focused, 1); });
  Press(PcKey::Home);
  Press(PcKey::E, os::kModAlt);  // the edit button: an input box
  Then([&] { EXPECT_NE(dynamic_cast<TDialog*>(Framework.TopView), nullptr); });
  Press(PcKey::End);
  TypeText("s");
  Press(PcKey::Enter);
  // No answer to a question is queued here; the next key is the Esc that closes the dialog. Home
  // had put the focus on the first entry, so that one goes and "three", "two" remain.
  Press(PcKey::D, os::kModAlt);  // the delete button
  Press(PcKey::Esc);
  CmdHistoryDialog();
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(Names(CmdHistory), (std::vector<std::string>{" three", " two"}));
  EXPECT_EQ(CmdHistoryPos, 2);
}

TEST_F(HistoryDialogs, FileEntriesOpenGoToTheirPanelOrAreAskedForWhenGone) {
  // Being static, it can be used by lambdas that capture nothing and is still there if a seam is
  // called after the test; it is cleared because it keeps its contents when the test is repeated
  // in one process.
  static std::vector<std::string> opened;
  opened.clear();
  // The windows asked for, none made.
  ShellSeams.Editor.AskOpenAgainEdit = [](std::string_view) { return true; };
  ShellSeams.Editor.NewEditWindow = [](const TRect&, std::string_view Name) -> TView* {
    opened.emplace_back(Name);
    return nullptr;
  };
  ShellSeams.Viewers.NewViewerWindow = [](std::string_view Name) -> TView* {
    opened.push_back("view " + std::string(Name));
    return nullptr;
  };
  AddEditHistory(nullptr, "C:\\NO\\SUCH.TXT", TEditHistoryBlock());
  Press(PcKey::Enter);
  // Nine characters are the control character and the eight of "The file"; the rest of the message
  // is left open.
  Then([&] { EXPECT_EQ(test::ModalTexts().substr(0, 9), "\x03The file"); });
  Press(PcKey::Enter);  // Yes
  EditHistoryDialog();
  EXPECT_EQ(opened, (std::vector<std::string>{";new;C:\\NO\\SUCH.TXT"}));  // the editor makes it
  Press(PcKey::P, os::kModAlt);
  EditHistoryDialog();
  EXPECT_NE(std::find(test::ExecutedCommands().begin(), test::ExecutedCommands().end(), 10106u),
            test::ExecutedCommands().end());

  ViewHistory = new TViewHistory(30, 30);
  InterfaceSetup.Options |= kKeepViewHistory;
  AddViewHistory(nullptr, "C:\\A.TXT", TViewHistoryBlock());
  Press(PcKey::Enter);
  ViewHistoryDialog();
  // Only the last name counts, as the list still holds the editor's from above.
  EXPECT_EQ(opened.back(), "view C:\\A.TXT");
  EXPECT_TRUE(Due.empty());
}

TEST_F(HistoryDialogs, AHistorySwitchedOffOrEmptySaysSo) {
  const uint32_t saved = InterfaceSetup.Options;
  InterfaceSetup.Options &= ~kKeepEditHistory;
  Then([&] { EXPECT_EQ(test::ModalTexts(), "\x03The editor history is switched off (Interface Setup)."); });
  Press(PcKey::Enter);
  EditHistoryDialog();
  InterfaceSetup.Options = saved;
  Then([&] { EXPECT_EQ(test::ModalTexts(), "\x03The history is empty."); });
  Press(PcKey::Enter);
  HexViewHistoryDialog();
  EXPECT_TRUE(Due.empty());
}

TEST_F(HistoryDialogs, TheDirectoryHistoryStartsOnThePanelsDirectory) {
  for (const char* d : {"C:\\A", "C:\\B", "C:\\C"}) AddDirHistory(d);
  // The newest comes first, so the list is C, B, A; "c:\b" finds "C:\B" at 1 whatever the case,
  // and Down then leads to A at 2.
  Then([&] { EXPECT_EQ(Box()->Focused, 1); });
  Press(PcKey::Down);
  Press(PcKey::Enter);
  // Both input and result: it chooses the entry to start on and comes back as the chosen directory
  // with a closing backslash.
  String dir = "c:\\b";
  EXPECT_TRUE(DirHistoryDialog(dir));
  EXPECT_EQ(dir, "C:\\A\\");
  EXPECT_TRUE(Due.empty());
}

}  // namespace
}  // namespace qor
