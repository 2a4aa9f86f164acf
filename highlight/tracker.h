// The multi-line tracker: every comment-pair delimiter and every quote of
// a whole text with its line and column, sorted by position, each with the
// nesting state a walk from the first to the last gives it. The line
// colouring asks it whether a position lies in a comment or a string that
// began on an earlier line, and how far that runs on the line. Its owner
// keeps it in step with the text: a scan of every line after loading, and
// one call for each line that is inserted, deleted or rewritten. The
// states are recomputed when they are next asked for (a query or
// Recompute), so a run of line changes costs one pass over the list.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/collect.h"
#include "core/strtypes.h"

namespace qor {

class TDelimiterCollection;

struct TOccurrence {
  uint8_t Group = 0;  // the delimiter's group; quotes carry their kind
  ShortStr<10> Text;
  uint8_t Len = 0;
  int32_t Line = 0;
  int32_t Column = 0;
  int32_t EndColumn = 0;  // Column + Len - 1
  int16_t State = 0;
  uint8_t IsStart = 0;
  uint8_t IsQuote = 0;
  // What the queries answer on it and after it (kOut... bits), kept with
  // the states.
  uint8_t Outside = 0;
};

// Bits of TOccurrence::Outside: no comment, no string at the occurrence's
// first column; no comment, no string from the column after its last one
// up to the next occurrence.
enum : uint8_t {
  kOutCommentAt = 0x01,
  kOutStringAt = 0x02,
  kOutCommentAfter = 0x04,
  kOutStringAfter = 0x08,
};

// States after Recompute: a start opening a comment at depth 1 and more,
// an end closing one (1: the outermost), 1 on an opening or closing
// quote, 0 for a delimiter that takes no part (an end outside any comment,
// a delimiter inside a string), -1 for one ignored inside a comment.
class TMultiLineTracker : public TSortedCollection {
 public:
  static constexpr int32_t kCountedGroups = 16;

  uint8_t MaxDepth = 0;
  uint8_t Dirty = 0;
  uint8_t StringsSpanLines = 0;
  std::array<int32_t, kCountedGroups> Depths{};  // open starts per group while a whole text is scanned
  const uint8_t* CommentStartPos = nullptr;

  TMultiLineTracker(uint8_t AMaxDepth, bool AStringsSpanLines, const uint8_t* ACommentStartPos);
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
  TOccurrence* OccurrenceAt(int32_t Index) { return static_cast<TOccurrence*>(At(Index)); }
  // Index within 0 .. Count-1, unchecked.
  const TOccurrence& Occ(int32_t Index) const { return *static_cast<const TOccurrence*>(Items[Index]); }

  // Forgets the occurrences of Line and records those of the Len
  // characters of S. MarkDirty: the states are to be recomputed when
  // something was recorded. CountDepth (the scan of a whole text): an end with no
  // open start of its group before it is left out.
  void ScanLine(std::string_view S, int32_t Len, int32_t Line, TDelimiterCollection& Delims, bool MarkDirty,
                bool CountDepth);
  // A line was inserted before Line: the occurrences from Line on move one
  // line down, then ScanLine.
  void InsertLineScan(std::string_view S, int32_t Line, TDelimiterCollection& Delims, bool MarkDirty,
                      bool CountDepth) {
    Changed();
    for (int32_t i = Count; i-- > 0 && Occ(i).Line >= Line;) ++static_cast<TOccurrence*>(Items[i])->Line;
    // The line holds no occurrences now.
    Scan(S, static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)), Line, Delims, MarkDirty,
         CountDepth);
  }
  // Line was deleted: its occurrences go, those below move one line up.
  void DeleteLineScan(int32_t Line);
  // The occurrences of Line removed; the states are to be recomputed.
  void RemoveLine(int32_t Line);
  // All states again, when dirty.
  void Recompute() {
    if (Dirty) RecomputeStates();
  }
  // Whether the position lies in a comment; Length: how far it runs on the
  // line from Column through the closing delimiter, -1 past the line's end.
  bool CommentStateAt(int32_t& Length, int32_t Column, int32_t Line);
  // The same for a string, through its closing quote.
  bool StringStateAt(int32_t& Length, int32_t Column, int32_t Line);
  // Inserts an occurrence; one at the same position stays when its IsStart
  // is the same, else the new one takes its place.
  void AddOccurrence(std::string_view Text, uint8_t Group, uint8_t Length, int32_t Line, int32_t Column,
                     bool IsStart, bool IsQuote);
  // The column up to which no position of Line from Column on lies in a
  // comment (with Comments) or a string (with Strings): CommentStateAt and
  // StringStateAt answer false everywhere before it. Column itself when
  // one of them answers true there.
  int32_t OutsideUntil(int32_t Line, int32_t Column, bool Comments, bool Strings) {
    if (!Dirty && OutsideMarked_) {
      // A line without occurrences, asked for after the one above it,
      // is settled by the last occurrence before it.
      int32_t i = CachedFirst_;
      if (Line != CachedLine_) {
        if (Line != CachedLine_ + 1 || CachedLine_ < 0 || i > Count) return OutsideUntilSlow(Line, Column, Comments, Strings);
        for (const int32_t steps = std::min(Count, i + 8); i < Count && Occ(i).Line < Line; ++i)
          if (i == steps) return OutsideUntilSlow(Line, Column, Comments, Strings);
        CachedLine_ = Line;
        CachedFirst_ = i;
      }
      if (i >= Count || Occ(i).Line != Line) {
        const auto after = static_cast<uint8_t>(((Comments ? kOutCommentAt : 0) | (Strings ? kOutStringAt : 0)) << 2);
        return i == 0 || (Occ(i - 1).Outside & after) == after ? INT32_MAX : Column;
      }
    }
    return OutsideUntilSlow(Line, Column, Comments, Strings);
  }
  // The first column after Column where an answer for Line may differ
  // from the one at Column other than by the length's shortening by one
  // per column (a start, second, last or following column of an
  // occurrence); INT32_MAX when there is none.
  int32_t NextChange(int32_t Line, int32_t Column);

 private:
  // The index of the first occurrence of Line or after it.
  int32_t FirstOfLine(int32_t Line);
  // The occurrence for a position: the one that starts there, else the
  // last one on an earlier line or ending on Line at or before Column; -1
  // when none.
  int32_t Locate(int32_t Line, int32_t Column);
  // From Index on, the first closing occurrence (IsStart 0, state 1): its
  // length on Line from Column, -1 when the text runs past Line first.
  int32_t RunLength(int32_t Index, int32_t Line, int32_t Column);
  // The first occurrence of the line last looked up, kept while nothing
  // changes (the colouring asks many times about one line).
  int32_t LineStart(int32_t Line) { return Line == CachedLine_ ? CachedFirst_ : FindLineStart(Line); }
  int32_t FindLineStart(int32_t Line);
  int32_t OutsideUntilSlow(int32_t Line, int32_t Column, bool Comments, bool Strings);
  void RecomputeStates();
  // The Outside bits of every occurrence from the states.
  void MarkOutside();
  void Changed() { CachedLine_ = -1; }
  // Occurrences come from chunks of the tracker's own and go back there:
  // a text holds hundreds of thousands of them. A new one holds what the
  // last one there held.
  TOccurrence* NewOccurrence() {
    if (Spare_.empty()) AddChunk();
    TOccurrence* o = Spare_.back();
    Spare_.pop_back();
    return o;
  }
  void AddChunk();
  // ScanLine of a line that holds no occurrences.
  void Scan(std::string_view S, int32_t Len, int32_t Line, TDelimiterCollection& Delims, bool MarkDirty,
            bool CountDepth);

  uint8_t OutsideMarked_ = 0;  // the Outside bits hold for the occurrences as they are
  int32_t CachedLine_ = -1;
  int32_t CachedFirst_ = 0;
  std::vector<std::unique_ptr<TOccurrence[]>> Chunks_;
  std::vector<TOccurrence*> Spare_;
};

}  // namespace qor
