// The editor's paragraph formatting and moves.
#include "editor/paragraph.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/memory.h"
#include "editor/editor.h"
#include "ui/resources/resources.h"

namespace qor {
namespace {

// Lays out text between the editor's margins and finds where paragraphs begin and end. Commands
// enter at RunParagraphCommand; the formatting ones reach FormatBlock, which widens the block to
// whole lines, has Layout build the new lines in a separate list, and only then deletes the old
// block and inserts that list. Moving and marking share FindParagraph. The margins, the cursor and
// the block corners are read from and written to the editor itself.
int32_t Len(std::string_view S) { return static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)); }

bool BlankLine(TEditor& E, int32_t Y) {
  const std::string s = E.GetLineText(Y);
  return s.find_first_not_of(" \t") == std::string::npos;
}

// N changes only when the whole text, trimmed of blanks, is a number. "12x" or an empty field
// leaves it alone, so MarginsDialog keeps the old margin for such an entry.
bool ToInt(std::string_view S, int32_t& N) {
  while (!S.empty() && S.front() == ' ') S.remove_prefix(1);
  while (!S.empty() && S.back() == ' ') S.remove_suffix(1);
  int32_t v = 0;
  const auto r = std::from_chars(S.data(), S.data() + S.size(), v);
  if (S.empty() || r.ec != std::errc() || r.ptr != S.data() + S.size()) return false;
  N = v;
  return true;
}

enum TMode { kJustify, kCentre, kLeft, kRight };

// Blanks put between the words until Line is Width long; a line of one
// word stays.
void Spread(std::string& Line, int32_t Width) {
  std::size_t pos = 0;
  bool inserted = false;
  // Each pass adds one blank per gap from the left, so the left gaps end up wider: "a b c" at
  // width 8 gets one blank in each gap, then a third before b.
  while (Len(Line) < Width) {
    while (pos < Line.size() && Line[pos] != ' ') ++pos;
    while (pos < Line.size() && Line[pos] == ' ') ++pos;
    if (pos < Line.size()) {
      Line.insert(pos, 1, ' ');
      inserted = true;
      ++pos;
      continue;
    }
    // A full pass without an insertion means there is no gap to widen; without this return the
    // loop would not end.
    if (!inserted) return;
    inserted = false;
    pos = 0;
  }
}

// The words of S: its runs of characters other than a blank.
template <class Fn>
void ForEachWord(std::string_view S, Fn&& F) {
  std::size_t i = 0;
  while (i < S.size()) {
    while (i < S.size() && S[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < S.size() && S[i] != ' ') ++i;
    if (i > start) F(S.substr(start, i - start));
  }
}

// Source's words laid out between the margins into Out; false when
// memory ran short. The lines are taken two at a time, each pair joined
// to the words before it by a blank.
bool Layout(TEditor& E, TMode Mode, TStreamList* Source, TStreamList* Out) {
  int32_t width = Mode == kJustify ? E.RMargin - E.Paragraph : E.RMargin - E.LMargin;
  bool firstLine = true;
  std::string line, body;
  auto emit = [&](std::string_view Acc, bool Last) {
    const std::size_t a = Acc.find_first_not_of(' ');
    Acc = a == std::string_view::npos ? std::string_view() : Acc.substr(a, Acc.find_last_not_of(' ') + 1 - a);
    int32_t pad = 0;
    // With margins 5 and 65, a text of 20 characters is padded by 45 when right-aligned and by 5 +
    // (60 - 20) / 2 = 25 when centred. Negative values are raised to 0 because pad is cast to an
    // unsigned size.
    switch (Mode) {
      case kRight: {
        const int32_t room = E.RMargin - Len(Acc);
        pad = room > 0 ? room : std::max(E.LMargin, 0);
        break;
      }
      case kLeft:
        pad = std::max(E.LMargin, 0);
        break;
      case kCentre:
        pad = std::max(E.LMargin, 0) + std::max(0, (width - Len(Acc)) / 2);
        break;
      case kJustify:
        pad = std::max(firstLine ? E.Paragraph : E.LMargin, 0);
        break;
    }
    line.assign(static_cast<std::size_t>(pad), ' ');
    if (Mode == kJustify && !Last) {
      body.assign(Acc);
      Spread(body, width);
      line += body;
    } else {
      line += Acc;
    }
    firstLine = false;
    // The first-line indent counts for one line only; from here on the width runs from the left
    // margin.
    width = E.RMargin - E.LMargin;
    return Out->Append(line.data(), Len(line)) && !IsLowMemory();
  };
  std::string acc, first, second;
  bool ok = true;
  auto word = [&](std::string_view W) {
    if (!ok) return;
    const bool e = !acc.empty() && acc.back() == ' ';
    // The strict comparison leaves room for the joining blank: at width 10, "alpha" and "beta"
    // give 5 + 4 < 10 and fill the line exactly.
    if (Len(acc) + Len(W) + (e ? 1 : 0) < width) {
      if (!e) acc += ' ';
      acc += W;
      return;
    }
    // A first word wider than the line starts it: no empty line before.
    if (acc.find_first_not_of(' ') != std::string::npos && !emit(acc, false)) ok = false;
    acc.assign(W);
  };
  for (int32_t i = 0; ok && i < Source->Count; i += 2) {
    acc += ' ';
    first.assign(Source->ItemView(i));
    if (i + 1 < Source->Count) second.assign(Source->ItemView(i + 1));
    else second.clear();
    ForEachWord(first, word);
    ForEachWord(second, word);
  }
  // The last line is not spread when justifying. A block without words still gives one line, made
  // of padding alone.
  return ok && emit(acc, true);
}

}  // namespace

void RepairMargins(TEditor& E) {
  if (E.RMargin < E.LMargin || E.LMargin < 0) E.LMargin = 0;
  if (E.RMargin < 2) E.RMargin = 2;
  // Comes last because it compares with the repaired RMargin and falls back on the repaired
  // LMargin: 70, 1 and 80 for left, right and indent become 0, 2 and 0.
  if (E.Paragraph >= E.RMargin || E.Paragraph < 0) E.Paragraph = E.LMargin;
}

void MarginsDialog(TEditor& E) {
  TMarginsRec r;
  r.Left = std::to_string(E.LMargin);
  r.Right = std::to_string(E.RMargin);
  r.Indent = std::to_string(E.Paragraph);
  if (ExecResourceDialog(kDlgMargins, &r) == kCmCancel) return;
  ToInt(r.Left.view(), E.LMargin);
  ToInt(r.Right.view(), E.RMargin);
  ToInt(r.Indent.view(), E.Paragraph);
  RepairMargins(E);
}

void FormatBlock(TEditor& E, uint32_t Command) {
  if (!E.BlockVisible || !E.IsBlockMarked() || E.ColumnBlocks || IsLowMemory()) return;
  const TMode mode = Command == 123 || Command == 12147   ? kJustify
                     : Command == 124 || Command == 12148 ? kCentre
                     : Command == 125 || Command == 12149 ? kLeft
                                                          : kRight;
  const TPoint oldStart = E.BlockStart, oldEnd = E.BlockEnd;
  E.BlockStart.X = 0;
  if (E.BlockEnd.X == 0) --E.BlockEnd.Y;
  E.BlockEnd.X = 0x7FFFFFFE;
  Owned<TStreamList> source(E.GetBlock(nullptr));
  Owned<TStreamList> out(NewStreamList());
  // The paragraph is laid out whole before the block goes, so a shortage
  // of memory on the way leaves the text as it was.
  if (!source || !Layout(E, mode, source.get(), out.get())) {
    E.BlockStart = oldStart;
    E.BlockEnd = oldEnd;
    return;
  }
  const uint8_t insert = E.InsertMode;
  // Insert mode is forced for the replacement, so each way out from here has to put the user's
  // setting back.
  E.InsertMode = 1;
  if (!E.RoomForText(E.ReplaceRoom(out.get()))) {
    E.InsertMode = insert;
    E.BlockStart = oldStart;
    E.BlockEnd = oldEnd;
    return;
  }
  E.DeleteBlock();
  if (E.IsBlockMarked() && E.BlockVisible) {
    E.InsertMode = insert;
    return;  // not deleted: nothing to replace
  }
  E.InsertBlock(out.release(), true, true);
  E.InsertMode = insert;
}

void FindParagraph(TEditor& E, int32_t Mode, int32_t& StartLine, int32_t& EndLine) {
  const int32_t n = E.LineCount();
  int32_t i = std::clamp(E.CurPos.Y, 0, std::max(n - 1, 0));
  if (Mode == 2) {
    int32_t k = i;
    while (k < n - 1 && BlankLine(E, k)) ++k;
    if (k < n && !BlankLine(E, k)) {
      i = k;
    } else {
      while (i > 0 && BlankLine(E, i - 1)) --i;
    }
  } else if (Mode == 1) {
    while (i < n - 1 && !BlankLine(E, i)) ++i;
    while (i < n - 1 && BlankLine(E, i)) ++i;
  } else if (i > 0 && BlankLine(E, i - 1)) {
    // Reached only with a blank line above the cursor. Further inside a paragraph i stays, so the
    // previous paragraph is first the start of the current one.
    --i;
    while (i > 0 && BlankLine(E, i)) --i;
  }
  StartLine = i;
  while (StartLine > 0 && !BlankLine(E, StartLine - 1)) --StartLine;
  EndLine = i;
  while (EndLine < n && !BlankLine(E, EndLine)) ++EndLine;
}

void ParagraphMove(TEditor& E, bool Forward) {
  int32_t start = 0, end = 0;
  FindParagraph(E, Forward ? 1 : 0, start, end);
  E.CurPos = {0, start};
}

void MarkParagraph(TEditor& E) {
  int32_t start = 0, end = 0;
  FindParagraph(E, 2, start, end);
  E.UnmarkBlock();
  E.BlockStart = {0, start};
  E.BlockEnd = {0, end};
  E.BlockVisible = 1;
}

void RunParagraphCommand(TEditor& E, uint32_t C, TEvent& Event) {
  (void)Event;
  if (C >= 123 && C <= 126) return FormatBlock(E, C);
  if (C >= 12147 && C <= 12150) {
    // EditLine gives the block's end below, so the cursor line is made current first.
    E.SetCurrentLine(E.CurPos.Y);
    E.BlockStart = {0, E.CurPos.Y};
    E.BlockEnd = {Len(E.EditLine), E.CurPos.Y};
    E.BlockVisible = 1;
    return FormatBlock(E, C);
  }
  switch (C) {
    case 12137:
      return ParagraphMove(E, true);
    case 12143:
      return ParagraphMove(E, false);
    case 12133:
      return MarkParagraph(E);
    case 12152:
      return MarginsDialog(E);
    default:
      return;
  }
}

}  // namespace qor
