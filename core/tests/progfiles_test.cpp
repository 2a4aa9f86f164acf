// The program's own files: unique names, the temporary batch file, the data
// files of the two configuration sets, executables and the program search.
#include "core/progfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/random.h"
#include "core/strings.h"
#include "platform/clock.h"
#include "platform/environ.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

// The comma expression registers the callback while this constant is initialised, before the tests
// run. The environment, clock and random source set below belong to a single test or its fixture,
// so the global pointers to them must not outlive it.
const bool kReset = (test::OnEachTest([] {
                       HomeDir.clear();
                       SwapDir.clear();
                       StartDir.clear();
                       TempBatName.clear();
                       Language = 1;
                       Executables = ".com;.exe;.bat;.cmd;.msi;.msc;.ps1";
                       ArchiveOptions = 1;
                       UsePATHEXT = 0;
                       os::SetEnvironment(nullptr);
                       os::SetClock(nullptr);
                       SetRandomSource(nullptr);
                     }),
                     true);

class ProgFiles : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempDir("drive");
    test::MapDrive('D', root_);
    env_.Set("PATH", root_ + "/bin");
    os::SetEnvironment(&env_);
    mkdir(Host("bin").c_str(), 0755);
  }

  std::string Host(const std::string& Rel) const { return root_ + "/" + Rel; }
  void Put(const std::string& Rel, std::string_view Bytes = "data", mode_t Mode = 0644) const {
    test::WriteHostFile(Host(Rel), Bytes);
    // chmod sets the exact mode, which the umask does not change. The execute bits matter to the
    // PATH search.
    chmod(Host(Rel).c_str(), Mode);
  }

  std::string root_;
  os::MapEnvironment env_;
};

TEST_F(ProgFiles, UniqueStampFromTheClockAlwaysGrows) {
  os::VirtualClock clock;
  clock.SetNow({2026, 7, 31, 0, 23, 59, 59, 99});
  os::SetClock(&clock);
  ScriptedRandom random({0});
  SetRandomSource(&random);
  // The stamp counts hundredths of a second, with 30 days to a month and no part for the year.
  // July keeps the sum within int32_t: it reaches 2090879999 before the subtraction, and the limit
  // is 2147483647.
  const int32_t v = 7 * 259200000 + 31 * 8640000 + 23 * 360000 + 59 * 6000 + 59 * 100 + 99 - 559023410;
  EXPECT_EQ(UniqueStamp(), v);
  // The clock stands still here, so the growth comes from the previous stamp, not from the time.
  EXPECT_EQ(UniqueStamp(), v + 1);  // the same moment again
  EXPECT_EQ(UniqueStamp(), v + 2);
}

TEST_F(ProgFiles, UniqueNamesAreInThePrivateDirectory) {
  std::string temp;
  ASSERT_EQ(os::TempDirectory(temp), 0);
  String name;
  // The counter becomes the name as eight hex digits. It is passed by pointer because the search
  // moves it on.
  int32_t counter = 0x1E;
  EXPECT_TRUE(UniqueFileName(true, "TMP", &counter, name));
  EXPECT_EQ(name, temp + "\\0000001E.TMP");

  // Taken names are skipped, and the counter tells which one was free.
  LfnFile f;
  LfnAssignFile(f, name);
  LfnRewrite(f);
  LfnClose(f);
  EXPECT_TRUE(UniqueFileName(true, "TMP", &counter, name));
  EXPECT_EQ(counter, 0x1F);
  EXPECT_EQ(name, temp + "\\0000001F.TMP");
  // With false the name is returned without a look at the disk: 0000001E.TMP exists by now and is
  // still given.
  counter = 0x1E;
  EXPECT_TRUE(UniqueFileName(false, "TMP", &counter, name));
  EXPECT_EQ(name, temp + "\\0000001E.TMP");

  // A null counter is allowed. The number is then not known in advance, so just the directory and
  // the absence of the file are checked.
  EXPECT_TRUE(UniqueFileName(true, "X", nullptr, name));
  EXPECT_EQ(GetPathDir(name), temp + "\\");
  EXPECT_FALSE(FileOrDirExists(name));

  HomeDir = "D:\\home\\";
  EXPECT_TRUE(UniqueHomeFileName(".dsk", name));
  // The length is 8 for "D:\home\", 8 for the digits and 4 for ".dsk". The extension is passed
  // with its dot here, while UniqueFileName takes it without one.
  EXPECT_EQ(name.size(), 8u + 8 + 4);
  EXPECT_EQ(name.view().substr(0, 8), "D:\\home\\");
}

TEST_F(ProgFiles, TemporaryBatchFileIsMadeNewForTheOwnerOnly) {
  String name;
  ASSERT_TRUE(WriteTempBatch("echo hi", name));
  std::string host;
  // The returned name is a path of the program, so it is resolved to a host path before stat and
  // the file reader can use it. The line break after the command is added by WriteTempBatch.
  ASSERT_EQ(os::ResolveHostPath(name, host), 0);
  EXPECT_EQ(test::ReadHostFile(host), "echo hi\n");
  struct stat st {};
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(UpStr(GetExtWithDot(name)), ".BAT");

  // The configured name: what stands there is replaced, never written
  // through (here a link to another file).
  SwapDir = "D:\\swap\\";
  mkdir(Host("swap").c_str(), 0700);
  Put("victim", "untouched");
  ASSERT_EQ(symlink(Host("victim").c_str(), Host("swap/z0.bat").c_str()), 0);
  TempBatName = "D:\\swap\\z0.bat";
  ASSERT_TRUE(WriteTempBatch("ls", name));
  EXPECT_EQ(name, "D:\\swap\\z0.bat");
  EXPECT_EQ(test::ReadHostFile(Host("victim")), "untouched");
  EXPECT_EQ(test::ReadHostFile(Host("swap/z0.bat")), "ls\n");

  // The swap directory does not exist, so the file cannot be made. On failure the caller's name
  // must stay as it was.
  name = "unchanged";
  TempBatName.clear();
  SwapDir = "D:\\none\\";
  EXPECT_FALSE(WriteTempBatch("x", name));
  EXPECT_EQ(name, "unchanged");
}

TEST_F(ProgFiles, DataFileOfTheActiveSet) {
  HomeDir = "D:\\home\\";
  mkdir(Host("home").c_str(), 0755);
  mkdir(Host("home/sub").c_str(), 0755);
  Put("home/english-x.lng");
  Put("home/sub/russian-x.lng");
  // The case without the home directory yields a bare "english-x.lng", which is found because this
  // is the current directory. The path "\home\sub\..." likewise depends on D: being the current
  // drive.
  LfnChDir("D:\\home");
  struct Case {
    uint16_t Set;
    const char *C2, *C1, *Infix;
    bool UseHome;
    const char* Result;
  };
  // Set 1 prefers C2 and set 0 prefers C1. The infix goes in front of the extension before the
  // file is looked up. If the preferred file is missing, the other name is returned without regard
  // to whether it exists, as with "a.lng" and "b.lng". Without UseHome the directory part is
  // dropped.
  const Case cases[] = {
      {1, "english.lng", "sub\\russian.lng", "-x", true, "D:\\home\\english-x.lng"},
      {0, "english.lng", "sub\\russian.lng", "-x", true, "D:\\home\\sub\\russian-x.lng"},
      {1, "none.lng", "sub\\russian.lng", "-x", true, "D:\\home\\sub\\russian-x.lng"},
      {0, "english.lng", "none.lng", "-x", true, "D:\\home\\english-x.lng"},
      {1, "a.lng", "b.lng", "", true, "D:\\home\\b.lng"},  // neither: the other one
      {1, "D:\\home\\english.lng", "x\\b.lng", "-x", false, "english-x.lng"},
      // An absolute directory is not put under the home directory.
      {1, "D:\\home\\english.lng", "x\\b.lng", "-x", true, "D:\\home\\english-x.lng"},
      {0, "english.lng", "\\home\\sub\\russian.lng", "-x", true, "\\home\\sub\\russian-x.lng"},
  };
  for (const Case& c : cases) {
    Language = c.Set;
    EXPECT_EQ(LocateDataFile(c.C2, c.C1, c.Infix, c.UseHome), c.Result) << c.C2 << " " << c.C1;
  }
}

TEST_F(ProgFiles, ExecutableExtensions) {
  Executables = ".com;;.exe;;;.sh";
  // Building the list also tidies the setting itself: empty entries go, and a ';' closes the last
  // one.
  EXPECT_EQ(ExecutableExtList(), ".com;.exe;.sh;");
  EXPECT_EQ(Executables, ".com;.exe;.sh;");
  env_.Set("PATHEXT", ".PY; .RB");
  EXPECT_EQ(ExecutableExtList(), ".com;.exe;.sh;");
  // ArchiveOptions of 2 is not enough to bring in PATHEXT; its entries join once UsePATHEXT is set
  // too. They are trimmed and put in lower case, so ".PY; .RB" adds ".py;.rb;".
  ArchiveOptions = 2;
  EXPECT_EQ(ExecutableExtList(), ".com;.exe;.sh;");
  UsePATHEXT = 1;
  EXPECT_EQ(ExecutableExtList(), ".com;.exe;.sh;.py;.rb;");
  EXPECT_TRUE(IsExecutableName("D:\\x\\SCRIPT.PY"));
  EXPECT_TRUE(IsExecutableExt(".EXE"));
  // An empty extension, a bare dot and a name without a dot must not match, although "exe" does
  // occur as text inside the list.
  EXPECT_FALSE(IsExecutableExt(""));
  EXPECT_FALSE(IsExecutableName("x."));
  EXPECT_FALSE(IsExecutableName("exe"));
  EXPECT_FALSE(IsExecutableName("x.txt"));
  // The extension is stored in lower case, so the second call finds it present and adds nothing.
  AddExecutableExt(".PL");
  AddExecutableExt(".pl");
  EXPECT_EQ(Executables, ".com;.exe;.sh;.pl;");

  EXPECT_EQ(ExecutableMasks(), "*.PY;*.RB");
  env_.Unset("PATHEXT");
  EXPECT_EQ(ExecutableMasks(), "*.BAT;*.COM;*.EXE");
  // Without PATHEXT the list stays as it is. With it the list is replaced, not extended, and has
  // no closing ';' yet.
  InitExecutableExts();
  EXPECT_EQ(Executables, ".com;.exe;.sh;.pl;");
  env_.Set("PATHEXT", ".COM;.CMD");
  InitExecutableExts();
  EXPECT_EQ(Executables, ".com;.cmd");
}

// The search follows the host shell: the current directory only when PATH
// names it, and a name without extension when it has an execute bit.
TEST_F(ProgFiles, FindInPath) {
  Put("bin/tool", "#!", 0755);
  Put("bin/tool.com", "", 0644);
  Put("bin/script", "", 0644);
  Put("bin/script.cmd", "", 0644);
  Put("bin/prog.exe", "", 0644);
  mkdir(Host("bin/dirprog").c_str(), 0755);
  Put("local", "", 0755);
  LfnChDir("D:\\");
  struct Case {
    const char *Name, *Found;
  };
  // "tool" has an execute bit and wins over tool.com. "script" has none, so script.cmd is taken,
  // and a file with a listed extension needs no execute bit. A found name keeps the case in which
  // it was asked for, and a directory is passed over even with its execute bits set.
  const Case cases[] = {
      {"tool", "D:\\bin\\tool"},
      {"script", "D:\\bin\\script.cmd"},
      {"prog", "D:\\bin\\prog.exe"},
      {"PROG.EXE", "D:\\bin\\PROG.EXE"},
      {"local", ""},
      {"dirprog", ""},
      {"D:\\local", "D:\\local"},
      {"none", ""},
  };
  for (const Case& c : cases) {
    // The initial "x" proves that a failed search clears the result.
    std::string found = "x";
    FindInPath(c.Name, found);
    EXPECT_EQ(found, c.Found) << c.Name;
  }
  // The empty entry between the two colons stands for the current directory, hence the ".\" in the
  // result.
  env_.Set("PATH", root_ + "/bin::/nowhere");
  std::string found;
  FindInPath("local", found);
  EXPECT_EQ(found, ".\\local");
}

// Builds the smallest image the check can read: a 64-byte MZ header whose field at 0x3C points
// just behind it, then the new header. There the optional header size stands at 0x14 and the
// subsystem at 0x5C, low byte first. The header ends right after the subsystem, and HeaderBytes
// can cut it shorter.
std::string ExeImage(std::string_view Sig, uint16_t OptSize, uint16_t Subsystem, std::size_t HeaderBytes) {
  std::string img(0x40, '\0');
  img[0] = 'M';
  img[1] = 'Z';
  img[0x3C] = 0x40;
  std::string hdr(0x5E, '\0');
  hdr.replace(0, Sig.size(), Sig);
  hdr[0x14] = static_cast<char>(OptSize);
  hdr[0x15] = static_cast<char>(OptSize >> 8);
  hdr[0x5C] = static_cast<char>(Subsystem);
  return img + hdr.substr(0, HeaderBytes);
}

TEST_F(ProgFiles, ExeSubsystem) {
  // The signature is given with its length, since the two NULs would otherwise be lost.
  Put("gui.exe", ExeImage(std::string("PE\0\0", 4), 0xE0, 2, 0x5E));
  Put("bin/cons.exe", ExeImage(std::string("PE\0\0", 4), 0xE0, 3, 0x5E));
  Put("os2.exe", ExeImage("NE", 0, 0, 0x40));
  Put("short.exe", ExeImage(std::string("PE\0\0", 4), 0xE0, 2, 0x50));  // the subsystem lies past the end
  // The optional header starts at 0x18, so the subsystem lies 0x44 bytes into it. A declared size
  // of 0x40 ends before that, and the value must not be used although the bytes are there.
  Put("smallopt.exe", ExeImage(std::string("PE\0\0", 4), 0x40, 2, 0x5E));
  Put("gui.com", ExeImage(std::string("PE\0\0", 4), 0xE0, 2, 0x5E));
  Put("tiny.exe", "MZ");
  struct Case {
    const char* Name;
    uint16_t Result;
  };
  // An NE header gives 100, and a file that is missing, too short or not named .exe gives 0.
  // Quotes and trailing blanks around the name are removed first.
  const Case cases[] = {
      {"D:\\gui.exe", 2},   {"\"D:\\GUI.EXE\"  ", 2}, {"cons.exe", 3},  // found through PATH
      {"D:\\os2.exe", 100}, {"D:\\short.exe", 0},     {"D:\\smallopt.exe", 0},
      {"D:\\gui.com", 0},   {"D:\\tiny.exe", 0},      {"D:\\none.exe", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ExeSubsystem(c.Name), c.Result) << c.Name;
  EXPECT_FALSE(IsPMApplication("D:\\gui.exe"));
}

}  // namespace
}  // namespace qor
