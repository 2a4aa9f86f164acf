// The catalogue of installed help files: qor.idx read and written, the
// files opened by their kinds and numbered, keywords found, topics and
// titles fetched, and the index built.
#include "help/kinds/catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "core/strings.h"
#include "help/tests/helpkit.h"
#include "help/tests/testkind.h"
#include "testkit/testkit.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using test::TestKeyword;
using test::TestTopic;
using test::TTestHelpFile;

// The boxes shown: text, then each parameter's text or number.
std::vector<std::string>& Shown() {
  // The list outlives a test, so SetUp has to empty it. Being reachable through this function, it
  // needs no capture in the lambda that records the boxes.
  static std::vector<std::string> boxes;
  return boxes;
}

// Fixture on the dialog test base: message boxes are recorded instead of shown, the test help kind
// is registered, and the global HelpFileList starts empty. A test fills that list with List,
// builds the catalogue from it and compares topics, lookups and recorded boxes.
class HelpCatalogTest : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Shown().clear();
    // A box becomes one string, its text, parameters and options joined by bars, such as "T1140|"
    // + name + "|1025". The default answer is returned at once, so no test waits for a key.
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
      std::string line(Text);
      for (const FmtArg& p : Params)
        line += "|" + (p.kind() == FmtArg::Kind::Text ? std::string(p.text()) : std::to_string(p.number()));
      Shown().push_back(line + "|" + std::to_string(Options));
      return DefaultBoxAnswer(Options);
    };
    RegisterHelpKind(&TTestHelpFile::Open);
    HelpFileList = new TAppendStringCollection(10, 10);
  }
  // The old entries go first, so the order of Entries alone decides the numbers the files get when
  // the catalogue is built.
  static void List(const std::vector<std::string>& Entries) {
    HelpFileList->FreeAll();
    for (const std::string& e : Entries) HelpFileList->Insert(NewStr(e));
  }
  static std::vector<std::string> Entries() {
    std::vector<std::string> v;
    for (int32_t i = 0; i < HelpFileList->Count; ++i) v.emplace_back(PStrView(static_cast<PString>(HelpFileList->Items[i])));
    return v;
  }
  // The index's lines as the text holds them.
  static std::vector<std::string> Lines(const TTopicEntry& E) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Stepping to end + 1 passes the zero byte that closes a line; after the last one the position
    // equals the text's size and the loop stops. Two zero bytes in a row give an empty line.
    while (at < E.Text.size()) {
      const std::size_t end = E.Text.find('\0', at);
      lines.push_back(E.Text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  static std::string Dir(const std::string& Host) {
    std::string d = test::ProgramPath(Host);
    AddBackslash(d);
    return d;
  }
};

TEST_F(HelpCatalogTest, TheListTextsEntries) {
  const std::string long300(300, 'p');
  const struct {
    const char* Name;
    std::string Text;
    std::vector<std::string> Entries;
  } cases[] = {
      {"two entries", "a.hlp;b.ng", {"a.hlp", "b.ng"}},
      {"empty entries between, before and after", ";a.hlp;;b.ng;", {"a.hlp", "b.ng"}},
      {"separators only", ";;;", {}},
      {"nothing", "", {}},
      {"an entry of 300 characters is cut to 255", long300 + ";c", {std::string(255, 'p'), "c"}},
      {"a text after |", "a.hlp|text;b", {"a.hlp|text", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(HelpListEntries(c.Text), c.Entries) << c.Name;
  // An empty item adds neither text nor separator, so the three items give "a;b|x" and not
  // "a;;b|x".
  List({"a", "", "b|x"});
  EXPECT_EQ(HelpListText(HelpFileList), "a;b|x");
}

TEST_F(HelpCatalogTest, TheListComesFromTheHomeDirectoryElseTheStartUpDirectory) {
  const std::string home = test::MakeTempDir("home"), start = test::MakeTempDir("start");
  HomeDir = Dir(home);
  StartDir = Dir(start);
  // Builds the bytes of a qor.idx: the length of the text as four little-endian bytes, then the
  // text. Count is passed separately from Text so that the damaged cases below can make the two
  // disagree.
  auto idx = [](std::string_view Text, uint32_t Count) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((Count >> (8 * i)) & 0xFF);
    return s + std::string(Text);
  };
  // The home directory has no qor.idx yet, so this one is used. Its count is 7 + 1 + 8 = 16, the
  // separator included.
  test::WriteHostFile(start + "/qor.idx", idx("old.hlp;other.ng", 16));
  LoadHelpFileList();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"old.hlp", "other.ng"}));
  // Written to the home directory, which is read from then on.
  HelpFileList->Insert(NewStr("new.tph|x"));
  // Saving also frees the list and leaves the pointer null. The added entry brings the text to 16
  // + 1 + 9 = 26 characters.
  SaveHelpFileList();
  EXPECT_EQ(HelpFileList, nullptr);
  EXPECT_EQ(test::ReadHostFile(home + "/qor.idx"), idx("old.hlp;other.ng;new.tph|x", 26));
  // A different list in the start-up directory shows which file is read: three entries mean the
  // home copy, one would mean this file.
  test::WriteHostFile(start + "/qor.idx", idx("start.hlp", 9));
  LoadHelpFileList();
  EXPECT_EQ(Entries().size(), 3u);
  // A count beyond the file, or a file too short for its count: an empty
  // list, even with a list in the start-up directory.
  for (const std::string& bad : {idx("abc", 4), idx("abc", 0xFFFFFFFF), std::string("\x01\x00", 2)}) {
    test::WriteHostFile(home + "/qor.idx", bad);
    LoadHelpFileList();
    EXPECT_TRUE(Entries().empty());
  }
  SaveHelpFileList();
  EXPECT_EQ(test::ReadHostFile(home + "/qor.idx"), idx("", 0));
  // The save before this left no list, so this call runs with a null HelpFileList and only has to
  // return.
  SaveHelpFileList();
}

// Two files: the first with Table of contents, Print, a digit and a
// punctuation entry, a long keyword and one with a run of blanks; the
// second with Print, PRINT and a Cyrillic keyword.
class HelpIndexTest : public HelpCatalogTest {
 protected:
  void SetUp() override {
    HelpCatalogTest::SetUp();
    const std::vector<TestTopic> t1 = {{1, "Printing", "print text", {}}, {2, "Contents", "toc", {}}};
    // The host path is kept beside the program path because a later test rewrites this file after
    // the catalogue has opened it.
    FirstHost = test::MakeTempDir("first") + "/first.tst";
    test::WriteHostFile(FirstHost, test::TestHelpBytes(t1, {{1, "Print"},
                                                            {2, "Table of contents"},
                                                            {3, "2nd step"},
                                                            {4, "#define"},
                                                            {5, std::string(40, 'L')},
                                                            {6, "run   of  blanks"}}));
    First = test::ProgramPath(FirstHost);
    Second = test::WriteTestHelp({{1, "", "second", {}}}, {{1, "Print"}, {2, "PRINT"}, {3, "\xAF\xE0\xA8\xAC\xA5\xE0"}});
    // List order makes First file 1 and Second file 2, the numbers the tests below expect. What
    // follows the bar is the entry's text and not part of the file name.
    List({First, Second + "|its text"});
    BuildHelpCatalog();
  }
  std::string FirstHost, First, Second;
};

TEST_F(HelpIndexTest, TheIndexSortsNumbersAndSectionsTheKeywords) {
  ASSERT_EQ(HelpCatalog->FileCount, 2);
  TTopicEntry* index = HelpCatalog->GetTopic(0, 0);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->FileNo, 0);
  EXPECT_EQ(index->Title, "");
  // A keyword of 40 characters is shown as its first 34 and two dots, 36 in all. With the leading
  // blank and the two \x02 marks it takes 39 columns, which still fits before column 40.
  const std::string l34 = std::string(34, 'L') + "..";
  // Two entries on one row: the first is padded with blanks to 40 characters, then the second
  // follows. "#define" takes 1 + 1 + 7 + 1 = 10 characters, so 30 blanks come after it.
  auto pair = [](const std::string& A, const std::string& B) {
    std::string s = " \x02" + A + "\x02";
    s.resize(40, ' ');
    return s + "\x02" + B + "\x02";
  };
  // Entries that start with a sign or digit come first, without a heading; the others stand under
  // their capital letter. "Print" occurs in both files and is numbered [1] and [2], while "PRINT"
  // is spelt differently and gets no number. A run of blanks inside a keyword is shown as " | ".
  EXPECT_EQ(Lines(*index), (std::vector<std::string>{
                               "T1146", " ", " ", " ", pair("#define", "2nd step"), " ", "L", " ", " \x02" + l34 + "\x02",
                               " ", "P", " ", pair("Print [1]", "Print [2]"), " \x02PRINT\x02", " ", "R", " ",
                               " \x02run | of | blanks\x02", " ", "T", " ", " \x02Table of contents\x02", " ", "\x8F", " ",
                               " \x02\xAF\xE0\xA8\xAC\xA5\xE0\x02", " "}));
  // One link per entry, in the order shown.
  const std::vector<TTopicLink> links(index->Links);
  ASSERT_EQ(links.size(), 9u);
  // Pairs of file number and topic, read along the rows: "#define" is topic 4 of file 1, "2nd
  // step" topic 3, and "Print [2]" is topic 1 of file 2. The six keywords of the first file and
  // three of the second make nine links.
  const std::pair<int, int> want[] = {{1, 4}, {1, 3}, {1, 5}, {1, 1}, {2, 1}, {2, 2}, {1, 6}, {1, 2}, {2, 3}};
  for (std::size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(links[i].FileNo, want[i].first) << i;
    EXPECT_EQ(links[i].TopicId, want[i].second) << i;
  }
  FreeTopicEntry(index);
}

TEST_F(HelpIndexTest, KeywordsAreFoundExactlyFirstThenByTheirBeginning) {
  const struct {
    std::string Keyword;
    bool Found;
    int32_t File, Topic;
  } cases[] = {
      {"print", true, 1, 1},
      {"PRINT", true, 1, 1},
      {"table", true, 1, 2},
      {"TABLE OF CONTENTS", true, 1, 2},
      {"\xA0\xAF\xE0\xA8\xAC\xA5\xE0" + std::string(), false, -1, -1},
      {"\x8F\x90\x88", true, 2, 3},
      {"2nd", true, 1, 3},
      {"zzz", false, -1, -1},
  };
  // Case is ignored, so "PRINT" finds "Print" in file 1 before the identical spelling in file 2.
  // "table" and "2nd" match only as beginnings. The outputs start at -1 so that a failed search
  // can be seen to leave them alone.
  for (const auto& c : cases) {
    int32_t file = -1, topic = -1;
    EXPECT_EQ(HelpCatalog->FindKeyword(c.Keyword, file, topic), c.Found) << c.Keyword;
    EXPECT_EQ(file, c.File) << c.Keyword;
    EXPECT_EQ(topic, c.Topic) << c.Keyword;
  }
}

TEST_F(HelpIndexTest, TopicsAndTitlesComeFromTheFileThatHoldsThem) {
  // Both files have a topic 1, so the text "second" proves that the file number was honoured.
  TTopicEntry* e = HelpCatalog->GetTopic(2, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Text, "second");
  FreeTopicEntry(e);
  // File number 0, or a file that lacks the topic: the first that has it.
  for (const int32_t file : {0, 2}) {
    e = HelpCatalog->GetTopic(file, 2);
    ASSERT_TRUE(e) << file;
    EXPECT_EQ(e->Text, "toc");
    EXPECT_EQ(e->FileNo, 1);
    FreeTopicEntry(e);
  }
  EXPECT_EQ(HelpCatalog->GetTopic(1, 77), nullptr);
  EXPECT_EQ(HelpCatalog->GetTopicTitle(1, 1), "Printing");
  EXPECT_EQ(HelpCatalog->GetTopicTitle(0, 0), "");
  EXPECT_EQ(HelpCatalog->GetTopicTitle(1, 77), "T1148");
  // Asking for a topic that no file has gives null or the substitute title T1148, but no message
  // box.
  EXPECT_TRUE(Shown().empty());
}

TEST_F(HelpIndexTest, ATopicThatCannotBeReadAnyMoreIsSaidOncePerFetch) {
  // The first file rewritten after it was opened: its topics' lines moved.
  int32_t file = 0, topic = 0;
  // The lookup comes before the rewrite, while the keywords can still be read from the file as it
  // was opened.
  ASSERT_TRUE(HelpCatalog->FindKeyword("Print", file, topic));
  test::WriteHostFile(FirstHost, test::TestHelpBytes({{1, "", "", {}}}, {{1, std::string(90, 'x')}}));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(HelpCatalog->GetTopic(1, 1), nullptr);
  EXPECT_EQ(Shown(), (std::vector<std::string>(2, "T1159%s.|" + First + "|1025")));
}

TEST_F(HelpCatalogTest, KeywordsThatCannotBeReadAreSaidOncePerCatalogue) {
  const std::string host = test::MakeTempDir("damaged") + "/d.tst";
  test::WriteHostFile(host, test::TestHelpBytes({}, {{1, "alpha"}}, true));
  const std::string good = test::WriteTestHelp({}, {{1, "beta"}});
  List({test::ProgramPath(host), good});
  BuildHelpCatalog();
  // Two index builds and a keyword search all need the damaged file's keywords, yet one box is
  // expected. The file still keeps number 1, so "beta" is found in file 2.
  for (int i = 0; i < 2; ++i) FreeTopicEntry(HelpCatalog->BuildIndex());
  int32_t file = 0, topic = 0;
  EXPECT_TRUE(HelpCatalog->FindKeyword("beta", file, topic));
  EXPECT_EQ(file, 2);
  EXPECT_EQ(Shown().size(), 1u);
  // A new catalogue does not remember what the old one reported, so the same file brings a second
  // box.
  BuildHelpCatalog();
  FreeTopicEntry(HelpCatalog->BuildIndex());
  EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(HelpCatalogTest, AFileNoKindTakesIsSaidAndTheNextTakesItsNumber) {
  const std::string host = test::MakeTempDir("other") + "/plain.txt";
  test::WriteHostFile(host, "just text");
  const std::string unknown = test::ProgramPath(host);
  // A marker file is taken but has nothing to show.
  const std::string markerHost = test::MakeTempDir("marker") + "/m.bin";
  // The length 7 is given because the leading zero bytes would otherwise end the string at once.
  // The literal is split after \xFE, since the letters a and b would be read as further hex
  // digits.
  test::WriteHostFile(markerHost, std::string("\x00\x00\x00\xFE" "ab\xFE", 7));
  const std::string marker = test::ProgramPath(markerHost);
  const std::string good = test::WriteTestHelp({}, {{1, "gamma"}});
  // Of the four entries the first and third fail and use up no number, so the marker becomes file
  // 1 and the good file 2. Each failure brings one box.
  List({unknown, marker, test::ProgramPath(test::MakeTempDir("gone") + "/absent.hlp"), good});
  EnsureHelpCatalog();
  EXPECT_TRUE(HelpCatalogBuilt);
  ASSERT_EQ(HelpCatalog->FileCount, 2);
  EXPECT_EQ(HelpCatalog->FileByNumber(1)->FileName, marker);
  EXPECT_EQ(HelpCatalog->FileByNumber(2)->FileName, good);
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[0], "T1140|" + unknown + "|1025");
  int32_t file = 0, topic = 0;
  EXPECT_TRUE(HelpCatalog->FindKeyword("g", file, topic));
  EXPECT_EQ(file, 2);
  TTopicEntry* index = HelpCatalog->BuildIndex();
  EXPECT_EQ(index->LinkCount(), 1u);
  FreeTopicEntry(index);
  // Built once: EnsureHelpCatalog leaves it.
  THelpCatalog* built = HelpCatalog;
  EnsureHelpCatalog();
  EXPECT_EQ(HelpCatalog, built);
  ReleaseHelpCatalog();
  EXPECT_FALSE(HelpCatalogBuilt);
  EXPECT_EQ(HelpCatalog, nullptr);
}

TEST_F(HelpCatalogTest, WithoutFilesTheIndexSaysSoAndHasNoLinks) {
  BuildHelpCatalog();
  TTopicEntry* index = HelpCatalog->BuildIndex();
  EXPECT_EQ(Lines(*index), (std::vector<std::string>{"T1147"}));
  EXPECT_EQ(index->LinkCount(), 0u);
  FreeTopicEntry(index);
  // Values other than 0 and -1 show that a failed search writes to neither output.
  int32_t file = 5, topic = 6;
  EXPECT_FALSE(HelpCatalog->FindKeyword("a", file, topic));
  EXPECT_EQ(file, 5);
  EXPECT_EQ(topic, 6);
  EXPECT_EQ(HelpCatalog->GetTopic(1, 1), nullptr);
}

// 300 files go past what one byte can number: cut to a byte, 300 would become 44. Each file holds
// topic 7 with its own text, so a fetch from the wrong file would be noticed.
TEST_F(HelpCatalogTest, ThreeHundredFilesAreEachFoundByTheirNumber) {
  const std::string dir = test::MakeTempDir("many");
  std::vector<std::string> names;
  for (int i = 1; i <= 300; ++i) {
    const std::string host = dir + "/f" + std::to_string(i) + ".tst";
    test::WriteHostFile(host, test::TestHelpBytes({{7, "", "file " + std::to_string(i), {}}}, {}));
    names.push_back(test::ProgramPath(host));
  }
  List(names);
  BuildHelpCatalog();
  ASSERT_EQ(HelpCatalog->FileCount, 300);
  for (int i = 1; i <= 300; ++i) {
    ASSERT_EQ(HelpCatalog->FileByNumber(i)->FileName, names[static_cast<std::size_t>(i - 1)]) << i;
    TTopicEntry* e = HelpCatalog->GetTopic(i, 7);
    ASSERT_TRUE(e) << i;
    EXPECT_EQ(e->Text, "file " + std::to_string(i));
    EXPECT_EQ(e->FileNo, i);
    FreeTopicEntry(e);
  }
  // The catalogue numbers at most 65535 files.
  HelpCatalog->FileCount = kMaxHelpFiles;
  AddHelpFile(names[0], {});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"T1140|" + names[0] + "|1025"}));
}

}  // namespace
}  // namespace qor
