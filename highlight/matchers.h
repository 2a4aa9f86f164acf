// The recognisers of the highlighting definitions: the keyword lists, the
// colour names drawn in their own colours, the regular-expression rules
// and the comment and quote delimiters. Each is filled from a section of
// qor.hgl (highlight/definitions.h) and asked by the line colouring
// (highlight/colouring.h) and the multi-line tracker (highlight/tracker.h)
// what starts at a position of a line.
//
// A definition that ignores case keeps its keywords and delimiters upper
// case and says so in FoldCase: the text is then compared through the
// upper-case table, character by character, so no line is copied for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/collect.h"
#include "core/strings.h"

namespace qor {

class TRegExp;

// The characters that separate words: the core's constant set.
inline constexpr TCharSet kDelimiterChars = DefaultWordDelimiters();

// Colour modes of a keyword or rule: an index into the owner's colour
// table (1 and more, the group number), a whole attribute (0), or a
// foreground on the background of normal text (-1).
enum : int32_t { kColourAttribute = 0, kColourForeground = -1, kColourIndex = 1 };

struct TKeyword {
  std::string Text;  // at most 255 characters
  uint8_t Attr = 0;
  int32_t Mode = 0;
};

// Keywords sorted by their bytes, without repeats: a word already there
// keeps its first colour. Keywords go in through Add.
class TKeywordCollection : public TSortedCollection {
 public:
  uint8_t FoldCase = 0;

  TKeywordCollection() : TSortedCollection(1, 1) {}
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
  TKeyword* KeywordAt(int32_t Index) { return static_cast<TKeyword*>(At(Index)); }

  // Text (cut to 255) with its colour; false when it is there already.
  bool Add(std::string_view Text, uint8_t Attr, int32_t Mode);
  // The longest keyword that the Avail characters at P begin with (Avail
  // no more than MaxLen when MaxLen is above 0): its length, Attr and
  // Mode; 0 when none.
  virtual int32_t MatchKeyword(const char* P, int32_t Avail, int32_t MaxLen, uint8_t& Attr, int32_t& Mode);
  // A keyword begins with byte C (upper case when FoldCase).
  bool Begins(uint8_t C) const { return Starts_[C] != Starts_[C + 1u]; }

  // No keyword holds a character that may separate words in the text:
  // then a keyword that ends at a word boundary is a whole word, and a
  // word is a keyword or begins with none that ends at its boundary.
  bool WholeWords() {
    if (WordsCount_ != Count || WordsFold_ != FoldCase) BuildWords();
    return WholeWords_;
  }
  // The length of the longest keyword.
  int32_t MaxLength() const { return MaxKeyLen_; }
  // The keyword that is exactly the Len characters at P: Len, Attr and
  // Mode; 0 when none. One probe of a table of the keywords by their
  // first and last characters and their length.
  int32_t MatchWord(const char* P, int32_t Len, uint8_t& Attr, int32_t& Mode) {
    if (WordsCount_ != Count || WordsFold_ != FoldCase) BuildWords();
    return FindWord(P, Len, Attr, Mode);
  }
  // The same, once WholeWords or MatchWord has looked at the keywords as
  // they are.
  int32_t FindWord(const char* P, int32_t Len, uint8_t& Attr, int32_t& Mode) const {
    if (Len < MinKeyLen_ || Len > MaxKeyLen_) return 0;
    const uint8_t first = Fold(P[0]), last = Fold(P[Len - 1]);
    for (uint32_t h = WordHash(first, last, Len);; h = (h + 1) & WordMask_) {
      const TKeyword* k = Words_[h];
      if (!k) return 0;
      if (static_cast<int32_t>(k->Text.size()) == Len && SameText(k->Text.data(), P, Len)) {
        Attr = k->Attr;
        Mode = k->Mode;
        return Len;
      }
    }
  }

 private:
  uint8_t Fold(char C) const {
    return FoldCase ? UpCaseTable[static_cast<uint8_t>(C)] : static_cast<uint8_t>(C);
  }
  bool SameText(const char* K, const char* P, int32_t Len) const {
    if (FoldCase) {
      for (int32_t i = 0; i < Len; ++i)
        if (static_cast<uint8_t>(K[i]) != UpCaseTable[static_cast<uint8_t>(P[i])]) return false;
    } else {
      for (int32_t i = 0; i < Len; ++i)
        if (K[i] != P[i]) return false;
    }
    return true;
  }
  uint32_t WordHash(uint8_t First, uint8_t Last, int32_t Len) const {
    return (First * 0x9E37u + Last * 0x85EBu + static_cast<uint32_t>(Len) * 0xC2B3u) & WordMask_;
  }
  void BuildWords();

  int32_t MaxKeyLen_ = 0;
  int32_t MinKeyLen_ = 0;
  // Starts_[c] .. Starts_[c + 1]: the keywords that begin with byte c.
  std::array<int32_t, 257> Starts_{};
  // The word table, open addressing; nullptr for a free slot. Built for
  // WordsCount_ keywords and WordsFold_; rebuilt when either changed.
  std::vector<const TKeyword*> Words_;
  uint32_t WordMask_ = 0;
  int32_t WordsCount_ = -1;
  uint8_t WordsFold_ = 0;
  uint8_t WholeWords_ = 0;
};

// The sixteen colour names: a name, or a name, "/" and a second name,
// found at a position is drawn as that colour (foreground on the normal
// background, or the whole attribute).
class TColorKeywordCollection : public TKeywordCollection {
 public:
  int32_t MatchKeyword(const char* P, int32_t Avail, int32_t MaxLen, uint8_t& Attr, int32_t& Mode) override;
};

struct TRegexRule {
  TRegExp* Expr = nullptr;
  int32_t Mode = 0;
  uint8_t Attr = 0;
};

// Rules in the order of definition, each compiled anchored, so that it
// matches only where it is tried.
class TRegexRuleCollection : public TCollection {
 public:
  uint32_t CompileOptions = 0;

  // The program's regular-expression options with "$ only at the very end",
  // caseless unless GeneralFlags has bit 1.
  explicit TRegexRuleCollection(uint32_t GeneralFlags);
  void FreeItem(void* Item) override;
  TRegexRule* RuleAt(int32_t Index) { return static_cast<TRegexRule*>(At(Index)); }

  // A pattern that does not compile is kept as a rule that never matches.
  void Add(std::string_view Pattern, uint8_t Attr, int32_t Mode);
  // The first rule that matches a non-empty text at Pos of the Len
  // characters of S: the length of its match, Attr and Mode; 0 when none.
  int32_t MatchRule(std::string_view S, int32_t Len, int32_t Pos, uint8_t& Attr, int32_t& Mode);
};

// Kinds of delimiters.
enum : uint8_t {
  kDelimPair = 0,        // start or end of a block comment
  kDelimLine = 1,        // a comment to the end of the line
  kDelimColumn = 2,      // a comment that counts only at the comment-start column
  kDelimQuote = 0xFB,    // ' for the multi-line tracker
  kDelimDQuote = 0xFC,   // "
  kDelimQuoteEsc = 0xFD, // ' with backslash escapes
  kDelimDQuoteEsc = 0xFE,// " with backslash escapes
};
inline constexpr int32_t kMaxDelimiterLen = 10;

struct TDelimiter {
  uint8_t Group = 0;
  ShortStr<kMaxDelimiterLen> Text;
  uint8_t Len = 0;
  uint8_t Kind = 0;
  uint8_t IsStart = 0;

  bool IsQuote() const { return Kind >= kDelimQuote; }
  // A quote that a backslash before it escapes.
  bool Escapable() const { return Kind == kDelimQuoteEsc || Kind == kDelimDQuoteEsc; }
};

// The comment and quote delimiters sorted by their bytes, without repeats.
class TDelimiterCollection : public TSortedCollection {
 public:
  uint8_t NextGroup = 0;
  uint8_t FoldCase = 0;
  // What the comment-line command puts around a line: the first pair's
  // start (or, unless PreferBlock, the first line or column marker) and
  // the first pair's end.
  String FirstMarker;
  String FirstPairStart;
  String FirstPairEnd;
  uint8_t PreferBlock = 0;
  const uint8_t* CommentStartPos = nullptr;  // the record's comment-start column
  // The first bytes of the delimiters (upper case when FoldCase).
  TCharSet StartChars;

  explicit TDelimiterCollection(const uint8_t* ACommentStartPos)
      : TSortedCollection(10, 10), CommentStartPos(ACommentStartPos) {}
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
  TDelimiter* DelimiterAt(int32_t Index) { return static_cast<TDelimiter*>(At(Index)); }

  // Adds a delimiter of Kind: Text with a carriage return in it is the
  // start and the end of a pair; halves beyond 10 characters are cut and
  // an empty one adds nothing.
  void AddDelimiter(uint8_t Kind, std::string_view Text);

  // The longest delimiter that starts at Pos of the Len characters at S:
  // its index; false when none.
  bool FindAt(const char* S, int32_t Len, int32_t Pos, int32_t& Index) {
    return Pos >= 0 && Pos < Len && StartChars.Has(Fold(S[Pos])) && Lookup(S, Len, Pos, Index);
  }
  // The same for a position whose character may begin a delimiter.
  bool FindAtStart(const char* S, int32_t Len, int32_t Pos, int32_t& Index) {
    // A character that begins one delimiter, itself alone (a quote).
    const uint8_t first = Fold(S[Pos]);
    if (const int32_t lo = Starts_[first];
        Starts_[first + 1u] == lo + 1 && static_cast<const TDelimiter*>(Items[lo])->Len == 1) {
      Index = lo;
      return true;
    }
    return Lookup(S, Len, Pos, Index);
  }
  // The first position from From on, before Len, of the characters at S
  // whose character may begin a delimiter; Len when there is none.
  int32_t NextStart(const char* S, int32_t From, int32_t Len) {
    if (StartsCount_ != Count || StartsFold_ != FoldCase) BuildStarts();
    return SearchStarts(S, From, Len);
  }
  // The positions From .. From+63, before Len, whose character may begin
  // a delimiter, as the bits of a word (bit 0 for From).
  uint64_t StartsFrom(const char* S, int32_t From, int32_t Len) {
    if (StartsCount_ != Count || StartsFold_ != FoldCase) BuildStarts();
    return StartBits(S, From, Len);
  }

  // The text FindDelimiter walks along.
  void SetText(const char* P, int32_t Len);
  // Moves Skip characters on and looks for a delimiter there; moves past
  // the one it finds.
  bool FindDelimiter(int32_t Skip, int32_t& Index);
  // Is there a comment at Pos (at the text's start without SkipFirst) of
  // the Len characters at P, and where does it end on the line (EndPos: the
  // column after it, Len when it runs on)? A pair counts only with
  // AllowPairs. Given Cut, the scan for a pair's end stops at ScanLimit: a
  // comment still open there ends at Len, and Cut is set.
  bool MatchComment(const char* P, int32_t Len, int32_t Pos, bool SkipFirst, int32_t& EndPos, bool AllowPairs,
                    int32_t ScanLimit = 0, bool* Cut = nullptr);

 private:
  // Adds one item; false when the text is there already.
  bool AddItem(uint8_t Group, std::string_view Text, uint8_t Kind, uint8_t IsStart);

 public:
  uint8_t Fold(char C) const {
    return FoldCase ? UpCaseTable[static_cast<uint8_t>(C)] : static_cast<uint8_t>(C);
  }

 private:
  bool Lookup(const char* S, int32_t Len, int32_t Pos, int32_t& Index);
  void BuildStarts();
  int32_t SearchStarts(const char* S, int32_t From, int32_t Len) const;
  uint64_t StartBits(const char* S, int32_t From, int32_t Len) const;

  // The characters of a text that may begin a delimiter (StartChars as the
  // text holds them: every case of them when FoldCase), as a table and,
  // when they are few, as a list (StartBytesCount_ -1 when they are more).
  // Built for StartsCount_ delimiters and StartsFold_.
  static constexpr int32_t kMaxStartBytes = 8;
  std::array<uint8_t, 256> StartTable_{};
  // Each of the list sixteen times over, the list padded with its first.
  alignas(16) std::array<uint8_t, 16 * kMaxStartBytes> StartBytes_{};
  int32_t StartBytesCount_ = 0;
  int32_t StartsCount_ = -1;
  uint8_t StartsFold_ = 0;

  const char* Text_ = nullptr;
  int32_t Pos_ = 0;
  int32_t Len_ = 0;
  // Starts_[c] .. Starts_[c + 1]: the delimiters that begin with byte c.
  std::array<int32_t, 257> Starts_{};
};

}  // namespace qor
