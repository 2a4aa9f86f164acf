/*
 * Supplies the tests a dictionary search applies to each word and the bulk path by which new words
 * enter a sorted collection. An import reads non-empty lines, copies the storable ones to heap
 * strings and hands them all to one merge, which takes over their ownership. That merge orders
 * words by the collection's own Compare, so the collation of its language must be set beforehand.
 */
#include "tools/dictionary/search.h"

#include <algorithm>
#include <string>

#include "core/strings.h"
#include "core/textreader.h"

namespace qor::tools {

namespace {

// The lines between two progress checks of an import.
constexpr int32_t kListStep = 1024;

}  // namespace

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
    // Equality is tried before the wildcards, so a '?' or '*' first strikes out the same character
    // in the word, if there is one.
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

// Of five characters the first two are compared with the last two and the middle one is skipped;
// an empty word passes.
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

bool ReadTextLine(TBufferedFileReader& Reader, String& Line) {
  do {
    if (Reader.Eof()) return false;
    Reader.ReadLn(Line);
  } while (Line.empty());
  return true;
}

int32_t ImportWords(TBufferedFileReader& Reader, TWordCollection& Words, const std::function<bool(int64_t Pos)>& Tick) {
  // A NUL is a character of the line.
  Reader.AllowNul = true;
  std::vector<PString> fresh;
  String line;
  for (int32_t lines = 1; ReadTextLine(Reader, line); ++lines) {
    if (StorableWord(line.view())) fresh.push_back(NewStr(line.view()));
    // Stopping still leads to the merge, which gives the strings gathered so far an owner.
    if (lines % kListStep == 0 && !Tick(Reader.GetPos())) break;
  }
  return MergeNewWords(Words, fresh);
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
    // The collection's own string is kept over an equal new one, so lists that share it stay
    // valid.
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
  // The old pointers are in merged too, so they must be let go here without being freed. Words a,
  // c with new b, b, c become a, b, c, and 1 is returned.
  Words.DeleteAll();
  for (void* w : merged) Words.Append(w);
  return added;
}

}  // namespace qor::tools
