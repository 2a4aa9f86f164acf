/*
 * Exercises the file layer's write log and injected write faults through real file calls on a
 * temporary directory mapped as drive W:. The fixture's helper creates, writes and closes one file
 * and hands back a single error code, so a test arms a rule, makes files and compares the codes.
 * Host paths under the same directory then show what really reached the disk. Rules stay armed
 * across calls, so they are cleared before the next one is set.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/copyfile.h"
#include "platform/faults.h"
#include "platform/fs.h"
#include "platform/oserror.h"
#include "platform/osfile.h"
#include "testkit/testkit.h"

namespace qor::os {
namespace {

class WriteFaultsTest : public testing::Test {
 protected:
  void SetUp() override {
    Root = test::MakeTempDir("faults");
    test::MapDrive('W', Root);
  }
  // Makes W:\Name with Data through the file calls; the first error.
  int32_t Make(const std::string& Name, const std::string& Data) {
    FileHandle h = kNoHandle;
    if (int32_t e = OpenFile("W:\\" + Name, kModeCreate, h)) return e;
    std::size_t done = 0;
    int32_t e = WriteFile(h, Data.data(), Data.size(), done);
    // A short count without an error code counts as a full disk, so a partial write can't pass as
    // success.
    if (!e && done != Data.size()) e = ERROR_DISK_FULL;
    // The close runs even after a failed write, and its error is returned only when the write had
    // none.
    const int32_t c = CloseFile(h);
    return e ? e : c;
  }
  std::string Root;
};

TEST_F(WriteFaultsTest, TheLogHoldsEveryWriteTypeCallAndARuleStrikesTheNthOfItsKind) {
  StartWriteLog();
  ASSERT_EQ(Make("a", "hello"), 0);
  ASSERT_EQ(CreateDir("W:\\d"), 0);
  ASSERT_EQ(MoveFile("W:\\a", "W:\\d\\a"), 0);
  ASSERT_EQ(DeleteFile("W:\\d\\a"), 0);
  const auto log = WriteLog();
  // Make accounts for three entries (create, write, close); the directory, the move and the delete
  // add one each.
  ASSERT_EQ(log.size(), 6u);
  const WriteCall kinds[] = {WriteCall::Create, WriteCall::Write,  WriteCall::Close,
                             WriteCall::MakeDir, WriteCall::Rename, WriteCall::Unlink};
  for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].Kind, kinds[i]) << i;
  EXPECT_EQ(log[1].HostPath, Root + "/a");
  EXPECT_EQ(log[1].Offset, 0);
  EXPECT_EQ(log[1].Length, 5);

  // The second write under the prefix fails; the first and others pass.
  ArmWriteFault({2, FaultAction::Fail, ENOSPC, static_cast<int>(WriteCall::Write), Root + "/x"});
  EXPECT_EQ(Make("x1", "1"), 0);
  EXPECT_EQ(Make("other", "o"), 0);
  // "x1" was the first match and "other" lies outside the prefix, so this write is the second.
  EXPECT_EQ(Make("x2", "2"), ERROR_DISK_FULL);
  EXPECT_TRUE(WriteFaultStruck());
  EXPECT_EQ(Make("x3", "3"), 0);
  ClearInjectedFaults();

  // Every rename from the first on, not just one.
  ArmWriteFault({1, FaultAction::Fail, EXDEV, static_cast<int>(WriteCall::Rename), "", true});
  EXPECT_EQ(MoveFile("W:\\x1", "W:\\y1"), ERROR_NOT_SAME_DEVICE);
  EXPECT_EQ(MoveFile("W:\\x1", "W:\\y1"), ERROR_NOT_SAME_DEVICE);
  // A repeating rule does not report itself as struck, even after two failed renames.
  EXPECT_FALSE(WriteFaultStruck());
}

TEST_F(WriteFaultsTest, ShortWritesCorruptReadBacksAndKills) {
  ArmWriteFault({1, FaultAction::ShortWrite, 0, static_cast<int>(WriteCall::Write), ""});
  // Three of the six bytes go out, and Make turns the short count into this error.
  EXPECT_EQ(Make("s", "abcdef"), ERROR_DISK_FULL);
  EXPECT_EQ(test::ReadHostFile(Root + "/s"), "abc");
  ClearInjectedFaults();

  ArmWriteFault({1, FaultAction::CorruptReadBack, 0, static_cast<int>(WriteCall::Write), ""});
  FileHandle h = kNoHandle;
  ASSERT_EQ(OpenFile("W:\\r", kModeCreate, h), 0);
  std::size_t done = 0;
  ASSERT_EQ(WriteFile(h, "xyz", 3, done), 0);
  char back[3] = {};
  ASSERT_EQ(ReadFromDisk(h, back, 3, 0, done), 0);
  EXPECT_NE(back[0], 'x');
  EXPECT_EQ(std::string(back + 1, 2), "yz");
  CloseFile(h);
  EXPECT_EQ(test::ReadHostFile(Root + "/r"), "xyz");  // the file itself is right
  ClearInjectedFaults();

  // The kill action ends the whole process, so it runs in a child; 42 becomes the exit code.
  const pid_t child = fork();
  if (child == 0) {
    ArmWriteFault({1, FaultAction::Kill, 42, static_cast<int>(WriteCall::MakeDir), ""});
    CreateDir("W:\\never");
    // Reached only if the kill did not happen; status 0 then fails the check for 42.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
  EXPECT_FALSE(test::HostDirNames(Root).empty());
  struct stat st {};
  EXPECT_NE(stat((Root + "/never").c_str(), &st), 0);
}

}  // namespace
}  // namespace qor::os
