// The environment variables dialog on the application's desktop, over the
// process's own environment: the names it makes, adding, renaming,
// clearing and deleting variables, what OK writes and what it leaves as
// the host has it, Cancel, and a program started afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "core/objects.h"
#include "platform/keycodes.h"
#include "shell/gadgets/environment.h"
#include "shell/running/running.h"
#include "shell/tests/scriptkit.h"
#include "testkit/testkit.h"
#include "ui/controls/labels.h"
#include "ui/dialogs/dialogs.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

using os::PcKey;

// Checks how an environment line is split into name and value, then runs the dialog against the
// real process environment. Each dialog test first queues keys and actions, and EditEnvironment
// then plays them in order while it is modal; only after it returns is the environment read back.
// The process environment outlives a test, so the fixture sets its variables before each one and
// removes them, with the names the tests make, afterwards.
TEST(EnvItems, NamesLoseTheirBlanksAndKeepTheirCase) {
  const struct {
    const char* Text;
    const char* Name;
    const char* Value;
  } cases[] = {
      {"path=/bin", "path", "/bin"},
      {" my var =x", "myvar", "x"},
      {"=C:=C:\\", "=C:", "C:\\"},
      {"NOVALUE", "NOVALUE", ""},
      {"A==b", "A", "=b"},
  };
  for (const auto& c : cases) {
    // The split is at the first "=" after the first character, so "=C:=C:\" is named "=C:" and
    // "A==b" has the value "=b". Blanks go from inside the name too.
    Local<TEnvItem> item(c.Text);
    EXPECT_EQ(PStrView(item.Name), c.Name) << c.Text;
    EXPECT_EQ(item.Value, c.Value) << c.Text;
  }
}

class EnvDialog : public test::ScriptedAppTest {
 protected:
  void SetUp() override {
    ScriptedAppTest::SetUp();
    for (const auto& [name, value] : kVars) setenv(name, value, 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : kVars) unsetenv(name);
    for (const char* name : {"qtest_lower", "myvar", "qtest_renamed"}) unsetenv(name);
    ScriptedAppTest::TearDown();
  }
  static TEnvListBox* Box() { return InModal<TEnvListBox>(); }
  // The item of that name focused, as the keys would.
  static void FocusOn(std::string_view Name) {
    // A name that is not in the list leaves the focus where it was.
    TEnvListBox* box = Box();
    for (int32_t i = 0; i < box->Range; ++i)
      if (box->GetText(i, 255) == Name) box->FocusItemNum(i);
  }
  static std::string Env(const char* Name) {
    // An unset variable must differ from an empty one, since QTEST_EMPTY has to survive as "".
    const char* v = std::getenv(Name);
    return v ? v : "<unset>";
  }

  static constexpr std::pair<const char*, const char*> kVars[] = {
      {"QTEST_EMPTY", ""}, {"QTEST_WIDE", "\xE4\xB8\xAD\xE6\x96\x87"}, {"QTEST_CLEAR", "x"}, {"QTEST_CHANGE", "old"},
      {"QTEST_GONE", "y"},
  };
};

TEST_F(EnvDialog, OKWritesWhatChangedAndLeavesTheRestAsTheHostHasIt) {
  Then([&] {
    ASSERT_NE(Box(), nullptr);
    FocusOn("QTEST_CLEAR");
    // The line holds the focused item's value, and moving the focus takes over what stands in it;
    // hence the FocusOn after each edit.
    Box()->ValueLine->Data.clear();
    FocusOn("QTEST_CHANGE");
    auto* d = static_cast<TDialog*>(Framework.TopView);
    auto* length = dynamic_cast<TParamText*>(d->Links[0]);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->GetText(), "Length: 3");
    Box()->ValueLine->Data = "new";
    FocusOn("QTEST_WIDE");  // passed over, not changed
    FocusOn("QTEST_CHANGE");
  });
  Press(PcKey::A, os::kModAlt);
  TypeText("qtest_lower=/bin");
  Press(PcKey::Enter);
  Press(PcKey::A, os::kModAlt);
  TypeText(" my var =x");
  Press(PcKey::Enter);
  Then([&] { FocusOn("QTEST_GONE"); });
  Press(PcKey::D, os::kModAlt);
  Press(PcKey::Enter);  // Yes
  Press(PcKey::Enter);  // OK
  EditEnvironment();
  EXPECT_TRUE(Due.empty());
  // Emptying a value removes the variable, while QTEST_EMPTY, which was empty before and not
  // edited, stays set.
  EXPECT_EQ(Env("QTEST_CLEAR"), "<unset>");
  EXPECT_EQ(Env("QTEST_GONE"), "<unset>");
  EXPECT_EQ(Env("QTEST_CHANGE"), "new");
  EXPECT_EQ(Env("qtest_lower"), "/bin");
  EXPECT_EQ(Env("QTEST_LOWER"), "<unset>");
  EXPECT_EQ(Env("myvar"), "x");
  EXPECT_EQ(Env("QTEST_EMPTY"), "");
  EXPECT_EQ(Env("QTEST_WIDE"), "\xE4\xB8\xAD\xE6\x96\x87");
  // A program the program starts now sees it.
  const std::string out = test::MakeTempDir("env") + "/out";
  // The shell is a child process, so it sees the new values only if OK wrote them to the
  // environment that is inherited.
  ASSERT_TRUE(RunCommand("echo \"$QTEST_CHANGE:$qtest_lower\" > " + out, "", false, false));
  EXPECT_EQ(test::ReadHostFile(out), "new:/bin\n");
}

TEST_F(EnvDialog, ARenameKeepsTheCaseTypedAndCancelChangesNothing) {
  Then([&] { FocusOn("QTEST_CHANGE"); });
  Press(PcKey::R, os::kModAlt);
  Press(PcKey::Y, os::kModCtrl);  // the old name out of the line
  TypeText("qtest_renamed");
  Press(PcKey::Enter);
  Then([&] { EXPECT_EQ(Box()->GetText(Box()->Focused, 255), "qtest_renamed"); });
  Press(PcKey::Enter);
  EditEnvironment();
  EXPECT_EQ(Env("QTEST_CHANGE"), "<unset>");
  EXPECT_EQ(Env("qtest_renamed"), "old");

  Then([&] {
    FocusOn("QTEST_CLEAR");
    Box()->ValueLine->Data = "changed";
    FocusOn("qtest_renamed");
  });
  // The deletion is confirmed in the list before Esc, so Cancel has both an edit and a deletion to
  // drop.
  Press(PcKey::D, os::kModAlt);
  Press(PcKey::Enter);
  Press(PcKey::Esc);
  EditEnvironment();
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(Env("QTEST_CLEAR"), "x");
  EXPECT_EQ(Env("qtest_renamed"), "old");
}

}  // namespace
}  // namespace qor
