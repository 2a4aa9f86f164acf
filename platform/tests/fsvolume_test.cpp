// The mount table and the drive bitmap: a network root is judged by the
// table alone, a local root by its directory.
#include "platform/internal/fsvolume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/fs.h"
#include "platform/oserror.h"
#include "testkit/testkit.h"

namespace qor::os {
namespace {

using fsimpl::MountTable;

TEST(MountTable, ParsesMountInfoWithItsEscapes) {
  // The C++ literal's \\040 reaches the parser as the four characters \040, mountinfo's octal form
  // of a space, so the second mount point reads "/mnt/my disk". The last line lacks the expected
  // fields and adds no entry, hence two entries from three lines.
  const MountTable t = fsimpl::ParseMountInfo(
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 0:40 / /mnt/my\\040disk rw - nfs4 srv:/export rw,vers=4\n"
      "no fields\n");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].Point, "/");
  EXPECT_EQ(t[0].Type, "ext4");
  // Device is the major:minor field ahead of the mount point, while type and source are read after
  // the lone "-".
  EXPECT_EQ(t[0].Device, "8:1");
  EXPECT_EQ(t[0].Source, "/dev/sda1");
  EXPECT_EQ(t[1].Point, "/mnt/my disk");
  EXPECT_EQ(t[1].Type, "nfs4");
  EXPECT_EQ(t[1].Source, "srv:/export");
  EXPECT_FALSE(fsimpl::CurrentMounts().empty());
}

TEST(MountTable, ANetworkRootIsJudgedByTheTableAlone) {
  const std::string dir = test::MakeTempDir("root");
  test::WriteHostFile(dir + "/file", "x");
  const MountTable t = {{"/", "ext4", "8:1", "/dev/sda1"},
                        {"/net", "nfs4", "0:40", "srv:/"},
                        {"/net/local", "ext4", "8:2", "/dev/sda2"},
                        {"/home/u/share", "cifs", "0:41", "//srv/share"}};
  struct Case {
    std::string Root;
    bool Network, Present;
  };
  // For /net/local/missing the nearest mount is ext4, yet the nfs4 mount at /net above it still
  // makes the root a network one, so the longest match alone does not decide.
  const Case cases[] = {
      {"/net/srv/never/stat", true, true},  // not there, but never looked at
      {"/net/local/missing", true, true},   // a local mount below a network one
      {"/home/u/share", true, true},
      {"/netx/missing", false, false},  // a name that only begins like the mount
      {dir, false, true},
      {dir + "/file", false, false},  // no directory
      {dir + "/gone", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fsimpl::NetworkMountOver(t, c.Root) != nullptr, c.Network) << c.Root;
    EXPECT_EQ(fsimpl::RootPresent(t, c.Root), c.Present) << c.Root;
  }
  // The "fuse." prefix does not settle it; the part after it does.
  EXPECT_TRUE(fsimpl::IsNetworkFsType("fuse.sshfs"));
  EXPECT_FALSE(fsimpl::IsNetworkFsType("fuse.portal"));
}

TEST(MountTable, TheDriveBitmapFollowsTheRootDirectory) {
  const std::string dir = test::MakeTempDir("drive");
  test::MapDrive('D', dir);
  // Bitmap bits count from A as 0, so D is bit 3, but QueryDiskParams counts drives from 1, so D
  // is 4 there.
  const uint32_t d = 1u << 3;
  int current = 0;
  uint32_t map = 0;
  QueryCurrentDisk(current, map);
  EXPECT_TRUE(map & d);
  EXPECT_TRUE(map & (1u << 2));
  ASSERT_EQ(rmdir(dir.c_str()), 0);
  QueryCurrentDisk(current, map);
  EXPECT_FALSE(map & d);
  DiskParams p;
  EXPECT_EQ(QueryDiskParams(4, p), ERROR_NOT_READY);
  // The mapping of D is not renewed: recreating the same path is enough to bring the drive back.
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  QueryCurrentDisk(current, map);
  EXPECT_TRUE(map & d);
  EXPECT_EQ(QueryDiskParams(4, p), NO_ERROR);
  EXPECT_EQ(p.DeviceType, 5);
  EXPECT_EQ(p.Attributes & 1, 1);
}

}  // namespace
}  // namespace qor::os
