#include "tools/dictionary/search.h"

#include <algorithm>
#include <string>

#include "core/strings.h"

namespace qor::tools {

bool MatchWild(std::string_view Pattern, std::string_view Word) {
  if (Pattern.size() != Word.size()) return false;
  for (std::size_t i = 0; i < Pattern.size(); ++i)
    if (Pattern[i] != '?' && Pattern[i] != Word[i]) return false;
  return true;
}

bool MatchAnagram(std::string_view Pattern, std::string_view Word) {
  std::string rest(Word);
  std::size_t marks = 0;
  bool star = false;
  for (char c : Pattern) {
    const std::size_t at = rest.find(c);
    if (at != std::string::npos) {
      rest.erase(at, 1);
    } else if (c == '?') {
      ++marks;
    } else if (c == '*') {
      star = true;
    } else {
      return false;
    }
  }
  return star ? rest.size() >= marks : rest.size() == marks;
}

bool IsPalindrome(std::string_view Word) { return std::equal(Word.begin(), Word.begin() + Word.size() / 2, Word.rbegin()); }

String SingleStars(std::string_view Pattern) {
  String s(Pattern);
  DelAllSub("**", s);
  return s;
}

TPatternKind PatternKindOf(std::string_view Pattern) {
  const bool mark = Pattern.find('?') != std::string_view::npos;
  const bool wide = Pattern.find_first_of("*[") != std::string_view::npos;
  if (mark && !wide) return TPatternKind::Wild;
  if (!mark && !wide) return TPatternKind::Exact;
  return TPatternKind::Mask;
}

bool ScanWords(TWordCollection& Words, TWordCollection& Found, const std::function<bool(std::string_view)>& Match,
               const std::function<void()>& OnFound, int32_t Step, const std::function<bool(int32_t Examined)>& Tick) {
  const int32_t n = Words.Count;
  for (int32_t i = 0; i < n; ++i) {
    PString w = Words.WordAt(i);
    if (Match(PStrView(w))) {
      // The walk is in the dictionary's order: each word found goes last.
      if (Found.Count == 0 || Found.Compare(Found.At(Found.Count - 1), w) < 0) Found.AtInsert(Found.Count, w);
      else Found.Insert(w);
      if (OnFound) OnFound();
    }
    if ((i + 1) % Step == 0 && !Tick(i + 1)) return false;
  }
  return true;
}

int32_t MergeNewWords(TWordCollection& Words, std::vector<PString>& New) {
  std::sort(New.begin(), New.end(), [&Words](PString A, PString B) { return Words.Compare(A, B) < 0; });
  std::vector<void*> merged;
  merged.reserve(static_cast<std::size_t>(Words.Count) + New.size());
  // The words not taken are freed at the end: a repeat compares with the
  // one before it.
  std::vector<PString> dropped;
  int32_t i = 0, added = 0;
  for (std::size_t k = 0; k < New.size(); ++k) {
    PString w = New[k];
    if (k > 0 && Words.Compare(New[k - 1], w) == 0) {
      dropped.push_back(w);
      continue;
    }
    while (i < Words.Count && Words.Compare(Words.At(i), w) < 0) merged.push_back(Words.At(i++));
    if (i < Words.Count && Words.Compare(Words.At(i), w) == 0) {
      dropped.push_back(w);
      continue;
    }
    merged.push_back(w);
    ++added;
  }
  while (i < Words.Count) merged.push_back(Words.At(i++));
  for (PString w : dropped) DisposeStr(w);
  New.clear();
  if (added == 0) return 0;
  Words.DeleteAll();
  for (void* w : merged) Words.AtInsert(Words.Count, w);
  return added;
}

}  // namespace qor::tools
