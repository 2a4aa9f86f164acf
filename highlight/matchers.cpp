/*
 * Recognises keywords, rules and comment or string delimiters at a position in a line. Keywords
 * and delimiters share one scheme: the items are sorted by text, a table of counts gives the range
 * that begins with a certain byte, and the longest item the text begins with wins. Rules are tried
 * in the order they stand instead. Where case does not count, the text is folded while matching
 * and the stored items are expected in upper case already. The word table and the start-byte
 * tables are derived from the items and note the count and folding they were built for.
 */
#include "highlight/matchers.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/regexp.h"

namespace qor {
namespace {

// The longest item text of Items[Lo .. Hi) (sorted by their bytes, all
// beginning with T's first byte) that T begins with; -1 when none. Such a
// text is not above T, and the longer of two sorts after the shorter.
// A is not above B, byte by byte (the texts are short: no library call).
inline bool NotAbove(std::string_view A, std::string_view B) {
  // The bytes are compared unsigned so that the answer agrees with the sort order of the items; a
  // plain char above 127 may be negative.
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i)
    if (A[i] != B[i]) return static_cast<uint8_t>(A[i]) < static_cast<uint8_t>(B[i]);
  return A.size() <= B.size();
}
inline bool BeginsWith(std::string_view T, std::string_view K) {
  if (K.size() > T.size()) return false;
  for (std::size_t i = 0; i < K.size(); ++i)
    if (T[i] != K[i]) return false;
  return true;
}

// The binary search finds the end of the items not above T, and the walk back from there meets
// longer prefixes before shorter ones. With "IN", "INT", "INTO" and the text "INTEGER", "INTO" is
// above it, so the walk starts at "INT" and returns that.
template <class TextOf>
int32_t LongestPrefix(void* const* Items, int32_t Lo, int32_t Hi, std::string_view T, TextOf Text) {
  int32_t lo = Lo, hi = Hi;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (NotAbove(Text(Items[mid]), T))
      lo = mid + 1;
    else
      hi = mid;
  }
  // Items that sort below T without being its prefix are stepped over, at most down to Lo.
  for (int32_t i = lo; i-- > Lo;)
    if (BeginsWith(T, Text(Items[i]))) return i;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- keywords

int32_t TKeywordCollection::Compare(void* Key1, void* Key2) {
  // Attr and Mode take no part in the order, so two entries with the same text are equal whatever
  // their colours.
  return CompareStrAnsi(static_cast<TKeyword*>(Key1)->Text, static_cast<TKeyword*>(Key2)->Text, false);
}

void TKeywordCollection::FreeItem(void* Item) { delete static_cast<TKeyword*>(Item); }

bool TKeywordCollection::Add(std::string_view Text, uint8_t Attr, int32_t Mode) {
  if (Text.empty()) return false;
  // The cut at 255 characters is what lets MatchKeyword work with a fixed window of 256.
  auto* k = new TKeyword{std::string(Text.substr(0, 255)), Attr, Mode};
  if (!Insert(k)) {
    delete k;
    return false;
  }
  MaxKeyLen_ = std::max(MaxKeyLen_, static_cast<int32_t>(k->Text.size()));
  const auto first = static_cast<uint8_t>(k->Text[0]);
  // Starts_[c] counts the keywords whose first byte is below c, so those beginning with b lie from
  // Starts_[b] up to Starts_[b + 1]. With AND, IF and IN the entry for 'I' is 1 and the one for
  // 'J' is 3. The last index is 256, so that byte 255 has an upper bound too.
  for (int c = first + 1; c <= 256; ++c) ++Starts_[static_cast<std::size_t>(c)];
  return true;
}

// Fills a hash table for finding a whole word; it holds pointers to the collection's keywords and
// owns none of them.
void TKeywordCollection::BuildWords() {
  // The bytes a word separator becomes when it is compared.
  TCharSet separators;
  for (int c = 0; c < 256; ++c)
    if (kDelimiterChars.Has(static_cast<uint8_t>(c))) separators.Add(Fold(static_cast<char>(c)));
  WholeWords_ = 1;
  MinKeyLen_ = Count > 0 ? INT32_MAX : 0;
  // A power of two lets the mask wrap the index, and at least twice the count leaves half the
  // slots empty, so a probe comes to an empty slot. Five keywords give 16 slots.
  uint32_t size = 8;
  while (size < static_cast<uint32_t>(Count) * 2) size <<= 1;
  Words_.assign(size, nullptr);
  WordMask_ = size - 1;
  for (int32_t i = 0; i < Count; ++i) {
    const std::string& t = KeywordAt(i)->Text;
    const auto len = static_cast<int32_t>(t.size());
    MinKeyLen_ = std::min(MinKeyLen_, len);
    // A keyword with a separator inside cannot be found by cutting the line into words, so one
    // such keyword clears the flag for the whole collection.
    for (const char c : t)
      if (separators.Has(c)) WholeWords_ = 0;
    uint32_t h = WordHash(static_cast<uint8_t>(t.front()), static_cast<uint8_t>(t.back()), len);
    while (Words_[h]) h = (h + 1) & WordMask_;
    Words_[h] = KeywordAt(i);
  }
  WordsCount_ = Count;
  WordsFold_ = FoldCase;
}

// Returns the length of the longest keyword the text begins with, or 0 with Attr and Mode
// untouched. Whether a word ends there is not looked at: "IF" also matches at the start of "IFX".
// A MaxLen of 0 sets no limit.
int32_t TKeywordCollection::MatchKeyword(const char* P, int32_t Avail, int32_t MaxLen, uint8_t& Attr,
                                         int32_t& Mode) {
  if (MaxLen > 0) Avail = std::min(Avail, MaxLen);
  // No more than the longest keyword is needed, which also keeps n within the window below.
  const int32_t n = std::min(Avail, MaxKeyLen_);
  if (n <= 0 || Count == 0) return 0;
  const uint8_t first = FoldCase ? UpCaseTable[static_cast<uint8_t>(P[0])] : static_cast<uint8_t>(P[0]);
  // An empty range answers for most texts without any folding or comparing.
  const int32_t lo = Starts_[first], hi = Starts_[first + 1u];
  if (lo == hi) return 0;
  std::string_view text(P, static_cast<std::size_t>(n));
  char window[256];
  if (FoldCase) {
    for (int32_t i = 0; i < n; ++i) window[i] = UpCaseChar(P[i]);
    text = std::string_view(window, static_cast<std::size_t>(n));
  }
  const int32_t i = LongestPrefix(Items, lo, hi, text,
                                  [](void* Item) { return std::string_view(static_cast<TKeyword*>(Item)->Text); });
  if (i < 0) return 0;
  const TKeyword* k = KeywordAt(i);
  Attr = k->Attr;
  Mode = k->Mode;
  return static_cast<int32_t>(k->Text.size());
}

// Takes "name" or "name/name". For "RED/BLUE" the first match gives 3 characters and attribute 4,
// the second 4 characters and 1, so Attr becomes 0x14 and the length 3 + 1 + 4 = 8.
int32_t TColorKeywordCollection::MatchKeyword(const char* P, int32_t Avail, int32_t MaxLen, uint8_t& Attr,
                                              int32_t& Mode) {
  if (MaxLen > 0) Avail = std::min(Avail, MaxLen);
  int32_t mode = 0;
  const int32_t m = TKeywordCollection::MatchKeyword(P, Avail, 0, Attr, mode);
  if (m == 0) return 0;
  Mode = kColourForeground;
  if (m < Avail && P[m] == '/') {
    uint8_t back = 0;
    // When no colour name follows the slash, the first name counts alone and the slash is not part
    // of it. At the end of the text the length passed is 0, which is answered before a character
    // is read.
    if (const int32_t b = TKeywordCollection::MatchKeyword(P + m + 1, Avail - m - 1, 0, back, mode); b > 0) {
      Mode = kColourAttribute;
      Attr = static_cast<uint8_t>((Attr & 0x0F) | (back << 4));
      return m + 1 + b;
    }
  }
  return m;
}

// ---------------------------------------------------------------- rules

TRegexRuleCollection::TRegexRuleCollection(uint32_t GeneralFlags)
    : TCollection(1, 1),
      CompileOptions(RegExpOptions | kReDollarEndOnly | ((GeneralFlags & 1) ? 0u : uint32_t{kReCaseless})) {}

void TRegexRuleCollection::FreeItem(void* Item) {
  auto* r = static_cast<TRegexRule*>(Item);
  FreeObject(r->Expr);
  delete r;
}

void TRegexRuleCollection::Add(std::string_view Pattern, uint8_t Attr, int32_t Mode) {
  // Anchored, so a rule is tried at the asked position only and does not search the rest of the
  // line. The collection owns the expression through the rule.
  auto* r = new TRegexRule{new TRegExp(Pattern, CompileOptions | kReAnchored), Mode, Attr};
  if (!Insert(r)) FreeItem(r);
}

// The first rule that matches wins, even if a later one would match more, so the order of the
// rules is part of their meaning.
int32_t TRegexRuleCollection::MatchRule(std::string_view S, int32_t Len, int32_t Pos, uint8_t& Attr, int32_t& Mode) {
  const std::string_view line = S.substr(0, static_cast<std::size_t>(std::max(Len, 0)));
  if (Pos < 0 || Pos >= static_cast<int32_t>(line.size())) return 0;
  for (int32_t i = 0; i < Count; ++i) {
    TRegexRule* r = RuleAt(i);
    int32_t start = 0, len = 0;
    // A pattern that did not compile stays in the collection and is passed over here.
    if (!r->Expr || r->Expr->Failed || !r->Expr->ExecAt(line, Pos) || !r->Expr->GetMatch(start, len)) continue;
    // An empty match is no token: its length of 0 would read as "none" anyway, and a later rule
    // may still match.
    if (start != Pos || len <= 0) continue;
    Attr = r->Attr;
    Mode = r->Mode;
    return len;
  }
  return 0;
}

// ---------------------------------------------------------------- delimiters

int32_t TDelimiterCollection::Compare(void* Key1, void* Key2) {
  return CompareStrAnsi(static_cast<TDelimiter*>(Key1)->Text, static_cast<TDelimiter*>(Key2)->Text, false);
}

void TDelimiterCollection::FreeItem(void* Item) { delete static_cast<TDelimiter*>(Item); }

// Text must not be empty, since its first byte is entered in the tables; AddDelimiter sees to
// that. The text is cut to kMaxDelimiterLen, the size of the window in Lookup.
bool TDelimiterCollection::AddItem(uint8_t Group, std::string_view Text, uint8_t Kind, uint8_t IsStart) {
  auto* d = new TDelimiter;
  d->Group = Group;
  d->Text = Text.substr(0, kMaxDelimiterLen);
  d->Len = static_cast<uint8_t>(d->Text.size());
  d->Kind = Kind;
  d->IsStart = IsStart;
  if (!Insert(d)) {
    delete d;
    return false;
  }
  const auto first = static_cast<uint8_t>(d->Text[0]);
  StartChars.Add(first);
  for (int c = first + 1; c <= 256; ++c) ++Starts_[static_cast<std::size_t>(c)];
  return true;
}

void TDelimiterCollection::AddDelimiter(uint8_t Kind, std::string_view Text) {
  // A carriage return separates the halves of a pair. Both get the same group number, by which
  // MatchComment tells an end of this pair from that of another.
  if (const std::size_t cr = Text.find('\r'); cr != std::string_view::npos) {
    const std::string_view start = Text.substr(0, std::min<std::size_t>(cr, kMaxDelimiterLen));
    const std::string_view end = Text.substr(cr + 1).substr(0, kMaxDelimiterLen);
    if (start.empty() || end.empty()) return;
    const uint8_t group = NextGroup++;
    AddItem(group, start, kDelimPair, 1);
    // Equal halves: only the start is kept.
    AddItem(group, end, kDelimPair, 0);
    if (FirstPairStart.empty()) {
      FirstPairStart = start;
      FirstPairEnd = end;
    }
    return;
  }
  if (Text.empty()) return;
  // Quotes use their kind as the group, while a marker gets a number of its own.
  const uint8_t group = Kind >= kDelimQuote ? Kind : NextGroup++;
  AddItem(group, Text, Kind, 1);
  if ((Kind == kDelimLine || Kind == kDelimColumn) && FirstMarker.empty()) FirstMarker = Text.substr(0, kMaxDelimiterLen);
}

// Finds the longest delimiter at Pos, which must lie inside the text because S[Pos] is read at
// once. Both ways below give the same answer; the first avoids filling a window.
bool TDelimiterCollection::Lookup(const char* S, int32_t Len, int32_t Pos, int32_t& Index) {
  const int32_t n = std::min(Len - Pos, kMaxDelimiterLen);
  const uint8_t first = Fold(S[Pos]);
  const int32_t lo = Starts_[first], hi = Starts_[first + 1u];
  if (hi - lo <= 4) {
    // A few delimiters begin with the character (a quote, mostly alone):
    // each compared in place, the longest kept.
    Index = -1;
    int32_t best = 0;
    for (int32_t i = lo; i < hi; ++i) {
      const TDelimiter& d = *static_cast<const TDelimiter*>(Items[i]);
      // Skips what does not fit into the rest of the text and what could not beat the best so far.
      if (d.Len > n || d.Len <= best) continue;
      // Starts at 1, as the range already guarantees the first byte.
      int32_t k = 1;
      while (k < d.Len && static_cast<uint8_t>(d.Text[static_cast<std::size_t>(k)]) == Fold(S[Pos + k])) ++k;
      if (k == d.Len) {
        Index = i;
        best = d.Len;
      }
    }
    return Index >= 0;
  }
  char window[kMaxDelimiterLen];
  for (int32_t i = 0; i < n; ++i) window[i] = static_cast<char>(Fold(S[Pos + i]));
  Index = LongestPrefix(Items, lo, hi, std::string_view(window, static_cast<std::size_t>(n)),
                        [](void* Item) { return static_cast<TDelimiter*>(Item)->Text.view(); });
  return Index >= 0;
}

// Marks each raw byte that folds to a delimiter's first byte, so both cases of a letter are
// entered and the scan need not fold. It has to run again after a delimiter is added or FoldCase
// changes.
void TDelimiterCollection::BuildStarts() {
  StartTable_.fill(0);
  StartBytesCount_ = 0;
  for (int c = 0; c < 256; ++c) {
    if (!StartChars.Has(Fold(static_cast<char>(c)))) continue;
    StartTable_[static_cast<std::size_t>(c)] = 1;
    // Up to kMaxStartBytes bytes are also kept sixteen times over for the vector compare. One more
    // sets the count to -1, where it stays, and StartBits then uses the table alone.
    if (StartBytesCount_ >= 0 && StartBytesCount_ < kMaxStartBytes)
      std::fill_n(StartBytes_.begin() + 16 * StartBytesCount_++, 16, static_cast<uint8_t>(c));
    else
      StartBytesCount_ = -1;
  }
  // Unused slots repeat the first byte, so comparing against all of them adds no false hits.
  for (int32_t k = std::max(StartBytesCount_, 1); k < kMaxStartBytes; ++k)
    std::copy_n(StartBytes_.begin(), 16, StartBytes_.begin() + 16 * k);
  StartsCount_ = Count;
  StartsFold_ = FoldCase;
}

#if defined(__SSE2__)
namespace {

// The characters of the sixteen at P that equal one of the Many (4 or 8)
// bytes of Bytes, each given sixteen times over.
inline uint32_t MatchBytes(const char* P, const uint8_t* Bytes, bool Many) {
  // The aligned loads need Bytes on a 16-byte boundary; P may stand anywhere, but sixteen
  // characters must be readable there.
  const auto* b = reinterpret_cast<const __m128i*>(Bytes);
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
  __m128i m = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_load_si128(b)), _mm_cmpeq_epi8(v, _mm_load_si128(b + 1))),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_load_si128(b + 2)), _mm_cmpeq_epi8(v, _mm_load_si128(b + 3))));
  if (Many)
    m = _mm_or_si128(m, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_load_si128(b + 4)),
                                                  _mm_cmpeq_epi8(v, _mm_load_si128(b + 5))),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_load_si128(b + 6)),
                                                  _mm_cmpeq_epi8(v, _mm_load_si128(b + 7)))));
  return static_cast<uint32_t>(_mm_movemask_epi8(m));
}

}  // namespace
#endif

int32_t TDelimiterCollection::SearchStarts(const char* S, int32_t From, int32_t Len) const {
  // The lowest set bit is the nearest character, so counting the zeros below it gives its distance
  // from at. Without a hit the result is the length.
  for (int32_t at = std::max(From, 0); at < Len; at += 64)
    if (const uint64_t bits = StartBits(S, at, Len)) return at + std::countr_zero(bits);
  return std::max(Len, 0);
}

// Bit i stands for the character at From + i, for at most 64 characters; bits past the end of the
// text are 0.
uint64_t TDelimiterCollection::StartBits(const char* S, int32_t From, int32_t Len) const {
  // The subtraction is done in 64 bits so that it cannot overflow.
  const auto n = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Len} - From, 0, 64));
  uint64_t bits = 0;
#if defined(__SSE2__)
  if (StartBytesCount_ > 0 && Len >= 16) {
    // Sixteen characters at a time against each of the few; the last
    // sixteen of the text for the rest.
    const bool many = StartBytesCount_ > 4;
    int32_t b = 0;
    for (; b + 16 <= n; b += 16) bits |= uint64_t{MatchBytes(S + From + b, StartBytes_.data(), many)} << b;
    if (b < n) {
      // The last block is read from the end backwards so that nothing past the text is touched,
      // and the characters already seen are shifted out. With Len 20 and From 0, b is 16, last is
      // 4 and skip is 12: the four bits left stand for 16 to 19.
      const int32_t last = Len - 16, skip = From + b - last;
      bits |= uint64_t{MatchBytes(S + last, StartBytes_.data(), many) >> skip} << b;
    }
    return bits;
  }
#endif
  for (int32_t i = 0; i < n; ++i) bits |= uint64_t{StartTable_[static_cast<uint8_t>(S[From + i])]} << i;
  return bits;
}

void TDelimiterCollection::SetText(const char* P, int32_t Len) {
  // Only the pointer is kept, so the text has to outlive the calls of FindDelimiter.
  Text_ = P;
  Len_ = std::max(Len, 0);
  Pos_ = 0;
}

bool TDelimiterCollection::FindDelimiter(int32_t Skip, int32_t& Index) {
  // The skip is kept even when nothing is found, so a caller can step on by one and ask again;
  // after a hit the position is behind the delimiter.
  Pos_ += Skip;
  if (Len_ - Pos_ <= 0 || !FindAt(Text_, Len_, Pos_, Index)) return false;
  Pos_ += DelimiterAt(Index)->Len;
  return true;
}

// With SkipFirst P is the start of the line and Pos the place to look; without it P already points
// at the place and Pos only gives the column. EndPos counts from P in both cases.
bool TDelimiterCollection::MatchComment(const char* P, int32_t Len, int32_t Pos, bool SkipFirst, int32_t& EndPos,
                                        bool AllowPairs, int32_t ScanLimit, bool* Cut) {
  EndPos = 0;
  int32_t first = 0;
  const int32_t at = SkipFirst ? Pos : 0;
  if (!FindAt(P, Len, at, first)) return false;
  const TDelimiter* d = DelimiterAt(first);
  switch (d->Kind) {
    case kDelimPair: {
      // An end without its start opens no comment.
      if (!d->IsStart || !AllowPairs) return false;
      // The limit applies only if the caller can be told through Cut, and it never falls inside
      // the start delimiter.
      const int32_t scanEnd = Cut && ScanLimit < Len ? std::max(ScanLimit, at + d->Len) : Len;
      int32_t depth = 1;
      for (int32_t cur = at + d->Len; cur < scanEnd;) {
        int32_t i = 0;
        if ((cur = NextStart(P, cur, scanEnd)) >= scanEnd) break;
        // Looked up with the full length, so a delimiter that crosses the scan limit is still
        // recognised whole.
        if (!FindAt(P, Len, cur, i)) {
          ++cur;
          continue;
        }
        const TDelimiter* e = DelimiterAt(i);
        cur += e->Len;
        // Quotes, markers and other pairs inside the comment are stepped over as a whole and
        // change nothing.
        if (e->Kind != kDelimPair || e->Group != d->Group) continue;
        depth += e->IsStart ? 1 : -1;
        if (depth == 0) {
          EndPos = cur;
          return true;
        }
      }
      // A comment that is not closed takes the rest of the line. Cut is only ever set here, so the
      // caller clears it beforehand.
      EndPos = Len;
      if (Cut && scanEnd < Len) *Cut = true;
      return true;
    }
    case kDelimLine:
      EndPos = Len;
      return true;
    case kDelimColumn:
      // A column marker counts only at exactly the record's column, read through the pointer so
      // that a later change is seen.
      if (!CommentStartPos || *CommentStartPos != Pos) return false;
      EndPos = Len;
      return true;
    default:
      return false;
  }
}

}  // namespace qor
