// Typing and the line editing commands of the editor.
#include <algorithm>
#include <bitset>

#include "core/arrays.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/strings.h"
#include "editor/editing.h"
#include "editor/editor.h"
#include "platform/sysinfo.h"
#include "shell/config/config.h"
#include "ui/boxes/msgbox.h"
#include "ui/screen/drivers.h"

namespace qor {
namespace {

constexpr uint32_t kBlockTabBit = 8;        // OptionsE: Tab and Shift+Tab shift a marked block
constexpr uint32_t kWordPunctuationBit = 9;  // OptionsE: word deletion stops at punctuation
constexpr uint32_t kUnindentFlatBit = 16;    // Options: Shift+Tab on an unindented block
constexpr int32_t kIndentLookBack = 25;      // lines Enter looks up for an indentation
// Longest stamp InsertStamp puts into a line, in characters; a longer one is cut.
constexpr int32_t kStampLimit = 30;
constexpr int32_t kErrLineMoveBlock = 516;
// Characters after which TypeChar adds a blank when AutoSpace is on in insert mode.
constexpr std::string_view kAutoBlankAfter = "!,.:;?";

// Lengths as int32_t, capped at INT32_MAX, so they compare with cursor columns without mixing
// signed and unsigned.
int32_t Len(std::string_view S) { return static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)); }
// A column as an index or count; a negative one becomes 0 instead of wrapping to a huge size.
std::size_t At(int32_t X) { return static_cast<std::size_t>(std::max(X, 0)); }

// Only lengthens: a line already Width or longer stays as it is. Used where the cursor stands
// beyond the end of the line.
void PadTo(std::string& S, int32_t Width) {
  if (Width > 0 && S.size() < At(Width)) S.resize(At(Width), ' ');
}

// Counts the leading blanks. A line of blanks alone gives its whole length, an empty one 0.
int32_t Indentation(std::string_view S) {
  int32_t n = 0;
  while (n < Len(S) && IsBlank(S[At(n)])) ++n;
  return n;
}

// True for an empty string as well.
bool OnlyBlanks(std::string_view S) { return Indentation(S) == Len(S); }

// Makes the cursor's line the edit line and returns the editor's own buffer, not a copy. Callers
// that change it store it with WriteBack or SetLine; callers that need the old text while further
// edits run copy it first.
std::string& Load(TEditor& E) {
  E.SetCurrentLine(E.CurPos.Y);
  return E.EditLine;
}

// A negative index means that no line is loaded, so there is nothing to store.
void WriteBack(TEditor& E) {
  if (E.EditLineIndex >= 0) E.SetLine(E.EditLineIndex, E.EditLine);
}

bool BlockShown(TEditor& E) { return E.BlockVisible && E.IsBlockMarked(); }

// Whether typing or deleting takes the whole block: it must be shown, overwriting must be on, and
// blocks must not be persistent.
bool ReplacesBlock(TEditor& E) { return BlockShown(E) && E.OverwriteBlocks && !E.PersistentBlocks; }

bool OptionE(uint32_t Bit) { return (EditorDefaults.OptionsE >> Bit) & 1; }

// At least 1, because the result is used as a divisor for the tab stops.
int32_t Tab(TEditor& E) { return std::max<int32_t>(E.TabSize, 1); }

// A character block widened to whole lines for shifting.
void WidenToLines(TEditor& E) {
  if (E.ColumnBlocks) return;
  if (E.BlockStart.X != 0 || E.BlockEnd.X != 0) ++E.BlockEnd.Y;
  E.BlockStart.X = E.BlockEnd.X = 0;
}

// A block that ends at column 0 holds nothing of that line, so the line before is its last.
int32_t LastBlockLine(TEditor& E) { return E.BlockEnd.X == 0 ? E.BlockEnd.Y - 1 : E.BlockEnd.Y; }

// Widens the gaps between words from left to right, one blank per gap and pass, until the line
// reaches RMargin. With RMargin 10, "ab cd ef" gets one blank in each gap and ends at 10
// characters. Starting at 1 and skipping blanks first leaves the indentation alone.
void Justify(TEditor& E, std::string& S) {
  std::size_t i = 1;
  bool inserted = false;
  while (Len(S) < E.RMargin) {
    while (i < S.size() && S[i] == ' ') ++i;
    while (i < S.size() && S[i] != ' ') ++i;
    if (i >= S.size()) {
      // A whole pass without a gap to widen means a single word; without this return the loop
      // would never end.
      if (!inserted) return;
      inserted = false;
      i = 1;
      continue;
    }
    S.insert(i, 1, ' ');
    inserted = true;
    // The cursor stays on its character when a blank goes in at or before it.
    if (static_cast<int64_t>(i) <= E.CurPos.X) ++E.CurPos.X;
    // Steps over the new blank and the one it was put before, so the same gap is not widened twice
    // in one pass.
    i += 2;
  }
}

}  // namespace

// Types C at the cursor, in place of the block where ReplacesBlock says so. The change is made in
// the edit line, with undo steps recorded along the way, then wrapped if needed and stored by the
// closing WriteBack.
void TypeChar(TEditor& E, char C) {
  std::string ins(1, C);
  {
    const std::string& line = Load(E);
    // An opening character brings its partner only at the line's end or before a blank, so
    // existing text is not bracketed by accident. With the pair "()" typing "(" inserts both and
    // leaves the cursor between them; overwrite mode still writes C alone.
    if (E.AutoBrackets && (E.CurPos.X >= Len(line) || line[At(E.CurPos.X)] == ' ')) {
      const std::string_view pairs = EditorDefaults.AutoBrackets.view();
      for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i] == C) {
          ins = std::string(pairs.substr(i, 2));
          break;
        }
    }
  }
  E.TextChanged = 0;
  if (ReplacesBlock(E))
    E.DeleteBlock();
  else
    E.UnmarkBlock();
  // Place of the second inserted character, for its own undo step. It is taken after the block has
  // gone, so it fits the text as it now stands.
  const TPoint saved{E.CurPos.X + 1, E.CurPos.Y};
  bool blank = false;
  int32_t p = 0;
  if (E.CurPos.X < kMaxEditColumn) {
    std::string& s = Load(E);
    const int32_t x = E.CurPos.X;
    // Typing "!" after "Hi" gives "Hi! " with the cursor at 4. A "?" typed next finds the blank at
    // 3 behind the "!", takes its place and adds a new blank: "Hi!? ", cursor at 5. p holds that
    // cursor column.
    if (E.AutoSpace && E.InsertMode && kAutoBlankAfter.find(C) != std::string_view::npos) {
      blank = true;
      p = x + 1;
      if (Len(s) >= 2 && Len(s) >= x && x >= 2 && s[At(x - 1)] == ' ' &&
          kAutoBlankAfter.find(s[At(x - 2)]) != std::string_view::npos) {
        // The blank after the punctuation before gives way to this one; the
        // line's step keeps the blank for undo.
        E.AddUndo(kUndoLineRewritten, E.CurPos.Y, x, TUndoData(s));
        s[At(x - 1)] = C;
        --p;
        ins = " ";
      } else {
        ins += ' ';
      }
      ++p;
    }
    if (E.InsertMode) {
      E.AddUndo(kUndoTyped, E.CurPos.Y, x, TUndoData());
      if (Len(s) >= x) {
        // A line that has reached kMaxEditColumn takes no more characters.
        if (Len(s) < kMaxEditColumn) s.insert(At(x), ins);
      } else {
        PadTo(s, x);
        s += ins;
      }
      // The added bracket or blank gets a typed step of its own, one column further on.
      if (ins.size() == 2) E.AddUndo(kUndoTyped, saved.Y, saved.X, TUndoData());
    } else {
      // Pads one column past the cursor so that there is a character to overwrite and to keep for
      // undo, even beyond the line's end.
      PadTo(s, x + 1);
      E.AddUndo(kUndoOverwritten, E.CurPos.Y, x, TUndoData(std::string(1, s[At(x)])));
      s[At(x)] = C;
    }
    if (!E.AutoWrap || x < E.RMargin) {
      E.CurPos.X = std::min(x + 1, kMaxEditColumn - 1);
    } else if (x < kMaxEditColumn - 1) {
      // The line is stored before WrapLine, which loads it again and splits it.
      E.SetLine(E.CurPos.Y, s);
      WrapLine(E);
    } else {
      E.InsertLineBelow("");
      E.CurPos.X = 0;
    }
    if (blank) E.CurPos.X = p;
  }
  E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
  E.TextChanged = 1;
  E.Modified = 1;
  WriteBack(E);
}

// Breaks the cursor's line at RMargin and puts the rest on a new line below. With RMargin 10 and
// LMargin 0, "hello world" is first cut to "hello worl"; the broken word then follows its "d"
// down, leaving "hello" above and "world" below.
void WrapLine(TEditor& E) {
  std::string s = Load(E);
  const int32_t oldLength = Len(s);
  // Puts the cursor back on an existing character, or at 0 in an empty line.
  if (Len(s) < E.CurPos.X + 1) E.CurPos.X = std::max(Len(s) - 1, 0);
  // One step for the whole wrap: the line as it was, the new line below.
  E.AddUndo(kUndoLineSplit, E.CurPos.Y, E.CurPos.X, TUndoData(s));
  std::string moved;
  int32_t off = 0;
  if (Len(s) > E.RMargin) {
    moved = s.substr(At(E.RMargin));
    s.resize(At(E.RMargin));
    while (!s.empty() && !IsBlank(s.back())) {
      moved.insert(moved.begin(), s.back());
      s.pop_back();
    }
  }
  if (!OnlyBlanks(moved)) {
    // A word with no blank before it to break at stays whole, although it passes the margin, and
    // the new line below starts without text.
    if (OnlyBlanks(s)) {
      s += moved;
      moved.clear();
      E.CurPos.X = 0;
    } else {
      off = E.CurPos.X - Len(s) + 1;
    }
  }
  if (Len(s) < E.CurPos.X) E.CurPos.X = Len(s);
  const int32_t first = Indentation(s);
  // Only a line with a blank after its indentation is trimmed and justified; a line of blanks
  // alone keeps its length.
  if (s.find_first_of(" \t", At(first)) != std::string::npos) {
    TrimRightAnsiVar(s);
    if (E.WrapJustify && !s.empty() && Len(s) < E.RMargin) Justify(E, s);
  }
  // The moved text loses its leading blanks and starts at the left margin instead.
  moved = std::string(At(E.LMargin), ' ') + std::string(TrimLeftView(moved));
  E.SetLine(E.CurPos.Y, s);
  ++E.CurPos.Y;
  E.InsertLine(E.CurPos.Y, moved);
  if (oldLength <= E.CurPos.X) E.CurPos.X = E.LMargin + std::max(off, 0);
  // The edit line must be the new one, since TypeChar's closing WriteBack stores whichever line is
  // loaded.
  E.SetCurrentLine(E.CurPos.Y);
}

// In insert mode the line is split at the cursor, with the indentation carried down if AutoIndent
// is on. In overwrite mode no text is split: the cursor goes to the start of the next line, and an
// empty one is added first if there is none.
void NewLine(TEditor& E) {
  E.UnmarkBlock();
  // Read after UnmarkBlock, so it holds only for a block which that call left marked.
  const bool stream = E.IsBlockMarked() && !E.ColumnBlocks;
  if (!E.InsertMode) {
    if (E.CurPos.Y >= E.LineCount() - 1) {
      const std::string& s = Load(E);
      E.AddUndo(kUndoLineSplit, E.CurPos.Y, Len(s), TUndoData(s));
      E.InsertLine(-1, "");
    }
    E.CurPos = {0, E.CurPos.Y + 1};
    return;
  }
  // A copy, because the line is shortened below while its full text is still needed for the tail
  // and the indentation.
  const std::string line = Load(E);
  const TPoint c = E.CurPos;
  const bool startOn = stream && E.BlockStart.Y == c.Y && c.X <= E.BlockStart.X;
  const bool endOn = stream && E.BlockEnd.Y == c.Y && c.X <= E.BlockEnd.X;
  E.AddUndo(kUndoLineSplit, c.Y, c.X, TUndoData(line));
  std::string head = line.substr(0, std::min(line.size(), At(c.X)));
  std::string tail = line.size() > At(c.X) ? line.substr(At(c.X)) : std::string();
  E.SetLine(c.Y, head);
  if (E.AutoIndent) {
    // The tail's own leading blanks are replaced, not added to. Splitting "    foo bar" after
    // "foo" gives the tail " bar"; it loses one blank, gets four and becomes "    bar", with the
    // cursor at 4.
    const int32_t dropped = Indentation(tail);
    tail.erase(0, At(dropped));
    std::string source = line;
    // A blank line lends no indentation, so the lines above are searched, up to kIndentLookBack.
    // If the search stops on a blank line, that line's length counts as the indentation; on the
    // first line of the text the line itself is used.
    if (OnlyBlanks(source)) {
      int32_t y = c.Y - 1;
      for (int32_t looked = 1; y > 0 && looked < kIndentLookBack && OnlyBlanks(E.GetLineText(y)); ++looked) --y;
      if (y >= 0) source = E.GetLineText(y);
    }
    const int32_t n = Indentation(source);
    tail.insert(0, At(n), ' ');
    if (startOn) E.BlockStart.X = std::max(E.BlockStart.X - dropped + n, 0);
    if (endOn) E.BlockEnd.X = std::max(E.BlockEnd.X - dropped + n, 0);
    E.CurPos.X = n;
  } else {
    E.CurPos.X = 0;
  }
  ++E.CurPos.Y;
  E.InsertLine(E.CurPos.Y, tail);
}

// Splits like Enter in the current mode, but leaves the cursor where it was.
void SplitLine(TEditor& E) {
  const TPoint c = E.CurPos;
  NewLine(E);
  E.CurPos = c;
}

// Deletes the character at the cursor or, at the line's end, joins the next line. Backspace and
// DeleteWordRight pass false for MayDeleteBlock to get exactly one character: it turns off both
// the block deletion and the tab-wide deletion.
void DeleteChar(TEditor& E, bool MayDeleteBlock) {
  if (MayDeleteBlock && ReplacesBlock(E)) {
    E.DeleteBlock();
    return;
  }
  E.UnmarkBlock();
  E.TextChanged = 0;
  std::string& s = Load(E);
  const int32_t x = E.CurPos.X, y = E.CurPos.Y;
  if (x < Len(s)) {
    // Counts the blanks from the cursor on, without the line's last character. With BackspaceMode
    // and a tab size of 4, six blanks before a word lose four at once.
    int32_t k = 0;
    while (x + k < Len(s) - 1 && s[At(x + k)] == ' ') ++k;
    if (MayDeleteBlock && E.BackspaceMode && k >= Tab(E)) {
      E.AddUndo(kUndoLineChanged, y, x, TUndoData(s));
      s.erase(At(x), At(Tab(E)));
    } else {
      E.AddUndo(kUndoDeleteChars, y, x, TUndoData(s.substr(At(x), 1)));
      s.erase(At(x), 1);
    }
  } else if (y < E.LineCount() - 1) {
    const std::string next = E.GetLineText(y + 1);
    E.AddUndo(kUndoLinesJoined, y, x, TUndoData(next));
    // The next line is joined at the cursor's column, not at the text's end: "ab" with the cursor
    // at 4 and "cd" below become "ab  cd".
    PadTo(s, x);
    s += next;
    E.DeleteLine(y + 1);
  }
  E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
  E.TextChanged = 1;
  WriteBack(E);
}

// Finds the column to unindent to, or -1 if there is none left of the cursor. The nearest line
// above that qualifies decides: the result is the start of its last word before the starting
// column. From column 8, "    foo" above gives 4. With Line set, the search starts no further
// right than the current line's indentation.
int32_t UnindentTarget(TEditor& E, bool Line) {
  const std::string cur = E.GetLineText(E.CurPos.Y);
  const int32_t x = E.CurPos.X;
  const int32_t indent = Indentation(cur);
  const int32_t p = Line ? std::min(indent, x) : x;
  for (int32_t y = E.CurPos.Y - 1; y >= 0; --y) {
    std::string t = E.GetLineText(y);
    TrimRightAnsiVar(t);
    if (t.empty()) continue;
    // While the cursor is within the indentation, lines indented as deep or deeper are no step
    // back and are passed over; the first line of the text is taken in any case.
    if (x <= indent && Indentation(t) >= p && y > 0) continue;
    int32_t i = std::min(p, Len(t)) - 1;
    while (i >= 0 && IsBlank(t[At(i)])) --i;
    while (i >= 0 && !IsBlank(t[At(i)])) --i;
    const int32_t target = i + 1;
    return target < x ? target : -1;
  }
  // No line above has text: go back over the blanks before the cursor in its own line.
  int32_t i = std::min(x, Len(cur)) - 1;
  while (i >= 0 && IsBlank(cur[At(i)])) --i;
  return i + 1 < x ? i + 1 : -1;
}

// In insert mode characters are removed, in overwrite mode they are turned into blanks.
// BackspaceMode lets one key go back to a tab stop or, with ShiftTabMode, to the column
// UnindentTarget finds.
void Backspace(TEditor& E, uint32_t Command) {
  if (ReplacesBlock(E)) {
    E.DeleteBlock();
    return;
  }
  // There is nothing before the start of the text, and overwrite mode does not join lines.
  if (E.CurPos.X == 0 && (E.CurPos.Y == 0 || !E.InsertMode)) return;
  std::string& s = Load(E);
  if (E.CurPos.X > Len(s)) {
    // Beyond the end there is nothing to delete: the cursor goes to it.
    E.CurPos.X = Len(s);
    return;
  }
  const int32_t y = E.CurPos.Y;
  // Joins with the line above by deleting forward from that line's end.
  if (E.CurPos.X == 0) {
    --E.CurPos.Y;
    E.CurPos.X = Len(Load(E));
    DeleteChar(E, false);
    return;
  }
  if (E.InsertMode) {
    E.AddUndo(kUndoLineRewritten, y, E.CurPos.X, TUndoData(s));
    if (!E.ShiftTabMode) {
      int32_t n = 0;
      while (n < E.CurPos.X && s[At(E.CurPos.X - 1 - n)] == ' ') ++n;
      --E.CurPos.X;
      DeleteChar(E, false);
      // One character is gone by now, and the rest down to the tab stop follows. With a tab size
      // of 4 and eight blanks before column 8, the first deletion leads to 7, then 7 % 4 = 3 more
      // go and the cursor is at 4.
      if (n > 0 && E.BackspaceMode && n >= Tab(E)) {
        std::string& t = Load(E);
        const int32_t more = std::min(E.CurPos.X % Tab(E), E.CurPos.X);
        t.erase(At(E.CurPos.X - more), At(more));
        E.CurPos.X -= more;
        WriteBack(E);
      }
    } else {
      // Found before the deletion, since it depends on the line and cursor as they are now.
      const int32_t target = UnindentTarget(E, true);
      --E.CurPos.X;
      DeleteChar(E, false);
      if (target >= 0 && E.BackspaceMode && target < E.CurPos.X) {
        std::string& t = Load(E);
        t.erase(At(target), At(E.CurPos.X - target));
        E.CurPos.X = target;
        WriteBack(E);
      }
    }
    return;
  }
  int32_t target = E.CurPos.X - 1;
  if (E.BackspaceMode) {
    if (!E.ShiftTabMode)
      target = (E.CurPos.X - 1) / Tab(E) * Tab(E);
    else
      target = y == 0 ? 0 : std::max(UnindentTarget(E, true), 0);
  }
  if (!E.BackspaceMode && Command != 12224) target = E.CurPos.X - 1;
  while (E.CurPos.X > std::max(target, 0)) {
    --E.CurPos.X;
    std::string& t = Load(E);
    if (E.CurPos.X < Len(t)) {
      E.AddUndo(kUndoOverwritten, y, E.CurPos.X, TUndoData(t.substr(At(E.CurPos.X), 1)));
      t[At(E.CurPos.X)] = ' ';
    }
  }
  WriteBack(E);
}

void DeleteCurrentLine(TEditor& E) {
  E.UnmarkBlock();
  const std::string s = Load(E);
  if (E.CurPos.Y >= E.LineCount()) return;
  E.AddUndo(kUndoLinesDeleted, E.CurPos.Y, E.CurPos.X, TUndoData(s));
  E.DeleteLine(E.CurPos.Y);
}

// Number of columns to the next word start in a line above, or 0 if no line gives one, whereupon
// TabKey uses the plain tab stops. Under "foo  bar" a cursor at 0 gets 5; at 5, inside the last
// word, it gets 4, one column past that line's end.
int32_t SmartTabWidth(TEditor& E) {
  const int32_t c = E.CurPos.X;
  int32_t n = E.CurPos.Y - 1;
  while (n >= 0 && E.GetLineText(n).empty()) --n;
  if (n < 0) return 0;
  // Flags, by distance from line n modulo 256, the lines whose indentation is not smaller than
  // that of every nonempty line below them down to n.
  std::bitset<256> marks;
  int32_t least = Indentation(E.GetLineText(n));
  int32_t k = n;
  for (int32_t y = n; y >= 0; --y) {
    const std::string l = E.GetLineText(y);
    if (l.empty()) continue;
    const int32_t ind = Indentation(l);
    if (ind < least)
      least = ind;
    else
      marks.set(static_cast<std::size_t>((n - y) % 256));
    k = y;
    // The walk goes on upwards only while the cursor's column falls on a blank inside the line.
    if (!(c < Len(l) - 1 && IsBlank(l[At(c)]))) break;
  }
  int32_t r = n;
  // Between the line that ended the walk and line n, the topmost unflagged line becomes the
  // reference; without one it stays line n.
  if (k != n)
    for (int32_t y = k + 1; y < n; ++y)
      if (!E.GetLineText(y).empty() && !marks.test(static_cast<std::size_t>((n - y) % 256))) {
        r = y;
        break;
      }
  const std::string ref = E.GetLineText(r);
  if (c >= Len(ref)) return 0;
  int32_t x = c;
  while (x < Len(ref) && !IsBlank(ref[At(x)])) ++x;
  if (x >= Len(ref)) return x + 1 - c;
  while (x < Len(ref) && IsBlank(ref[At(x)])) ++x;
  return x - c;
}

// Shifts a shown block right by whole lines, or inserts a tab at the cursor. Command 12135 shifts
// the block only if its option is on; other commands do so regardless.
void TabKey(TEditor& E, uint32_t Command) {
  if (BlockShown(E) && (Command != 12135 || OptionE(kBlockTabBit))) {
    E.CursorMoved = 0;
    WidenToLines(E);
    // The width is reckoned from the cursor, so it goes to the first block line's indentation
    // first. At 6 with a tab size of 4 and no smart tab, two blanks lead to column 8.
    E.CurPos = {Indentation(E.GetLineText(E.BlockStart.Y)), E.BlockStart.Y};
    std::string piece;
    if (!E.ExpandTabs && Command == 12135) {
      piece = "\t";
    } else {
      const int32_t smart = E.SmartTab ? SmartTabWidth(E) : 0;
      piece.assign(At(smart > 0 ? smart : Tab(E) - E.CurPos.X % Tab(E)), ' ');
    }
    TUndoData d;
    d.Rect = TRect(E.BlockStart.X, E.BlockStart.Y, E.BlockEnd.X, E.BlockEnd.Y);
    d.Count = Len(piece);
    E.AddUndo(kUndoShiftRight, E.CurPos.Y, E.CurPos.X, d);
    E.CurPos.X += Len(piece);
    // Widening can put the block's end beyond the text, hence the second bound.
    for (int32_t y = E.BlockStart.Y; y <= LastBlockLine(E) && y < E.LineCount(); ++y)
      E.SetLine(y, piece + E.GetLineText(y));
    return;
  }
  E.UnmarkBlock();
  if (!E.ExpandTabs) {
    TypeChar(E, '\t');
    return;
  }
  std::string& s = Load(E);
  E.AddUndo(kUndoLineRewritten, E.CurPos.Y, E.CurPos.X, TUndoData(s));
  const int32_t smart = E.SmartTab ? SmartTabWidth(E) : 0;
  const int32_t w = smart > 0 ? smart : Tab(E) - E.CurPos.X % Tab(E);
  PadTo(s, E.CurPos.X);
  if (E.InsertMode) {
    s.insert(At(E.CurPos.X), At(w), ' ');
  } else {
    // Overwrite mode replaces w characters, so the line must be that long; text after them keeps
    // its column.
    PadTo(s, E.CurPos.X + w);
    s.replace(At(E.CurPos.X), At(w), At(w), ' ');
  }
  E.CurPos.X += w;
  WriteBack(E);
}

// Shifts a shown block left, or works as Backspace. One amount is worked out from the block's
// first line and used for all its lines.
void BackTab(TEditor& E, uint32_t Command) {
  // ShiftState is shared: code that reads it after this sees no Shift key held until it is set
  // again.
  ShiftState &= static_cast<uint8_t>(~(kbLeftShift | kbRightShift));
  if (BlockShown(E) && (Command != 12224 || OptionE(kBlockTabBit))) {
    E.CursorMoved = 0;
    WidenToLines(E);
    const int32_t indent = Indentation(E.GetLineText(E.BlockStart.Y));
    E.CurPos.X = indent;
    if (indent == 0 && !((EditorDefaults.Options >> kUnindentFlatBit) & 1)) return;
    // UnindentTarget works on the cursor's line, so the cursor must be on the block's first line
    // before the call.
    E.CurPos.Y = E.BlockStart.Y;
    int32_t a = -1;
    if (E.ShiftTabMode) {
      const int32_t t = UnindentTarget(E, true);
      if (t >= 0) a = indent - t;
    }
    // Without a target, go back to the previous tab stop: with a tab size of 4, an indentation of
    // 6 loses 2 and one of 8 loses 4.
    if (a < 0) a = E.CurPos.X % Tab(E) == 0 ? Tab(E) : E.CurPos.X % Tab(E);
    TUndoData d;
    d.Rect = TRect(E.BlockStart.X, E.BlockStart.Y, E.BlockEnd.X, E.BlockEnd.Y);
    d.Count = a;
    E.AddUndo(kUndoShiftLeft, E.CurPos.Y, E.CurPos.X, d);
    for (int32_t y = E.BlockStart.Y; y <= LastBlockLine(E) && y < E.LineCount(); ++y) {
      std::string l = E.GetLineText(y);
      // A line with less indentation than the amount loses only what it has, so no text is cut.
      l.erase(0, At(std::min(a, Indentation(l))));
      E.SetLine(y, l);
    }
    E.CurPos.X = std::max(E.CurPos.X - a, 0);
    return;
  }
  const std::string& s = Load(E);
  // In insert mode only blanks are taken back; with text right before the cursor nothing happens.
  const bool blankBefore = E.CurPos.X > 0 && E.CurPos.X <= Len(s) && IsBlank(s[At(E.CurPos.X - 1)]);
  if (blankBefore || !E.InsertMode) Backspace(E, Command);
}

void DeleteWordRight(TEditor& E) {
  E.UnmarkBlock();
  // A copy, because MoveByWord walks this text while DeleteChar changes the edit line.
  const std::string s = Load(E);
  if (E.CurPos.X < Len(s)) {
    int32_t pos = E.CurPos.X;
    MoveByWord(s, pos, [&](int32_t&) { DeleteChar(E, false); }, nullptr, OptionE(kWordPunctuationBit) ? 3 : 2);
    return;
  }
  if (E.CurPos.Y >= E.LineCount() - 1) return;
  // At the line's end the next line is joined and its leading blanks are removed. The loop stops
  // at the end of the joined line, so no further line is drawn in.
  DeleteChar(E, false);
  for (;;) {
    const std::string& t = Load(E);
    if (E.CurPos.X >= Len(t) || !IsBlank(t[At(E.CurPos.X)])) break;
    DeleteChar(E, false);
  }
}

// Walks a copy of the line to the left and deletes the character before the cursor at each step.
// At column 0 it falls back on Backspace.
void DeleteWordLeft(TEditor& E) {
  const std::string s = Load(E);
  if (E.CurPos.X > Len(s)) E.CurPos.X = Len(s);
  if (E.CurPos.X == 0) {
    Backspace(E, 0);
    return;
  }
  int32_t pos = E.CurPos.X;
  MoveByWord(
      s, pos,
      [&](int32_t&) {
        std::string& t = Load(E);
        E.AddUndo(kUndoLineChanged, E.CurPos.Y, E.CurPos.X, TUndoData(t));
        t.erase(At(E.CurPos.X - 1), 1);
        --E.CurPos.X;
        WriteBack(E);
      },
      nullptr, OptionE(kWordPunctuationBit) ? 1 : 0);
}

void ToggleCharCase(TEditor& E, bool AtRandom) {
  std::string& s = Load(E);
  if (E.CurPos.X < Len(s)) {
    const char c = s[At(E.CurPos.X)];
    char to = LoCaseChar(c);
    // A character that differs from its upper case is lower case and is raised; others are
    // lowered. With AtRandom a lower-case letter is left as it is when the draw gives 0, while an
    // upper-case one is always lowered.
    if (UpCaseChar(c) != c && !(AtRandom && Random(2) == 0)) to = UpCaseChar(c);
    E.AddUndo(kUndoLineRewritten, E.CurPos.Y, E.CurPos.X, TUndoData(s));
    s[At(E.CurPos.X)] = to;
    ++E.CurPos.X;
    WriteBack(E);
  } else if (E.CurPos.Y < E.LineCount() - 1) {
    E.CurPos = {0, E.CurPos.Y + 1};
  }
}

// Maps the command to a mode for ChangeTextCase and a flag for the word variants. An unknown
// command or an empty line returns before an undo step is recorded.
void ChangeCaseAtCursor(TEditor& E, uint32_t Command) {
  int32_t mode = 0;
  bool word = false;
  switch (Command) {
    case 12160: case 12163: mode = kCaseUpper; word = Command == 12163; break;
    case 12161: case 12164: mode = kCaseLower; word = Command == 12164; break;
    case 12162: case 12165: mode = kCaseCapitalize; word = Command == 12165; break;
    case 62001: case 62004: mode = kCaseToggle; word = Command == 62004; break;
    case 62000: case 62003: mode = kCaseReverse; word = Command == 62003; break;
    case 62002: mode = kCaseSqueezeSpaces; break;
    case 62005: mode = kCaseDelSpaces; break;
    case 62006: mode = kCaseDelUnquotedSpaces; break;
    case 17095: case 17096: mode = kCaseRandom; word = Command == 17096; break;
    default: return;
  }
  std::string& s = Load(E);
  if (s.empty()) return;
  E.AddUndo(kUndoLineRewritten, E.CurPos.Y, E.CurPos.X, TUndoData(s));
  std::string r;
  // The column is passed counted from 1, and the result is built apart from s, which is the text
  // being read.
  ChangeTextCase(r, s, E.CurPos.X + 1, 0, mode, word);
  s = r;
  WriteBack(E);
}

void InsertStamp(TEditor& E, uint32_t Command) {
  std::string& s = Load(E);
  std::string stamp = Command == 12215 ? "v3.00.0010v " + os::OsName()
                                       : std::string(CurrentDateOrTimeStr(Command == 12167).view());
  if (Len(stamp) > kStampLimit) stamp.resize(At(kStampLimit));
  // The cut may leave blanks at the end; they go before the cursor is moved by the stamp's length.
  TrimRightAnsiVar(stamp);
  E.AddUndo(kUndoLineToLines2, E.CurPos.Y, E.CurPos.X, TUndoData(s, 1));
  PadTo(s, E.CurPos.X);
  s.insert(At(E.CurPos.X), stamp);
  E.CurPos.X += Len(stamp);
  WriteBack(E);
}

// Command 19009 exchanges the cursor's line with the next, 19031 and 19032 two words, 19033 two
// paragraphs. The word and paragraph hooks report what they find through the block fields, so
// block and cursor are saved first and the block is put back afterwards.
void SwapCommand(TEditor& E, uint32_t Command, bool Backward) {
  if (Command == 19009) {
    if (BlockShown(E)) {
      ErrorBoxLng(kErrLineMoveBlock);
      return;
    }
    if (E.CurPos.Y >= E.LineCount() - 1) return;
    const std::string line = Load(E);
    // After the deletion the cursor is on what was the next line, and the copied line goes in
    // below it.
    DeleteCurrentLine(E);
    E.InsertLineBelow(line);
    return;
  }
  if (Command == 19031 || Command == 19032) {
    if (!EditorHooks.MarkWord) return;
    E.LockDraw();
    const TPoint cursor = E.CurPos, bs = E.BlockStart, be = E.BlockEnd;
    const uint8_t visible = E.BlockVisible;
    EditorHooks.MarkWord(E, Backward);
    const TPoint s1 = E.BlockStart, e1 = E.BlockEnd;
    Message(&E, evCommand, 12111, nullptr);
    EditorHooks.MarkWord(E, Backward);
    const TPoint s2 = E.BlockStart, e2 = E.BlockEnd;
    // Both words must be nonempty, lie within one line each and start at different places;
    // otherwise only the cursor and block are restored.
    const bool both = s1.Y == e1.Y && s2.Y == e2.Y && e1.X > s1.X && e2.X > s2.X && s1 != s2;
    if (both) {
      std::string l1 = E.GetLineText(s1.Y), l2 = E.GetLineText(s2.Y);
      const std::string w1 = l1.substr(At(s1.X), At(e1.X - s1.X)), w2 = l2.substr(At(s2.X), At(e2.X - s2.X));
      E.AddUndo(kUndoLineRewritten, s1.Y, s1.X, TUndoData(l1));
      if (s1.Y == s2.Y) {
        l1.replace(At(s2.X), w2.size(), w1);
        l1.replace(At(s1.X), w1.size(), w2);
        E.SetLine(s1.Y, l1);
      } else {
        E.AddUndo(kUndoLineRewritten, s2.Y, s2.X, TUndoData(l2));
        l1.replace(At(s1.X), w1.size(), w2);
        l2.replace(At(s2.X), w2.size(), w1);
        E.SetLine(s1.Y, l1);
        E.SetLine(s2.Y, l2);
      }
      E.CurPos = s1;
    } else {
      E.CurPos = cursor;
    }
    E.BlockStart = bs;
    E.BlockEnd = be;
    E.BlockVisible = visible;
    E.UnlockDraw();
    return;
  }
  if (Command == 19033) {
    if (!EditorHooks.MarkParagraph) return;
    E.LockDraw();
    const uint8_t column = E.ColumnBlocks;
    // Paragraphs are taken and inserted as stream text; the column setting comes back at the end.
    E.ColumnBlocks = 0;
    const TPoint cursor = E.CurPos, bs = E.BlockStart, be = E.BlockEnd;
    const uint8_t visible = E.BlockVisible;
    EditorHooks.MarkParagraph(E);
    const TPoint s1 = E.BlockStart, e1 = E.BlockEnd;
    // From the end of the first paragraph the second call finds the one after it.
    E.CurPos = e1;
    EditorHooks.MarkParagraph(E);
    const TPoint s2 = E.BlockStart, e2 = E.BlockEnd;
    // Both must hold text and the second must not begin before the first ends. Otherwise nothing
    // is exchanged.
    if (s1 != s2 && e1.Greater(s1) && e2.Greater(s2) && !e1.Greater(s2)) {
      E.BlockStart = s2;
      E.BlockEnd = e2;
      E.BlockVisible = 1;
      TStreamList* second = E.GetBlock(nullptr);
      E.BlockStart = s1;
      E.BlockEnd = e1;
      E.BlockVisible = 1;
      TStreamList* first = E.GetBlock(nullptr);
      // Room for both exchanges before the first begins.
      auto room = [&](TPoint S, TPoint End, TStreamList* With) {
        E.BlockStart = S;
        E.BlockEnd = End;
        E.CurPos = S;
        return E.ReplaceRoom(With);
      };
      // The room is added up for both exchanges, so that the text cannot be left with only one of
      // them done. If it does not suffice, both lists are freed and cleared, which skips the
      // exchange.
      if (first && second && !E.RoomForText(room(s2, e2, first) + room(s1, e1, second))) {
        FreeAndClear(first);
        FreeAndClear(second);
      }
      if (first && second) {
        // The later paragraph first, so the earlier one's place stays.
        E.BlockStart = s2;
        E.BlockEnd = e2;
        E.BlockVisible = 1;
        E.DeleteBlock();
        E.CurPos = s2;
        E.InsertBlock(first, true, true);
        // An inserted list is no longer this function's to free; the null pointer keeps the
        // FreeObject below away from it.
        first = nullptr;
        E.BlockStart = s1;
        E.BlockEnd = e1;
        E.BlockVisible = 1;
        E.DeleteBlock();
        E.CurPos = s1;
        E.InsertBlock(second, true, true);
        second = nullptr;
      }
      FreeObject(first);
      FreeObject(second);
      E.CurPos = s1;
    } else {
      E.CurPos = cursor;
    }
    E.ColumnBlocks = column;
    E.BlockStart = bs;
    E.BlockEnd = be;
    E.BlockVisible = visible;
    E.UnlockDraw();
  }
}

}  // namespace qor
