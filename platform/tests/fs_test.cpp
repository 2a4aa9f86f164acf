// The file-system substitute on temporary directories mapped as drives.
// These run as root in CI: the refusals tested here must not depend on
// the host's permission checks.
#include "platform/fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/cp866.h"
#include "platform/environ.h"
#include "platform/faults.h"
#include "platform/internal/fsnames.h"
#include "platform/oserror.h"
#include "platform/osfile.h"
#include "testkit/testkit.h"

namespace qor::os {
namespace {

// Program text from UTF-8 source text.
std::string P(const char* Utf8) { return Utf8ToCp866(Utf8); }

// Gives each test a host directory of its own as drive D:, so that a test can act through the
// program's calls and check the result on the host, or the other way round. Write, Read and Find
// go through the file-system substitute, while Host and HostNames, with the testkit's helpers,
// plant or look at the same files directly. C: stays at the host root, so the directory can be
// reached through both drives.
class Fs : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempDir("drive");
    test::MapDrive('D', root_);
  }

  std::string Host(const std::string& Rel) const { return root_ + "/" + Rel; }

  // The host names in a directory of the drive, sorted.
  std::vector<std::string> HostNames(const std::string& Rel = "") const {
    // An empty Rel stands for the drive's root itself.
    return test::HostDirNames(Rel.empty() ? root_ : Host(Rel));
  }

  // Creates or rewrites Name and answers the first error. A failed open returns at once, as there
  // is no handle to close yet; after a failed write the handle is still closed.
  static int32_t Write(std::string_view Name, std::string_view Text) {
    FileHandle h;
    if (int32_t e = OpenFile(Name, kModeCreate, h)) return e;
    std::size_t done = 0;
    const int32_t e = WriteFile(h, Text.data(), Text.size(), done);
    CloseFile(h);
    return e;
  }

  // Answers the content, or "error N" when the open fails, so that one comparison covers both
  // outcomes: a missing file reads as "error 2". It makes a single read of at most 4096 bytes,
  // enough for the short texts used here, and cuts the buffer to the count that arrived.
  static std::string Read(std::string_view Name) {
    FileHandle h;
    if (int32_t e = OpenFile(Name, kModeOpenRead, h)) return "error " + std::to_string(e);
    std::string text(4096, '\0');
    std::size_t done = 0;
    ReadFile(h, text.data(), text.size(), done);
    CloseFile(h);
    text.resize(done);
    return text;
  }

  // Names a search gives, in order.
  static std::vector<std::string> Find(std::string_view Pattern, uint32_t Attr, int32_t* Error = nullptr) {
    std::vector<std::string> out;
    SearchHandle h;
    FindEntry e;
    // rc holds the answer of FindFirst and then that of each FindNext, so the loop ends at
    // whatever is not NO_ERROR. Error gets the answer of FindFirst alone: a search that gave names
    // reports NO_ERROR there, although it ended with another number.
    int32_t rc = FindFirst(Pattern, Attr, h, e);
    if (Error) *Error = rc;
    while (rc == NO_ERROR) {
      out.push_back(e.Name);
      rc = FindNext(h, e);
    }
    // A search that found nothing hands out kNoSearch, and then there is nothing to close.
    if (h != kNoSearch) FindClose(h);
    return out;
  }

  // The host name of the one entry of the drive's root listed as Name.
  std::string HostNameOf(const std::string& Name) const {
    // A listed name is not turned back into a host name here; each host name is translated
    // forwards until one gives Name. An empty answer means that none does.
    for (const auto& h : HostNames()) {
      if (HostNameToProgram(h) == Name) return h;
    }
    return {};
  }

  // Tells whether the host's file system takes user extended attributes, by setting one on Path
  // and removing it again. Tests ask this first and leave out what depends on stored attributes
  // where the answer is no.
  static bool UserXattrs(const std::string& Path) {
    if (setxattr(Path.c_str(), "user.qor.probe", "1", 1, 0) != 0) return false;
    removexattr(Path.c_str(), "user.qor.probe");
    return true;
  }

  std::string root_;
};

// ---------------------------------------------------------------- drives

TEST_F(Fs, DrivesComeFromQordrivesWithCAtTheHostRoot) {
  int drive = 0;
  uint32_t map = 0;
  ASSERT_EQ(QueryCurrentDisk(drive, map), NO_ERROR);
  // Drives are numbered from 1 for A:, and drive n has bit n - 1 in the map: C: is 3 and has bit
  // 2, D: is 4 and has bit 3, which makes 4 + 8 = 12.
  EXPECT_EQ(map, (1u << 2) | (1u << 3));
  test::WriteHostFile(Host("f.txt"), "on D");
  EXPECT_EQ(Read("D:\\f.txt"), "on D");
  // C: is the host root, so the host path of the file behind "C:" names it too, with its forward
  // slashes taken as separators.
  EXPECT_EQ(Read("C:" + root_ + "/f.txt"), "on D");

  FileStatus st;
  FileHandle h;
  SearchHandle sh;
  FindEntry fe;
  // E: is not mapped: a full path, a name relative to the drive, a search and the drive number 5
  // all get the same error.
  EXPECT_EQ(QueryPathInfo("E:\\f.txt", st), ERROR_INVALID_DRIVE);
  EXPECT_EQ(OpenFile("e:f.txt", kModeOpenRead, h), ERROR_INVALID_DRIVE);
  EXPECT_EQ(FindFirst("E:\\*", 0x37, sh, fe), ERROR_INVALID_DRIVE);
  EXPECT_EQ(SetDefaultDisk(5), ERROR_INVALID_DRIVE);

  // Removing C: leaves it in place unless another drive is there.
  const struct {
    std::string Mapping;
    uint32_t Map;
  } mappings[] = {
      {"C=", 1u << 2},
      {"C=;D=" + root_ + "/missing", 1u << 2},
      {"c=;E=" + root_, 1u << 4},
  };
  // In the second row D: points to a missing directory and does not count as a drive, so C: stays;
  // only in the third, where E: exists, does C: go. ReloadDrives is needed after each change of
  // the variable.
  for (const auto& m : mappings) {
    setenv("QORDRIVES", m.Mapping.c_str(), 1);
    ReloadDrives();
    ASSERT_EQ(QueryCurrentDisk(drive, map), NO_ERROR);
    EXPECT_EQ(map, m.Map) << m.Mapping;
    // The current drive must be one that the new map holds. In the third row it has to move to E:,
    // drive 5, and 16 >> 4 & 1 gives 1.
    EXPECT_EQ(map >> (drive - 1) & 1, 1u) << m.Mapping;
    std::string full;
    EXPECT_EQ(QueryFullName("x", full), NO_ERROR);
    EXPECT_EQ(full[0], m.Map == 1u << 2 ? 'C' : 'E') << m.Mapping;
  }
}

TEST_F(Fs, EachDriveKeepsItsDirectoryAndTheProcessFollowsTheCurrentOne) {
  ASSERT_EQ(CreateDir("D:\\Sub"), NO_ERROR);
  ASSERT_EQ(CreateDir("D:\\Sub\\Deeper"), NO_ERROR);
  char before[4096];
  ASSERT_TRUE(getcwd(before, sizeof before));

  ASSERT_EQ(SetCurrentDir("d:\\SUB\\deeper"), NO_ERROR);
  std::string dir;
  ASSERT_EQ(QueryCurrentDir(4, dir), NO_ERROR);
  EXPECT_EQ(dir, "Sub\\Deeper");  // the names as they are on disk
  char now[4096];
  EXPECT_STREQ(getcwd(now, sizeof now), before);  // D: is not the current drive

  // Until now only the directory remembered for D: had changed. Making D: the current drive moves
  // the host process there as well, so the bare name here.txt lands in Sub/Deeper.
  ASSERT_EQ(SetDefaultDisk(4), NO_ERROR);
  EXPECT_EQ(std::string(getcwd(now, sizeof now)), Host("Sub/Deeper"));
  ASSERT_EQ(Write("here.txt", "x"), NO_ERROR);
  EXPECT_EQ(HostNames("Sub/Deeper"), std::vector<std::string>{"here.txt"});

  std::string full;
  // Taken from the current directory D:\Sub\Deeper, one ".." leads to D:\Sub.
  EXPECT_EQ(QueryFullName("..\\x", full), NO_ERROR);
  EXPECT_EQ(full, "D:\\Sub\\x");
  EXPECT_EQ(QueryFullName("D:..\\..\\..\\..\\x", full), NO_ERROR);  // ".." stops at the root
  EXPECT_EQ(full, "D:\\x");
  // A drive letter without a path stands for the current directory of that drive, which on C:
  // depends on where the tests were started; so only the beginning is compared.
  EXPECT_EQ(QueryFullName("C:", full), NO_ERROR);
  EXPECT_EQ(full.substr(0, 3), "C:\\");
  EXPECT_EQ(SetCurrentDir("D:\\missing"), ERROR_PATH_NOT_FOUND);
  // An existing file is no directory to change to, and gets the same error as a missing one.
  EXPECT_EQ(SetCurrentDir("D:\\Sub\\Deeper\\here.txt"), ERROR_PATH_NOT_FOUND);
}

TEST_F(Fs, TheHostDirectoryAtStartIsTranslatedToTheDeepestDrive) {
  ASSERT_EQ(mkdir(Host("work").c_str(), 0700), 0);
  ASSERT_EQ(chdir(Host("work").c_str()), 0);
  // The work directory lies below both drives, far down on C: and directly on D:. The drives are
  // loaded again after chdir so that the start directory is translated anew, and D: wins because
  // its host directory is the longer match.
  ReloadDrives();
  int drive = 0;
  uint32_t map = 0;
  QueryCurrentDisk(drive, map);
  EXPECT_EQ(drive, 4);
  std::string dir;
  // Drive 0 asks for the current drive, here D:. The answer has neither the drive letter nor a
  // leading backslash.
  QueryCurrentDir(0, dir);
  EXPECT_EQ(dir, "work");
  std::string program;
  EXPECT_EQ(HostToProgramPath(Host("work/a b"), program), NO_ERROR);
  EXPECT_EQ(program, "D:\\work\\a b");
}

TEST_F(Fs, APathBeyond255CharactersNeverReachesAFile) {
  const std::string name(250, 'n');
  FileHandle h;
  FileStatus st;
  // The two names make 3 + 250 + 1 + 250 = 504 characters. The next call makes 3 + 253 = 256, just
  // one more than a path may have.
  EXPECT_EQ(OpenFile("D:\\" + name + "\\" + name, kModeCreate, h), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(CreateDir("D:\\" + name + "xxx"), ERROR_FILENAME_EXCED_RANGE);
  // A name that fits only until the current directory is put before it.
  ASSERT_EQ(CreateDir("D:\\" + std::string(200, 'd')), NO_ERROR);
  ASSERT_EQ(SetCurrentDir("D:\\" + std::string(200, 'd')), NO_ERROR);
  ASSERT_EQ(SetDefaultDisk(4), NO_ERROR);
  // The 60 characters would fit by themselves, but the full name has 3 + 200 + 1 + 60 = 264.
  EXPECT_EQ(OpenFile(std::string(60, 'f'), kModeCreate, h), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(QueryPathInfo(std::string(60, 'f'), st), ERROR_FILENAME_EXCED_RANGE);
  // The refused calls left nothing on the host, not even an entry with a shortened name.
  EXPECT_EQ(HostNames(), std::vector<std::string>{std::string(200, 'd')});
  EXPECT_TRUE(HostNames(std::string(200, 'd')).empty());
}

// ---------------------------------------------------------------- names

TEST_F(Fs, NamesResolveWithoutRegardToCase) {
  ASSERT_EQ(CreateDir("D:\\Docs"), NO_ERROR);
  ASSERT_EQ(Write("D:\\docs\\Readme.TXT", "hello"), NO_ERROR);
  // A new file gets the spelling of the call that made it, while a directory found by another
  // spelling, here docs for Docs, keeps its own.
  EXPECT_EQ(HostNames("Docs"), std::vector<std::string>{"Readme.TXT"});
  EXPECT_EQ(Read("d:\\DOCS\\README.txt"), "hello");
  ASSERT_EQ(Write("D:/docs/readme.txt", "again"), NO_ERROR);  // rewrites the same file
  EXPECT_EQ(HostNames("Docs"), std::vector<std::string>{"Readme.TXT"});
  // A search without wildcards also gives the name as it is on disk and not as it was asked for.
  EXPECT_EQ(Find("D:\\DOCS\\readme.txt", 0x37), std::vector<std::string>{"Readme.TXT"});

  // Cyrillic letters compare without regard to case like Latin ones. P turns the source text into
  // the program's code page first, since the calls take names in that form.
  ASSERT_EQ(Write(P("D:\\Файл.txt"), "cyr"), NO_ERROR);
  EXPECT_EQ(Read(P("D:\\ФАЙЛ.TXT")), "cyr");
  EXPECT_EQ(DeleteFile("D:\\DOCS\\README.TXT"), NO_ERROR);
  EXPECT_TRUE(HostNames("Docs").empty());
  // Trailing dots and blanks are not part of a name.
  ASSERT_EQ(Write("D:\\plain. ", "p"), NO_ERROR);
  EXPECT_EQ(Read("D:\\plain"), "p");
}

TEST_F(Fs, TheExactSpellingWinsOverCaseVariants) {
  test::WriteHostFile(Host("a"), "small");
  test::WriteHostFile(Host("A"), "capital");
  EXPECT_EQ(Read("D:\\a"), "small");
  EXPECT_EQ(Read("D:\\A"), "capital");
  // The two names are equal but for case, and such a pair is listed in byte order, the capital
  // first.
  EXPECT_EQ(Find("D:\\*", 0x37), (std::vector<std::string>{"A", "a"}));
  EXPECT_EQ(DeleteFile("D:\\A"), NO_ERROR);
  EXPECT_EQ(HostNames(), std::vector<std::string>{"a"});

  // With two case variants and neither spelt as named, a read takes the
  // first by host bytes; nothing that changes or removes a file guesses
  // (5). The listing names each exactly, and the exact names work.
  test::WriteHostFile(Host("file.txt"), "small");
  test::WriteHostFile(Host("File.txt"), "capital");
  ASSERT_EQ(mkdir(Host("dir").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(Host("Dir").c_str(), 0700), 0);
  test::WriteHostFile(Host("other"), "o");
  FileHandle h = kNoHandle;
  FileStatus st;
  // Mode and modification time down to the nanosecond, so that a call which answers an error but
  // has touched the file all the same is noticed.
  const auto statusOf = [&](const char* Rel) {
    struct stat sb {};
    EXPECT_EQ(stat(Host(Rel).c_str(), &sb), 0) << Rel;
    return std::to_string(sb.st_mode) + "/" + std::to_string(sb.st_mtim.tv_sec) + "/" +
           std::to_string(sb.st_mtim.tv_nsec);
  };
  const std::string small = statusOf("file.txt"), capital = statusOf("File.txt");
  // "F" is 0x46 and "f" is 0x66, so File.txt is the first by host bytes and its text is the one
  // read.
  EXPECT_EQ(Read("D:\\FILE.TXT"), "capital");
  EXPECT_EQ(QueryPathInfo("D:\\DIR", st), NO_ERROR);
  const struct {
    const char* What;
    std::function<int32_t()> Call;
  } cases[] = {
      {"open for writing", [&] { return OpenFile("D:\\FILE.TXT", kModeOpenWrite, h); }},
      {"open for reading and writing", [&] { return OpenFile("D:\\FILE.TXT", kModeOpenReadWrite, h); }},
      {"create over", [&] { return OpenFile("D:\\FILE.TXT", kModeCreate, h); }},
      {"create in an ambiguous directory", [&] { return OpenFile("D:\\DIR\\new", kModeCreate, h); }},
      {"make a directory in one", [&] { return CreateDir("D:\\DIR\\new"); }},
      {"erase", [&] { return DeleteFile("D:\\FILE.TXT"); }},
      {"rename", [&] { return MoveFile("D:\\FILE.TXT", "D:\\renamed"); }},
      {"move into an ambiguous directory", [&] { return MoveFile("D:\\other", "D:\\DIR\\other"); }},
      {"set attributes", [&] { return SetPathAttributes("D:\\FILE.TXT", FILE_READONLY); }},
      {"set times", [&] { return SetPathTimes("D:\\FILE.TXT", 0, 0, 0x21 << 16); }},
      {"write an extended attribute", [&] { return SetEA("D:\\FILE.TXT", "X", "v"); }},
      {"remove a directory", [&] { return DeleteDir("D:\\DIR"); }},
  };
  // An error alone would not do: the checks after the loop compare names, contents, modes and
  // times with those from before, so a call that changed one of the two files and then failed
  // would not pass.
  for (const auto& c : cases) EXPECT_EQ(c.Call(), ERROR_ACCESS_DENIED) << c.What;
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Dir", "File.txt", "a", "dir", "file.txt", "other"}));
  EXPECT_EQ(test::ReadHostFile(Host("file.txt")), "small");
  EXPECT_EQ(test::ReadHostFile(Host("File.txt")), "capital");
  EXPECT_EQ(statusOf("file.txt"), small);
  EXPECT_EQ(statusOf("File.txt"), capital);

  EXPECT_EQ(Find("D:\\*.txt", 0x37), (std::vector<std::string>{"File.txt", "file.txt"}));
  // An exact name is not ambiguous, so the same call that was refused for FILE.TXT rewrites
  // file.txt and leaves its neighbour alone.
  EXPECT_EQ(Write("D:\\file.txt", "new"), NO_ERROR);
  EXPECT_EQ(test::ReadHostFile(Host("file.txt")), "new");
  EXPECT_EQ(DeleteFile("D:\\File.txt"), NO_ERROR);
  EXPECT_EQ(DeleteFile("D:\\FILE.TXT"), NO_ERROR);  // one left: no longer ambiguous
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Dir", "a", "dir", "other"}));
}

TEST_F(Fs, CaseVariantsAreFoundAfterTheProgramsOwnChanges) {
  // The first miss indexes the directory; later changes keep the index.
  EXPECT_EQ(Read("D:\\NEW1"), "error 2");
  // From here on each change goes through the program's own calls and is followed by a lookup in
  // another spelling. An index that missed an addition, a rename or a removal would give a wrong
  // answer at the next line.
  ASSERT_EQ(Write("D:\\new1", "1"), NO_ERROR);
  EXPECT_EQ(Read("D:\\NEW1"), "1");
  ASSERT_EQ(MoveFile("D:\\new1", "D:\\moved"), NO_ERROR);
  EXPECT_EQ(Read("D:\\NEW1"), "error 2");
  EXPECT_EQ(Read("D:\\MOVED"), "1");
  ASSERT_EQ(CreateDir("D:\\dir"), NO_ERROR);
  FileStatus st;
  EXPECT_EQ(QueryPathInfo("D:\\DIR", st), NO_ERROR);
  ASSERT_EQ(DeleteFile("D:\\moved"), NO_ERROR);
  ASSERT_EQ(DeleteDir("D:\\dir"), NO_ERROR);
  EXPECT_EQ(QueryPathInfo("D:\\MOVED", st), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QueryPathInfo("D:\\DIR", st), ERROR_FILE_NOT_FOUND);
  FileHandle h;
  // CreateNewFile has to enter its name in the index too. The host would take TEMP1 as a second
  // file beside Temp1, so the refusal comes from the comparison without case.
  ASSERT_EQ(CreateNewFile("D:\\Temp1", h), NO_ERROR);
  CloseFile(h);
  EXPECT_EQ(CreateNewFile("D:\\TEMP1", h), ERROR_FILE_EXISTS);
}

TEST_F(Fs, HostNamesTheCodePageCannotHoldCanBeFoundRenamedAndErased) {
  const std::string bad =
      "\xFF\xFE"
      "bad.dat";                       // not UTF-8
  const std::string han = "中文.txt";  // not in code page 866
  // Literal look-alikes of the escaped forms, and a plain neighbour.
  const std::string trap1 = "¤FF¤FEbad.dat", trap2 = "¤{4E2D}¤{6587}.txt";
  // Each file holds its own host name, so the text a read gives tells which of the five was
  // opened.
  for (const auto& n : {bad, han, trap1, trap2, std::string("plain.txt")}) test::WriteHostFile(Host(n), n);

  const auto listed = Find("D:\\*.*", 0x37);
  ASSERT_EQ(listed.size(), 5u);
  // Bytes that are not UTF-8 are listed one by one in hexadecimal, as in ¤FF¤FE, and a character
  // the code page lacks by its Unicode number in braces, as in ¤{4E2D}.
  const std::string badName = P("¤FF¤FEbad.dat"), hanName = P("¤{4E2D}¤{6587}.txt");
  ASSERT_NE(std::find(listed.begin(), listed.end(), badName), listed.end());
  ASSERT_NE(std::find(listed.begin(), listed.end(), hanName), listed.end());
  EXPECT_EQ(Read("D:\\" + badName), bad);
  EXPECT_EQ(Read("D:\\" + hanName), han);
  EXPECT_EQ(Read(P("D:\\¤FF¤FEBAD.DAT")), bad);  // the letters compare without regard to case
  // The escapes themselves compare exactly: lower-case hex is another name.
  EXPECT_EQ(Read(P("D:\\¤fF¤fEbad.dat")), "error 2");
  EXPECT_EQ(Read(P("D:\\¤{4e2d}¤{6587}.txt")), "error 2");
  // With lower-case hex the name stands for itself, so this makes a further file of that literal
  // name and the Chinese one keeps its text. The file is deleted again because the listing at the
  // end is compared whole.
  ASSERT_EQ(Write(P("D:\\¤{4e2d}¤{6587}.txt"), "typed"), NO_ERROR);
  EXPECT_EQ(Read("D:\\" + hanName), han);
  ASSERT_EQ(DeleteFile(P("D:\\¤{4e2d}¤{6587}.txt")), NO_ERROR);

  ASSERT_EQ(MoveFile("D:\\" + badName, "D:\\renamed.dat"), NO_ERROR);
  // In a new name an escape is turned back into its character: ¤{65E5} makes the host file 日.txt.
  ASSERT_EQ(MoveFile("D:\\" + hanName, P("D:\\¤{65E5}.txt")), NO_ERROR);
  EXPECT_EQ(test::ReadHostFile(Host("renamed.dat")), bad);
  EXPECT_EQ(test::ReadHostFile(Host("日.txt")), han);
  ASSERT_EQ(DeleteFile("D:\\renamed.dat"), NO_ERROR);
  ASSERT_EQ(DeleteFile(P("D:\\¤{65E5}.txt")), NO_ERROR);
  // The look-alikes outlive the renames and deletions aimed at the names they imitate, and the two
  // checks after this show that their contents did as well.
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"plain.txt", trap1, trap2}));
  EXPECT_EQ(test::ReadHostFile(Host(trap1)), trap1);
  EXPECT_EQ(test::ReadHostFile(Host(trap2)), trap2);
}

TEST_F(Fs, VeryLongForeignNamesAreReachedThroughTheirAlias) {
  std::string host;
  // Seventy characters of three bytes are 210 bytes, which the host accepts as a name. Written as
  // escapes of seven characters each they would be 490 characters, far more than a path can hold,
  // so the listing has to use an alias.
  for (int i = 0; i < 70; ++i) host += "字";
  test::WriteHostFile(Host(host + ".txt"), "long");
  // This name differs from the first only after the long part, so an alias made by merely cutting
  // the name would be the same for both.
  test::WriteHostFile(Host(host + "2.txt"), "other");
  const auto listed = Find("D:\\*.txt", 0x37);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_NE(listed[0], listed[1]);
  // Takes the shorter of the two names, or the second when they are equally long. Which file it
  // stands for does not matter, as HostNameOf finds that out below.
  const std::string alias = listed[0].size() < listed[1].size() ? listed[0] : listed[1];
  // The alias keeps the extension, so a mask such as *.txt still finds the file. Spelt in
  // capitals, the extension must still lead to the same one.
  ASSERT_EQ(alias.substr(alias.size() - 4), ".txt");
  const std::string upper = alias.substr(0, alias.size() - 4) + ".TXT";
  EXPECT_EQ(Read("D:\\" + upper), test::ReadHostFile(Host(HostNameOf(alias))));
  ASSERT_EQ(MoveFile("D:\\" + alias, "D:\\short.txt"), NO_ERROR);
  EXPECT_EQ(HostNames().size(), 2u);
  ASSERT_EQ(DeleteFile("D:\\short.txt"), NO_ERROR);
  ASSERT_EQ(HostNames().size(), 1u);
  // HostNameToProgram gives the same alias as a listing does, so the file that is left can be
  // deleted without searching for it.
  ASSERT_EQ(DeleteFile("D:\\" + HostNameToProgram(HostNames()[0])), NO_ERROR);

  // A host name too long for a path below the drive root (255 bytes, where
  // the path holds 3 + 252) is listed by an alias that opens it.
  for (const std::string& n : {std::string(255, 'a'), std::string(250, 'b') + ".txt", std::string(252, 'c')}) {
    // The first letter of the name is the content, which tells the three files apart however their
    // names are listed.
    test::WriteHostFile(Host(n), n.substr(0, 1));
  }
  const auto atRoot = Find("D:\\*", 0x37);
  ASSERT_EQ(atRoot.size(), 3u);
  for (const auto& name : atRoot) {
    EXPECT_LE(name.size(), 252u);
    const std::string hostName = HostNameOf(name);
    ASSERT_FALSE(hostName.empty()) << name;
    EXPECT_EQ(Read("D:\\" + name), hostName.substr(0, 1)) << name;
    // Writing must reach the file the alias stands for. If the alias were taken as a new name
    // instead, the count of host files below would be more than three.
    EXPECT_EQ(Write("D:\\" + name, "rewritten"), NO_ERROR) << name;
  }
  EXPECT_EQ(atRoot[2], std::string(252, 'c'));  // a name a path can hold stays itself
  EXPECT_EQ(HostNames().size(), 3u);
  for (const auto& h : HostNames()) EXPECT_EQ(test::ReadHostFile(Host(h)), "rewritten") << h;
}

TEST_F(Fs, SymbolicLinksAreEntriesOfTheirOwn) {
  ASSERT_EQ(mkdir(Host("target").c_str(), 0700), 0);
  test::WriteHostFile(Host("target/kept"), "k");
  ASSERT_EQ(symlink("target", Host("dirlink").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Host("dangling").c_str()), 0);
  FileStatus st;
  ASSERT_EQ(QueryPathInfo("D:\\dirlink", st), NO_ERROR);
  // The status speaks of the link and of its target at once: SymLink is set, and the directory
  // attribute comes from what the link leads to.
  EXPECT_TRUE(st.SymLink);
  EXPECT_EQ(st.Attr & FILE_DIRECTORY, FILE_DIRECTORY);
  EXPECT_EQ(Read("D:\\DIRLINK\\kept"), "k");
  // A link whose target is missing still has a status and still appears in a listing, so a program
  // can see it and erase it.
  ASSERT_EQ(QueryPathInfo("D:\\dangling", st), NO_ERROR);
  EXPECT_TRUE(st.SymLink);
  EXPECT_EQ(Find("D:\\*", 0x37), (std::vector<std::string>{"dangling", "dirlink", "target"}));
  FileHandle h;
  EXPECT_EQ(OpenFile("D:\\dangling", kModeCreate, h), ERROR_ACCESS_DENIED);  // never creates its target
  EXPECT_EQ(DeleteFile("D:\\dangling"), NO_ERROR);
  EXPECT_EQ(DeleteDir("D:\\dirlink"), NO_ERROR);  // the link goes, its target stays
  EXPECT_EQ(HostNames(), std::vector<std::string>{"target"});
  EXPECT_EQ(HostNames("target"), std::vector<std::string>{"kept"});
}

TEST_F(Fs, NamesWithForbiddenCharactersOrTheirEscapesReachNoOtherFile) {
  FileHandle h;
  for (const char* name : {"D:\\a*b", "D:\\a?b", "D:\\a<b", "D:\\a|b", "D:\\a\"b", "D:\\x:y", "D:\\c\x01"}) {
    // The name alone is the reason for the refusal, since a file could otherwise be made in this
    // directory. The check after the loop finds that the host has received nothing.
    EXPECT_EQ(OpenFile(name, kModeCreate, h), ERROR_INVALID_NAME) << name;
  }
  EXPECT_TRUE(HostNames().empty());

  // An escape never makes a separator, a zero byte or a whole "..": no
  // call reaches a file beside the drive (secret) or the one a cut name
  // leaves (drive/victim).
  ASSERT_EQ(mkdir(Host("drive").c_str(), 0700), 0);
  // E: is mapped one level below D:, so that secret lies just outside E: but can still be watched
  // through the host.
  test::MapDrive('E', Host("drive"));
  test::WriteHostFile(Host("secret"), "outside");
  test::WriteHostFile(Host("drive/victim"), "inside");
  test::WriteHostFile(Host("drive/plain"), "p");
  const bool xattrs = UserXattrs(Host("secret"));
  h = kNoHandle;
  FileStatus st;
  std::string value;
  // Closes what a call managed to open, because the next call uses the same h again.
  const auto opened = [&](int32_t E) {
    if (E == NO_ERROR) CloseFile(h);
    return E;
  };
  const std::function<int32_t(const std::string&)> calls[] = {
      [&](const std::string& N) { return opened(OpenFile(N, kModeOpenRead, h)); },
      [&](const std::string& N) { return opened(OpenFile(N, kModeOpenWrite, h)); },
      [&](const std::string& N) { return opened(OpenFile(N, kModeCreate, h)); },
      [&](const std::string& N) { return opened(CreateNewFile(N, h)); },
      [&](const std::string& N) { return QueryPathInfo(N, st); },
      [&](const std::string& N) { return SetPathAttributes(N, FILE_READONLY); },
      [&](const std::string& N) { return SetPathTimes(N, 0, 0, 0x21 << 16); },
      [&](const std::string& N) { return QueryEA(N, "X", value); },
      [&](const std::string& N) { return SetEA(N, "X", "planted"); },
      [&](const std::string& N) { return DeleteFile(N); },
      [&](const std::string& N) { return MoveFile(N, "E:\\moved"); },
      [&](const std::string& N) { return MoveFile("E:\\plain", N); },
      [&](const std::string& N) { return CreateDir(N); },
      [&](const std::string& N) { return DeleteDir(N); },
  };
  // Mode and modification time, "" when the entry is gone.
  const auto stampOf = [&](const char* Rel) {
    struct stat sb {};
    if (stat(Host(Rel).c_str(), &sb) != 0) return std::string();
    return std::to_string(sb.st_mode) + "/" + std::to_string(sb.st_mtim.tv_sec);
  };
  const std::string secretStamp = stampOf("secret"), victimStamp = stampOf("drive/victim");
  // Read as characters, ¤2F and ¤{002F} would be a slash and turn the first two names into a way
  // up to secret. ¤00 and ¤{0000} would be a zero byte, where a C string ends, and leave just
  // victim of the last two.
  for (const char* name : {"E:\\..¤2Fsecret", "E:\\..¤{002F}secret", "E:\\victim¤00.txt", "E:\\victim¤{0000}"}) {
    for (const auto& call : calls) {
      // The answer of the call is not looked at, since a file of that literal name may well be
      // made or refused. What counts is that the two watched files have the same mode and time
      // after each single call.
      call(P(name));
      EXPECT_EQ(stampOf("secret"), secretStamp) << name;
      EXPECT_EQ(stampOf("drive/victim"), victimStamp) << name;
      // Moving plain to the tried name can succeed; without a new plain the same row would have
      // nothing to move for the next name.
      if (stampOf("drive/plain").empty()) test::WriteHostFile(Host("drive/plain"), "p");  // moved to the name
    }
  }
  EXPECT_EQ(test::ReadHostFile(Host("secret")), "outside");
  EXPECT_EQ(test::ReadHostFile(Host("drive/victim")), "inside");
  // The loop also tried to set X through each name. An attribute found here on either file would
  // mean that a name had led to it.
  if (xattrs) {
    EXPECT_LT(getxattr(Host("secret").c_str(), "user.X", nullptr, 0), 0);
    EXPECT_LT(getxattr(Host("drive/victim").c_str(), "user.X", nullptr, 0), 0);
  }
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"drive", "secret"}));
  // Entries with the literal names may be left over in this directory. None may hold a separator
  // or be the parent entry.
  for (const auto& n : test::HostDirNames(Host("drive"))) {
    EXPECT_EQ(n.find('/'), std::string::npos);
    EXPECT_NE(n, "..");
  }
}

// ---------------------------------------------------------------- errors and refusals

TEST_F(Fs, FailuresAnswerTheSystemsErrorNumbers) {
  test::WriteHostFile(Host("file"), "f");
  ASSERT_EQ(mkdir(Host("full").c_str(), 0700), 0);
  test::WriteHostFile(Host("full/inside"), "i");
  FileHandle h;
  FileStatus st;
  // For a file, a missing last part is ERROR_FILE_NOT_FOUND and a missing directory before it
  // ERROR_PATH_NOT_FOUND, while DeleteDir gives the path error for its last part as well. The rows
  // with capitals, such as D:\FULL for full, show that a name in another case counts as existing.
  const struct {
    const char* What;
    std::function<int32_t()> Call;
    int32_t Expected;
  } cases[] = {
      {"open a missing file", [&] { return OpenFile("D:\\nothing", kModeOpenRead, h); },
       ERROR_FILE_NOT_FOUND},
      {"open in a missing directory", [&] { return OpenFile("D:\\no\\x", kModeOpenRead, h); },
       ERROR_PATH_NOT_FOUND},
      {"create in a missing directory", [&] { return OpenFile("D:\\no\\x", kModeCreate, h); },
       ERROR_PATH_NOT_FOUND},
      {"a file as a directory", [&] { return QueryPathInfo("D:\\file\\x", st); }, ERROR_PATH_NOT_FOUND},
      {"open a directory", [&] { return OpenFile("D:\\full", kModeOpenRead, h); }, ERROR_ACCESS_DENIED},
      {"open a drive root", [&] { return OpenFile("D:\\", kModeOpenRead, h); }, ERROR_ACCESS_DENIED},
      {"erase a directory as a file", [&] { return DeleteFile("D:\\full"); }, ERROR_ACCESS_DENIED},
      {"erase a missing file", [&] { return DeleteFile("D:\\nothing"); }, ERROR_FILE_NOT_FOUND},
      {"make an existing directory", [&] { return CreateDir("D:\\FULL"); }, ERROR_ACCESS_DENIED},
      {"remove a full directory", [&] { return DeleteDir("D:\\full"); }, ERROR_ACCESS_DENIED},
      {"remove a missing directory", [&] { return DeleteDir("D:\\nothing"); }, ERROR_PATH_NOT_FOUND},
      {"rename onto another file", [&] { return MoveFile("D:\\file", "D:\\full\\INSIDE"); },
       ERROR_ACCESS_DENIED},
      {"rename a directory into itself", [&] { return MoveFile("D:\\full", "D:\\full\\sub"); },
       ERROR_CIRCULARITY_REQUESTED},
      {"create a new file that exists", [&] { return CreateNewFile("D:\\FILE", h); }, ERROR_FILE_EXISTS},
      {"an unmapped drive", [&] { return CreateDir("Q:\\x"); }, ERROR_INVALID_DRIVE},
      {"a network name", [&] { return QueryPathInfo("\\\\server\\share\\x", st); }, ERROR_BAD_NETPATH},
      {"a name of dots", [&] { return CreateDir("D:\\..."); }, ERROR_INVALID_NAME},
  };
  // Each row is an attempt that fails, so after all of them the directory must look as it did at
  // the start. That also makes the order of the rows unimportant.
  for (const auto& c : cases) EXPECT_EQ(c.Call(), c.Expected) << c.What;
  EXPECT_EQ(test::ReadHostFile(Host("file")), "f");
  EXPECT_EQ(test::ReadHostFile(Host("full/inside")), "i");
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"file", "full"}));
}

TEST_F(Fs, ReadOnlyFilesAreRefusedEvenToTheSuperUser) {
  test::WriteHostFile(Host("ro.txt"), "keep");
  ASSERT_EQ(SetPathAttributes("D:\\ro.txt", FILE_READONLY | FILE_ARCHIVED), NO_ERROR);
  struct stat st {};
  ASSERT_EQ(stat(Host("ro.txt").c_str(), &st), 0);
  // The attribute is kept in the host's own mode: no write bit is left for owner, group or others.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  FileStatus info;
  ASSERT_EQ(QueryPathInfo("D:\\RO.TXT", info), NO_ERROR);
  EXPECT_EQ(info.Attr & FILE_READONLY, FILE_READONLY);

  FileHandle h;
  EXPECT_EQ(OpenFile("D:\\ro.txt", kModeOpenWrite, h), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenFile("D:\\ro.txt", kModeOpenReadWrite, h), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenFile("D:\\ro.txt", kModeCreate, h), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DeleteFile("D:\\ro.txt"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetEA("D:\\ro.txt", "X", "v"), ERROR_ACCESS_DENIED);
  // Opening with kModeCreate empties an existing file, so the text still being there shows that
  // the refusal came before anything was cut off.
  EXPECT_EQ(Read("D:\\ro.txt"), "keep");

  // The erase fallback: archive only, then the erase succeeds.
  ASSERT_EQ(SetPathAttributes("D:\\ro.txt", FILE_ARCHIVED), NO_ERROR);
  EXPECT_EQ(DeleteFile("D:\\ro.txt"), NO_ERROR);
  EXPECT_TRUE(HostNames().empty());
}

TEST_F(Fs, AFifoNeverBlocks) {
  ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0600), 0);
  FileHandle h;
  const auto start = std::chrono::steady_clock::now();
  // Opening a FIFO normally waits until somebody opens the other end, and here nobody does. The
  // refusal has to come without that wait, and status, search and erase must not wait either; the
  // time check at the end covers them all.
  EXPECT_EQ(OpenFile("D:\\pipe", kModeOpenRead, h), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenFile("D:\\pipe", kModeOpenWrite, h), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenFile("D:\\pipe", kModeCreate, h), ERROR_ACCESS_DENIED);
  FileStatus st;
  EXPECT_EQ(QueryPathInfo("D:\\pipe", st), NO_ERROR);
  EXPECT_EQ(st.Size, 0);
  EXPECT_EQ(Find("D:\\*", 0x37), std::vector<std::string>{"pipe"});
  EXPECT_EQ(DeleteFile("D:\\pipe"), NO_ERROR);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// ---------------------------------------------------------------- renames

TEST_F(Fs, ACaseOnlyRenameRenamesInPlace) {
  test::WriteHostFile(Host("readme"), "precious");
  ASSERT_EQ(mkdir(Host("Dir").c_str(), 0700), 0);
  // Starts as the opposite of the expected answer, so that a call which leaves it alone is
  // noticed.
  bool same = false;
  ASSERT_EQ(SameFile("D:\\readme", "D:\\README", same), NO_ERROR);
  EXPECT_TRUE(same);
  // README resolves to the very file that is being renamed, as there is no other. It must not
  // count as a file in the way, or a change of case would be refused like a rename onto another
  // file.
  ASSERT_EQ(MoveFile("D:\\readme", "D:\\README"), NO_ERROR);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Dir", "README"}));
  EXPECT_EQ(test::ReadHostFile(Host("README")), "precious");
  EXPECT_EQ(MoveFile("D:\\README", "D:\\readme."), NO_ERROR);  // the final dot is not part of the name
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"Dir", "readme"}));

  // Three spellings meet here: dir finds the entry Dir, which then becomes DIR.
  ASSERT_EQ(MoveFile("D:\\dir", "D:\\DIR"), NO_ERROR);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"DIR", "readme"}));
}

TEST_F(Fs, RenamesNeverReplaceAnotherFile) {
  test::WriteHostFile(Host("one"), "1");
  test::WriteHostFile(Host("two"), "2");
  // twin and two are one file under two names. For such a pair the host's rename does nothing and
  // reports success, so the refusal expected below cannot be left to it.
  ASSERT_EQ(link(Host("two").c_str(), Host("twin").c_str()), 0);
  bool same = true;
  ASSERT_EQ(SameFile("D:\\one", "D:\\two", same), NO_ERROR);
  EXPECT_FALSE(same);
  ASSERT_EQ(SameFile("D:\\two", "D:\\twin", same), NO_ERROR);
  EXPECT_FALSE(same);  // hard links are two entries
  EXPECT_EQ(MoveFile("D:\\one", "D:\\TWO"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(MoveFile("D:\\two", "D:\\twin"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(test::ReadHostFile(Host("one")), "1");
  EXPECT_EQ(test::ReadHostFile(Host("two")), "2");

  ASSERT_EQ(CreateDir("D:\\sub"), NO_ERROR);
  // ONE and SUB find one and sub without regard to case, but Moved is new and keeps the spelling
  // given.
  EXPECT_EQ(MoveFile("D:\\ONE", "D:\\SUB\\Moved"), NO_ERROR);
  EXPECT_EQ(test::ReadHostFile(Host("sub/Moved")), "1");
  // A missing directory on the new side is a path error, whereas a missing file on the old side,
  // in the next line, is a file error.
  EXPECT_EQ(MoveFile("D:\\two", "D:\\nowhere\\x"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(MoveFile("D:\\gone", "D:\\x"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Fs, AReplacingRenameSyncsItsDirectoryAndAFailedSyncIsItsError) {
  // Onto an existing file, onto a new name, across directories: the
  // rename is made, and a sync that fails after it is the call's error.
  ASSERT_EQ(CreateDir("D:\\sub"), NO_ERROR);
  const struct {
    const char* New;
    const char* Host;
  } cases[] = {{"D:\\b", "b"}, {"D:\\fresh", "fresh"}, {"D:\\sub\\b", "sub/b"}};
  for (const auto& c : cases) {
    for (const bool fails : {true, false}) {
      SCOPED_TRACE(std::string(c.Host) + (fails ? " failing" : ""));
      // Each round sets everything up again, because the rename uses up a even when the sync after
      // it fails. fresh is removed so that it is a new name in both of its rounds; b and sub/b are
      // written so that there is something to replace.
      test::WriteHostFile(Host("a"), "new");
      test::WriteHostFile(Host("b"), "old");
      test::WriteHostFile(Host("sub/b"), "old");
      std::remove(Host("fresh").c_str());
      // The injected EIO has to come out of ReplaceFile as ERROR_GEN_FAILURE.
      if (fails) FailNextCalls(FaultCall::SyncDir, EIO);
      EXPECT_EQ(ReplaceFile("D:\\a", c.New), fails ? ERROR_GEN_FAILURE : NO_ERROR);
      EXPECT_EQ(test::ReadHostFile(Host(c.Host)), "new");
      // Set back to no error, so that no failure is left over for the next round.
      FailNextCalls(FaultCall::SyncDir, 0);
    }
  }
}

// ---------------------------------------------------------------- attributes

TEST_F(Fs, AttributesFollowModeNameAndStoredFlags) {
  test::WriteHostFile(Host("plain"), "");
  test::WriteHostFile(Host(".dot"), "");
  ASSERT_EQ(mkdir(Host("dir").c_str(), 0700), 0);
  test::WriteHostFile(Host("tool"), "");
  chmod(Host("tool").c_str(), 0755);
  const struct {
    const char* Name;
    uint32_t Attr;
    bool Executable;
  } cases[] = {
      {"D:\\plain", FILE_ARCHIVED, false},
      {"D:\\.dot", FILE_ARCHIVED | FILE_HIDDEN, false},
      {"D:\\dir", FILE_DIRECTORY, false},
      {"D:\\tool", FILE_ARCHIVED, true},
  };
  // These rows need no stored flags. A leading dot makes an entry hidden, a directory does not
  // count as archived, and an execute bit shows in Executable while the attributes stay those of a
  // plain file.
  for (const auto& c : cases) {
    FileStatus st;
    ASSERT_EQ(QueryPathInfo(c.Name, st), NO_ERROR) << c.Name;
    EXPECT_EQ(st.Attr, c.Attr) << c.Name;
    EXPECT_EQ(st.Executable, c.Executable) << c.Name;
  }

  // The part above runs on any host; what follows stores flags in an extended attribute and is
  // skipped where the file system has none.
  if (!UserXattrs(Host("plain"))) GTEST_SKIP() << "no user extended attributes on " << root_;
  for (uint32_t attr :
       {FILE_HIDDEN | FILE_SYSTEM, FILE_NORMAL, FILE_SYSTEM | FILE_ARCHIVED | FILE_READONLY, FILE_ARCHIVED}) {
    // Each value replaces the one before: FILE_NORMAL takes away hidden, system and even the
    // archived attribute a plain file starts with. The third value makes the file read-only, and
    // the fourth has to be able to lift that again, so the order of the list is part of the test.
    ASSERT_EQ(SetPathAttributes("D:\\PLAIN", attr), NO_ERROR);
    FileStatus st;
    ASSERT_EQ(QueryPathInfo("D:\\plain", st), NO_ERROR);
    EXPECT_EQ(st.Attr, attr);
  }
  ASSERT_EQ(SetPathAttributes("D:\\dir", FILE_HIDDEN | FILE_DIRECTORY), NO_ERROR);
  FileStatus st;
  ASSERT_EQ(QueryPathInfo("D:\\dir", st), NO_ERROR);
  EXPECT_EQ(st.Attr, FILE_HIDDEN | FILE_DIRECTORY);
  // The flags' own attribute is not one of the file's extended attributes.
  std::vector<EaEntry> eas;
  ASSERT_EQ(EnumEAs("D:\\dir", eas), NO_ERROR);
  EXPECT_TRUE(eas.empty());
}

// ---------------------------------------------------------------- searches

TEST_F(Fs, SearchesFilterByTheSystemsAttributeRules) {
  ASSERT_EQ(mkdir(Host("sub").c_str(), 0700), 0);
  for (const char* n : {"sub/file", "sub/.hidden", "sub/ro"}) test::WriteHostFile(Host(n), "");
  ASSERT_EQ(mkdir(Host("sub/dir").c_str(), 0700), 0);
  // Without write bits the file counts as read-only, which the last row of the table needs.
  chmod(Host("sub/ro").c_str(), 0444);
  // Hidden entries and directories appear only when Attr asks for them, but read-only and archived
  // files appear in any case, so ro is there even for FILE_NORMAL. MustHave works the other way
  // and drops entries without the attribute: for FILE_DIRECTORY only dir and the two dot entries
  // are left, as these count as directories.
  const struct {
    uint32_t Attr;
    std::vector<std::string> Names;
  } cases[] = {
      {FILE_NORMAL, {"file", "ro"}},
      {FILE_READONLY | FILE_ARCHIVED, {"file", "ro"}},
      {FILE_HIDDEN, {".hidden", "file", "ro"}},
      {FILE_DIRECTORY, {".", "..", "dir", "file", "ro"}},
      {0x37, {".", "..", ".hidden", "dir", "file", "ro"}},
      {FILE_DIRECTORY | MustHave(FILE_DIRECTORY), {".", "..", "dir"}},
      {0x37 | MustHave(FILE_READONLY), {"ro"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find("D:\\sub\\*", c.Attr), c.Names) << std::hex << c.Attr;
}

TEST_F(Fs, DotEntriesExistOnlyBelowADriveRoot) {
  ASSERT_EQ(mkdir(Host("sub").c_str(), 0700), 0);
  int32_t rc = 0;
  EXPECT_EQ(Find("D:\\*.*", 0x37, &rc), std::vector<std::string>{"sub"});
  EXPECT_EQ(Find("D:\\sub\\*.*", 0x37, &rc), (std::vector<std::string>{".", ".."}));
  // Used as the mask, ".." gives the parent entry itself below the root. At the root, in the next
  // line, there is no such entry and the search ends without a match.
  EXPECT_EQ(Find("D:\\sub\\..", FILE_DIRECTORY), std::vector<std::string>{".."});
  EXPECT_TRUE(Find("D:\\..", FILE_DIRECTORY, &rc).empty());
  EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
  // An empty root: nothing at all.
  ASSERT_EQ(rmdir(Host("sub").c_str()), 0);
  EXPECT_TRUE(Find("D:\\*.*", 0x37, &rc).empty());
  EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
  // A path that ends with the root's backslash names nothing to match, and is answered like a
  // search without a result.
  EXPECT_TRUE(Find("D:\\", 0x37, &rc).empty());
  EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
}

TEST_F(Fs, SearchOrderIsCaseInsensitiveAndStable) {
  for (const char* n : {"b", "A", "c", "B2", "a1", "!x", "B"}) test::WriteHostFile(Host(n), "");
  ASSERT_EQ(mkdir(Host("sub").c_str(), 0700), 0);
  for (const char* n : {"Zed", "alpha", "-dash"}) test::WriteHostFile(Host("sub/") + n, "");
  // The files were made in another order than this one. B and b are equal without regard to case,
  // so their bytes decide and the capital comes first; B2 is longer and follows both.
  EXPECT_EQ(Find("D:\\*", 0x37), (std::vector<std::string>{"!x", "A", "a1", "B", "b", "B2", "c", "sub"}));
  // "-" is 0x2D and "." is 0x2E, so by comparison alone -dash would come first. The dot entries
  // lead by a rule of their own.
  EXPECT_EQ(Find("D:\\SUB\\*", 0x37), (std::vector<std::string>{".", "..", "-dash", "alpha", "Zed"}));
}

TEST_F(Fs, MasksFollowTheSystemsRules) {
  for (const char* n : {"a.txt", "B.TXT", "abc", "abc.d", "readme", "x.tar.gz", "ab"})
    test::WriteHostFile(Host(n), "");
  // A dot before the end of a mask also fits a name that has none: "*." gives the names without an
  // extension, and "abc.*" gives abc as well as abc.d. A question mark stands for one character
  // but for nothing at the end of a name, so "ab?" takes ab and abc, while "a?" takes ab but not
  // abc.
  const struct {
    const char* Mask;
    std::vector<std::string> Names;
  } cases[] = {
      {"*.txt", {"a.txt", "B.TXT"}},
      {"*.", {"ab", "abc", "readme"}},
      {"abc.*", {"abc", "abc.d"}},
      {"a?", {"ab"}},
      {"ab?", {"ab", "abc"}},
      {"*.gz", {"x.tar.gz"}},
      {"*t*", {"a.txt", "B.TXT", "x.tar.gz"}},
      {"nothing*", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(std::string("D:\\") + c.Mask, 0x37), c.Names) << c.Mask;
  int32_t rc = 0;
  // An existing directory without a match and a missing directory give different errors; a plain
  // name that exists, in any case, gives none.
  Find("D:\\nothing*", 0x37, &rc);
  EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
  Find("D:\\nodir\\*", 0x37, &rc);
  EXPECT_EQ(rc, ERROR_PATH_NOT_FOUND);
  Find("D:\\ABC.D", 0x37, &rc);
  EXPECT_EQ(rc, NO_ERROR);
}

// A large listing reads the status of its entries on several threads;
// each entry still shows its own status, as a lookup of its name does.
TEST_F(Fs, ALargeListingShowsEachEntryAsItsLookupDoes) {
  constexpr int kFiles = 2600;
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d", i);
    // Sizes run from 0 to 96 and those of neighbours differ, so a status that ended up at the
    // wrong entry shows in the comparison.
    test::WriteHostFile(Host(name), std::string(static_cast<std::size_t>(i % 97), 'x'));
  }
  // Entries of each kind in the second thousand of the order, which is
  // read by several threads.
  ASSERT_EQ(mkdir(Host("f1100d").c_str(), 0700), 0);
  ASSERT_EQ(symlink("f1100d", Host("f1200l").c_str()), 0);
  ASSERT_EQ(symlink("missing", Host("f1300x").c_str()), 0);
  chmod(Host("f1400").c_str(), 0444);
  chmod(Host("f1500").c_str(), 0755);
  // Gives one entry stored flags as well. Without extended attributes on the host it stays a plain
  // file, and the comparison below holds all the same.
  if (UserXattrs(Host("f1600"))) {
    ASSERT_EQ(SetPathAttributes("D:\\f1600", FILE_SYSTEM | FILE_HIDDEN), NO_ERROR);
  }

  // All but the access time, which following a link moves.
  const auto fields = [](const FileStatus& S) {
    return std::tuple(S.Attr, S.Size, S.AllocSize, S.LastWrite, S.Creation, S.Executable, S.SymLink);
  };
  SearchHandle h;
  FindEntry e;
  int n = 0;
  std::string prev;
  for (int32_t rc = FindFirst("D:\\*", 0x37, h, e); rc == NO_ERROR; rc = FindNext(h, e), ++n) {
    // Strictly less, so an entry listed twice fails just as one out of order does. prev starts
    // empty, which comes before the first name.
    EXPECT_LT(FoldName(prev), FoldName(e.Name));
    prev = e.Name;
    FileStatus st;
    ASSERT_EQ(QueryPathInfo("D:\\" + e.Name, st), NO_ERROR) << e.Name;
    // Compares the status that came with the listing with the one from a separate lookup of the
    // same name.
    EXPECT_EQ(fields(e), fields(st)) << e.Name;
  }
  FindClose(h);
  // The three are f1100d, f1200l and f1300x. This is a drive root, so there are no dot entries to
  // count.
  EXPECT_EQ(n, kFiles + 3);
}

TEST_F(Fs, SearchHandlesEndAndClose) {
  test::WriteHostFile(Host("only"), "12345");
  SearchHandle h;
  FindEntry e;
  ASSERT_EQ(FindFirst("D:\\*", 0x37, h, e), NO_ERROR);
  EXPECT_EQ(e.Name, "only");
  EXPECT_EQ(e.Size, 5);
  // A search that has reached its end stays open and repeats that answer until it is closed. After
  // that its handle is invalid, for a second close as for going on.
  EXPECT_EQ(FindNext(h, e), ERROR_NO_MORE_FILES);
  EXPECT_EQ(FindNext(h, e), ERROR_NO_MORE_FILES);
  EXPECT_EQ(FindClose(h), NO_ERROR);
  EXPECT_EQ(FindClose(h), ERROR_INVALID_HANDLE);
  EXPECT_EQ(FindNext(h, e), ERROR_INVALID_HANDLE);
  EXPECT_EQ(FindFirst("D:\\none", 0x37, h, e), ERROR_NO_MORE_FILES);
  // A search without a match gives out no handle. Find above relies on this when it decides
  // whether to close.
  EXPECT_EQ(h, kNoSearch);
}

// ---------------------------------------------------------------- extended attributes and times

TEST_F(Fs, ExtendedAttributesRoundTrip) {
  test::WriteHostFile(Host("f"), "data");
  if (!UserXattrs(Host("f"))) GTEST_SKIP() << "no user extended attributes on " << root_;
  // Starts at 1, so that the 0 below can only come from the call.
  uint32_t size = 1;
  ASSERT_EQ(QueryEaListSize("D:\\f", size), NO_ERROR);
  EXPECT_EQ(size, 0u);
  // The length is given because the fourth byte is zero and a C string would end before it. With
  // Hello the value has 4 + 5 = 9 bytes.
  const std::string longName = std::string("\xFD\xFF\x05\x00", 4) + "Hello";
  const std::string binary("\x00\x01\x02", 3);
  ASSERT_EQ(SetEA("D:\\F", ".LONGNAME", longName), NO_ERROR);
  ASSERT_EQ(SetEA("D:\\f", ".TYPE", binary), NO_ERROR);
  std::string value;
  ASSERT_EQ(QueryEA("D:\\f", ".LONGNAME", value), NO_ERROR);
  EXPECT_EQ(value, longName);
  ASSERT_EQ(QueryEA("D:\\f", ".TYPE", value), NO_ERROR);
  EXPECT_EQ(value, binary);
  // The host wants the prefix "user." before the name, which gives two dots in a row here. With a
  // size of 0 getxattr answers the length of the value without copying it.
  EXPECT_EQ(getxattr(Host("f").c_str(), "user..LONGNAME", nullptr, 0), static_cast<ssize_t>(longName.size()));

  std::vector<EaEntry> list;
  ASSERT_EQ(EnumEAs("D:\\f", list), NO_ERROR);
  ASSERT_EQ(list.size(), 2u);
  // The order of the enumeration is not relied on, so the list is sorted before its first entry is
  // checked.
  std::sort(list.begin(), list.end(), [](const EaEntry& A, const EaEntry& B) { return A.Name < B.Name; });
  EXPECT_EQ(list[0].Name, ".LONGNAME");
  EXPECT_EQ(list[0].ValueSize, longName.size());
  ASSERT_EQ(QueryEaListSize("D:\\f", size), NO_ERROR);
  // The list's length, then per attribute 8 bytes, the name with its NUL
  // and the value, each 4-byte aligned: 4 + 28 + 20.
  EXPECT_EQ(size, 52u);
  ASSERT_EQ(SetEA("D:\\f", ".TYPE", ""), NO_ERROR);  // an empty value deletes
  // Asking for an attribute that is not there is no error and gives an empty value, so an
  // attribute with an empty value and a missing one look the same.
  ASSERT_EQ(QueryEA("D:\\f", ".TYPE", value), NO_ERROR);
  EXPECT_EQ(value, "");
  ASSERT_EQ(EnumEAs("D:\\f", list), NO_ERROR);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(SetEA("D:\\f", "", "x"), ERROR_INVALID_EA_NAME);
  // This name is refused to callers of SetEA. The checks further down, on user.qor.attrib and on
  // Attr, show that the longer names with a zero in them did not get at it either.
  EXPECT_EQ(SetEA("D:\\f", "qor.attrib", "x"), ERROR_INVALID_EA_NAME);
  // A zero byte never cuts an attribute's name: neither the escape (taken
  // literally) nor the byte itself (refused) reaches the shorter name.
  ASSERT_EQ(SetEA("D:\\f", "keep", "k"), NO_ERROR);
  // An empty value deletes. Cut at a zero byte, the name would be keep and the attribute set just
  // before would be lost; taken literally it names nothing that exists, which is no error.
  EXPECT_EQ(SetEA("D:\\f", P("keep¤00x"), ""), NO_ERROR);
  EXPECT_EQ(SetEA("D:\\f", std::string("keep\0x", 6), ""), ERROR_INVALID_EA_NAME);
  EXPECT_EQ(SetEA("D:\\f", std::string("qor.attrib\0x", 12), "\x06"), ERROR_INVALID_EA_NAME);
  EXPECT_EQ(SetEA("D:\\f", P("qor.attrib¤00x"), "\x06"), NO_ERROR);
  ASSERT_EQ(QueryEA("D:\\f", "keep", value), NO_ERROR);
  EXPECT_EQ(value, "k");
  EXPECT_LT(getxattr(Host("f").c_str(), "user.qor.attrib", nullptr, 0), 0);
  FileStatus st;
  ASSERT_EQ(QueryPathInfo("D:\\f", st), NO_ERROR);
  EXPECT_EQ(st.Attr, FILE_ARCHIVED);
  EXPECT_EQ(test::ReadHostFile(Host("f")), "data");
}

// Fs with the time zone set to UTC, because the conversion between packed and Unix times depends
// on the zone and the expected numbers are written for UTC. TearDown puts the old zone back for
// the tests that follow, and after each change tzset makes the C library take it up.
class FsUtc : public Fs {
 protected:
  void SetUp() override {
    Fs::SetUp();
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    // Copied before setenv runs, as the string getenv points to need not outlive a change of the
    // variable.
    if (tz) oldTz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", oldTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Tells a TZ that was empty from one that was not set, since an empty oldTz_ could mean either
  // and only the second is put back by unsetenv.
  bool hadTz_ = false;
  std::string oldTz_;
};

TEST_F(FsUtc, PackedTimesConvertBothWays) {
  // 2024-05-06 07:08:10 UTC
  EXPECT_EQ(PackDateTime(1714979290), 0x58A63905u);
  EXPECT_EQ(PackDateTime(1714979291), 0x58A63905u);  // two-second units
  int64_t t = 0;
  // The upper half 0x58A6 is the date: 44 years after 1980 in seven bits, month 5 in four and day
  // 6 in five. The lower half 0x3905 is the time: 7 hours in five bits, 8 minutes in six, and 5
  // units of two seconds in five, which gives 07:08:10.
  ASSERT_EQ(UnpackDateTime(0x58A63905u, t), NO_ERROR);
  EXPECT_EQ(t, 1714979290);
  // The upper half 0x0021 is year 0, month 1 and day 1, that is 1 January 1980, and the time is
  // midnight.
  EXPECT_EQ(PackDateTime(0), 0x00210000u);                             // before 1980: the first day
  // 0x58A0 keeps the year and the month of the valid stamp but has zero in the five bits of the
  // day.
  EXPECT_EQ(UnpackDateTime(0x58A03905u, t), ERROR_INVALID_PARAMETER);  // day 0
  // 0xC105 differs from 0x3905 only in the five bits of the hour, which hold 24 instead of 7.
  EXPECT_EQ(UnpackDateTime(0x58A6C105u, t), ERROR_INVALID_PARAMETER);  // hour 24
}

TEST_F(FsUtc, FileTimesRoundTrip) {
  test::WriteHostFile(Host("f"), "x");
  const uint32_t access = 0x58A63905u, write = PackDateTime(1600000000);
  // The 0 stands for the creation time and leaves it alone. The other two are given and compared
  // in packed form, so the two-second units make no difference.
  ASSERT_EQ(SetPathTimes("D:\\F", 0, access, write), NO_ERROR);
  FileStatus st;
  ASSERT_EQ(QueryPathInfo("D:\\f", st), NO_ERROR);
  EXPECT_EQ(st.LastAccess, access);
  EXPECT_EQ(st.LastWrite, write);
  EXPECT_NE(st.Creation, 0u);
  ASSERT_EQ(SetPathTimes("D:\\f", 0, 0, access), NO_ERROR);  // 0 keeps a stamp
  ASSERT_EQ(QueryPathInfo("D:\\f", st), NO_ERROR);
  EXPECT_EQ(st.LastAccess, access);
  EXPECT_EQ(st.LastWrite, access);
  EXPECT_EQ(SetPathTimes("D:\\missing", 0, 0, access), ERROR_FILE_NOT_FOUND);
}

// ---------------------------------------------------------------- the program's directories

TEST_F(Fs, TheHomeDirectoryComesFromQorThenXdgThenHome) {
  const std::string base = test::MakeTempDir("home");
  MapEnvironment env;
  SetEnvironment(&env);
  // Declared after env and so destroyed before it, the guard takes env out of use while it still
  // exists, also when an ASSERT leaves the test early.
  struct Restore {
    ~Restore() { SetEnvironment(nullptr); }
  } restore;
  std::string dir;
  // The variables are added one after another and none is taken away, so each step shows that the
  // new one comes before those already set. HOME gives .config/qor below it, XDG_CONFIG_HOME gives
  // qor below it, and QOR names the directory itself.
  env.Set("HOME", base + "/h");
  ASSERT_EQ(HomeDirectory(dir), NO_ERROR);
  std::string expected;
  ASSERT_EQ(HostToProgramPath(base + "/h/.config/qor", expected), NO_ERROR);
  EXPECT_EQ(dir, expected);
  struct stat st {};
  // None of these directories was made by the test: the call makes them, and the last one is open
  // to its owner alone.
  ASSERT_EQ(stat((base + "/h/.config/qor").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  env.Set("XDG_CONFIG_HOME", base + "/xdg");
  ASSERT_EQ(HomeDirectory(dir), NO_ERROR);
  ASSERT_EQ(HostToProgramPath(base + "/xdg/qor", expected), NO_ERROR);
  EXPECT_EQ(dir, expected);

  env.Set("QOR", base + "/q");
  ASSERT_EQ(HomeDirectory(dir), NO_ERROR);
  ASSERT_EQ(HostToProgramPath(base + "/q", expected), NO_ERROR);
  EXPECT_EQ(dir, expected);

  // QOR may also hold a program path, which comes back as it was given. Both levels, My and Qor,
  // are made on D:.
  env.Set("QOR", "D:\\My\\Qor");
  ASSERT_EQ(HomeDirectory(dir), NO_ERROR);
  EXPECT_EQ(dir, "D:\\My\\Qor");
  EXPECT_EQ(HostNames("My"), std::vector<std::string>{"Qor"});
}

TEST_F(Fs, TemporaryFilesArePrivateAndCreatedExclusively) {
  std::string dir, again;
  ASSERT_EQ(TempDirectory(dir), NO_ERROR);
  ASSERT_EQ(TempDirectory(again), NO_ERROR);
  // The second call answers the directory that the first one made, not another one.
  EXPECT_EQ(dir, again);
  std::string host;
  ASSERT_EQ(ResolveHostPath(dir, host), NO_ERROR);
  struct stat st {};
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // rfind with position 0 looks only at the start of the string, so this tests for a prefix.
  EXPECT_EQ(host.rfind(test::SandboxDir(), 0), 0u);  // under TMPDIR

  FileHandle h;
  ASSERT_EQ(CreateNewFile(dir + "\\swap.tmp", h), NO_ERROR);
  CloseFile(h);
  ASSERT_EQ(stat((host + "/swap.tmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Exclusive creation also minds names that differ only in case; the host by itself would have
  // made a second file.
  EXPECT_EQ(CreateNewFile(dir + "\\SWAP.TMP", h), ERROR_FILE_EXISTS);
}

TEST_F(Fs, TheSearchPathIsThePathOfTheHost) {
  MapEnvironment env;
  SetEnvironment(&env);
  struct Restore {
    ~Restore() { SetEnvironment(nullptr); }
  } restore;
  env.Set("PATH", root_ + "/bin:/usr/bin::tools/x");
  std::string bin;
  ASSERT_EQ(HostToProgramPath(root_ + "/bin", bin), NO_ERROR);
  // The empty entry between two colons means the current directory and becomes ".". A relative
  // entry stays relative and gets backslashes, and an absolute one becomes a path on the drive
  // that holds it.
  EXPECT_EQ(ProgramSearchPath(), (std::vector<std::string>{bin, "C:\\usr\\bin", ".", "tools\\x"}));
  // The environment is read again at each call, so a changed PATH counts at once.
  env.Set("PATH", "/bin");
  EXPECT_EQ(ProgramSearchPath(), std::vector<std::string>{"C:\\bin"});
}

TEST_F(Fs, FileSystemInformationOfADrive) {
  FsAllocation a;
  ASSERT_EQ(QueryFsAllocation(4, a), NO_ERROR);
  EXPECT_GT(a.Units, 0u);
  EXPECT_LE(a.UnitsAvail, a.Units);
  // One factor is widened first so that the product is computed in 64 bits.
  EXPECT_GT(static_cast<uint64_t>(a.SectorsPerUnit) * a.BytesPerSector, 0u);
  std::string fs;
  ASSERT_EQ(QueryFsAttach(4, fs), NO_ERROR);
  EXPECT_FALSE(fs.empty());
  DiskParams p;
  EXPECT_EQ(QueryDiskParams(4, p), NO_ERROR);
  // Drive 9 would be I:, which has no mapping.
  EXPECT_EQ(QueryFsAllocation(9, a), ERROR_INVALID_DRIVE);
  EXPECT_EQ(SetVolumeLabel(4, "X"), ERROR_NOT_SUPPORTED);
}

// ---------------------------------------------------------------- growth

// Thousands of files in one directory are all created and all listed (how
// the time grows with their number is measured in bench/fsdir.cpp).
TEST_F(Fs, WorkInALargeDirectory) {
  constexpr int kFiles = 6000;
  EXPECT_EQ(CreateDir("D:\\large"), NO_ERROR);
  for (int i = 0; i < kFiles; ++i) {
    FileHandle h;
    ASSERT_EQ(CreateNewFile("D:\\large\\File" + std::to_string(i), h), NO_ERROR) << i;
    // Closed at once, since thousands of open files could go beyond the host's limit on
    // descriptors for a process.
    CloseFile(h);
  }
  // Below a root a search with 0x37 also gives the two dot entries. The count of exactly kFiles
  // means that this value leaves them out.
  EXPECT_EQ(static_cast<int>(Find("D:\\large\\*", 0x27).size()), kFiles);
  FileHandle h;
  // File17 was made in the loop, so the new spelling has to be recognised among all the others.
  EXPECT_NE(CreateNewFile("D:\\large\\FILE17", h), NO_ERROR);
}

}  // namespace
}  // namespace qor::os

namespace qor::os {
namespace {

// A process id that no process has: a child that ended and was reaped.
pid_t DeadPid() {
  const pid_t pid = fork();
  // _exit ends the child here without running the rest of the tests or the exit handlers it has
  // inherited.
  if (pid == 0) _exit(0);
  // Until it is reaped an ended child still holds its id, and a check for a running process would
  // find it.
  waitpid(pid, nullptr, 0);
  return pid;
}

// User and process are both in the name, qor-1000-4242 for user 1000 and process 4242. The tests
// below vary one part at a time to see which directories are taken for stale.
std::string ProcessDirName(pid_t Pid) { return "qor-" + std::to_string(geteuid()) + "-" + std::to_string(Pid); }

TEST_F(Fs, TheProcessDirIsPrivateMadeOnceAndGoesAtTheEnd) {
  std::string dir, again;
  ASSERT_EQ(MakeProcessDir("D:\\", dir), NO_ERROR);
  EXPECT_EQ(dir, "D:\\" + ProcessDirName(getpid()));
  struct stat st {};
  // lstat does not follow links, so the mode checked is that of the entry itself.
  ASSERT_EQ(lstat(Host(ProcessDirName(getpid())).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Made once: what lies in it stays for the rest of the process.
  ASSERT_EQ(Write(dir + "\\z0.bat", "x"), NO_ERROR);
  ASSERT_EQ(MakeProcessDir("D:\\", again), NO_ERROR);
  EXPECT_EQ(again, dir);
  EXPECT_EQ(Read(dir + "\\z0.bat"), "x");
  // Removes the directory although a file is still in it.
  RemoveProcessDirs();
  EXPECT_EQ(HostNames(), std::vector<std::string>{});
  EXPECT_EQ(MakeProcessDir("D:\\missing", dir), ERROR_PATH_NOT_FOUND);
}

TEST_F(Fs, AProcessDirOfThatNameIsTakenOnlyWhenItIsTheUsersOwnDirectory) {
  const std::string name = ProcessDirName(getpid());
  std::string dir;
  // Left by an earlier process of this id: emptied.
  ASSERT_EQ(mkdir(Host(name).c_str(), 0755), 0);
  test::WriteHostFile(Host(name + "/old"), "x");
  ASSERT_EQ(MakeProcessDir("D:\\", dir), NO_ERROR);
  EXPECT_EQ(HostNames(name), std::vector<std::string>{});
  // A process directory is made once and then answered again, so the first one has to go before
  // the calls below can meet a link or a file in its place.
  RemoveProcessDirs();
  // A symbolic link or a file of that name is refused, and stays.
  const std::string target = test::MakeTempDir("elsewhere");
  ASSERT_EQ(symlink(target.c_str(), Host(name).c_str()), 0);
  EXPECT_EQ(MakeProcessDir("D:\\", dir), ERROR_ACCESS_DENIED);
  // The refused entry is removed by the test itself, to clear the name for the next case.
  unlink(Host(name).c_str());
  test::WriteHostFile(Host(name), "x");
  EXPECT_EQ(MakeProcessDir("D:\\", dir), ERROR_ACCESS_DENIED);
  unlink(Host(name).c_str());
  // Another user's (only root can make one).
  if (geteuid() == 0) {
    ASSERT_EQ(mkdir(Host(name).c_str(), 0700), 0);
    // Name, kind and mode are all as they should be, so only the owner can be the reason for the
    // refusal.
    ASSERT_EQ(chown(Host(name).c_str(), 65534, 65534), 0);
    EXPECT_EQ(MakeProcessDir("D:\\", dir), ERROR_ACCESS_DENIED);
  }
}

TEST_F(Fs, StaleProcessDirsGoAndThoseOfRunningProcessesStay) {
  // The parent of this process is running and serves as the live case, while DeadPid gives an id
  // that nobody has any more.
  const std::string dead = ProcessDirName(DeadPid()), live = ProcessDirName(getppid());
  // The process is dead here too, but the name carries another user's id, and that alone must keep
  // the directory. It is made by the test's own user, so its owner does not tell.
  const std::string other = "qor-" + std::to_string(geteuid() + 1) + "-" + std::to_string(DeadPid());
  // qor-x begins like the others but has no process id to check, and the last name is that of this
  // very process. Both have to stay.
  for (const std::string& n : {dead, live, other, std::string("qor-x"), ProcessDirName(getpid())}) {
    ASSERT_EQ(mkdir(Host(n).c_str(), 0700), 0);
    test::WriteHostFile(Host(n + "/file"), "x");
  }
  // A link inside a stale directory goes, what it leads to stays.
  const std::string target = test::MakeTempDir("kept");
  test::WriteHostFile(target + "/precious", "x");
  ASSERT_EQ(symlink(target.c_str(), Host(dead + "/link").c_str()), 0);
  RemoveStaleProcessDirs("D:\\");
  std::vector<std::string> want = {live, other, std::string("qor-x"), ProcessDirName(getpid())};
  // HostNames answers sorted names, and the place of each depends on ids that change from run to
  // run.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(HostNames(), want);
  EXPECT_EQ(test::ReadHostFile(target + "/precious"), "x");
}

TEST_F(Fs, StaleTemporaryDirsGoAndThoseOfRunningProcessesStay) {
  // In TMPDIR: the process's own temporary directory is named for it; one
  // a process left that no longer runs goes, and nothing else (a running
  // process's, a link of that name, another user's, this process's own).
  std::string own, ownHost;
  ASSERT_EQ(TempDirectory(own), NO_ERROR);
  ASSERT_EQ(ResolveHostPath(own, ownHost), NO_ERROR);
  // Splits the host path of the process's own directory into the place where such directories lie
  // and the name, so that the planted ones can be put beside it.
  const std::string base = ownHost.substr(0, ownHost.rfind('/'));
  const std::string ownName = ownHost.substr(base.size() + 1);
  // A temporary directory adds a hyphen and a suffix to the user and process ids, and the planted
  // names below follow the same pattern.
  EXPECT_EQ(ownName.rfind(ProcessDirName(getpid()) + "-", 0), 0u);
  const std::string dead = ProcessDirName(DeadPid()) + "-a1B2c3", live = ProcessDirName(getppid()) + "-x9y8z7";
  const std::string other = "qor-" + std::to_string(geteuid() + 1) + "-" + std::to_string(DeadPid()) + "-abcdef";
  for (const std::string& n : {dead, live, other}) {
    ASSERT_EQ(mkdir((base + "/" + n).c_str(), 0700), 0);
    test::WriteHostFile(base + "/" + n + "/file", "x");
  }
  const std::string target = test::MakeTempDir("kept");
  test::WriteHostFile(target + "/precious", "x");
  // The name belongs to a dead process, but the entry is a link and not a directory, so it has to
  // stay. The link made after it lies inside the stale directory and goes with it, without what it
  // leads to being touched.
  const std::string link = ProcessDirName(DeadPid()) + "-linked";
  ASSERT_EQ(symlink(target.c_str(), (base + "/" + link).c_str()), 0);
  ASSERT_EQ(symlink(target.c_str(), (base + "/" + dead + "/inside").c_str()), 0);
  RemoveStaleTempDirs();
  struct stat st {};
  // With lstat a failure means that no entry of that name is left. For the ones that stay, it
  // finds the planted link itself and not its target.
  EXPECT_NE(lstat((base + "/" + dead).c_str(), &st), 0);
  for (const std::string& n : {live, other, link, ownName}) EXPECT_EQ(lstat((base + "/" + n).c_str(), &st), 0) << n;
  EXPECT_EQ(test::ReadHostFile(target + "/precious"), "x");
  // These lie beside the process's own temporary directory and not on the test's drive, so the
  // test takes away what it planted there.
  for (const std::string& n : {live, other}) std::filesystem::remove_all(base + "/" + n);
  unlink((base + "/" + link).c_str());
}

TEST_F(Fs, CreatingWithoutFollowingALinkEmptiesAFileAndRefusesALink) {
  FileHandle h;
  ASSERT_EQ(Write("D:\\old.pas", "old text"), NO_ERROR);
  ASSERT_EQ(CreateFileNoLink("D:\\old.pas", h), NO_ERROR);
  CloseFile(h);
  EXPECT_EQ(Read("D:\\old.pas"), "");
  ASSERT_EQ(CreateFileNoLink("D:\\new.pas", h), NO_ERROR);
  CloseFile(h);
  EXPECT_EQ(Read("D:\\new.pas"), "");
  const std::string target = test::MakeTempDir("target") + "/victim";
  // The target lies outside the drive and holds text, so a create that followed the link would
  // show as an emptied file.
  test::WriteHostFile(target, "keep");
  ASSERT_EQ(symlink(target.c_str(), Host("link.pas").c_str()), 0);
  EXPECT_EQ(CreateFileNoLink("D:\\link.pas", h), ERROR_ACCESS_DENIED);
  EXPECT_EQ(test::ReadHostFile(target), "keep");
}

}  // namespace
}  // namespace qor::os
