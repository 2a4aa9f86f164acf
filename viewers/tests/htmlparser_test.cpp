// The HTML parser: small pages and the display lines they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory.h"
#include "viewers/tests/htmlkit.h"

namespace qor {
namespace {

using test::LayOut;
using Lines = std::vector<std::string>;

// One page for the table-driven test. A row of kCases reaches LaysOutAsExpected as its parameter,
// goes through LayOut, and the lines that come back are compared as a whole vector. A blank line
// at the end therefore counts, which is why the rows that end by closing PRE or OL list a last "".
// Width stands last and has a default so that a row may leave it out; only Hr sets it.
struct TCase {
  const char* Name;
  const char* Html;
  Lines Text;
  int32_t Width = 77;
};

class HtmlParserCases : public ::testing::TestWithParam<TCase> {};

TEST_P(HtmlParserCases, LaysOutAsExpected) {
  const TCase& c = GetParam();
  EXPECT_EQ(LayOut(c.Html, c.Width).Text, c.Text);
}

// Tabs in PRE go to the next multiple of 8: after "abc" at column 3 come five blanks, after "a"
// seven. Width is the last usable column counted from zero, so Hr at 20 gives 21 dashes. The
// Entities row fixes what is not decoded: upper-case names and hexadecimal references stay as
// written, while a decimal code without a character here keeps its "#8212".
const TCase kCases[] = {
    {"Entities", "a&amp;b &AMP; &#65;&65; &#x41; &#8212; &copy; &bull; &amp x",
     {"a&b &AMP; AA &#x41; #8212 (C) \x04 & x"}},
    {"SevenLetters", "x &abcdefgh; y", {"x &abcdefgh; y"}},
    {"Comment", "one<!-- a > b -->two <!-- c --> three", {"onetwo three"}},
    {"XmpShowsMarkup", "<XMP><B>x</B></XMP>", {"<B>x", ""}},
    {"PreTakesMarkup", "<PRE>a\tb\n<B>c</B>\n</PRE>", {"a       b", "c", "", ""}},
    {"TabAtColumnThree", "<PRE>abc\td</PRE>", {"abc     d", ""}},
    {"LiOutsideList", "<LI>one", {"one"}},
    {"OrderedList", "<OL><LI>one<LI>two</OL>", {"    1. one", "    2. two", ""}},
    {"UnorderedList", "<UL><LI>one</UL>after", {"* one", "after"}},
    {"ByteOrderMark", "\xEF\xBB\xBFtext", {"text"}},
    {"ScriptAndStyle", "a<SCRIPT>x &amp; y</SCRIPT><STYLE>p{}&lt;</STYLE>b", {"ab"}},
    {"Paragraphs", "<P>one</P><P>two", {"one", "", "two"}},
    {"Title", "<TITLE> The  &amp; page</TITLE>body", {"body"}},
    {"Dd", "<DL><DT>term<DD>what</DL>", {"* term", "    what", ""}},
    {"Hr", "a<HR>b", {"a", std::string(21, '-'), "b"}, 20},
};

// Name becomes the suffix of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores, or GoogleTest refuses it.
INSTANTIATE_TEST_SUITE_P(Pages, HtmlParserCases, ::testing::ValuesIn(kCases),
                         [](const auto& I) { return std::string(I.param.Name); });

TEST(HtmlParser, WrapsWordsAndBreaksLongOnesHard) {
  // A word that does not fit moves to the next line whole; the blank
  // before it stays at the end of the line.
  const std::string shortWord(20, 'w');
  // At width 77 a line holds 78 characters. 70 + 1 + 20 = 91 does not fit, so the short word moves
  // down whole.
  const auto l = LayOut(std::string(70, 'a') + " " + shortWord + " x", 77);
  EXPECT_EQ(l.Text, (Lines{std::string(70, 'a') + " ", shortWord + " x"}));
  // One of more than 32 characters on the line is broken at the width.
  const auto h = LayOut("ab " + std::string(100, 'L'), 77);
  EXPECT_EQ(h.Text, (Lines{"ab " + std::string(75, 'L'), std::string(25, 'L')}));
  // Only 18 of the 33 letters would fit behind "ab ", which is under the limit of 32, so the word
  // first moves to a line of its own. There it is cut after 21, leaving 12.
  const auto w = LayOut("ab " + std::string(33, 'L'), 20);
  EXPECT_EQ(w.Text, (Lines{"ab ", std::string(21, 'L'), std::string(12, 'L')}));
}

TEST(HtmlParser, CentresAndTogglesCentring) {
  // Centring puts (20 - 2) / 2 = 9 blanks before "ab". A second opening CENTER switches centring
  // off again, so "ef" starts at the left edge.
  const auto l = LayOut("<CENTER>ab</CENTER>cd<CENTER><CENTER>ef", 20);
  EXPECT_EQ(l.Text, (Lines{"         ab", "cd", "", "ef"}));
}

TEST(HtmlParser, ColoursEmphasisAndLinks) {
  const auto l = LayOut("a<B>b</B><A HREF=\"x.html#top\">c</A>d");
  EXPECT_EQ(l.Text, (Lines{"abcd"}));
  // One attribute character per column: plain text 7, bold 9, the link F.
  EXPECT_EQ(l.Attrs, (Lines{"79F7"}));
  ASSERT_EQ(l.Links.size(), 1u);
  EXPECT_EQ(l.LinkTargets[0], "x.html#top");
  // Link columns count from 1 and EndCol is the column after the last one, so the "c" in column 3
  // gives 3 and 4.
  EXPECT_EQ(l.Links[0].StartCol, 3);
  EXPECT_EQ(l.Links[0].EndCol, 4);
}

TEST(HtmlParser, DrawsTablesAsGrids) {
  const auto l = LayOut("<TABLE><CAPTION>Cap</CAPTION><TR><TH>h1<TD>d1<TR><TD>a<TD><A HREF=t.html>b</A></TABLE>x", 20);
  // Width 20 is shared by two cells of 10 columns, each with 9 for text and one for the bar. The
  // caption runs across both, with 19 for text.
  EXPECT_EQ(l.Text, (Lines{std::string(20, '-'), "Cap                |", "h1       |d1       |",
                           "---------+---------+", "a        |b        |", std::string(20, '-'), "x"}));
  EXPECT_EQ(l.Attrs[2], "99999999977777777777");
  ASSERT_EQ(l.Links.size(), 1u);
  // Lines count from 0: rule, caption, first row, separator, then the row with the link. Its cell
  // starts behind the 10 columns of the first, at column 11.
  EXPECT_EQ(l.Links[0].StartLine, 4);
  EXPECT_EQ(l.Links[0].StartCol, 11);
  EXPECT_EQ(l.Links[0].EndCol, 12);
}

TEST(HtmlParser, WideTablesArePlainAndTheNextIsAGridAgain) {
  std::string row = "<TABLE><TR>";
  // At width 77 the 21 cells would get 3 columns each, and the table is shown plain; at 126 they
  // get 6, as in "0    |", and the grid is drawn. The second table on the narrow page shows that
  // the plain form does not carry over.
  for (int i = 0; i < 21; ++i) row += "<TD>" + std::to_string(i % 10);
  row += "</TABLE>";
  const auto narrow = LayOut(row + "<TABLE><TR><TD>a</TABLE>", 77);
  ASSERT_GE(narrow.Text.size(), 2u);
  EXPECT_EQ(narrow.Text[0], "|0|1|2|3|4|5|6|7|8|9|0|1|2|3|4|5|6|7|8|9|0");
  EXPECT_EQ(narrow.Text[1], std::string(77, '-'));
  const auto wide = LayOut(row, 126);
  ASSERT_GE(wide.Text.size(), 2u);
  EXPECT_EQ(wide.Text[0], std::string(126, '-'));
  EXPECT_EQ(wide.Text[1].substr(0, 12), "0    |1    |");
}

TEST(HtmlParser, SplitsAGridLinkPerCellLine) {
  const auto l = LayOut("<TABLE><TR><TD>x<TD><A HREF=a.html>one two three</A></TABLE>", 20);
  // Cells of 10 columns hold 9 characters: "one two" and "three".
  EXPECT_EQ(l.Text[1], "x        |one two  |");
  EXPECT_EQ(l.Text[2], "         |three    |");
  ASSERT_EQ(l.Links.size(), 2u);
  EXPECT_EQ(l.Links[0].StartLine, 1);
  EXPECT_EQ(l.Links[0].EndLine, 1);
  EXPECT_EQ(l.Links[0].StartCol, 11);
  // On the line the link goes on from, it covers the whole text width of the cell, 11 + 9 = 20,
  // blanks included. On its last line it ends with the text, 11 + 5 = 16.
  EXPECT_EQ(l.Links[0].EndCol, 20);
  EXPECT_EQ(l.Links[1].StartLine, 2);
  EXPECT_EQ(l.Links[1].StartCol, 11);
  EXPECT_EQ(l.Links[1].EndCol, 16);
}

TEST(HtmlParser, RecordsLinksAnchorsAndPlaceholders) {
  const auto l = LayOut(
      "<TITLE>T</TITLE><A NAME=\"#top\">Top</A> <CENTER><A HREF=\"b.html\">go</A></CENTER>"
      "<A HREF=x.html>over the<BR>line</A> <IMG SRC=\"p i.png\" ALT=pic><AREA HREF=m.html>"
      "<LINK REL=next HREF=n.html><FRAME SRC=f.html SCROLLING=no>",
      20);
  EXPECT_EQ(l.Title, "T");
  EXPECT_EQ(l.Text, (Lines{"Top ", "         go", "over the", "line  pic  [MAP] ", " next  [FRAME] "}));
  // The leading "#" of the anchor's name is dropped.
  EXPECT_EQ(l.AnchorNames, (std::vector<std::string>{"top"}));
  // Targets stand in page order, and the blank inside the image name is removed.
  EXPECT_EQ(l.LinkTargets, (std::vector<std::string>{"b.html", "x.html", "pi.png", "m.html", "n.html", "f.html"}));
  EXPECT_EQ(l.Links[0].StartCol, 10);
  EXPECT_EQ(l.Links[0].EndCol, 12);
  EXPECT_EQ(l.Links[1].StartLine, 2);
  EXPECT_EQ(l.Links[1].EndLine, 3);
  EXPECT_EQ(l.Links[1].EndCol, 5);
  EXPECT_EQ(l.Links[5].Kind, 1);
}

// Pages built to hurt: every load ends (LayOut asks for a bounded number
// of lines) and shows text.
TEST(HtmlParserHostile, EndsOnDamagedAndNestedPages) {
  std::string nested;
  for (int i = 0; i < 100; ++i) nested += "<UL>";
  nested += "<LI>deep " + std::string(40, 'w') + " text";
  const auto ul = LayOut(nested, 77, true, 5000);
  // Staying below the cap proves that the parser reached the end by itself and was not merely cut
  // off by LayOut.
  ASSERT_LT(ul.Calls, 5000);
  bool shown = false;
  for (const std::string& t : ul.Text) shown = shown || t.find("deep") != std::string::npos;
  EXPECT_TRUE(shown);
  for (const std::string& t : ul.Text) EXPECT_LE(t.size(), 127u);

  // A tag of a megabyte that never closes is swallowed to the end of the input without giving
  // text.
  const auto tag = LayOut("before<A HREF=" + std::string(1 << 20, 'x'), 77, true, 100);
  EXPECT_LT(tag.Calls, 100);
  EXPECT_EQ(tag.Text, (Lines{"before"}));
  const auto comment = LayOut("before<!-- " + std::string(100000, '-') + ">", 77, true, 100);
  EXPECT_EQ(comment.Text, (Lines{"before"}));

  // A table never closed is shown as plain text.
  const auto open = LayOut("<TABLE><TR><TD>one<TD>two", 77, true, 100);
  EXPECT_EQ(open.Text, (Lines{"|one|two"}));

  std::string tables;
  for (int i = 0; i < 10000; ++i) tables += "<TABLE><TR><TD>";
  tables += "core";
  for (int i = 0; i < 10000; ++i) tables += "</TABLE>";
  const auto deep = LayOut(tables, 77, true, 100000);
  EXPECT_LT(deep.Calls, 100000);

  // A cell before the first TR has no row to go to, and its text is dropped.
  const auto orphan = LayOut("<TABLE><TD>lost<TR><TD>kept</TABLE>", 20, true, 100);
  EXPECT_EQ(orphan.Text, (Lines{std::string(20, '-'), "kept               |", std::string(20, '-'), ""}));
}

TEST(HtmlParserHostile, AGridWithoutMemoryIsShownPlain) {
  std::string page = "<A HREF=before.html>b</A><TABLE>";
  for (int r = 0; r < 200; ++r) page += "<TR><TD><A HREF=in.html>cell</A><TD>" + std::to_string(r);
  page += "</TABLE>end";
  const std::string name = test::HtmlFixture(page);
  // The parser keeps a pointer to xlat, so xlat is declared first and outlives it.
  Local<TXlatTable> xlat;
  Owned<THtmlParser> p(new THtmlParser(&xlat, true, 77));
  ASSERT_TRUE(p->Open(name));
  std::vector<std::string> text;
  int32_t calls = 0;
  // The line is taken before the status is tested, since the call that reaches the end of the
  // input can still give the last line.
  do {
    const String line = p->HtmlParse();
    // The budget runs out once the grid has begun.
    if (p->TableState == 2 && MemoryBudget() < 0) SetMemoryBudget(MemoryInUse() + 8192);
    std::string t;
    // A line holds pairs of character and attribute; the step of 2 takes the characters.
    for (std::size_t i = 0; i < line.size(); i += 2) t.push_back(line[i]);
    if (p->LineProduced) text.push_back(t);
  } while (p->InputStatus() == 0 && ++calls < 10000);
  // The budget is global. It is lifted before the first ASSERT, which could leave the test early
  // and pass the limit on to later tests.
  SetMemoryBudget(-1);
  ASSERT_GE(text.size(), 4u);
  // The rule already given out stays; the rows follow from the first one in plain form, so none is
  // lost.
  EXPECT_EQ(text[1], std::string(76, '-'));
  EXPECT_EQ(text[2], "");
  EXPECT_EQ(text[3], "|cell|0");
  EXPECT_EQ(text.back(), "|cell|199end");
  // The links of the grid went with it; those of the plain lines count.
  ASSERT_GE(p->Links->Count, 1);
  EXPECT_EQ(p->Links->LinkAt(0)->StartLine, 0);
  for (int32_t i = 1; i < p->Links->Count; ++i) EXPECT_GE(p->Links->LinkAt(i)->StartLine, 2);
}

}  // namespace
}  // namespace qor
