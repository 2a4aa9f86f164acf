// The standard file dialog on a mapped drive: an empty mask, a typed mask
// and a directory that read the lists again, the names it answers, its
// error texts, the moves between the line and the lists, the preview on
// special files and the size of a large file in the pane.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/seams.h"
#include "testkit/testkit.h"
#include "ui/files/filedialog.h"
#include "ui/tests/menukit.h"
#include "ui/tests/modaltexts.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::PcKey;

// `Exec` runs a modal dialog and returns when it closes. Each test therefore queues its keys and
// its `Then` checks first, in the order they are to happen, and calls `Exec` last; the checks run
// while the dialog is open. The last queued key has to end the dialog.
class FileDialogs : public test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Root = test::MakeTempDir("dialog");
    // The drive must be mapped before it can be made the current directory, and the tests with an
    // empty mask start from there.
    test::MapDrive('D', Root);
    LfnChDir("D:\\");
  }
  void Put(const std::string& Name, std::string_view Bytes = "x") { test::WriteHostFile(Root + "/" + Name, Bytes); }
  void Dir(const std::string& Name) { ASSERT_EQ(mkdir((Root + "/" + Name).c_str(), 0700), 0); }
  void TypeText(std::string_view Text) {
    for (char c : Text) {
      bool shifted = false;
      // Turns each character into the key that types it, with Shift where the character needs it,
      // so the text reaches the dialog as key presses.
      const PcKey k = os::KeyOfChar(static_cast<uint8_t>(c), shifted);
      Key(k, shifted ? os::kModShift : 0);
    }
  }
  std::string Exec(std::string_view Mask, uint32_t Options = fdOKButton | fdHelpButton) {
    return std::string(ExecFileDialog(Mask, "Title", "~N~ame", Options, 5).view());
  }
  // Gives null when the view on top is something else, such as a message box, so checks after an
  // error also prove that the box is gone.
  static TFileDialog* Running() { return dynamic_cast<TFileDialog*>(Framework.TopView); }
  static std::vector<std::string> Names(TFileListBox* L) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < L->Range; ++i) out.emplace_back(L->GetText(i, 255).view());
    return out;
  }
  // Row Y of the information pane as the screen shows it.
  std::string PaneRow(int32_t Y) {
    // Finds the pane by its type, turns the start of its row into screen coordinates and reads as
    // many cells as the pane is wide. It needs the file dialog on top.
    TFileDialog* d = Running();
    auto* pane = static_cast<TFileInfoPane*>(
        d->FirstThat([](TView* V) { return dynamic_cast<TFileInfoPane*>(V) != nullptr; }));
    TPoint at;
    pane->MakeGlobal(TPoint{0, Y}, at);
    return Glyphs(at.X, at.Y, pane->Size.X);
  }

  std::string Root;
};

TEST_F(FileDialogs, AnEmptyMaskListsEveryFileWithAnEmptyLineAndCancelGivesNothing) {
  Put("a.txt");
  Put("b");
  Dir("sub");
  Then([&] {
    TFileDialog* d = Running();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FileName->Data, "");
    EXPECT_EQ(d->WildCard, "*.*");
    EXPECT_EQ(d->DirectoryText(), "D:\\");
    // The directory `sub` is missing here because the file list holds files alone.
    EXPECT_EQ(Names(d->FileList), (std::vector<std::string>{"a.txt", "b"}));
    EXPECT_EQ(d->Size, (TPoint{60, 17}));
    EXPECT_TRUE(d->HasPreview());
  });
  Key(PcKey::Esc);
  EXPECT_EQ(Exec(""), "");
}

// Starts in `D:\sub`. The mask `*.c` leaves `x.c` and the file list becomes selected. Going up
// with `..\` keeps that mask, and as `D:\` has no file for it, the input line is selected instead.
// The final name is joined to the directory shown by then, not to the one the dialog started in.
TEST_F(FileDialogs, AMaskOrADirectoryReadsTheListsAndANameEnds) {
  Dir("sub");
  Put("sub/x.c");
  Put("sub/y.h");
  TypeText("*.c");
  Key(PcKey::Enter);
  Then([&] {
    TFileDialog* d = Running();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->WildCard, "*.c");
    EXPECT_EQ(Names(d->FileList), (std::vector<std::string>{"x.c"}));
    EXPECT_TRUE(d->FileList->GetState(sfSelected));
  });
  Key(PcKey::Tab, os::kModShift);
  TypeText("..\\");
  Key(PcKey::Enter);
  Then([&] {
    TFileDialog* d = Running();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DirectoryText(), "D:\\");
    EXPECT_EQ(d->WildCard, "*.c");
    EXPECT_TRUE(d->FileName->GetState(sfSelected));
  });
  Key(PcKey::Tab);
  Key(PcKey::Tab, os::kModShift);
  TypeText("readme");
  Key(PcKey::Enter);
  // A name without extension is answered as typed, as a full path.
  EXPECT_EQ(Exec("D:\\sub\\*.*"), "D:\\readme");
}

TEST_F(FileDialogs, ABadNameOrDirectoryIsReportedAndTheDialogStays) {
  TypeText("x+y.txt");
  Key(PcKey::Enter);
  Then([&] { EXPECT_EQ(test::ModalTexts(), "\x03T19"); });
  // Closes the message box; the dialog below it is still running and takes the text that follows.
  Key(PcKey::Enter);
  TypeText("D:\\nodir\\*.txt");
  Key(PcKey::Enter);
  Then([&] { EXPECT_EQ(test::ModalTexts(), "\x03T18"); });
  Key(PcKey::Enter);
  Then([&] {
    ASSERT_NE(Running(), nullptr);
    EXPECT_TRUE(Running()->FileName->GetState(sfSelected));
  });
  Key(PcKey::Esc);
  EXPECT_EQ(Exec("D:\\*.*"), "");
  // Nothing is left in the queue, so every check above really ran before the dialog ended.
  EXPECT_TRUE(Watch->Due.empty());
}

// Each selected entry is copied to the input line: a file by its name, a directory as a path with
// the mask added, and the drive entry as `D:` with the mask.
TEST_F(FileDialogs, MovesBetweenTheLineAndTheListsTellTheLineTheEntry) {
  Put("a.txt");
  Dir("sub");
  Key(PcKey::Tab);
  Then([&] {
    EXPECT_TRUE(Running()->FileList->GetState(sfSelected));
    EXPECT_EQ(Running()->FileName->Data, "a.txt");
  });
  Key(PcKey::Right);
  Then([&] {
    EXPECT_TRUE(Running()->DirList->GetState(sfSelected));
    EXPECT_EQ(Running()->FileName->Data, "sub\\*.*");
  });
  Key(PcKey::Down);
  Then([&] { EXPECT_EQ(Running()->FileName->Data, "D:*.*"); });
  Key(PcKey::Esc);
  Exec("D:\\*.*");

  // Without files Tab goes from the line to the directories at once.
  Key(PcKey::Tab);
  Then([&] { EXPECT_TRUE(Running()->DirList->GetState(sfSelected)); });
  Key(PcKey::Left);
  Then([&] { EXPECT_TRUE(Running()->FileName->GetState(sfSelected)); });
  Key(PcKey::Esc);
  // No file matches this mask, so the file list stays empty.
  Exec("D:\\*.zz");
}

// The preview skips the empty line and the one of spaces, trims the indentation and shows the text
// after one blank column. Opening a FIFO that has no writer would block, so the test would hang if
// the preview tried to read it.
TEST_F(FileDialogs, ThePreviewShowsAFilesFirstLineAndPassesOverSpecialFiles) {
  Put("a.txt", "\n   \n  the first line  \nsecond\n");
  ASSERT_EQ(mkfifo((Root + "/b.fifo").c_str(), 0600), 0);
  // Making a device node takes root rights. Without them the file is absent, and the step for it
  // further down is left out so that the next Down still lands on `d.txt`.
  const bool device = geteuid() == 0 && mknod((Root + "/c.dev").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  Put("d.txt", "last");
  FileDialogPreview = 1;
  Key(PcKey::Tab);
  Then([&] { EXPECT_EQ(PaneRow(1).substr(0, 15), " the first line"); });
  Key(PcKey::Down);
  Then([&] {
    EXPECT_EQ(Running()->FileName->Data, "b.fifo");
    // The row must be wholly blank, with nothing left of the first file's text.
    EXPECT_EQ(PaneRow(1), std::string(58, ' '));
  });
  if (device) {
    Key(PcKey::Down);
    Then([&] { EXPECT_EQ(Running()->FileName->Data, "c.dev"); });
  }
  Key(PcKey::Down);
  Then([&] { EXPECT_EQ(PaneRow(1).substr(0, 5), " last"); });
  Key(PcKey::Esc);
  Exec("D:\\*.*", fdOKButton | fdPreview);
}

TEST_F(FileDialogs, ThePaneShowsTheWholeSizeOfALargeFile) {
  // The comma creates the empty file first and then hands its path to `truncate`. The size is 5 *
  // 2^30, which does not fit in 32 bits; cut to them it would read 1073741824. The file is
  // extended without writing its data.
  ASSERT_EQ(truncate((test::WriteHostFile(Root + "/big.img", ""), Root + "/big.img").c_str(), 5368709120LL), 0);
  Dir("sub");
  // With the preview option off, row 1 of the pane shows the name and size of the entry instead of
  // its text.
  UiSettings.InterfaceOptions &= ~kFilePreviewOption;
  Key(PcKey::Tab);
  Then([&] {
    const std::string row = PaneRow(1);
    EXPECT_NE(row.find(" big.img"), std::string::npos) << row;
    EXPECT_NE(row.find("5368709120  "), std::string::npos) << row;
    EXPECT_EQ(PaneRow(0).substr(0, 5), " D:\\*");
  });
  Key(PcKey::Right);
  Then([&] { EXPECT_NE(PaneRow(1).find("T155"), std::string::npos) << PaneRow(1); });
  Key(PcKey::Esc);
  Exec("D:\\*.*");
}

}  // namespace
}  // namespace qor
