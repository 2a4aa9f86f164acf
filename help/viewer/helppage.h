// The help page: one topic entry laid out for the help viewer's width.
// The topic markup (help/kinds/topics.h) becomes page lines of at most
// 255 characters, with margin columns kept at the left and counted at the
// right; each link becomes a rectangle with its target and each highlight
// and colour a span. Lines break only at blanks outside links, so a link
// moves to the next line whole. The page remembers where in the text each
// line starts, so that the viewer keeps its cursor on the same text when
// the width changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/objects.h"
#include "core/strtypes.h"
#include "help/kinds/topics.h"

namespace qor {

// Where a link shows (its first and its last character, inclusive; X the
// column, Y the line) and where it leads.
struct THelpPageLink {
  TPoint Start;
  TPoint End;
  int32_t FileNo = 0;
  int32_t TopicId = 0;
};

// A drawn cell inside the span gets attribute := (attribute AND Mask) OR
// Colour.
struct THelpPageSpan {
  uint8_t Colour = 0;
  TPoint Start;
  TPoint End;
  uint8_t Mask = 0;
};

class THelpPage : public TBaseObject {
 public:
  TTopicEntry* Entry = nullptr;  // owned
  std::vector<std::string> Lines;
  // Per line: the text position of its first character, and the column
  // it shows in.
  std::vector<int32_t> LineStarts;
  std::vector<int32_t> LineLeads;
  std::vector<THelpPageLink> Links;
  std::vector<THelpPageSpan> Spans;
  int32_t Width = 0;  // 0 until the first SetWidth
  int32_t Margin = 0;

  // Owns AEntry; nothing is laid out yet.
  explicit THelpPage(TTopicEntry* AEntry);
  // Frees the entry.
  void Done(bool Free) override;

  // Lays the page out for a new width; the same width (with any margin)
  // changes nothing.
  void SetWidth(int32_t AWidth, int32_t AMargin);
  int32_t LineCount() const { return static_cast<int32_t>(Lines.size()); }
  // Empty outside the lines.
  std::string GetLine(int32_t Index) const;
  int32_t LinkCount() const { return static_cast<int32_t>(Links.size()); }
  int32_t SpanCount() const { return static_cast<int32_t>(Spans.size()); }

  // The text position shown at Column of Line, and the column of a text
  // position on Line (the line's start or end where it lies outside).
  int32_t TextPosAt(int32_t Line, int32_t Column) const;
  int32_t ColumnOf(int32_t Line, int32_t TextPos) const;
  // The last line that starts at or before TextPos (0 without lines).
  int32_t LineOfTextPos(int32_t TextPos) const;

 private:
  void Layout();
};

}  // namespace qor
