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

int32_t Len(std::string_view S) { return static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)); }

bool BlankLine(TEditor& E, int32_t Y) {
  const std::string s = E.GetLineText(Y);
  return s.find_first_not_of(" \t") == std::string::npos;
}

bool ToInt(std::string_view S, int32_t& N) {
  while (!S.empty() && S.front() == ' ') S.remove_prefix(1);
  while (!S.empty() && S.back() == ' ') S.remove_suffix(1);
  int32_t v = 0;
  const auto r = std::from_chars(S.data(), S.data() + S.size(), v);
  if (S.empty() || r.ec != std::errc() || r.ptr != S.data() + S.size()) return false;
  N = v;
  return true;
}

// The line's text with its ends trimmed and its runs of blanks made one.
std::string Cleaned(std::string_view S) {
  std::string out;
  for (char c : S) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void Trim(std::string& S) {
  const std::size_t a = S.find_first_not_of(' ');
  if (a == std::string::npos) {
    S.clear();
    return;
  }
  S.erase(0, a);
  S.erase(S.find_last_not_of(' ') + 1);
}

enum TMode { kJustify, kCentre, kLeft, kRight };

// Blanks put between the words until Line is Width long; a line of one
// word stays.
void Spread(std::string& Line, int32_t Width) {
  std::size_t pos = 0;
  bool inserted = false;
  while (Len(Line) < Width) {
    while (pos < Line.size() && Line[pos] != ' ') ++pos;
    while (pos < Line.size() && Line[pos] == ' ') ++pos;
    if (pos < Line.size()) {
      Line.insert(pos, 1, ' ');
      inserted = true;
      ++pos;
      continue;
    }
    if (!inserted) return;
    inserted = false;
    pos = 0;
  }
}

// Source's words laid out between the margins into Out; false when
// memory ran short.
bool Layout(TEditor& E, TMode Mode, TStreamList* Source, TStreamList* Out) {
  int32_t width = Mode == kJustify ? E.RMargin - E.Paragraph : E.RMargin - E.LMargin;
  bool firstLine = true;
  auto emit = [&](std::string Acc, bool Last) {
    Trim(Acc);
    std::string line;
    switch (Mode) {
      case kRight: {
        const int32_t pad = E.RMargin - Len(Acc);
        line = std::string(static_cast<std::size_t>(pad > 0 ? pad : std::max(E.LMargin, 0)), ' ') + Acc;
        break;
      }
      case kLeft:
        line = std::string(static_cast<std::size_t>(std::max(E.LMargin, 0)), ' ') + Acc;
        break;
      case kCentre: {
        const int32_t pad = std::max(0, (width - Len(Acc)) / 2);
        line = std::string(static_cast<std::size_t>(std::max(E.LMargin, 0) + pad), ' ') + Acc;
        break;
      }
      case kJustify:
        if (!Last) Spread(Acc, width);
        line = std::string(static_cast<std::size_t>(std::max(firstLine ? E.Paragraph : E.LMargin, 0)), ' ') + Acc;
        break;
    }
    Out->InsertStr(line, -1);
    firstLine = false;
    width = E.RMargin - E.LMargin;
    return Out->StatusOk() && !IsLowMemory();
  };
  std::string text, acc;
  int32_t i = 0;
  const int32_t n = Source->Count;
  auto readLine = [&] {
    text = Cleaned(Source->ItemView(i));
    if (i + 1 < n) text += " " + Cleaned(Source->ItemView(i + 1));
    i += i + 1 < n ? 2 : 1;
  };
  for (;;) {
    Trim(text);
    const std::size_t end = text.find(' ');
    std::string w = text.substr(0, end);
    text.erase(0, end == std::string::npos ? text.size() : end);
    if (w.empty()) {
      if (i >= n) break;
      acc += ' ';
      readLine();
      continue;
    }
    const bool e = !acc.empty() && acc.back() == ' ';
    if (Len(acc) + Len(w) + (e ? 1 : 0) < width) {
      if (!e) acc += ' ';
      acc += w;
    } else {
      // A first word wider than the line starts it: no empty line before.
      if (acc.find_first_not_of(' ') != std::string::npos && !emit(acc, false)) return false;
      acc = w;
    }
  }
  return emit(acc, true);
}

}  // namespace

void RepairMargins(TEditor& E) {
  if (E.RMargin < E.LMargin || E.LMargin < 0) E.LMargin = 0;
  if (E.RMargin < 2) E.RMargin = 2;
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
