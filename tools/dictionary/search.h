// The word dictionary's searches and bulk changes without their screen:
// the word predicates, the walk over the dictionary that collects the
// words found, and the merge of many new words in one pass.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/strtypes.h"
#include "tools/dictionary/words.h"

namespace qor {
class TBufferedFileReader;
}

namespace qor::tools {

// Word has Pattern's length and equals it at every position that does not
// hold '?'.
bool MatchWild(std::string_view Pattern, std::string_view Word);
// Each pattern character, in order, strikes out the first equal character
// still left in Word (one with no partner stays); what stays of the pattern
// must be '?' and '*' only, and the rest of Word as many characters as
// there are '?' (at least as many with a '*').
bool MatchAnagram(std::string_view Pattern, std::string_view Word);
// Word reads the same backwards.
bool IsPalindrome(std::string_view Word);
// Every run of stars made one star.
String SingleStars(std::string_view Pattern);

// How the plain search takes its pattern: the words that MatchWild
// accepts ('?' without '*' and '['), the one equal word (no '?', '*' or
// '['), or those the file-name mask matcher accepts.
enum class TPatternKind : uint8_t { Wild, Exact, Mask };
TPatternKind PatternKindOf(std::string_view Pattern);

// Walks Words in order; every word Match accepts is put at the end of
// Found, which shares it, and OnFound() runs. After every Step words
// Tick(Examined) is asked, and false stops the walk. False when stopped.
template <class MatchFn, class FoundFn>
bool ScanWords(TWordCollection& Words, TWordCollection& Found, MatchFn&& Match, FoundFn&& OnFound, int32_t Step,
               const std::function<bool(int32_t Examined)>& Tick) {
  // The walk is in the dictionary's order: into an empty list each word
  // found goes last.
  const bool append = Found.Count == 0;
  const int32_t n = Words.Count;
  for (int32_t i = 0; i < n; ++i) {
    const auto w = static_cast<PString>(Words.Items[i]);
    if (Match(PStrView(w))) {
      if (append) Found.Append(w);
      else Found.Insert(w);
      OnFound();
    }
    if ((i + 1) % Step == 0 && !Tick(i + 1)) return false;
  }
  return true;
}

// The next line that is not empty: CR and LF skipped, then everything up
// to the next CR, LF or the end (cut to 255 characters). False at the end.
bool ReadTextLine(TBufferedFileReader& Reader, String& Line);
// Adds to Words every line of the word list in Reader that it lacks (and
// that the file could give back, StorableWord), in one pass; after every
// 1024 lines Tick(position in the file) is asked, and false stops the
// reading (the lines read so far are still added). The number added.
int32_t ImportWords(TBufferedFileReader& Reader, TWordCollection& Words, const std::function<bool(int64_t Pos)>& Tick);

// Puts into Words every word of New it does not hold, in one pass: New is
// sorted, its repeats and the words Words holds are freed, the rest join
// Words in order. New is left empty; the number added is the answer.
int32_t MergeNewWords(TWordCollection& Words, std::vector<PString>& New);

}  // namespace qor::tools
