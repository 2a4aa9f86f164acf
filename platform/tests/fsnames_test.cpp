#include "platform/internal/fsnames.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/cp866.h"
#include "platform/fs.h"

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
  // Escapes of a separator, a zero byte or a whole "." or ".." never
  // decode (no host name holds them), and lower-case hex is no escape.
  for (const char* typed : {"¤41.txt", "¤zz", "¤{12}", "price¤", "..¤2Fsecret", "a¤2Fb", "¤{002F}x", "x¤00y",
                            "¤{0000}", "¤2E", ".¤2E", "¤ff", "¤{4e2d}", "¤{4E2d}.txt"}) {
    const std::string program = Utf8ToCp866(typed);
    std::string host;
    EXPECT_FALSE(ProgramNameToHost(program, host)) << typed;
    EXPECT_EQ(host, typed);
    // ... and the literal file lists under a name of its own.
    EXPECT_NE(HostNameToProgram(host), program);
  }
}

TEST(FsNames, LongEscapedNamesGetAShortAliasThatLeadsBack) {
  std::string han;
  for (int i = 0; i < 60; ++i) han += "字";
  // Escaped names beyond 100 characters, and names too long for a path
  // below a drive root (3 + 252 characters) even without escapes.
  const struct {
    std::string Host;
    std::string Ext;
  } cases[] = {
      {han + ".pdf", ".pdf"},
      {std::string(255, 'a'), ""},
      {std::string(249, 'b') + ".txt", ".txt"},
  };
  for (const auto& c : cases) {
    const std::string alias = HostNameToProgram(c.Host);
    EXPECT_LE(alias.size(), 100u) << c.Host;
    EXPECT_NE(alias.find("\xFD~"), std::string::npos) << c.Host;
    EXPECT_EQ(alias.substr(alias.size() - c.Ext.size()), c.Ext);
    std::string back;
    EXPECT_TRUE(ProgramNameToHost(alias, back)) << c.Host;
    EXPECT_EQ(back, c.Host);
    // Another name with the same beginning gets another alias.
    EXPECT_NE(HostNameToProgram(c.Host + "x"), alias);
  }
  // Long names without escapes that a path can hold stay as they are.
  for (std::size_t n : {200, 252}) {
    const std::string plain(n, 'a');
    EXPECT_EQ(HostNameToProgram(plain), plain);
  }
}

TEST(FsNames, FoldingIgnoresLatinAndCyrillicCaseButNotEscapes) {
  const struct {
    const char *A, *B;
    bool Same;
  } cases[] = {
      {"Файл ёлка.Txt", "фАЙЛ ЁЛКА.tXT", true},
      {"a", "b", false},
      {"¤FFname.txt", "¤FFNAME.TXT", true},  // the letters around an escape still fold
      {"¤FF", "¤ff", false},                 // an escape is spelt exactly
      {"x¤{4E2D}", "X¤{4e2d}", false},
      {"¤{5B57}¤~1A2B3C4D5E6F7081.pdf", "¤{5B57}¤~1a2b3c4d5e6f7081.PDF", false},
      {"¤{5B57}¤~1A2B3C4D5E6F7081.pdf", "¤{5B57}¤~1A2B3C4D5E6F7081.PDF", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldName(Utf8ToCp866(c.A)) == FoldName(Utf8ToCp866(c.B)), c.Same) << c.A << " / " << c.B;
  }
}

TEST(FsNames, EaNamesKeepFinalDotsAndNeverAlias) {
  EXPECT_EQ(HostEaNameToProgram(".LONGNAME"), ".LONGNAME");
  EXPECT_EQ(HostEaNameToProgram("odd."), "odd.");
  std::string host;
  EXPECT_TRUE(ProgramEaNameToHost(Utf8ToCp866("¤{4E2D}"), host));
  EXPECT_EQ(host, "中");
  // A zero byte would cut the host name: its escapes are taken literally.
  for (const char* typed : {"qor.attrib¤00x", "a¤{0000}"}) {
    EXPECT_FALSE(ProgramEaNameToHost(Utf8ToCp866(typed), host)) << typed;
    EXPECT_EQ(host, typed);
  }
}

// The command line's text and the host bytes it stands for (command text
// written in UTF-8 here, as the screen shows it).
TEST(CommandText, EscapesTheFileLayerGivesBecomeTheirBytes) {
  const struct {
    const char* Command;
    std::string Host;
  } cases[] = {
      {"cat '¤{4E2D} $(touch pwned).txt'", "cat '\xe4\xb8\xad $(touch pwned).txt'"},
      {"¤FF¤FEbad", "\xff\xfe" "bad"},
      {"a¤0Ab", "a\nb"},          // a control character
      {"a¤3Fb¤7C", "a?b|"},       // characters names may not hold
      {"name¤2E name¤20/x", "name. name /x"},  // a final dot or blank, at a word's end
      {"x¤{00A4}y", "x\xc2\xa4y"},  // the escape character itself
      {"¤{1F600}", "\xf0\x9f\x98\x80"},
      {"Привет", "Привет"},
      // Not forms of the file layer: each character is itself.
      {"¤41", "¤41"},              // "A" is never escaped
      {"¤ff", "¤ff"},              // lower-case hex is no escape
      {"¤", "¤"},                  // typed alone
      {"price ¤ 5", "price ¤ 5"},
      {"¤2Fetc", "¤2Fetc"},        // never a separator
      {"¤00", "¤00"},              // never a zero byte
      {"a¤2Eb", "a¤2Eb"},          // a dot inside a word is never escaped
      {"¤{0041}", "¤{0041}"},      // code page 866 has it
      {"¤{4e2d}", "¤{4e2d}"},
      {"¤{04E2D}", "¤{04E2D}"},    // not spelt the file layer's way
      {"¤C3¤A9", "¤C3¤A9"},        // these bytes are UTF-8: é is ¤{00E9}
      {"¤{D800}", "¤{D800}"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandTextToHost(Utf8ToCp866(c.Command)), c.Host) << c.Command;
}

TEST(CommandText, HostBytesComeBackExactly) {
  EXPECT_EQ(HostTextToCommand("\xe4\xb8\xad $(touch pwned).txt"), Utf8ToCp866("¤{4E2D} $(touch pwned).txt"));
  EXPECT_EQ(HostTextToCommand("x\xc2\xa4y\xff\n\"?|"), Utf8ToCp866("x¤{00A4}y¤FF¤0A\"?|"));
  EXPECT_EQ(HostTextToCommand("ёлка"), Utf8ToCp866("ёлка"));
  // Any bytes at all (a bounded share, fixed seed) convert to command
  // text and back unchanged.
  std::mt19937 random(35);
  const std::string alphabet = std::string("aA.-/ \t\n\"?\\|~{}", 15) + "\xc2\xa4\xe4\xb8\xad\xd0\x9f\xff\x80\xc3";
  for (int round = 0; round < 3000; ++round) {
    std::string host;
    const int n = static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) {
      const uint32_t r = random();
      host += r % 3 == 0 ? static_cast<char>(1 + (r >> 8) % 255) : alphabet[(r >> 8) % alphabet.size()];
    }
    const std::string command = HostTextToCommand(host);
    ASSERT_EQ(CommandTextToHost(command), host) << command;
  }
}

}  // namespace
}  // namespace qor::os
