/*
 * Keeps the occurrences ordered by line and column and answers position queries from the states
 * that one full walk gives them. Scan records delimiters without a state, RecomputeStates pairs
 * them up, and MarkOutside condenses the result into bits that let OutsideUntilSlow pass over
 * quiet columns. The queries bring the states up to date first, while Locate, RunLength and
 * NextChange take the list as it stands. Code that alters the list has to call Changed, or the
 * cached line start goes stale, and has to clear OutsideMarked_ when occurrences come or go.
 */
#include "highlight/tracker.h"

#include <algorithm>
#include <bit>

#include "core/strings.h"
#include "highlight/matchers.h"

namespace qor {
namespace {

constexpr uint8_t kNoGroup = 0xFF;
// Quote kinds are numbered from kDelimQuote up, above the pair groups. kNoGroup lies in that range
// too and is excluded, or the start of a walk would look like an open string.
bool IsQuoteGroup(uint8_t G) { return G >= kDelimQuote && G != kNoGroup; }

}  // namespace

TMultiLineTracker::TMultiLineTracker(uint8_t AMaxDepth, bool AStringsSpanLines, const uint8_t* ACommentStartPos)
    : TSortedCollection(32, 16),
      MaxDepth(AMaxDepth),
      StringsSpanLines(AStringsSpanLines ? 1 : 0),
      CommentStartPos(ACommentStartPos) {}

// Only the position counts: two occurrences at one line and column are equal whatever their text
// or group, which is how AddOccurrence finds a duplicate.
int32_t TMultiLineTracker::Compare(void* Key1, void* Key2) {
  const auto* a = static_cast<TOccurrence*>(Key1);
  const auto* b = static_cast<TOccurrence*>(Key2);
  if (a->Line != b->Line) return a->Line < b->Line ? -1 : 1;
  return a->Column < b->Column ? -1 : a->Column > b->Column ? 1 : 0;
}

// No memory is released: the occurrence is handed out again by NewOccurrence, so a pointer kept to
// it would soon describe something else.
void TMultiLineTracker::FreeItem(void* Item) { Spare_.push_back(static_cast<TOccurrence*>(Item)); }

void TMultiLineTracker::AddChunk() {
  static constexpr std::size_t kChunk = 1024;
  Chunks_.push_back(std::make_unique<TOccurrence[]>(kChunk));
  TOccurrence* c = Chunks_.back().get();
  // Pushed from last to first, because NewOccurrence takes from the back and so hands the chunk
  // out in address order.
  for (std::size_t i = kChunk; i-- > 0;) Spare_.push_back(c + i);
}

int32_t TMultiLineTracker::FirstOfLine(int32_t Line) {
  // Lines are mostly added at the end.
  if (Count == 0 || Occ(Count - 1).Line < Line) return Count;
  int32_t lo = 0, hi = Count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (Occ(mid).Line < Line)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int32_t TMultiLineTracker::FindLineStart(int32_t Line) {
  int32_t at = 0;
  if (CachedLine_ >= 0 && Line > CachedLine_ && CachedFirst_ <= Count) {
    // The lines of a view are asked for in order: a few steps on from the
    // last one (whose predecessors all lie above it) before a search.
    at = CachedFirst_;
    const int32_t steps = std::min(Count, at + 8);
    while (at < steps && Occ(at).Line < Line) ++at;
    // Reached only when all the steps fell short of Line, so a long jump costs a binary search and
    // not a walk.
    if (at == steps && at < Count && Occ(at).Line < Line) at = FirstOfLine(Line);
  } else {
    at = FirstOfLine(Line);
  }
  CachedLine_ = Line;
  CachedFirst_ = at;
  return at;
}

void TMultiLineTracker::AddOccurrence(std::string_view Text, uint8_t Group, uint8_t Length, int32_t Line,
                                      int32_t Column, bool IsStart, bool IsQuote) {
  Changed();
  OutsideMarked_ = 0;
  TOccurrence* o = NewOccurrence();
  *o = TOccurrence();
  o->Group = Group;
  o->Text = Text;
  o->Len = Length;
  o->Line = Line;
  o->Column = Column;
  o->EndColumn = Column + Length - 1;
  o->IsStart = IsStart ? 1 : 0;
  o->IsQuote = IsQuote ? 1 : 0;
  // Stays Count, which appends, unless the last occurrence lies at or after the new one and Search
  // sets another index.
  int32_t at = Count;
  // Most occurrences are recorded in order, after every other one.
  if (Count > 0 && Compare(OccurrenceAt(Count - 1), o) >= 0 && Search(o, at)) {
    if (OccurrenceAt(at)->IsStart == o->IsStart) {
      FreeItem(o);
      return;
    }
    AtReplace(at, o);
    return;
  }
  if (!AtInsert(at, o)) FreeItem(o);
}

void TMultiLineTracker::RemoveLine(int32_t Line) {
  const int32_t first = FirstOfLine(Line);
  int32_t end = first;
  while (end < Count && Occ(end).Line == Line) ++end;
  if (end == first) return;
  Changed();
  OutsideMarked_ = 0;
  // Back to front, so that the indexes still to be freed do not shift.
  for (int32_t i = end; i-- > first;) AtFree(i);
  // A delimiter that goes can change the pairing of everything after it, so no state can be kept.
  Dirty = 1;
}

void TMultiLineTracker::ScanLine(std::string_view S, int32_t Len, int32_t Line, TDelimiterCollection& Delims,
                                 bool MarkDirty, bool CountDepth) {
  RemoveLine(Line);
  Scan(S, Len, Line, Delims, MarkDirty, CountDepth);
}

void TMultiLineTracker::Scan(std::string_view S, int32_t Len, int32_t Line, TDelimiterCollection& Delims,
                             bool MarkDirty, bool CountDepth) {
  bool recorded = false, commented = false;
  const char* p = S.data();
  Len = std::clamp<int32_t>(Len, 0, static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)));
  // Only the characters that may begin a delimiter are looked at, 64
  // columns at a time; next: where the scan goes on after the last one.
  int32_t next = 0;
  for (int32_t base = 0; Delims.Count > 0 && base < Len; base += 64)
    for (uint64_t starts = Delims.StartsFrom(p, base, Len); starts; starts &= starts - 1) {
      const int32_t column = base + std::countr_zero(starts);
      int32_t index = 0;
      // Skips start bits inside the delimiter just matched: after a two-character one at column
      // 66, next is 68 and the bit for column 67 is passed over.
      if (column < next) continue;
      if (!Delims.FindAtStart(p, Len, column, index)) {
        next = column + 1;
        continue;
      }
      const TDelimiter& d = *static_cast<const TDelimiter*>(Delims.Items[index]);
      next = column + d.Len;
      bool isQuote = false;
      switch (d.Kind) {
        case kDelimPair:
          // Behind a line comment a start opens nothing, but an end is still recorded, since it
          // may close a comment from an earlier line.
          if (commented && d.IsStart) continue;
          if (CountDepth && d.Group < kCountedGroups) {
            // The counts carry over from call to call, so a counted scan has to take the lines in
            // text order.
            int32_t& open = Depths[d.Group];
            if (d.IsStart)
              ++open;
            else if (open > 0)
              --open;
            else
              continue;
          }
          break;
        case kDelimLine:
          // Takes effect only when nothing was recorded before it on this line.
          if (!recorded) commented = true;
          continue;
        case kDelimColumn:
          if (CommentStartPos && column == *CommentStartPos) commented = true;
          continue;
        default:
          if (d.Escapable() && column > 0 && p[column - 1] == '\\') continue;
          isQuote = true;
          break;
      }
      recorded = true;
      const bool isStart = !isQuote && d.IsStart;
      // Appending is right only when the last occurrence lies before this one; otherwise
      // AddOccurrence finds the place and deals with a duplicate position.
      if (Count > 0 &&
          (Occ(Count - 1).Line > Line || (Occ(Count - 1).Line == Line && Occ(Count - 1).Column >= column))) {
        AddOccurrence(d.Text.view(), d.Group, d.Len, Line, column, isStart, isQuote);
        continue;
      }
      // After every other one: appended as it is.
      Changed();
      OutsideMarked_ = 0;
      TOccurrence* o = NewOccurrence();
      // Every field is written, because a recycled occurrence still holds its former values.
      o->Group = d.Group;
      o->Text = d.Text;
      o->Len = d.Len;
      o->Line = Line;
      o->Column = column;
      o->EndColumn = column + d.Len - 1;
      o->State = 0;
      o->IsStart = isStart ? 1 : 0;
      o->IsQuote = isQuote ? 1 : 0;
      o->Outside = 0;
      if (!Append(o)) FreeItem(o);
    }
  if (MarkDirty && recorded) Dirty = 1;
}

void TMultiLineTracker::DeleteLineScan(int32_t Line) {
  RemoveLine(Line);
  // Needed besides the call in RemoveLine, which returns early for a line without occurrences,
  // while the shift below moves line numbers all the same.
  Changed();
  // The shift keeps the order and never joins two lines, so it does not make the states stale.
  for (int32_t i = Count; i-- > 0 && Occ(i).Line > Line;) --OccurrenceAt(i)->Line;
}

// One walk with the open depth and its group: a start, a start, an end and an end of one group get
// 1, 2, 2 and 1. A depth of 0 or less means that nothing is open.
void TMultiLineTracker::RecomputeStates() {
  int32_t depth = -1, openLine = -1;
  uint8_t current = kNoGroup;
  for (int32_t i = 0; i < Count; ++i) {
    TOccurrence& o = *static_cast<TOccurrence*>(Items[i]);
    // Where strings end with their line, an open one is dropped once a delimiter of another group
    // turns up on a later line.
    if (!StringsSpanLines && IsQuoteGroup(current) && o.Group != current && o.Line > openLine) depth = -1;
    if (depth > 0 && o.Group == current) {
      if (o.IsQuote) {
        o.State = 1;
        // Scan records quotes without a direction; it is settled here and where a quote opens,
        // again on each walk.
        o.IsStart = 0;
        depth = 0;
        continue;
      }
      if (!o.IsStart) {
        o.State = static_cast<int16_t>(depth);
        --depth;
        continue;
      }
      // At the limit a further start is ignored and the depth stays. With MaxDepth 1, a start, a
      // start and an end get 1, -1 and 1, so the first end closes the comment.
      if (depth >= MaxDepth) {
        o.State = -1;
        depth = MaxDepth;
      } else {
        o.State = static_cast<int16_t>(depth + 1);
      }
    } else if (depth > 0) {
      o.State = IsQuoteGroup(current) ? 0 : -1;
    } else if (o.IsQuote) {
      o.State = 1;
      o.IsStart = 1;
      openLine = o.Line;
    } else {
      o.State = o.IsStart ? 1 : 0;
    }
    if (o.State > 0) {
      depth = o.State;
      current = o.Group;
    } else if (!o.IsStart && o.State == 0 && !IsQuoteGroup(current)) {
      // An end with nothing open. Quote groups are left out of the condition, or an end delimiter
      // inside a string would end that string for the walk.
      depth = -1;
      current = o.Group;
    }
  }
  Dirty = 0;
  OutsideMarked_ = 0;
}

void TMultiLineTracker::MarkOutside() {
  // What CommentStateAt and StringStateAt conclude from the occurrence they
  // locate, at its first column (Locate finds it there) and between it and
  // the next one (it is the last before the position); positions on its
  // other columns are not marked.
  bool pairBefore = false;            // a pair delimiter comes earlier
  const TOccurrence* open = nullptr;  // the last earlier occurrence with a state above 0
  for (int32_t i = 0; i < Count; ++i) {
    TOccurrence& o = *static_cast<TOccurrence*>(Items[i]);
    bool commentAt = false, commentAfter = false, stringAt = false, stringAfter = false;
    if (o.IsQuote) {
      commentAt = commentAfter = o.State == -1 && pairBefore;
      stringAt = o.State > 0;
    } else {
      commentAt = o.State != 0;
      commentAfter = o.State == -1 || (o.IsStart && o.State >= 1) || (!o.IsStart && o.State >= 2);
      // A pair delimiter without an active state lies in a string when the last active occurrence
      // is an opening quote, the same one StringStateAt walks back to.
      if (o.State <= 0) stringAt = stringAfter = open && open->IsQuote && open->IsStart;
    }
    if (o.IsQuote) stringAfter = o.State > 0 && o.IsStart;
    o.Outside =
        static_cast<uint8_t>((commentAt ? 0 : kOutCommentAt) | (stringAt ? 0 : kOutStringAt) |
                             (commentAfter ? 0 : kOutCommentAfter) | (stringAfter ? 0 : kOutStringAfter));
    if (!o.IsQuote) pairBefore = true;
    if (o.State > 0) open = &o;
  }
  OutsideMarked_ = 1;
}

int32_t TMultiLineTracker::OutsideUntilSlow(int32_t Line, int32_t Column, bool Comments, bool Strings) {
  Recompute();
  if (!OutsideMarked_) MarkOutside();
  const auto at = static_cast<uint8_t>((Comments ? kOutCommentAt : 0) | (Strings ? kOutStringAt : 0));
  // The bits for after an occurrence sit two places above those for at it: asking for both kinds
  // gives 3 for at and 12 for after.
  const auto after = static_cast<uint8_t>(at << 2);
  int32_t i = LineStart(Line);
  while (i < Count && Occ(i).Line == Line && Occ(i).Column < Column) ++i;
  if (i > 0 && !(i < Count && Occ(i).Line == Line && Occ(i).Column == Column)) {
    // Column lies after the occurrence before it, or on a later column of it.
    const TOccurrence& o = Occ(i - 1);
    // The later columns of a longer delimiter have no bits, so the queries themselves are asked
    // here.
    if (o.Line == Line && o.EndColumn >= Column) {
      int32_t len = 0;
      if ((Comments && CommentStateAt(len, Column, Line)) || (Strings && StringStateAt(len, Column, Line)))
        return Column;
      return NextChange(Line, Column);
    }
    if ((o.Outside & after) != after) return Column;
  }
  // On from occurrence to occurrence while each is quiet, the columns after
  // the one-character ones too.
  for (; i < Count && Occ(i).Line == Line; ++i) {
    const TOccurrence& o = Occ(i);
    if ((o.Outside & at) != at) return o.Column;
    // Stops at the second column of a longer delimiter: a quiet one on columns 5 and 6 gives 6,
    // and the caller has to ask again from there.
    if (o.EndColumn != o.Column || (o.Outside & after) != after) return o.Column + 1;
  }
  return INT32_MAX;
}

int32_t TMultiLineTracker::Locate(int32_t Line, int32_t Column) {
  int32_t at = LineStart(Line);
  while (at < Count && Occ(at).Line == Line && Occ(at).Column < Column) ++at;
  if (at < Count && Occ(at).Line == Line && Occ(at).Column == Column) return at;
  // A delimiter that Column cuts through is passed over until its last column: one on columns 5 to
  // 7 is found for column 7, but not for 6.
  for (int32_t i = at; i-- > 0;) {
    const TOccurrence& o = Occ(i);
    if (o.Line < Line || o.EndColumn <= Column) return i;
  }
  return -1;
}

int32_t TMultiLineTracker::NextChange(int32_t Line, int32_t Column) {
  // For an occurrence on columns 5 to 7, the answers from columns 4, 5, 6 and 7 are 5, 6, 7 and 8.
  for (int32_t i = LineStart(Line); i < Count && Occ(i).Line == Line; ++i) {
    const TOccurrence& o = Occ(i);
    if (o.Column > Column) return o.Column;
    if (o.Column + 1 > Column) return o.Column + 1;
    if (o.EndColumn > Column) return o.EndColumn;
    if (o.EndColumn + 1 > Column) return o.EndColumn + 1;
  }
  return INT32_MAX;
}

int32_t TMultiLineTracker::RunLength(int32_t Index, int32_t Line, int32_t Column) {
  for (int32_t i = Index; i < Count; ++i) {
    const TOccurrence& o = Occ(i);
    if (o.Line > Line) break;
    // Only an outermost end or a closing quote matches, as nested ends have state 2 or more. A
    // closer on columns 10 and 11 gives 8 from column 4.
    if (o.IsStart == 0 && o.State == 1 && o.Line == Line) return o.EndColumn - Column + 1;
  }
  return -1;
}

bool TMultiLineTracker::CommentStateAt(int32_t& Length, int32_t Column, int32_t Line) {
  Recompute();
  Length = 0;
  const int32_t at = Locate(Line, Column);
  if (at < 0) return false;
  const TOccurrence& o = Occ(at);
  if (o.IsQuote && o.State > 0) return false;
  int32_t from = at;
  if (o.IsQuote) {
    while (from >= 0 && Occ(from).IsQuote) --from;
    if (from < 0) return false;
  }
  // An end of state 2 or more leaves an outer level open, so the text after it is still inside.
  // The last case counts the columns of an outermost end as part of its comment.
  const bool inside = o.State == -1 || (!o.IsQuote && o.IsStart && o.State >= 1) ||
                      (!o.IsQuote && !o.IsStart && o.State >= 2) ||
                      (o.Line == Line && o.EndColumn >= Column && o.State != 0);
  if (!inside) return false;
  Length = RunLength(from, Line, Column);
  return true;
}

bool TMultiLineTracker::StringStateAt(int32_t& Length, int32_t Column, int32_t Line) {
  Recompute();
  Length = 0;
  int32_t at = Locate(Line, Column);
  if (at < 0) return false;
  if (!Occ(at).IsQuote && Occ(at).State <= 0) {
    while (at >= 0 && Occ(at).State <= 0) --at;
    if (at < 0) return false;
  }
  const TOccurrence& o = Occ(at);
  if (!o.IsQuote && o.State > 0) return false;
  if (o.IsQuote && o.State <= 0) return false;
  // A closing quote belongs to its string, but the text after it does not.
  if (o.IsQuote && !o.IsStart && !(o.Line == Line && o.Column == Column)) return false;
  Length = RunLength(at, Line, Column);
  return true;
}

}  // namespace qor
