// One line assembled through fasm: the code, the messages, the refused
// lines, the time and memory limits, and a missing assembler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environ.h"
#include "platform/runner.h"
#include "testkit/testkit.h"
#include "x86/assemble.h"

namespace qor {
namespace {

std::vector<uint8_t> Code() { return std::vector<uint8_t>(AsmCode, AsmCode + AsmCount); }

bool HaveFasm() { return os::RunQuiet({"fasm"}, 5000).Started; }

TEST(AssembleLine, CodeAndMessages) {
  if (!HaveFasm()) GTEST_SKIP() << "fasm is not installed";
  ASSERT_TRUE(AssembleLine(32, 0, "mov eax,1")) << AsmMessage.str();
  EXPECT_EQ(Code(), (std::vector<uint8_t>{0xB8, 0x01, 0x00, 0x00, 0x00}));
  ASSERT_TRUE(AssembleLine(32, 0x00401000, "mov eax,$"));
  EXPECT_EQ(Code(), (std::vector<uint8_t>{0xB8, 0x00, 0x10, 0x40, 0x00}));
  ASSERT_TRUE(AssembleLine(16, 0, "mov eax,1"));
  EXPECT_EQ(Code(), (std::vector<uint8_t>{0x66, 0xB8, 0x01, 0x00, 0x00, 0x00}));
  ASSERT_TRUE(AssembleLine(7, 0, "push r8"));  // every other mode is 64
  EXPECT_EQ(Code(), (std::vector<uint8_t>{0x41, 0x50}));
  struct {
    const char* Text;
    const char* Message;
  } failures[] = {
      {"mov [eax],1", "operand size not specified"},
      {"jmp foo", "undefined symbol 'foo'"},
      {"mov eax,ax", "operand sizes do not match"},
  };
  for (const auto& f : failures) {
    EXPECT_FALSE(AssembleLine(32, 0, f.Text)) << f.Text;
    EXPECT_EQ(AsmMessage.view(), f.Message) << f.Text;
    EXPECT_EQ(AsmCount, 0u);
  }
  // More than 256 bytes of code are cut to 256.
  ASSERT_TRUE(AssembleLine(32, 0, "times 300 nop"));
  EXPECT_EQ(AsmCount, 256u);
}

TEST(AssembleLine, RefusesMoreThanOneLineAndEndsUnboundedWork) {
  for (const char* text : {"nop\ninc eax", "nop\rinc eax"}) {
    EXPECT_FALSE(AssembleLine(32, 0, text));
    EXPECT_EQ(AsmMessage.view(), "extra characters on line");
  }
  EXPECT_FALSE(AssembleLine(32, 0, std::string_view("nop\0inc eax", 11)));
  if (!HaveFasm()) GTEST_SKIP() << "fasm is not installed";
  // The memory switch ends it long before the time limit.
  EXPECT_FALSE(AssembleLine(32, 0, "times 100000000 db 0"));
  EXPECT_FALSE(AsmMessage.empty());
}

TEST(AssembleLine, WithoutTheAssembler) {
  os::MapEnvironment env({{"PATH", test::MakeTempDir("nofasm")}});
  os::SetEnvironment(&env);
  EXPECT_FALSE(AssembleLine(32, 0, "nop"));
  os::SetEnvironment(nullptr);
  EXPECT_EQ(AsmMessage.view(), "assembler not available");
}

}  // namespace
}  // namespace qor
