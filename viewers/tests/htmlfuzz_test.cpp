// The parser against damaged pages: a page with every kind of tag cut at
// every length, with random bytes changed, and random markup. Every load
// must end within a bounded number of lines, with no line longer than a
// display line.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "viewers/tests/htmlkit.h"

namespace qor {
namespace {

// One page with traps for the parser: a byte order mark in front, a '<' inside the script, a '>'
// inside the comment, list items left open and a table within a table.
constexpr const char* kEveryTag =
    "\xEF\xBB\xBF<TITLE>All &amp; every</TITLE><STYLE>p{x:1}</STYLE><SCRIPT>a<b</SCRIPT>"
    "<H1>Head</H1><P>Text <B>bold</B> <EM>em</EM> <I>i</I> <TT>tt</TT> <SAMP>s</SAMP> &lt;&gt;&quot;&#65;&copy;"
    "<BR><CENTER>mid <A HREF=\"a.html#x\">link</A></CENTER><A NAME=\"x\">anchor</A><HR>"
    "<UL><LI>one<OL><LI>two<LI>three</OL><DIR><LI>d</DIR><MENU><LI>m</MENU></UL><DL><DT>t<DD>dd</DL><HL>h</HL>"
    "<PRE>pre\tx\n<B>y</B></PRE><XMP><B>xmp</B></XMP><LISTING>l<i>x</LISTING><DIV>div</DIV>"
    "<IMG SRC=i.png ALT=\"an image\"><AREA HREF=m.html><LINK REL=next HREF=n.html><FRAME SRC=f.html SCROLLING=NO>"
    "<TABLE><CAPTION>cap</CAPTION><TR><TH>h<TD><A HREF=c.html>cell link over lines</A><TR><TD>a<TD>b"
    "<TABLE><TR><TD>inner</TABLE></TABLE><!-- comment > here --><LH>lh</LH>end";

// LayOut stops once it has asked for more than 20000 lines, so a parser that does not end shows up
// as a count of 20001. A link may start at most one line after its end line. The asserts leave
// only this function; the caller goes on with its next page.
void ExpectEnds(const std::string& Html, int32_t Width) {
  const auto l = test::LayOut(Html, Width, true, 20000);
  ASSERT_LT(l.Calls, 20000) << Html;
  for (const std::string& t : l.Text) ASSERT_LE(t.size(), 127u);
  for (const THtmlLink& k : l.Links) ASSERT_LE(k.StartLine, k.EndLine + 1);
}

TEST(HtmlParserFuzz, CutAtEveryLength) {
  const std::string page = kEveryTag;
  // The last round is the whole page. Odd lengths are laid out at width 77, even ones at 40.
  for (std::size_t n = 0; n <= page.size(); ++n) ExpectEnds(page.substr(0, n), n % 2 ? 77 : 40);
}

TEST(HtmlParserFuzz, RandomFlipsAndRandomMarkup) {
  // The seed is fixed, so a failing page comes back on every run. Both loops draw from this one
  // generator: changing the rounds or draws of the first changes every page of the second.
  std::mt19937 rng(20261228);
  const std::string page = kEveryTag;
  for (int k = 0; k < 200; ++k) {
    std::string p = page;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int f = 0; f < flips; ++f) p[rng() % p.size()] = static_cast<char>(rng() % 256);
    ExpectEnds(p, k % 3 ? 77 : 126);
  }
  static const char* kPieces[] = {"<",    ">",     "&",     ";",      "</",   "<!--", "-->",   "<TABLE>", "</TABLE>",
                                  "<TR>", "<TD>",  "<TH>",  "<UL>",   "<LI>", "<OL>", "</OL>", "<PRE>",   "</PRE>",
                                  "\t",   "\n",    " ",     "word",   "&amp", "&#",   "<A HREF=x>", "</A>", "<A NAME=n>",
                                  "<IMG>", "<HR>", "<CENTER>", "<XMP>", "</XMP>", "<CAPTION>", "\"", "=",
                                  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
  for (int k = 0; k < 120; ++k) {
    std::string p;
    const int n = 1 + static_cast<int>(rng() % 120);
    // The pieces are joined with nothing between them, so "&#" may run into "word" and tags may
    // open or close in any order.
    for (int i = 0; i < n; ++i) p += kPieces[rng() % std::size(kPieces)];
    // Widths run from 20 to 126, so the long piece of x is often wider than the line.
    ExpectEnds(p, 20 + static_cast<int32_t>(rng() % 107));
  }
}

}  // namespace
}  // namespace qor
