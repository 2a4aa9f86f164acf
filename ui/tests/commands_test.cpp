/*
 * Checks the global command set and the allocator of hot letters. The command tests share global
 * state, so the fixture calls ResetFramework first and each test begins from the starting set.
 * Changes are read back through CommandEnabled and the CommandSetChanged flag, while
 * CommandAvailable also depends on DriverSettings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/strings.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/hotkeys.h"

namespace qor {
namespace {

class Commands : public testing::Test {
 protected:
  void SetUp() override { ResetFramework(); }
};

TEST_F(Commands, TheSetAtStart) {
  EXPECT_TRUE(CommandEnabled(70000));
  EXPECT_TRUE(CommandEnabled(9));
  EXPECT_TRUE(CommandEnabled(255));
  for (uint32_t off : {4u, 5u, 6u, 7u, 8u, 46u, 47u, 3033u, 173u, 19028u, 3013u}) EXPECT_FALSE(CommandEnabled(off)) << off;
  EXPECT_TRUE(CommandEnabled(3014));
  EXPECT_FALSE(Framework.CommandSetChanged);
}

TEST_F(Commands, BulkChangesMarkTheSetOnlyWhenABitChanges) {
  TCommandBits bits;
  bits.Add(9);
  bits.Add(200);
  EnableCommands(bits);
  EXPECT_FALSE(Framework.CommandSetChanged);
  DisableCommands(bits);
  EXPECT_TRUE(Framework.CommandSetChanged);
  EXPECT_FALSE(CommandEnabled(200));
  // Cleared by hand, so that the check after SetCommands shows that an equal set leaves the flag
  // alone.
  Framework.CommandSetChanged = false;
  TCommandBits saved;
  GetCommands(saved);
  EXPECT_FALSE(saved.Has(9));
  EXPECT_FALSE(saved.Has(5));
  EXPECT_TRUE(saved.Has(10));
  SetCommands(saved);
  EXPECT_FALSE(Framework.CommandSetChanged);
  // With 9 and 200 on again the set differs from the saved one; SetCommands must take 9 off, so it
  // replaces the set and does not add to it.
  EnableCommands(bits);
  SetCommands(saved);
  EXPECT_TRUE(Framework.CommandSetChanged);
  EXPECT_FALSE(CommandEnabled(9));
}

TEST_F(Commands, AvailabilityFollowsTheAdvancedSetting) {
  // 3084 is enabled yet needs bit 0x100 to be available, and 3043 needs 0x10; 3042 needs neither.
  DriverSettings.SystemAdvanced = 0;
  EXPECT_TRUE(CommandEnabled(3084));
  EXPECT_FALSE(CommandAvailable(3084));
  EXPECT_FALSE(CommandAvailable(3043));
  EXPECT_TRUE(CommandAvailable(3042));
  DriverSettings.SystemAdvanced = 0x100;
  EXPECT_TRUE(CommandAvailable(3084));
  EXPECT_FALSE(CommandAvailable(3043));
  DriverSettings.SystemAdvanced = 0x10;
  EXPECT_TRUE(CommandAvailable(3043));
  EXPECT_FALSE(CommandAvailable(5));  // still only what is enabled
}

TEST(HotKeys, EveryItemGetsADistinctLetter) {
  struct Case {
    std::vector<std::string> Items, Want;
  };
  const Case cases[] = {
      {{"~F~ile", "~F~ind"}, {"~F~ile", "F~i~nd"}},
      {{"a~~b"}, {"~a~~~b"}},
      {{"ab", "ab", "b a"}, {"~a~b", "a~b~", "b a"}},             // spaces and used letters only
      {{"~F~ile", "~f~oo~~bar"}, {"~F~ile", "f~o~o~~bar"}},       // case does not matter
      {{"\xA0x", "\x80y"}, {"~\xA0~x", "\x80~y~"}},               // national letters by the case table
      {{"Open", "~E~xit", "Edit"}, {"~O~pen", "~E~xit", "E~d~it"}},  // marks win over earlier items
      {{"~~", ""}, {"~~", ""}},
  };
  for (const Case& c : cases) {
    THotKeyAllocator a;
    std::vector<String> texts(c.Items.begin(), c.Items.end());
    for (String& t : texts) a.Register(t);
    // Runs after all marks are registered. Each text takes its first free letter: "ab", "ab", "b
    // a" get a, then b, then none.
    for (String& t : texts) a.AutoAssign(t);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].str(), c.Want[i]) << c.Items[0] << " #" << i;
  }
}

}  // namespace
}  // namespace qor
