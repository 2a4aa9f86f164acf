// The file viewer's keys and commands: movement with the block, the
// bookmarks, go to, the modes and their settings.
#include <algorithm>
#include <climits>

#include "core/codepage.h"
#include "core/numfmt.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "ui/keys/keyconv.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "viewers/hex/hexdialogs.h"
#include "viewers/hex/hexviewer.h"
#include "viewers/text/fileviewer.h"
#include "viewers/text/viewerdialogs.h"

namespace qor {

namespace {

// Turns keys, commands and the mouse into moves of the viewer's cursor, its block and its mode.
// HandleEvent sorts the events: keys go to HandleKey and, if it declines them, characters may go
// to TypeChar; commands go to HandleCommand and the left button to TrackMouse. The cursor is a row
// and column over Lines, whose first row is at TopOffset in a buffer that starts at BufFilePos in
// the file. Code that changes the top, the mode or the row width calls Relayout before it uses
// Lines again. A result of true means the event is used up and the view is redrawn.
constexpr int32_t kGoToPositionDialog = 81, kAddressBaseDialog = 129;
constexpr uint32_t kShiftBits = 0x30000;
using os::kbAltBit;
using os::kbCtrlBit;

// Asks the keyboard's present state, for commands and mouse events, where no key code tells of
// Shift.
bool ShiftHeldNow() { return (GetShiftState() & (kbLeftShift | kbRightShift)) != 0; }

// The digit 1-9 of a command's info byte, 0 when it is none.
int32_t DigitOf(const TEvent& Event) {
  const auto c = static_cast<uint8_t>(Event.Message.InfoLong & 0xFF);
  return c >= '1' && c <= '9' ? c - '0' : 0;
}

}  // namespace

// Called before and after a move. With Shift, the first call starts a block at the old place and
// the second puts its end at the new one: from 100, Shift+Right gives 100 to 101. The end is
// exclusive and may lie before the start. In text mode no block is started.
void TFileViewer::TrackSelection(bool ShiftHeld) {
  const bool persistent = (ViewerDefaults.Options & 0x800) != 0;
  if (Mode == vmText) {
    if (!persistent) BlockShown = 0;
    return;
  }
  // A persistent block outlives moves without Shift; a new press of Shift drops it, so that the
  // code below starts another.
  if (persistent && ShiftHeld && !ViewerPreviousShift) BlockShown = 0;
  if (ShiftHeld && BlockTracking) {
    const int64_t pos = GetPosition();
    if (BlockShown) {
      BlockEnd = pos;
    } else {
      BlockShown = 1;
      BlockStart = BlockEnd = pos;
    }
  } else if (!persistent) {
    BlockShown = 0;
  }
  if (Mode == vmDump || Mode == vmHex) Relayout();
  ViewerPreviousShift = ShiftHeld ? 1 : 0;
}

// Keeps the window's top and the cursor's distance from it. Setting a mark again at the same top
// and cursor place clears it, and digits outside 1 to 9 are ignored.
void TFileViewer::ToggleMark(int32_t D) {
  if (D < 1 || D > 9) return;
  TMark& m = Marks[static_cast<std::size_t>(D - 1)];
  const int64_t top = BufFilePos + TopOffset;
  const int64_t delta = GetPosition() - top;
  if (m.Top == top && m.Delta == delta)
    m = TMark{};
  else
    m = TMark{top, delta};
}

void TFileViewer::GoToMark(int32_t D) {
  if (D < 1 || D > 9) return;
  const TMark& m = Marks[static_cast<std::size_t>(D - 1)];
  if (m.Top < 0 || m.Delta < 0) return;
  // The sum is the cursor's file position: top 0x1000 and delta 0x25 lead to 0x1025.
  SetPosition(m.Top + m.Delta);
  Relayout();
}

void TFileViewer::GoTo() {
  if (Mode == vmText)
    GoToLine();
  else
    GoToPosition();
}

void TFileViewer::GoToPosition() {
  if (!Stream || FileSize == 0) return;
  TViewerGotoRec rec;
  rec.Text = GotoText;
  if (ViewerRunDialog(kGoToPositionDialog, &rec) != cmOK) return;
  GotoText = rec.Text;
  // The notation is normalized in a copy, so GotoText keeps what was typed for the next dialog and
  // for the sign test below.
  ShortStr<12> text = rec.Text;
  NormalizeHexNotation(text);
  int64_t v = 0;
  if (!HexParseNumber(text.view(), v)) return;
  const std::string_view t = GotoText.view();
  const std::size_t first = t.find_first_not_of(' ');
  const bool relative = first != std::string_view::npos && (t[first] == '+' || t[first] == '-');
  // A leading sign counts from the cursor. Other numbers are addresses as shown, so the base comes
  // off: with base 0x400000, 0x401000 is offset 0x1000.
  const int64_t to = relative ? GetPosition() + v : v - AddressBase;
  // FileSize is above 0 here because of the check at the top, so the range is valid.
  SetPosition(std::clamp<int64_t>(to, 0, FileSize - 1));
  Relayout();
}

// Keeps a cursor and top for each mode and, on coming back, uses the old view again if the present
// position still fits it. The old mode's state must be saved before Mode changes, as GetPosition
// and CursorDelta depend on it.
void TFileViewer::SwitchMode(bool Forward) {
  if (Mode == vmHex) SavedHexSide = HexSide;
  const int32_t height = std::max(Size.Y, 1);
  TModeState& old = ModeStates[static_cast<std::size_t>(Mode)];
  old.CursorX = Mode == vmDisasm ? 0 : CursorX;
  old.CursorRow = Mode == vmDisasm ? 0 : CursorRow;
  old.Top = TopOffset;
  old.Pos = static_cast<int32_t>(GetPosition() - BufFilePos) + (Mode == vmText ? CursorDelta : 0);
  // P is the present place as an offset in the buffer, kept inside it even when the buffer is
  // empty.
  const int32_t p = std::clamp(old.Pos, 0, std::max(BufSize - 1, 0));
  // The mask wraps the four modes both ways: 3 + 1 gives 0, and 0 - 1 gives 3.
  Mode = (Mode + (Forward ? 1 : -1)) & 3;
  TModeState& now = ModeStates[static_cast<std::size_t>(Mode)];
  CursorX = now.CursorX;
  CursorRow = now.CursorRow;
  HexSide = Mode == vmHex ? SavedHexSide : Mode == vmDisasm ? 1 : 0;
  // Needs the new Mode and HexSide, and must come before BytesPerLine is used for the page and the
  // cursor below.
  ComputeBytesPerLine();
  if (Mode == vmText) {
    // The top goes back to the start of the line that holds P.
    int32_t t = p;
    while (t > 0 && Buffer[static_cast<std::size_t>(t - 1)] != '\r' && Buffer[static_cast<std::size_t>(t - 1)] != '\n') --t;
    TopOffset = t;
    CursorX = CursorRow = 0;
    Relayout();
    return;
  }
  if (Mode == vmDisasm) {
    now.Top = p;
    CursorX = CursorRow = 0;
  } else {
    const int32_t page = height * BytesPerLine;
    int32_t pos = now.Pos;
    if (now.Top < 0 || now.Top >= std::max(BufSize, 1)) {
      now.Pos = -1;  // a place of another buffer: anchored anew
      pos = -1;
    }
    if (p != now.Pos) {
      // Outside one page from the old place, the top is set anew on a 1024-byte boundary in the
      // dump and a 256-byte one in hex. P 5000 in hex gives top 4864 and pos 136; with 16 bytes a
      // row that is row 8, byte 8.
      if (p < now.Pos || p > now.Pos + page || pos < 0) {
        const int32_t mask = Mode == vmDump ? 1023 : 255;
        now.Top = p & ~mask;
        pos = p & mask;
      } else {
        pos = p - now.Top;
      }
    } else {
      pos = p - now.Top;
    }
    pos = std::max(pos, 0);
    // In the hex digits a column is half a byte, so the byte's number is doubled.
    CursorX = (pos % BytesPerLine) << HexSide;
    CursorRow = pos / BytesPerLine;
  }
  TopOffset = now.Top;
  Relayout();
  // The row found may lie below a low window. With height 5, row 8 and 16 bytes a row, the top
  // moves on by 64 and the cursor to row 4, still on the same byte.
  if (CursorRow >= height) {
    const int32_t k = CursorRow - height + 1;
    TopOffset += k * BytesPerLine;
    CursorRow -= k;
    Relayout();
  }
}

void TFileViewer::NextDisasmBits() {
  // The byte under the cursor stays under it.
  const int32_t at = Lines[static_cast<std::size_t>(std::max(CursorRow, 0))].Start;
  // Two digit columns make a byte, so half of CursorX is the byte's place within the instruction.
  const int32_t p = (at >= 0 ? at : TopOffset) + CursorX / 2;
  DisasmBits = DisasmBits == 16 ? 32 : DisasmBits == 32 ? 64 : 16;
  // Another width splits the same bytes into other instructions, so the rows found before no
  // longer hold. The loops below look for the row that now contains P.
  Relayout();
  CursorX = 0;
  const int32_t height = std::max(Size.Y, 1);
  auto start = [&](int32_t R) { return Lines[static_cast<std::size_t>(R)].Start; };
  while (CursorRow > 0 && start(CursorRow) < 0) --CursorRow;
  while (CursorRow > 0 && start(CursorRow) > p && start(CursorRow - 1) != 0) --CursorRow;
  while (static_cast<std::size_t>(CursorRow) + 1 < Lines.size() && start(CursorRow + 1) >= 0 && start(CursorRow + 1) <= p)
    ++CursorRow;
  // P may now be inside an instruction: for a row that starts at 0x100, P 0x103 puts the cursor on
  // column 6.
  if (start(CursorRow) >= 0 && start(CursorRow) < p) CursorX = 2 * (p - start(CursorRow));
  if (CursorRow >= height) {
    const int32_t k = CursorRow - height + 1;
    // The layout can hold rows below the window. Scrolling by k and taking k off the row keeps the
    // cursor on its byte.
    MoveDown(k);
    CursorRow -= k;
  }
}

// Returns true when the key is used up, even if it changed nothing. Shift is the key's state,
// while the local shift is the number of bits between a cursor column and a byte: 1 where two
// digit columns make a byte.
bool TFileViewer::HandleKey(uint32_t Key, bool Shift) {
  const int32_t height = std::max(Size.Y, 1);
  const bool text = Mode == vmText;
  const int32_t shift = CursorShift();
  // Ctrl+K and Ctrl+Q prefix one key: a digit sets or goes to a bookmark.
  if (PrefixK || PrefixQ) {
    const bool k = PrefixK != 0;
    // The prefix is good for one key, which is swallowed even when it is no digit.
    PrefixK = PrefixQ = 0;
    const auto c = static_cast<uint8_t>(Key & 0xFF);
    if (c >= '1' && c <= '9') {
      if (k) ToggleMark(c - '0');
      else GoToMark(c - '0');
    }
    return true;
  }
  for (int32_t d = 1; d <= 9; ++d) {
    const auto digit = static_cast<os::PcKey>(static_cast<int>(os::PcKey::D1) + d - 1);
    if (Key == os::KeyCodeOf(digit, os::kModCtrl)) {
      GoToMark(d);
      return true;
    }
    if (Key == os::KeyCodeOf(digit, os::kModAlt)) {
      ToggleMark(d);
      return true;
    }
  }
  if (Key == os::kbCtrlK) {
    PrefixK = 1;
    return true;
  }
  if (Key == os::KeyCodeOf(os::PcKey::Q, os::kModCtrl)) {
    PrefixQ = 1;
    return true;
  }
  switch (Key) {
    case os::kbShiftTab:
    case os::kbF2: return true;
    case os::kbEsc:
      // An embedded viewer has no window of its own to close, so the key is left to others.
      if (Embedded) return false;
      Message(Framework.Application, evCommand, cmClose, nullptr);
      return true;
    case os::kbF3:
      if (Embedded || !(ViewerDefaults.Options & 0x40)) return true;
      Message(Framework.Application, evCommand, cmClose, nullptr);
      return true;
    case os::kbEnter:
      // The order matters: with the closing option set, Enter neither follows a jump nor reaches
      // the text command.
      if (!Embedded && (ViewerDefaults.Options & 0x20)) {
        Message(Framework.Application, evCommand, cmClose, nullptr);
      } else if (Mode == vmDisasm && HasJumpTarget) {
        SetPosition(JumpTarget);
      } else if (text) {
        Message(Framework.Application, evCommand, cmViewerEnterText, nullptr);
      }
      return true;
    case os::kbTab:
      if (Mode != vmHex) {
        Message(Framework.Application, evCommand, cmSwitchWindow2, nullptr);
        return true;
      }
      HexSide = HexSide ? 0 : 1;
      // Keeps the cursor on its byte: byte 5 becomes digit column 10, and columns 10 and 11 both
      // go back to byte 5.
      CursorX = HexSide ? CursorX * 2 : CursorX / 2;
      return true;
    case os::kbF4: SwitchMode(true); return true;
    case os::kbIns:
      if (text) return false;
      InsertKey();
      return true;
    case os::kbCtrlIns:
    case os::KeyCodeOf(os::PcKey::Insert, os::kModCtrl | os::kModShift):
      if (text) return false;
      CopyBlock(Shift, false);
      return true;
    case os::KeyCodeOf(os::PcKey::Delete, os::kModShift):
      if (text) return false;
      CutBlock(false, false);
      return true;
    case os::KeyCodeOf(os::PcKey::Delete, os::kModCtrl | os::kModShift):
      if (text) return false;
      CutBlock(true, false);
      return true;
    case os::KeyCodeOf(os::PcKey::Insert, os::kModShift):
      if (text) return false;
      PasteBlock(false);
      return true;
    case os::kbDel:
      if (text) return false;
      DeleteKey();
      return true;
    case os::kbBack: return RestoreByte();
    default: break;
  }
  // Without the Shift bits a key has one case with and without Shift; the selection gets Shift
  // from the parameter.
  const uint32_t base = Key & ~kShiftBits;
  const bool moveKey = base == os::kbUp || base == os::kbDown || base == os::kbLeft || base == os::kbRight ||
                       base == os::kbHome || base == os::kbEnd || base == os::kbPgUp || base == os::kbPgDn ||
                       base == os::kbCtrlPgUp || base == os::kbCtrlPgDn || base == os::kbCtrlHome ||
                       base == os::kbCtrlEnd || base == os::kbCtrlUp || base == os::kbCtrlDown ||
                       base == os::kbCtrlLeft || base == os::kbCtrlRight;
  if (!moveKey) return false;
  // Taken before the move, because the end of this method must know whether the cursor was already
  // on the last byte.
  const bool atLastByte = FileSize > 0 && GetPosition() == FileSize - 1;
  // Marks the old place as the block's start, so it has to run before the cursor changes.
  TrackSelection(Shift);
  auto rowLen = [&](int32_t R) { return Lines[static_cast<std::size_t>(R)].Len; };
  switch (base) {
    case os::kbCtrlHome:
    case os::kbCtrlPgUp:
      // Outside text mode Ctrl+Home goes to the window's first row; in text it goes to the file's
      // start, as Ctrl+PgUp does in all modes.
      if (base == os::kbCtrlHome && !text) {
        CursorRow = 0;
        if (Mode == vmDisasm) CursorX = 0;
        break;
      }
      LoadBufferAt(0);
      CursorX = CursorRow = LeftColumn = 0;
      TrackSelection(Shift);
      FoundPos = 0;
      return true;
    case os::kbCtrlEnd:
    case os::kbCtrlPgDn:
      if (base == os::kbCtrlEnd && !text) {
        CursorRow = height - 1;
        while (CursorRow > 0 && Lines[static_cast<std::size_t>(CursorRow)].Start < 0) --CursorRow;
        if (Mode == vmDisasm) CursorX = 0;
        else {
          // A last row too short for the cursor's column is passed over for the one above: with 5
          // bytes in it and the cursor on byte 10, the column is kept one row higher.
          if (rowLen(CursorRow) <= (CursorX >> shift) && CursorRow > 0) --CursorRow;
          // Shifting down and up again moves the cursor to its byte's first digit: column 11
          // becomes 10.
          CursorX = CursorX >> shift << shift;
        }
        break;
      }
      GoToFileEnd();
      TrackSelection(Shift);
      // The cursor stops on the last byte, and the end is exclusive, so one more takes that byte
      // in. It must follow TrackSelection, which sets the end to the cursor.
      if (BlockShown && Shift) ++BlockEnd;
      FoundPos = FileSize;
      return true;
    case os::kbUp:
      // Text mode has no moving cursor row, so the view scrolls; the other modes scroll from the
      // top row only.
      if (text || CursorRow == 0) MoveUp(1);
      else {
        --CursorRow;
        CursorX = Mode == vmDisasm ? 0 : CursorX >> shift << shift;
      }
      break;
    case os::kbDown:
      if (text || CursorRow >= height - 1) MoveDown(1);
      else if (Lines[static_cast<std::size_t>(CursorRow + 1)].Start >= 0) {
        ++CursorRow;
        if (Mode == vmDisasm) CursorX = 0;
        else if (rowLen(CursorRow) <= (CursorX >> shift)) CursorX = (rowLen(CursorRow) - 1) << shift;
      }
      break;
    case os::kbCtrlUp: MoveUp(1); break;
    case os::kbCtrlDown: MoveDown(1); break;
    case os::kbPgUp:
      // One row less than the window, so that a line of the old page stays in view.
      MoveUp(height - 1);
      if (Mode == vmDump || Mode == vmHex) Relayout();
      break;
    case os::kbPgDn:
      MoveDown(height - 1);
      break;
    case os::kbLeft:
      if (text) {
        if (LeftColumn > 0) --LeftColumn;
      } else if ((CursorX >> shift) == 0 && GetPosition() > 0) {
        const uint8_t tracking = BlockTracking;
        BlockTracking = 0;
        HandleKey(os::kbUp, false);
        BlockTracking = tracking;
        CursorX = (rowLen(CursorRow) - 1) << shift;
      } else {
        CursorX = ((CursorX >> shift) - 1) << shift;
      }
      break;
    case os::kbRight:
      if (text) {
        if (LeftColumn < 2040 - Size.X) ++LeftColumn;
      } else {
        // The last column is the last byte's low digit; with a block in the
        // hex digits the cursor moves by whole bytes.
        const int32_t last = (rowLen(CursorRow) << shift) - 1;
        const bool bytes = BlockShown && shift;
        if (CursorX < (bytes ? last - 1 : last)) {
          ++CursorX;
          // From column 10 this goes to 11 and on to 12, the next byte's first digit; from 11 the
          // first step is enough.
          if (bytes && (CursorX & 1)) ++CursorX;
        } else if (GetPosition() < FileSize - 1) {
          const uint8_t tracking = BlockTracking;
          BlockTracking = 0;
          HandleKey(os::kbDown, false);
          BlockTracking = tracking;
          CursorX = 0;
        }
      }
      break;
    case os::kbHome: {
      const bool fresh = !BlockShown;
      if (text) LeftColumn = 0;
      else CursorX = 0;
      TrackSelection(Shift);
      if (fresh && BlockShown) ++BlockStart;
      return true;
    }
    case os::kbEnd:
      if (text) {
        int32_t widest = 0;
        for (int32_t y = 0; y < height && y < static_cast<int32_t>(Lines.size()); ++y)
          widest = std::max({widest, Lines[static_cast<std::size_t>(y)].Width, Lines[static_cast<std::size_t>(y)].Len});
        // Brings the end of the widest visible line to the right edge: width 200 in an 80-column
        // window gives 120.
        LeftColumn = std::max(0, widest - Size.X);
      } else {
        CursorX = (rowLen(CursorRow) - 1) << shift;
      }
      TrackSelection(Shift);
      if (BlockShown) ++BlockEnd;
      return true;
    case os::kbCtrlLeft:
      if (!Shift) {
        // Without Shift the view scrolls sideways by 20 columns. With Shift the layout's first
        // byte moves by one, which shifts where the rows begin.
        LeftColumn = LeftColumn < 20 ? 0 : LeftColumn - 20;
      } else if (TopOffset > 0) {
        --TopOffset;
        Relayout();
      } else if (BufFilePos > 100) {
        // At the buffer's start, earlier bytes must be loaded. Going back 100 and setting the top
        // to 99 is one byte less than before: from 5000, 4900 + 99 is 4999.
        LoadBufferAt(BufFilePos - 100);
        TopOffset = 99;
        Relayout();
      }
      return true;
    case os::kbCtrlRight:
      if (!Shift) {
        // The limit fits that of the plain Right key: at width 80 the last step starts at 1940 at
        // most and ends at 1960, where Right stops too.
        if (MaxLineWidth - LeftColumn > Size.X && LeftColumn < 2021 - Size.X) LeftColumn += 20;
      } else if (Lines.size() > 1 && Lines[1].Start >= 0) {
        // With no more than 1024 bytes left behind the top, the buffer is loaded again from the
        // new top, so that the rows don't run out of data.
        if (TopOffset < BufSize - 1024) {
          ++TopOffset;
          Relayout();
        } else {
          LoadBufferAt(BufFilePos + TopOffset + 1);
        }
      }
      return true;
    default: break;
  }
  // The second call, for the cases that end with break: it takes the block's end to the new place.
  TrackSelection(Shift);
  // Right can't move past the last byte, so the end is raised instead. In a file of 100 bytes,
  // Shift+Right at 99 gives a block from 99 to 100, which holds that byte.
  if (base == os::kbRight && atLastByte && BlockShown && BlockEnd == FileSize - 1) ++BlockEnd;
  return true;
}

// Returns true when HandleEvent should clear the event and redraw. False leaves the event as it
// is, so that commands that don't apply in this mode can go on to others.
bool TFileViewer::HandleCommand(TEvent& Event) {
  const int32_t height = std::max(Size.Y, 1);
  switch (Event.Message.Command) {
    case cmViewerLineUp: MoveUp(1); Relayout(); break;
    case cmViewerLineDown: MoveDown(1); Relayout(); break;
    case cmViewerPageUp:
      // Moves by at least one line, even in a window one row high.
      MoveUp(std::max(height, 2) - 1);
      if (Mode == vmDump || Mode == vmHex) Relayout();
      break;
    case cmViewerPageDown:
      if (Mode == vmDump || Mode == vmHex) Relayout();
      MoveDown(std::max(height, 2) - 1);
      break;
    case cmViewerIndicatorDrag:
      // The indicator sends an exact file position, not one divided by its scale.
      LoadBufferAt(Event.Message.InfoLong);
      if (Mode == vmText) {
        // The top goes back to the start of its line.
        MoveDown(1);
        MoveUp(1);
      }
      Relayout();
      break;
    case cmViewerSelectAll:
      if (Mode == vmText) return false;
      // A block made backwards has its start after its end, hence the min and max. When the whole
      // file is already selected, the command takes the block away.
      if (BlockShown && std::min(BlockStart, BlockEnd) == 0 && std::max(BlockStart, BlockEnd) == FileSize) {
        BlockShown = 0;
      } else {
        BlockShown = 1;
        BlockStart = 0;
        BlockEnd = FileSize;
      }
      break;
    case cmViewerAddressBase: {
      if (Mode == vmText) return false;
      THexAddressBaseRec rec;
      rec.Text = AddressBaseText;
      if (ViewerRunDialog(kAddressBaseDialog, &rec) != cmOK) break;
      AddressBaseText = rec.Text;
      ShortStr<18> text = rec.Text;
      NormalizeHexNotation(text);
      int64_t v = 0;
      // A text that can't be read leaves the old base in force, though the text itself is kept for
      // the next dialog.
      if (HexParseNumber(text.view(), v)) AddressBase = v;
      Relayout();
      break;
    }
    case cmViewerShowLineEnds:
      if (Mode != vmText) return false;
      ShowLineEnds = ShowLineEnds ? 0 : 1;
      Relayout();
      break;
    case cmViewerChooseXlat: Xlat->ChooseFile(); Relayout(); break;
    case cmViewerNextXlat: Xlat->NextFile(); Relayout(); break;
    case cmViewerXlatMenu: Xlat->Menu(); Relayout(); break;
    case cmViewerNextCodePage: Xlat->NextCodePage(ViewerUsedCodePages); Relayout(); break;
    // Flips a bit in the shared ViewerDefaults, not in this viewer's own state.
    case cmViewerRowHighlight: ViewerDefaults.Options ^= 0x10000; break;
    case cmViewerColumnHighlight: ViewerDefaults.Options ^= 0x20000; break;
    // Steps through 0, 1 and 2, the order of the info line's filter names.
    case cmViewerCharFilter: CharFilter = static_cast<uint8_t>((CharFilter + 1) % 3); break;
    case cmViewerTitle:
      if (!FileName.empty() && Event.Message.InfoPtr)
        *static_cast<String*>(Event.Message.InfoPtr) = String(GetViewerTitle(FileName.view()));
      return false;  // the event goes on
    case cmViewerGoTo: GoTo(); break;
    case cmViewerFind: FindDialog(); break;
    case cmViewerReplace: FindDialog(true); break;
    case cmViewerFindAgain: FindAgain(false); break;
    case cmViewerFindBack: FindAgain(true); break;
    case cmViewerNextMode: SwitchMode(true); break;
    case cmViewerPrevMode: SwitchMode(false); break;
    case cmViewerWrap:
      if (Mode != vmText) return false;
      WrapMode = static_cast<uint8_t>((WrapMode + 1) % 3);
      LastWrapMode = WrapMode;
      // The new wrapping changes the line widths, so the sideways scroll starts over.
      LeftColumn = 0;
      Relayout();
      break;
    case cmViewerLineEnds:
      // Steps from vleCrLf up to vleMixed and then starts over; a mode outside that range also
      // goes to vleCrLf.
      LineEndMode = LineEndMode >= vleCrLf && LineEndMode < vleMixed ? LineEndMode + 1 : vleCrLf;
      Relayout();
      break;
    case cmViewerDisasmBits:
      if (Mode != vmDisasm) return false;
      NextDisasmBits();
      break;
    case cmViewerOperand:
      if (Mode == vmText) return false;
      OperandDialog();
      break;
    case cmViewerAnd:
    case cmViewerOr:
    case cmViewerXor:
    case cmViewerSetByte:
    case cmViewerNot:
    case cmViewerNop:
    case cmViewerIncrement:
    case cmViewerDecrement:
      if (Mode == vmText) return false;
      ByteOperation(Event.Message.Command);
      break;
    case cmViewerInsertBytes: InsertBytes(); break;
    case cmViewerDeleteBytes: DeleteBytes(); break;
    case cmViewerFillBytes: FillBytes(); break;
    case cmViewerSetSize: SetFileSize(); break;
    case cmViewerFileChanged: Reread(); break;
    case cmViewerExeReport: ExeReport(); break;
    case cmViewerCopy:
      if (Mode == vmText) return false;
      // A command event carries no Shift state, so the keyboard is asked at this moment.
      CopyBlock(ShiftHeldNow(), true);
      break;
    case cmViewerCut:
      if (Mode == vmText) return false;
      CutBlock(ShiftHeldNow(), true);
      break;
    case cmViewerPaste:
      if (Mode == vmText) return false;
      PasteBlock(true);
      break;
    case cmViewerInsertFile: LoadBlockFromFile(); break;
    case cmViewerWriteBlock: SaveBlockToFile(); break;
    case cmViewerWriteCopy: WriteCopyCommand(); break;
    case cmViewerEdit:
      EditInEditor();
      // Cleared here because false is returned, which keeps HandleEvent from redrawing after the
      // editor call.
      ClearEvent(Event);
      return false;
    case cmViewerSaveNow:
      if (!SaveChanges(false, true, -1, 1)) ClearChangeMarks();
      break;
    default: {
      const uint32_t c = Event.Message.Command;
      if (c >= cmViewerToggleMark && c < cmViewerToggleMark + 9) {
        // The digit comes from the event's info. Without a valid one DigitOf gives 0, which
        // ToggleMark ignores.
        ToggleMark(DigitOf(Event));
        break;
      }
      if (c >= cmViewerGoToMark && c < cmViewerGoToMark + 9) {
        GoToMark(DigitOf(Event));
        break;
      }
      return false;
    }
  }
  return true;
}

void TFileViewer::TrackMouse(TEvent& Event) {
  // The left button: in text mode the place held scrolls (a quarter left,
  // the middle up or down, the rest right); in the others the cursor goes
  // to the byte under the mouse, the block following a held Shift.
  const bool shiftAtPress = ShiftHeldNow();
  // A press starts a new selection; Shift decides below whether the drag makes a block.
  if (Mode != vmText) BlockShown = 0;
  do {
    TPoint p;
    MakeLocal(Event.Mouse.Where, p);
    if (Mode == vmText) {
      // At width 80, columns 0 to 19 scroll left, 20 to 59 up or down by the window's half, and
      // the rest right.
      const uint32_t key = p.X < Size.X / 4       ? os::kbLeft
                           : p.X < Size.X * 3 / 4 ? (p.Y < Size.Y / 2 ? os::kbUp : os::kbDown)
                                                  : os::kbRight;
      HandleKey(key, false);
    } else if (p.Y < 0) {
      HandleKey(os::kbUp, shiftAtPress);
    } else if (p.Y >= Size.Y) {
      HandleKey(os::kbDown, shiftAtPress);
    } else if (static_cast<std::size_t>(p.Y) < Lines.size() && Lines[static_cast<std::size_t>(p.Y)].Start >= 0) {
      CursorRow = p.Y;
      const int32_t len = Lines[static_cast<std::size_t>(p.Y)].Len;
      if (Mode == vmHex) {
        // A hex row has 10 columns of address, 3 for each byte, 2 blanks and then the characters.
        // With 16 bytes the digits take columns 10 to 57 and the characters 60 to 75.
        if (p.X < 10 + 3 * BytesPerLine) {
          // The digit under the mouse: a byte's second digit is the odd
          // column (its blank counts with it).
          HexSide = 1;
          const int32_t d = std::max(p.X - 10, 0);
          // Column 17 is 7 past the address: byte 2, second digit, so CursorX is 5.
          CursorX = 2 * (d / 3) + std::min(d % 3, 1);
        } else if (p.X < 12 + 4 * BytesPerLine) {
          HexSide = 0;
          CursorX = p.X - (12 + 3 * BytesPerLine);
        } else {
          HexSide = 0;
          CursorX = BytesPerLine - 1;
        }
      } else {
        const int32_t shift = CursorShift();
        CursorX = p.X < 10 ? 0 : p.X < 10 + (len << shift) ? p.X - 10 : (len << shift) - 1;
      }
      // Catches the blanks before the characters, which give a negative column, and places past a
      // short row's end. The inner max keeps the range valid for an empty row. CursorShift is
      // asked again because HexSide may have changed above.
      CursorX = std::clamp(CursorX, 0, std::max((len << CursorShift()) - 1, 0));
      TrackSelection(shiftAtPress);
      // The end is exclusive, so on the last byte it must go one further to take that byte in.
      if (BlockShown && GetPosition() == FileSize - 1) BlockEnd = FileSize;
    }
    DrawView();
  } while (MouseEvent(Event, evMouseMove | evMouseAuto));
  // Letting go of the button after a Shift drag copies the block, as Ctrl+Ins would.
  if (shiftAtPress && BlockShown) HandleKey(os::kbCtrlIns, false);
}

void TFileViewer::HandleEvent(TEvent& Event) {
  MapCtrlKeyEvent(Event);
  TView::HandleEvent(Event);
  // Space pages down where it isn't wanted as a character: among hex digits, in the disassembly,
  // or wherever the option is set. In the dump without the option it can still be typed.
  if (Event.What == evKeyDown && Event.Key.KeyCode == os::kbSpace &&
      ((ViewerDefaults.Options & 0x1000) || HexSide == 1 || Mode == vmDisasm))
    Event.Key.KeyCode = os::kbPgDn;
  if (Event.What == evBroadcast) {
    // Only these two broadcasts carry a file name.
    const uint32_t cmd = Event.Message.Command;
    if (cmd != cmViewerSelectFile && cmd != cmViewerReleaseFile) return;
    const auto* name = static_cast<const String*>(Event.Message.InfoPtr);
    // The names are compared without regard to case, and a broadcast about another file is left
    // untouched for other viewers.
    if (!name || UpStr(name->view()) != UpStr(FileName.view())) return;
    if (Event.Message.Command == cmViewerSelectFile && !Embedded && Owner) {
      Owner->Select();
      ClearEvent(Event);
    } else if (Event.Message.Command == cmViewerReleaseFile) {
      // The file operations are about to change the file: let go of it.
      OpenFile({});
      DrawView();
    }
    return;
  }
  bool done = false;
  if (Event.What == evKeyDown) {
    const uint32_t key = MapCtrlCursorKey(Event.Key.KeyCode);
    // Shift may show in the key code, in the event's shift byte or on the keyboard itself; any of
    // them counts.
    const bool shift = (key & kShiftBits) != 0 || (Event.Key.ShiftByte & (kbLeftShift | kbRightShift)) != 0 ||
                       ShiftHeldNow();
    done = HandleKey(key, shift);
    // A move makes the next search start at the cursor.
    if (done) FoundPos = -1;
    const auto ch = static_cast<uint8_t>(key & 0xFF);
    // In text mode a character goes on to the application.
    if (!done && ch >= 32 && !(key & (kbCtrlBit | kbAltBit)) && Mode != vmText) done = TypeChar(ch);
  } else if (Event.What == evCommand) {
    done = HandleCommand(Event);
  } else if (Event.What == evMouseDown && (Event.Mouse.Buttons & mbLeftButton) &&
             !(Event.Mouse.Buttons & mbRightButton)) {
    TrackMouse(Event);
    done = true;
  } else if (Event.What == evMouseDown && (Event.Mouse.Buttons & mbRightButton)) {
    // The rulers follow the mouse while the button is held.
    DrawView();
    ShellSeams.Tools.ShowMouseRulers(Event);
    ClearEvent(Event);
    return;
  } else if (Event.What == evMouseWheel) {
    if (Event.Mouse.Buttons & mbWheelBack) MoveUp(1);
    else MoveDown(1);
    Relayout();
    done = true;
  }
  // An event that wasn't used stays as it is, for the views that come after this one.
  if (done) {
    ClearEvent(Event);
    DrawView();
  }
}

}  // namespace qor
