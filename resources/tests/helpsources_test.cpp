// The help sources: a small tree compiled into the two help files and read
// back through the help file's reader, the faults the compiler refuses by
// file and line, and the program's own sources, in which every help
// context that the layouts and the code set has its topic.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/streams.h"
#include "core/strings.h"
#include "help/format/helpfile.h"
#include "resources/compiler.h"
#include "resources/tests/compiledkit.h"
#include "testkit/testkit.h"
#include "ui/registry.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using res::TDiagnostics;

// Forty words of 7 or 8 bytes with their spaces, 310 bytes in all. It has to stay above 256 bytes,
// or the test of the packed paragraph below no longer covers that case.
const std::string kLongWords = [] {
  std::string s;
  for (int i = 0; i < 40; ++i) s += "words" + std::to_string(i) + " ";
  return s;
}();

const std::map<std::string, std::string> kHelpTree = {
    {"texts/english.txt", "1\tOne\n"},
    {"texts/russian.txt", "1\tОдин\n"},
    {"hints/english.txt", ""},
    {"hints/russian.txt", ""},
    {"dialogs/english.strings", "box.title\tBox\n"},
    {"dialogs/russian.strings", "box.title\tОкно\n"},
    {"dialogs/box.layout", "dialog 12 TDialog\n  bounds 0 0 30 8\n  title box.title\n  helpctx 700\n"},
    {"help/contexts.txt", "# the code's\n5\tsomewhere\n"},
    {"help/english.txt",
     "# topics\n"
     ".topic 5 700\n"
     ".title The box\n"
     "A wrapped paragraph with a {link|6}\n"
     "and {marked} text in {colour 2|#2}.\n"
     "\n"
     "  a fixed line\n"
     "  and another \\{not a mark\\} \\\\{marked}\n"
     "\n"
     ".topic 6\n"
     ".title Other\n" +
         kLongWords + "\n"},
    {"help/russian.txt",
     ".topic 5 700\n"
     ".title Окно\n"
     "Абзац со {ссылкой|6}.\n"
     ".topic 6\n"
     ".title Другое\n"
     "Текст.\n"},
};

// Registers the core and user interface types for each test and resets the framework on both
// sides, so that no test sees the registrations of another.
class HelpSources : public testing::Test {
 protected:
  // The reset comes first: done after the registrations it would undo the ground they are made on.
  void SetUp() override {
    ResetFramework();
    RegisterCoreTypes();
    RegisterUiTypes();
  }
  void TearDown() override { ResetFramework(); }

  // Writes the tree to disk with Changes laid over it by path, and returns its directory. The last
  // refused case passes "-" as contents to have a file left out.
  std::string Tree(const std::map<std::string, std::string>& Changes = {}) {
    return test::WriteSourceTree(kHelpTree, Changes);
  }
  // Returns whether the tree compiled; the faults are left in Diag for the caller to look through,
  // and the notes are dropped.
  static bool Compile(const std::string& Src, const std::string& Out, TDiagnostics& Diag) {
    res::TCompileSetup setup{Src, Out};
    std::vector<std::string> notes;
    return res::CompileResources(setup, Diag, notes);
  }
};

// Lines are numbered from 1, and their count depends on the width, so SetWidth has to be called on
// the topic before this.
std::vector<std::string> Lines(THelpTopic& T) {
  std::vector<std::string> out;
  for (int32_t l = 1; l <= T.NumLines(); ++l) out.push_back(T.GetLine(l).str());
  return out;
}

TEST_F(HelpSources, TopicsCompileIntoBothHelpFiles) {
  const std::string out = test::MakeTempDir("out");
  TDiagnostics diag;
  ASSERT_TRUE(Compile(Tree(), out, diag)) << testing::PrintToString(diag.Errors);
  EXPECT_EQ(test::HostDirNames(out).size(), 8u);
  Local<TNativeHelpFile> f(nullptr, res::ProgramPathOf(out + "/english.hlp"), 1);
  ASSERT_EQ(f.Stream->Status, stOk);
  EXPECT_FALSE(BadHelpFile);
  // 700 is the second number of ".topic 5 700": either number must lead to the same text, and the
  // file must report the one asked for.
  Owned<THelpTopic> t(f.GetTopic(700));
  EXPECT_EQ(f.CurrentTopic, 700);
  // Wrapped narrow first and then wide: the lines expected next come out right only if the second
  // width replaces all of the first wrapping.
  t->SetWidth(30);
  t->SetWidth(255);
  EXPECT_EQ(Lines(*t), (std::vector<std::string>{"", "  The box  ", "",
                                                  "A wrapped paragraph with a link and marked text in colour 2.", "",
                                                  "  a fixed line", "  and another {not a mark} \\marked"}));
  t->SetWidth(30);
  // These are 27 characters; "link" would make 31, over the width of 30. The space at the break
  // stays at the end of the line.
  EXPECT_EQ(t->GetLine(4), "A wrapped paragraph with a ");
  // The title marked whole, the link, the mark and the colour mark.
  std::vector<std::pair<int32_t, std::string>> refs;
  // References count their offsets from 1 over the text of the whole topic, not within a
  // paragraph, so the paragraphs are strung together before the references are cut out.
  std::string all;
  for (const THelpParagraph* p = t->Paragraphs; p; p = p->Next) all += p->View();
  for (const THelpCrossRef& r : t->CrossRefs)
    refs.emplace_back(int32_t{r.Target}, all.substr(static_cast<std::size_t>(r.Offset - 1), r.Length));
  // The link carries its topic number 6, a plain mark 0xFFFF, and colour 2 the value 0xFFF0 + 2.
  // Topic numbers end below 0xFFF0, so the kinds cannot be confused.
  EXPECT_EQ(refs, (std::vector<std::pair<int32_t, std::string>>{
                      {0xFFFF, "The box"}, {6, "link"}, {0xFFFF, "marked"}, {0xFFF2, "colour 2"}, {0xFFFF, "marked"}}));
  EXPECT_TRUE(t->HasLinks());
  // A paragraph of 256 bytes and more is stored packed and reads as it was.
  Owned<THelpTopic> other(f.GetTopic(6));
  other->SetWidth(255);
  std::string text;
  // Starts past the blank, title and blank lines. Because each wrapped line keeps its space at the
  // break, simply joining the lines gives the paragraph back.
  for (int32_t l = 4; l <= other->NumLines(); ++l) text += other->GetLine(l).view();
  EXPECT_EQ(text, TrimRightView(kLongWords));
  Local<TNativeHelpFile> ru(nullptr, res::ProgramPathOf(out + "/russian.hlp"), 0);
  Owned<THelpTopic> r(ru.GetTopic(5));
  r->SetWidth(40);
  // The title is written in UTF-8 and stored in code page 866, one byte for each letter.
  EXPECT_EQ(r->GetLine(2), "  \x8E\xAA\xAD\xAE  ");  // "Окно"
}

// Each case spoils one place of a good tree and expects a message at that place, a failed
// compilation and no help file.
TEST_F(HelpSources, RefusesFaultsNamingFileAndLine) {
  const std::string en = kHelpTree.at("help/english.txt");
  // At is the file and line within the tree, Says a part of the message. Most Russian replacements
  // begin with ".topic 5 700 6" so that one topic covers all the contexts wanted, and the fault
  // meant stands apart from missing topics. The long line is one leading space and 255 letters,
  // which makes 256 bytes, one too many.
  struct Case {
    const char* Name;
    std::map<std::string, std::string> Changes;
    std::string At;
    std::string Says;
  } cases[] = {
      {"a layout's help context without a topic",
       {{"dialogs/box.layout", "dialog 12 TDialog\n  bounds 0 0 30 8\n  helpctx 701\n"}}, "dialogs/box.layout:3",
       "help context 701 has no topic in english.txt"},
      {"a context of the code without a topic", {{"help/contexts.txt", "9\tnowhere\n"}}, "help/contexts.txt:1",
       "help context 9 has no topic in russian.txt"},
      {"a link to a topic that is not there", {{"help/russian.txt", ".topic 5 700 6\n.title T\n{x|8}\n"}},
       "help/russian.txt:3", "a link to topic 8"},
      {"a topic in one language only", {{"help/english.txt", en + ".topic 7\n.title Seven\n"}}, "help/english.txt:13",
       "help context 7 is in english only"},
      {"a context given twice", {{"help/english.txt", en + ".topic 6\n.title Again\n"}}, "help/english.txt:13",
       "help context 6 given twice (first on line 10)"},
      {"text before the first topic", {{"help/russian.txt", "x\n"}}, "help/russian.txt:1", "text before the first"},
      {"a topic without a title", {{"help/russian.txt", ".topic 5 700 6\ntext\n"}}, "help/russian.txt:2",
       "text before the topic's .title"},
      {"an unknown directive", {{"help/russian.txt", ".topics 5\n"}}, "help/russian.txt:1", "neither .topic"},
      {"a context out of range", {{"help/russian.txt", ".topic 0xFFF0\n"}}, "help/russian.txt:1", "no help context"},
      {"a mark without its end", {{"help/russian.txt", ".topic 5 700 6\n.title T\n{open\n"}}, "help/russian.txt:3",
       "without its \"}\""},
      {"a bar outside a mark", {{"help/russian.txt", ".topic 5 700 6\n.title T\na|b\n"}}, "help/russian.txt:3",
       "outside a mark"},
      {"a colour out of range", {{"help/russian.txt", ".topic 5 700 6\n.title T\n{x|#16}\n"}}, "help/russian.txt:3",
       "#0-#15"},
      {"a fixed line over 255 bytes",
       {{"help/russian.txt", ".topic 5 700 6\n.title T\n " + std::string(255, 'a') + "\n"}}, "help/russian.txt:3",
       "a line of 256 bytes"},
      {"a mark in a title", {{"help/russian.txt", ".topic 5 700 6\n.title {T|5}\n"}}, "help/russian.txt:2",
       "a mark in a title"},
      {"a help file missing", {{"help/russian.txt", "-"}}, "help/russian.txt:0", "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string src = Tree(c.Changes), out = test::MakeTempDir("out");
    TDiagnostics diag;
    EXPECT_FALSE(Compile(src, out, diag));
    const std::string at = src + "/" + c.At + ": ";
    // Searches all the messages instead of the first one, because a replaced file may bring other
    // faults: a Russian file of just "x" also lacks every topic.
    bool found = false;
    for (const std::string& e : diag.Errors) found |= e.starts_with(at) && e.find(c.Says) != std::string::npos;
    EXPECT_TRUE(found) << "wanted " << at << c.Says << "\ngot " << testing::PrintToString(diag.Errors);
    // A failed compilation must not leave a help file behind that could be taken for a good one.
    for (const std::string& name : test::HostDirNames(out)) EXPECT_FALSE(name.ends_with(".hlp")) << name;
  }
}

// The program's sources: each help context of the layouts and of the
// code's list has its topic in both compiled files, and every link of
// every topic leads to a topic of its file.
TEST_F(HelpSources, TheProgramsHelpHasATopicForEveryContext) {
  RegisterHelpTypes();
  const std::string src = QOR_SOURCE_DIR "/resources";
  TDiagnostics diag;
  std::vector<res::TLayout> layouts;
  for (const std::string& name : test::HostDirNames(src + "/dialogs")) {
    // The directory also holds files that are not layouts, such as the strings.
    if (!name.ends_with(".layout")) continue;
    res::TLayout l;
    ASSERT_TRUE(res::ReadLayout(src + "/dialogs/" + name, l, diag)) << name;
    layouts.push_back(std::move(l));
  }
  // A set, since several dialogs may share a context and the code's list may repeat one of theirs.
  std::set<int32_t> wanted;
  for (const res::TUsedContext& u : res::LayoutHelpContexts(layouts)) wanted.insert(u.Context);
  res::TNumberedTexts listed;
  // 0xFFEF is the highest number a topic may have; from 0xFFF0 on the values serve as marks.
  res::ReadNumberedTexts(src + "/help/contexts.txt", 0xFFEF, "help context", listed, diag);
  for (const auto& [n, t] : listed) wanted.insert(n);
  // Reading must be without faults before the set is used, or a context lost to a bad line would
  // simply go unchecked.
  ASSERT_FALSE(diag.Failed()) << testing::PrintToString(diag.Errors);
  // The dialogs of the setup commands and the help window's own.
  for (int32_t c : {40067, 40076, 40018, 40155, 0xBBB0, 2, 3, 48000, 48008, 48049}) EXPECT_TRUE(wanted.contains(c)) << c;
  // Looks into the help files already built for the program, not into a tree compiled by this
  // test.
  for (const char* lang : {"english", "russian"}) {
    Local<TNativeHelpFile> f(nullptr, res::ProgramPathOf(QOR_RES_FILES + std::string("/") + lang + ".hlp"), 1);
    ASSERT_EQ(f.Stream->Status, stOk) << lang;
    for (int32_t c : wanted) {
      Owned<THelpTopic> t(f.GetTopic(c));
      EXPECT_EQ(f.CurrentTopic, c) << lang << " " << c;
      t->SetWidth(80);
      EXPECT_FALSE(t->GetLine(2).empty()) << lang << " " << c;
      for (const THelpCrossRef& r : t->CrossRefs) {
        // Colours and plain marks share the list of references with the links but lead to no
        // topic, so they are passed over.
        if (r.Target >= kHelpColourMark) continue;
        EXPECT_GT(f.Index->Position(r.Target), 0) << lang << " " << c << " -> " << r.Target;
      }
    }
  }
}

}  // namespace
}  // namespace qor
