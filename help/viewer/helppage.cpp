/*
 * Wraps a help entry's marked text into lines for a given width and converts between text
 * positions and columns. SetWidth lays the text out through TLayout, which fills Lines, LineStarts
 * and LineLeads in step, one entry per line, together with Links and Spans. TextPosAt and ColumnOf
 * later walk the same text from a line's start and lead, so StepAt has to agree with TLayout on
 * the width and length of the marks.
 */
#include "help/viewer/helppage.h"

#include <algorithm>

namespace qor {

namespace {

enum class TAlign : uint8_t { Left, Centre, Right };
// What the next byte is after a colour or literal mark; such a byte is taken as it is, even when
// its value is that of a mark.
enum class TEscape : uint8_t { None, Colour, Literal };

// The width a byte of the markup takes on a line, and how many bytes it
// spans in the text (a literal or a colour byte takes the next one along).
struct TStep {
  int32_t Columns;
  int32_t Bytes;
};
TStep StepAt(std::string_view Text, std::size_t P) {
  switch (static_cast<uint8_t>(Text[P])) {
    case kMarkLiteral:
      return {1, 2};
    case kMarkColour:
    case kMarkColourOnBack:
      return {0, 2};
    case kMarkIgnored:
    case kMarkLink:
    case kMarkHangingIndent:
    case kMarkHighlight:
    case kMarkCentre:
    case kMarkRight:
    case kMarkIgnoredToo:
    case kMarkColourEnd:
    case kMarkNoWrap:
      return {0, 1};
    default:
      return {1, 1};
  }
}

// One run of the layout over the entry's text.
class TLayout {
 public:
  TLayout(THelpPage& Page, std::string_view Text) : P_(Page), Text_(Text), M_(Page.Margin) {
    X_ = M_;
    Lead_ = M_;
  }

  void Run() {
    for (I_ = 0; I_ < Text_.size(); ++I_) {
      const auto b = static_cast<uint8_t>(Text_[I_]);
      if (Escape_ == TEscape::Colour) {
        Colour_ = b;
        Escape_ = TEscape::None;
      } else if (Escape_ == TEscape::Literal) {
        // The word starts at the literal mark, one byte back, so that a line beginning here lets
        // StepAt read mark and byte as a pair.
        AppendToWord(static_cast<char>(b), static_cast<int32_t>(I_) - 1);
        Escape_ = TEscape::None;
      } else {
        Handle(b);
      }
      X_ = M_ + static_cast<int32_t>(Line_.size() + Word_.size());
    }
    if (!Line_.empty() || !Word_.empty()) {
      AddPendingWord();
      Emit(static_cast<int32_t>(Text_.size()));
    }
  }

 private:
  int32_t At() const { return static_cast<int32_t>(I_); }

  void Handle(uint8_t B) {
    switch (B) {
      case kMarkParagraphEnd:
        if (InLink_) {
          AppendToWord(' ', At());
          break;
        }
        // The paragraph's last word still takes its hanging indent when it
        // wraps; the next paragraph begins without one.
        AddPendingWord();
        Hanging_ = 0;
        Emit(At() + 1);
        Indent_ = 0;
        Lead_ = M_;
        Align_ = TAlign::Left;
        break;
      case kMarkIgnored:
      case kMarkIgnoredToo:
        break;
      case kMarkLink:
        if (!InLink_) {
          LinkStart_ = {X_, Y_};
          InLink_ = true;
          break;
        }
        // The pending word goes in before the end is taken: it may wrap and change X_ and Y_, and
        // Emit then moves LinkStart_ to the new line. The end column is inclusive, so three
        // characters from column 1 end at 3.
        AddPendingWord();
        if (!P_.Entry->Links.empty()) {
          if (LinkNo_ < P_.Entry->Links.size()) {
            const TTopicLink& t = P_.Entry->Links[LinkNo_];
            P_.Links.push_back({LinkStart_, {X_ - 1, Y_}, t.FileNo, t.TopicId});
          }
          ++LinkNo_;
        }
        InLink_ = false;
        break;
      case kMarkHangingIndent:
        // The width so far becomes the indent of the paragraph's later lines: after "1. " at the
        // line's start it is 3.
        Hanging_ = static_cast<int32_t>(Line_.size() + Word_.size());
        break;
      case kMarkHighlight:
        if (!InHighlight_) {
          HighlightStart_ = {X_, Y_};
        } else {
          AddPendingWord();
          P_.Spans.push_back({0x01, HighlightStart_, {X_ - 1, Y_}, 0xF0});
        }
        InHighlight_ = !InHighlight_;
        break;
      case kMarkLiteral:
        Escape_ = TEscape::Literal;
        break;
      case kMarkCentre:
        Align_ = TAlign::Centre;
        break;
      case kMarkRight:
        Align_ = TAlign::Right;
        break;
      case kMarkColour:
      case kMarkColourOnBack:
        if (InColour_) CloseColour();
        Escape_ = TEscape::Colour;
        Mask_ = B == kMarkColour ? 0x00 : 0xF0;
        ColourStart_ = {X_, Y_};
        InColour_ = true;
        break;
      case kMarkColourEnd:
        if (InColour_) CloseColour();
        break;
      case kMarkNoWrap:
        NoWrap_ = !NoWrap_;
        break;
      case kMarkSpace:
        // A blank in a link joins the word, so the link text wraps as one piece unless a mark
        // inside it flushes the word.
        if (InLink_) {
          AppendToWord(' ', At());
        } else {
          String v = Word_;
          v += ' ';
          AddWord(v, Word_.empty() ? At() : WordStart_);
          Word_.clear();
        }
        break;
      default:
        AppendToWord(static_cast<char>(B), At());
        break;
    }
  }

  void AppendToWord(char C, int32_t Pos) {
    if (Word_.empty()) WordStart_ = Pos;
    Word_ += C;
  }

  void AddPendingWord() {
    if (Word_.empty()) return;
    AddWord(Word_, WordStart_);
    Word_.clear();
    X_ = M_ + static_cast<int32_t>(Line_.size());
  }

  void CloseColour() {
    AddPendingWord();
    P_.Spans.push_back({Colour_, ColourStart_, {X_ - 1, Y_}, Mask_});
    InColour_ = false;
    Colour_ = 0;
  }

  // V goes onto the line, the line emitted first when V does not fit; a
  // line that begins with a blank, and a line while no-wrap is on, never
  // wraps.
  void AddWord(const String& V, int32_t VStart) {
    // Trailing blanks do not count for the fit, so a word may end flush with the limit and its
    // blank hang over.
    std::string_view t = V.view();
    while (!t.empty() && (t.back() == ' ' || static_cast<uint8_t>(t.back()) == kMarkHardSpace)) t.remove_suffix(1);
    const bool blankFirst = Line_.empty() ? (!V.empty() && V[0] == ' ') : Line_[0] == ' ';
    // With width 20 and margin 1, a line of 12 takes a word of 6 (1 + 12 + 6 + 1 = 20) but wraps
    // before one of 7. An empty line takes a word of any length, which may then overrun the width.
    if (!blankFirst && !Line_.empty() && !NoWrap_ &&
        M_ + static_cast<int32_t>(Line_.size() + t.size()) + M_ > P_.Width)
      Emit(VStart);
    Line_ += V.view();
    X_ = M_ + static_cast<int32_t>(Line_.size());
  }

  // The line goes to the page; the next one begins at text position
  // NextStart with the hanging indent.
  void Emit(int32_t NextStart) {
    String l(std::string(static_cast<std::size_t>(std::clamp(M_, 0, 255)), ' '));
    l += Line_.view();
    if (!NoWrap_) {
      for (char& c : l)
        if (static_cast<uint8_t>(c) == kMarkHardSpace) c = ' ';
      while (!l.empty() && l.back() == ' ') l.Len--;
    }
    // len already holds the left margin. At width 40 and margin 1, ten characters give len 11, so
    // centring shifts by (40 - 11 - 2) / 2 = 13 and right alignment by 27.
    int32_t shift = 0;
    const auto len = static_cast<int32_t>(l.size());
    if (len > 0 && Align_ != TAlign::Left && len + 2 * M_ < P_.Width)
      shift = Align_ == TAlign::Centre ? (P_.Width - len - 2 * M_) / 2 : P_.Width - len - 2 * M_;
    if (shift > 0) {
      String s(std::string(static_cast<std::size_t>(std::min(shift, 255)), ' '));
      s += l.view();
      l = s;
      for (std::size_t k = FirstLinkOfLine_; k < P_.Links.size(); ++k) {
        P_.Links[k].Start.X += shift;
        P_.Links[k].End.X += shift;
      }
    }
    if (l.empty()) l = " ";
    P_.Lines.push_back(l.str());
    P_.LineStarts.push_back(LineStart_);
    // The lead is the column of the line's first text byte; margin, indent and shift have no bytes
    // in the text, so the column walks must start from it.
    P_.LineLeads.push_back(Lead_ + std::max(shift, 0));
    Indent_ = Hanging_;
    X_ = M_ + Indent_;
    Lead_ = X_;
    // Hard spaces instead of plain ones, because a line that begins with a plain blank would never
    // wrap.
    Line_.assign(static_cast<std::size_t>(Indent_), static_cast<char>(kMarkHardSpace));
    ++Y_;
    if (InLink_) LinkStart_ = {X_, Y_};
    FirstLinkOfLine_ = P_.Links.size();
    LineStart_ = NextStart;
  }

  THelpPage& P_;
  const std::string_view Text_;
  const int32_t M_;
  std::size_t I_ = 0;
  String Word_, Line_;
  int32_t WordStart_ = 0;
  bool InLink_ = false, InHighlight_ = false, InColour_ = false, NoWrap_ = false;
  // X_ counts the margin, the line and the pending word; Y_ is the 0-based index of the line being
  // built.
  int32_t X_ = 0, Y_ = 0;
  int32_t Indent_ = 0, Hanging_ = 0;
  TAlign Align_ = TAlign::Left;
  std::size_t LinkNo_ = 0;
  std::size_t FirstLinkOfLine_ = 0;
  int32_t LineStart_ = 0;
  int32_t Lead_ = 0;
  TPoint LinkStart_, HighlightStart_, ColourStart_;
  uint8_t Colour_ = 0, Mask_ = 0;
  TEscape Escape_ = TEscape::None;
};

}  // namespace

THelpPage::THelpPage(TTopicEntry* AEntry) : Entry(AEntry) {}

void THelpPage::Done(bool Free) {
  FreeTopicEntry(Entry);
  Entry = nullptr;
  Lines.clear();
  LineStarts.clear();
  LineLeads.clear();
  Links.clear();
  Spans.clear();
  TBaseObject::Done(Free);
}

void THelpPage::SetWidth(int32_t AWidth, int32_t AMargin) {
  if (AWidth == Width) return;
  Width = AWidth;
  Margin = AMargin;
  Layout();
}

std::string THelpPage::GetLine(int32_t Index) const {
  return Index >= 0 && Index < LineCount() ? Lines[static_cast<std::size_t>(Index)] : std::string();
}

void THelpPage::Layout() {
  Lines.clear();
  LineStarts.clear();
  LineLeads.clear();
  Links.clear();
  Spans.clear();
  if (!Entry) return;
  TLayout(*this, Entry->Text).Run();
}

// Steps over the markup until the column is reached: with start 20 and lead 1, column 4 of plain
// text is position 23. A column left of the lead gives the line's start.
int32_t THelpPage::TextPosAt(int32_t Line, int32_t Column) const {
  if (Line < 0 || Line >= LineCount() || !Entry) return 0;
  const std::string_view t = Entry->Text;
  const auto l = static_cast<std::size_t>(Line);
  // A column beyond the line's text stands for the byte before the next
  // line's (the blank it wrapped at, or the paragraph's end).
  const int32_t end = l + 1 < LineStarts.size() ? std::max(LineStarts[l], LineStarts[l + 1] - 1)
                                                 : static_cast<int32_t>(t.size());
  int32_t p = LineStarts[l], c = LineLeads[l];
  while (c < Column && p < end) {
    const TStep s = StepAt(t, static_cast<std::size_t>(p));
    c += s.Columns;
    p += s.Bytes;
  }
  return std::min(p, end);
}

// The reverse walk: with start 20 and lead 1, position 23 of plain text is column 4. The loop does
// not stop at the line's end, so TextPos should lie on Line, as LineOfTextPos finds it.
int32_t THelpPage::ColumnOf(int32_t Line, int32_t TextPos) const {
  if (Line < 0 || Line >= LineCount() || !Entry) return 0;
  const std::string_view t = Entry->Text;
  const auto l = static_cast<std::size_t>(Line);
  int32_t p = LineStarts[l], c = LineLeads[l];
  while (p < TextPos && p < static_cast<int32_t>(t.size())) {
    const TStep s = StepAt(t, static_cast<std::size_t>(p));
    c += s.Columns;
    p += s.Bytes;
  }
  return c;
}

int32_t THelpPage::LineOfTextPos(int32_t TextPos) const {
  const auto it = std::upper_bound(LineStarts.begin(), LineStarts.end(), TextPos);
  return it == LineStarts.begin() ? 0 : static_cast<int32_t>(it - LineStarts.begin()) - 1;
}

}  // namespace qor
