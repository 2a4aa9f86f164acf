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
// Found, which shares it, and OnFound (when given) runs. After every Step
// words Tick(Examined) is asked, and false stops the walk. False when
// stopped.
bool ScanWords(TWordCollection& Words, TWordCollection& Found, const std::function<bool(std::string_view)>& Match,
               const std::function<void()>& OnFound, int32_t Step, const std::function<bool(int32_t Examined)>& Tick);

// Puts into Words every word of New it does not hold, in one pass: New is
// sorted, its repeats and the words Words holds are freed, the rest join
// Words in order. New is left empty; the number added is the answer.
int32_t MergeNewWords(TWordCollection& Words, std::vector<PString>& New);

}  // namespace qor::tools
