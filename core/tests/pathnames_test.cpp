// Path text routines: joining, splitting, extensions, roots, quoting and
// 8.3 fields, and the mark a path gets when it would have to be cut.
#include "core/pathnames.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

// MakePath and LongMakePath trim trailing blanks from both parts, while JoinPath keeps them. A
// separator is added only where the directory does not end in one already, and '/' counts as one,
// so "a/" and "b " give "a/b". A directory of blanks alone trims to nothing and adds no separator:
// MakePath gives "x", JoinPath gives "   \x".
TEST(PathText, JoiningTrimsAndAddsOneSeparator) {
  struct Case {
    const char *Dir, *Name, *Make, *Join;
  };
  const Case cases[] = {
      {"C:\\DIR ", "F.TXT", "C:\\DIR\\F.TXT", "C:\\DIR \\F.TXT"},
      {"", "F", "F", "F"},
      {"C:\\", "F", "C:\\F", "C:\\F"},
      {"a/", "b ", "a/b", "a/b "},
      {"   ", "x", "x", "   \\x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakePath(c.Dir, c.Name), c.Make) << c.Dir << "|" << c.Name;
    EXPECT_EQ(LongMakePath(c.Dir, c.Name), c.Make);
    EXPECT_EQ(JoinPath(c.Dir, c.Name), c.Join) << c.Dir << "|" << c.Name;
  }
}

TEST(PathText, APathThatWouldBeCutIsMarked) {
  // The directory has 3 + 250 = 253 characters. With the separator and the 8 characters of the
  // name the path needs 262, more than the 255 a String holds here. The first 254 of the cut path
  // are the true text, and the 255th is left for the mark.
  const std::string dir = "C:\\" + std::string(250, 'd');
  const String cut = MakePath(dir, "name.txt");
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_TRUE(IsCutPath(cut));
  EXPECT_EQ(cut.view().substr(0, 254), (dir + "\\name.txt").substr(0, 254));
  EXPECT_EQ(LongMakePath(dir, "name.txt"), dir + "\\name.txt");  // the long form is not cut

  // AddBackslash has no room in 255 characters, so it marks the path instead of dropping the
  // separator silently. With 254 the backslash takes the last place and nothing is marked.
  String full(std::string(255, 'x'));
  AddBackslash(full);
  EXPECT_TRUE(IsCutPath(full));
  String fits(std::string(254, 'x'));
  AddBackslash(fits);
  EXPECT_EQ(fits.back(), '\\');
  EXPECT_FALSE(IsCutPath(fits));
  EXPECT_FALSE(IsCutPath(MakePath("C:\\" + std::string(200, 'd'), "f")));
}

TEST(PathText, TrailingSeparators) {
  struct Case {
    const char *In, *Slashes, *Both, *Copy;
  };
  // Each column treats the end differently. Slashes takes off '/' and leaves a path ending in '\'
  // alone. Both starts only at a trailing '\', but then removes a '/' before it too, and it keeps
  // the root "C:\". Copy strips both kinds and, with false, reduces even "C:\" to "C:". A lone "/"
  // survives all three.
  const Case cases[] = {
      {"C:\\", "C:\\", "C:\\", "C:"},
      {"C:\\dir\\\\", "C:\\dir\\\\", "C:\\dir", "C:\\dir"},
      {"a//", "a", "a//", "a"},
      {"/", "/", "/", "/"},
      {"\\dir/\\", "\\dir/\\", "\\dir", "\\dir"},
  };
  for (const Case& c : cases) {
    String s(c.In);
    StripTrailingSlashes(true, s);
    EXPECT_EQ(s, c.Slashes) << c.In;
    s = c.In;
    DelBackslash(s);
    EXPECT_EQ(s, c.Both) << c.In;
    EXPECT_EQ(StripTrailingSeparators(false, c.In), c.Copy) << c.In;
  }
}

TEST(PathText, NamesAndExtensions) {
  struct Case {
    const char *Path, *NameOnly, *NoExt, *ExtWithDot, *Dir;
  };
  // The routines do not agree on what ends a directory. GetFileNameOnly and GetPathDir ignore '/',
  // so "dir/x.tar.gz" comes back whole from both, while GetNameNoExt cuts there. GetPathDir also
  // stops at '|' and returns the whole path when it finds no place to cut. A missing extension
  // reads as a single ".", and a dot inside a directory name is not one.
  const Case cases[] = {
      {"C:\\dir\\file.txt", "file.txt", "file", ".txt", "C:\\dir\\"},
      {".profile", ".profile", "", ".", ".profile"},
      {"a.b\\c", "c", "c", ".", "a.b\\"},
      {"dir/x.tar.gz", "dir/x.tar.gz", "x.tar", ".gz", "dir/x.tar.gz"},
      {"\\\\srv", "srv", "srv", ".", "\\\\srv"},
      {"\\\\srv\\share\\f", "f", "f", ".", "\\\\srv\\share\\"},
      {"A:|x.y", "A:|x.y", "A:|x", ".y", "A:|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileNameOnly(c.Path), c.NameOnly) << c.Path;
    EXPECT_EQ(GetNameNoExt(false, c.Path), c.NoExt) << c.Path;
    EXPECT_EQ(GetExtWithDot(c.Path), c.ExtWithDot) << c.Path;
    EXPECT_EQ(GetPathDir(c.Path), c.Dir) << c.Path;
  }
  // With true the name keeps one dot at its end. "a..b" also ends in one dot, not two.
  EXPECT_EQ(GetNameNoExt(true, "C:\\x\\readme.txt"), "readme.");
  EXPECT_EQ(GetNameNoExt(true, "a..b"), "a.");
  // The old text shows that the result is overwritten, and emptied when there is no extension.
  String ext = "old";
  GetExtNoDot("x.pas", ext);
  EXPECT_EQ(ext, "pas");
  GetExtNoDot("x", ext);
  EXPECT_EQ(ext, "");
}

TEST(PathText, Roots) {
  // GetRootPrefix returns the length of the root with its closing separator: "\\srv\share\" is 2 +
  // 3 + 1 + 5 + 1 = 12. Without a root it returns 0 and clears the text.
  String root;
  EXPECT_EQ(GetRootPrefix("C:\\dir\\f", &root), 3);
  EXPECT_EQ(root, "C:\\");
  EXPECT_EQ(GetRootPrefix("\\\\srv\\share\\dir", &root), 12);
  EXPECT_EQ(root, "\\\\srv\\share\\");
  EXPECT_EQ(GetRootPrefix("file", &root), 0);
  EXPECT_EQ(root, "");
  // RootOfPath leaves out the closing separator and puts the drive letter in upper case. A server
  // without a share is returned as it is.
  RootOfPath("d:\\x\\y", root);
  EXPECT_EQ(root, "D:");
  RootOfPath("\\\\srv\\share\\dir\\f", root);
  EXPECT_EQ(root, "\\\\srv\\share");
  RootOfPath("\\\\srv", root);
  EXPECT_EQ(root, "\\\\srv");
  EXPECT_TRUE(IsFtpPath("ftp:\\\\host\\x"));
  EXPECT_FALSE(IsFtpPath("ftp:\\host"));
  EXPECT_TRUE(HasDriveRoot("C:\\x"));
  EXPECT_FALSE(HasDriveRoot("C:x"));
  EXPECT_FALSE(HasDriveRoot("FTP:\\\\h\\C:\\x"));
}

// The split of the file layer, with the name and extension positions.
TEST(PathText, Split) {
  struct Case {
    const char *Path, *Dir, *Name, *Ext;
    int NameStart, NameLen, ExtStart, ExtLen;
  };
  // Positions count from 1. ExtStart and ExtLen leave out the dot that Ext includes: in
  // "C:\dir\file.txt" the name starts at 8, the dot stands at 12 and the extension starts at 13.
  // For a bare drive or share the name is empty, yet NameLen is the length of the whole path.
  const Case cases[] = {
      {"C:", "C:", "", "", 1, 2, 0, 0},
      {"README", "", "README", "", 1, 6, 0, 0},
      {"\\\\SRV\\SHARE", "\\\\SRV\\SHARE", "", "", 1, 11, 0, 0},
      {"A.B\\C", "A.B\\", "C", "", 5, 1, 0, 0},
      {"C:\\dir\\file.txt", "C:\\dir\\", "file", ".txt", 8, 4, 13, 3},
      {"file.txt", "", "file", ".txt", 1, 4, 6, 3},
      {"C:\\dir.x/file", "C:\\dir.x/", "file", "", 10, 4, 0, 0},
      {"C:\\a/b", "C:\\", "a/b", "", 4, 3, 0, 0},  // a '\' further left wins over a '/'
      {"\\\\srv\\share\\d.x\\f.c", "\\\\srv\\share\\d.x\\", "f", ".c", 17, 1, 19, 1},
      {"x\\.cfg", "x\\", "", ".cfg", 3, 0, 4, 3},
  };
  for (const Case& c : cases) {
    String dir, name, ext;
    TNamePosInfo info;
    LfnFSplitEx(c.Path, dir, name, ext, &info);
    EXPECT_EQ(dir, c.Dir) << c.Path;
    EXPECT_EQ(name, c.Name) << c.Path;
    EXPECT_EQ(ext, c.Ext) << c.Path;
    EXPECT_EQ(info.NameStart, c.NameStart) << c.Path;
    EXPECT_EQ(info.NameLen, c.NameLen) << c.Path;
    EXPECT_EQ(info.ExtStart, c.ExtStart) << c.Path;
    EXPECT_EQ(info.ExtLen, c.ExtLen) << c.Path;
  }
}

TEST(PathText, QuotingAndValidity) {
  EXPECT_EQ(QuoteFileName("a b.txt"), "\"a b.txt\"");
  EXPECT_EQ(QuoteFileName("ab.txt"), "ab.txt");
  EXPECT_TRUE(IsQuoted("\"x\""));
  // One quote character cannot be both the opening and the closing one.
  EXPECT_FALSE(IsQuoted("\""));
  EXPECT_EQ(UnquoteAnsi("\"a b\""), "a b");
  EXPECT_EQ(UnquoteAnsi("a\""), "a");
  EXPECT_TRUE(IsValidFileName("C:\\dir\\name (1).txt"));
  for (const char* bad :
       {"a\"b", "a*", "a+b", "a,b", "a;b", "a<b", "a=b", "a>b", "a?", "a[b", "a]b", "a|b"}) {
    EXPECT_FALSE(IsValidFileName(bad)) << bad;
  }
}

TEST(PathText, Fcb83Fields) {
  EXPECT_EQ(Fcb83ToName("README  TXT"), "README.TXT");
  EXPECT_EQ(Fcb83ToName("MAKEFILE   "), "MAKEFILE");
  // The explicit length is needed because the literal holds a NUL, which ends the name field
  // early.
  EXPECT_EQ(Fcb83ToName(std::string("AB\0     C  ", 11)), "AB.C");
  // The result is 12 characters wide: the name padded or cut to 8, a dot, and the extension padded
  // or cut to 3.
  EXPECT_EQ(NameToFcb83("README.TXT"), "README  .TXT");
  EXPECT_EQ(NameToFcb83("A"), "A       .   ");
  EXPECT_EQ(NameToFcb83("LONGERNAME.HTML"), "LONGERNA.HTM");
  // A '*' fills the rest of its own field with '?'. The directory entry ".." is only padded with
  // blanks and gets no dot between the fields.
  EXPECT_EQ(NameToFcb83("AB*.T*"), "AB??????.T??");
  EXPECT_EQ(NameToFcb83("*.*"), "????????.???");
  EXPECT_EQ(NameToFcb83(".."), "..          ");
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

TEST(PathNames, ArchivePathsSlashesAndShortenedPaths) {
  EXPECT_TRUE(IsArchivePath("ZIP:C:\\a.zip|x"));
  EXPECT_FALSE(IsArchivePath("C:\\a.zip"));
  EXPECT_FALSE(IsArchivePath("ftp:\\\\host:\\x"));
  EXPECT_FALSE(IsArchivePath("ab:\\"));
  String s = "C:\\dir\\/";
  // With true one closing separator stays. With false it goes too, unless it is the whole path.
  TrimPathSlashes(s, true);
  EXPECT_EQ(s, "C:\\dir\\");
  TrimPathSlashes(s, false);
  EXPECT_EQ(s, "C:\\dir");
  s = "\\";
  TrimPathSlashes(s, false);
  EXPECT_EQ(s, "\\");
  struct Case {
    int32_t Width;
    const char* Path;
    const char* Short;
  } cases[] = {
      {40, "C:\\short", "C:\\short"},
      {20, "C:\\very\\long\\path\\to\\the\\file.txt", "C:\\...\\the\\file.txt"},
      {13, "C:\\very\\long\\path\\averylongname", "C:\\...ongname"},
      {4, "C:\\very\\long", "long"},
  };
  for (const Case& c : cases) {
    const String got = ShortenPath(c.Width, c.Path);
    EXPECT_EQ(std::string_view(got), c.Short) << c.Path;
    EXPECT_LE(static_cast<int32_t>(got.size()), c.Width);
  }
}

}  // namespace
}  // namespace qor
