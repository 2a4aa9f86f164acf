// File records as the name column shows them, the orders of the file
// collection, its stored form and the services around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/crc32c.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/streams.h"
#include "panels/filerec.h"
#include "panels/seams.h"
#include "panels/tags.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

// Flags go whole into the mode's Value. CaseModes packs two choices into Flags1: the low three
// bits rule directories, the bits from 3 up rule files. So 2 makes "Src" show as "src", while the
// same choice for a file has to be written 2 << 3.
TPanelViewMode ModeOf(uint32_t Flags, uint8_t CaseModes = 0) {
  TPanelViewMode m;
  m.Value = Flags;
  m.Flags1 = CaseModes;
  return m;
}

// Disposes the record at the end of the scope. Copying an Owned would dispose the same record
// twice, so build each one in place with braces. A record whose pointer has gone to a collection
// that frees its items must not be held here as well.
struct Owned {
  TFileRec* R;
  ~Owned() { DisposeFileRec(R); }
};

// A record with no directory, a cluster size of 0 and no times. NewFileRec lays out the shown text
// while it builds the record, so NameColumnWidth and the FileManagerSetup options must be set
// before this call; a later change does not reach Shown.
TFileRec* Make(std::string_view Name, uint16_t Attr, const TPanelViewMode& Mode, int64_t Size = 0) {
  return NewFileRec(Name, 0, Size, 0, 0, 0, Attr, nullptr, Name, Mode, false);
}

// The displayed text by layout (split, aligned, neither), cut marks and the
// width of the name column. The cut mark is '}' here.
TEST(FileRecord, DisplayedNames) {
  LongFileNames.TwoColChar = "}";
  // Bits of this word change the shown text: 0x8000 adds attribute marks and 0x4000 lets the name
  // run further, as the next test uses them. The table below counts on both being off.
  FileManagerSetup.Options = 0;
  constexpr uint32_t SA = kVmSplitNames | kVmAlignExt, S = kVmSplitNames, A = kVmAlignExt;
  constexpr uint32_t M = kVmMarkCutName, X = kVmMarkCutExt;
  // With SA at width 13 a long name keeps 8 cells, then one cell apart, then the extension:
  // "averylon txt". A cut mark takes that one cell: "averylon}txt". Without alignment the whole
  // name is cut to 12 cells and the mark replaces the last of them: "averylongna}". At width 20
  // the 13 letters fit before column 16, so SA | M leaves no mark.
  struct Case {
    const char* Name;
    uint16_t Attr;
    uint32_t Flags;
    uint8_t Width;
    const char* Shown;
    // Counted from 0. An aligned three-letter extension starts at Width - 4, so 9, 16 and 35 for
    // widths 13, 20 and 39, which leaves the last cell of the column free. Without alignment it is
    // the place in the uncut name: 14 for "averylongname.txt", although the text shown there ends
    // after 12 cells. An opening bracket counts too, so "[src.old]" gives 5.
    int ExtColumn;
  } cases[] = {
      {"readme.txt", 0, SA, 13, "readme   txt", 9},
      {"readme.txt", 0, SA, 20, "readme          txt", 16},
      {"readme.txt", 0, SA, 39, "readme                             txt", 35},
      {"averylongname.txt", 0, SA, 13, "averylon txt", 9},
      {"averylongname.txt", 0, SA | M, 13, "averylon}txt", 9},
      {"averylongname.txt", 0, SA | M, 20, "averylongname   txt", 16},
      {"averylongname.txt", 0, S | M, 13, "averylongna}", 14},
      {"averylongname.txt", 0, S, 13, "averylongnam", 14},
      {"averylongname.txt", 0, A | X, 13, "averylon}txt", 9},
      {"averylongname.txt", 0, M, 13, "averylongna}", 14},
      {"averylongname.txt", 0, X, 13, "averylongna}", 14},
      {"averylongname.txt", 0, 0, 20, "averylongname.txt", 14},
      {"short.c", 0, M, 13, "short.c", 6},
      {".profile", 0, SA, 13, ".profile ", 9},
      {".profile", 0, 0, 13, ".profile", 8},
      {"name.", 0, SA, 13, "name     ", 9},
      {"name.", 0, 0, 13, "name", 4},
      {"..", kFaDirectory, SA | kVmBracketDirs, 13, "..", 1},
      {"src", kFaDirectory, SA | kVmBracketDirs, 13, "[src]", 6},
      {"src.old", kFaDirectory, kVmBracketDirs, 13, "[src.old]", 5},
      {"src.old", kFaDirectory, kVmSplitDirs | SA | kVmBracketDirs, 13, "[src    old]", 8},
      {"a.b", kFaReadOnly, SA, 13, "a          b", 11},
  };
  for (const Case& c : cases) {
    NameColumnWidth = c.Width;
    Owned r{Make(c.Name, c.Attr, ModeOf(c.Flags))};
    EXPECT_EQ(PStrView(r.R->Shown), c.Shown) << c.Name << " flags " << c.Flags << " W " << int(c.Width);
    EXPECT_EQ(r.R->ExtColumn, c.ExtColumn) << c.Name << " flags " << c.Flags << " W " << int(c.Width);
  }
}

// An attribute mark takes the place of the dot, or follows a name without an extension. There is
// one cell for it, so a file with several marked attributes can show just one letter.
TEST(FileRecord, AttributeMarksAndFullWidth) {
  FileManagerSetup.Options = 0x8000;
  // AttrOptions chooses which attributes are marked, and AttrTags gives their letters in the order
  // of the attribute bits: R for read-only, H for hidden.
  FileManagerSetup.AttrOptions = kFaReadOnly | kFaHidden;
  FileManagerSetup.AttrTags = "RH";
  Owned both{Make("a.b", kFaReadOnly | kFaHidden, ModeOf(0))};
  EXPECT_EQ(PStrView(both.R->Shown), "a" "H" "b");  // the later bit wins
  Owned noExt{Make("ab", kFaReadOnly, ModeOf(0))};
  EXPECT_EQ(PStrView(noExt.R->Shown), "abR");
  // Assigning the whole word also switches the attribute marks of the first half off. At width 8
  // an unmarked name still stops after 7 cells, while the cut mark below may use the eighth.
  FileManagerSetup.Options = 0x4000;
  NameColumnWidth = 8;
  Owned full{Make("abcdefghij", 0, ModeOf(0))};
  EXPECT_EQ(PStrView(full.R->Shown), "abcdefg");  // no mark in the last column: one free column
  LongFileNames.TwoColChar = "}";
  Owned marked{Make("abcdefghij", 0, ModeOf(kVmMarkCutName))};
  EXPECT_EQ(PStrView(marked.R->Shown), "abcdefg}");
}

// Choices 1 and 2 for directories change any name, so "Src" becomes "SRC" or "src". Choice 4
// raises a name wholly in small letters and keeps "MiXed". For files, 2 and 3 act on a name wholly
// in capitals: "README.TXT" becomes "readme.txt" or "Readme.txt".
TEST(FileRecord, CaseModes) {
  FileManagerSetup.Options = 0;
  struct Case {
    const char* Name;
    uint16_t Attr;
    uint32_t Flags;
    uint8_t CaseModes;
    const char* Shown;
  } cases[] = {
      {"README.TXT", 0, kVmLowerShortNames, 0, "readme.txt"},
      {"README.TXT", 0, 0, 0, "README.TXT"},
      {"README.TXT", 0, 0, 2 << 3, "readme.txt"},
      {"README.TXT", 0, 0, 3 << 3, "Readme.txt"},
      {"ReadMe.txt", 0, 0, 2 << 3, "ReadMe.txt"},  // not in capitals: kept
      {"Src", kFaDirectory, 0, 1, "SRC"},
      {"Src", kFaDirectory, 0, 2, "src"},
      {"lower", kFaDirectory, 0, 4, "LOWER"},
      {"MiXed", kFaDirectory, 0, 4, "MiXed"},
      {"VERYLONGNAMEX.TXT", 0, kVmLowerShortNames, 0, "VERYLONGNAME"},  // over 13: kept, cut
  };
  for (const Case& c : cases) {
    Owned r{Make(c.Name, c.Attr, ModeOf(c.Flags, c.CaseModes))};
    EXPECT_EQ(PStrView(r.R->Shown), c.Shown) << c.Name << " case " << int(c.CaseModes);
  }
}

TEST(FileRecord, SizesTimesAndPath) {
  PString dir = NewStr("C:\\work\\");
  // 5000 bytes need two clusters of 4096, hence an AllocSize of 8192. PackedSize starts equal to
  // Size; a caller that knows the packed size has to set it afterwards, as Fixture does.
  Owned f{NewFileRec("a.txt", 4096, 5000, 0, 0, 0, kFaArchive, dir, "a.txt", ModeOf(0), false)};
  EXPECT_EQ(f.R->Size, 5000);
  EXPECT_EQ(f.R->PackedSize, 5000);
  EXPECT_EQ(f.R->AllocSize, 8192);
  EXPECT_EQ(f.R->Flags & kFrSizeKnown, kFrSizeKnown);
  // A time passed as 0 is replaced by kZeroFileTime, so a record without a time still holds a
  // valid date.
  for (uint32_t t : {f.R->WriteTime, f.R->AccessTime, f.R->CreationTime}) EXPECT_EQ(t, kZeroFileTime);
  EXPECT_EQ(kZeroFileTime, PackTime({1980, 1, 1, 1, 1, 0}));
  // The directory already ends in a backslash and no second one is added: 8 characters of
  // directory and 5 of name make the 13 that are summed. A directory that is just one backslash is
  // the exception tested below, where the sum covers two backslashes and the name.
  EXPECT_EQ(f.R->PathCrc, ChecksumOf(0, "C:\\work\\a.txt", 13));
  EXPECT_EQ(f.R->Dir, dir);
  EXPECT_EQ(f.R->SortName, f.R->Name);
  // The 77 passed in is dropped: a directory starts with size 0 and without kFrSizeKnown, so that
  // an uncounted directory can be told from an empty one.
  Owned d{NewFileRec("sub", 4096, 77, 5, 6, 7, kFaDirectory, dir, "sub", ModeOf(0), false)};
  EXPECT_EQ(d.R->Size, 0);
  EXPECT_EQ(d.R->AllocSize, 0);
  EXPECT_EQ(d.R->Flags & kFrSizeKnown, 0);
  EXPECT_EQ(d.R->WriteTime, 5u);
  // The name ".." alone brings kFaUpDir; the caller passed just kFaDirectory. A null directory
  // reads as "<No_Path>".
  Owned up{NewFileRec("..", 0, 0, 0, 0, 0, kFaDirectory, nullptr, "..", ModeOf(0), false)};
  EXPECT_EQ(up.R->Attr & kFaUpDir, kFaUpDir);
  EXPECT_EQ(up.R->DirText(), "<No_Path>");
  EXPECT_EQ(FilePathCrc("\\", "x"), ChecksumOf(0, "\\\\x", 3));  // a one-character directory stays whole

  // The highlight group and the saved selection come through the seams.
  PanelsSeams.Later.GetHighlightGroup = [](std::string_view, uint32_t) {
    // The three values come back as Color 0x1E, a group of 0 and the kFrDefaultBackground flag.
    // Group 0 stands for no group of its own, so the record takes the 9 of DefaultGroup instead.
    return TPanelsSeams::TFromLater::THighlight{0x1E, 0, true};
  };
  PanelsSeams.Later.DefaultGroup = [] { return uint8_t{9}; };
  // This setting makes NewFileRec look a new record up in the tag list. The list has to be filled
  // before b and c are made, because Selected is set during their creation.
  FileManagerSetup.Options2 = 0x20;
  InitTagList();
  TFileRec marked;
  marked.Dir = dir;
  marked.Name = NewStr("b");
  marked.PathCrc = FilePathCrc(PStrView(dir), "b");
  SetTagged(TagList, true, &marked);
  // The name is freed before b is made, so the list has to recognise b without this string. The
  // directory is shared with the other records and stays.
  DisposeStr(marked.Name);
  Owned b{NewFileRec("b", 0, 1, 0, 0, 0, 0, dir, "b", ModeOf(0), false)};
  Owned c{NewFileRec("c", 0, 1, 0, 0, 0, 0, dir, "c", ModeOf(0), false)};
  EXPECT_EQ(b.R->Color, 0x1E);
  EXPECT_EQ(b.R->Group, 9);
  EXPECT_EQ(b.R->Flags & kFrDefaultBackground, kFrDefaultBackground);
  EXPECT_EQ(b.R->Selected, 1);
  EXPECT_EQ(c.R->Selected, 0);
  DoneTagList();
  // The Owned records are disposed at the end of the scope, after this line. They borrow dir
  // without kFrOwnsDir, so DisposeFileRec must leave their Dir alone.
  DisposeStr(dir);
}

// The copy gets its own Name, Dir and Extra but borrows the description, and loses kFrOwnsDesc so
// that it is freed once. The source must therefore outlive the copy; here b, declared later, is
// destroyed first.
TEST(FileRecord, CopyOwnsItsStrings) {
  Owned a{Make("name.ext", 0, ModeOf(0))};
  a.R->Dir = NewStr("C:\\own");
  a.R->Flags |= kFrOwnsDir | kFrOwnsDesc;
  a.R->Desc = new TDescItem{NewStr("name.ext"), NewStr("text")};
  SetFileRecExtra(a.R, "xyz", 3);
  Owned b{CopyFileRec(a.R)};
  EXPECT_NE(b.R->Name, a.R->Name);
  EXPECT_NE(b.R->Dir, a.R->Dir);
  EXPECT_EQ(b.R->DirText(), "C:\\own");
  EXPECT_NE(b.R->Extra, a.R->Extra);
  EXPECT_EQ(std::string_view(reinterpret_cast<char*>(b.R->Extra), 3), "xyz");
  EXPECT_EQ(b.R->Desc, a.R->Desc);
  EXPECT_EQ(b.R->Flags & kFrOwnsDesc, 0);
  // SortName may be the same pointer as Name. The copy's must point to its own Name, or it would
  // dangle once the source is gone.
  EXPECT_EQ(b.R->SortName, b.R->Name);
}

// ------------------------------------------------------------ the orders

uint32_t Date(int Year) { return PackTime({Year, 6, 1, 12, 0, 0}); }

// Twelve records: "..", directories, files with sizes, dates (two of them
// from 2044, whose packed value has bit 31 set), selections and groups.
struct Fixture {
  // The collection owns its records and frees them with itself, so tests that use Fixture must not
  // dispose them.
  TFileCollection* C = new TFileCollection(16, 16);
  Fixture() {
    // Lets records that compare equal stand side by side in the collection.
    C->Duplicates = 1;
    struct R {
      const char* Name;
      uint16_t Attr;
      int64_t Size, Packed;
      int Year;
      uint8_t Sel, Group;
    } recs[] = {
        {"..", kFaDirectory, 0, 0, 1990, 0, 0},       {"zeta", kFaDirectory, 0, 0, 2001, 0, 2},
        {"alpha", kFaDirectory, 0, 0, 2044, 1, 1},    {"b.txt", 0, 300, 100, 1995, 0, 3},
        {"a.doc", 0, 100, 90, 2044, 1, 1},            {"c.txt", 0, 200, 20, 2000, 0, 2},
        {"file10", 0, 50, 50, 1985, 0, 0},            {"file9", 0, 60, 30, 1986, 1, 3},
        {"README", 0, 5, 5, 2010, 0, 1},              {"readme", 0, 5, 5, 2011, 0, 1},
        {"x.c", 0, 1000, 999, 2020, 0, 2},            {"y.h", 0, 0, 0, 2030, 0, 0},
    };
    for (const R& r : recs) {
      TFileRec* f = NewFileRec(r.Name, 0, r.Size, Date(r.Year), Date(r.Year), Date(r.Year), r.Attr, nullptr,
                               r.Name, ModeOf(0), false);
      // These three are set after creation because NewFileRec fills them in itself, the packed
      // size from Size. Differing values let the orders by packed size, ratio, selection and group
      // be told apart from the others.
      f->PackedSize = r.Packed;
      f->Selected = r.Sel;
      f->Group = r.Group;
      // Inserting at Count appends without comparing, so the records keep the order of the table
      // until SortCollection runs.
      C->AtInsert(C->Count, f);
    }
  }
  ~Fixture() { FreeObject(C); }
  // Sorts in place and joins the names with blanks. The pop_back needs at least one record, which
  // the table provides.
  std::string Order(uint8_t Mode) {
    C->SortMode = Mode;
    SortCollection(C);
    std::string s;
    for (int32_t i = 0; i < C->Count; ++i) s += std::string(C->Rec(i)->NameText()) + " ";
    s.pop_back();
    return s;
  }
};

TSortContext gContext;
// Not a panel at all, but the address of gContext in disguise. The tests' PanelSortContext casts
// it back, so nothing may use it as a real TFilePanel. Mode points to a local of the running test,
// so each test must set it before it compares or sorts.
TFilePanel* const kPanel = reinterpret_cast<TFilePanel*>(&gContext);

TEST(FileCollection, OrdersOfEveryMode) {
  struct Case {
    uint8_t Mode;
    // kPoReverse turns round everything after "..", so the directories end up last. With
    // kPoDirsFirstReversed they stay in front, but in reverse among themselves: zeta, alpha.
    // Grouping goes by ascending group before directories, so file10 of group 0 comes ahead of the
    // directory alpha of group 1.
    uint16_t Options;
    // Modes 2 and 7 put the largest first, 3 the newest. Mode 8 goes by packed size against size:
    // file10 with 50 of 50 leads, a.doc with 90 of 100 comes before file9 with 30 of 60, and the
    // empty y.h is last. Mode 9 takes the highest group first and, inside it, names without an
    // extension before b.txt. Mode 11 puts selected records first, files among them ahead of the
    // unselected directory zeta.
    const char* Order;
  } cases[] = {
      {0, 0, ".. alpha zeta a.doc b.txt c.txt file10 file9 README readme x.c y.h"},
      {0, kPoReverse, ".. y.h x.c readme README file9 file10 c.txt b.txt a.doc zeta alpha"},
      {0, kPoReverse | kPoDirsFirstReversed, ".. zeta alpha y.h x.c readme README file9 file10 c.txt b.txt a.doc"},
      {0, kPoGroupByHighlight, ".. file10 y.h alpha a.doc README readme zeta c.txt x.c b.txt file9"},
      {1, 0, ".. alpha zeta file10 file9 README readme x.c a.doc y.h b.txt c.txt"},
      {2, 0, ".. alpha zeta x.c b.txt c.txt a.doc file9 file10 README readme y.h"},
      {3, 0, ".. alpha zeta a.doc y.h x.c readme README c.txt b.txt file9 file10"},
      {7, 0, ".. alpha zeta x.c b.txt a.doc file10 file9 c.txt README readme y.h"},
      {8, 0, ".. alpha zeta file10 README readme x.c a.doc file9 b.txt c.txt y.h"},
      {9, 0, ".. file9 b.txt zeta x.c c.txt alpha README readme a.doc file10 y.h"},
      {11, 0, ".. alpha a.doc file9 zeta b.txt c.txt file10 README readme x.c y.h"},
      {11, kPoReverse, ".. y.h x.c readme README file10 c.txt b.txt zeta file9 a.doc alpha"},
      {13, 0, ".. alpha zeta file9 file10 a.doc b.txt c.txt README readme x.c y.h"},
      {64, 0, ".. alpha zeta a.doc b.txt c.txt file10 file9 README readme x.c y.h"},
  };
  TPanelViewMode mode = ModeOf(0);
  gContext.Mode = &mode;
  PanelSortContext = [](const TFilePanel* P) { return *reinterpret_cast<const TSortContext*>(P); };
  for (const Case& c : cases) {
    // A new fixture for each case, so that no result depends on the order the case before it left
    // behind.
    Fixture f;
    f.C->Panel = kPanel;
    gContext.Options = c.Options;
    EXPECT_EQ(f.Order(c.Mode), c.Order) << "mode " << int(c.Mode) << " options " << c.Options;
  }
  // Natural order of names through the view mode, folded to capitals.
  mode.Value = kVmNaturalOrder | kVmUpperCompare;
  gContext.Options = 0;
  Fixture f;
  f.C->Panel = kPanel;
  // Digits are compared as numbers here, 9 before 10, where mode 0 above compares them as
  // characters and puts file10 first. gContext holds the address of mode, so the changed Value is
  // seen without setting it again.
  EXPECT_EQ(f.Order(0), ".. alpha zeta a.doc b.txt c.txt file9 file10 README readme x.c y.h");
}

TEST(FileCollection, UnsortedModeAndDirectoriesByName) {
  TPanelViewMode mode = ModeOf(0);
  gContext.Mode = &mode;
  PanelSortContext = [](const TFilePanel* P) { return *reinterpret_cast<const TSortContext*>(P); };
  for (uint16_t options : {uint16_t{0}, uint16_t{kPoReverse}, uint16_t{kPoDirsByName | kPoGroupByHighlight}}) {
    Fixture f;
    f.C->Panel = kPanel;
    gContext.Options = options;
    // Mode 10 and directories by name are no orders: the sort stays in
    // bounds and ".." stays first.
    for (uint8_t m : {uint8_t{10}, uint8_t{0}, uint8_t{112}}) {
      f.C->SortMode = m;
      SortCollection(f.C);
      EXPECT_EQ(f.C->Count, 12);
      EXPECT_EQ(f.C->Rec(0)->NameText(), "..");
    }
  }
  Fixture f;
  f.C->Panel = kPanel;
  gContext.Options = kPoDirsByName;
  f.C->SortMode = 0;
  TFileRec* a = f.C->Rec(1);
  // Record 1 is the directory zeta. Under kPoDirsByName even a record compared with itself comes
  // out smaller, so a sort that relies on an equal result to stop its scan would run off the end.
  EXPECT_LT(f.C->Compare(a, a), 0);  // never equal
}

// Every order but the unsorted one is antisymmetric and transitive, also
// on random records with wrapped checksums and dates past 2043.
TEST(FileCollection, OrdersAreConsistent) {
  SetRandomSource(nullptr);
  // A fixed seed lets a failure be repeated.
  RandSeed(1234);
  std::vector<TFileRec*> recs;
  const char* names[] = {"a", "A", "b.c", "B.C", "x10", "x9", "..", "d.e.f", "", ".z"};
  for (int i = 0; i < 40; ++i) {
    const char* n = names[Random(10)];
    const uint16_t attr = Random(3) == 0 ? kFaDirectory : 0;
    // An empty name is replaced by "q". Half of the write times start at 0x80000000, the others
    // are small. A comparison by signed 32-bit difference would call 1 smaller than 0x80000001 and
    // also the reverse, which the antisymmetry check below would catch.
    TFileRec* r = NewFileRec(*n ? n : "q", 0, Random(5) * 100, Random(2) ? 0x80000000u + Random(9) : Random(9),
                             Random(4), Random(4), attr, nullptr, *n ? n : "q", ModeOf(0), false);
    // Replaces the checksum NewFileRec took from the path, so that values from both ends of the
    // unsigned range meet.
    r->PathCrc = Random(2) ? 0xFFFFFFF0u + Random(8) : Random(8);
    r->Selected = static_cast<uint8_t>(Random(2));
    r->Group = static_cast<uint8_t>(Random(3));
    r->PackedSize = Random(3) * 50;
    recs.push_back(r);
  }
  TPanelViewMode mode = ModeOf(0);
  gContext.Mode = &mode;
  PanelSortContext = [](const TFilePanel* P) { return *reinterpret_cast<const TSortContext*>(P); };
  // Stays empty: Compare is called on records the collection does not hold, so they are disposed
  // by hand at the end.
  TFileCollection c(4, 4);
  c.Panel = kPanel;
  const auto sign = [](int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  // Mode 10 is left out as no order, and kPoDirsByName is missing from the options because it
  // never yields equal. The 60 combinations run up to 40 * 40 * 40 triples each, at most
  // 3,840,000.
  for (uint8_t m : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 64, 112})
    for (uint16_t o : {uint16_t{0}, uint16_t{kPoReverse}, uint16_t{kPoReverse | kPoDirsFirstReversed},
                       uint16_t{kPoGroupByHighlight}}) {
      gContext.Options = o;
      c.SortMode = m;
      for (TFileRec* a : recs)
        for (TFileRec* b : recs) {
          const int ab = sign(c.Compare(a, b));
          // With a and b the same record this also demands 0, the one value equal to its own
          // negative.
          ASSERT_EQ(ab, -sign(c.Compare(b, a))) << "mode " << int(m) << " options " << o;
          // From here on a <= b holds. With b <= d as well, a <= d must follow; the other triples
          // say nothing about transitivity.
          if (ab > 0) continue;
          for (TFileRec* d : recs) {
            if (sign(c.Compare(b, d)) > 0) continue;
            ASSERT_LE(sign(c.Compare(a, d)), 0) << "mode " << int(m);
          }
        }
    }
  for (TFileRec* r : recs) DisposeFileRec(r);
}

TEST(FileCollection, ComparisonModes) {
  const std::string dir = test::MakeTempDir("cmp");
  std::string prog;
  ASSERT_EQ(os::HostToProgramPath(dir, prog), 0);
  std::ofstream(dir + "/a") << "same";
  std::ofstream(dir + "/b") << "same";
  // The same length as a, so that the bytes have to be read to tell them apart. Each stream is a
  // temporary that closes at the end of its statement, so the contents are written before the
  // comparisons.
  std::ofstream(dir + "/c") << "diff";
  std::ofstream(dir + "/e1");
  std::ofstream(dir + "/e2");
  const auto path = [&](const char* n) { return prog + "\\" + n; };
  EXPECT_TRUE(CompareFileContents(path("a"), path("b")));
  EXPECT_FALSE(CompareFileContents(path("a"), path("c")));
  EXPECT_TRUE(CompareFileContents(path("e1"), path("e2")));
  EXPECT_FALSE(CompareFileContents(path("a"), path("missing")));

  PString d = NewStr(prog);
  TFileCollection c(4, 4);
  Owned a{NewFileRec("a", 0, 4, 10, 0, 0, 0, d, "a", ModeOf(0), false)};
  Owned a2{NewFileRec("a", 0, 5, 20, 0, 0, 1, d, "a", ModeOf(0), false)};
  Owned sub{NewFileRec("a", 0, 0, 0, 0, 0, kFaDirectory, d, "a", ModeOf(0), false)};
  struct Case {
    uint8_t Mode;
    TFileRec *A, *B;
    // From mode 128 up Compare gives no order but 0 for alike and 1 for different. Mode 132 is
    // one-sided: a with size 4 and time 10 against a2 with 5 and 20 gives 0, the other way round
    // 1. Mode 160 reports 1 even for a record against itself.
    int32_t Result;
  } cases[] = {
      {128, a.R, a2.R, 0}, {129, a.R, a2.R, 1}, {130, a.R, a2.R, 1}, {132, a.R, a2.R, 0},
      {132, a2.R, a.R, 1}, {136, a.R, a2.R, 1}, {144, a.R, a.R, 0},  {160, a.R, a.R, 1},
      {128, a.R, sub.R, 1}, {129, sub.R, sub.R, 0},
  };
  for (const Case& k : cases) {
    c.SortMode = k.Mode;
    EXPECT_EQ(c.Compare(k.A, k.B), k.Result) << int(k.Mode);
  }
  DisposeStr(d);
}

// ------------------------------------------------------------ the stored form

std::string StoredBytes(TFileCollection* C) {
  Local<TMemoryStream> s(0, 0);
  C->Store(s);
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  // Storing leaves the position at the end, so without going back nothing could be read.
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  return bytes;
}

// Four of the twelve records are written: the three selected ones and zeta, which is there just
// for being current. Current is stored as a place among the written records, so 2 in the
// collection becomes 1.
TEST(FileCollection, StoresTheSelectedAndTheCurrent) {
  Fixture f;
  f.C->SortMode = 0;
  SortCollection(f.C);  // .. alpha zeta a.doc ...; alpha, a.doc and file9 selected
  f.C->Current = 2;     // zeta
  SetFileRecExtra(f.C->Rec(3), "EX", 2);
  const std::string bytes = StoredBytes(f.C);
  // Count, Limit, Delta; then alpha (no extra bytes).
  const std::string head("\x04\0\0\0\x10\0\0\0\x10\0\0\0", 12);
  ASSERT_EQ(bytes.substr(0, 12), head);
  const TFileRec* alpha = f.C->Rec(1);
  // Sizes, all zero because alpha is a directory. The name that follows is a length byte and its
  // characters.
  std::string rec(24, '\0');
  rec += std::string("\x05" "alpha", 6);
  rec += std::string(1, '\0');                        // Color
  rec += std::string("\x10\0", 2);                    // Attr
  rec += std::string(1, '\0');                        // Flags
  rec += std::string("\x01", 1);                      // Selected
  for (int i = 0; i < 3; ++i) rec.append(reinterpret_cast<const char*>(&alpha->WriteTime), 4);
  rec += std::string(4, '\0');                        // no extra bytes
  // The 1 and 5 near the end are NameStart and NameLen, counted from 1: the slice covers all five
  // letters of "alpha".
  rec += std::string("\0\0\0\0\0\x01\x06\x01\x05\0\0", 11);
  rec.append(reinterpret_cast<const char*>(&alpha->PathCrc), 4);
  EXPECT_EQ(bytes.substr(12, rec.size()), rec);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x01\0\0\0", 4));  // zeta is the second stored

  Local<TMemoryStream> s(0, 0);
  s.Write(bytes.data(), bytes.size());
  s.Seek(0);
  Local<TFileCollection> back(kLoadTag);
  back.Load(s);
  ASSERT_EQ(s.Status, stOk);
  ASSERT_EQ(back.Count, 4);
  EXPECT_EQ(back.Current, 1);
  EXPECT_EQ(back.Rec(0)->NameText(), "alpha");
  EXPECT_EQ(back.Rec(2)->NameText(), "a.doc");
  EXPECT_EQ(back.Rec(2)->Size, 100);
  EXPECT_EQ(back.Rec(2)->PackedSize, 90);
  EXPECT_EQ(back.Rec(2)->ExtraLen, 2);
  EXPECT_EQ(back.Rec(2)->Selected, 1);
  EXPECT_EQ(back.Rec(2)->WriteTime, Date(2044));
  EXPECT_EQ(back.Rec(1)->Selected, 0);
  // Shown, the directory and the group are not stored: a.doc had group 1 and comes back with 0.
  // Whoever loads a collection has to build these again before showing it.
  EXPECT_EQ(back.Rec(2)->Shown, nullptr);
  EXPECT_EQ(back.Rec(2)->DirText(), "<No_Path>");
  EXPECT_EQ(back.Rec(2)->Group, 0);

  // Nothing selected: the current record alone.
  for (int32_t i = 0; i < f.C->Count; ++i) f.C->Rec(i)->Selected = 0;
  f.C->Current = 5;
  EXPECT_EQ(StoredBytes(f.C).substr(0, 4), std::string("\x01\0\0\0", 4));
}

TEST(FileCollection, DamagedStreamsLoadSafely) {
  Fixture f;
  f.C->SortMode = 0;
  SortCollection(f.C);
  f.C->Current = 2;
  SetFileRecExtra(f.C->Rec(3), "EXTRA", 5);
  std::string bytes = StoredBytes(f.C);
  // Every length short of the whole must leave an error status, including a cut inside the final
  // index. The half-loaded collection is destroyed in each round, so Load has to leave it fit for
  // that.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    Local<TMemoryStream> s(0, 0);
    s.Write(bytes.data(), cut);
    s.Seek(0);
    Local<TFileCollection> back(kLoadTag);
    back.Load(s);
    EXPECT_NE(s.Status, stOk) << "cut at " << cut;
  }
  // A huge extra length, slices past the name and a current index outside.
  std::string bad = bytes;
  // Head 12, sizes 24, name 6, then 5 bytes of colour, attributes, flags and selection, and 12 of
  // times: offset 59. Any change to the stored form moves it.
  const std::size_t extraAt = 12 + 24 + 6 + 5 + 12;  // alpha's ExtraLen
  bad.replace(extraAt, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  {
    Local<TMemoryStream> s(0, 0);
    s.Write(bad.data(), bad.size());
    s.Seek(0);
    Local<TFileCollection> back(kLoadTag);
    back.Load(s);
    EXPECT_NE(s.Status, stOk);
  }
  bad = bytes;
  // Unlike the length, a bad slice or index does not fail the load. Place 9 lies outside the five
  // letters of "alpha", so both slice fields become 0; index 0x50, or 80, among four records
  // becomes -1.
  bad.replace(extraAt + 4 + 7, 2, std::string("\x09\xFF", 2));  // NameStart 9, NameLen 255
  bad.replace(bad.size() - 4, 4, std::string("\x50\0\0\0", 4));
  Local<TMemoryStream> s(0, 0);
  s.Write(bad.data(), bad.size());
  s.Seek(0);
  Local<TFileCollection> back(kLoadTag);
  back.Load(s);
  ASSERT_EQ(s.Status, stOk);
  EXPECT_EQ(back.Rec(0)->NameStart, 0);
  EXPECT_EQ(back.Rec(0)->NameLen, 0);
  EXPECT_EQ(back.Current, -1);
}

TEST(FileCollection, CopiesSubsetsAndNames) {
  EXPECT_EQ(TFileCollection::InitCopy(nullptr), nullptr);
  TFileCollection empty(4, 4);
  EXPECT_EQ(TFileCollection::InitCopy(&empty), nullptr);
  Fixture f;
  f.C->SortMode = 0;
  SortCollection(f.C);
  f.C->Rec(0)->Selected = 1;  // ".." never goes into a subset
  Owned keep{nullptr};
  TFileCollection* copy = TFileCollection::InitCopy(f.C);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Count, 12);
  EXPECT_NE(copy->Rec(3), f.C->Rec(3));
  EXPECT_EQ(copy->SortMode, 0);
  FreeObject(copy);
  // The shared subset holds the very records of f.C and must not free them, or the fixture would
  // free them again. The subset made with false owns copies, which go with it.
  TFileCollection* shared = SelectedSubset(f.C, 1, true);
  ASSERT_EQ(shared->Count, 3);
  EXPECT_EQ(shared->Rec(0), f.C->Rec(1));
  FreeObject(shared);  // keeps the records
  TFileCollection* copies = SelectedSubset(f.C, 1, false);
  EXPECT_NE(copies->Rec(0), f.C->Rec(1));
  TUnsortedStringCollection* names = FileNameList(copies, true);
  ASSERT_EQ(names->Count, 3);
  EXPECT_EQ(PStrView(static_cast<PString>(names->At(0))), "<No_Path>\\alpha");
  EXPECT_EQ(PStrView(static_cast<PString>(names->At(2))), "<No_Path>\\file9");
  FreeObject(names);
  FreeObject(copies);
}

TEST(FileCollection, CurrentFilesBlock) {
  Owned a{Make("a", 0, ModeOf(0))};
  SetPanelsCurrentFiles(a.R, nullptr);
  // A null first argument leaves the block as it was, so Active is still a. The block only refers
  // to the record; freeing it must leave a for Owned to dispose.
  SetPanelsCurrentFiles(nullptr, a.R);  // the block there stays
  ASSERT_NE(PanelsCurrentFiles(), nullptr);
  EXPECT_EQ(PanelsCurrentFiles()->Active, a.R);
  EXPECT_EQ(QueryCurrentFilesBlock(), PanelsCurrentFiles());
  FreePanelsCurrentFiles();
  EXPECT_EQ(PanelsCurrentFiles(), nullptr);
}

}  // namespace
}  // namespace qor
