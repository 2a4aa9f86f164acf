#include "highlight/colouring.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "core/strings.h"

namespace qor {
namespace {

// How far beyond the last shown column a comment or a string is followed
// before it is taken to run on to the end of the line; a longer token of
// another kind there makes the token be measured exactly.
constexpr int32_t kScanMargin = 256;

// The word separators as a table, one byte per character.
constexpr std::array<uint8_t, 256> kSeparators = [] {
  std::array<uint8_t, 256> a{};
  for (int c = 0; c < 256; ++c)
    a[static_cast<std::size_t>(c)] = kDelimiterChars.Has(static_cast<uint8_t>(c)) ? 1 : 0;
  return a;
}();
bool IsSeparator(uint8_t C) { return kSeparators[C] != 0; }

bool IsDigit(uint8_t C) { return C >= '0' && C <= '9'; }
bool IsHexDigit(uint8_t C) { return IsDigit(C) || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }
bool IsOctDigit(uint8_t C) { return C >= '0' && C <= '7'; }
bool IsBinDigit(uint8_t C) { return C == '0' || C == '1'; }
bool IsLetterOrDigit(uint8_t C) { return IsDigit(C) || ((C | 0x20) >= 'a' && (C | 0x20) <= 'z'); }

struct TToken {
  int32_t Len = 1;
  uint8_t Attr = 0;
  bool Uncertain = false;  // a cut scan may have decided it: measure again without the limit
};

class TColourer {
 public:
  TColourer(THighlightRec& R, int32_t Line, const char* T, int32_t Len, bool Fold)
      : R_(R), Line_(Line), T_(T), Len_(Len), Fold_(Fold), Literal_(!(R.CharKinds[0] & kCkWorkedOut)) {}

  uint8_t Normal() const { return R_.Colors[hcNormal]; }
  // A keyword's or rule's colour as a cell attribute.
  uint8_t Colour(uint8_t Attr, int32_t Mode) const {
    if (Mode > 0) return R_.Colors[Attr < kHighlightColours ? Attr : uint8_t{hcNormal}];
    if (Mode == 0) return Attr;
    return static_cast<uint8_t>((Normal() & 0xF0) | (Attr & 0x0F));
  }

  // Quiet: the tracker is known to put no comment and no string around Pos.
  TToken At(int32_t Pos, int32_t Limit, bool Quiet = false) {
    TToken t;
    const uint32_t gf = R_.GeneralFlags;
    const bool delim = Delim(Pos);
    const uint8_t kinds = R_.CharKinds[Ch(Pos)];
    t.Attr = delim && !(gf & kHgPlainDelimiters) ? R_.Colors[hcSymbol] : Normal();
    bool cutComment = false, cutString = false;
    const int32_t comment = CommentLen(Pos, Limit, cutComment, kinds & kCkComment, Quiet);
    if (comment >= t.Len) Take(t, comment, R_.Colors[hcComment]);
    const int32_t string =
        (gf & kHgNoStrings) ? 0 : StringLen(Pos, Limit, cutString, kinds & kCkString, Quiet);
    if (string >= t.Len) Take(t, string, R_.Colors[hcString]);
    uint8_t attr = 0;
    int32_t mode = 0, rule = 0, number = 0, keyword = 0, colourName = 0;
    if (R_.Rules) {
      rule = R_.Rules->MatchRule(std::string_view(T_, static_cast<std::size_t>(Len_)), Len_, Pos, attr, mode);
      if (rule >= t.Len) Take(t, rule, Colour(attr, mode));
    }
    if (Pos == 0 || Delim(Pos - 1)) {
      TToken t2 = t;
      if ((kinds & kCkNumber) && !(gf & kHgNoNumbers)) {
        number = NumberLen(Pos);
        if (number >= t2.Len) Take(t2, number, R_.Colors[hcNumber]);
      }
      if (R_.Keywords && (kinds & kCkKeyword)) {
        keyword = R_.Keywords->MatchKeyword(T_ + Pos, Len_ - Pos, 0, attr, mode);
        if (keyword >= t2.Len) Take(t2, keyword, Colour(attr, mode));
      }
      if (R_.ColorKeywords && (kinds & kCkColourName)) {
        colourName = R_.ColorKeywords->MatchKeyword(T_ + Pos, Len_ - Pos, 0, attr, mode);
        if (colourName >= t2.Len) Take(t2, colourName, Colour(attr, mode));
      }
      // A number or keyword must end at a word boundary.
      if (Pos + t2.Len >= Len_ || Delim(Pos + t2.Len)) t = t2;
    }
    const int32_t others = std::max({rule, number, keyword, colourName});
    const int32_t bound = Limit - Pos;
    t.Uncertain = (cutComment && std::max(others, string) >= bound) || (cutString && std::max(others, comment) >= bound);
    return t;
  }

  // The column up to which the tracker puts no comment and no string
  // around a token's start, from Pos on; Pos itself when it does there.
  int32_t QuietUntil(int32_t Pos) {
    if (!R_.Tracker) return INT32_MAX;
    return R_.Tracker->OutsideUntil(Line_, Pos, R_.Delimiters != nullptr,
                                    R_.Tracker->StringsSpanLines && !(R_.GeneralFlags & kHgNoStrings));
  }

  // The token at a character that may begin a comment or a string but no
  // number, keyword or colour name, where the tracker puts no comment and
  // no string around it and there are no rules: what At gives there, found
  // by the one recogniser that may answer. Base: the character's colour.
  TToken AtCommentOrString(int32_t Pos, int32_t Limit, uint8_t Kinds, uint8_t Base) {
    if ((Kinds & kCkComment) && (Kinds & kCkString)) return At(Pos, Limit, true);
    TToken t;
    t.Attr = Base;
    bool cut = false;
    if (Kinds & kCkComment) {
      if (const int32_t comment = CommentLen(Pos, Limit, cut, true, true); comment >= 1)
        Take(t, comment, R_.Colors[hcComment]);
    } else if (!(R_.GeneralFlags & kHgNoStrings)) {
      if (const int32_t string = StringLen(Pos, Limit, cut, true, true); string >= 1)
        Take(t, string, R_.Colors[hcString]);
    }
    return t;
  }

  // The token at a word's start, or at a delimiter that may begin a
  // number, a keyword or a colour name, where no comment or string can
  // begin or go on and there are no rules: what At gives there, found
  // without asking those. Kinds: the character's kinds; Base: its colour.
  TToken AtWord(int32_t Pos, uint8_t Kinds, uint8_t Base) {
    TToken t;
    t.Attr = Base;
    TToken t2 = t;
    uint8_t attr = 0;
    int32_t mode = 0;
    if (Kinds & kCkNumber)
      if (const int32_t number = NumberLen(Pos); number >= t2.Len) Take(t2, number, R_.Colors[hcNumber]);
    if (R_.Keywords && (Kinds & kCkKeyword)) {
      int32_t keyword = 0;
      if (R_.Keywords->WholeWords()) {
        // The word, or as much of it as is longer than every keyword.
        const auto bound =
            static_cast<int32_t>(std::min<int64_t>(Len_, int64_t{Pos} + R_.Keywords->MaxLength() + 1));
        int32_t end = Pos;
        while (end < bound && !Delim(end)) ++end;
        keyword = R_.Keywords->MatchWord(T_ + Pos, end - Pos, attr, mode);
      } else {
        keyword = R_.Keywords->MatchKeyword(T_ + Pos, Len_ - Pos, 0, attr, mode);
      }
      if (keyword >= t2.Len) Take(t2, keyword, Colour(attr, mode));
    }
    if (R_.ColorKeywords && (Kinds & kCkColourName)) {
      const int32_t colourName = R_.ColorKeywords->MatchKeyword(T_ + Pos, Len_ - Pos, 0, attr, mode);
      if (colourName >= t2.Len) Take(t2, colourName, Colour(attr, mode));
    }
    if (Pos + t2.Len >= Len_ || Delim(Pos + t2.Len)) t = t2;
    return t;
  }

 private:
  static void Take(TToken& T, int32_t Len, uint8_t Attr) {
    T.Len = Len;
    T.Attr = Attr;
  }
  uint8_t Ch(int32_t I) const { return static_cast<uint8_t>(T_[I]); }
  // The character upper-cased, for the letters that compare without case.
  uint8_t Up(int32_t I) const { return UpCaseTable[Ch(I)]; }
  bool Delim(int32_t I) const { return IsSeparator(Ch(I)); }
  int32_t Run(int32_t P, bool (*In)(uint8_t)) const {
    int32_t q = P;
    while (q < Len_ && In(Ch(q))) ++q;
    return q - P;
  }

  // The tracker's answer for a column, asked once for each stretch of the
  // line over which it stays the same.
  struct TStretch {
    int32_t From = -1;
    int32_t To = -1;
    bool Inside = false;
    int32_t Len = 0;
  };
  bool Tracked(TStretch& S, bool Comment, int32_t Pos, int32_t& Len) {
    if (Literal_ || Pos < S.From || Pos >= S.To) {
      S.From = Pos;
      S.Inside = Comment ? R_.Tracker->CommentStateAt(S.Len, Pos, Line_) : R_.Tracker->StringStateAt(S.Len, Pos, Line_);
      S.To = R_.Tracker->NextChange(Line_, Pos);
    }
    Len = S.Len < 0 ? -1 : S.Len - (Pos - S.From);
    return S.Inside;
  }

  // MayStart: a comment delimiter may begin at Pos.
  int32_t CommentLen(int32_t Pos, int32_t Limit, bool& Cut, bool MayStart, bool Quiet) {
    if (!R_.Delimiters) return 0;
    if (R_.Tracker && !Quiet) {
      int32_t len = 0;
      if (Tracked(Comments_, true, Pos, len)) return len < 0 ? Len_ - Pos + 1 : len;
    }
    if (!MayStart) return 0;
    int32_t end = 0;
    return R_.Delimiters->MatchComment(T_, Len_, Pos, true, end, true, Limit, &Cut) ? end - Pos : 0;
  }

  // MayStart: a string piece may begin at Pos.
  int32_t StringLen(int32_t Pos, int32_t Limit, bool& Cut, bool MayStart, bool Quiet) {
    const uint32_t sf = R_.StringFlags;
    const bool spans = R_.Tracker && R_.Tracker->StringsSpanLines;
    int32_t len = 0;
    if (spans && !Quiet && Tracked(Strings_, false, Pos, len)) return len < 0 ? Len_ - Pos : len;
    if (!MayStart) return 0;
    int32_t total = 0;
    for (int32_t p = Pos; p < Len_;) {
      int32_t piece = 0;
      bool last = false;
      const uint8_t c = Ch(p);
      if ((c == '\'' && !(sf & kHsNoSingle)) || (c == '"' && !(sf & kHsNoDouble))) {
        if (spans)
          piece = Tracked(Strings_, false, p, len) ? (len < 0 ? Len_ - p : len) : 0;
        else
          piece = QuotedLen(p, Limit, Cut, last);
      } else if (c == '#' && (sf & kHsHashChar)) {
        const int32_t n = p + 1 < Len_ ? NumberLen(p + 1) : 0;
        piece = n > 0 ? 1 + n : 0;
      } else if (c == '^' && (sf & kHsCaretChar)) {
        piece = CaretLen(p);
      } else if (IsOctDigit(c) && (sf & kHsOctalChar)) {
        const int32_t n = Run(p, IsOctDigit);
        piece = p + n < Len_ && Up(p + n) == 'C' ? n + 1 : 0;
      }
      if (piece <= 0) break;
      total += piece;
      p += piece;
      if (last) break;
    }
    return total;
  }

  // A quoted piece: through the closing quote, or to the end of the line.
  int32_t QuotedLen(int32_t P, int32_t Limit, bool& Cut, bool& Last) {
    const uint8_t quote = Ch(P);
    const uint32_t escapeFlag = quote == '"' ? uint32_t{kHsEscapeDouble} : uint32_t{kHsEscapeSingle};
    const bool escapes = (R_.StringFlags & escapeFlag) != 0;
    if (escapes && P > 0 && Ch(P - 1) == '\\') {
      Last = true;
      return 1;
    }
    const int32_t end = std::min(Len_, std::max(Limit, P + 1));
    for (int32_t i = P + 1; i < end; ++i) {
      if (escapes && Ch(i) == '\\') {
        ++i;
        continue;
      }
      if (Ch(i) == quote) return i + 1 - P;
    }
    if (end < Len_) Cut = true;
    return Len_ - P;
  }

  // "^" and a character from 0x40 to 0x5F.
  int32_t CaretLen(int32_t P) const {
    if (P + 1 >= Len_) return 0;
    const uint8_t c = Fold_ ? Up(P + 1) : Ch(P + 1);
    if (c < 0x40 || c > 0x5F) return 0;
    if ((R_.StringFlags & kHsCaretAlone) && P + 2 < Len_ && IsLetterOrDigit(Ch(P + 2))) return 0;
    return 2;
  }

  int32_t NumberLen(int32_t Pos) {
    const uint32_t gf = R_.GeneralFlags;
    int32_t n = Run(Pos, IsDigit);
    // Digits up to a separator other than a point are the number in every
    // form: what may lengthen one follows them or comes before them.
    if (n > 0 && (Pos + n >= Len_ || (IsSeparator(Ch(Pos + n)) && Ch(Pos + n) != '.'))) return n;
    if ((gf & kHgCHex) && Ch(Pos) == '0' && Pos + 1 < Len_ && Up(Pos + 1) == 'X')
      if (const int32_t h = Run(Pos + 2, IsHexDigit); h > 0 && h + 2 >= n) n = h + 2;
    if ((gf & kHgDollarHex) && Ch(Pos) == '$')
      if (const int32_t h = Run(Pos + 1, IsHexDigit); h > 0 && h + 1 >= n) n = h + 1;
    if (n > 0 && (gf & kHgIntSuffix)) {
      bool u = false, l = false;
      while (Pos + n < Len_) {
        const uint8_t c = Up(Pos + n);
        if (c == 'U' && !u)
          u = true;
        else if (c == 'L' && !l)
          l = true;
        else
          break;
        ++n;
      }
    }
    if (gf & kHgFloat) n = std::max(n, FloatLen(Pos));
    static constexpr struct {
      uint32_t THighlightRec::*Flags;
      uint8_t Letter;
      bool (*Digits)(uint8_t);
    } kForms[] = {
        {&THighlightRec::HexFlags, 'H', IsHexDigit}, {&THighlightRec::DecFlags, 'D', IsDigit},
        {&THighlightRec::OctQFlags, 'Q', IsOctDigit}, {&THighlightRec::OctOFlags, 'O', IsOctDigit},
        {&THighlightRec::OctBFlags, 'B', IsOctDigit}, {&THighlightRec::BinFlags, 'B', IsBinDigit},
    };
    if (!(R_.HexFlags | R_.DecFlags | R_.OctQFlags | R_.OctOFlags | R_.OctBFlags | R_.BinFlags)) return n;
    for (const auto& f : kForms)
      if (const uint32_t bits = R_.*f.Flags)
        for (uint32_t bit = kNfSuffix; bit <= kNfQuoted; bit <<= 1)
          if (bits & bit) n = std::max(n, FormLen(Pos, bit, f.Letter, f.Digits));
    return n;
  }

  // Digits, then optionally "." and digits, then optionally an exponent.
  int32_t FloatLen(int32_t Pos) const {
    int32_t p = Pos + Run(Pos, IsDigit);
    const bool digits = p > Pos;
    if (!digits && !(R_.GeneralFlags & kHgFloatDot)) return 0;
    if (p + 1 < Len_ && Ch(p) == '.' && IsDigit(Ch(p + 1)))
      p += 1 + Run(p + 1, IsDigit);
    else if (!digits)
      return 0;
    if (p < Len_ && Up(p) == 'E') {
      int32_t q = p + 1;
      if (q < Len_ && (Ch(q) == '+' || Ch(q) == '-')) ++q;
      if (const int32_t e = Run(q, IsDigit); e > 0) p = q + e;
    }
    return p - Pos;
  }

  // One form of a number with the letter L and the digits D.
  int32_t FormLen(int32_t Pos, uint32_t Bit, uint8_t L, bool (*D)(uint8_t)) const {
    const auto is = [&](int32_t I, uint8_t C) { return I < Len_ && Ch(I) == C; };
    const auto letter = [&](int32_t I) { return I < Len_ && Up(I) == L; };
    switch (Bit) {
      case kNfSuffix: {
        if (!IsDigit(Ch(Pos))) return 0;
        const int32_t n = Run(Pos, D);
        return n > 0 && letter(Pos + n) ? n + 1 : 0;
      }
      case kNfAmpersand: {
        if (!is(Pos, '&') || !letter(Pos + 1)) return 0;
        const int32_t n = Run(Pos + 2, D);
        return n > 0 ? n + 2 : 0;
      }
      case kNfAmpQuoted: {
        if (!is(Pos, '&') || !letter(Pos + 1) || !is(Pos + 2, '\'')) return 0;
        const int32_t n = Run(Pos + 3, D);
        return n > 0 && is(Pos + 3 + n, '\'') ? n + 4 : 0;
      }
      case kNfQuote:
      case kNfQuoted: {
        if (!letter(Pos) || !is(Pos + 1, '\'')) return 0;
        const int32_t n = Run(Pos + 2, D);
        if (n == 0) return 0;
        if (Bit == kNfQuote) return n + 2;
        return is(Pos + 2 + n, '\'') ? n + 3 : 0;
      }
      default:
        return 0;
    }
  }

  THighlightRec& R_;
  int32_t Line_;
  const char* T_;
  int32_t Len_;
  bool Fold_;
  bool Literal_;  // no shortcuts: the tracker is asked at every position
  TStretch Comments_, Strings_;
};

// The attribute of one cell; its character stays.
void SetAttr(THighlightCell& Cell, uint8_t Attr) {
  if constexpr (std::endian::native == std::endian::little)
    reinterpret_cast<uint8_t*>(&Cell)[1] = Attr;
  else
    Cell = static_cast<THighlightCell>((Cell & 0x00FF) | (Attr << 8));
}

void Paint(THighlightCell* Cells, int32_t First, int32_t From, int32_t To, uint8_t Attr) {
  for (int32_t c = std::max(From, First); c < To; ++c) SetAttr(Cells[c - First], Attr);
}

}  // namespace

void HighlightLine(THighlightCell* Cells, int32_t Line, int32_t First, int32_t Width, int32_t Len, std::string_view S,
                   THighlightRec& Rec) {
  Len = static_cast<int32_t>(std::clamp<int64_t>(Len, 0, static_cast<int64_t>(std::min<std::size_t>(S.size(), INT32_MAX))));
  if (!Cells || Width <= 0 || First < 0) return;
  const auto last = static_cast<int32_t>(std::min<int64_t>(Len, int64_t{First} + Width + 1));
  if (last < First) return;
  // The cells end at First + Width, one short of where the tokens are looked at.
  const auto shown = static_cast<int32_t>(std::min<int64_t>(last, int64_t{First} + Width));
  const bool blind = !(Rec.GeneralFlags & kHgCaseSensitive);
  const char* text = S.data();
  // The rules see the line upper-cased; the other recognisers compare
  // through the upper-case table themselves.
  static std::string upper;
  if (blind && Rec.Rules) {
    upper.assign(S.substr(0, static_cast<std::size_t>(Len)));
    UpCaseAnsiVar(upper);
    text = upper.data();
  }
  int32_t pos = 0;
  while (pos < last && IsBlank(text[pos])) ++pos;
  if (pos >= last) return;
  if (Rec.Rules) pos = 0;
  TColourer c(Rec, Line, text, Len, blind);
  if (Rec.MultiLineComment == 0 && !Rec.Rules && Rec.Delimiters) {
    int32_t end = 0;
    if (Rec.Delimiters->MatchComment(text, Len, 0, false, end, false) && end >= Len) {
      Paint(Cells, First, First, shown, Rec.Colors[hcComment]);
      return;
    }
  }
  const std::array<uint8_t, 256>& kinds = Rec.CharKinds;
  const auto* u = reinterpret_cast<const uint8_t*>(text);
  const uint8_t normal = c.Normal();
  const auto paint = [&](int32_t From, int64_t To, uint8_t Attr) {
    if (Attr != normal) Paint(Cells, First, From, static_cast<int32_t>(std::min<int64_t>(To, shown)), Attr);
  };
  // The token at pos asked of every recogniser; Limit: where the scans of
  // comments and strings stop.
  const auto step = [&](int32_t Limit, bool Quiet) {
    TToken t = c.At(pos, Limit, Quiet);
    if (t.Uncertain) t = c.At(pos, Len, Quiet);
    paint(pos, int64_t{pos} + t.Len, t.Attr);
    pos = static_cast<int32_t>(std::min<int64_t>(int64_t{pos} + t.Len, INT32_MAX));
  };
  if (!(kinds[0] & kCkWorkedOut)) {
    // Every recogniser at every token, every scan to the line's end.
    while (pos < last) step(Len, false);
    return;
  }
  const auto limit = static_cast<int32_t>(std::min<int64_t>(Len, int64_t{last} + kScanMargin));
  if (Rec.Rules) {
    while (pos < last) step(limit, false);
    return;
  }
  // Without rules, a token that starts where the tracker puts no comment
  // and no string around it, at a character that begins none either, is
  // decided by the word recognisers alone: a bare separator is a symbol, a
  // plain character inside a word is normal text, and a keyword that
  // holds no separator is a whole word, found in one probe.
  TKeywordCollection* words = Rec.Keywords && Rec.Keywords->WholeWords() ? Rec.Keywords : nullptr;
  const int32_t wordBound = words ? words->MaxLength() + 1 : 0;
  const uint8_t symbol = (Rec.GeneralFlags & kHgPlainDelimiters) ? normal : Rec.Colors[hcSymbol];
  constexpr uint8_t kWordStart = kCkNumber | kCkKeyword | kCkColourName;
  int32_t quiet = 0;  // the tracker is quiet for tokens that start before it
  // A word of plain characters at pos that only a keyword can colour: the
  // keyword painted and pos after it, or pos after the characters passed
  // over (they begin nothing); false when the word goes on with a
  // character that may begin more.
  const auto wholeWord = [&](int32_t& Pos) {
    const auto bound = static_cast<int32_t>(std::min<int64_t>(Len, int64_t{Pos} + wordBound));
    int32_t end = Pos + 1;
    while (end < bound && (kinds[u[end]] & kCkPlain)) ++end;
    // The word ends there, or is longer than every keyword.
    const bool whole = end >= Len || IsSeparator(u[end]);
    if (!whole && end < bound) return false;
    uint8_t attr = 0;
    int32_t mode = 0;
    if (whole && words->FindWord(text + Pos, end - Pos, attr, mode) > 0) {
      paint(Pos, end, c.Colour(attr, mode));
      Pos = end;
    } else {
      Pos = std::min(end, std::min(last, quiet));
    }
    return true;
  };
  while (pos < last) {
    if (pos >= quiet) {
      quiet = c.QuietUntil(pos);
      if (pos >= quiet) {
        step(limit, false);
        continue;
      }
    }
    const int32_t stop = std::min(last, quiet);
    const uint8_t k = kinds[u[pos]];
    if (k & kCkBare) {
      // A symbol each; those in the window painted as they are passed.
      if (symbol != normal && pos >= First && pos < shown) {
        const int32_t end = std::min(stop, shown);
        do SetAttr(Cells[pos - First], symbol);
        while (++pos < end && (kinds[u[pos]] & kCkBare));
        if (pos < end || pos >= stop) continue;
      }
      const int32_t from = pos;
      while (pos < stop && (kinds[u[pos]] & kCkBare)) ++pos;
      paint(from, pos, symbol);
      continue;
    }
    const bool wordStart = (k & kWordStart) && (pos == 0 || IsSeparator(u[pos - 1]));
    if (k & kCkPlain) {
      if (!wordStart) {
        ++pos;
      } else if (!(words && (k & kWordStart) == kCkKeyword && wholeWord(pos))) {
        const TToken t = c.AtWord(pos, k, normal);
        paint(pos, int64_t{pos} + t.Len, t.Attr);
        pos += t.Len;
        if (t.Len > 1) continue;
      }
      // The plain characters after a word's start begin nothing.
      while (pos < stop && (kinds[u[pos]] & kCkPlain)) ++pos;
      continue;
    }
    if (!(k & (kCkComment | kCkString))) {
      // A separator that may begin a number, a keyword or a colour name.
      const TToken t = wordStart ? c.AtWord(pos, k, symbol) : TToken{1, symbol};
      paint(pos, int64_t{pos} + t.Len, t.Attr);
      pos += t.Len;
      continue;
    }
    if (!wordStart) {
      // Only a comment or a string may begin here, and nothing it scans can
      // be cut short to matter.
      const TToken t = c.AtCommentOrString(pos, limit, k, IsSeparator(u[pos]) ? symbol : normal);
      paint(pos, int64_t{pos} + t.Len, t.Attr);
      pos = static_cast<int32_t>(std::min<int64_t>(int64_t{pos} + t.Len, INT32_MAX));
      continue;
    }
    step(limit, true);
  }
}

}  // namespace qor
