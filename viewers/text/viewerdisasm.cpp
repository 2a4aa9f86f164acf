// The file viewer's disassembly mode: one instruction per row through the
// x86 engine, the instruction before a place, the row's text.
#include <algorithm>
#include <cstring>

#include "core/codepage.h"
#include "core/strings.h"
#include "shell/config/config.h"
#include "viewers/text/fileviewer.h"
#include "x86/disasm.h"

namespace qor {

namespace {

// Turns bytes of the viewer's buffer into instruction rows. DisasmLine decodes the instruction at
// R.Offset and moves the offset behind it; the other methods call it in forward loops to lay rows
// out and scroll down, or on trial to step back. A caller first fills Data, Avail, Offset, Base
// and Shown. The engine leaves its results in shared globals, so they are copied into the record
// before the next decode.
constexpr char kHex[] = "0123456789ABCDEF";

std::string TrimRight(std::string_view S) {
  while (!S.empty() && S.back() == ' ') S.remove_suffix(1);
  return std::string(S);
}

}  // namespace

// A Length of 0 on return means that no byte was left at the offset; the loops in the callers stop
// on it.
void TFileViewer::DisasmLine(TDisasmRec& R) const {
  R.Mnemonic.clear();
  R.Operands.clear();
  R.HexText.clear();
  R.Length = 0;
  R.HasTarget = 0;
  R.Target = 0;
  const int32_t avail = std::min(R.Avail - R.Offset, 15);
  if (avail <= 0) return;
  // The engine gets a zero-padded copy: it never reads past what it is
  // given.
  uint8_t bytes[16] = {};
  std::memcpy(bytes, R.Data + R.Offset, static_cast<std::size_t>(avail));
  // Callers pass Shown as BufFilePos + AddressBase and Base as AddressBase, so the base cancels
  // out: buffer position 0x1000 and offset 0x20 give 0x1020 with any base.
  const int64_t address = R.Offset + R.Shown - R.Base;
  uint32_t n = DisassembleForViewer(static_cast<uint64_t>(address), static_cast<uint32_t>(avail), DisasmBits, bytes);
  // At least one byte is consumed, so loops that advance by Offset come to an end, and no more
  // than the buffer has left.
  n = std::clamp<uint32_t>(n, 1, static_cast<uint32_t>(avail));
  // The qualifier is needed: the method of the same name hides the engine's global text line.
  const std::string_view line = qor::DisasmLine.view();
  const std::string_view text = line.size() > kDisasmTextColumn ? line.substr(kDisasmTextColumn) : std::string_view();
  R.Mnemonic = TrimRight(text.substr(0, std::min<std::size_t>(text.size(), 17)));
  R.Operands = TrimRight(text.size() > 17 ? text.substr(17) : std::string_view());
  if (DisassemblerSetup.Options & 0x1) {
    R.Mnemonic = UpStr(R.Mnemonic);
    R.Operands = UpStr(R.Operands);
  }
  for (uint32_t i = 0; i < n; ++i) {
    R.HexText.push_back(kHex[bytes[i] >> 4]);
    R.HexText.push_back(kHex[bytes[i] & 0xF]);
  }
  if (DisasmDataBytes > 0) {
    // The data form shows its bytes as characters too, the last first.
    std::string chars = " ;\"";
    // Bytes 41 42 come out as "BA".
    for (uint32_t i = std::min<uint32_t>(DisasmDataBytes, n); i-- > 0;) chars.push_back(static_cast<char>(bytes[i]));
    chars.push_back('"');
    R.Operands += chars;
  }
  R.Length = static_cast<uint8_t>(n);
  if (DisasmBranch.Relative) {
    R.HasTarget = 1;
    // Outside 64-bit mode the engine's target counts for its low 32 bits, and the upper half is
    // taken from the instruction's own address: at 0x100000010, target 0x20 becomes 0x100000020.
    const int64_t high = address & ~int64_t{0xFFFFFFFF};
    R.Target = DisasmBits == 64 ? static_cast<int64_t>(DisasmBranch.Target)
                                : high + static_cast<int64_t>(DisasmBranch.Target & 0xFFFFFFFF);
  }
  R.Offset += static_cast<int32_t>(n);
}

void TFileViewer::PrevInstruction(TDisasmRec& R) const {
  // The longest instruction that ends exactly at the offset, decoded from
  // up to 15 bytes before it; data bytes only when nothing else fits.
  const int32_t end = R.Offset;
  const int32_t n = std::min(end, 15);
  if (n <= 0) return;
  // If no start gives a real instruction, the step back is the last decoded length, or one byte.
  int32_t best = 0, last = 1;
  TDisasmRec t = R;
  // With the data cut off at the old offset, no trial run can pass it.
  t.Avail = end;
  for (int32_t s = 0; s <= n; ++s) {
    // Start s leaves n - s bytes, so nothing longer than best can follow: with n 15 and best 5 the
    // search stops at s = 10.
    if (best >= n - s) break;
    t.Offset = end - n + s;
    int32_t length = 0;
    std::string mnemonic;
    while (t.Offset < end) {
      const int32_t from = t.Offset;
      DisasmLine(t);
      if (t.Length == 0) break;
      length = t.Offset - from;
      mnemonic = t.Mnemonic;
    }
    if (length > 0) last = length;
    // Lower case is needed because DisasmLine may have put the mnemonic in capitals.
    if (t.Offset == end && length > best && LoStr(mnemonic) != "db") best = length;
  }
  R.Offset = end - (best > 0 ? best : last);
}

std::string TFileViewer::DisasmRowText(int32_t Row, TDisasmRec& R) const {
  const TLine& l = Lines[static_cast<std::size_t>(Row)];
  R = TDisasmRec{};
  R.Data = Buffer.data();
  R.Avail = static_cast<int32_t>(std::min<int64_t>(BufSize, FileSize - BufFilePos));
  R.Offset = l.Start;
  R.Base = AddressBase;
  R.Shown = BufFilePos + AddressBase;
  DisasmLine(R);
  const int64_t pos = BufFilePos + l.Start + AddressBase;
  std::string s;
  for (int i = 7; i >= 0; --i) s.push_back(kHex[(pos >> (4 * i)) & 0xF]);
  s += ": ";
  s += R.HexText;
  // Columns: address 0 to 9, code bytes from 10, mnemonic from 34, operands from 46. The max keeps
  // a longer field whole, and it then pushes the rest to the right.
  s.resize(std::max<std::size_t>(s.size(), 10 + 24), ' ');
  s += R.Mnemonic;
  s.resize(std::max<std::size_t>(s.size(), 34 + 12), ' ');
  s += R.Operands;
  if (Xlat)
    for (char& c : s) c = static_cast<char>(Xlat->Table[static_cast<uint8_t>(c)]);
  return s;
}

void TFileViewer::RelayoutDisasm() {
  TDisasmRec r;
  r.Data = Buffer.data();
  r.Avail = static_cast<int32_t>(std::min<int64_t>(BufSize, FileSize - BufFilePos));
  r.Offset = TopOffset;
  r.Base = AddressBase;
  r.Shown = BufFilePos + AddressBase;
  // Rows past the end of the data are left as they were.
  for (std::size_t i = 0; i < Lines.size() && r.Offset < r.Avail; ++i) {
    const int32_t from = r.Offset;
    DisasmLine(r);
    if (r.Length == 0) break;
    const auto width = static_cast<int32_t>(46 + r.Operands.size());
    Lines[i] = TLine{from, r.Length, width};
    MaxLineWidth = std::max(MaxLineWidth, width);
  }
}

void TFileViewer::MoveDownDisasm(int32_t N) {
  const int32_t height = std::max(Size.Y, 1);
  for (int32_t k = 0; k < N; ++k) {
    TDisasmRec r;
    r.Data = Buffer.data();
    r.Avail = static_cast<int32_t>(std::min<int64_t>(BufSize, FileSize - BufFilePos));
    r.Offset = TopOffset;
    r.Base = AddressBase;
    r.Shown = BufFilePos + AddressBase;
    DisasmLine(r);
    if (r.Length == 0) break;
    // Reloads when the rest of the buffer might not hold a screen of 15-byte instructions, 375
    // bytes for 25 rows, and the file goes on behind it.
    if (BufSize < int64_t{TopOffset} + r.Length + 15 * height && BufFilePos + BufSize < FileSize) {
      LoadBufferAt(BufFilePos + TopOffset);
      continue;
    }
    // The top never moves past the file's last byte.
    if (BufFilePos + TopOffset + r.Length > FileSize - 1) break;
    TopOffset += r.Length;
  }
  Relayout();
  while (CursorRow > 0 && Lines[static_cast<std::size_t>(CursorRow)].Start < 0) --CursorRow;
  CursorX = 0;
}

// Works on a record of its own and returns the new offset, so the caller decides whether the view
// moves; offset 0 comes back unchanged.
int32_t TFileViewer::StepBackDisasm(int32_t Off) const {
  TDisasmRec r;
  r.Data = Buffer.data();
  r.Avail = BufSize;
  r.Offset = Off;
  r.Base = AddressBase;
  r.Shown = BufFilePos + AddressBase;
  PrevInstruction(r);
  return r.Offset;
}

}  // namespace qor
