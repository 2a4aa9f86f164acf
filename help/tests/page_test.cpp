// The help page: the topic markup laid out into lines, links and spans at
// a width, and the text positions the lines start at.
#include "help/viewer/helppage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/kinds/topics.h"

namespace qor {
namespace {

// A page of Text with Links link targets, laid out at Width with margin 1.
Owned<THelpPage> Page(std::string_view Text, int32_t Width, int32_t Links = 0) {
  TTopicEntry* e = NewTopicEntry(1, 1, 0, "");
  // Without text and links SetTopicText is not called, so the entry keeps HasText false and the
  // page is laid out from a topic that was never rendered.
  if (!Text.empty() || Links > 0) {
    const std::string_view chunks[] = {Text};
    SetTopicText(*e, chunks);
  }
  for (int32_t i = 0; i < Links; ++i) AddTopicLink(*e, 1, 100 + i);
  Owned<THelpPage> p(new THelpPage(e));
  p->SetWidth(Width, 1);
  return p;
}

// Columns and rows count from 0, the margin included, and both ends lie inside the link: "bb cc"
// behind a margin of 1 runs from column 1 to 5.
struct Rect {
  int32_t AX, AY, BX, BY;
  friend bool operator==(const Rect&, const Rect&) = default;
};
std::vector<Rect> LinkRects(const THelpPage& P) {
  std::vector<Rect> r;
  for (const THelpPageLink& l : P.Links) r.push_back({l.Start.X, l.Start.Y, l.End.X, l.End.Y});
  return r;
}

// A wrapped line has to stay shorter than the width: " aaaa bb cc" is 11 columns, so at width 11
// the link goes to the next line, and it goes whole although "bb" alone would fit. A single word
// too long for the width is not broken, as widths 1 and 2 show.
TEST(HelpPage, TheMarkupLaysOutAsItsEdgeCasesAsk) {
  using namespace std::string_literals;
  // The text is 1 + 20 + 1 + 300 = 322 bytes. With the margin's blank in front, 254 of them fill
  // the line of 255.
  const std::string longWords = " " + std::string(20, 'w') + " " + std::string(300, 'v');
  const struct {
    const char* Name;
    // The s suffix keeps the zero bytes that end paragraphs; a plain literal turned into a string
    // would stop at the first.
    std::string Text;
    // Links is how many targets Page adds. Marker pairs take the targets in order, so with one
    // target the second pair shows its text but makes no link.
    int32_t Width, Links;
    std::vector<std::string> Lines;
    std::vector<Rect> LinkRects;
  } cases[] = {
      {"width 10, margin 1: two words, then the third", "abc def ghi\0"s, 10, 0, {" abc def", " ghi"}, {}},
      {"a paragraph that begins with a blank never wraps, cut at 255", longWords + "\0"s, 10, 0,
       {" " + longWords.substr(0, 254)}, {}},
      {"two paragraph ends: an empty line of one blank", "abc\0\0def\0"s, 10, 0, {" abc", " ", " def"}, {}},
      {"a hard space keeps two words together and shows as a blank", "abc\xFF" "def ghi\0"s, 8, 0,
       {" abc def", " ghi"}, {}},
      {"while no-wrap is on the hard space stays", "\x10" "abc\xFF" "def ghi jkl\0"s, 8, 0,
       {" abc\xFF" "def ghi jkl"}, {}},
      {"link markers beyond the targets make no link", "\x02" "a\x02 \x02" "b\x02\0"s, 20, 1, {" a b"},
       {{1, 0, 1, 0}}},
      {"link markers without targets make no links", "\x02" "a\x02 \x02" "b\x02\0"s, 20, 0, {" a b"}, {}},
      {"no text, no lines", "", 20, 0, {}, {}},
      {"a link moves to the next line whole", "aaaa \x02" "bb cc\x02\0"s, 11, 1, {" aaaa", " bb cc"},
       {{1, 1, 5, 1}}},
      {"centred: the line's links move with it", "\x0A\x02" "ab\x02\0"s, 20, 1, {std::string(8, ' ') + "ab"},
       {{8, 0, 9, 0}}},
      {"right-aligned", "\x0B\x02" "ab\x02\0"s, 20, 1, {std::string(16, ' ') + "ab"}, {{16, 0, 17, 0}}},
      {"a hanging indent holds to the paragraph's end", "ab\x03" "cd ef gh\0ij\0"s, 7, 0,
       {" abcd", "   ef", "   gh", " ij"}, {}},
      {"width 1 lays out a word a line", "abc def\0"s, 1, 0, {" abc", " def"}, {}},
      {"width 2 too", "ab c\0"s, 2, 0, {" ab", " c"}, {}},
      {"a literal byte is a character", "a\x06\x02" "b\0"s, 20, 0, {" a\x02" "b"}, {}},
      {"ignored bytes and a text without a paragraph end", "a\x01" "b\x0C" "c"s, 20, 0, {" abc"}, {}},
  };
  for (const auto& c : cases) {
    Owned<THelpPage> p = Page(c.Text, c.Width, c.Links);
    EXPECT_EQ(p->Lines, c.Lines) << c.Name;
    EXPECT_EQ(LinkRects(*p), c.LinkRects) << c.Name;
    EXPECT_EQ(p->LineStarts.size(), p->Lines.size()) << c.Name;
  }
}

// Control bytes and the colour byte after 0D or 0E take no column: in " a bold red blue end" the
// words start at columns 3, 8 and 12. Byte 05 both starts and ends a highlight, while 0F ends a
// colour.
TEST(HelpPage, HighlightsAndColoursBecomeSpans) {
  using namespace std::string_literals;
  Owned<THelpPage> p = Page("a \x05" "bold\x05 \x0D\x1E" "red\x0F \x0E\x20" "blue\x0F end\0"s, 40);
  EXPECT_EQ(p->Lines, (std::vector<std::string>{" a bold red blue end"}));
  ASSERT_EQ(p->SpanCount(), 3);
  const struct {
    uint8_t Colour, Mask;
    Rect At;
  } want[] = {{0x01, 0xF0, {3, 0, 6, 0}}, {0x1E, 0x00, {8, 0, 10, 0}}, {0x20, 0xF0, {12, 0, 15, 0}}};
  for (int i = 0; i < 3; ++i) {
    const THelpPageSpan& s = p->Spans[static_cast<std::size_t>(i)];
    EXPECT_EQ(s.Colour, want[i].Colour) << i;
    EXPECT_EQ(s.Mask, want[i].Mask) << i;
    EXPECT_EQ((Rect{s.Start.X, s.Start.Y, s.End.X, s.End.Y}), want[i].At) << i;
  }
  // A centred line's spans keep their columns.
  Owned<THelpPage> c = Page("\x0A\x05" "ab\x05\0"s, 20);
  // The letters themselves move to column 8, as the centred case above shows, and a link there
  // moves with them; the span keeps column 1, where the text stood before centring.
  EXPECT_EQ(c->Spans[0].Start.X, 1);
}

TEST(HelpPage, OnlyANewWidthLaysItOutAgain) {
  Owned<THelpPage> p = Page(std::string("aaaa bbbb cccc\0", 15), 10);
  EXPECT_EQ(p->Lines, (std::vector<std::string>{" aaaa", " bbbb", " cccc"}));
  // The positions count bytes of the markup from 0. The blanks at 4 and 9, where the lines break,
  // belong to no line's start.
  EXPECT_EQ(p->LineStarts, (std::vector<int32_t>{0, 5, 10}));
  // With the width unchanged SetWidth takes no notice of the new margin, so a margin counts when
  // it comes with another width.
  p->SetWidth(10, 3);
  EXPECT_EQ(p->Margin, 1);
  EXPECT_EQ(p->GetLine(0), " aaaa");
  p->SetWidth(20, 1);
  EXPECT_EQ(p->Lines, (std::vector<std::string>{" aaaa bbbb cccc"}));
  EXPECT_EQ(p->GetLine(1), "");
  EXPECT_EQ(p->GetLine(-1), "");
}

// The text mixes a link, a highlight, a colour, a paragraph with leading blanks and a hanging
// indent, as hidden bytes and added blanks are what make columns and text positions drift apart.
// Two columns that shared a position could not both map back.
TEST(HelpPage, EveryColumnMapsToTheTextAndBackAtEveryWidth) {
  using namespace std::string_literals;
  const std::string text = "A \x02link text\x02 in a \x05wrapped\x05 paragraph, \x0D\x1E" "coloured\x0F and"
                           " long.\0  Kept line\0\x03" "hanging indent paragraph\0"s;
  for (int32_t width = 8; width <= 40; width += 4) {
    Owned<THelpPage> p = Page(text, width, 1);
    for (int32_t l = 0; l < p->LineCount(); ++l) {
      const auto len = static_cast<int32_t>(p->GetLine(l).size());
      // Starts behind the line's lead, the blanks put in by the layout, which have no text
      // position of their own to come back from.
      for (int32_t c = p->LineLeads[static_cast<std::size_t>(l)]; c < len; ++c) {
        const int32_t at = p->TextPosAt(l, c);
        EXPECT_EQ(p->LineOfTextPos(at), l) << width << " " << l << " " << c;
        EXPECT_EQ(p->ColumnOf(l, at), c) << width << " " << l << " " << c;
      }
    }
  }
}

}  // namespace
}  // namespace qor
