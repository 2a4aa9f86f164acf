// The name completion in the command line: a double Tab (NameCompNPHotkeys
// 6) completes the name at the cursor as its host path, quoted for the
// shell that runs the line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/fileapi.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "ui/screen/drivers.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

class CmdLineCompletion : public test::AppTest {
 protected:
  void SetUp() override {
    Host = test::MakeTempDir("cc");
    mkdir((Host + "/Work").c_str(), 0700);
    test::WriteHostFile(Host + "/Work/README.txt", "x");
    test::WriteHostFile(Host + "/Work/it's;here.txt", "x");
    test::MapDrive('W', Host);
    AppTest::SetUp();
    LfnChDir("W:\\Work");
    ASSERT_NE(CmdLine(), nullptr);
    CmdLine()->ReadCurrentDir();
    UiSettings.NameCompOptions = 0;
    UiSettings.NameCompPaths = "";  // the prompt's directory alone
    DriverSettings.NameCompNPHotkeys = 6;
  }
  void TypeLine(std::string_view Text) {
    CmdLineText = Text;
    CmdLine()->CurPos = static_cast<uint16_t>(Text.size());
  }
  std::string Host;
};

TEST_F(CmdLineCompletion, ADoubleTabCompletesTheHostPathQuotedForTheShell) {
  TypeLine("cat rea");
  Key(10, os::PcKey::Tab);
  Key(30, os::PcKey::Tab);
  Run(500);
  EXPECT_EQ(CmdLineText, "cat " + Host + "/Work/README.txt");
  EXPECT_EQ(CmdLine()->CurPos, CmdLineText.size());

  TypeLine("ls W:\\Work\\it");
  Key(10, os::PcKey::Tab);
  Key(30, os::PcKey::Tab);
  Run(500);
  EXPECT_EQ(CmdLineText, "ls '" + Host + "/Work/it'\\''s;here.txt'");
}

}  // namespace
}  // namespace qor
