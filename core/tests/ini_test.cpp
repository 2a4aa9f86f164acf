#include "core/ini.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/progfiles.h"
#include "core/tests/filesteps.h"
#include "platform/faults.h"
#include "platform/osfile.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

class IniFiles : public testing::Test {
 protected:
  void SetUp() override {
    IniClose();
    IniFlushAnsi();
    test::MapDrive('I', Dir_ = test::MakeTempDir("ini"));
  }
  void TearDown() override {
    IniClose();
    IniFlushAnsi();
  }

  std::string Host(std::string_view Name) const { return Dir_ + "/" + std::string(Name); }
  void Write(std::string_view Name, std::string_view Bytes) const { test::WriteHostFile(Host(Name), Bytes); }
  std::string Read(std::string_view Name) const { return test::ReadHostFile(Host(Name)); }
  bool Exists(std::string_view Name) const { return std::filesystem::exists(Host(Name)); }

  std::string Dir_;
};

constexpr std::string_view kConfig =
    "; QOR configuration\r\n"
    "Version=3\r\n"
    "\r\n"
    "[System Setup]\r\n"
    "; comment inside a section\r\n"
    "Options=79\r\n"
    "Unknown Key = spaced value\r\n"
    "\r\n"
    "[Colors] ; screen\r\n"
    "Mask =x\r\n"
    "Desk=1\r\n"
    "\r\n"
    "[Last]\r\n"
    "Z=26\r\n";

TEST_F(IniFiles, EditsKeepEverythingElseByteForByte) {
  Write("qor.ini", kConfig);
  // The .CFG path here and the .INI path below name one file: both edits must end up in qor.ini,
  // so the extension given does not count.
  EXPECT_EQ(IniSetValue("I:\\QOR.CFG", "system setup", "OPTIONS", "80"), -1);  // not saved yet
  IniSetValue("I:\\QOR.INI", "Colors", "Added", "yes");
  EXPECT_EQ(Read("qor.ini"), kConfig);
  EXPECT_TRUE(IniFlush());
  std::string expect(kConfig);
  // A changed key takes the spelling used in the call. A new key goes after the last line of its
  // section, ahead of the blank line before [Last].
  expect.replace(expect.find("Options=79"), 10, "OPTIONS=80");
  expect.replace(expect.find("\r\n[Last]"), 0, "Added=yes\r\n");
  EXPECT_EQ(Read("qor.ini"), expect);
  EXPECT_FALSE(Exists("qor.$t$"));
  EXPECT_FALSE(Exists("qor.$b$"));
}

TEST_F(IniFiles, Lookups) {
  Write("a.ini", kConfig);
  // Result is the length of the value, -1 for a missing key and -2 for a missing section or file.
  // Blanks beside the equals sign belong to key and value, so "Mask" without its blank is not
  // found and " spaced value" counts 13. Text after the closing bracket is not part of the section
  // name.
  struct Case {
    std::string_view Section, Key;
    int32_t Result;
    std::string_view Value;
  } cases[] = {
      {"colors", "desk", 1, "1"},       {"COLORS", "Mask ", 1, "x"},   {"Colors", "Mask", -1, "dflt"},
      {"System Setup", "unknown key ", 13, " spaced value"},        {"System Setup", "; comment inside a section", -1, "dflt"},
      {"Nowhere", "Z", -2, "dflt"},     {"Last", "Z", 2, "26"},        {"Colors] ; screen", "Desk", -2, "dflt"},
  };
  for (const auto& c : cases) {
    String v;
    EXPECT_EQ(IniGetValue("I:\\A.INI", c.Section, c.Key, v, "dflt"), c.Result) << c.Section << "/" << c.Key;
    EXPECT_EQ(v, c.Value) << c.Section << "/" << c.Key;
  }
  int32_t n = 0;
  EXPECT_EQ(IniGetInt("I:\\A.INI", "Last", "Z", n, 7), 26);
  EXPECT_EQ(IniGetInt("I:\\A.INI", "System Setup", "Unknown Key ", n, 7), 7);
  EXPECT_EQ(IniGetInt("I:\\A.INI", "Last", "none", n, -3), -3);
  String v;
  EXPECT_EQ(IniGetValue("I:\\MISSING.INI", "Colors", "Desk", v, "d"), -2);
  EXPECT_EQ(v, "d");
}

TEST_F(IniFiles, NillDeletesAndSaves) {
  Write("a.ini", kConfig);
  // NILL as the value deletes the key, and NILL as key and value deletes the whole section with
  // its comment. NILL three times, below in mixed letter case, saves the file and answers 0, or -1
  // when the save fails.
  IniSetValue("I:\\A.INI", "Colors", "Desk", "NILL");
  IniSetValue("I:\\A.INI", "System Setup", "NILL", "NILL");
  IniSetValue("I:\\A.INI", "New", "K", "v");
  String v;
  EXPECT_EQ(IniGetValue("I:\\A.INI", "Colors", "Desk", v, ""), -1);
  EXPECT_EQ(IniSetValue("I:\\A.INI", "nill", "Nill", "NILL"), 0);
  EXPECT_EQ(Read("a.ini"),
            "; QOR configuration\r\nVersion=3\r\n\r\n[Colors] ; screen\r\nMask =x\r\n\r\n[Last]\r\nZ=26\r\n"
            "\r\n[New]\r\nK=v\r\n");
}

TEST_F(IniFiles, TabsAndEmptyLinesAreNormalised) {
  Write("t.ini", "a=1\n\n\n[S]\n\tk=\tv\n\n");
  // Each tab comes back as one blank and the two empty lines before [S] as one. The new key
  // follows k directly, and the empty line at the end of the file is gone.
  IniSetValue("I:\\T.INI", "S", "n", "2");
  EXPECT_TRUE(IniFlush());
  EXPECT_EQ(Read("t.ini"), "a=1\n\n[S]\n k= v\nn=2\n");  // the file's LF line ends stay
  IniSetValue("I:\\NEW.INI", "S", "k", "v");
  EXPECT_TRUE(IniFlush());
  EXPECT_EQ(Read("NEW.ini"), "[S]\nk=v\n");  // a new file: the name as given, the host's line end
}

TEST_F(IniFiles, CacheHoldsOneFileByItsFullPath) {
  std::filesystem::create_directory(Host("a"));
  std::filesystem::create_directory(Host("b"));
  Write("a/archiver.ini", "[S]\r\nk=a\r\n");
  Write("b/archiver.ini", "[S]\r\nk=b\r\n");
  // Reading the file in B pushes this one out of the cache, so the pending change is lost and the
  // later flush leaves both files as they were.
  IniSetValue("I:\\A\\ARCHIVER.INI", "S", "k", "changed");
  String v;
  IniGetValue("I:\\B\\archiver.ini", "S", "k", v, "");
  EXPECT_EQ(v, "b");  // the same name elsewhere is another file
  IniGetValue("I:\\A\\ARCHIVER.INI", "S", "k", v, "");
  EXPECT_EQ(v, "a");  // the change was dropped unsaved
  EXPECT_TRUE(IniFlush());
  EXPECT_EQ(Read("a/archiver.ini"), "[S]\r\nk=a\r\n");
  EXPECT_EQ(Read("b/archiver.ini"), "[S]\r\nk=b\r\n");
}

TEST_F(IniFiles, FailedSaveIsReportedAndKeepsTheFile) {
  Write("f.ini", kConfig);
  std::filesystem::create_directory(Host("f.$t$"));  // the temporary file cannot be made
  IniSetValue("I:\\F.INI", "Last", "Z", "0");
  // Both ways of saving report the failure. The flush after it fails too, so a failed save must
  // not count the change as written.
  EXPECT_EQ(IniSetValue("I:\\F.INI", "NILL", "NILL", "NILL"), -1);
  EXPECT_FALSE(IniFlush());
  EXPECT_EQ(Read("f.ini"), kConfig);

  // A rename whose directory cannot be synced to the disk may be lost:
  // the save fails.
  std::filesystem::remove(Host("f.$t$"));
  os::FailNextCalls(os::FaultCall::SyncDir, EIO);
  IniSetValue("I:\\F.INI", "Last", "Z", "1");
  EXPECT_FALSE(IniFlush());

  // A file that is there but cannot be read is never replaced.
  ASSERT_EQ(mkfifo(Host("p.ini").c_str(), 0600), 0);
  IniSetValue("I:\\P.INI", "S", "k", "v");
  EXPECT_FALSE(IniFlush());
  EXPECT_TRUE(std::filesystem::is_fifo(Host("p.ini")));

  // A read-only file stays as it is, and so does everything beside it;
  // once it is writable again, saves work.
  Write("r.ini", kConfig);
  ASSERT_EQ(chmod(Host("r.ini").c_str(), 0444), 0);
  // Renaming a new file over this one needs only a writable directory, so the file's own mode
  // would not stop such a save by itself. The second round shows that a failed attempt leaves
  // nothing behind that lets the next one through.
  for (int attempt = 0; attempt < 2; ++attempt) {
    IniSetValue("I:\\R.INI", "Last", "Z", "0");
    EXPECT_FALSE(IniFlush());
    EXPECT_EQ(Read("r.ini"), kConfig);
    struct stat st {};
    ASSERT_EQ(stat(Host("r.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_FALSE(Exists("r.$b$"));
    EXPECT_FALSE(Exists("r.$t$"));
  }
  ASSERT_EQ(chmod(Host("r.ini").c_str(), 0644), 0);
  IniSetValue("I:\\R.INI", "Last", "Z", "0");
  EXPECT_TRUE(IniFlush());
  EXPECT_NE(Read("r.ini"), kConfig);
}

// What an earlier save or someone else left beside the file: a missing
// file is taken back from its backup, else its temporary file (so a killed
// save never leaves the defaults), but never from a link, and the save
// never writes through one.
TEST_F(IniFiles, LeftoversBesideTheFileRecoverItButNeverRedirectTheSave) {
  // A marker rather than file text: the setup below compares the pointer itself and, where it
  // matches, makes a symbolic link to victim.
  const char* const link = "->victim";
  const struct {
    const char* What;
    const char* Ini;  // nullptr: missing
    const char* Backup;
    const char* Temporary;
    const char* Value;  // k as loaded, nullptr: none
  } cases[] = {
      {"a link as the temporary file", "[S]\nk=old\n", nullptr, link, "old"},
      {"a link as the backup", "[S]\nk=old\n", link, nullptr, "old"},
      {"a stale temporary file", "[S]\nk=old\n", nullptr, "[S]\nk=stale\n", "old"},
      {"a stale backup", "[S]\nk=old\n", "[S]\nk=stale\n", nullptr, "old"},
      {"the backup of a missing file", nullptr, "[S]\nk=backup\n", nullptr, "backup"},
      {"the temporary file of a missing file", nullptr, nullptr, "[S]\nk=temporary\n", "temporary"},
      {"both of a missing file", nullptr, "[S]\nk=backup\n", "[S]\nk=temporary\n", "backup"},
      {"a link as the backup of a missing file", nullptr, link, nullptr, nullptr},
      {"a link as the temporary file of a missing file", nullptr, nullptr, link, nullptr},
  };
  for (const auto& c : cases) {
    Write("victim", "[V]\nv=1\n");
    const std::pair<const char*, const char*> files[] = {{"l.ini", c.Ini}, {"l.$b$", c.Backup}, {"l.$t$", c.Temporary}};
    for (const auto& [name, content] : files) {
      // The case before left its files here. Removing a link deletes the link and not its target,
      // so the write below cannot go through an old one into victim.
      std::filesystem::remove(Host(name));
      if (content == link) {
        ASSERT_EQ(symlink(Host("victim").c_str(), Host(name).c_str()), 0) << c.What;
      } else if (content) {
        Write(name, content);
      }
    }
    String v;
    // All cases share this path, so the flush that ended the case before must have let go of the
    // cached file, or this read would return the earlier value.
    IniGetValue("I:\\l.ini", "S", "k", v, "none");
    EXPECT_EQ(v, c.Value ? c.Value : "none") << c.What;
    IniSetValue("I:\\l.ini", "S", "more", "1");
    EXPECT_TRUE(IniFlush()) << c.What;
    EXPECT_EQ(Read("l.ini"), c.Value ? std::string("[S]\nk=") + c.Value + "\nmore=1\n" : "[S]\nmore=1\n")
        << c.What;
    EXPECT_FALSE(std::filesystem::is_symlink(Host("l.ini"))) << c.What;
    EXPECT_EQ(Read("victim"), "[V]\nv=1\n") << c.What;
    for (const char* left : {"l.$b$", "l.$t$"}) {
      // The exists test follows links and answers false for a dangling one, so links are asked
      // about separately.
      EXPECT_FALSE(std::filesystem::is_symlink(Host(left)) || Exists(left)) << c.What << ": " << left;
    }
  }
}

// A save killed after any of its steps leaves the old or the new settings,
// and the next start reads and keeps them.
TEST_F(IniFiles, ASaveKilledAtAnyStepLosesNothing) {
  const std::string old = "[S]\nk=old\n";
  std::size_t steps = 0;
  // The first function puts the old file in place, the second is the save under test, and the
  // third checks what each stop left behind. The default "lost" shows up only if neither the file
  // nor its leftovers gave a value.
  test::KillAtEveryStep([&] { Write("k.ini", old); },
                        [] {
                          IniSetValue("I:\\K.INI", "S", "k", "new");
                          IniFlush();
                        },
                        [&](const std::string& Step) {
                          // The next start.
                          String v;
                          IniGetValue("I:\\K.INI", "S", "k", v, "lost");
                          EXPECT_TRUE(v == "old" || v == "new") << Step << ": " << v.str();
                          // The next save has to build on the value just recovered and clear away
                          // the backup and the temporary file.
                          IniSetValue("I:\\K.INI", "S", "next", "1");
                          EXPECT_TRUE(IniFlush()) << Step;
                          EXPECT_EQ(Read("k.ini"), "[S]\nk=" + v.str() + "\nnext=1\n") << Step;
                          EXPECT_FALSE(Exists("k.$b$")) << Step;
                          EXPECT_FALSE(Exists("k.$t$")) << Step;
                        },
                        steps);
  // Guards against an empty pass: if no steps were seen, the check above would have proved
  // nothing.
  EXPECT_GE(steps, 3u);
}

TEST_F(IniFiles, FlushPutsNamesWithoutDirectoryInTheHomeDirectory) {
  IniSetValue("homeonly.ini", "S", "k", "v");
  EXPECT_TRUE(IniFlush());
  std::string host;
  // The name is appended without a separator, so the home directory path has to end in one.
  ASSERT_EQ(os::ResolveHostPath(std::string(HomeDirPath()) + "homeonly.ini", host), 0);
  EXPECT_EQ(test::ReadHostFile(host), "[S]\nk=v\n");
}

TEST_F(IniFiles, LongLinesStayWhole) {
  const std::string mask(600, 'm');
  const std::string text = "[Group #1]\r\nMask=" + mask + "\r\n";
  Write("h.ini", text);
  Write("s.ini", text);
  std::string v;
  EXPECT_EQ(IniGetValueAnsi("I:\\H.INI", "Group #1", "Mask", v, ""), 600);
  EXPECT_EQ(v, mask);
  // The short engine hands out 255 characters but saves the line whole;
  // its cache does not disturb the long engine's.
  String s;
  EXPECT_EQ(IniGetValue("I:\\S.INI", "Group #1", "Mask", s, ""), 255);
  EXPECT_EQ(s, mask.substr(0, 255));
  IniSetValue("I:\\S.INI", "Group #1", "Color", "7");
  IniSetValueAnsi("I:\\H.INI", "Group #1", "Color", "7");
  EXPECT_TRUE(IniFlush());
  EXPECT_TRUE(IniFlushAnsi());
  EXPECT_EQ(Read("h.ini"), text + "Color=7\r\n");
  EXPECT_EQ(Read("s.ini"), text + "Color=7\r\n");
}

TEST_F(IniFiles, AValueHoldingCharacterZeroReadsBackWhole) {
  // The length is given because a view made from the bare literal would stop at the leading zero
  // and be empty.
  const std::string_view value("\0init\0", 6);
  IniSetValue("I:\\P.INI", "Printer Defaults", "Init", value);
  ASSERT_TRUE(IniFlush());
  String s;
  EXPECT_EQ(IniGetValue("I:\\P.INI", "Printer Defaults", "Init", s, ""), 6);
  EXPECT_EQ(s.view(), value);
}

}  // namespace
}  // namespace qor
