// The one search engine of every "find": a buffer searcher (a
// case-folding Horspool search or a regular expression, optionally in
// every Cyrillic code page at once) and SearchStream, which walks a stream
// block by block, forwards or backwards, optionally for whole words only.
//
// The pattern is a long string passed by reference: with a regular
// expression or the any-code-page search it receives the text that
// actually matched. Positions from the buffer searchers are 1-based (0 =
// none); stream positions are 0-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/codepage.h"

namespace qor {

class TRegExp;
class TStatusBox;
class TStream;

// Reads a block of the stream in place of the plain read (text that must
// be decoded, or a view's pending edits laid over the file).
class TSearchReader {
 public:
  virtual ~TSearchReader() = default;
  // Count bytes from Pos into Buf; failures go into the stream's Status.
  virtual void ReadBlock(TStream& S, int64_t Pos, void* Buf, std::size_t Count) = 0;
};

// The largest block SearchStream reads at once.
inline constexpr std::size_t kSearchBlockSize = 32768;

// The first (forward) or last (backward) match in Len bytes of Buf. Plain:
// the first 255 characters of Pattern, case-folded through search case
// table 0 unless CaseSensitive. With UseRegex and a RegexObj: the
// expression's match, whose text Pattern receives. 0 for an empty Pattern.
int32_t SearchBufFwd(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                     TRegExp* RegexObj);
int32_t SearchBufBack(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                      TRegExp* RegexObj);
// The plain search seven times: the pattern as typed and in the six
// code-page conversions, each with its search case table. The nearest
// match wins (the smallest position forward, the largest backward) and
// Pattern receives the form that produced it. A regular expression is
// searched once, as by SearchBufFwd.
int32_t SearchFwdAnyCodePage(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                             TRegExp* RegexObj);
int32_t SearchBackAnyCodePage(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive,
                              bool UseRegex, TRegExp* RegexObj);

// One pattern prepared once for the search of many buffers (the lines of
// a text): Find answers what SearchBufFwd, SearchBufBack and their
// any-code-page forms answer for the same arguments.
class TPreparedSearch {
 public:
  TPreparedSearch(std::string_view Pattern, bool CaseSensitive, bool AnyCodePage, bool UseRegex, TRegExp* RegexObj);
  ~TPreparedSearch();
  TPreparedSearch(const TPreparedSearch&) = delete;
  TPreparedSearch& operator=(const TPreparedSearch&) = delete;
  // The 1-based position of the first (or last) match, 0 for none; a match
  // puts its form or text into Pattern.
  int32_t Find(std::string& Pattern, const void* Buf, int32_t Len, bool Backward) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl_;
};

// Searches Stream from StartPos up to Limit (a Limit below 0 or not below
// the size means the whole stream) and answers the match's position, -1
// when there is none and -2 when the user stopped the search in the status
// box. With WholeWords a match must start the data or follow a word
// delimiter and end the data or be followed by one. XlatTable (not with
// AnyCodePage) translates every block read; Decoder reads the blocks
// instead of the plain read. StatusBox (nullptr: silent) shows a bar and
// the percentage, on lines 1 and 2, or, DetailedProgress, on lines 4 and
// 5 below the lines of the find-file box. Matches that straddle block
// borders are found in both directions. The stream's position is restored.
int64_t SearchStream(TStream& Stream, std::string& Pattern, int64_t StartPos, bool CaseSensitive, bool WholeWords,
                     bool Backward, bool AnyCodePage, bool UseRegex, TRegExp* RegexObj, const TXlatBytes* XlatTable,
                     TStatusBox* StatusBox, bool DetailedProgress, TSearchReader* Decoder, int64_t Limit);

}  // namespace qor
