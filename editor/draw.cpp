// The editor view on the screen and its entry of events: line numbers,
// scrolling, the block, the search match, the cursor column and line, the
// bracket partner and the colours of the highlighting; the view-only
// filter, the enabling of undo, redo and paste, and the character table.
#include <algorithm>
#include <string>

#include "core/arrays.h"
#include "core/collect.h"
#include "platform/keycodes.h"
#include "editor/commands.h"
#include "editor/editing.h"
#include "editor/editor.h"
#include "highlight/colouring.h"
#include "panels/clipboard.h"
#include "shell/config/config.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// Builds the screen image of an editor row by row and routes its events. Draw first settles the
// state that the rows depend on (column mode, number field, cursor, Delta, block ends), then
// recolours each row in layers within one buffer, where a later layer wins over an earlier one.
// HandleEvent drops what a view-only editor must not take, refreshes the undo, redo and paste
// commands, and hands the event to the character table, the dispatch or TView. Drawing is not
// read-only: it may change CurPos, Delta and the block.
constexpr uint32_t kReversedCursorShapes = 0x08;   // Interface Setup Options
constexpr uint8_t kNumberSeparator = 0xB3;         // the single vertical line
// INT32_MAX less two, so a small step past the last column still fits in int32_t.
constexpr int32_t kMaxCursorColumn = 2147483645;

int32_t Digits(int32_t N) {
  int32_t d = 1;
  for (; N >= 10; N /= 10) ++d;
  return d;
}

// A cell holds the character in its low byte and the attribute in its high byte.
void SetAttr(TDrawCell& C, uint8_t A) { C = static_cast<TDrawCell>((C & 0xFF) | (A << 8)); }
// The cell keeps its foreground and takes the background of A.
void SetBack(TDrawCell& C, uint8_t A) {
  // The low nibble is the foreground: old 0x1E with A 0x70 gives 0x7E.
  const uint8_t old = static_cast<uint8_t>(C >> 8);
  SetAttr(C, static_cast<uint8_t>((old & 0x0F) | (A & 0xF0)));
}

// The commands and keys a view-only editor still takes.
bool ViewOnlyCommand(uint32_t C) {
  static constexpr uint32_t kSingle[] = {3,     53,    54,    3049,  3075,  3552,  10608, 10609, 12110, 12111,
                                         12114, 12115, 12137, 12140, 12143, 12153, 12154, 12156, 12216, 12221,
                                         12222, 12225, 12226, 17062, 17083, 17085, 17091, 17102, 17103, 17110,
                                         17111, 19011};
  // Both ends of each range count; 13010 lies between two of them and is refused.
  if ((C >= 12122 && C <= 12127) || (C >= 13001 && C <= 13009) || (C >= 13011 && C <= 13019)) return true;
  return std::find(std::begin(kSingle), std::end(kSingle), C) != std::end(kSingle);
}

bool ViewOnlyKey(uint32_t K) {
  using namespace os;
  // Only codes with a zero low byte pass, so each range admits nine keys, not every value between
  // its ends.
  if ((K >= 0x40200 && K <= 0x40A00 && (K & 0xFF) == 0) || (K >= 0x87800 && K <= 0x88000 && (K & 0xFF) == 0))
    return true;
  static constexpr uint32_t kKeys[] = {kbCtrlPgUp, kbCtrlPgDn, kbCtrlHome, kbCtrlEnd, KeyCodeOf(PcKey::Home, kModAlt),
                                       kbHome,     kbEnd,      kbUp,       kbDown,    kbLeft,
                                       kbRight,    kbPgUp,     kbPgDn,     kbCtrlUp,  kbCtrlDown,
                                       kbCtrlLeft, kbCtrlRight, kbEsc,     kbF10};
  return std::find(std::begin(kKeys), std::end(kKeys), K) != std::end(kKeys);
}

// Command numbers below 256 fit the byte-indexed TCommandBits; larger ones would wrap in the cast,
// so they go to the framework's own set, whose change flag is raised here by hand.
void SetCommand(uint16_t Cmd, bool On) {
  if (Cmd < 256) {
    TCommandBits one;
    one.Add(static_cast<uint8_t>(Cmd));
    On ? EnableCommands(one) : DisableCommands(one);
  } else {
    On ? CmdSetInclude(Framework.CommandSet, Cmd) : CmdSetExclude(Framework.CommandSet, Cmd);
    Framework.CommandSetChanged = 1;
  }
}

}  // namespace

void TEditor::Draw() {
  // A locked view only notes the request, and leaves cursor, scrolling and block untouched.
  if (DrawLock > 0) {
    DrawPending = 1;
    return;
  }
  DrawPending = 0;
  // Preparation: the column mode asked for, the number field, the clamps
  // and the scrolling that keeps the cursor in view.
  int32_t w = Size.X;
  LineNumWidth = 0;
  // Requests 2 and 3 become ColumnBlocks 0 and 1; clearing the request applies it just once.
  if (PendingColumnMode == 2 || PendingColumnMode == 3) {
    ColumnBlocks = static_cast<uint8_t>(PendingColumnMode - 2);
    PendingColumnMode = 0;
  }
  const int32_t count = LineCount();
  if ((EditorDefaults.OptionsE >> kLineNumbersBit) & 1) {
    // One cell more than the digits, for the separator: 1500 lines take 5 cells.
    LineNumWidth = Digits(count) + 1;
    w = std::max(0, w - LineNumWidth);
  }
  const int32_t h = Size.Y;
  Delta.X = std::max(0, Delta.X);
  Delta.Y = std::max(0, Delta.Y);
  CurPos.X = std::clamp(CurPos.X, 0, kMaxCursorColumn);
  // The outer max comes last so that an empty text gives row 0, not -1.
  CurPos.Y = std::max(0, std::min(CurPos.Y, count - 1));
  if (Delta.X > CurPos.X) Delta.X = CurPos.X;
  // Scrolls a little further than needed: with w 80 and column 100, Delta.X becomes 28 and the
  // cursor stands at cell 72. The min keeps Delta.X from passing the cursor when w is under 8.
  if (CurPos.X - Delta.X >= w) Delta.X = std::min(CurPos.X, CurPos.X - w + 8);
  if (Delta.Y > count) Delta.Y = std::max(0, count - h);
  if (Delta.Y > CurPos.Y) Delta.Y = CurPos.Y;
  if (CurPos.Y - Delta.Y >= h) Delta.Y = CurPos.Y - h + 1;
  if (Selecting) {
    SelPoint = CurPos;
    // Whole lines are taken by ending at column 0 of the next line: anchor row 3 and cursor row 5
    // end the block at row 6. The last line has no successor, so there the cursor column stays.
    if (LineSelect && SelPoint.Y < count - 1) {
      if (SelPoint.Y >= Anchor.Y) ++SelPoint.Y;
      SelPoint.X = 0;
    }
    BlockStart = Anchor;
    BlockEnd = SelPoint;
    // A column block orders X and Y separately: (10,2) and (4,6) become (4,2) to (10,6). A stream
    // block swaps its ends as pairs.
    if (ColumnBlocks) {
      if (BlockStart.X > BlockEnd.X) std::swap(BlockStart.X, BlockEnd.X);
      if (BlockStart.Y > BlockEnd.Y) std::swap(BlockStart.Y, BlockEnd.Y);
    } else if (BlockStart.Greater(BlockEnd)) {
      std::swap(BlockStart, BlockEnd);
    }
  }
  const bool blockShown = BlockVisible && IsBlockMarked() && !FoundShown;
  TPoint match;
  int32_t matchLength = 0;
  if (!EditorHooks.MatchAtCursor || !EditorHooks.MatchAtCursor(*this, h, match, matchLength)) matchLength = 0;
  bool backward = false;
  const int32_t found = FoundShown ? EditorHooks.LastSearchLength(backward) : 0;

  const auto& colors = Highlight.Colors;
  // In a view narrower than the number field this keeps the cell indexes inside the buffer.
  const int32_t x0 = std::min(LineNumWidth, Size.X);
  const int32_t cursorCell = CurPos.X - Delta.X + LineNumWidth;
  TDrawBuffer b(Size.X);
  // Cells [From, To) of the text, relative to Delta.X, in attribute A.
  auto paint = [&](int32_t From, int32_t To, uint8_t A) {
    From = std::clamp(From, 0, w);
    To = std::clamp(To, 0, w);
    for (int32_t i = From; i < To; ++i) SetAttr(b[x0 + i], A);
  };
  for (int32_t r = 0; r < h; ++r) {
    const int32_t line = Delta.Y + r;
    const bool onCursor = line == CurPos.Y;
    const uint8_t t = HiliteCurLine && onCursor ? colors[5] : colors[0];
    const uint8_t m = HiliteCurLine && onCursor ? colors[8] : colors[7];
    // The buffer is reused for each row, so blanks must first wipe the previous one; rows past the
    // text stay blank.
    for (int32_t i = 0; i < Size.X; ++i) b[i] = static_cast<TDrawCell>(' ' | (t << 8));
    if (line < count) {
      // The working line is read where it is: a long line is not copied
      // for every key.
      std::string other;
      const std::string& s = line == EditLineIndex ? EditLine : (other = GetLineText(line));
      const int32_t len = static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
      if (LineNumWidth > 0) {
        const int32_t n = line + 1;
        const bool dotted = (EditorDefaults.LineNumDisplay == 1 && n % 5 != 0) ||
                            (EditorDefaults.LineNumDisplay == 2 && n % 10 != 0);
        std::string field = dotted ? std::string(".") : std::to_string(n);
        field.insert(0, static_cast<std::size_t>(std::max(0, LineNumWidth - 1 - static_cast<int32_t>(field.size()))), ' ');
        field += static_cast<char>(kNumberSeparator);
        for (int32_t i = 0; i < x0 && i < static_cast<int32_t>(field.size()); ++i)
          b[i] = static_cast<TDrawCell>(static_cast<uint8_t>(field[static_cast<std::size_t>(i)]) | (t << 8));
      }
      for (int32_t i = 0; i < w && Delta.X + i < len; ++i)
        b[x0 + i] = static_cast<TDrawCell>(static_cast<uint8_t>(s[static_cast<std::size_t>(Delta.X + i)]) | (t << 8));
      if (ShowCurColumn && cursorCell >= 0 && cursorCell < Size.X) SetAttr(b[cursorCell], colors[6]);
      if (ShowHighlight && w > 0) HighlightLine(&b[x0], line, Delta.X, w, len, s, Highlight);
      if (onCursor) {
        // Only the background changes here, so the foreground colours set by the highlighting
        // survive. Without the option just the number cells are marked, not the separator.
        if (HiliteCurLine) {
          for (int32_t i = 0; i < Size.X; ++i) SetBack(b[i], colors[5]);
        } else {
          for (int32_t i = 0; i + 1 < x0; ++i) SetAttr(b[i], colors[5]);
        }
      }
      if (blockShown && line >= BlockStart.Y && line <= BlockEnd.Y) {
        if (!ColumnBlocks) {
          // A block end beyond its line's end is pulled back to it.
          if (line == BlockStart.Y && len < BlockStart.X) BlockStart.X = len;
          if (line == BlockEnd.Y && len < BlockEnd.X) BlockEnd.X = len;
        }
        const int32_t sx = std::max(0, BlockStart.X - Delta.X), ex = std::max(0, BlockEnd.X - Delta.X);
        // The single-line case must come before the first-line case, which paints on to the right
        // edge.
        if (ColumnBlocks || BlockStart.Y == BlockEnd.Y) {
          if (sx != ex) paint(sx, ex, m);
        } else if (line == BlockStart.Y) {
          paint(sx, w, m);
        } else if (line == BlockEnd.Y) {
          paint(0, ex, m);
        } else {
          paint(0, w, m);
        }
      }
    }
    if (found > 0 && onCursor) {
      // The cursor stands after a forward match and before a backward one: at column 12 with
      // length 4, cells 8 to 11 or 12 to 15 are painted.
      const int32_t start = backward ? CurPos.X : CurPos.X - found;
      paint(start - Delta.X, start + found - Delta.X, m);
    }
    // Repeated after the block and the found text, whose painting replaced the whole attribute.
    if (ShowCurColumn && cursorCell >= x0 && cursorCell < Size.X) SetBack(b[cursorCell], colors[6]);
    if (matchLength > 0 && match.Y == line) {
      const int32_t mx = match.X - Delta.X;
      if (mx >= 0 && mx < w) paint(mx, mx + matchLength, colors[20]);
    }
    WriteLine(0, r, Size.X, 1, b.Data());
  }
  SetCursor(cursorCell, CurPos.Y - Delta.Y);
  const bool reversed = (UiSettings.InterfaceOptions & kReversedCursorShapes) != 0;
  // Insert mode shows the normal cursor and overwrite mode the block; the option swaps the two.
  if ((InsertMode != 0) != reversed)
    NormalCursor();
  else
    BlockCursor();
  ShowCursor();
  LastCursor = CurPos;
  EditorHooks.DrawWindowParts(*this);
}

void TEditor::HandleEvent(TEvent& Event) {
  if (Event.What == evNothing) return;
  // A refused event returns with What unchanged, so it is not marked as handled. Events other than
  // commands and keys pass.
  if (ViewOnly) {
    if (Event.What == evCommand && !ViewOnlyCommand(Event.Message.Command)) return;
    if (Event.What == evKeyDown && !ViewOnlyKey(Event.Key.KeyCode)) return;
  }
  UpdateUndoCommands(*this);
  SetCommand(23, HasItems(UndoList));
  SetCommand(30, HasItems(RedoList));
  // Paste stays off while the block commands are not there.
  SetCommand(22, EditorHooks.BlockCommand && ((InternalClipboard && InternalClipboard->Count > 0) || ClipboardCanPaste()));
  // While the table is open, keys are typed into the text and go no further.
  if (CharTableActive && Event.What == evKeyDown) {
    TypeChar(*this, static_cast<char>(Event.Key.KeyCode & 0xFF));
    Event.What = evNothing;
    DrawView();
    return;
  }
  if (Event.What == evCommand && (Event.Message.Command == 12138 || Event.Message.Command == 3042)) {
    CharTableActive = 1;
    // The group spans the whole dialog, so what is typed from the table forms one undo step.
    BeginUndoGroup();
    UiSeams.Tools.CharTableDialog();
    EndUndoGroup();
    CharTableActive = 0;
    SetScrollBars(CurPos.X, CurPos.Y);
    Event.What = evNothing;
    return;
  }
  // Copied to a local beforehand, because after the dispatch the object's own fields may no longer
  // be readable.
  const uint64_t serial = Serial;
  HandleEditorEvent(*this, Event);
  // A command of the dispatch may have closed the view.
  if (!EditorAlive(this, serial)) return;
  if (Event.What != evNothing) TView::HandleEvent(Event);
}

}  // namespace qor
