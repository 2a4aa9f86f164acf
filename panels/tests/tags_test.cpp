// The saved selections: the list that follows every change of a mark, its
// file qor.tag, and a second path with the same checksum.
#include "panels/tags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/collect.h"
#include "core/progfiles.h"
#include "core/registry.h"
#include "panels/filerec.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using namespace std::string_literals;

// A record of Name in Dir, its checksum Crc (0: the path's own).
struct Rec {
  TFileRec R;
  Rec(const char* Dir, const char* Name, uint32_t Crc = 0) {
    R.Dir = NewStr(Dir);
    R.Name = NewStr(Name);
    // Zero stands for "compute it", so a test cannot force a checksum of zero.
    R.PathCrc = Crc ? Crc : FilePathCrc(Dir, Name);
  }
  // The strings belong to this record and end with it, so R is good only while its Rec lives, and
  // a Rec is not to be copied.
  ~Rec() {
    DisposeStr(R.Dir);
    DisposeStr(R.Name);
  }
  String Path() const { return FileRecPath(&R); }
};

class Tags : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCoreTypes();
    Home = test::MakeTempDir("home") + "/";
    HomeDir = Home;
    // This bit makes SetTagged keep marks in the list; the first test clears it to see them
    // answered but not kept.
    FileManagerSetup.Options2 = 0x20;
    InitTagList();
  }
  void TearDown() override { HomeDir.clear(); }
  std::string Home;
};

// SetTagged answers with the mark it was asked for, and command 17063 is enabled only while the
// list has entries.
TEST_F(Tags, MarksFollowTheListOnlyWhileItIsKept) {
  Rec a("C:\\w", "a"), b("C:\\w", "b");
  EXPECT_TRUE(SetTagged(TagList, true, &a.R));
  EXPECT_TRUE(TagList->Holds(a.Path().view()));
  EXPECT_TRUE(CommandEnabled(17063));
  EXPECT_FALSE(SetTagged(TagList, false, &a.R));
  EXPECT_TRUE(TagList->Empty());
  EXPECT_FALSE(CommandEnabled(17063));

  FileManagerSetup.Options2 = 0;
  EXPECT_TRUE(SetTagged(TagList, true, &b.R));  // answered, not kept
  EXPECT_TRUE(TagList->Empty());
}

TEST_F(Tags, TheFileHoldsTheSignatureAndTheSortedChecksums) {
  // The marks are made in falling order, and 0x90000000 has its top bit set. The file must still
  // hold 7 first, which shows that checksums are ordered as unsigned numbers.
  Rec a("C:\\w", "a", 0x90000000u), b("C:\\w", "b", 7);
  SetTagged(TagList, true, &a.R);
  SetTagged(TagList, true, &b.R);
  SaveTags();
  // The s suffix keeps the zero bytes inside the literal; as a plain C string it would end at the
  // first of them.
  EXPECT_EQ(test::ReadHostFile(Home + "qor.tag"),
            std::string(kTagsSignature) + "\x30\x30\0\0" "\x02\0\0\0" "\x02\0\0\0" "\x0A\0\0\0"
                                          "\x07\0\0\0" "\0\0\0\x90" "\0"s);
  // Nothing else was written beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(Home)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);

  // The list in memory is dropped first, so what is found afterwards can come only from the file.
  DoneTagList();
  LoadTags();
  ASSERT_NE(TagList, nullptr);
  EXPECT_EQ(TagList->Count(), 2);
  // The file stores checksums alone, so after loading any path with a matching checksum counts as
  // held.
  EXPECT_TRUE(TagList->Holds(7, "any path"));  // read back without paths
  EXPECT_TRUE(CommandEnabled(17063));
}

// The three contents are a wrong signature, the right signature followed by a different number,
// and a file that breaks off early. In each case LoadTags must still leave a list behind, never
// null, as it must when the file is missing.
TEST_F(Tags, AForeignOrMissingFileGivesAnEmptyList) {
  for (const std::string& bytes : {"not a tags file at all, but long enough to read..."s,
                                   std::string(kTagsSignature) + "\x33\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"s,
                                   std::string(kTagsSignature) + "\x30\x30\0\0\x05\0\0\0"s}) {
    test::WriteHostFile(Home + "qor.tag", bytes);
    LoadTags();
    ASSERT_NE(TagList, nullptr);
    EXPECT_TRUE(TagList->Empty());
  }
  std::filesystem::remove(Home + "qor.tag");
  LoadTags();
  EXPECT_TRUE(TagList && TagList->Empty());
}

TEST_F(Tags, ASecondPathOfTheSameChecksumIsNotTakenForTheFirst) {
  // Every path now gets the same checksum, so only the stored path can tell the two records apart.
  TagPathCrc = [](std::string_view, std::string_view) { return 0x1234u; };
  Rec a("C:\\w", "a", 0x1234), b("C:\\x", "b", 0x1234);
  SetTagged(TagList, true, &a.R);
  EXPECT_TRUE(TagList->Holds(a.Path().view()));
  EXPECT_FALSE(TagList->Holds(b.Path().view()));
  // Selecting and letting go of the other keeps the first.
  SetTagged(TagList, true, &b.R);
  SetTagged(TagList, false, &b.R);
  EXPECT_TRUE(TagList->Holds(a.Path().view()));
  // Letting go of b must not take away the checksum it shares with a.
  EXPECT_EQ(TagList->Count(), 1);
}

}  // namespace
}  // namespace qor
