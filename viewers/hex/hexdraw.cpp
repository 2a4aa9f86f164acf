// The hex viewer's rows: cutting the byte window into screen rows by mode,
// and drawing them with addresses, digits, characters and colours.
#include <algorithm>
#include <cstring>

#include "core/codepage.h"
#include "core/cmdset.h"
#include "core/collect.h"
#include "core/strings.h"
#include "highlight/colouring.h"
#include "shell/config/config.h"
#include "ui/views/framework.h"
#include "viewers/hex/hexviewer.h"
#include "x86/disasm.h"

namespace qor {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr uint8_t kSeparator = 0xB3;  // the frame set's vertical line
constexpr uint8_t kArrowDown = 0x19, kArrowUp = 0x18;

// The commands whose state follows the viewer.
constexpr uint16_t kByteCommands[] = {104, 105, 106, 107, 108, 109, 110, 111, 112, 65519, 65520, 65514, kCmdListEnd};
// SetList passes a list without its length, so a new list must end with kCmdListEnd as these do.
constexpr uint16_t kFileCommands[] = {65528, 65529, 65530, 65532, 65523, 65525, 65527, kCmdListEnd};
constexpr uint16_t kEditCommands[] = {65513, 65522, kCmdListEnd};
constexpr uint16_t kPatchCommands[] = {65521, 65531, kCmdListEnd};
constexpr uint16_t kTxtOff[] = {118, kCmdListEnd};

// Puts the commands of a list into the framework's set or takes them out. UpdateCommands reads the
// result as "the set is now different".
bool SetList(const uint16_t* List, bool On) {
  return On ? CmdSetIncludeList(Framework.CommandSet, List) : CmdSetExcludeList(Framework.CommandSet, List);
}

// Splits disassembled text into tokens for the plain colouring in Draw. The control characters and
// the blank count as delimiters whatever WordDelimiters holds.
bool IsDelimiter(uint8_t C) {
  return C == 9 || C == 10 || C == 12 || C == 13 || C == 26 || C == ' ' || WordDelimiters.Has(C);
}

// A screen cell holds the character in its low byte and the attribute in its high byte: '0' (0x30)
// with attribute 0x1F gives 0x1F30. SetAttr and SetChar replace one half and keep the other, so
// later steps can recolour a cell without knowing its character.
inline TDrawCell Cell(uint8_t C, uint8_t Attr) { return static_cast<TDrawCell>(C | (Attr << 8)); }
inline void SetAttr(TDrawCell& C, uint8_t Attr) { C = static_cast<TDrawCell>((C & 0xFF) | (Attr << 8)); }
inline void SetChar(TDrawCell& C, uint8_t Ch) { C = static_cast<TDrawCell>((C & 0xFF00) | Ch); }

}  // namespace

// Draw calls this on each repaint with a stream, so the commands follow the mode, the edit state
// and the patches without other code having to report a change.
void THexViewer::UpdateCommands() {
  bool changed = SetList(kPatchCommands, HasPatches());
  // The results are joined with |= and not with ||, because a short circuit would skip the
  // remaining lists once one had changed.
  changed |= SetList(kEditCommands, EditMode != 0);
  changed |= SetList(kByteCommands, Mode != hmTxt && EditMode);
  changed |= SetList(kFileCommands, EditMode != 0);
  changed |= SetList(kTxtOff, Mode != hmTxt);
  if (changed) Framework.CommandSetChanged = true;
}

// Cuts the buffer from TopOffset on into rows for the current mode and then pulls the cursor back
// onto existing bytes. Each row starts where the one before it ended, so the rows must be built
// from the top down. Draw relies on Rows, RowTexts, JumpTargets and LastRow as they are left here,
// so call this after the buffer, the top, the mode or the size changes.
void THexViewer::Relayout() {
  SizeRowTables();
  int32_t remaining = BufSize - TopOffset;
  const int32_t height = std::max<int32_t>(Size.Y, 1);
  Rows[0].Offset = TopOffset;
  int32_t last = -1;
  MaxLineWidth = 0;
  DisasmOptions.OperandColumn = 8;
  // The loop includes i == height, so one row below the visible ones is laid out too and its
  // Offset tells where the next screen row would start.
  for (int32_t i = 0; i <= height; ++i) {
    TRow& row = Rows[static_cast<std::size_t>(i)];
    int32_t count = 0;
    const auto* at = Buffer.data() + row.Offset;
    if (Mode == hmHex) {
      // The last row gets what is left and the rows after it get 0. With 40 bytes and 16 a line
      // the counts are 16, 16, 8, 0, while remaining runs 24, 8, -8 and stays negative.
      count = remaining >= BytesPerLine ? BytesPerLine : std::max(remaining, 0);
      remaining -= BytesPerLine;
    } else if (Mode == hmAsm) {
      // -1 stands for "no branch on this row". It has to be set again each time, since the row may
      // have held a jump in the layout before.
      JumpTargets[static_cast<std::size_t>(i)] = -1;
      RowTexts[static_cast<std::size_t>(i)].clear();
      if (remaining > 0) {
        // An x86 instruction has at most 15 bytes. The copy gives the disassembler a zero-padded
        // buffer of its own, so near the end of the data it does not look at stale bytes behind
        // it.
        uint8_t scratch[16] = {};
        const int32_t avail = std::min(remaining, 15);
        std::memcpy(scratch, at, static_cast<std::size_t>(avail));
        const int64_t pos = BufFilePos + row.Offset;
        const int64_t address = AddressBase + pos;
        count = static_cast<int32_t>(DisassembleOne(static_cast<uint32_t>(address), static_cast<uint32_t>(avail),
                                                    DisasmBits, scratch, AbsoluteRipTargets, NameSets));
        // At least one byte is taken, or the layout would stop advancing on bytes that do not
        // decode, and at most what is there, so the row does not run past the buffer.
        count = std::clamp(count, 1, avail);
        // Below 64 bits just the low half of the target counts, and the high half comes from the
        // instruction's own address. The result is stored as a file position: with AddressBase
        // 0x400000 a target of 0x401000 becomes 0x1000, which Draw can compare with row positions.
        if (DisasmBranch.Relative) {
          const int64_t high = address & ~int64_t{0xFFFFFFFF};
          const int64_t target = DisasmBits == 64 ? static_cast<int64_t>(DisasmBranch.Target)
                                                  : high + static_cast<int64_t>(DisasmBranch.Target & 0xFFFFFFFF);
          JumpTargets[static_cast<std::size_t>(i)] = target - AddressBase;
        }
        // The first nine characters are left out because Draw writes its own address column in
        // front of the text.
        const std::string_view line = DisasmLine.view();
        RowTexts[static_cast<std::size_t>(i)] = line.size() > 9 ? line.substr(9, 96) : std::string_view();
      }
      remaining = std::max(remaining - count, 0);
      if (count == 0) remaining = 0;
    } else {
      String& text = RowTexts[static_cast<std::size_t>(i)];
      text.clear();
      int32_t k = 0, w = 0;
      if (TextLayout != 0) {
        // A row holds character/attribute pairs, so its length is made even and at least 2: a
        // VideoLineWidth of 255 gives 254, and 1 gives 2. The width in cells is half the bytes.
        const int32_t per = (std::min<int32_t>(VideoLineWidth, 255) / 2) * 2;
        k = std::min(std::max(remaining, 0), std::max(per, 2));
        text.assign(std::string_view(reinterpret_cast<const char*>(at), static_cast<std::size_t>(std::min(k, 255))));
        w = k / 2;
      } else {
        // CutTextLine decides where the line ends and delivers its bytes, its text and its width.
        // The width feeds MaxLineWidth.
        if (remaining > 0) k = CutTextLine(row.Offset, remaining, &text, &w);
      }
      count = k;
      RowWidths[static_cast<std::size_t>(i)] = w;
      MaxLineWidth = std::max(MaxLineWidth, w);
      remaining -= count;
    }
    row.Count = count;
    // LastRow becomes the first row that uses up the data, or the bottom visible row if the data
    // goes on. With 32 bytes and 16 a line it is row 1, although more rows exist in the table.
    if (last < 0 && (remaining <= 0 || i == height - 1)) last = i;
    if (i + 1 < static_cast<int32_t>(Rows.size())) Rows[static_cast<std::size_t>(i) + 1].Offset = row.Offset + count;
  }
  LastRow = static_cast<uint8_t>(std::clamp(last, 0, 255));
  // The new layout may have fewer rows or shorter ones, so the row is corrected first and the
  // column then against that row's Count.
  if (CursorRow > LastRow) CursorRow = LastRow;
  if (CursorRow < 0) CursorRow = 0;
  const int32_t cnt = Rows[static_cast<std::size_t>(CursorRow)].Count;
  // CursorCol counts units, not bytes: a row of 8 bytes in units of 2 has its last column at 3. An
  // empty row gives column 0.
  if (CursorOffset() >= cnt) CursorCol = std::max(cnt / std::max<int32_t>(UnitSize, 1) - 1, 0);
  // Outside mode Hex the column counts single bytes, so a cursor still behind the row goes to its
  // last byte.
  if (Mode != hmHex && CursorOffset() >= cnt) CursorCol = std::max(cnt - 1, 0);
}

// Paints every visible row into one buffer and writes it out. Within a row the order matters,
// because later colours replace earlier ones: text first, then syntax colours, changed bytes and
// block, then the cursor, and in the modes Hex and Asm the found text last. Relayout must have run
// for the current buffer.
void THexViewer::Draw() {
  const int32_t width = Size.X;
  const int32_t height = Size.Y;
  // The buffer has at least 257 cells even for a tiny view, so the address column, which is
  // written without a check against width, fits.
  TDrawBuffer b(std::max(width, 256) + 1);
  const uint8_t normal = MapColor(1);
  if (!Stream || Rows.empty()) {
    MoveChar(b.Data(), ' ', normal, width);
    WriteLine(0, 0, width, height, b.Data());
    return;
  }
  UpdateCommands();
  // The block follows the cursor while it is being marked.
  if (BlockState & 1) {
    const int64_t p = CursorFilePos();
    // The byte at the anchor stays in the block whichever way the cursor goes, and BlockEnd is
    // exclusive. With the anchor at 100, a cursor at 90 gives 90 to 101 and one at 110 gives 100
    // to 111. On the anchor itself both branches run and the block is the one byte 100 to 101.
    if (p <= BlockAnchor) {
      BlockStart = p;
      if (p != BlockAnchor) BlockEnd = BlockAnchor + 1;
    }
    if (p >= BlockAnchor) {
      BlockEnd = p + 1;
      if (p != BlockAnchor) BlockStart = BlockAnchor;
    }
  }
  const bool hasBlock = BlockState != 0 && BlockEnd > BlockStart;
  const bool empty = FileSize == 0;
  const bool narrow = width < 120;
  // A is the column behind the address: 8 digits and a colon in a narrow view, 16 and a colon
  // otherwise. The other columns of the modes Hex and Asm are mostly counted from it.
  const int32_t A = narrow ? 9 : 17;
  const int32_t cap = std::min(width, 255);
  const uint8_t cChanged = MapColor(3), cSep = MapColor(4), cBlock = MapColor(5), cNumber = MapColor(6);
  const uint8_t cCursor = MapColor(11), cMark = MapColor(12);

  // The cursor.
  if (empty && Mode == hmTxt) {
    HideCursor();
  } else {
    // These sums must agree with the columns the rows are drawn in below. With A = 17, 16 bytes a
    // line, one byte and three cells a unit, the character side starts at 17 + 1 + 48 + 2 = 68,
    // the same as charsAt for that row.
    int32_t x = 0;
    if (Mode == hmHex)
      x = CharSide ? A + 1 + (BytesPerLine * UnitChars) / UnitSize + 2 + UnitSize * CursorCol
                   : A + 1 + UnitChars * CursorCol + LowNibble;
    else if (Mode == hmAsm)
      x = CharSide ? cap - 16 + CursorCol : A + 1 + 2 * CursorCol + LowNibble;
    SetCursor(x, CursorRow);
    if (Mode == hmTxt) HideCursor(); else ShowCursor();
  }

  // The branch labels of mode Asm: the rows that screen rows branch to.
  std::vector<int8_t> label(static_cast<std::size_t>(height) + 1, -1);
  // Gives the digits 0 to 9, from the top down, to visible rows that some visible row branches to.
  // Further targets get no label once the ten digits are used up.
  if (Mode == hmAsm) {
    int8_t digit = 0;
    for (int32_t r = 0; r < height && r <= LastRow && digit < 10; ++r) {
      const int64_t pos = BufFilePos + Rows[static_cast<std::size_t>(r)].Offset;
      for (int32_t s = 0; s < height && s <= LastRow; ++s)
        if (Rows[static_cast<std::size_t>(s)].Count && JumpTargets[static_cast<std::size_t>(s)] == pos) {
          label[static_cast<std::size_t>(r)] = digit++;
          break;
        }
    }
  }
  // Finds the digit of the labelled row that starts exactly at Pos. A branch off the screen or
  // into the middle of a row's instruction gets -1 and so no digit.
  auto labelOf = [&](int64_t Pos) -> int8_t {
    for (int32_t r = 0; r < height && r <= LastRow; ++r)
      if (label[static_cast<std::size_t>(r)] >= 0 && BufFilePos + Rows[static_cast<std::size_t>(r)].Offset == Pos)
        return label[static_cast<std::size_t>(r)];
    return -1;
  };

  auto address = [&](TDrawCell* Out, int64_t Pos) {
    const auto v = static_cast<uint64_t>(DisplayAddress(AddressBase + Pos));
    char text[17];
    // The highest four bits come first: the shift runs from 60 down to 0.
    for (int i = 0; i < 16; ++i) text[i] = kHexDigits[(v >> (60 - 4 * i)) & 0xF];
    if (VirtualAddresses) text[0] = '.';
    text[16] = ':';
    // A narrow view skips the high eight digits, so address 0x401000 appears as "00401000:".
    const int skip = narrow ? 8 : 0;
    for (int i = skip; i < 17; ++i) Out[i - skip] = Cell(static_cast<uint8_t>(text[i]), normal);
  };

  bool shifted = false;
  // A second pass is needed when found text in mode Txt lies outside the visible columns:
  // LeftColumn then changes after the rows above have already been written. The flag shifted
  // allows this once, so the second pass runs to the end.
  for (int pass = 0; pass < 2; ++pass) {
    // Counts the bytes of found text still to be coloured. Rows use it up as they are drawn, which
    // is why each pass sets it anew.
    int32_t found = FoundShown ? static_cast<int32_t>(HexFindRec.Text.size())
                               : ReplaceFoundShown ? static_cast<int32_t>(HexReplaceRec.Text.size()) : 0;
    bool restart = false;
    for (int32_t r = 0; r < height; ++r) {
      TDrawCell* c = b.Data();
      MoveChar(c, ' ', normal, width);
      const TRow& row = Rows[static_cast<std::size_t>(r)];
      // Rows below LastRow count as empty and stay blank.
      const int32_t count = r <= LastRow ? row.Count : 0;
      const uint8_t* bytes = Buffer.data() + row.Offset;
      const int64_t pos = BufFilePos + row.Offset;
      // ModifiedBits has one bit for each byte of the buffer: offset 19 is bit 3 of byte 2.
      auto modified = [&](int32_t i) {
        const auto o = static_cast<std::size_t>(row.Offset + i);
        return (ModifiedBits[o >> 3] >> (o & 7)) & 1;
      };
      auto inBlock = [&](int32_t i) { return hasBlock && pos + i >= BlockStart && pos + i < BlockEnd; };
      // A mark's digit goes into the blank cell before the first byte, and it appears when the
      // mark is the very start of the row.
      auto marks = [&]() {
        for (int d = 0; d < kHexMarks; ++d)
          if (Marks[static_cast<std::size_t>(d)] == pos && A < width) c[A] = Cell(static_cast<uint8_t>('0' + d), cMark);
      };
      // Where byte i of the row is drawn: its digits and its character.
      int32_t digitsAt = 0, charsAt = 0;
      if (count > 0 && Mode == hmHex) {
        address(c, pos);
        // Just whole units are shown as digits. Bytes left over at the end of the data still
        // appear on the character side, which runs over count.
        const int32_t groups = count / UnitSize;
        const int32_t full = BytesPerLine / UnitSize;
        int32_t x = A;
        for (int32_t g = 0; g < groups && x < width; ++g) {
          const uint8_t* u = bytes + g * UnitSize;
          c[x] = Cell(Grouping == hgBytes && g > 0 && g % 4 == 0 ? kSeparator : ' ', normal);
          ++x;
          if (Grouping == hgBinary) {
            for (int bit = 7; bit >= 0; --bit) c[x++] = Cell(static_cast<uint8_t>('0' + ((u[0] >> bit) & 1)), normal);
          } else {
            // The bytes of a unit are written from the last to the first, so a little-endian value
            // reads as a number: the bytes 34 12 in a unit of two appear as 1234.
            for (int32_t k = UnitSize; k-- > 0;) {
              c[x++] = Cell(static_cast<uint8_t>(kHexDigits[u[k] >> 4]), normal);
              c[x++] = Cell(static_cast<uint8_t>(kHexDigits[u[k] & 15]), normal);
            }
          }
        }
        // Counted from a full row, so the character side stays in its column when the last row is
        // short.
        x = A + full * UnitChars;
        charsAt = x + 3;
        if (x + 1 < width) c[x + 1] = Cell(kSeparator, normal);
        for (int32_t i = 0; i < count && charsAt + i < width; ++i)
          c[charsAt + i] = Cell(CharMap[Xlat->Table[bytes[i]]], normal);
        digitsAt = A + 1;
        if (Grouping == hgBytes) {
          // The vertical lines drawn before every fourth byte get the separator colour here, at A
          // + 12, A + 24 and so on.
          for (int32_t g = 4; g < groups; g += 4)
            if (A + g * 3 < width) SetAttr(c[A + g * 3], cSep);
          if (x + 1 < width) SetAttr(c[x + 1], cSep);
          for (int32_t i = 0; i < count; ++i) {
            // The block wins over a change, and 0 means that the cells keep their colour.
            const uint8_t attr = inBlock(i) ? cBlock : modified(i) ? cChanged : 0;
            if (!attr) continue;
            for (int32_t d = 0; d < 2; ++d)
              if (digitsAt + 3 * i + d < width) SetAttr(c[digitsAt + 3 * i + d], attr);
            if (charsAt + i < width) SetAttr(c[charsAt + i], attr);
          }
          marks();
        }
      } else if (count > 0 && Mode == hmAsm) {
        address(c, pos);
        const String& text = RowTexts[static_cast<std::size_t>(r)];
        digitsAt = A + 1;
        // The characters take the last 16 of at most 255 columns, and views under 96 columns go
        // without them. At width 100 they start at 84, the line is at 82 and the text ends before
        // 81.
        charsAt = width >= 96 ? cap - 16 : -1;
        // The text ends where the characters' column begins.
        const int32_t textStop = charsAt > 0 ? cap - 19 : width;
        for (std::size_t i = 0; i < text.size() && A + static_cast<int32_t>(i) < textStop; ++i)
          c[A + static_cast<int32_t>(i)] = Cell(static_cast<uint8_t>(text[i]), normal);
        const int32_t textEnd = std::min(A + static_cast<int32_t>(text.size()), textStop);
        if (charsAt > 0) {
          if (cap - 18 < width) c[cap - 18] = Cell(kSeparator, normal);
          for (int32_t i = 0; i < count && charsAt + i < width; ++i)
            c[charsAt + i] = Cell(CharMap[Xlat->Table[bytes[i]]], normal);
        }
        const int32_t textStart = A + 34;
        // The instruction starts at character 34 of the text. The test of textEnd guarantees that
        // the text is longer than that, without which substr would throw.
        if ((ViewerDefaults.Options & 4) && AsmHighlightLoaded && (DisassemblerSetup.Options & 2) &&
            textEnd > textStart) {
          const std::string_view instr = text.view().substr(34);
          const int32_t w = std::min<int32_t>(static_cast<int32_t>(instr.size()), width - textStart);
          if (w > 0) HighlightLine(c + textStart, 0, 0, w, static_cast<int32_t>(instr.size()), instr, AsmHighlight);
        } else {
          // Without the syntax colours, delimiters get the separator colour and a token counts as
          // a number if it starts with '0': 0FFh is coloured, 10h is not. The flag number holds
          // until the next delimiter.
          bool afterDelim = true, number = false;
          for (int32_t x = A + 30; x < textEnd && x < width; ++x) {
            const auto ch = static_cast<uint8_t>(c[x] & 0xFF);
            if (IsDelimiter(ch)) {
              SetAttr(c[x], cSep);
              afterDelim = true;
              number = false;
            } else {
              if (afterDelim) number = ch == '0';
              afterDelim = false;
              if (number) SetAttr(c[x], cNumber);
            }
          }
        }
        // Runs after the text colours so that the block and changed bytes show on top of them.
        for (int32_t i = 0; i < count; ++i) {
          const uint8_t attr = inBlock(i) ? cBlock : modified(i) ? cChanged : 0;
          if (!attr) continue;
          for (int32_t d = 0; d < 2; ++d)
            if (digitsAt + 2 * i + d < width) SetAttr(c[digitsAt + 2 * i + d], attr);
          if (charsAt > 0 && charsAt + i < width) SetAttr(c[charsAt + i], attr);
        }
        const int64_t target = JumpTargets[static_cast<std::size_t>(r)];
        if (target != -1) {
          // The digit drawn for a branch matches the one drawn before the target row, so the two
          // ends can be paired by eye.
          const int8_t d = labelOf(target);
          const int32_t X = width <= 78 ? width : cap - 18;
          if (d >= 0 && X - 1 >= 0 && X - 1 < width) c[X - 1] = Cell(static_cast<uint8_t>('0' + d), cChanged);
          // X marks a target at or behind the end of the file. A branch to its own row counts as
          // upward, since its target is not greater than pos.
          const uint8_t arrow = target >= FileSize ? 'X' : target > pos ? kArrowDown : kArrowUp;
          if (A + 32 < width) c[A + 32] = Cell(arrow, cChanged);
        }
        if (label[static_cast<std::size_t>(r)] >= 0 && A + 33 < width)
          c[A + 33] = Cell(static_cast<uint8_t>('0' + label[static_cast<std::size_t>(r)]), cBlock);
        marks();
      } else if (count > 0) {
        const String& raw = RowTexts[static_cast<std::size_t>(r)];
        if (TextLayout != 0) {
          int32_t x = 0;
          // Starting at an even byte keeps the pairs together: a LeftColumn of 5 starts at byte 4.
          // An odd last byte is not drawn.
          for (std::size_t p = static_cast<std::size_t>(LeftColumn / 2) * 2; p + 1 < raw.size() && x < width; p += 2) {
            const auto a = static_cast<uint8_t>(raw[TextLayout == 1 ? p : p + 1]);
            const auto ch = static_cast<uint8_t>(raw[TextLayout == 1 ? p + 1 : p]);
            c[x++] = Cell(Xlat->Table[TextLayout == 1 ? a : ch], TextLayout == 1 ? ch : a);
          }
        } else {
          std::string t(raw.view());
          auto dropLast = [&](char C) {
            if (!t.empty() && t.back() == C) t.pop_back();
          };
          // The characters go from the back, so CR LF drops the LF first. Each is removed if it is
          // there, which leaves a line without a line end whole.
          switch (LineEndMode) {
            case leCrLf: dropLast('\n'); dropLast('\r'); break;
            case leCr: dropLast('\r'); break;
            case leLf: dropLast('\n'); break;
            case leLfCr: dropLast('\r'); dropLast('\n'); break;
            case leMixed: while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.pop_back(); break;
            default: dropLast('\0'); break;
          }
          // Turns a byte index into a display column, with a tab going to the next multiple of 8:
          // from column 3 to 8, from 8 to 16. Bytes of the dropped line end add nothing.
          auto columnOf = [&](int32_t Byte) {
            int32_t col = 0;
            for (int32_t i = 0; i < Byte && i < static_cast<int32_t>(t.size()); ++i)
              col = (t[static_cast<std::size_t>(i)] == '\t' && !RawTabs) ? (col / 8 + 1) * 8 : col + 1;
            return col;
          };
          // Brings the start of found text into view by making its column the leftmost one, and
          // gives up this pass so that all rows use the new LeftColumn.
          if (r == CursorRow && found > 0 && !shifted) {
            const int32_t k = static_cast<int32_t>(std::max<int64_t>(FoundPos - pos, 0));
            const int32_t col = columnOf(k);
            if (FoundPos - pos < count && (col < LeftColumn || col >= LeftColumn + width)) {
              LeftColumn = col;
              shifted = restart = true;
              break;
            }
          }
          // Tabs are expanded before the characters are translated, so columnOf and the cells
          // agree on where each byte stands.
          const std::string shown = RawTabs ? t : ExpandTabs(t, 8).str();
          std::string cells(shown);
          for (char& ch : cells) {
            auto u = static_cast<uint8_t>(ch);
            if (CharMap[u] == 250) u = '-';
            ch = static_cast<char>(Xlat->Table[u]);
          }
          for (int32_t x = 0; x < width && LeftColumn + x < static_cast<int32_t>(cells.size()); ++x)
            c[x] = Cell(static_cast<uint8_t>(cells[static_cast<std::size_t>(LeftColumn + x)]), normal);
          if ((ViewerDefaults.Options & 4) && HighlightLoaded)
            HighlightLine(c, r, LeftColumn, width, static_cast<int32_t>(cells.size()), cells, Highlight);
          charsAt = -LeftColumn;
          // Found text: the display columns of its bytes.
          if (found > 0) {
            const int64_t kk = FoundPos - pos;
            if (kk < count) {
              const int32_t k = static_cast<int32_t>(std::max<int64_t>(kk, 0));
              // Found text may cross rows: 10 bytes from byte 12 of a 16-byte row colour 4 here
              // and leave 6. On the next row kk is negative, so k is 0 and those 6 start at its
              // first byte.
              const int32_t n = std::min(count - k, found);
              const int32_t from = columnOf(k) - LeftColumn, to = columnOf(k + n) - LeftColumn;
              for (int32_t x = std::max(from, 0); x < to && x < width; ++x) SetAttr(c[x], cBlock);
              found = std::max(found - (count - k), 0);
            }
          }
        }
      }
      // The cursor's row.
      if (r == CursorRow && !empty && count > 0) {
        if (Mode == hmHex) {
          const int32_t x0 = A + 1 + UnitChars * CursorCol;
          for (int32_t x = x0; x < x0 + UnitChars && x < width; ++x) SetAttr(c[x], cCursor);
          // While LowNibble is set, the second digit is replaced by a dot, under the cursor that
          // was set one cell further right.
          if (Grouping == hgBytes && LowNibble && x0 + 1 < width) SetChar(c[x0 + 1], '.');
          const int32_t cx = charsAt + UnitSize * CursorCol;
          if (cx >= 0 && cx < width) SetAttr(c[cx], cCursor);
        } else if (Mode == hmAsm) {
          const int32_t x0 = A + 1 + 2 * CursorCol;
          for (int32_t x = x0; x < x0 + 2 && x < width; ++x) SetAttr(c[x], cCursor);
          if (LowNibble && x0 + 1 < width) SetChar(c[x0 + 1], '.');
          if (width >= 96 && charsAt + CursorCol < width) SetAttr(c[charsAt + CursorCol], cCursor);
        }
      }
      // The text just found, over as many rows as it takes.
      if (found > 0 && count > 0 && Mode != hmTxt) {
        const int64_t kk = FoundPos - pos;
        if (kk < count) {
          const int32_t k = static_cast<int32_t>(std::max<int64_t>(kk, 0));
          const int32_t n = std::min(count - k, found);
          for (int32_t i = k; i < k + n; ++i) {
            // A byte takes three cells in mode Hex and two in Asm. With the groupings other than
            // hgBytes the digits do not lie at a fixed step per byte, so just the characters are
            // coloured.
            const int32_t step = Mode == hmHex ? 3 : 2;
            if (Mode == hmAsm || Grouping == hgBytes)
              for (int32_t d = 0; d < 2; ++d)
                if (digitsAt + step * i + d < width) SetAttr(c[digitsAt + step * i + d], cBlock);
            if (charsAt > 0 && charsAt + i < width) SetAttr(c[charsAt + i], cBlock);
          }
          found = std::max(found - (count - k), 0);
        }
      }
      WriteLine(0, r, width, 1, c);
    }
    // Without a shift of the columns the first pass is final.
    if (!restart) break;
  }
  if (Indicator) Indicator->DrawView();
}

}  // namespace qor
