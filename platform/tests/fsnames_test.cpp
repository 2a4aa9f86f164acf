#include "platform/internal/fsnames.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp866.h"

namespace qor::os {
namespace {

struct NameCase {
  const char* Host;     // host bytes
  const char* Program;  // program form, written in UTF-8 here for reading ease
};

// Host names and how the program shows them; each converts back exactly.
const NameCase kNames[] = {
    {"readme.txt", "readme.txt"},
    {"Привет Мир.txt", "Привет Мир.txt"},  // code page 866 letters stay letters
    {"ёЁ№.doc", "ёЁ№.doc"},
    {"中文.txt", "¤{4E2D}¤{6587}.txt"},  // outside code page 866
    {"\xF0\x9F\x98\x80", "¤{1F600}"},    // beyond the BMP
    {"\xFF\xFE"
     "bad",
     "¤FF¤FEbad"},                 // not UTF-8
    {"\xC3(", "¤C3("},             // a broken sequence
    {"a?b:c*d", "a¤3Fb¤3Ac¤2Ad"},  // characters the program forbids
    {"q\"<>|\\", "q¤22¤3C¤3E¤7C¤5C"},
    {"tab\there", "tab¤09here"},  // control characters
    {"x\x7F", "x¤7F"},
    {"☺", "¤{263A}"},      // a glyph of a control byte is not text
    {"¤", "¤{00A4}"},      // the escape character itself
    {"name.", "name¤2E"},  // a final dot or blank would be dropped
    {"name ", "name¤20"},
    {"...", "..¤2E"},
    {" lead", " lead"},
};

TEST(FsNames, HostNamesConvertBothWays) {
  for (const auto& c : kNames) {
    const std::string program = Utf8ToCp866(c.Program);
    EXPECT_EQ(HostNameToProgram(c.Host), program) << c.Program;
    std::string back;
    EXPECT_TRUE(ProgramNameToHost(program, back)) << c.Program;
    EXPECT_EQ(back, c.Host) << c.Program;
  }
}

TEST(FsNames, NamesNotFromAListingAreTakenLiterally) {
  // ¤41 would be "A", which a listing never escapes: the name is literal.
  for (const char* typed : {"¤41.txt", "¤zz", "¤{12}", "price¤"}) {
    const std::string program = Utf8ToCp866(typed);
    std::string host;
    EXPECT_FALSE(ProgramNameToHost(program, host)) << typed;
    EXPECT_EQ(host, typed);
    // ... and the literal file lists under a name of its own.
    EXPECT_NE(HostNameToProgram(host), program);
  }
}

TEST(FsNames, LongEscapedNamesGetAShortAliasThatLeadsBack) {
  std::string host;
  for (int i = 0; i < 60; ++i) host += "字";
  host += ".pdf";
  const std::string alias = HostNameToProgram(host);
  EXPECT_LE(alias.size(), 100u);
  EXPECT_EQ(alias.substr(alias.size() - 4), ".pdf");
  std::string back;
  EXPECT_TRUE(ProgramNameToHost(alias, back));
  EXPECT_EQ(back, host);
  // Another name with the same beginning gets another alias.
  EXPECT_NE(HostNameToProgram(host + "x"), alias);
  // Long names without escapes stay as they are.
  const std::string plain(200, 'a');
  EXPECT_EQ(HostNameToProgram(plain), plain);
}

TEST(FsNames, FoldingIgnoresLatinAndCyrillicCase) {
  EXPECT_EQ(FoldName(Utf8ToCp866("Файл ёлка.Txt")), FoldName(Utf8ToCp866("фАЙЛ ЁЛКА.tXT")));
  EXPECT_NE(FoldName("a"), FoldName("b"));
}

TEST(FsNames, EaNamesKeepFinalDotsAndNeverAlias) {
  EXPECT_EQ(HostEaNameToProgram(".LONGNAME"), ".LONGNAME");
  EXPECT_EQ(HostEaNameToProgram("odd."), "odd.");
  std::string host;
  EXPECT_TRUE(ProgramEaNameToHost(Utf8ToCp866("¤{4E2D}"), host));
  EXPECT_EQ(host, "中");
}

}  // namespace
}  // namespace qor::os
