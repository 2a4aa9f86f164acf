// Windows Help files, written by the test kit's writer: the container,
// its B-trees and phrase tables, the block sizes, the titles as keywords
// and topics, and topics rendered into the markup with their jumps.
#include "help/kinds/winhelp.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "help/kinds/catalog.h"
#include "help/tests/winhelpkit.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using namespace std::string_literals;
using test::CLong;
using test::CShort;
using test::CULong;
using test::CUShort;
using test::Le;
using test::WinHelpSpec;
using test::WinPhrases;
using test::WinRecord;
using test::WinText;
using test::WinTopicHeader;

// The two lines a rendered title takes, equally wide: for "T", two spaces, the T, a space and 0xDC
// make 5 columns, and a space with 1 + 3 bytes of 0xDF makes 5 again. The zero bytes that end the
// lines are built as strings of length 1, because appending the literal "\0" would add nothing.
std::string Title(std::string_view T) {
  return "  " + std::string(T) + " \xDC" + std::string(1, '\0') + " " + std::string(T.size() + 3, '\xDF') +
         std::string(1, '\0');
}
const std::string Nul(1, '\0');

class WinHelpTest : public test::DialogTest {
 protected:
  static Owned<TWinHelpFile> Open(const std::string& Bytes) {
    // A file that TWinHelpFile::Open refuses leaves the Owned false, which the tests of damaged
    // containers rely on. The 1 is the file number that the links of the topics carry.
    return Owned<TWinHelpFile>(static_cast<TWinHelpFile*>(TWinHelpFile::Open(test::WriteWinHelp(Bytes), "", 1)));
  }
  static Owned<TWinHelpFile> Open(const WinHelpSpec& S) { return Open(test::WinHelpBytes(S).Bytes); }
  // Pairs in the order of F.Keywords, so a comparison also fails on a wrong order or a repeated
  // entry.
  static std::vector<std::pair<std::string, int32_t>> KeywordsOf(THelpFile& F) {
    std::vector<std::pair<std::string, int32_t>> v;
    for (const TKeywordEntry& k : F.Keywords) v.emplace_back(k.Name, k.TopicId);
    return v;
  }
  // The markup of a topic; "<none>" when it cannot be rendered.
  static std::string Markup(THelpFile& F, int32_t Topic, std::vector<TTopicLink>* Links = nullptr) {
    // Each step that can fail has its own text, so a failed comparison shows which one it was.
    if (!F.LoadKeywords()) return "<no keywords>";
    TTopicEntry* e = F.GetTopic(Topic);
    if (!e) return "<none>";
    // Text and links are copied out before FreeTopicEntry gives the entry back.
    const std::string text = e->Text;
    if (Links) *Links = e->Links;
    FreeTopicEntry(e);
    return text;
  }
  // A file of one block holding one topic of Records after its header.
  static std::string Render(const std::vector<WinRecord>& Records, std::string_view T = "T",
                            std::vector<TTopicLink>* Links = nullptr) {
    // The title tree keeps its one entry at offset 0 whatever T is. T goes into the topic header
    // only, so an empty T gives a text without title lines.
    WinHelpSpec s;
    s.Titles = {{0, "T"}};
    s.Blocks = {{WinTopicHeader(T)}};
    for (const WinRecord& r : Records) s.Blocks[0].push_back(r);
    Owned<TWinHelpFile> f = Open(s);
    if (!f) return "<not opened>";
    return Markup(*f, 0, Links);
  }
};

TEST(WinHelpLz77, TheWriterPacksWhatTheReaderAndAnExpanderOfItsOwnGiveBack) {
  // The fixed seed makes the same noise on every run. Seven letters allow only 343 different
  // triples in 3000 places, so matches of 3 bytes, the shortest a reference can name, turn up
  // often.
  std::mt19937 rng(67);
  std::string noise;
  for (int i = 0; i < 3000; ++i) noise += static_cast<char>(rng() % 7 + 'a');
  for (const std::string& text : {std::string(), std::string("a"), std::string(5000, 'x'), noise,
                                  std::string("abcabcabcabc the help file, the help file, the help")}) {
    const std::string packed = test::Lz77Pack(text);
    EXPECT_EQ(test::Lz77Unpack(packed), text);
    // Ten bytes of room beyond the text, so that output running on too long shows in n instead of
    // being cut at the right place.
    std::vector<uint8_t> out(text.size() + 10);
    const std::size_t n = WinHelpLz77({reinterpret_cast<const uint8_t*>(packed.data()), packed.size()}, out);
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), text);
    // Short texts may grow: "a" packs into 2 bytes, a flag byte and the letter.
    if (text.size() > 100) {
      EXPECT_LT(packed.size(), text.size());
    }
  }
}

TEST(WinHelpLz77, DamagedInputStopsAndTheOutputStaysInItsBuffer) {
  const struct {
    std::string In;
    std::size_t Cap;
    std::string Out;
  } cases[] = {
      {"\x00" "abc"s, 10, "abc"},
      {"\x02" "a" "\x00\x20"s, 10, "aaaaaa"},  // 5 bytes from distance 0
      {"\x02" "a" "\x00\x20"s, 3, "aaa"},      // cut at the buffer
      {"\x01" "\x05\x00" "zz"s, 10, ""},       // before the start
      {"\x02" "a" "\x05\x00"s, 10, "a"},       // distance 5 after one byte
      {"\x00" "abcdefgh" "\x01"s, 20, "abcdefgh"},  // a flag byte at the end
      {"\x01" "\x00"s, 10, ""},                 // a reference cut off
  };
  // The lowest flag bit belongs to the first item. In the second case 0x02 means a plain byte and
  // then a reference; its bytes 0x00 0x20 give distance 0 and length 2 + 3 = 5, so one a becomes
  // six. The s suffix keeps the zero bytes inside the literals, and the split literals keep a hex
  // escape from taking in the letter after it.
  for (const auto& c : cases) {
    // Filled with 0xEE, so a byte counted in n but never written does not pass for an expected
    // one.
    std::vector<uint8_t> out(c.Cap, 0xEE);
    const std::size_t n = WinHelpLz77({reinterpret_cast<const uint8_t*>(c.In.data()), c.In.size()}, out);
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.Out) << c.In.size();
  }
}

TEST_F(WinHelpTest, TitlesBecomeKeywordsAndTopicsInTheTreesOrder) {
  const std::string ab = test::WinTitle(5, "Alpha") + test::WinTitle(9, "Beta");
  const struct {
    const char* What;
    std::vector<std::pair<int32_t, std::string>> Titles;
    std::vector<std::pair<std::string, int32_t>> Keywords;
  } cases[] = {
      {"one leaf", {{7, "Seven"}, {3, "Three"}}, {{"Seven", 7}, {"Three", 3}}},
      {"empty and negative add nothing", {{1, ""}, {-4, "Minus"}, {2, "Two"}}, {{"Two", 2}}},
      {"one title, two topics", {{10, "Same"}, {20, "Same"}}, {{"Same", 10}, {"Same", 20}}},
  };
  for (const auto& c : cases) {
    WinHelpSpec s;
    s.Titles = c.Titles;
    // The shape of the directory must not change the result: with two levels the internal files
    // are listed on three leaves below an index page.
    for (const bool two : {false, true}) {
      s.TwoLevelDirectory = two;
      Owned<TWinHelpFile> f = Open(s);
      ASSERT_TRUE(f) << c.What;
      ASSERT_TRUE(f->LoadKeywords()) << c.What;
      EXPECT_EQ(KeywordsOf(*f), c.Keywords) << c.What;
      // The cache holds one topic for each distinct pair of title and offset, so "Same" at 10 and
      // at 20 counts as two.
      EXPECT_EQ(f->TopicCache->Count, static_cast<int32_t>(std::set<std::pair<std::string, int32_t>>(
                                                               c.Keywords.begin(), c.Keywords.end()).size()));
      for (const auto& [name, id] : c.Keywords) {
        ASSERT_NE(f->FindCachedTopic(id), nullptr);
        EXPECT_EQ(f->FindCachedTopic(id)->Locator, id);
      }
      // A second call has to succeed without adding the keywords again.
      EXPECT_TRUE(f->LoadKeywords());
      EXPECT_EQ(f->Keywords.size(), c.Keywords.size()) << "loaded once";
    }
  }
  // Two levels: the index page names leaf 1 first and leaves 2 and 3 in
  // its entries; leaf 2's entries come first, then leaf 1's, then leaf 3's.
  WinHelpSpec s;
  test::WinTree t;
  t.Levels = 2;
  t.PageSize = 128;
  // On an index page the fourth member names the first child, here 1, where a leaf has its
  // predecessor. The keys 100 and 200 do not fit the offsets 1 to 4 on the leaves, so the expected
  // order cannot come from comparing keys.
  t.Pages = {{false, {Le(100, 4), Le(200, 4)}, {2, 3}, 1, 0},
             {true, {test::WinTitle(1, "Same"), test::WinTitle(2, "First leaf")}, {}, 0xFFFF, 2},
             {true, {test::WinTitle(3, "Same")}, {}, 1, 3},
             {true, {test::WinTitle(4, "Third")}, {}, 2, 0xFFFF}};
  s.TitleTree = t;
  Owned<TWinHelpFile> f = Open(s);
  ASSERT_TRUE(f && f->LoadKeywords());
  EXPECT_EQ(KeywordsOf(*f), (std::vector<std::pair<std::string, int32_t>>{
                                {"Same", 3}, {"Same", 1}, {"First leaf", 2}, {"Third", 4}}));
  // A cycle of predecessors is read once; the rest of the tree still is.
  s.TitleTree->Pages[1].Previous = 3;
  // The predecessors now form a ring, 1 to 3 to 2 to 1, so a walk back to the first leaf finds no
  // 0xFFFF to stop at.
  f = Open(s);
  ASSERT_TRUE(f && f->LoadKeywords());
  EXPECT_EQ(f->Keywords.size(), 4u);
}

TEST_F(WinHelpTest, PhraseTablesInEveryForm) {
  for (const WinPhrases form : {WinPhrases::Plain, WinPhrases::Packed, WinPhrases::Image, WinPhrases::PackedImage}) {
    WinHelpSpec s;
    s.PhraseForm = form;
    // The last phrase repeats "the file" within itself and from the phrase before it, which gives
    // the packed forms references to write.
    s.Phrases = {"help", "the file", std::string(40, 'w') + "the file, the file"};
    s.Titles = {{0, "T"}};
    Owned<TWinHelpFile> f = Open(s);
    ASSERT_TRUE(f && f->LoadKeywords()) << static_cast<int>(form);
    EXPECT_EQ(f->Phrases, s.Phrases) << static_cast<int>(form);
    // A phrase of 300 characters is kept to 255.
    s.Phrases = {"a", std::string(300, 'p')};
    // Only the two image forms use PhraseBits. They store length less one: 299 is 18 * 16 + 11, so
    // 18 one bits, a zero bit and 11 in four bits. The other two forms take the length from the
    // difference of two offsets.
    s.PhraseBits = 4;
    f = Open(s);
    ASSERT_TRUE(f && f->LoadKeywords()) << static_cast<int>(form);
    EXPECT_EQ(f->Phrases, (std::vector<std::string>{"a", std::string(255, 'p')})) << static_cast<int>(form);
  }
}

TEST_F(WinHelpTest, FilesOfAnotherKindOrDamagedContainersAreRefused) {
  WinHelpSpec s;
  s.Titles = {{0, "T"}};
  const test::WinHelpFileBytes good = test::WinHelpBytes(s);
  ASSERT_TRUE(Open(good.Bytes));
  const std::string dir = good.Bytes.substr(4, 4);
  // The two low bytes of the position are enough, because WinHelpBytes puts the directory right
  // after the 16-byte header.
  const std::size_t directory = static_cast<uint8_t>(dir[0]) + 256u * static_cast<uint8_t>(dir[1]);
  // |SYSTEM follows the directory.
  auto systemAt = [](const std::string& B) {
    // 16 bytes of file header, 9 of the directory's own header and its used size, read from 4
    // bytes into that header, lead to the next internal file; 9 more pass its header. This holds
    // only while |SYSTEM is the first file written and the directory is smaller than 64K.
    return 16 + 9 + static_cast<uint8_t>(B[16 + 4]) + 256u * static_cast<uint8_t>(B[16 + 5]) + 9;
  };
  const std::size_t sys = systemAt(good.Bytes);
  // The positions follow the layout Btree writes: directory + 9 is the tree's magic, the page size
  // stands at 4, the root at 26, the levels at 32, and the first page starts at 38 with its entry
  // count 2 bytes in. A change of layout in the kit has to be carried over here.
  const struct {
    const char* What;
    std::size_t At;
    std::string Bytes;
  } cases[] = {
      {"file magic", 0, "\x3F\x5F\x03\x01"},
      {"directory beyond the file", 4, Le(good.Bytes.size(), 4)},
      {"B-tree magic", directory + 9, "\x3C\x29"},
      {"B-tree zero field", directory + 9 + 22, "\x01\x00"},
      {"B-tree 0xFFFF field", directory + 9 + 28, "\xFE\xFF"},
      {"no levels", directory + 9 + 32, Le(0, 2)},
      {"seventeen levels", directory + 9 + 32, Le(17, 2)},
      {"page size below a page header", directory + 9 + 4, Le(7, 2)},
      {"root beyond the pages", directory + 9 + 26, Le(1, 2)},
      {"entries beyond the page", directory + 9 + 38 + 2, Le(200, 2)},
      {"|SYSTEM magic", sys, "\x6C\x04"},
  };
  // Each case overwrites bytes in a fresh copy of a file that opened above, without moving
  // anything, so a refusal can come only from that one field.
  for (const auto& c : cases) {
    std::string bytes = good.Bytes;
    bytes.replace(c.At, c.Bytes.size(), c.Bytes);
    EXPECT_FALSE(Open(bytes)) << c.What;
  }
  // A |SYSTEM record running past the file's used space.
  s.SystemRecords = {{1, "abc"}};
  std::string bytes = test::WinHelpBytes(s).Bytes;
  ASSERT_TRUE(Open(bytes));
  // The records start after the 12 bytes of |SYSTEM's fixed part, each with a 2-byte type and then
  // its size. Raising the low size byte from 3 to 4 makes the last record end one byte past the
  // used space.
  bytes[systemAt(bytes) + 12 + 2] = 4;
  EXPECT_FALSE(Open(bytes));
  // Minor 16 has no records: the same bytes are not read.
  s.Minor = 16;
  // The kit writes the record whatever the minor number is, so the same change hits the same byte.
  bytes = test::WinHelpBytes(s).Bytes;
  bytes[systemAt(bytes) + 12 + 2] = 4;
  EXPECT_TRUE(Open(bytes));
}

TEST_F(WinHelpTest, NeitherPhrasesNorTitlesLoadsNothingOnce) {
  WinHelpSpec s;
  s.NoTitles = true;
  Owned<TWinHelpFile> f = Open(s);
  ASSERT_TRUE(f);
  // A file without a title tree is no failure: loading succeeds, marks itself done and adds
  // nothing.
  EXPECT_TRUE(f->LoadKeywords());
  EXPECT_TRUE(f->KeywordsLoaded);
  EXPECT_TRUE(f->Keywords.empty());
  EXPECT_EQ(f->TopicCache->Count, 0);
}

TEST_F(WinHelpTest, BlockSizeAndCompressionFollowSystem) {
  const struct {
    bool System;
    uint16_t Minor, Flags;
    uint32_t Size;
    bool Compressed;
  } cases[] = {
      {false, 0, 0, 2048, false}, {true, 15, 4, 2048, false}, {true, 21, 0, 4096, false},
      {true, 21, 4, 4096, true},  {true, 21, 8, 2048, true},  {true, 21, 0x104, 4096, true},
  };
  for (const auto& c : cases) {
    WinHelpSpec s;
    s.System = c.System;
    s.Minor = c.Minor;
    s.Flags = c.Flags;
    // The topic lies in the second block.
    s.Titles = {{0x8000 + 5, "Second block"}};
    // Offsets count 0x8000 for each block, whatever the block size in the file. 0x8000 + 5 is
    // place 5 of block 1, inside the 12 bytes of "first", a zero byte and "second", and the whole
    // topic is shown from its title on.
    s.Blocks = {{WinTopicHeader("Nothing"), WinText("", {"No"})},
                {WinTopicHeader("Here"), WinText("\x82", {"first", "second"})}};
    Owned<TWinHelpFile> f = Open(s);
    ASSERT_TRUE(f) << c.Minor << " " << c.Flags;
    EXPECT_EQ(f->TopicBlockSize(), c.Size) << c.Minor << " " << c.Flags;
    EXPECT_EQ(f->TopicsCompressed(), c.Compressed) << c.Minor << " " << c.Flags;
    EXPECT_EQ(Markup(*f, 0x8000 + 5), Title("Here") + Nul + "firstsecond") << c.Minor << " " << c.Flags;
    // A topic in a block beyond |TOPIC fails.
    s.Titles = {{0x18000, "Third block"}};
    // 0x18000 / 0x8000 is block 3, while only blocks 0 and 1 are written.
    f = Open(s);
    EXPECT_EQ(Markup(*f, 0x18000), "<none>");
  }
}

TEST_F(WinHelpTest, ATopicIsItsTitleAndItsRecordsUpToTheNextTopic) {
  const WinRecord first = WinText("\x82\xE3"s + Le(0x40, 4), {"Hello", "Jump", "after"});
  WinHelpSpec s;
  // Only text records take up places in a block; topic headers take none. "Hello", "Jump" and
  // "after" with the zero bytes between them fill 0 to 15 and "more" fills 16 to 19, so the second
  // offset, 16 + 6 = 22, falls into "next topic" at 20 to 29. 0x40 is 64, past them all.
  s.Titles = {{0, "First"}, {static_cast<int32_t>(first.LinkData2.size()) + 6, "Second"}, {0x40, "Target"}};
  s.Blocks = {{WinTopicHeader("First"), first, WinText("\x81", {"more"}), WinTopicHeader(""),
               WinText("\x83", {"next topic"})}};
  Owned<TWinHelpFile> f = Open(s);
  ASSERT_TRUE(f);
  std::vector<TTopicLink> links;
  // The jump covers just the text its command precedes: "after" has no command of its own and
  // stands outside the 0x02 marks. The literal is split there because \x02a would be read as one
  // longer hex escape.
  EXPECT_EQ(Markup(*f, 0, &links), Title("First") + Nul + "Hello\x02Jump\x02" "after" + Nul + "more");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].FileNo, 1);
  EXPECT_EQ(links[0].TopicId, 0x40);
  // The second topic: no title lines for an empty title, nothing of the
  // first.
  EXPECT_EQ(Markup(*f, static_cast<int32_t>(first.LinkData2.size()) + 6), " next topic");
  // Its offset lies in no text record of the block.
  EXPECT_EQ(Markup(*f, 0x40), "<none>");
}

TEST_F(WinHelpTest, CommandsAndTheTextsTheyPrecede) {
  // In this command the target 0x22 comes after three other bytes and is followed by one byte and
  // two strings that end in zero bytes.
  const std::string ea = "\xEA"s + "xyz" + Le(0x22, 4) + "w" + "win" + Nul + "file" + Nul;
  // A command acts just before the text at the same place in the list. Texts left over are still
  // shown, as in "texts past the commands"; commands left over do nothing, so three 0x82 before a
  // single text give one line end.
  const struct {
    const char* What;
    std::string Commands;
    std::vector<std::string> Texts;
    std::string Markup;
    std::vector<int32_t> Links;
  } cases[] = {
      {"passed over", "\xFF\x20"s + "abcd" + "\x21" + "ab" + "\x80" + "ab" + "\xC6" + "abcd" + "\x89\x8B\x8C\x99",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, "abcdefghi", {}},
      {"paragraph ends", "\x82\x3A\x3C\x81\x83", {"a", "", "", "b", "c"}, Nul + "a" + Nul + Nul + "b c", {}},
      {"pictures", "\x86\x03"s + CLong(2) + "pq" + "\x88\x22" + CLong(1) + CShort(5) + "r" + "\x82",
       {"a", "b", "c"}, "[img]a[img]b" + Nul + "c", {}},
      {"a picture larger than the rest", "\x87\x03"s + CLong(500) + "\x82", {"a", "b"}, "[img]ab", {}},
      {"macros", "\xC8"s + Le(5, 2) + "mm" + "\xCC" + Le(3, 2) + "\x82", {"a", "b", "c"}, "ab" + Nul + "c", {}},
      {"a macro length below 3", "\xC8"s + Le(2, 2) + "\x82\x82", {"a", "b"}, "ab", {}},
      {"jumps", "\xE0"s + Le(7, 4) + "\xE7" + Le(8, 4) + ea, {"a", "b", "c", "d"}, "\x02" "a\x02\x02" "b\x02\x02" "c\x02" "d",
       {7, 8, 0x22}},
      {"jumps to 0 and below", "\xE2"s + Le(0, 4) + "\xE3" + Le(0xFFFFFFFF, 4), {"a", "b"}, "ab", {}},
      {"a jump cut off", "\xE1"s + "\x01\x02", {"a"}, "a", {}},
      {"texts past the commands", "\x82", {"a", "b"}, Nul + "ab", {}},
      {"commands past the texts", "\x82\x82\x82", {"a"}, Nul + "a", {}},
      {"markup bytes of the text", "", {"\x02x\x05\x10\x0B\x07\xFF"}, "\x06\x02x\x06\x05\x06\x10\x06\x0B\x07\xFF", {}},
  };
  // Lengths decide where the next command starts. A macro's length counts its command byte and the
  // length itself, so "mm" has 1 + 2 + 2 = 5, and a length below 3 ends the commands. The picture
  // of 500 bytes swallows the 0x82 behind it, so no line end appears between a and b.
  for (const auto& c : cases) {
    std::vector<TTopicLink> links;
    // The empty title keeps title lines out of the expected markup. The ids are compared apart
    // from the text, since a jump to 0 or below must leave neither a link nor a mark.
    EXPECT_EQ(Render({WinText(c.Commands, c.Texts)}, "", &links), c.Markup) << c.What;
    std::vector<int32_t> ids;
    for (const TTopicLink& l : links) ids.push_back(l.TopicId);
    EXPECT_EQ(ids, c.Links) << c.What;
  }
  // After the title a paragraph ends already.
  EXPECT_EQ(Render({WinText("\x3A", {"a"})}, "T"), Title("T") + "a");
  // The title's own markup bytes.
  EXPECT_EQ(Render({WinText("", {"b"})}, "a\x02"), "  a\x06\x02 \xDC" + Nul + " " + std::string(5, '\xDF') + Nul + "b");
}

TEST_F(WinHelpTest, EachParagraphFieldIsPassedOverByItsSize) {
  // After each field the command 0x82 and the text "a": a reader that
  // takes a different amount reads another command.
  const struct {
    // The fields follow the bit word in the order of the bits, lowest first. 0x0001 brings a long
    // number, 0x0002 to 0x0040 a short one each, 0x0080 nothing. 0x0200 brings a count and that
    // many numbers, where one with 0x4000 set has a second number behind it: 0x4001 takes the 2
    // along, and 3 is the second entry.
    uint16_t Bits;
    std::string Fields;
  } cases[] = {
      {0x0000, ""},
      {0x0001, CLong(3)},
      {0x0001, CLong(-100000)},
      {0x0002, CShort(1)},
      {0x0004, CShort(-300)},
      {0x0008 | 0x0010, CShort(5) + CShort(6)},
      {0x0020 | 0x0040, CShort(-1) + CShort(1000)},
      {0x0080, ""},
      {0x0100, "\x81\x81\x81"},
      {0x0200, CShort(2) + CUShort(0x4001) + CUShort(2) + CUShort(3)},
      {0x0200, CShort(0)},
      {0x0400 | 0x1000, "\x81\x81"},
      {0x0800 | 0x2000 | 0x4000, "\x81\x81\x81"},
      {0x7FFF, CLong(1) + CShort(1) + CShort(1) + CShort(1) + CShort(1) + CShort(1) + CShort(1) + "\x81\x81\x81" +
                   CShort(1) + CUShort(5) + "\x81\x81\x81\x81\x81"},
  };
  for (const auto& c : cases) {
    WinRecord r;
    // 40000 and 200 need the longer forms of their numbers, 4 and 2 bytes, where WinText's 100 and
    // 10 take 2 and 1. Both widths are thereby read somewhere in these tests.
    r.LinkData1 = CULong(40000) + CUShort(200) + "\x81\x81" + Le(9, 2) + Le(c.Bits, 2) + c.Fields + "\x82";
    r.LinkData2 = "a";
    EXPECT_EQ(Render({r}, ""), Nul + "a") << std::hex << c.Bits;
    // A table: its columns first.
    for (const uint8_t type : {0, 1, 2}) {
      WinRecord t = r;
      t.Type = 0x23;
      // Two columns with 8 bytes for them; the types 0 and 2 have two more bytes in front of
      // those, type 1 has not.
      t.LinkData1 = CULong(5) + CUShort(6) + Le(2, 1) + Le(type, 1) + (type != 1 ? Le(0x8181, 2) : "") +
                    std::string(8, '\x81') + Le(0x8181, 2) + "\x81\x81" + "\x81" + "\x81\x81" + Le(9, 2) +
                    Le(c.Bits, 2) + c.Fields + "\x82";
      // The type is converted to int because a uint8_t would be printed as a character.
      EXPECT_EQ(Render({t}, ""), Nul + "a") << std::hex << c.Bits << " table " << int{type};
    }
  }
  // A field cut off ends the commands; the texts are still shown.
  WinRecord r;
  // The count of 30 is followed by two bytes only. Each 0x82 has its low bit clear and reads as
  // the one-byte number 65, so both are used up as entries and none is left to act as a command.
  r.LinkData1 = CULong(1) + CUShort(1) + "\x81\x81" + Le(0, 2) + Le(0x0200, 2) + CShort(30) + "\x82\x82";
  r.LinkData2 = std::string("a") + Nul + "b";
  EXPECT_EQ(Render({r}, ""), "ab");
}

TEST_F(WinHelpTest, PhrasesExpandInBothForms) {
  const std::vector<std::string> phrases = {"zero", "one", "two"};
  for (const WinPhrases form : {WinPhrases::Plain, WinPhrases::Image}) {
    WinHelpSpec s;
    s.PhraseForm = form;
    s.Phrases = phrases;
    s.Titles = {{0, "T"}};
    WinRecord r = WinText("", {});
    std::string want;
    if (form == WinPhrases::Plain) {
      // Codes 1-15 and a byte: phrase code div 2, an odd code adds a
      // space; phrase 40 is not in the list.
      r.LinkData2 = "\x01\x00" "x" "\x01\x03" "\x01\x04" "\x01\x50" "\x10"s;
      // The length after expansion, not the 10 bytes stored: "zero", x, "one ", "two" and 0x10
      // make 4 + 1 + 4 + 3 + 1 = 13. In each pair the second byte is the code here: 3 is phrase 1
      // with a space, 4 is phrase 2 without, 0x50 is phrase 40.
      r.DataLen2 = 13;
      want = "zerox" "one " "two" "\x06\x10";
    } else {
      // Phrases 0 and 1, two bytes as they are, two spaces, two zero
      // bytes (which end the text), phrase 400 and phrase 127.
      r.LinkData2 = "\x00" "\x02" "\x0B" "ab" "\x17" "\x1F" "\x05\x10" "\xFE"s;
      // Even bytes name the phrase at half their value: 0x00 is 0, 0x02 is 1, 0xFE is 127. The
      // expanded length is 4 + 3 + 2 + 2 + 2 = 13 with the two zero bytes counted, though the text
      // shown stops before them.
      r.DataLen2 = 13;
      want = "zerooneab  ";
    }
    s.Blocks = {{WinTopicHeader(""), r}};
    Owned<TWinHelpFile> f = Open(s);
    ASSERT_TRUE(f);
    EXPECT_EQ(Markup(*f, 0), want) << static_cast<int>(form);
  }
}

TEST_F(WinHelpTest, TheCatalogueFindsTheTitlesAndFollowsTheJumps) {
  RegisterHelpKinds();
  WinHelpSpec a;
  a.Flags = 4;
  a.PhraseForm = WinPhrases::Packed;
  a.Phrases = {"Contents"};
  a.Titles = {{0, "Table of contents"}, {13, "Local"}};
  a.Blocks = {{WinTopicHeader("Contents"),
               WinText("\xE3"s + Le(13, 4) + "\xE3" + Le(0x77, 4) + "\xE3" + Le(0x99, 4), {"in", "other", "none"}),
               WinTopicHeader("Local"), WinText("", {"here"})}};
  WinHelpSpec b;
  b.Titles = {{0x77, "Elsewhere"}};
  b.Blocks = {{WinTopicHeader("Other file"), WinText("", {"there"})}};
  // 0x78 bytes fill the places 0 to 0x77, so the title's offset 0x77 falls on the last byte of
  // this text.
  b.Blocks[0][1].LinkData2 = std::string(0x78, 'x');
  Owned<THelpCatalog> cat(new THelpCatalog);
  ASSERT_TRUE(cat->AddFile(test::WriteWinHelp(test::WinHelpBytes(a).Bytes, "a.hlp"), ""));
  // Files are numbered from 1 in the order they are added, and the expected file numbers below
  // depend on that.
  ASSERT_TRUE(cat->AddFile(test::WriteWinHelp(test::WinHelpBytes(b).Bytes, "b.hlp"), ""));
  int32_t file = 0, topic = 0;
  ASSERT_TRUE(cat->FindKeyword("table of contents", file, topic));
  EXPECT_EQ(file, 1);
  EXPECT_EQ(topic, 0);
  // The start of a title is enough and case does not count: "else" finds "Elsewhere".
  ASSERT_TRUE(cat->FindKeyword("else", file, topic));
  EXPECT_EQ(file, 2);
  TTopicEntry* i = cat->BuildIndex();
  ASSERT_TRUE(i);
  for (const char* name : {"Table of contents", "Local", "Elsewhere"}) EXPECT_NE(i->Text.find(name), std::string::npos) << name;
  FreeTopicEntry(i);
  TTopicEntry* e = cat->GetTopic(1, 0);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Text, Title("Contents") + "\x02in\x02\x02other\x02\x02none\x02");
  ASSERT_EQ(e->Links.size(), 3u);
  std::vector<std::string> shown;
  for (const TTopicLink& l : e->Links) {
    // The offset 13 is found in the first file itself, 0x77 only in the second, and 0x99 in
    // neither, so the last jump gives null. That null also goes to FreeTopicEntry below.
    TTopicEntry* to = cat->GetTopic(l.FileNo, l.TopicId);
    shown.push_back(to ? std::to_string(to->FileNo) + ":" + to->Text : "nothing");
    FreeTopicEntry(to);
  }
  FreeTopicEntry(e);
  EXPECT_EQ(shown, (std::vector<std::string>{"1:" + Title("Local") + "here", "2:" + Title("Other file") + std::string(0x78, 'x'),
                                             "nothing"}));
  // Even the jump that leads nowhere must not have put up a box.
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace qor
