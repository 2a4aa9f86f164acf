// Bracket and word-pair matching.
#include "editor/brackets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/strings.h"
#include "editor/editor.h"

namespace qor {
namespace {

int32_t Len(std::string_view S) { return static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)); }

// '@', '_' and '~' as well as the bytes from 0x7F up are not in these ranges, so they count as
// parts of a word, like letters and digits.
bool Delim(char C) {
  const uint8_t c = static_cast<uint8_t>(C);
  return c == 9 || c == 10 || c == 12 || c == 13 || c == 0x1A || c == ' ' || (c >= 0x21 && c <= 0x2F) ||
         (c >= 0x3A && c <= 0x3F) || (c >= 0x5B && c <= 0x5E) || c == 0x60 || (c >= 0x7B && c <= 0x7D);
}

// Zero for other characters, which FindMatchingBracket uses as its test for a bracket.
char PartnerOf(char C) {
  switch (C) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    case ')': return '(';
    case ']': return '[';
    case '}': return '{';
    case '>': return '<';
    default: return 0;
  }
}

// Narrower than "not a delimiter": a word may contain '~' or bytes above 0x7F, but a search does
// not start from a cursor standing on one.
bool WordChar(char C) {
  return (C >= '0' && C <= '9') || C == '@' || (C >= 'A' && C <= 'Z') || C == '_' || (C >= 'a' && C <= 'z');
}

// The word belongs to the item: one of its ";"-separated alternatives.
bool InItem(std::string_view Word, std::string_view Item) {
  if (Word.empty()) return false;
  // The added separators make whole alternatives match: ";CASE;" is found in ";BEGIN;CASE;",
  // ";CAS;" is not. An empty word is turned away above because ";;" would match an empty
  // alternative.
  const std::string item = ";" + UpStrAnsi(Item) + ";";
  return item.find(";" + UpStrAnsi(Word) + ";") != std::string::npos;
}

struct TRange {
  int32_t First, End;  // lines First up to End (not included)
};

// The working copy for the cursor line, the store's text for the others.
std::string LineAt(TEditor& E, int32_t Y, const TPoint&) { return E.GetLineText(Y); }

// The depth starts at 1 for the bracket at Pos, and the scan starts right beside it. In "(a(b)c)"
// from column 0 the depth goes to 2 at column 2, 1 at 4 and 0 at 6. Pos changes on success alone.
bool BracketScan(TEditor& E, TPoint& Pos, TRange R, char C) {
  const char other = PartnerOf(C);
  const bool forward = C == '(' || C == '[' || C == '{' || C == '<';
  int32_t depth = 1;
  if (forward) {
    for (int32_t y = Pos.Y; y < R.End; ++y) {
      const std::string s = LineAt(E, y, Pos);
      for (int32_t x = y == Pos.Y ? Pos.X + 1 : 0; x < Len(s); ++x) {
        const char c = s[static_cast<std::size_t>(x)];
        if (c == C) ++depth;
        if (c == other && --depth == 0) {
          Pos = {x, y};
          return true;
        }
      }
    }
  } else {
    for (int32_t y = Pos.Y; y >= R.First; --y) {
      const std::string s = LineAt(E, y, Pos);
      for (int32_t x = y == Pos.Y ? Pos.X - 1 : Len(s) - 1; x >= 0; --x) {
        const char c = s[static_cast<std::size_t>(x)];
        if (c == C) ++depth;
        if (c == other && --depth == 0) {
          Pos = {x, y};
          return true;
        }
      }
    }
  }
  return false;
}

// WordStart and WordEnd bound the starting word, the end not included, so the scan passes it by
// and depth 1 stands for it.
bool WordScan(TEditor& E, TPoint& Pos, int32_t* MatchLen, TRange R, std::string_view This, std::string_view Other,
              bool Forward, int32_t WordStart, int32_t WordEnd) {
  int32_t depth = 1;
  // A word listed in both items raises and lowers the depth and so leaves it unchanged. On a match
  // Pos gets the word's first character, whichever way the scan runs.
  auto visit = [&](std::string_view W, int32_t X, int32_t Y) {
    if (!This.empty()) {
      if (InItem(W, This)) ++depth;
      if (InItem(W, Other)) --depth;
    } else if (InItem(W, Other)) {
      depth = 0;
    }
    if (depth != 0) return false;
    Pos = {X, Y};
    if (MatchLen) *MatchLen = Len(W);
    return true;
  };
  if (Forward) {
    for (int32_t y = Pos.Y; y < R.End; ++y) {
      const std::string s = LineAt(E, y, Pos);
      int32_t x = y == Pos.Y ? WordEnd : 0;
      while (x < Len(s)) {
        while (x < Len(s) && Delim(s[static_cast<std::size_t>(x)])) ++x;
        const int32_t a = x;
        while (x < Len(s) && !Delim(s[static_cast<std::size_t>(x)])) ++x;
        if (x > a && visit(std::string_view(s).substr(static_cast<std::size_t>(a), static_cast<std::size_t>(x - a)), a, y))
          return true;
      }
    }
  } else {
    for (int32_t y = Pos.Y; y >= R.First; --y) {
      const std::string s = LineAt(E, y, Pos);
      // Going backwards x is an exclusive right edge: the character looked at is x - 1, and the
      // word found is x up to b.
      int32_t x = y == Pos.Y ? WordStart : Len(s);
      while (x > 0) {
        while (x > 0 && Delim(s[static_cast<std::size_t>(x - 1)])) --x;
        const int32_t b = x;
        while (x > 0 && !Delim(s[static_cast<std::size_t>(x - 1)])) --x;
        if (b > x && visit(std::string_view(s).substr(static_cast<std::size_t>(x), static_cast<std::size_t>(b - x)), x, y))
          return true;
      }
    }
  }
  return false;
}

}  // namespace

bool FindMatchingBracket(TEditor& E, TPoint& Pos, int32_t* MatchLen, int32_t MaxLines) {
  if (MatchLen) *MatchLen = 0;
  if (Pos.Y != E.CurPos.Y || Pos.Y < 0 || Pos.Y >= E.LineCount()) return false;
  const std::string line = E.GetLineText(Pos.Y);
  if (Pos.X < 0 || Pos.X >= Len(line)) return false;
  const int32_t n = E.LineCount();
  const TRange range = MaxLines == 0 ? TRange{0, n}
                                     : TRange{std::max(0, Pos.Y - MaxLines), std::min(n, Pos.Y + MaxLines)};
  const char c = line[static_cast<std::size_t>(Pos.X)];
  // A bracket without a partner in the range fails here; the word pairs are not tried for it.
  if (PartnerOf(c)) {
    TPoint p = Pos;
    if (!BracketScan(E, p, range, c)) return false;
    Pos = p;
    if (MatchLen) *MatchLen = 1;
    return true;
  }
  if (!WordChar(c)) return false;
  int32_t a = Pos.X, b = Pos.X;
  while (a > 0 && !Delim(line[static_cast<std::size_t>(a - 1)])) --a;
  while (b < Len(line) && !Delim(line[static_cast<std::size_t>(b)])) ++b;
  const std::string word = line.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
  std::vector<std::string> items;
  std::string_view pairs = E.Highlight.BracketPairs;
  while (!pairs.empty()) {
    const std::size_t s = pairs.find_first_not_of(' ');
    if (s == std::string_view::npos) break;
    pairs.remove_prefix(s);
    // The last item has no blank behind it; find then gives npos, and min turns that into the
    // remaining length.
    const std::size_t e = std::min(pairs.find(' '), pairs.size());
    items.emplace_back(pairs.substr(0, e));
    pairs.remove_prefix(e);
  }
  // Items go in pairs, so an odd one at the end is ignored. The first of a pair searches forward,
  // the second backward, and a pair without a match lets the next pair try from the original
  // place.
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    TPoint p = Pos;
    int32_t len = 0;
    bool found = false;
    if (InItem(word, items[i]))
      found = WordScan(E, p, &len, range, items[i], items[i + 1], true, a, b);
    else if (InItem(word, items[i + 1]))
      found = WordScan(E, p, &len, range, items[i + 1], items[i], false, a, b);
    else
      continue;
    if (found) {
      Pos = p;
      if (MatchLen) *MatchLen = len;
      return true;
    }
  }
  return false;
}

void RunBracketCommand(TEditor& E, uint32_t Command, TEvent& Event) {
  (void)Command;
  (void)Event;
  TPoint p = E.CurPos;
  if (!FindMatchingBracket(E, p, nullptr, 0)) return;
  E.CurPos = p;
  E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
}

bool MatchAtCursor(TEditor& E, int32_t Lines, TPoint& At, int32_t& Length) {
  At = E.CurPos;
  // A zero would mean the whole text to FindMatchingBracket, so at least one line is passed.
  return FindMatchingBracket(E, At, &Length, std::max(Lines, 1));
}

}  // namespace qor
