// The hex viewer's events: the mouse, the keys of every mode, typing
// bytes, bookmarks and the block, and the movement of the cursor and of
// the 64 KB window through the file.
#include <algorithm>
#include <cstring>

#include "core/collect.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "shell/base/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "viewers/hex/hexviewer.h"
#include "x86/disasm.h"

namespace qor {

namespace {

using os::KeyCodeOf;
using os::PcKey;
constexpr uint8_t kS = os::kModShift, kC = os::kModCtrl, kA = os::kModAlt;

// Indexed by mark number, so Alt or Ctrl with digit d works on Marks[d]; the order here must stay
// 0 to 9.
constexpr PcKey kDigitKeys[kHexMarks] = {PcKey::D0, PcKey::D1, PcKey::D2, PcKey::D3, PcKey::D4,
                                         PcKey::D5, PcKey::D6, PcKey::D7, PcKey::D8, PcKey::D9};

// The characters that count as typed: 0x20-0xFE (but not the grey keys'
// 0xE0), or a key without a scan code.
bool IsTypedChar(uint32_t Key) {
  // The low byte of a key code is the character, the next byte the scan code; the modifier bits
  // lie above them.
  const auto ch = static_cast<uint8_t>(Key);
  const auto scan = static_cast<uint8_t>(Key >> 8);
  if (Key & (os::kbCtrlBit | os::kbAltBit)) return false;
  if (scan == 0) return ch != 0;
  // 0xE0 with a scan code below 0x47 still counts as a character; from 0x47 up it marks a grey key
  // and must reach the movement code.
  return ch >= 0x20 && ch <= 0xFE && !(ch == 0xE0 && scan >= 0x47);
}

int HexDigitValue(uint8_t Ch) {
  if (Ch >= '0' && Ch <= '9') return Ch - '0';
  if (Ch >= 'A' && Ch <= 'F') return Ch - 'A' + 10;
  if (Ch >= 'a' && Ch <= 'f') return Ch - 'a' + 10;
  return -1;
}

}  // namespace

// The scroll bar gets the cursor's file position by a direct call, before the view is drawn, so
// both show the same place when this returns.
void THexViewer::Refresh() {
  if (ScrollBar) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = cmHexScrollTo;
    e.Message.InfoLong = CursorFilePos();
    ScrollBar->HandleEvent(e);
  }
  DrawView();
}

void THexViewer::Refresh(TEvent& Event) {
  ClearEvent(Event);
  Refresh();
}

void THexViewer::HandleEvent(TEvent& Event) {
  if (Event.What == evMouseDown) {
    if (Event.Mouse.Buttons & mbRightButton) {
      DrawView();
      ShellSeams.Tools.ShowMouseRulers(Event);
      ClearEvent(Event);
      return;
    }
    TView::HandleEvent(Event);
    return;
  }
  if (Event.What == evMouseWheel) {
    // A wheel step becomes a cursor key and takes the same path as the keyboard, so it moves the
    // cursor in Hex and Asm and the text in Txt.
    const uint32_t key = (Event.Mouse.Buttons & mbWheelBack) ? os::kbUp : os::kbDown;
    if (Stream && HandleKey(key)) Refresh(Event);
    return;
  }
  TView::HandleEvent(Event);
  if (!Stream) return;
  if (Event.What == evBroadcast && Event.Message.Command == cmHexSelectFile) {
    const auto* name = static_cast<const String*>(Event.Message.InfoPtr);
    // Both names are upper-cased first, so a name that differs only in case selects this viewer. A
    // broadcast for another file is left uncleared for other views.
    if (name && UpStr(name->view()) == UpStr(FileName.view())) {
      if (Owner) Owner->Select();
      ClearEvent(Event);
    }
    return;
  }
  if (Event.What == evCommand) {
    HandleCommand(Event);
    return;
  }
  if (Event.What == evKeyDown && HandleKey(Event.Key.KeyCode)) Refresh(Event);
}

// Tries the key handlers in a fixed order: common keys, then either the text keys or editing
// followed by movement. Editing comes before movement because it consumes typed characters and
// Backspace. Movement needs a file that is not empty, since it works on the rows of bytes.
bool THexViewer::HandleKey(uint32_t Key) {
  // LowNibble says which half of the byte the next hex digit goes to. Only typing and Shift+Left
  // or Shift+Right carry it on; after another key, such as Down between two digits, typing starts
  // again with the high half.
  if (Mode != hmTxt && !IsTypedChar(Key) && Key != os::kbShiftLeft && Key != os::kbShiftRight) LowNibble = 0;
  if (HandleCommonKey(Key)) return true;
  if (Mode == hmTxt) return HandleTxtKey(Key);
  if (HandleEditKey(Key)) return true;
  return FileSize > 0 && HandleMoveKey(Key);
}

// Returns true for a key that belongs here even when its condition fails and nothing happens, for
// example F3 on a read-only file; false passes the key on to the handler of the mode.
bool THexViewer::HandleCommonKey(uint32_t Key) {
  const int64_t p = CursorFilePos();
  for (int d = 0; d < kHexMarks; ++d) {
    int64_t& m = Marks[static_cast<std::size_t>(d)];
    if (Key == KeyCodeOf(kDigitKeys[d], kA)) {
      // -1 means an unset mark, because 0 is a valid position. Setting a mark again at the place
      // it already holds removes it.
      m = m == p ? -1 : p;
      return true;
    }
    if (Key == KeyCodeOf(kDigitKeys[d], kC)) {
      if (m >= 0) SetPosition(m, false);
      return true;
    }
  }
  const bool block = BlockState != 0;
  if (Key == os::kbEsc) {
    Message(Framework.Application, evCommand, cmClose, nullptr);
  } else if (Key == os::kbCtrlIns) {
    CopyBlock();
  } else if (Key == KeyCodeOf(PcKey::Insert, kS)) {
    Paste();
  } else if (Key == os::kbIns && Mode != hmTxt) {
    // Insert steps the block through its states. With the cursor at 100, the first press gives
    // BlockStart 100, BlockEnd 101 and state 1, the second only moves on to state 2, and the third
    // empties the block and returns to state 0.
    const int s = BlockState % 4;
    ++BlockState;
    if (s == 0) {
      BlockStart = BlockAnchor = p;
      BlockEnd = p + 1;
    } else if (s == 2) {
      BlockStart = BlockEnd = 0;
      BlockState = 0;
    }
  } else if (Key == KeyCodeOf(PcKey::A, kA)) {
    BlockStart = 0;
    BlockEnd = FileSize;
    // State 2 is the one a second Insert reaches, so the next Insert after selecting everything
    // clears the block.
    BlockState = 2;
  } else if (Key == KeyCodeOf(PcKey::P, kA)) {
    ScreenToFile();
  } else if (Key == KeyCodeOf(PcKey::F11, kC)) {
    ListChanges();
  } else if (Key == KeyCodeOf(PcKey::LBracket, kC) && Mode != hmTxt && block) {
    SetPosition(BlockStart, false);
  } else if (Key == KeyCodeOf(PcKey::RBracket, kC) && Mode != hmTxt && block) {
    // BlockEnd is exclusive, so the last byte of the block lies one before it.
    SetPosition(BlockEnd - 1, false);
  } else if (Key == os::kbF2) {
    if (Mode == hmAsm) {
      // Other code bits give other instruction lengths, and so other rows. The file position is
      // kept from before the change, and the cursor is put back on that byte once the rows are
      // laid out anew.
      const int64_t at = p;
      DisasmBits = DisasmBits == 16 ? 32 : DisasmBits == 32 ? 64 : 16;
      Relayout();
      SetCursorOffset(static_cast<int32_t>(at - BufFilePos));
    } else if (Mode == hmTxt) {
      WrapText ^= 1;
    }
    Relayout();
  } else if (Key == os::kbF3) {
    if (!ReadOnly && !OpenedReadOnly) EditMode ^= 1;
  } else if (Key == os::kbF4) {
    Mode = (Mode + 1) % 3;
    Relayout();
  } else if (Key == os::kbF6) {
    CharFilter = static_cast<uint8_t>((CharFilter + 1) % 3);
    BuildCharMap();
  } else if (Key == KeyCodeOf(PcKey::LBracket, kA)) {
    // NameSets holds two independent bits, 1 and 2, which are handed to the disassembler; a change
    // can alter the text of the rows, so they are laid out again.
    NameSets ^= 1;
    Relayout();
  } else if (Key == KeyCodeOf(PcKey::RBracket, kA)) {
    NameSets ^= 2;
    Relayout();
  } else if (Key == KeyCodeOf(PcKey::F9)) {
    if (Mode == hmAsm) {
      AbsoluteRipTargets ^= 1;
      Relayout();
    }
  } else if (Key == KeyCodeOf(PcKey::Enter, kC | kA | kS)) {
    if (Mode != hmTxt && HasPatches()) SetPosition(Patches->PatchAt(Patches->Count - 1)->Pos, false);
  } else if (Key == KeyCodeOf(PcKey::Enter, kC | kA)) {
    if (Mode != hmTxt && HasPatches()) SetPosition(Patches->PatchAt(0)->Pos, false);
  } else if (Key == os::kbCtrlEnter) {
    if (Mode == hmAsm) {
      // JumpTargets runs parallel to the screen rows. A negative target or one past the end of the
      // file is ignored, though the key still counts as handled.
      const int64_t t = JumpTargets[static_cast<std::size_t>(CursorRow)];
      if (t >= 0 && t < FileSize) SetPosition(t, false);
    }
  } else if (Key == os::kbEnter || Key == os::kbKpEnter) {
    // Switches between Hex and Asm; from Txt it goes to Hex.
    Mode = Mode == hmHex ? hmAsm : hmHex;
    Relayout();
  } else {
    return false;
  }
  return true;
}

// ---- Mode Txt ------------------------------------------------------------------------

bool THexViewer::HandleTxtKey(uint32_t Key) {
  const int32_t H = std::max<int32_t>(Size.Y, 1);
  const int32_t B = BytesPerLine;
  // The row just below the screen. It tells whether text follows and where the next page starts,
  // so Rows must hold at least H + 1 entries.
  auto after = [&]() -> TRow& { return Rows[static_cast<std::size_t>(H)]; };
  auto moveBufferToTop = [&] {
    // The window now starts at the top line. BufFilePos + TopOffset stays the same, so the screen
    // still shows the same text, now with a full window ahead of it.
    BufFilePos += TopOffset;
    TopOffset = 0;
    FillBuffer();
  };
  if (Key == os::kbHome) {
    LeftColumn = 0;
  } else if (Key == os::kbEnd) {
    LeftColumn = std::max(MaxLineWidth - Size.X, 0);
  } else if (Key == KeyCodeOf(PcKey::F10, kC)) {
    RawTabs ^= 1;
  } else if (Key == os::kbLeft) {
    LeftColumn = std::max(LeftColumn - 1, 0);
  } else if (Key == os::kbRight) {
    if (LeftColumn < 2040 - Size.X) ++LeftColumn;
  } else if (Key == os::kbCtrlLeft) {
    LeftColumn = std::max(LeftColumn - 20, 0);
  } else if (Key == os::kbCtrlRight) {
    LeftColumn = std::min(LeftColumn + 20, 1024);
  } else if (Key == os::kbPgDn || Key == os::kbDown) {
    if (after().Count > 0) {
      const int32_t n = Key == os::kbPgDn ? after().Offset : Rows[1].Offset;
      // While at least two screens' worth of bytes remain behind the new top, the window stays.
      // With 16 bytes per line and 25 rows in a 65536-byte window, that holds up to offset 64736.
      if (n <= kHexBufferSize - 2 * B * H) {
        TopOffset = n;
        Relayout();
        // Long lines can use up the window earlier than that estimate. If the row below the screen
        // came out empty though the file goes on, the window is moved and read again.
        if (after().Count == 0 && BufFilePos + BufSize < FileSize) moveBufferToTop();
      } else {
        TopOffset = n;
        moveBufferToTop();
      }
    }
  } else if (Key == os::kbPgUp || Key == os::kbUp) {
    // Lines can be stepped back only inside the window, so an earlier part of the file is brought
    // in first when the top is near its start.
    if (TopOffset <= B * H) SlideBack();
    StepBackLines(Key == os::kbPgUp ? H : 1);
  } else if (Key == os::kbCtrlPgUp) {
    CursorRow = CursorCol = 0;
    TopOffset = 0;
    if (BufFilePos != 0) {
      BufFilePos = 0;
      FillBuffer();
    }
  } else if (Key == os::kbCtrlPgDn) {
    BufFilePos = std::max<int64_t>(FileSize - kHexSlide, 0);
    FillBuffer();
    // The top is put at the end of the file, or at FileSize itself when the file is shorter than
    // kHexSlide, and then stepped back by one screen of lines. The window must be filled first,
    // because the step reads its bytes.
    TopOffset = static_cast<int32_t>(std::min<int64_t>(kHexSlide, FileSize));
    TopOffset = std::min(TopOffset, BufSize);
    StepBackLines(H);
  } else {
    return false;
  }
  Relayout();
  return true;
}

// Cuts one line from the window at Offset and returns the bytes it takes up, its line end
// included. Text receives the first line-end byte but not the second of a pair, and Width leaves
// the line end out. Both may be null when only the length matters, as in StepBackLines.
int32_t THexViewer::CutTextLine(int32_t Offset, int32_t Remaining, String* Text, int32_t* Width) const {
  const uint8_t* at = Buffer.data() + Offset;
  const int32_t wrapAt = std::clamp<int32_t>(Size.X, 1, 255);
  int32_t k = 0, w = 0;
  if (Text) Text->clear();
  while (k < Remaining) {
    const uint8_t b = at[k];
    if (Text) Text->push_back(static_cast<char>(b));
    ++k;
    // -1 matches no byte, so a '\r' that is the last byte of the range does not count as the start
    // of a CR LF pair.
    const int32_t next = k < Remaining ? at[k] : -1;
    int32_t ends = 0;  // 1: the line ends here; 2: and the next byte belongs to it
    switch (LineEndMode) {
      case leCrLf: ends = b == '\r' && next == '\n' ? 2 : 0; break;
      case leCr: ends = b == '\r'; break;
      case leLf: ends = b == '\n'; break;
      case leLfCr: ends = b == '\n' && next == '\r' ? 2 : 0; break;
      case leMixed: ends = b == '\r' || b == '\n' ? (next == '\r' || next == '\n' ? 2 : 1) : 0; break;
      default: ends = b == 0; break;
    }
    if (ends) {
      if (ends == 2) ++k;
      break;
    }
    // A tab goes on to the next multiple of 8: from column 3 to 8, from column 8 to 16. With
    // RawTabs it takes one column like other bytes.
    w = (b == '\t' && !RawTabs) ? (w / 8 + 1) * 8 : w + 1;
    if (WrapText && k >= wrapAt) break;
  }
  if (Width) *Width = w;
  return k;
}

// Moves the top back N lines. Line ends can't be told reliably when reading backwards, so the
// lines are cut forwards from the window's first byte and the start N from the end is taken. With
// starts 0, 40 and 90 and the top at 120, N = 1 gives 90 and N = 5 gives 0. It can't leave the
// window, so callers that need more text before the top slide it back first.
void THexViewer::StepBackLines(int32_t N) {
  if (TopOffset <= 0) {
    TopOffset = 0;
    return;
  }
  // The line starts from the window's first byte to the top, kept while
  // neither the top, the bytes nor the cutting rules change.
  const uint64_t stamp = BufferStamp_ ^ (uint64_t(WrapText) << 40) ^ (uint64_t(RawTabs) << 41) ^
                         (uint64_t(LineEndMode) << 42) ^ (uint64_t(std::clamp<int32_t>(Size.X, 1, 255)) << 48);
  // Cutting up to 64 KB for each Up key would be slow, so the starts are reused until the top or
  // the stamp changes. Code that alters Buffer in place must therefore advance BufferStamp_.
  if (LineStartsTop_ != TopOffset || LineStartsStamp_ != stamp) {
    LineStarts_.clear();
    for (int32_t at = 0; at < TopOffset && LineStarts_.size() < kHexBufferSize;) {
      LineStarts_.push_back(at);
      at += std::max(CutTextLine(at, TopOffset - at, nullptr, nullptr), 1);
    }
    LineStartsTop_ = TopOffset;
    LineStartsStamp_ = stamp;
  }
  const auto k = static_cast<int32_t>(LineStarts_.size());
  // The second test rejects N of 0 or less, which would index past the last start.
  TopOffset = k >= N && k - N < k ? LineStarts_[static_cast<std::size_t>(k - N)] : 0;
}

// ---- Modes Hex and Asm ------------------------------------------------------------

bool THexViewer::HandleEditKey(uint32_t Key) {
  // The cursor's byte as an offset in the window, not in the file; add BufFilePos for the file
  // position.
  const int32_t offset = Rows[static_cast<std::size_t>(CursorRow)].Offset + CursorOffset();
  const bool onByte = offset < BufSize && FileSize > 0;
  // In Asm a changed byte can change the instruction lengths and move the rows, so the cursor is
  // set again by its byte offset rather than by row and column.
  auto backOnByte = [&] {
    Relayout();
    SetCursorOffset(offset);
  };
  // Takes back one pending change and leaves a byte without one alone. The old byte is read before
  // its record is freed; then the modified bit is cleared, for offset 13 bit 5 of byte 1, and the
  // stamp advanced so that kept line starts are not reused.
  auto undoByte = [&](int32_t At) {
    if (At < 0 || At >= BufSize) return;
    int32_t i = 0;
    if (!Patches->FindPos(BufFilePos + At, i)) return;
    Buffer[static_cast<std::size_t>(At)] = Patches->PatchAt(i)->OldByte;
    Patches->AtFree(i);
    ModifiedBits[static_cast<std::size_t>(At) >> 3] &= static_cast<uint8_t>(~(1u << (At & 7)));
    ++BufferStamp_;
  };
  if (IsTypedChar(Key)) {
    const auto ch = static_cast<uint8_t>(Key);
    // A typed character is consumed even when it can't be entered, so it never falls through to
    // the movement keys.
    if (!EditMode || !onByte) return true;
    if (CharSide) {
      ChangeByte(offset, ch);
      backOnByte();
      HandleMoveKey(os::kbRight);
      return true;
    }
    const int d = HexDigitValue(ch);
    if (d < 0) return true;
    uint8_t v = Buffer[static_cast<std::size_t>(offset)];
    // Only one half is replaced: typing A and then F over 0x3C gives first 0xAC, then 0xAF.
    v = LowNibble ? static_cast<uint8_t>((v & 0xF0) | d) : static_cast<uint8_t>((v & 0x0F) | (d << 4));
    // The next half is worked out before the byte is changed and stored after the cursor is back
    // in place, so it doesn't depend on what those calls do to LowNibble.
    const uint8_t nibble = LowNibble ^ 1;
    ChangeByte(offset, v);
    backOnByte();
    LowNibble = nibble;
    if (!LowNibble) HandleMoveKey(os::kbRight);
    return true;
  }
  if (Key == os::kbBack) {
    if (!EditMode) return false;
    // Backspace undoes the byte before the cursor and steps onto it; the Alt and Ctrl forms below
    // undo the byte under the cursor and differ in the direction they move.
    undoByte(offset - 1);
    Relayout();
    HandleMoveKey(os::kbLeft);
  } else if (Key == KeyCodeOf(PcKey::Backspace, kA) || Key == KeyCodeOf(PcKey::Backspace, kC)) {
    if (!EditMode) return false;
    undoByte(offset);
    Relayout();
    HandleMoveKey(Key == KeyCodeOf(PcKey::Backspace, kA) ? os::kbLeft : os::kbRight);
  } else if (Key == os::kbTab) {
    CharSide ^= 1;
  } else {
    return false;
  }
  return true;
}

// Moves the top back N rows. In Hex a row is a fixed number of bytes; in Asm the distance comes
// from decoding the bytes before the top, which is why the window is slid back before the step is
// measured.
void THexViewer::ScrollBackRows(int32_t N) {
  const int32_t H = std::max<int32_t>(Size.Y, 1);
  const int32_t B = BytesPerLine;
  if (TopOffset <= B * H) SlideBack();
  const int32_t step = Mode == hmAsm ? StepBackInstructions(N) : B * N;
  TopOffset = std::max(TopOffset - step, 0);
}

void THexViewer::ScrollForward(int32_t Bytes) {
  const int32_t H = std::max<int32_t>(Size.Y, 1);
  TopOffset = std::min(TopOffset + Bytes, BufSize);
  // Once less than a screen's worth of bytes lies behind the top, the window moves on, so the rows
  // below can still be filled.
  if (TopOffset >= kHexBufferSize - BytesPerLine * H) SlideForward();
}

bool THexViewer::HandleMoveKey(uint32_t Key) {
  const int32_t H = std::max<int32_t>(Size.Y, 1);
  const int32_t B = BytesPerLine;
  const int32_t unit = std::max<int32_t>(Mode == hmHex ? UnitSize : 1, 1);
  // Columns count units, not bytes: a row of 16 bytes in units of 4 ends at column 3. An empty row
  // gives 0 rather than -1.
  auto lastCol = [&](int32_t Row) { return std::max(Rows[static_cast<std::size_t>(Row)].Count / unit - 1, 0); };
  const bool atStart = BufFilePos + TopOffset <= 0;
  // A byte follows the screen: the row after it holds one.
  const bool follows = BufFilePos + Rows[static_cast<std::size_t>(LastRow) + 1].Offset < FileSize;
  if (Key == os::kbCtrlHome) {
    CursorRow = CursorCol = 0;
  } else if (Key == os::kbHome) {
    CursorCol = 0;
  } else if (Key == os::kbCtrlEnd) {
    CursorRow = LastRow;
    CursorCol = 0;
  } else if (Key == os::kbEnd) {
    CursorCol = lastCol(CursorRow);
  } else if (Key == os::kbLeft || (Key == os::kbShiftLeft && CharSide)) {
    if (CursorCol > 0) {
      --CursorCol;
    } else if (CursorRow > 0) {
      --CursorRow;
      CursorCol = lastCol(CursorRow);
    } else if (!atStart) {
      ScrollBackRows(1);
      // The new top row may have another length, above all in Asm, so the rows are laid out before
      // its last column is asked for.
      Relayout();
      CursorCol = lastCol(0);
    }
  } else if (Key == os::kbShiftLeft) {
    // Moves by half a byte. From the low half it stays on the byte; from the high half it goes to
    // the low half of the byte before, and the flag is set again after the nested move.
    LowNibble ^= 1;
    if (LowNibble) {
      const uint8_t keep = 1;
      HandleMoveKey(os::kbLeft);
      LowNibble = keep;
    }
  } else if (Key == os::kbCtrlLeft) {
    if (!atStart) {
      if (TopOffset <= B * H) SlideBack();
      TopOffset = std::max(TopOffset - 1, 0);
    }
  } else if (Key == os::kbRight || (Key == os::kbShiftRight && CharSide)) {
    if (CursorCol < lastCol(CursorRow)) {
      ++CursorCol;
    } else if (CursorRow < LastRow) {
      ++CursorRow;
      CursorCol = 0;
    } else if (follows) {
      // Dropping the first row's bytes makes the second row the top, which also works for
      // instructions of different lengths.
      ScrollForward(Rows[0].Count);
      CursorCol = 0;
    }
  } else if (Key == os::kbShiftRight) {
    LowNibble ^= 1;
    if (!LowNibble) HandleMoveKey(os::kbRight);
  } else if (Key == os::kbCtrlRight) {
    if (follows) ScrollForward(1);
  } else if (Key == os::kbUp) {
    if (CursorRow > 0)
      --CursorRow;
    else if (!atStart)
      ScrollBackRows(1);
  } else if (Key == os::kbDown) {
    if (CursorRow < LastRow)
      ++CursorRow;
    else if (follows)
      ScrollForward(Rows[0].Count);
  } else if (Key == os::kbPgUp) {
    if (!atStart) ScrollBackRows(H);
  } else if (Key == os::kbPgDn) {
    const TRow& after = Rows[static_cast<std::size_t>(H)];
    if (after.Count > 0) {
      TopOffset = after.Offset;
      // The window slides only if the file reaches beyond the new window's start, which would
      // otherwise hold no bytes.
      if (TopOffset >= kHexBufferSize - B * H && BufFilePos + kHexSlide < FileSize) SlideForward();
    }
  } else if (Key == os::kbCtrlPgUp) {
    CursorRow = CursorCol = 0;
    TopOffset = 0;
    if (BufFilePos != 0) {
      BufFilePos = 0;
      FillBuffer();
    }
  } else if (Key == os::kbCtrlPgDn) {
    BufFilePos = std::max<int64_t>(FileSize - kHexSlide, 0);
    FillBuffer();
    TopOffset = std::min(static_cast<int32_t>(std::min<int64_t>(kHexSlide, FileSize)), BufSize);
    TopOffset = std::max(TopOffset - (Mode == hmAsm ? StepBackInstructions(H) : B * H), 0);
  } else {
    return false;
  }
  Relayout();
  return true;
}

// Moves the window towards the file's start and TopOffset by the same amount, so the byte at the
// top stays the same. Less than kHexSlide from the start it moves just what is left: BufFilePos
// 100 becomes 0 and TopOffset grows by 100. The rows are not laid out here; that is up to the
// caller.
void THexViewer::SlideBack() {
  if (BufFilePos >= kHexSlide) {
    BufFilePos -= kHexSlide;
    TopOffset += kHexSlide;
  } else if (BufFilePos > 0) {
    TopOffset += static_cast<int32_t>(BufFilePos);
    BufFilePos = 0;
  }
  FillBuffer();
}

// TopOffset must be at least kHexSlide on entry or it turns negative; callers check that the top
// is near the window's end.
void THexViewer::SlideForward() {
  TopOffset -= kHexSlide;
  BufFilePos += kHexSlide;
  FillBuffer();
}

// Returns how many bytes the N instructions before the top take. x86 code can't be decoded
// backwards, so decoding starts up to 15 bytes, the longest instruction, per step earlier and runs
// forwards to the top. With N = 1 and starts 0, 3, 5, 10 and 15 the result is 15 - 10 = 5. With
// fewer than N instructions the whole distance is returned.
int32_t THexViewer::StepBackInstructions(int32_t N) {
  const int32_t w = std::min(TopOffset, 15 * N);
  if (w <= 0) return 0;
  // The 16 extra bytes give the decoder room when the last instruction is cut off at the top.
  std::vector<uint8_t> scratch(static_cast<std::size_t>(w) + 16, 0);
  std::memcpy(scratch.data(), Buffer.data() + TopOffset - w, static_cast<std::size_t>(w));
  std::vector<int32_t> starts{0};
  DisasmOptions.OperandColumn = 8;
  while (starts.back() < w && static_cast<int32_t>(starts.size()) <= 15 * N) {
    const int32_t s = starts.back();
    const int64_t address = AddressBase + BufFilePos + TopOffset - w + s;
    const auto n = static_cast<int32_t>(DisassembleOne(static_cast<uint32_t>(address), static_cast<uint32_t>(w - s),
                                                       DisasmBits, scratch.data() + s, AbsoluteRipTargets, NameSets));
    starts.push_back(s + std::max(n, 1));
  }
  const auto k = static_cast<int32_t>(starts.size()) - 1;
  const int32_t result = k >= N ? starts[static_cast<std::size_t>(k)] - starts[static_cast<std::size_t>(k - N)]
                                : starts[static_cast<std::size_t>(k)];
  return std::clamp(result, 0, TopOffset);
}

// Puts the cursor on a file position. A position outside the file is refused, and so is the
// current one unless Force is set; LowNibble is reset in either case. Otherwise there are three
// ways: read a new window, move the cursor within the screen, or make the position the new top.
void THexViewer::SetPosition(int64_t Pos, bool Force) {
  if (Pos < 0 || Pos >= FileSize || (!Force && Pos == CursorFilePos())) {
    LowNibble = 0;
    return;
  }
  const int32_t H = std::max<int32_t>(Size.Y, 1);
  const int64_t r = Pos - BufFilePos;
  bool moved = false;
  if (r < 0 || r >= BufSize - 2 * BytesPerLine * H) {
    // The new window starts kHexSlide before the position where possible, which leaves bytes for
    // scrolling back without another read.
    BufFilePos = std::max<int64_t>(Pos - kHexSlide, 0);
    TopOffset = static_cast<int32_t>(Pos - BufFilePos);
    FillBuffer();
    CursorRow = CursorCol = 0;
    moved = true;
  } else if (Rows[0].Offset <= r && r < Rows[static_cast<std::size_t>(LastRow)].Offset) {
    SetCursorOffset(static_cast<int32_t>(r));
  } else {
    TopOffset = static_cast<int32_t>(r);
    CursorRow = CursorCol = 0;
    moved = true;
  }
  if (Mode == hmTxt && moved) {
    // The top must be a line start in Txt, but the position may lie inside a line. So the top goes
    // back to the nearest start before it, and the cursor is then set on the byte itself.
    StepBackLines(1);
    Relayout();
    SetCursorOffset(static_cast<int32_t>(Pos - BufFilePos));
  }
  Relayout();
  LowNibble = 0;
}

}  // namespace qor
