// The clipboard file is written safely: owner only, and the old file kept
// whole when the new one cannot take its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/progfiles.h"
#include "platform/faults.h"
#include "platform/fs.h"
#include "shell/host/clipfile.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

class ClipboardFile : public testing::Test {
 protected:
  void SetUp() override {
    Host = test::MakeTempDir("clip");
    std::string dir;
    ASSERT_EQ(os::HostToProgramPath(Host, dir), 0);
    ClipDir = dir + "\\";
  }
  void TearDown() override { ClipDir.clear(); }
  std::string Host;
};

TEST_F(ClipboardFile, IsTheOwnersOnlyAndReplacedWholeOrNotAtAll) {
  Owned<TStreamList> lines(NewStreamList());
  lines->InsertStr("secret", -1);
  ASSERT_TRUE(SaveClipboardFile(lines.get()));
  const std::string path = Host + "/qor.clp";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(test::ReadHostFile(path), "secret\r\n");

  lines->InsertStr("more", -1);
  os::FailNextCalls(os::FaultCall::Write, ENOSPC);  // the disk is full
  EXPECT_FALSE(SaveClipboardFile(lines.get()));
  EXPECT_EQ(test::ReadHostFile(path), "secret\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);  // it cannot be replaced
  EXPECT_FALSE(SaveClipboardFile(lines.get()));
  EXPECT_EQ(test::ReadHostFile(path), "secret\r\n");
  EXPECT_EQ(test::HostDirNames(Host), std::vector<std::string>{"qor.clp"});
}

}  // namespace
}  // namespace qor
