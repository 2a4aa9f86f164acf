// The directory choice: the nearest directory that can be entered, the
// fall-backs, and the system-error box asked only for the preferred drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/seams.h"
#include "shell/host/dirchoice.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

struct Asked {
  int32_t Code, Drive;
  bool operator==(const Asked&) const = default;
};
std::vector<Asked>& Boxes() {
  static std::vector<Asked> boxes;
  return boxes;
}
int Retries = 0;

class DirChoice : public testing::Test {
 protected:
  void SetUp() override {
    Boxes().clear();
    Retries = 0;
    CoreSeams.Ui.SysErrorBox = [](int32_t Code, int32_t Drive) -> int32_t {
      Boxes().push_back({Code, Drive});
      return Retries-- > 0 ? kSysErrRetry : kSysErrAbort;
    };
    C = test::MakeTempDir("c");
    D = test::MakeTempDir("d");
    mkdir((D + "/A").c_str(), 0700);
    test::MapDrive('C', C);
    test::MapDrive('D', D);
  }
  std::string C, D;
};

TEST_F(DirChoice, TheNearestDirectoryThatCanBeEntered) {
  const struct {
    const char *Preferred, *Alternative, *Want;
    std::vector<Asked> Boxes;
  } cases[] = {
      {"D:\\A\\B\\C", "", "D:\\A", {}},
      {"d:\\a\\", "", "D:\\a", {}},
      {"Q:\\X", "R:\\Y", "C:\\", {{21, 16}}},   // the retry question for Q: only
      {"\\\\", "D:\\A", "D:\\A", {}},           // "\\" alone is no directory
      {"D:\\NONE", "C:\\", "D:\\", {}},        // a parent of the preferred one comes first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Preferred);
    Boxes().clear();
    EXPECT_EQ(GetValidDirectory(c.Preferred, c.Alternative), c.Want);
    EXPECT_EQ(Boxes(), c.Boxes);
    EXPECT_FALSE(SysErrQuietAbort);
    EXPECT_FALSE(UserAbort);
    EXPECT_EQ(IoError, 0);
  }
  // Each try enters the directory.
  GetValidDirectory("D:\\A", "");
  String here;
  LfnGetDir(0, here);
  EXPECT_EQ(here, "D:\\A");
  // An empty alternative is the current directory.
  EXPECT_EQ(GetValidDirectory("Q:\\", ""), "D:\\A");
}

TEST_F(DirChoice, ARetriedDriveIsAskedAgainAndNoneLeftFailsQuietly) {
  Retries = 2;
  EXPECT_EQ(GetValidDirectory("Q:\\X", "R:\\"), "C:\\");
  EXPECT_EQ(Boxes(), (std::vector<Asked>{{21, 16}, {21, 16}, {21, 16}}));
  // Without C: (and A:) nothing can be entered: empty, and the next hard
  // error fails without a box.
  test::MapDrive('C', "");
  Boxes().clear();
  EXPECT_EQ(GetValidDirectory("Q:\\X", "R:\\"), "");
  EXPECT_TRUE(SysErrQuietAbort);
}

}  // namespace
}  // namespace qor
